/*
 * Adds a stored parts count to the slider; drawing does not read it. Draw tests visibility itself
 * in place of the panel begin and end calls.
 */
#include "framework/panes/SliderPartsPane.h"

#include "framework/host/module/ADMSuiteObjects.h"

SliderPartsPane::SliderPartsPane(wxControl* item, void* userData) : SliderPane(item, userData) {}

SliderPartsPane::~SliderPartsPane() = default;

ItemPane* SliderPartsPane::Clone()
{
    auto* pane = new SliderPartsPane(CloneADMItem(), nullptr);
    pane->CopyValues(this);
    return pane;
}

void SliderPartsPane::Draw(NDrawer* drawer)
{
    if (m_firstTime)
        Init();
    if (!sADMItem.IsVisible(m_item))
        return;
    if (sADMItem.IsEnabled(m_item))
        DrawEnabled(drawer);
    else
        DrawDisabled(drawer);
}

// The parameter type differs from the base's, so this hides the base CopyValues without overriding
// it; the qualified call is what copies the messages.
void SliderPartsPane::CopyValues(SliderPartsPane* source)
{
    SliderPane::CopyValues(source);
    m_parts = source->m_parts;
}

void SliderPartsPane::SetParts(int32_t count)
{
    m_parts = count;
}

int32_t SliderPartsPane::GetParts()
{
    return m_parts;
}
