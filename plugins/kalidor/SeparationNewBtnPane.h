#pragma once
// The new-separation button under the separation list: the separation menu (new,
// duplicate, delete, undo, redo, moves, load, save, automatic separation, rebuild), its
// entries enabled from the list's state when the button is pressed, and the menu's keys
// (Delete or Backspace, Ctrl+N, Ctrl+D, Ctrl+O, Ctrl+S, Ctrl+Shift+A, Ctrl+Shift+M). A
// choice or a key sends the separation-list command with the entry index. Undo, redo and
// the moves are keys of the main dialog and of the list, not of this button.

#include "plugins/kalidor/ListMenuButtonPane.h"

class SeparationViewListPane;

class SeparationNewBtnPane : public ListMenuButtonPane
{
public:
    SeparationNewBtnPane(wxControl* item, CMemoryController* controller, int32_t normalPicture,
                         int32_t pressedPicture, int32_t disabledPicture);
    ~SeparationNewBtnPane() override;

    // The list whose state enables the entries (none: every entry stays as it is).
    void SetList(const SeparationViewListPane* list) { m_list = list; }
    bool ObeyCommand(uint32_t command, void* parameter) override;

protected:
    bool IsEntryEnabled(int32_t index) const override;

private:
    const SeparationViewListPane* m_list = nullptr;
};
