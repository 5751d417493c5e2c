/*
 * Offers a key stroke to the command chain after the dialog's own tracking has passed on it, and
 * settles how a window that may hold changes closes.
 */
#include "framework/panes/CommanderDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/utilities/CCommander.h"

uint32_t KeyStrokeCommand(uint16_t virtualKey, uint32_t modifiers)
{
    // Key 0x41 with modifiers 0x10002 becomes 0x00410002; modifier bits above the low 16 are
    // dropped so that they can't alter the key.
    return (static_cast<uint32_t>(virtualKey) << 16) | (modifiers & 0xFFFFu);
}

void EndAskingAboutChanges(wxDialog* dialog, bool changed, const std::function<int32_t()>& ask,
                           int32_t okItem, int32_t cancelItem)
{
    // Without changes ask isn't called, so it may be empty then.
    if (!changed) {
        sADMDialog.EndModal(dialog, cancelItem, 0);
        return;
    }
    switch (ask()) {
    case 0:
        sADMDialog.EndModal(dialog, cancelItem, 0);
        break;
    case 1:
        sADMDialog.EndModal(dialog, okItem, 0);
        break;
    default:
        break;
    }
}

CommanderDialog::~CommanderDialog() = default;

int32_t CommanderDialog::Track(jovADMTracker* tracker)
{
    const int32_t handled = BaseADMDialog::Track(tracker);
    // A key the base tracking has used stops here, so it can't also run a command.
    if (handled != 0)
        return handled;
    jovADMTrackerSuite trackers;
    if (trackers.GetAction(tracker) != kADMKeyDownAction)
        return 0;
    const uint32_t command =
        KeyStrokeCommand(trackers.GetVirtualKey(tracker), trackers.GetModifiers(tracker));
    return CCommander::DispatchCommand(command, nullptr) ? 1 : 0;
}
