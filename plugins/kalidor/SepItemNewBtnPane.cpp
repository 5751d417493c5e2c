/*
 * The menu button that adds, copies, moves and deletes filters of a separation item. Messages from
 * the lists keep its state: one enables the button, another records the current filter, which
 * IsEntryEnabled consults when the base class refreshes the menu. Keys reach ObeyCommand, which
 * turns them into the same entry indices the menu uses and sends them through SendCommand.
 */
#include "plugins/kalidor/SepItemNewBtnPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/SepItemViewListPane.h"

#include <cctype>
#include <wx/control.h>

namespace {

constexpr uint16_t kBackspaceKey = 8;
constexpr uint16_t kDeleteKey = 127;
constexpr int32_t kCtrl = 0x40, kAlt = 0x80;

// Ctrl+Alt with a letter.
struct LetterCommand
{
    char letter;
    int32_t command;
};
// Letters must be upper case here, because ObeyCommand raises the key before comparing.
constexpr LetterCommand kCtrlAltLetters[] = {
    {'D', SepItemViewListPane::kDuplicate},     {'E', SepItemViewListPane::kAddLab},
    {'L', SepItemViewListPane::kAddHsl},        {'B', SepItemViewListPane::kAddHsb},
    {'C', SepItemViewListPane::kAddCmy},        {'K', SepItemViewListPane::kAddBlack},
    {'W', SepItemViewListPane::kAddWhite},      {'H', SepItemViewListPane::kAddChannel},
    {'S', SepItemViewListPane::kAddSeparation}, {'I', SepItemViewListPane::kAddIndexed},
};

} // namespace

SepItemNewBtnPane::SepItemNewBtnPane(wxControl* item, CMemoryController* controller, int32_t normalPicture,
                                     int32_t pressedPicture, int32_t disabledPicture)
    : ListMenuButtonPane(item, controller, normalPicture, pressedPicture, disabledPicture, ListMenu::Filter,
                         KalidorMessages::kFilterCommand)
{
    // Nothing to act on until the separation list has a current item.
    sADMItem.Enable(m_item, 0);
    m_initialEnabled = 0;
}

SepItemNewBtnPane::~SepItemNewBtnPane() = default;

bool SepItemNewBtnPane::IsEntryEnabled(int32_t index) const
{
    switch (index) {
    case SepItemViewListPane::kDuplicate:
    case SepItemViewListPane::kDelete:
    case SepItemViewListPane::kCopy:
    case SepItemViewListPane::kToStart:
    case SepItemViewListPane::kUp:
    case SepItemViewListPane::kDown:
    case SepItemViewListPane::kToEnd:
        // These entries act on an existing filter, so they need a current one; the adding entries
        // fall to the default and stay enabled.
        return m_current != nullptr;
    case SepItemViewListPane::kPaste:
        return m_list && m_list->ClipboardCount() > 0;
    default:
        return true;
    }
}

void SepItemNewBtnPane::ListenToMessage(int32_t message, void* parameter)
{
    // Here the parameter serves only as a flag: null means no current separation item and disables
    // the button.
    if (message == KalidorMessages::kSepCurrentItem)
        sADMItem.Enable(m_item, parameter ? 1 : 0);
    else if (message == KalidorMessages::kFilterCurrent)
        m_current = static_cast<CSeparationFilter*>(parameter);
    else
        PictureMenuButtonPane::ListenToMessage(message, parameter);
}

bool SepItemNewBtnPane::ObeyCommand(uint32_t command, void* parameter)
{
    // The key sits in the high 16 bits and the modifiers in the low 16. For example 0x006400C0 is
    // key 100, 'd', with Ctrl and Alt (0x40 + 0x80), which becomes 'D' and selects kDuplicate.
    const uint16_t key = uint16_t(command >> 16);
    const int32_t modifiers = int32_t(command & 0xFFFF);
    const bool ctrl = modifiers & kCtrl, alt = modifiers & kAlt;
    // Keys from 128 up become 0, which matches no letter.
    const int letter = key < 128 ? std::toupper(key) : 0;
    int32_t index = -1;
    // Alt is enough for deleting, and holding Ctrl as well changes nothing.
    if ((key == kBackspaceKey || key == kDeleteKey) && alt)
        index = SepItemViewListPane::kDelete;
    else if (ctrl && alt) {
        // Tested before the plain Ctrl keys, so Ctrl+Alt+C adds a CMY filter instead of copying.
        // An unlisted letter such as V leaves the index at -1 and does not fall through to paste.
        for (const LetterCommand& c : kCtrlAltLetters)
            if (letter == c.letter)
                index = c.command;
    } else if (ctrl && letter == 'C')
        index = SepItemViewListPane::kCopy;
    else if (ctrl && letter == 'V')
        index = SepItemViewListPane::kPaste;
    // Keys with no entry go on to the base commander.
    if (index < 0)
        return CCommander::ObeyCommand(command, parameter);
    SendCommand(index);
    return true;
}
