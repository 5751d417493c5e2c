/*
 * Runs the preferences dialog and, on acceptance, sends the chosen curve path to the listeners. A
 * click arrives through Broadcast and the key through ObeyCommand; both end in RunPreferences, so
 * they behave alike.
 */
#include "plugins/kalidor/SeparationPrefBtnPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "plugins/kalidor/KalidorAutoPreferencesDialog.h"
#include "plugins/kalidor/KalidorMessages.h"

#include <cctype>
#include <string>
#include <wx/control.h>
#include <wx/dialog.h>

SeparationPrefBtnPane::SeparationPrefBtnPane(wxControl* item, CMemoryController* controller,
                                             int32_t normalPicture, int32_t pressedPicture,
                                             int32_t disabledPicture)
    : PicturePushButtonPane(item, normalPicture, pressedPicture, disabledPicture, nullptr, true, false),
      CCommander(controller)
{
}

SeparationPrefBtnPane::~SeparationPrefBtnPane() = default;

void SeparationPrefBtnPane::Broadcast()
{
    RunPreferences();
}

int32_t SeparationPrefBtnPane::RunPreferences()
{
    KalidorAutoPreferencesDialog dialog;
    const int32_t answer =
        dialog.Modal(sADMItem.GetPluginRef(m_item), nullptr, KalidorAutoPreferencesDialog::kDialogID, 0, 0,
                     sADMItem.GetDialog(m_item));
    if (answer == KalidorAutoPreferencesDialog::kOK) {
        // The message carries a bare pointer into this local string, valid until the block ends,
        // so a listener that needs the path later must copy it.
        std::string path = dialog.CurvePath();
        BroadcastQuietly(KalidorMessages::kLoadProductionCurve, path.data());
    }
    return answer;
}

bool SeparationPrefBtnPane::ObeyCommand(uint32_t command, void* parameter)
{
    const uint16_t key = uint16_t(command >> 16);
    const int32_t modifiers = int32_t(command & 0xFFFF);
    // 0x004B0040 is 'K' with Ctrl and matches; adding 0x80 for Alt sends it on to CCommander. The
    // range test comes first because toupper does not accept every 16-bit key code.
    if (key < 128 && std::toupper(key) == 'K' && (modifiers & 0x40) && !(modifiers & 0x80)) {
        RunPreferences();
        return true;
    }
    return CCommander::ObeyCommand(command, parameter);
}
