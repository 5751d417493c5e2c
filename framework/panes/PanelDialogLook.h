#pragma once
// The look the plug-ins' dialogs take: font 2 on the dialog and its items, the
// panel text and background colours on every item but text fields, and the panel
// background behind the dialog.

class wxControl;
class wxDialog;

// Font 2 and the panel colours on one item (text fields keep their own colours).
void StyleDialogItem(wxControl* item);
// Font 2 on the dialog and every item styled.
void StyleDialogItems(wxDialog* dialog);
void SetPanelBackground(wxDialog* dialog);
// The panel's line colour on a separator item.
void StyleSeparatorLine(wxControl* item);
