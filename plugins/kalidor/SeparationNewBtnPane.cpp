/*
 * Puts the separation menu on a button and maps shortcut keys to the same entry indices.
 * ObeyCommand unpacks the key and modifiers, picks an index and passes it to SendCommand; a key it
 * does not know goes on to CCommander. The list set by SetList decides which entries are enabled.
 */
#include "plugins/kalidor/SeparationNewBtnPane.h"

#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/SeparationViewListPane.h"

#include <cctype>

namespace {

constexpr uint16_t kBackspaceKey = 8;
constexpr uint16_t kDeleteKey = 127;
constexpr int32_t kShift = 0x20, kCtrl = 0x40, kAlt = 0x80;

} // namespace

SeparationNewBtnPane::SeparationNewBtnPane(wxControl* item, CMemoryController* controller,
                                           int32_t normalPicture, int32_t pressedPicture,
                                           int32_t disabledPicture)
    : ListMenuButtonPane(item, controller, normalPicture, pressedPicture, disabledPicture,
                         ListMenu::Separation, KalidorMessages::kSepCommand)
{
}

SeparationNewBtnPane::~SeparationNewBtnPane() = default;

bool SeparationNewBtnPane::IsEntryEnabled(int32_t index) const
{
    // Until a list is set, each entry counts as enabled.
    return !m_list || m_list->IsCommandEnabled(index);
}

bool SeparationNewBtnPane::ObeyCommand(uint32_t command, void* parameter)
{
    // The high 16 bits hold the key and the low 16 the modifiers: 0x004E0040 is key 78, 'N', with
    // Ctrl, and so chooses kNew.
    const uint16_t key = uint16_t(command >> 16);
    const int32_t modifiers = int32_t(command & 0xFFFF);
    const bool ctrl = modifiers & kCtrl, shift = modifiers & kShift, alt = modifiers & kAlt;
    // toupper is defined for unsigned char values and EOF, so larger key codes become 0, which
    // matches no letter.
    const int letter = key < 128 ? std::toupper(key) : 0;
    int32_t index = -1;
    if ((key == kBackspaceKey || key == kDeleteKey) && !alt)
        index = SeparationViewListPane::kDelete;
    else if (ctrl && shift && letter == 'A')
        index = SeparationViewListPane::kAutoSeparate;
    else if (ctrl && shift && letter == 'M')
        index = SeparationViewListPane::kRebuild;
    else if (ctrl && letter == 'N')
        index = SeparationViewListPane::kNew;
    else if (ctrl && letter == 'D')
        index = SeparationViewListPane::kDuplicate;
    else if (ctrl && letter == 'O')
        index = SeparationViewListPane::kLoad;
    else if (ctrl && !alt && letter == 'S')
        index = SeparationViewListPane::kSave;
    if (index < 0)
        return CCommander::ObeyCommand(command, parameter);
    SendCommand(index);
    return true;
}
