/*
 * Keeps a number field in step with the filter being edited. The SepFilterValue given at
 * construction decides whether a filter has the number and reads it. Each binding message either
 * fills and enables the field or clears it, and other messages go to the base.
 */
#include "plugins/kalidor/filterpanes/SepFilterETextPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/separation/CSeparationFilter.h"
#include "plugins/kalidor/KalidorMessages.h"

SepFilterETextPane::SepFilterETextPane(wxControl* item, SepFilterValue value, int32_t reportCode,
                                       int32_t minimum, int32_t maximum)
    : EditTextIntValuePane(item, nullptr), m_value(std::move(value))
{
    ChangeMessage(KalidorMessages::kSetValue, reportCode);
    sADMItem.SetMinIntValue(m_item, minimum);
    sADMItem.SetMaxIntValue(m_item, maximum);
    sADMItem.Activate(m_item, 0);
    Clear();
}

SepFilterETextPane::~SepFilterETextPane() = default;

void SepFilterETextPane::Clear()
{
    sADMItem.SetText(m_item, "");
    sADMItem.Enable(m_item, 0);
}

void SepFilterETextPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message != KalidorMessages::kFilterCurrent) {
        EditTextIntValuePane::ListenToMessage(message, parameter);
        return;
    }
    const auto* filter = static_cast<const CSeparationFilter*>(parameter);
    // Asked first, for a null filter too, because read takes a reference.
    if (!m_value.Carries(filter)) {
        Clear();
        return;
    }
    sADMItem.SetIntValue(m_item, m_value.read(*filter));
    sADMItem.Enable(m_item, 1);
}
