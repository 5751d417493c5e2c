/*
 * Ties a slider to one number of the current filter, using the SepFilterValue in its Setup to
 * test, read and write that number. A kFilterCurrent message goes to Bind, which remembers the
 * filter and shows its value; Broadcast goes the other way, writing a new value into that filter
 * before reporting it. The separation found in Bind is the undo target until the next binding.
 */
#include "plugins/kalidor/filterpanes/SepFilterSliderPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationFilter.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "plugins/kalidor/KalidorMessages.h"

SepFilterSliderPane::SepFilterSliderPane(wxControl* item, Setup setup)
    : SliderPartsPane(item, nullptr), m_setup(std::move(setup))
{
    // The parameter was moved from above, so the values are read from m_setup.
    SetParts(m_setup.parts);
    ChangeMessage(KalidorMessages::kSetValue, m_setup.reportCode);
    sADMItem.SetMinIntValue(m_item, m_setup.minimum);
    sADMItem.SetMaxIntValue(m_item, m_setup.maximum);
    sADMItem.Enable(m_item, 0);
}

SepFilterSliderPane::~SepFilterSliderPane() = default;

void SepFilterSliderPane::Notify(jovADMNotifier* notifier)
{
    if (!m_setup.writesWhileDragging &&
        jovADMNotifierSuite2().IsNotifierType(notifier, kADMIntermediateChangedNotifier)) {
        // While dragging only the linked field follows; the filter is written once, at the end.
        int32_t value = sADMItem.GetIntValue(m_item);
        BroadcastQuietly(KalidorMessages::kSetReadout, &value);
        return;
    }
    SliderPartsPane::Notify(notifier);
}

void SepFilterSliderPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == KalidorMessages::kFilterCurrent) {
        Bind(static_cast<CSeparationFilter*>(parameter));
        return;
    }
    SliderPartsPane::ListenToMessage(message, parameter);
}

void SepFilterSliderPane::Bind(CSeparationFilter* filter)
{
    // Both pointers are set before the kind check, so m_filter can be a filter without this
    // number; Broadcast therefore asks Carries again.
    m_filter = filter;
    m_undoTarget = OwnerSeparation(filter);
    if (!m_setup.value.Carries(filter)) {
        sADMItem.Enable(m_item, 0);
        return;
    }
    int32_t value = m_setup.value.read(*filter);
    sADMItem.SetIntValue(m_item, value);
    sADMItem.Enable(m_item, 1);
    if (m_setup.echoOnBinding)
        BroadcastQuietly(KalidorMessages::kSetReadout, &value);
}

void SepFilterSliderPane::Broadcast(int32_t value)
{
    // A filter of another kind is not written, and gets no undo step that would restore nothing.
    if (m_setup.value.Carries(m_filter)) {
        // Saved before the write, so that the undo state holds the old number.
        if (m_setup.recordsUndo)
            BeginChange(true);
        m_setup.value.write(*m_filter, value);
    }
    // The value is reported even when no filter was written.
    SliderPartsPane::Broadcast(value);
}

int16_t SepFilterSliderPane::BeginChange(bool clearRedo)
{
    return BeginSepChange(m_undoTarget, clearRedo);
}

void SepFilterSliderPane::CancelChange()
{
    CancelSepChange(m_undoTarget);
}

void SepFilterSliderPane::CommitChange()
{
    CommitSepChange(m_undoTarget);
}
