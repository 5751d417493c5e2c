#include "plugins/kalidor/ListMenuButtonPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"

#include <wx/control.h>

ListMenuButtonPane::ListMenuButtonPane(wxControl* item, CMemoryController* controller, int32_t normalPicture,
                                       int32_t pressedPicture, int32_t disabledPicture, ListMenu menu,
                                       int32_t commandMessage)
    : PictureMenuButtonPane(item, normalPicture, pressedPicture, disabledPicture, nullptr, true, false),
      CCommander(controller), m_commandMessage(commandMessage)
{
    FillListMenu(sADMItem.GetList(m_item), sADMItem.GetPluginRef(m_item), menu, nullptr);
}

ListMenuButtonPane::~ListMenuButtonPane() = default;

void ListMenuButtonPane::UpdateEntries()
{
    EnableListMenuEntries(sADMItem.GetList(m_item), [this](int32_t index) { return IsEntryEnabled(index); });
}

bool ListMenuButtonPane::Track(jovADMTracker* tracker)
{
    if (jovADMTrackerSuite().GetAction(tracker) == kADMButtonDownAction)
        UpdateEntries();
    return PictureMenuButtonPane::Track(tracker);
}

void ListMenuButtonPane::Broadcast(int32_t index)
{
    // Sent with listening on: the list answers the command with the new current item or
    // filter, and the button must hear that to enable its entries right next time. The
    // list never sends the command message back.
    BroadcastMessage(m_commandMessage, &index);
}

void ListMenuButtonPane::SendCommand(int32_t index)
{
    Broadcast(index);
}
