#pragma once
// The look every small dialog of the colorations plug-in shares: scaled to the screen,
// the panel look of the plug-ins' dialogs (PanelDialogLook.h), the labels right-justified
// and the separator line in the dialog's panel colour; item 1 the default and item 2 the
// cancel item, each with its push-button pane, and the panel background.

#include <cstdint>
#include <initializer_list>

class NDrawer;

class PushButtonPane;
class wxControl;
class wxDialog;

inline constexpr uint32_t kDialogSeparatorColor = 11;
inline constexpr uint32_t kInstrumentSeparatorColor = 14;

void ApplyDialogLook(wxDialog* dialog, std::initializer_list<int32_t> rightLabels, int32_t separator,
                     uint32_t separatorColor);
// Items 1 and 2 as default and cancel items with their panes (each null when its item
// is missing), and the panel background.
void SetDialogButtons(wxDialog* dialog, PushButtonPane*& ok, PushButtonPane*& cancel);
// The focus on the item (the hidden text edit that holds it when the window shows), its
// text selected; nothing for a missing item.
void FocusItemSelected(wxDialog* dialog, int32_t id);
// The entry a popup shows, or -1.
int32_t ChosenPopupEntry(wxControl* item);
// A warning item: its default drawing, then, when shown, the warning picture (18060) at
// its top-left corner.
void DrawWarningPicture(wxControl* item, NDrawer* drawer, bool shown);
// A number edit's value held to its limits, and shown so: a value typed outside them is
// replaced by the limit rather than left for the edit's own check to refuse at closing.
double HeldFloatValue(wxControl* edit);
