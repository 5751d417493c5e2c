#pragma once
// The tolerance group of the trapping main dialog: a slider and a number field of the
// trapping tolerance in percent, with its label, its unit and the button that opens the
// parameters dialog, on a hidden frame item that gives the group its bounds.
//
// The set keeps the tolerance as a grey level (0 to 255); the group shows it as the
// rounded percentage. The slider sends 16151 with the value while it is dragged and 16150
// once when it is let go; the field sends 16150 with a typed value. Each listens to the
// other and takes the value it hears without sending it on, so both always show the same
// percentage (the field also while the slider is dragged).

#include "framework/panes/EditTextIntValuePane.h"
#include "framework/panes/ItemPane.h"
#include "framework/panes/SliderPane.h"

#include <cstdint>
#include <memory>

class wxControl;

// The tolerance messages the group's panes send and hear.
constexpr int32_t kTrappingToleranceSet = 16150;
constexpr int32_t kTrappingToleranceDragged = 16151;

// The percentage a stored tolerance (0 to 255) shows as: tolerance x 100 / 255, halves up.
int32_t TolerancePercent(int32_t tolerance);

class TrappingSliderTolerancePane : public SliderPane
{
public:
    TrappingSliderTolerancePane(wxControl* item, int32_t percent);

    void Notify(jovADMNotifier* notifier) override;
    void ListenToMessage(int32_t message, void* parameter) override;
};

class TrappingETextTolerancePane : public EditTextIntValuePane
{
public:
    TrappingETextTolerancePane(wxControl* item, int32_t percent);

    void ListenToMessage(int32_t message, void* parameter) override;
    // A typed value outside 0 to 100 is shown and sent as the nearer limit: the field
    // itself keeps no limits, and the stage would take it as a grey level past 255.
    void Broadcast(int32_t value) override;
};

class TrappingParamsViewGroup : public ItemPane
{
public:
    // The frame is hidden; label, unit and button stay plain items.
    TrappingParamsViewGroup(wxControl* frame, int32_t tolerance, wxControl* slider, wxControl* field,
                            wxControl* label, wxControl* unit, wxControl* button);
    ~TrappingParamsViewGroup() override;

    TrappingSliderTolerancePane& Slider() { return *m_slider; }
    TrappingETextTolerancePane& Field() { return *m_field; }

    // Nothing: the group is never cloned.
    ItemPane* Clone() override { return nullptr; }
    // The frame item's bounds.
    void GetBounds(PaneRect& bounds) override;
    void MoveBy(int32_t dh, int32_t dv) override;
    // Neither resized nor sized: its parts keep their sizes.
    void ResizeBy(int32_t, int32_t) override {}
    // The frame to (h, v), everything else by the same difference.
    void MoveTo(int32_t h, int32_t v) override;
    void SizeTo(int32_t, int32_t) override {}
    void Show(bool show) override;
    void Hide() override;
    bool IsVisible() override { return m_visible; }

private:
    void MovePlainItems(int32_t dh, int32_t dv);

    wxControl* m_frame;
    wxControl* m_label;
    wxControl* m_unit;
    wxControl* m_button;
    std::unique_ptr<TrappingSliderTolerancePane> m_slider;
    std::unique_ptr<TrappingETextTolerancePane> m_field;
    bool m_visible = true;
};
