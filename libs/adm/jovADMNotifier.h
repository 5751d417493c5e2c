// The record a notify proc receives: something changed in a dialog or one of
// its items. Built on the stack for one call of a notify proc; the plug-in
// reads it through jovADMNotifierSuite2.
#pragma once

#include <wx/event.h>

class wxControl;
class wxDialog;

// The notifier types the library raises. A notifier's type points at one of
// these texts (or, for SendNotify, at the caller's own text).
inline constexpr char kADMUserChangedNotifier[] = "ADM User Changed Notifier";
inline constexpr char kADMIntermediateChangedNotifier[] = "ADM Intermediate Changed Notifier";
inline constexpr char kADMBoundsChangedNotifier[] = "ADM Bounds Changed Notifier";
inline constexpr char kADMWindowMovedByDragNotifier[] = "ADM Window Moved By Drag";
inline constexpr char kADMActivateWindowNotifier[] = "ADM Activate Window Notifier";
inline constexpr char kADMDeactivateWindowNotifier[] = "ADM Deactivate Window Notifier";
inline constexpr char kADMShowWindowNotifier[] = "ADM Show Window Notifier";
inline constexpr char kADMHideWindowNotifier[] = "ADM Hide Window Notifier";
inline constexpr char kADMPostClipboardCopyNotifier[] = "ADM Post Clipboard Copy Notifier";
inline constexpr char kADMPostClipboardCutNotifier[] = "ADM Post Clipboard Cut Notifier";
inline constexpr char kADMPostClipboardPasteNotifier[] = "ADM Post Clipboard Paste Notifier";
inline constexpr char kADMPreSelectionChangeNotifier[] = "ADM Pre Selection Change Notification";

class jovADMNotifier
{
public:
    wxControl* item = nullptr; // null for notifications of the dialog itself
    wxDialog* dialog = nullptr;
    const char* type = nullptr; // not copied
    void* reserved = nullptr;   // neither set nor read by the library
    // The mouse and keyboard state when the notifier was raised; left empty
    // by the SendNotify operations.
    wxMouseEvent event;
};
