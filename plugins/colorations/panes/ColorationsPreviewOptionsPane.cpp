/*
 * Keeps a popup entry's check mark and the "Active" text of the current coloration's proofing
 * record in step. A menu choice changes both and then broadcasts the coloration, while the
 * proofing messages move only the mark. The current coloration is a borrowed pointer replaced by
 * messages, and it may be null.
 */
#include "plugins/colorations/panes/ColorationsPreviewOptionsPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/color/NColoration.h"

namespace {

constexpr int32_t kCtrl = 0x40;

// Gives null for a missing item, list or entry, which turns Check and Uncheck into no-ops and
// makes IsChecked false.
jovADMEntry* EntryOf(wxControl* item, int32_t index)
{
    jovADMList* list = item ? sADMItem.GetList(item) : nullptr;
    return list ? jovADMListSuite().IndexEntry(list, index) : nullptr;
}

// Only the first character counts: "Y" and "yes" are on, while "N", an empty text or a missing key
// is off.
bool IsActive(NColoration& coloration)
{
    NString active;
    return coloration.GetProofing().GetString("Active", active) && !active.GetUtf8().empty() &&
           (active.GetUtf8()[0] == 'Y' || active.GetUtf8()[0] == 'y');
}

} // namespace

ColorationsPreviewOptionsPane::ColorationsPreviewOptionsPane(wxControl* item, bool enableAtInit)
    : ArrowMenuButtonPane(item, nullptr, enableAtInit, false), CCommander(GetGlobalDataController())
{
    // Emptying the list first puts the one inserted entry at index 0, the value of kProofEntry.
    ClearPopupEntries(m_item);
    InsertPopupEntryFromResource(m_item, kProofText, -1, "Y", kCtrl);
}

ColorationsPreviewOptionsPane::~ColorationsPreviewOptionsPane() = default;

int32_t ColorationsPreviewOptionsPane::Init()
{
    return 0;
}

void ColorationsPreviewOptionsPane::Notify(jovADMNotifier* notifier)
{
    int32_t index = 0;
    if (GetChosenEntry(notifier, index))
        OnMenuChoice(index);
}

void ColorationsPreviewOptionsPane::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case kCurrentColoration:
    case kColorationChanged:
        // A null parameter clears the current coloration, so later choices no longer write to the
        // old one.
        if (static_cast<NColoration*>(parameter) != m_current)
            m_current = static_cast<NColoration*>(parameter);
        break;
    case kProofingOn:
        Check(kProofEntry);
        break;
    case kProofingOff:
        Uncheck(kProofEntry);
        break;
    default:
        break;
    }
    ArrowMenuButtonPane::ListenToMessage(message, parameter);
}

void ColorationsPreviewOptionsPane::OnMenuChoice(int32_t index)
{
    if (index != kProofEntry)
        return;
    // The stored text decides, not the check mark. With "Y" stored, a choice clears the mark and
    // writes "N"; with no coloration, each choice sets the mark and broadcasts null.
    if (m_current && IsActive(*m_current)) {
        Uncheck(kProofEntry);
        m_current->GetProofing().SetCString("Active", "N");
    } else {
        Check(kProofEntry);
        if (m_current)
            m_current->GetProofing().SetCString("Active", "Y");
    }
    // Sent after the write, so listeners that read the record find the new value.
    BroadcastQuietly(kColorationChanged, m_current);
}

void ColorationsPreviewOptionsPane::Check(int32_t index)
{
    if (jovADMEntry* entry = EntryOf(m_item, index))
        jovADMEntrySuite().Check(entry, 1);
}

void ColorationsPreviewOptionsPane::Uncheck(int32_t index)
{
    if (jovADMEntry* entry = EntryOf(m_item, index))
        jovADMEntrySuite().Check(entry, 0);
}

bool ColorationsPreviewOptionsPane::IsChecked(int32_t index) const
{
    jovADMEntry* entry = EntryOf(m_item, index);
    return entry && jovADMEntrySuite().IsChecked(entry) != 0;
}
