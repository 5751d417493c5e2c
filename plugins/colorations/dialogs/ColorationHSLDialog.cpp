/*
 * Shifts the hue, saturation and lightness of a coloration's channel gradients while a modal
 * dialog is open. Init copies the coloration into a snapshot; Notify stores each value the user
 * changes and hands over to ApplyAdjustment, which goes back to the snapshot before it shifts the
 * chosen items. One range table ties every slider to its text edit, so both of a pair share their
 * limits and their stored value. The coloration and the single item are only borrowed from the
 * opener, while the panes and the snapshot are owned here and released in OnDestroy.
 */
#include "plugins/colorations/dialogs/ColorationHSLDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/SliderPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NInkLevels.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"

#include <wx/dialog.h>

#include <algorithm>

namespace {

// One row per value: the two items that show it and the limits both of them get. The row's index
// is also the index of its slider pane in m_sliders, so a new row needs a larger array there and a
// new case in ValueOf.
struct ValueRange
{
    int32_t slider, text, minimum, maximum;
};
constexpr ValueRange kRanges[] = {
    {ColorationHSLDialog::kHueSlider, ColorationHSLDialog::kHueText, -180, 180},
    {ColorationHSLDialog::kSaturationSlider, ColorationHSLDialog::kSaturationText, -100, 100},
    {ColorationHSLDialog::kLightnessSlider, ColorationHSLDialog::kLightnessText, -100, 100},
};

// Finds the row from either half of a pair: the hue slider (3) and the hue text (6) both give the
// row -180 to 180. Other ids, such as the check boxes, give null, which Notify uses to tell value
// items from the rest.
const ValueRange* RangeOf(int32_t id)
{
    for (const ValueRange& range : kRanges)
        if (range.slider == id || range.text == id)
            return &range;
    return nullptr;
}

// The number that pairs a live item with its snapshot copy. A stored "ChannelNo" wins, and the
// item's own channel number is used only when that entry cannot be read.
int32_t ChannelNumberOf(const NColorationItem& item)
{
    int value = 0;
    return item.GetInt("ChannelNo", value) ? value : item.GetChannelNumber();
}

} // namespace

ColorationHSLDialog::ColorationHSLDialog() : CBroadcaster(GetGlobalDataController()) {}

ColorationHSLDialog::~ColorationHSLDialog()
{
    // Covers a dialog that goes away without OnDestroy. After OnDestroy the pointers are already
    // null and this deletes nothing.
    DeletePanes();
}

// Runs from both OnDestroy and the destructor, so every pointer is set to null after its delete;
// without that the second run would delete the panes again.
void ColorationHSLDialog::DeletePanes()
{
    delete m_okPane;
    delete m_cancelPane;
    for (SliderPane*& slider : m_sliders) {
        delete slider;
        slider = nullptr;
    }
    delete m_allBox;
    delete m_showBox;
    m_okPane = m_cancelPane = nullptr;
    m_allBox = m_showBox = nullptr;
}

// Maps a slider or its text edit to the same member, so a change from either side ends up in one
// place. Each id that RangeOf knows needs a case here, or its changes would reach the partner item
// but never the coloration.
int32_t* ColorationHSLDialog::ValueOf(int32_t id)
{
    switch (id) {
    case kHueSlider:
    case kHueText:
        return &hue;
    case kSaturationSlider:
    case kSaturationText:
        return &saturation;
    case kLightnessSlider:
    case kLightnessText:
        return &lightness;
    default:
        return nullptr;
    }
}

