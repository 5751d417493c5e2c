/*
 * Shows a grey-level tolerance as a percentage in a slider and a number field, and handles these
 * with their label, unit and button as one group. The group's constructor converts the tolerance
 * once, gives both panes the same start value and then makes each a listener of the other. A
 * change by the user leaves one pane as a message and ends in the other's ListenToMessage, which
 * sets the item without broadcasting, so no value circles between them. Moving and showing go
 * through the panes' own methods for slider and field, and straight to the item suite for the
 * plain items.
 */
#include "plugins/saltrix/TrappingParamsViewGroup.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"

#include <algorithm>

namespace {

constexpr ADMJustify kRightJustified = ADMJustify(2);

// The parameter must point to an int32_t; a message without a value leaves the item as it is, its
// enabled state included.
void TakeValue(wxControl* item, const void* parameter)
{
    if (!parameter)
        return;
    sADMItem.SetIntValue(item, *static_cast<const int32_t*>(parameter));
    sADMItem.Enable(item, 1);
}

// The item limited to 0 to 100 and showing the percentage.
void ShowPercent(wxControl* item, int32_t percent)
{
    sADMItem.SetMinIntValue(item, 0);
    sADMItem.SetMaxIntValue(item, 100);
    sADMItem.SetIntValue(item, percent);
}

void MoveItemBy(wxControl* item, int32_t dh, int32_t dv)
{
    if (!item)
        return;
    _t_ADMRect bounds{};
    sADMItem.GetBoundsRect(item, &bounds);
    sADMItem.Move(item, bounds.left + dh, bounds.top + dv);
}

} // namespace

// Numerator and denominator are doubled so that half of 255 can be added in whole numbers: 1 gives
// 455 / 510 = 0, 2 gives 655 / 510 = 1 and 255 gives 51255 / 510 = 100.
int32_t TolerancePercent(int32_t tolerance)
{
    // Halves up: 128 is 50.196 %, shown as 50; 127.5 would be 50 exactly.
    return (tolerance * 100 * 2 + 255) / (255 * 2);
}

TrappingSliderTolerancePane::TrappingSliderTolerancePane(wxControl* item, int32_t percent)
    : SliderPane(item, nullptr)
{
    ChangeMessage(kPaneValueChanged, kTrappingToleranceSet);
    ShowPercent(m_item, percent);
}

void TrappingSliderTolerancePane::Notify(jovADMNotifier* notifier)
{
    // Listeners get the address of this local, so they must read the value before they return, as
    // TakeValue does.
    int32_t value = sADMItem.GetIntValue(m_item);
    if (jovADMNotifierSuite2().IsNotifierType(notifier, kADMIntermediateChangedNotifier))
        BroadcastQuietly(kTrappingToleranceDragged, &value);
    else if (IsUserChanged(notifier))
        BroadcastQuietly(kTrappingToleranceSet, &value);
}

void TrappingSliderTolerancePane::ListenToMessage(int32_t message, void* parameter)
{
    // The dragged message is not taken here, only the set one; the field takes both.
    if (message == kTrappingToleranceSet) {
        TakeValue(m_item, parameter);
        return;
    }
    SliderPane::ListenToMessage(message, parameter);
}

TrappingETextTolerancePane::TrappingETextTolerancePane(wxControl* item, int32_t percent)
    : EditTextIntValuePane(item, nullptr)
{
    ChangeMessage(kPaneValueChanged, kTrappingToleranceSet);
    ShowPercent(m_item, percent);
}

void TrappingETextTolerancePane::Broadcast(int32_t value)
{
    const int32_t limited = std::clamp(value, 0, 100);
    // 130 typed is rewritten as 100 before 100 is sent, while 40 stays as typed.
    if (limited != value)
        sADMItem.SetIntValue(m_item, limited);
    EditTextIntValuePane::Broadcast(limited);
}

void TrappingETextTolerancePane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kTrappingToleranceSet || message == kTrappingToleranceDragged) {
        TakeValue(m_item, parameter);
        return;
    }
    EditTextIntValuePane::ListenToMessage(message, parameter);
}

TrappingParamsViewGroup::TrappingParamsViewGroup(wxControl* frame, int32_t tolerance, wxControl* slider,
                                                 wxControl* field, wxControl* label, wxControl* unit,
                                                 wxControl* button)
    : ItemPane(nullptr), m_frame(frame), m_label(label), m_unit(unit), m_button(button)
{
    if (m_frame)
        sADMItem.Show(m_frame, 0);
    const int32_t percent = TolerancePercent(tolerance);
    m_slider = std::make_unique<TrappingSliderTolerancePane>(slider, percent);
    m_field = std::make_unique<TrappingETextTolerancePane>(field, percent);
    // Linked only now because each pane needs the other's address.
    m_slider->AddListener(m_field.get());
    m_field->AddListener(m_slider.get());
    if (m_label)
        sADMItem.SetJustify(m_label, kRightJustified);
}

TrappingParamsViewGroup::~TrappingParamsViewGroup() = default;

void TrappingParamsViewGroup::GetBounds(PaneRect& bounds)
{
    _t_ADMRect rect{};
    if (m_frame)
        sADMItem.GetBoundsRect(m_frame, &rect);
    bounds = {int16_t(rect.top), int16_t(rect.left), int16_t(rect.bottom), int16_t(rect.right)};
}

void TrappingParamsViewGroup::MovePlainItems(int32_t dh, int32_t dv)
{
    MoveItemBy(m_label, dh, dv);
    MoveItemBy(m_unit, dh, dv);
    MoveItemBy(m_button, dh, dv);
}

void TrappingParamsViewGroup::MoveBy(int32_t dh, int32_t dv)
{
    // The frame moves too, though hidden: GetBounds reads it, and the next MoveTo would otherwise
    // start from an old position.
    MoveItemBy(m_frame, dh, dv);
    m_slider->MoveBy(dh, dv);
    m_field->MoveBy(dh, dv);
    MovePlainItems(dh, dv);
}

void TrappingParamsViewGroup::MoveTo(int32_t h, int32_t v)
{
    PaneRect bounds{};
    GetBounds(bounds);
    // With the frame at left 10, top 20, a move to (50, 25) shifts everything by 40 and 5. Without
    // a frame the bounds are zero and h and v act as the shift itself.
    MoveBy(h - bounds.left, v - bounds.top);
}

void TrappingParamsViewGroup::Show(bool show)
{
    m_slider->Show(show);
    m_field->Show(show);
    // The frame is left out, so it stays hidden when the group is shown.
    for (wxControl* item : {m_label, m_unit, m_button})
        if (item)
            sADMItem.Show(item, show ? 1 : 0);
    m_visible = show;
}

void TrappingParamsViewGroup::Hide()
{
    Show(false);
}
