/*
 * Shows a colour's values as text drawn by an owned layout item, not by the control itself.
 * Settings become key and value attributes of m_colorItem: Init writes them at the first draw, and
 * the setters can change them later. Messages then bring the colour, the composition space and the
 * geometry, and a new colour or space invalidates the control so that it is drawn again. The
 * pane's fields keep the settings and message numbers that a clone takes over.
 */
#include "framework/panes/StaticTextColorValuePane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/panes/ColorPane.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "libs/utilities/NRGBColor.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

void SetText(CLayoutFilterColorItem& item, const char* key, const std::string& value)
{
    item.SetAttribute(key, value.c_str(), static_cast<int32_t>(value.size()), nullptr);
}

const char* CompositionText(int16_t composition)
{
    static const char* const kTexts[] = {"RGB", "HSB", "CMYK", "LAB", "GRAY", "HSL", "XYZ"};
    // kNative is handled before the table is indexed. Values 0 to 6 pick a name, 3 giving LAB, and
    // any other value gives an empty text instead of a read outside the table.
    if (composition == StaticTextColorValuePane::kNative)
        return "NATIVE";
    return composition >= 0 && composition < 7 ? kTexts[composition] : "";
}

} // namespace

StaticTextColorValuePane::StaticTextColorValuePane(wxControl* item, void* userData)
    : ItemADMPane(item, userData),
      m_colorItem(std::make_unique<CLayoutFilterColorItem>(GetGlobalDataController(), nullptr))
{
    // The control's own text is emptied because the visible text comes from m_colorItem.
    if (m_item)
        SetItemTextUTF8(m_item, "");
}

StaticTextColorValuePane::~StaticTextColorValuePane() = default;

int32_t StaticTextColorValuePane::Init()
{
    SetColorItemGeometry(*m_colorItem, LocalRect());
    SetText(*m_colorItem, "NAME=", "Color");
    SetText(*m_colorItem, "FONT_NAME=", "Geneva");
    SetText(*m_colorItem, "FONT_SIZE=", "9");
    m_colorItem->SetScale(GetPanelScaleX());
    // Both setters are called with the values already stored: a clone receives them as plain
    // fields, and this is where they reach its layout item.
    SetComposition(m_composition);
    SetArrangement(m_horizontal);
    m_needsInit = false;
    return 0;
}

void StaticTextColorValuePane::Draw(NDrawer* drawer)
{
    if (m_needsInit)
        Init();
    if (!sADMItem.IsVisible(m_item))
        return;
    DrawLayoutItemOffscreen(drawer, *m_colorItem);
}

ItemPane* StaticTextColorValuePane::Clone()
{
    auto* pane = new StaticTextColorValuePane(CloneADMItem(), nullptr);
    pane->CopyValues(this);
    return pane;
}

// Copies settings and message numbers but not m_colorItem, which each pane owns alone. A fresh
// clone therefore does not take over the colour shown by its source.
void StaticTextColorValuePane::CopyValues(StaticTextColorValuePane* other)
{
    ItemADMPane::CopyFrom(other);
    m_composition = other->m_composition;
    m_horizontal = other->m_horizontal;
    m_moveMessage = other->m_moveMessage;
    m_resizeMessage = other->m_resizeMessage;
    m_colorMessage = other->m_colorMessage;
    m_valueMessage = other->m_valueMessage;
}

void StaticTextColorValuePane::SetComposition(int16_t composition)
{
    SetText(*m_colorItem, "COMPOSITION=", CompositionText(composition));
    m_composition = composition;
}

void StaticTextColorValuePane::SetArrangement(bool horizontal)
{
    SetText(*m_colorItem, "ARRANGE=", horizontal ? "H" : "V");
    m_horizontal = horizontal;
}

void StaticTextColorValuePane::ChangeMessage(int32_t oldMessage, int32_t newMessage)
{
    // The loop goes over pointers so that the four fields themselves are renumbered and not copies
    // of them.
    for (int32_t* field : {&m_moveMessage, &m_resizeMessage, &m_colorMessage, &m_valueMessage})
        RenumberMessage(*field, oldMessage, newMessage);
}

void StaticTextColorValuePane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == m_colorMessage && parameter) {
        const auto& spec = *static_cast<const ColorSpec*>(parameter);
        TakeColorSpec(*m_colorItem, spec);
        TakeColorSpecInks(*m_colorItem, spec);
        sADMItem.Invalidate(m_item);
    } else if (message == m_valueMessage && parameter) {
        int16_t space = 0;
        // The parameter must point to at least two readable bytes; memcpy takes the value without
        // requiring any alignment of the pointer.
        std::memcpy(&space, parameter, sizeof space);
        // This sets the space on the layout item only; m_composition and its attribute stay as
        // they were.
        m_colorItem->SetCompositionSpace(space);
        sADMItem.Invalidate(m_item);
    }
    // Standing outside the chain above, this sees every message, including one already taken as a
    // colour or a space, and those with a null parameter.
    FollowGeometryMessage(message, parameter, m_moveMessage, m_resizeMessage);
}
