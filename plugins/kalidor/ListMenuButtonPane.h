#pragma once
// A picture button that opens one of the separation editor's list menus (labels with
// their shortcuts) and sends the chosen entry as the list's command message. Entries are
// enabled as the button's list allows just before the menu opens, and the button obeys the
// menu's keys through the command chain.

#include "framework/panes/PictureMenuButtonPane.h"
#include "libs/utilities/CCommander.h"
#include "plugins/kalidor/SeparationViewMenus.h"

#include <cstdint>

class ListMenuButtonPane : public PictureMenuButtonPane, public CCommander
{
public:
    ListMenuButtonPane(wxControl* item, CMemoryController* controller, int32_t normalPicture,
                       int32_t pressedPicture, int32_t disabledPicture, ListMenu menu,
                       int32_t commandMessage);
    ~ListMenuButtonPane() override;

    bool Track(jovADMTracker* tracker) override;
    // A menu choice: the command message with the entry index.
    void Broadcast(int32_t index) override;
    // Sends the command as a menu choice or a key does.
    void SendCommand(int32_t index);
    // Enables the menu's entries as IsEntryEnabled says (what a press does before the menu opens).
    void UpdateEntries();

protected:
    virtual bool IsEntryEnabled(int32_t index) const = 0;

private:
    int32_t m_commandMessage;
};
