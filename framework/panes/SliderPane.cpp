/*
 * Shows an integer item as a slider and passes its value between the user and other panes. A
 * user's change goes from Notify through Broadcast and out under the setAndReport message; an
 * incoming message goes to m_messages, and ListenToMessage sends a value on when Obey returns
 * true. Enabled and disabled drawing differ only in the alpha handed to one shared routine.
 */
#include "framework/panes/SliderPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/ControlLooks.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"

SliderPane::SliderPane(wxControl* item, void* userData) : ItemADMPane(item, userData)
{
    sADMItem.SetMask(m_item, -1);
}

SliderPane::~SliderPane() = default;

ItemPane* SliderPane::Clone()
{
    // The copy takes over the message numbers but not the user data, and its own m_firstTime makes
    // it run Init at its first draw.
    auto* pane = new SliderPane(CloneADMItem(), nullptr);
    pane->CopyValues(this);
    return pane;
}

int32_t SliderPane::Init()
{
    m_firstTime = 0;
    return 0;
}

void SliderPane::Draw(NDrawer* drawer)
{
    if (m_firstTime)
        Init();
    // EndPanelDraw is paired only with a BeginPanelDraw that returned true, so this early return
    // must not call it.
    if (!BeginPanelDraw(drawer))
        return;
    if (sADMItem.IsEnabled(m_item))
        DrawEnabled(drawer);
    else
        DrawDisabled(drawer);
    EndPanelDraw(drawer);
}

namespace {

void DrawSliderItem(wxControl* item, NDrawer* drawer, uint8_t alpha)
{
    _t_ADMRect local{};
    sADMItem.GetLocalRect(item, &local);
    DrawSlider(drawer, LookBox{local.left, local.top, local.right, local.bottom},
               sADMItem.GetMinIntValue(item), sADMItem.GetMaxIntValue(item), sADMItem.GetIntValue(item), true,
               PanelGray(21), PanelGray(22), PanelGray(17), PanelGray(18), PanelGray(23), PanelGray(24),
               alpha);
}

} // namespace

void SliderPane::DrawEnabled(NDrawer* drawer)
{
    DrawSliderItem(m_item, drawer, 255);
}

void SliderPane::DrawDisabled(NDrawer* drawer)
{
    DrawSliderItem(m_item, drawer, 128);
}

void SliderPane::Notify(jovADMNotifier* notifier)
{
    // Intermediate changes arrive while the thumb is still being dragged, so listeners follow the
    // drag and not just its end.
    if (IsUserChanged(notifier) ||
        jovADMNotifierSuite2().IsNotifierType(notifier, kADMIntermediateChangedNotifier))
        Broadcast(sADMItem.GetIntValue(m_item));
}

void SliderPane::ListenToMessage(int32_t message, void* parameter)
{
    int32_t value = 0;
    if (m_messages.Obey(*this, m_item, message, parameter, value))
        Broadcast(value);
}

void SliderPane::Broadcast(int32_t value)
{
    // The pointer is to this call's own parameter and is good only until Broadcast returns.
    BroadcastQuietly(m_messages.setAndReport, &value);
}

void SliderPane::CopyValues(SliderPane* source)
{
    m_messages = source->m_messages;
}

void SliderPane::ChangeMessage(int32_t oldMessage, int32_t newMessage)
{
    m_messages.Change(oldMessage, newMessage);
}
