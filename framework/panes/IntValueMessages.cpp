/*
 * Applies numbered messages to an item that holds an integer. Obey tests the message against each
 * field in turn, without else branches, so one number given to several fields has all their
 * effects, in the order of the tests.
 */
#include "framework/panes/IntValueMessages.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/ItemADMPane.h"

void IntValueMessages::Change(int32_t oldMessage, int32_t newMessage)
{
    for (int32_t* field : {&move, &resize, &enable, &setValue, &setAndReport, &setMinimum, &setMaximum})
        RenumberMessage(*field, oldMessage, newMessage);
}

bool IntValueMessages::Obey(ItemADMPane& pane, wxControl* item, int32_t message, void* parameter,
                            int32_t& reported) const
{
    // Every message here carries its data through the parameter, so a null one is ignored as a
    // whole.
    if (!parameter)
        return false;
    pane.FollowGeometryMessage(message, parameter, move, resize);
    // The enable parameter is a single byte.
    if (message == enable)
        sADMItem.Enable(item, *static_cast<const uint8_t*>(parameter));
    // Only the value messages carry an int32: any other parameter may be shorter.
    const bool carriesValue =
        message == setValue || message == setAndReport || message == setMinimum || message == setMaximum;
    const int32_t value = carriesValue ? *static_cast<const int32_t*>(parameter) : 0;
    if (message == setValue)
        sADMItem.SetIntValue(item, value);
    bool report = false;
    if (message == setAndReport) {
        sADMItem.SetIntValue(item, value);
        // Written only for this message; otherwise the caller's variable keeps its value. The item
        // already holds the new value when the caller reports it.
        reported = value;
        report = true;
    }
    if (message == setMinimum)
        sADMItem.SetMinIntValue(item, value);
    if (message == setMaximum)
        sADMItem.SetMaxIntValue(item, value);
    return report;
}
