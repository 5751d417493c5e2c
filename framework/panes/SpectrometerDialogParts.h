#pragma once
// What the four spectrophotometer dialogs share: the count of open dialogs, the look
// they are given at their start, the status line, the reading counters and the storing
// of an averaged reading into the caller's colour buffer.

#include <cstddef>
#include <cstdint>
#include <string>

class BaseADMDialog;
class jovADMNotifier;
class wxTimer;
class wxControl;
class wxDialog;

// One more (or one fewer) dialog open; never below 0.
void EnterSpectrometerDialog();
void LeaveSpectrometerDialog();

// Dialog font 2, every item font 2 and, unless it is a text edit, the panel's text and
// background colours; the separator item in panel colour 11; a centred status item
// when one is given (0: none).
void StyleSpectrometerDialog(wxDialog* dialog, int32_t separatorItem, int32_t statusItem);
// Centred on the workspace with the panel background; then the dialog's callbacks.
void FinishSpectrometerDialog(BaseADMDialog& object, wxDialog* dialog);
// The off-dialog text item takes the keyboard focus with its text selected.
void FocusOffDialogItem(wxDialog* dialog, int32_t itemID);
// What a notification asks of a dialog: shown, the off-dialog item takes the focus; the
// id of the item the user changed, or 0 for any other notification.
int32_t SpectrometerNotification(wxDialog* dialog, jovADMNotifier* notifier, int32_t focusItem);
// Choice 1 checks the first of two radio items, 2 the second; any other leaves both.
void SetRadioPair(wxDialog* dialog, int32_t first, int32_t second, int32_t choice);
// Stops the dialog's timer, when one runs, and forgets it.
void StopDialogTimer(wxDialog* dialog, wxTimer*& timer);
template <class Pane, size_t N> void DeletePanes(Pane* (&panes)[N])
{
    for (auto*& pane : panes) {
        delete pane;
        pane = nullptr;
    }
}
// A button pane on items 1 (default) and 2 (cancel) is made by the caller.
void SetDefaultAndCancelItems(wxDialog* dialog);

// The status line (item 6) for a result: empty when cleared, for 0 and for a cancel;
// with reading texts, the texts of lists 17901 (conversion failed) and 17902 (too few
// colours); else the instrument's message for the code, or the text of list 17900
// when it has none.
void ShowSpectrometerStatus(wxDialog* dialog, int16_t result, bool clear, bool readingTexts);
// Item 4: "<label> <reading> / <readings>"; item 5 the same for the colours when there
// are at least two (else it is left alone).
void ShowReadingCounts(wxDialog* dialog, const std::string& readingLabel, int32_t reading, int32_t readings,
                       const std::string& colorLabel, int32_t color, int32_t colors);
// An item's text, at most 63 bytes (the dialogs' 64-character labels).
std::string ReadLabel(wxDialog* dialog, int32_t itemID);

// Averages channel by channel the readings (each four floats, `stride` floats apart)
// and stores the average as entry `entry` of the buffer (depth 8 by the Lab rule
// keeping the fourth byte, depth 32 as floats, any other depth nothing), then converts
// it in place from the read to the requested space when they differ. False when that
// conversion failed (the colour stays stored unconverted).
bool StoreAveragedReading(const float* readings, int32_t count, int32_t stride, void* buffer, int32_t depth,
                          int32_t entry, int16_t readSpace, int16_t requestedSpace);