int32_t ColorationHSLDialog::Init()
{
    // The copy has to be taken before the first adjustment, because every later restore, including
    // the one for "Cancel", reads from it.
    if (coloration)
        m_snapshot = std::make_unique<NColoration>(*coloration);
    // The values start at 0 to agree with the 0 written into the items below, and "Show" starts
    // on, so the first change is visible at once.
    hue = saturation = lightness = 0;
    show = 1;
    all = initialAll;

    const GlobalsADMItem globals; // the panel colours and scale are read while held
    ApplyDialogLook(m_dialog, {kHueLabel, kSaturationLabel, kLightnessLabel}, 0, kDialogSeparatorColor);
    for (size_t i = 0; i < std::size(kRanges); ++i) {
        const ValueRange& range = kRanges[i];
        // Each item is looked up and may be absent; a missing text edit or slider leaves the other
        // half of the pair working.
        if (wxControl* text = sADMDialog.GetItem(m_dialog, range.text)) {
            sADMItem.SetMinIntValue(text, range.minimum);
            sADMItem.SetMaxIntValue(text, range.maximum);
            sADMItem.SetIntValue(text, 0);
        }
        if (wxControl* slider = sADMDialog.GetItem(m_dialog, range.slider)) {
            m_sliders[i] = new SliderPane(slider, nullptr);
            sADMItem.SetMinIntValue(slider, range.minimum);
            sADMItem.SetMaxIntValue(slider, range.maximum);
            sADMItem.SetIntValue(slider, 0);
        }
    }
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kAll))
        m_allBox = new CheckBoxPane(box, all, nullptr);
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kShow))
        m_showBox = new CheckBoxPane(box, show, nullptr);
    SetDialogButtons(m_dialog, m_okPane, m_cancelPane);
    // Tab goes through the three numbers, as they read from top to bottom.
    static constexpr int32_t kTabOrder[] = {kHueText, kSaturationText, kLightnessText};
    sADMDialog.SetTabOrder(m_dialog, kTabOrder, int32_t(std::size(kTabOrder)));
    RestoreDialogBounds(m_dialog, kHSLDialogPositionKey);
    return BaseADMDialog::Init();
}

// Pairs items by channel number and not by position. It sends no message itself, so callers that
// have finished with the coloration broadcast afterwards.
void ColorationHSLDialog::RestoreFromSnapshot()
{
    if (!coloration || !m_snapshot)
        return;
    for (auto it = coloration->ItemsBegin(); it != coloration->ItemsEnd(); ++it) {
        const int32_t channel = ChannelNumberOf(**it);
        for (auto from = m_snapshot->ItemsBegin(); from != m_snapshot->ItemsEnd(); ++from)
            if (ChannelNumberOf(**from) == channel) {
                (*it)->CopyFrom(**from);
                break;
            }
    }
}

// Shifts one item and needs a coloration, which ApplyAdjustment has checked. The item must hold
// its snapshot content on entry, or the shift would be added to an earlier one.
void ColorationHSLDialog::AdjustItem(NColorationItem& item)
{
    NProfile& profile = coloration->GetProfile();
    NGradient& gradient = item.GetGradient();
    if (ProfileHandle handle = profile.GetHandle(false)) {
        // The gradient is brought to the coloration's profile before the shift. In the same colour
        // space attaching the profile is enough; a different space needs a real conversion, which
        // goes by profile name.
        if (gradient.GetSpace() == profile.GetSpace()) {
            gradient.SetProfile(handle);
        } else {
            NString name;
            profile.GetProfileName(name);
            // A negative intent is raised to 0 before it is passed on: -1 becomes 0, while 1 stays
            // 1.
            gradient.ConvertToProfileName(name, std::max(0, profile.GetIntent()), 0, 0);
        }
    }
    gradient.AdjustHSL(hue, saturation, lightness);
    // Levels set for the colours before the shift no longer belong to them, so they are replaced
    // by default ones.
    item.SetInkLevels(NInkLevels());
}

