#pragma once
// The handle kinds, enumerations and call-back signatures shared by every
// suite of the dialog manager. Handles are plain pointers to toolkit or
// library objects; a null handle means none.

#include <cstdint>

class wxControl;
class wxDialog;
class wxPanel;
class wxTimer;
class wxWindow;
class NDrawer;
class NOffscreen;
class jovADMNotifier;
class jovADMTracker;
class jovADMList;
class jovADMEntry;
struct SPPlugin;

// 32-bit enumerations; the Parts of each suite fix the values they interpret.
enum ADMFont : int32_t {};         // 0 to 13 select a font of the font table
enum ADMUnits : int32_t {};        // accepted and not interpreted
enum ADMAnswer : int32_t {};       // basic suite questions
enum ADMJustify : int32_t {};      // item text justification
enum ADMColor : int32_t {};        // drawer colour constants
enum ADMDrawMode : int32_t {};     // drawer
enum ADMRecolorStyle : int32_t {}; // drawer
enum ADMAction : int32_t {};       // tracker actions
enum ADMModifiers : int32_t {};    // tracker modifier bits
enum ADMMouseState : int32_t {};   // tracker capture states

struct jovADMFontInfo
{
    enum Type : int32_t {};
};

// The item identifier the toolkit stores for "none" (0 in the interface).
constexpr int32_t kADMNoItemID = -3;

// Dialog call-backs.
using ADMDialogInitProc = int (*)(wxDialog* dialog);
using ADMDialogDestroyProc = void (*)(wxDialog* dialog);
using ADMDialogNotifyProc = void (*)(wxDialog* dialog, jovADMNotifier* notifier);
using ADMDialogTrackProc = int (*)(wxDialog* dialog, jovADMTracker* tracker);
using ADMDialogDrawProc = void (*)(wxDialog* dialog, NDrawer* drawer);
using ADMDialogTimerProc = int (*)(wxDialog* dialog, wxTimer* timer);
using ADMDialogTimerAbortProc = void (*)(wxDialog* dialog, wxTimer* timer, ADMAction action);

// Item call-backs.
using ADMItemInitProc = int (*)(wxControl* item);
using ADMItemNotifyProc = void (*)(wxControl* item, jovADMNotifier* notifier);
using ADMItemTrackProc = int (*)(wxControl* item, jovADMTracker* tracker);
using ADMItemDrawProc = void (*)(wxControl* item, NDrawer* drawer);
using ADMItemTimerProc = int (*)(wxControl* item, wxTimer* timer);
using ADMItemTimerAbortProc = void (*)(wxControl* item, wxTimer* timer, ADMAction action);
// Accepted by the item suite and not called: the default conversions and
// the toolkit's own destruction are always used.
using ADMItemFloatToTextProc = int (*)(wxControl* item, float value, char* text, int32_t maxLength);
using ADMItemTextToFloatProc = int (*)(wxControl* item, const char* text, float* value);
using ADMItemDestroyProc = void (*)(wxControl* item);
