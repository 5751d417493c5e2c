#include "framework/panes/SliderPane.h"

#include "framework/host/ADMSuiteObjects.h"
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
    if (IsUserChanged(notifier) ||
        jovADMNotifierSuite2().IsNotifierType(notifier, kADMIntermediateChangedNotifier))
        Broadcast(sADMItem.GetIntValue(m_item));
}

void SliderPane::ListenToMessage(int32_t message, void* parameter)
{
    if (!parameter)
        return;
    if (message == m_moveMessage || message == m_resizeMessage) {
        int32_t h = 0, v = 0;
        ReadPanePoint(parameter, h, v);
        if (message == m_moveMessage)
            MoveBy(h, v);
        if (message == m_resizeMessage)
            ResizeBy(h, v);
    }
    if (message == m_enableMessage)
        sADMItem.Enable(m_item, *static_cast<const uint8_t*>(parameter));
    const int32_t value = message == m_enableMessage ? 0 : *static_cast<const int32_t*>(parameter);
    if (message == m_setValueMessage)
        sADMItem.SetIntValue(m_item, value);
    if (message == m_valueChangedMessage) {
        sADMItem.SetIntValue(m_item, value);
        Broadcast(value);
    }
    if (message == m_setMinimumMessage)
        sADMItem.SetMinIntValue(m_item, value);
    if (message == m_setMaximumMessage)
        sADMItem.SetMaxIntValue(m_item, value);
}

void SliderPane::Broadcast(int32_t value)
{
    BroadcastQuietly(m_valueChangedMessage, &value);
}

void SliderPane::CopyValues(SliderPane* source)
{
    m_moveMessage = source->m_moveMessage;
    m_resizeMessage = source->m_resizeMessage;
    m_enableMessage = source->m_enableMessage;
    m_setValueMessage = source->m_setValueMessage;
    m_valueChangedMessage = source->m_valueChangedMessage;
    m_setMinimumMessage = source->m_setMinimumMessage;
    m_setMaximumMessage = source->m_setMaximumMessage;
}

void SliderPane::ChangeMessage(int32_t oldMessage, int32_t newMessage)
{
    for (int32_t* field : {&m_moveMessage, &m_resizeMessage, &m_enableMessage, &m_setValueMessage,
                           &m_valueChangedMessage, &m_setMinimumMessage, &m_setMaximumMessage})
        RenumberMessage(*field, oldMessage, newMessage);
}