void ColorationHSLDialog::ApplyAdjustment()
{
    if (!coloration)
        return;
    // Restoring first keeps the values absolute: hue 20 followed by hue 30 gives a shift of 30,
    // not 50. It also resets items that were shifted before but are no longer chosen, for example
    // after "All" is turned off.
    RestoreFromSnapshot();
    if (hue != 0 || saturation != 0 || lightness != 0) {
        if (all) {
            for (auto it = coloration->ItemsBegin(); it != coloration->ItemsEnd(); ++it)
                AdjustItem(**it);
        } else if (singleItem) {
            AdjustItem(*singleItem);
        } else {
            // The flags cover the first positions only: items beyond them stay.
            size_t position = 0;
            for (auto it = coloration->ItemsBegin();
                 it != coloration->ItemsEnd() && position < channelFlags.size(); ++it, ++position)
                if (channelFlags[position])
                    AdjustItem(**it);
        }
    }
    // Sent even when all three values are 0, because the restore alone may have changed what
    // listeners show.
    BroadcastMessage(kColorationChangedMessage, coloration);
}

void ColorationHSLDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    wxControl* item = notifiers.GetItem(notifier);
    // Notifiers without an item, such as those for the window, get id 0, which matches no item of
    // the dialog.
    const int32_t id = item ? sADMItem.GetID(item) : 0;
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier)) {
        if (wxControl* text = sADMDialog.GetItem(m_dialog, kHueText)) {
            sADMItem.Activate(text, 1);
            sADMItem.SelectAll(text);
        }
    } else if (notifiers.IsNotifierType(notifier, kADMIntermediateChangedNotifier)) {
        // A slider being dragged shows its value in its text edit; nothing is applied.
        const ValueRange* range = RangeOf(id);
        if (range && id == range->slider)
            if (wxControl* text = sADMDialog.GetItem(m_dialog, range->text)) {
                sADMItem.SetIntValue(text, sADMItem.GetIntValue(item));
                sADMItem.SelectAll(text);
            }
    } else if (notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        if (id == kOk) {
            // Nothing is applied here: the coloration already has the state left by the last
            // change.
            sADMDialog.EndModal(m_dialog, kOk, 0);
        } else if (id == kCancel) {
            // The restore and its message come before the modal loop ends, so listeners see the
            // original colours again while the dialog still exists.
            RestoreFromSnapshot();
            if (coloration)
                BroadcastMessage(kColorationChangedMessage, coloration);
            sADMDialog.EndModal(m_dialog, kCancel, 1);
        } else if (const ValueRange* range = RangeOf(id)) {
            // The clamped number goes to the partner and into the store. Typing 250 as hue gives
            // 180: the slider moves to 180 and hue becomes 180.
            const int32_t value = std::clamp(sADMItem.GetIntValue(item), range->minimum, range->maximum);
            const int32_t partner = id == range->slider ? range->text : range->slider;
            if (wxControl* other = sADMDialog.GetItem(m_dialog, partner))
                sADMItem.SetIntValue(other, value);
            int32_t* stored = ValueOf(id);
            // An unchanged value is not applied again, which spares a full restore and broadcast
            // when an edit ends with the number it had.
            if (stored && *stored != value) {
                *stored = value;
                // With "Show" off the value is only stored; turning "Show" on later applies all
                // stored values together.
                if (show)
                    ApplyAdjustment();
            }
        } else if (id == kAll) {
            const uint8_t state = sADMItem.GetBooleanValue(item) ? 1 : 0;
            if (state != all) {
                all = state;
                if (show)
                    ApplyAdjustment();
            }
        } else if (id == kShow) {
            const uint8_t state = sADMItem.GetBooleanValue(item) ? 1 : 0;
            if (state != show) {
                show = state;
                if (show) {
                    ApplyAdjustment();
                } else {
                    RestoreFromSnapshot();
                    if (coloration)
                        BroadcastMessage(kColorationChangedMessage, coloration);
                }
            }
        }
    }
    BaseADMDialog::Notify(notifier);
}

void ColorationHSLDialog::OnDestroy()
{
    // The bounds are stored while the OK pane still exists. DeletePanes clears that pointer, so a
    // repeated call does not store them again.
    if (m_dialog && m_okPane)
        SaveDialogBounds(m_dialog, kHSLDialogPositionKey);
    DeletePanes();
    m_snapshot.reset();
}
