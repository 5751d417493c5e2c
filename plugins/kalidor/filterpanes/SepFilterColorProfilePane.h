#pragma once
// The reference-colour chip of the Lab filter's page: shows the filter's reference colour
// and lets the user set it with the colour picker (the filter follows the picker live) or
// with a Shift+Ctrl release of the image preview's eyedropper.
//
// Every colour message of the chip (16692) carries a ColorSpec, the colour record of the
// framework's swatches: what the chip reports, what it passes on from the picker and what
// it takes when another pane sends it a colour. An eyedropper sample is reported as the
// ColorSpec of the 8-bit colour the chip took from it.

#include "framework/panes/ColorProfilePane.h"

#include <cstdint>

class CSepFilterLAB;
class CSeparation;

class SepFilterColorProfilePane : public ColorProfilePane
{
public:
    static constexpr int32_t kColorMessage = 16692;

    explicit SepFilterColorProfilePane(wxControl* item);
    ~SepFilterColorProfilePane() override;

    // 16163 binds a Lab filter (or disables the chip); 16243 with Shift and Ctrl sets the
    // reference colour from the sample; 18302 is a live change of the chip's picker.
    void ListenToMessage(int32_t message, void* parameter) override;
    // A click opens the picker. The whole run records at most one undo state, at the first
    // write that changes the reference colour; a cancelled run puts the reference colour
    // back as it was before the click.
    void Notify(jovADMNotifier* notifier) override;
    // The chip's colour into the bound filter, without undo, then reported.
    void Broadcast() override;

    // The reference colour of a bound Lab filter from four bytes of a colour type: to RGB
    // (unless RGB), then to L, a, b; with recordUndo one undo state first when any of them
    // changes. True when the filter's colour changed; false, filter untouched, without a
    // Lab filter or for a colour the converter cannot take to RGB.
    bool SetLabFromColor(const uint8_t color[4], int16_t type, bool recordUndo);

    virtual int16_t BeginChange(bool clearRedo);
    virtual void CancelChange();
    virtual void CommitChange();

private:
    void Bind(CSepFilterLAB* filter);
    // The chip's colour into the filter.
    bool WriteShownColor(bool recordUndo);

    CSepFilterLAB* m_filter = nullptr;
    CSeparation* m_undoTarget = nullptr;
    // The picker run in progress has recorded its undo state.
    bool m_runRecorded = false;
};
