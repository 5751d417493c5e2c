#pragma once
// What the 3D preview's small dialogs share: the dialog font on the dialog and its
// items, the chosen entry of a unit popup, and the end of the dialog on its first two
// buttons (1 OK or Yes, 2 Cancel or No).

#include <cstdint>
#include <initializer_list>

class PushButtonPane;
class jovADMNotifier;
class wxControl;
class wxDialog;

void StyleDialogItems(wxDialog* dialog, std::initializer_list<int32_t> items);
// The active entry's id, or -1.
int32_t PopupSelection(wxControl* item);
// Ends the dialog for the two buttons: true when the notifier was one of them.
bool EndOnButton(wxDialog* dialog, jovADMNotifier* notifier);
// A number field of three decimals between its limits, showing value.
void SetUpField(wxDialog* dialog, int32_t id, double value, float minimum, float maximum);
// The field's value when the notifier is that field changed by the user.
bool ChangedValue(jovADMNotifier* notifier, int32_t id, double& value);
// Item 1 the default and item 2 the cancel item, a push button pane on each.
void MakeButtonPanes(wxDialog* dialog, PushButtonPane*& ok, PushButtonPane*& cancel);
