/*
 * Runs the two dialogs through which the PUB writer's header and output block are edited in place.
 * The options dialog changes the format and opens the output dialog on the same block. There each
 * change goes through a setter of the record, and the fields are then mostly refilled from it, so
 * they show what the record holds and not what was typed. Cancel in the output dialog copies back
 * the bytes saved when it opened, so Init must run before any edit.
 */
#include "plugins/storkpub/module/StorkPUBDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "plugins/storkcommon/dialogs/StorkDialogLook.h"

#include <wx/dialog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

using namespace tvrk::stork;

namespace {

constexpr int32_t kOk = 1;
constexpr int32_t kCancel = 2;
constexpr int32_t kFormatPopup = 5;
constexpr int32_t kOutputButton = 6;

// A number field of the output block: item, getter and setter (the record's rule).
struct Field
{
    int32_t item;
    double (PubOutputData::*get)() const;
    void (PubOutputData::*set)(double);
};
// Items 5 and 8 are left out because they are no plain decimals: the drop is text that may be a
// fraction, and the repeats are an integer.
const Field kFields[] = {
    {3, &PubOutputData::RepeatWidth, &PubOutputData::SetRepeatWidth},
    {4, &PubOutputData::RepeatHeight, &PubOutputData::SetRepeatHeight},
    {6, &PubOutputData::ResolutionX, &PubOutputData::SetResolutionX},
    {7, &PubOutputData::ResolutionY, &PubOutputData::SetResolutionY},
    {9, &PubOutputData::OutputWidth, &PubOutputData::SetOutputWidth},
    {10, &PubOutputData::OutputHeight, &PubOutputData::SetOutputHeight},
    {11, &PubOutputData::OutputStart, &PubOutputData::SetOutputStart},
    {12, &PubOutputData::StartDeltaX, &PubOutputData::SetStartDeltaX},
    {13, &PubOutputData::StartDeltaY, &PubOutputData::SetStartDeltaY},
    {14, &PubOutputData::ScreenCircumference, &PubOutputData::SetScreenCircumference},
    {15, &PubOutputData::CutSpeed, &PubOutputData::SetCutSpeed},
    {16, &PubOutputData::OutputFocus, &PubOutputData::SetOutputFocus},
    {17, &PubOutputData::OutputPower, &PubOutputData::SetOutputPower},
    {18, &PubOutputData::PulseLength, &PubOutputData::SetPulseLength},
};
constexpr int32_t kDropItem = 5;
constexpr int32_t kRepeatsItem = 8;
constexpr int32_t kModePopup = 19;
constexpr int32_t kDropPopup = 52;
constexpr int32_t kRepeatPopup = 53;

// Takes a decimal comma or point: "12,5" gives 12.5 and "574,000" gives 574. Text that does not
// start with a number gives 0.
double NumberOfText(std::string text)
{
    for (char& c : text)
        if (c == ',')
            c = '.';
    return std::strtod(text.c_str(), nullptr);
}

} // namespace

int32_t StorkPUBDialog::Init()
{
    DressStorkDialog(m_dialog, 7, 7);
    SetStorkBanner(m_dialog, m_plugin);
    FillPopup(kFormatPopup, 16010, 16014);
    // The popup's entries stand in the order of the format numbers, so the format serves as the
    // index.
    SelectIndex(kFormatPopup, m_header.Format());
    wxControl* popup = Item(kFormatPopup);
    const bool rgb =
        m_header.Format() == int16_t(PubFormat::C24) || m_header.Format() == int16_t(PubFormat::C15);
    if (rgb) {
        // Only C15 and C24 hold an RGB document.
        if (jovADMList* list = sADMItem.GetList(popup))
            for (int32_t i : {1, 2, 3})
                jovADMEntrySuite().Enable(jovADMListSuite().IndexEntry(list, i), 0);
    }
    // For other documents the whole popup is disabled, as the mode alone decides the format.
    sADMItem.Enable(popup, rgb ? 1 : 0);
    PlaceStorkDialog(m_dialog);
    return BaseADMDialog::Init();
}

void StorkPUBDialog::Notify(jovADMNotifier* notifier)
{
    const int32_t id = ChangedItem(notifier, kOk);
    if (id == kOk || id == kCancel) {
        End(id);
    } else if (id == kFormatPopup) {
        const int32_t index = ChosenIndex(kFormatPopup);
        // Any index but these two leaves the header's format unchanged.
        if (index == int32_t(PubFormat::C15) || index == int32_t(PubFormat::C24))
            m_header.SetFormat(PubFormat(index));
    } else if (id == kOutputButton) {
        // The closing code is not needed, since a cancelled output dialog has already restored the
        // block itself.
        StorkOutputDialog output(m_plugin, m_output);
        RunStorkDialog(output, m_plugin, kStorkOutputDialogID);
    }
    BaseADMDialog::Notify(notifier);
}

