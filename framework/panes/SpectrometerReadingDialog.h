#pragma once
// What the spot and the strip reading dialogs share: the caller's colour buffer, the
// labels and counters, the status line, the Read and Cancel buttons, the 100 ms poll of
// the instrument's button and the start flag that takes the first reading at the first
// tick.

#include "framework/panes/BaseADMDialog.h"

#include <string>

class PushButtonPane;
class wxTimer;

class SpectrometerReadingDialog : public BaseADMDialog
{
public:
    ~SpectrometerReadingDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    virtual void UpdateCounts() = 0;
    virtual void UpdateStatus(bool clear);
    // One reading; its result.
    virtual int16_t Read() = 0;

    // Every 100 ms: a start flag or a press of the instrument's button takes a reading.
    static int TimerProc(wxDialog* dialog, wxTimer* timer);

    int16_t GetResult() const { return m_result; }
    int32_t GetReadingIndex() const { return m_readingIndex; }
    int32_t GetReadingsPerColor() const { return m_readingsPerColor; }

protected:
    // Readings per colour above 3 count as 3, below 1 as 1.
    SpectrometerReadingDialog(void* colors, int32_t depth, int32_t colorCount, int16_t requestedSpace,
                              int32_t readingsPerColor, bool start);
    // The user's cancel: the result -9999 and the run ended with 2.
    virtual void Cancel();
    // What a dialog adds when it opens (after the instrument's polling starts) and undoes
    // when it closes (before the polling stops).
    virtual void Opening() {}
    virtual void Closing() {}
    // Counters and status after a reading, when a dialog shows them.
    void ShowReading();

    int32_t m_readingsPerColor;
    int32_t m_readingIndex = 0;
    std::string m_measurementLabel;
    std::string m_colorLabel;
    int16_t m_readSpace = 0;
    bool m_start;
    void* m_colors;
    int32_t m_depth;
    int32_t m_colorCount; // the expected count of a strip
    int16_t m_requestedSpace;
    wxTimer* m_timer = nullptr;
    PushButtonPane* m_buttons[2] = {};
    int16_t m_result = 0;
};
