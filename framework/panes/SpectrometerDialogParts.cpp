/*
 * Supplies the steps the spectrophotometer dialogs have in common, from their styling at the start
 * to stopping the timer at the end. In between it sorts notifications into item ids, writes the
 * status and counter lines, and turns several readings into one stored colour. The dialogs keep
 * their own state and pass it in; the only state held here is the count of open dialogs, so each
 * Enter needs its matching Leave.
 */
#include "framework/panes/SpectrometerDialogParts.h"

#include "framework/cms/CStSpectrometer.h"
#include "framework/cms/ColorArithmetic.h"
#include "framework/cms/ColorConversion.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/BaseADMDialog.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/IntToDecimal.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/SpectrometerDialogs.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"

#include <cstring>

namespace {

// A count and not a flag, because one dialog can open another: it then runs 1, 2, 1, 0, and
// closing the inner dialog still leaves the outer one reported as open.
int32_t g_openDialogs = 0;

constexpr int32_t kStatusItem = 6;
constexpr int32_t kReadingCountItem = 4;
constexpr int32_t kColorCountItem = 5;

std::string Decimal(int32_t value)
{
    char text[34];
    // An int32_t takes at most 11 characters with its sign, so the limit of 33 is ample.
    IntToDecimal(value, text, 33);
    return text;
}

} // namespace

int32_t GetSpectrometerDialogOpen()
{
    return g_openDialogs;
}

bool IsSpectrometerDialogOpen()
{
    return g_openDialogs > 0;
}

void EnterSpectrometerDialog()
{
    ++g_openDialogs;
}

void LeaveSpectrometerDialog()
{
    // A Leave without an Enter stays at 0; at -1 the next Enter would give 0 and an open dialog
    // would be reported as closed.
    if (g_openDialogs > 0)
        --g_openDialogs;
}

void StyleSpectrometerDialog(wxDialog* dialog, int32_t separatorItem, int32_t statusItem)
{
    const GlobalsADMItem globals; // the panel colours are read while held
    ScaleDialogToScreen(dialog);
    sADMDialog.SetFont(dialog, 2);
    for (wxControl* item = sADMDialog.GetItem(dialog, 1); item; item = sADMDialog.GetNextItem(dialog, item))
        ColorPanelItem(item);
    // This must follow the loop, which colours every item and would replace the separator's own
    // background.
    if (wxControl* separator = sADMDialog.GetItem(dialog, separatorItem))
        sADMItem.SetItemBackgroundColour(separator, *GetPanelColor(11));
    if (wxControl* status = statusItem ? sADMDialog.GetItem(dialog, statusItem) : nullptr)
        sADMItem.SetJustify(status, ADMJustify(1));
}

void FinishSpectrometerDialog(BaseADMDialog& object, wxDialog* dialog)
{
    const GlobalsADMItem globals;
    CenterDialogOnWorkspace(dialog);
    sADMDialog.SetDialogBackgroundColour(dialog, *GetPanelColor(1));
    // The qualified name bypasses the virtual call: a dialog's own Init calls this function, and a
    // virtual Init here would lead back into it without end.
    object.BaseADMDialog::Init();
}

void FocusOffDialogItem(wxDialog* dialog, int32_t itemID)
{
    if (wxControl* item = sADMDialog.GetItem(dialog, itemID)) {
        sADMItem.Activate(item, 1);
        sADMItem.SelectAll(item);
    }
}

void SetDefaultAndCancelItems(wxDialog* dialog)
{
    sADMDialog.SetDefaultItemID(dialog, 1);
    sADMDialog.SetCancelItemID(dialog, 2);
}

void ShowSpectrometerStatus(wxDialog* dialog, int16_t result, bool clear, bool readingTexts)
{
    wxControl* status = sADMDialog.GetItem(dialog, kStatusItem);
    if (!status)
        return;
    std::string text;
    // Clearing wins over any result. A conversion or colour count code gets its own text only with
    // readingTexts; without it the code goes to the instrument's message lookup below.
    if (clear || result == 0 || result == kSpectrometerCancelled) {
        text.clear();
    } else if (readingTexts && result == kSpectrometerConversionFailed) {
        text = GetPluginString(sADMDialog.GetPluginRef(dialog), kUnsupportedSpaceStrings);
    } else if (readingTexts && result == kSpectrometerTooFewColors) {
        text = GetPluginString(sADMDialog.GetPluginRef(dialog), kWrongColorCountStrings);
    } else {
        // The message has its length in the first byte; never read past the 256 bytes.
        unsigned char message[256] = {};
        StSpectrometerGetMessage(result, message);
        // The largest length byte, 255, ends the copy at message[255], the last element.
        text.assign(reinterpret_cast<const char*>(message + 1), message[0]);
        // The array starts zeroed, so if no message is written the length is 0 and the general
        // failure text is used.
        if (text.empty())
            text = GetPluginString(sADMDialog.GetPluginRef(dialog), kReadingFailedStrings);
    }
    SetItemTextUTF8(status, text);
}

