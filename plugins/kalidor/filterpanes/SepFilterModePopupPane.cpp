/*
 * Connects the popup to the mode of the filter being edited. A binding message stores the filter
 * and shows its mode; a later choice goes through Broadcast, which writes to that stored filter.
 * Binding null disables the popup and makes Broadcast do nothing.
 */
#include "plugins/kalidor/filterpanes/SepFilterModePopupPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationFilter.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/filterpanes/SepFilterValue.h"

namespace {

// The range is inclusive, 16090 to 16094, giving five entries.
constexpr int32_t kFirstModeString = 16090;
constexpr int32_t kLastModeString = 16094;

} // namespace

SepFilterModePopupPane::SepFilterModePopupPane(wxControl* item) : PopupPane(item, 0, nullptr)
{
    m_pendingSelection = 0;
    ChangeMessage(kPaneEntryChosen, KalidorMessages::kFilterMode);
    LoadEntries();
    sADMItem.Enable(m_item, 0);
}

SepFilterModePopupPane::~SepFilterModePopupPane() = default;

void SepFilterModePopupPane::LoadEntries()
{
    ClearPopupEntries(m_item);
    InsertPopupEntriesFromStrings(m_item, kFirstModeString, kLastModeString, 0);
}

void SepFilterModePopupPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message != KalidorMessages::kFilterCurrent) {
        PopupPane::ListenToMessage(message, parameter);
        return;
    }
    m_filter = static_cast<CSeparationFilter*>(parameter);
    if (!m_filter) {
        sADMItem.Enable(m_item, 0);
        return;
    }
    int32_t mode = m_filter->GetMode();
    // The mode number is used directly as the entry index, so the strings must stay in mode order.
    SelectIndex(mode);
    sADMItem.Enable(m_item, 1);
    BroadcastQuietly(KalidorMessages::kSetReadout, &mode);
}

void SepFilterModePopupPane::Broadcast(int32_t index)
{
    if (!m_filter)
        return;
    // Saved before SetMode so that the undo state holds the old mode.
    if (CSeparation* separation = OwnerSeparation(m_filter))
        separation->SaveUndoState(true);
    m_filter->SetMode(index);
    // Reported last, so listeners that read the filter find the new mode.
    PopupPane::Broadcast(index);
}