int32_t StorkOutputDialog::Init()
{
    // Must come before any control can change the block, as Cancel writes these bytes back.
    std::memcpy(m_saved, m_output.Bytes().data(), sizeof m_saved);
    DressStorkDialog(m_dialog, 21, 37, {54});
    for (const Field& f : kFields)
        NumberField(f.item, 3, 0.0f, 99999.9f);
    sADMItem.SetPrecision(Item(kRepeatsItem), 0);
    sADMItem.SetMinMaxIntValue(Item(kRepeatsItem), 0, 100000);
    FillPopup(kModePopup, 16020, 16025);
    FillPopup(kDropPopup, 16030, 16033);
    FillPopup(kRepeatPopup, 16040, 16055);
    // Comes after the popups are filled, because it selects an entry in one of them.
    Update();
    SetStorkTabOrder(m_dialog, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    PlaceStorkDialog(m_dialog);
    return BaseADMDialog::Init();
}

// Refills the number fields, the repeat count, the engrave mode and the drop from the record;
// Notify calls it after most edits.
void StorkOutputDialog::Update()
{
    for (const Field& f : kFields)
        SetNumber(f.item, float((m_output.*f.get)()));
    sADMItem.SetIntValue(Item(kRepeatsItem), m_output.RepeatsPerCircumference());
    SelectIndex(kModePopup, m_output.EngraveMode());
    // The drop as a fraction of the repeat height when it is one exactly, else in mm.
    const double drop = m_output.DropLength(), height = m_output.RepeatHeight();
    // The comparisons are exact. With a height of 200, a drop of 100 shows as 1/2 but 99.5 as
    // "99.500". Both no drop and a full repeat show as 1/1.
    std::string text;
    if (drop == 0.0 || drop == height)
        text = "1/1";
    else if (drop == height * 0.5)
        text = "1/2";
    else if (drop == height / 3)
        text = "1/3";
    else if (drop == height * 0.25)
        text = "1/4";
    else {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.3f", drop);
        text = buffer;
    }
    SetText(kDropItem, text);
}

// Applies one changed item to the record at a time. Ok only closes the dialog, since the edits are
// already in the block.
void StorkOutputDialog::Notify(jovADMNotifier* notifier)
{
    const int32_t id = ChangedItem(notifier, 3);
    if (id == kOk) {
        End(kOk);
    } else if (id == kCancel) {
        m_output.SetBytes(m_saved);
        End(kCancel);
    } else if (id == kRepeatsItem) {
        const int32_t n = sADMItem.GetIntValue(Item(kRepeatsItem));
        if (n != m_output.RepeatsPerCircumference())
            m_output.SetRepeatsPerCircumference(n);
        Update();
    } else if (id == kDropItem || id == kDropPopup) {
        const std::string text = id == kDropItem ? GetText(kDropItem) : ChosenText(kDropPopup);
        if (text.find('/') != std::string::npos) {
            // The numerator is taken from the upper 16 bits and the denominator from the lower:
            // 1/4 of a 200 mm repeat height sets 50 mm. With a denominator of 0 the drop stays,
            // and Update puts the old text back.
            const uint32_t fraction = ParseFractionText(text);
            if ((fraction & 0xFFFF) != 0)
                m_output.SetDropLength(double(fraction >> 16) * m_output.RepeatHeight() /
                                       double(fraction & 0xFFFF));
        } else {
            m_output.SetDropLength(NumberOfText(text));
        }
        Update();
    } else if (id == kRepeatPopup) {
        m_output.SetScreenCircumference(NumberOfText(ChosenText(kRepeatPopup)));
        Update();
    } else if (id == kModePopup) {
        // A negative index, meaning no entry, leaves the mode as it is.
        if (const int32_t index = ChosenIndex(kModePopup); index >= 0)
            m_output.SetEngraveMode(int16_t(index));
    } else if (id != 0) {
        for (const Field& f : kFields)
            if (f.item == id) {
                const double value = GetNumber(id);
                // The setter runs only for a number that differs from the record's, while Update
                // refills the fields either way.
                if (value != (m_output.*f.get)())
                    (m_output.*f.set)(value);
                Update();
            }
    }
    BaseADMDialog::Notify(notifier);
}

int32_t RunStorkPUBDialog(SPPlugin* plugin, PubHeader& header, PubOutputData& output)
{
    std::unique_ptr<StorkPUBDialog> dialog(new (std::nothrow) StorkPUBDialog(plugin, header, output));
    // The allocation does not throw, so lack of memory comes back as -148, which WriteStart hands
    // to the host.
    if (!dialog)
        return -148;
    const int32_t closed = RunStorkDialog(*dialog, plugin, kStorkPUBDialogID);
    // Every closing code other than -148 and Ok counts as Cancel, so the writer goes on only after
    // an explicit Ok.
    return closed == -148 ? closed : closed == kOk ? kOk : kCancel;
}