void ShowReadingCounts(wxDialog* dialog, const std::string& readingLabel, int32_t reading, int32_t readings,
                       const std::string& colorLabel, int32_t color, int32_t colors)
{
    if (wxControl* item = sADMDialog.GetItem(dialog, kReadingCountItem))
        SetItemTextUTF8(item, readingLabel + " " + Decimal(reading) + " / " + Decimal(readings));
    if (colors < 2)
        return;
    if (wxControl* item = sADMDialog.GetItem(dialog, kColorCountItem))
        SetItemTextUTF8(item, colorLabel + " " + Decimal(color) + " / " + Decimal(colors));
}

std::string ReadLabel(wxDialog* dialog, int32_t itemID)
{
    wxControl* item = sADMDialog.GetItem(dialog, itemID);
    return item ? GetItemTextUTF8(item, 64) : std::string();
}

bool StoreAveragedReading(const float* readings, int32_t count, int32_t stride, void* buffer, int32_t depth,
                          int32_t entry, int16_t readSpace, int16_t requestedSpace)
{
    // Having nothing to store counts as success; leaving here also keeps the division by count
    // away from zero.
    if (!buffer || count <= 0)
        return true;
    float average[4];
    for (int c = 0; c < 4; ++c) {
        double sum = 0;
        // Reading r starts at r * stride. With stride 4, three readings of 50, 52 and 54 in
        // channel 0 are taken from indexes 0, 4 and 8 and average 52.
        for (int32_t r = 0; r < count; ++r)
            sum += readings[r * stride + c];
        average[c] = static_cast<float>(sum / count);
    }
    const ColorConversionArgs args(readSpace, requestedSpace);
    if (depth == 8) {
        // Entry 3 starts at byte 12. The cast comes before the multiplication so that the offset
        // is computed in size_t and not in int32_t.
        uint8_t* bytes = static_cast<uint8_t*>(buffer) + static_cast<size_t>(entry) * 4;
        // Every reading is packed by the Lab rule, whatever its space.
        ColorFloatToBytes(average, bytes, 3);
        // The conversion works in place on the bytes just packed, so packing has to come first;
        // equal spaces skip it and succeed.
        return readSpace == requestedSpace || StConvertColor8(bytes, args);
    }
    if (depth == 32) {
        float* floats = static_cast<float*>(buffer) + static_cast<size_t>(entry) * 4;
        // All four floats are written, so the fourth channel is replaced here, while depth 8 keeps
        // its fourth byte.
        std::memcpy(floats, average, sizeof average);
        return readSpace == requestedSpace || StConvertColorFloat(floats, args);
    }
    return true;
}

int32_t SpectrometerNotification(wxDialog* dialog, jovADMNotifier* notifier, int32_t focusItem)
{
    jovADMNotifierSuite2 notifiers;
    // Showing the window is handled completely here and gives 0, which matches no button id in the
    // caller.
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier)) {
        FocusOffDialogItem(dialog, focusItem);
        return 0;
    }
    if (!notifiers.IsNotifierType(notifier, kADMUserChangedNotifier))
        return 0;
    wxControl* item = notifiers.GetItem(notifier);
    return item ? sADMItem.GetID(item) : 0;
}

void StopDialogTimer(wxDialog* dialog, wxTimer*& timer)
{
    if (!timer)
        return;
    // The timer is passed by reference so that the caller's pointer becomes null, which makes a
    // second call do nothing.
    sADMDialog.AbortTimer(dialog, timer);
    timer = nullptr;
}

void SetRadioPair(wxDialog* dialog, int32_t first, int32_t second, int32_t choice)
{
    // Without this test a choice such as 3 would fail both comparisons below and uncheck both
    // items.
    if (choice != 1 && choice != 2)
        return;
    sADMItem.SetBooleanValue(sADMDialog.GetItem(dialog, first), choice == 1);
    sADMItem.SetBooleanValue(sADMDialog.GetItem(dialog, second), choice == 2);
}
