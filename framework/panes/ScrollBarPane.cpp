/*
 * Carries scrolling both ways between a dialog-manager scroll bar and the panes that exchange
 * messages with it. User action arrives through Track and Notify and leaves as the value message;
 * incoming messages set the item directly and report nothing themselves. The minimum and maximum
 * come separately, so both are stored here and applied together.
 */
#include "framework/panes/ScrollBarPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "platform/psapi/PSTypes.h"

#include <cstring>

ScrollBarPane::ScrollBarPane(wxControl* item, void* userData, const Messages& messages, int32_t initialValue,
                             bool vertical)
    : ItemADMPane(item, userData), m_messages(messages), m_vertical(vertical)
{
    sADMItem.SetMinIntValue(m_item, 0);
    sADMItem.SetMaxIntValue(m_item, 0);
    sADMItem.SetIntValue(m_item, initialValue);
    sADMItem.Enable(m_item, 0);
}

void ScrollBarPane::Draw(NDrawer* drawer)
{
    if (sADMItem.IsVisible(m_item))
        sADMItem.DefaultDraw(m_item, drawer);
}

bool ScrollBarPane::Track(jovADMTracker* tracker)
{
    // Moving with the button held: the thumb is being dragged.
    if (jovADMTrackerSuite().TestAction(tracker, kADMMouseMovedDownAction))
        ReportValue();
    return sADMItem.DefaultTrack(m_item, tracker) != 0;
}

void ScrollBarPane::Notify(jovADMNotifier* notifier)
{
    if (IsUserChanged(notifier) ||
        jovADMNotifierSuite2().IsNotifierType(notifier, kADMIntermediateChangedNotifier))
        ReportValue();
}

void ScrollBarPane::ReportValue()
{
    int32_t value = sADMItem.GetIntValue(m_item);
    BroadcastQuietly(m_messages.value, &value);
}

// Runs after either end changes. Going from 0..200 to 300..500, the new minimum gives 300..200 and
// disables the bar; the maximum then gives 300..500, which is set and enabled.
void ScrollBarPane::ApplyRange()
{
    if (m_minimum < m_maximum) {
        sADMItem.SetMinMaxIntValue(m_item, m_minimum, m_maximum);
        sADMItem.Enable(m_item, 1);
    } else {
        sADMItem.Enable(m_item, 0);
    }
}

void ScrollBarPane::ListenToMessage(int32_t message, void* parameter)
{
    if (!parameter)
        return;
    const Messages& m = m_messages;
    const bool takesValue = message == m.value || message == m.minimum || message == m.maximum ||
                            message == m.page || message == m.step;
    // Only the bar's own messages carry a 32-bit value; any other parameter may be
    // smaller (a flag byte) and is not read.
    int32_t value = 0;
    if (takesValue)
        std::memcpy(&value, parameter, sizeof value);
    int32_t h = 0, v = 0;
    if (message == m_messages.move) {
        ReadPanePoint(parameter, h, v);
        MoveBy(h, v);
    }
    if (message == m_messages.resize) {
        ReadPanePoint(parameter, h, v);
        ResizeBy(h, v);
    }
    if (message == m_messages.value)
        sADMItem.SetIntValue(m_item, value);
    if (message == m_messages.minimum) {
        m_minimum = value;
        ApplyRange();
    }
    if (message == m_messages.maximum) {
        m_maximum = value;
        ApplyRange();
    }
    if (message == m_messages.page)
        sADMItem.SetLargeIncrement(m_item, float(value));
    if (message == m_messages.step)
        sADMItem.SetSmallIncrement(m_item, float(value));
    // The parameter must point to a whole VRect here, as all of it is copied before one edge is
    // used.
    if (message == m_messages.viewRect) {
        VRect view{};
        std::memcpy(&view, parameter, sizeof view);
        sADMItem.SetIntValue(m_item, m_vertical ? view.top : view.left);
    }
}

void ScrollBarPane::ChangeMessage(int32_t oldMessage, int32_t newMessage)
{
    // The loop does not stop at a match, so numbers shared by several fields are each offered for
    // renumbering.
    for (int32_t* field : {&m_messages.move, &m_messages.resize, &m_messages.value, &m_messages.minimum,
                           &m_messages.maximum, &m_messages.page, &m_messages.step, &m_messages.viewRect})
        RenumberMessage(*field, oldMessage, newMessage);
}

// The orientation stays as constructed and ApplyRange is not called: a fresh clone stays disabled
// until its next minimum or maximum message.
void ScrollBarPane::CopyBarValues(const ScrollBarPane& source)
{
    m_messages = source.m_messages;
    m_minimum = source.m_minimum;
    m_maximum = source.m_maximum;
}
