/*
 * Adds a third marker to the shared curve pane, fed by the separated preview's eyedropper.
 * ItemChanged remembers the last item announced, whose separation gives the list order for reading
 * a sample. The item owning the bound filter picks the byte within it.
 */
#include "plugins/kalidor/filterpanes/SepFilterCurveLevelPane.h"

SepFilterCurveLevelPane::SepFilterCurveLevelPane(wxControl* item)
    : SepFilterCurvePane(item, SepCurveAxis::kLevels, 0, nullptr)
{
    m_greenLevel = 0;
}

bool SepFilterCurveLevelPane::CurrentFromSample(const EyedropperSample& sample)
{
    return m_filter && SepFilterCurvePane::CurrentFromSample(sample);
}

void SepFilterCurveLevelPane::ItemChanged(CSeparationItem* item)
{
    if (item)
        m_currentItem = item;
    SepFilterCurvePane::ItemChanged(item);
}

bool SepFilterCurveLevelPane::OwnMessage(int32_t message, void* parameter)
{
    if (message != KalidorMessages::kSeparatedPickPress && message != KalidorMessages::kSeparatedPickDrag)
        return false;
    const auto* sample = static_cast<const EyedropperSample*>(parameter);
    // An unusable sample is still claimed, so the base editor does not get it.
    if (!sample || !sample->values || sample->modifiers != 0 || !m_currentItem || !m_filter)
        return true;
    // The separated preview's sample: four colour bytes, then one byte per item of the
    // separation in list order.
    CSeparation* separation = m_currentItem->GetSeparation();
    CSeparationItem* owner = m_filter->GetItem();
    if (!separation || !owner)
        return true;
    const int32_t count = separation->GetCount();
    for (int32_t i = 0; i < count && 4 + i < EyedropperSample::kMaxChannels; ++i)
        if (separation->GetSepItem(i) == owner) {
            // Item 2 is read from values[6]; a byte of 200 there puts the marker at 55. Without a
            // match the marker stays put.
            m_blueLevel = 255 - sample->values[4 + i];
            Invalidate();
            break;
        }
    return true;
}
