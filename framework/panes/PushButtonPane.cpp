/*
 * Draws a push button and turns a user change of its item into a broadcast of m_clickedMessage.
 * Track hands m_pressed to FollowPress, and Draw chooses the look from it. The first Draw clears
 * m_firstTime through Init, unless a pre-selection notification has cleared it before.
 */
#include "framework/panes/PushButtonPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/ControlLooks.h"

PushButtonPane::PushButtonPane(wxControl* item, void* userData) : ItemADMPane(item, userData) {}

PushButtonPane::~PushButtonPane() = default;

ItemPane* PushButtonPane::Clone()
{
    auto* pane = new PushButtonPane(CloneADMItem(), nullptr);
    pane->CopyValues(this);
    return pane;
}

int32_t PushButtonPane::Init()
{
    m_firstTime = 0;
    return 0;
}

void PushButtonPane::Draw(NDrawer* drawer)
{
    if (m_firstTime)
        Init();
    if (!BeginPanelDraw(drawer))
        return;
    DrawPushButtonLook(m_item, drawer, LookForItem(m_item, m_pressed != 0));
    EndPanelDraw(drawer);
}

bool PushButtonPane::Track(jovADMTracker* tracker)
{
    // A disabled item ends tracking here, so m_pressed stays as it was.
    if (!sADMItem.IsEnabled(m_item))
        return true;
    FollowPress(tracker, m_pressed);
    return BaseADMItem::Track(tracker);
}

void PushButtonPane::Notify(jovADMNotifier* notifier)
{
    if (m_firstTime && IsPreSelection(notifier)) {
        m_firstTime = 0;
        sADMItem.Activate(m_item, 0);
    }
    if (IsUserChanged(notifier))
        Broadcast();
}

void PushButtonPane::Broadcast()
{
    BroadcastQuietly(m_clickedMessage, nullptr);
}

void PushButtonPane::CopyValues(PushButtonPane* source)
{
    // Only the message is copied: a clone starts unpressed and with m_firstTime still set.
    m_clickedMessage = source->m_clickedMessage;
}

void PushButtonPane::ChangeMessage(int32_t oldMessage, int32_t newMessage)
{
    RenumberMessage(m_clickedMessage, oldMessage, newMessage);
}
