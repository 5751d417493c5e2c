/*
 * Shows the values of a Stork record or raster block in a modal dialog and writes the user's
 * changes straight into it. A Run function builds the dialog around the caller's object, and
 * RunStorkDialog returns the item that closed it. Init first saves the block's bytes, then sets
 * ranges and fills the popups before it selects entries in them, since an empty popup has nothing
 * to select. From then on Notify asks ChangedItem which control changed, stores its value and
 * calls Update where other controls may depend on it. Cancel writes the saved bytes back before
 * the dialog ends.
 */
#include "plugins/storkcommon/dialogs/StorkParameterDialogs.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "platform/base/Utf.h"
#include "plugins/storkcommon/StorkDropText.h"
#include "plugins/storkcommon/dialogs/StorkDialogLook.h"

#include <wx/dialog.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>

namespace tvrk::stork {

namespace {

// The ids of the closing items double as results: End passes them to EndModal and RunStorkDialog
// hands them on to the caller.
constexpr int32_t kOk = 1;
constexpr int32_t kCancel = 2;
// Replaces a 0 from Modal and also reports a failed allocation, so neither can be taken for the
// closing items 1 and 2.
constexpr int32_t kDialogNotMade = -148;

using Header = CSTK_SEP_Header;

// A number field of the record: its item, getter and setter.
struct Field
{
    int32_t item;
    float (Header::*get)() const;
    void (Header::*set)(float);
};

// Items 5 to 8, 11 and 17 have no row because a float getter and setter do not suffice for them:
// they hold parsed text, a resolution that may come from the raster block, a whole number, a popup
// choice or remarks. Notify tests for those ids before it searches this table.
const Field kEngraverFields[] = {
    {3, &Header::EngraveRepeatWidth, &Header::SetEngraveRepeatWidth},
    {4, &Header::EngraveRepeatHeight, &Header::SetEngraveRepeatHeight},
    {9, &Header::EngraveBegin, &Header::SetEngraveBegin},
    {10, &Header::EngraveWidth, &Header::SetEngraveWidth},
    {12, &Header::EngraveSpeed, &Header::SetEngraveSpeed},
    {13, &Header::EngraveFocus, &Header::SetEngraveFocus},
    {14, &Header::LaserPower, &Header::SetLaserPower},
    {15, &Header::PulseLength, &Header::SetPulseLength},
    {16, &Header::ScreenCircumference, &Header::SetScreenCircumference},
};
// An id may mean another value than in the engraver dialog: item 10 is the plot height here but
// the engrave width there. Loops must therefore pick the table by machine.
const Field kPlotterFields[] = {
    {3, &Header::PlotRepeatWidth, &Header::SetPlotRepeatWidth},
    {4, &Header::PlotRepeatHeight, &Header::SetPlotRepeatHeight},
    {8, &Header::PlotBegin, &Header::SetPlotBegin},
    {9, &Header::PlotWidth, &Header::SetPlotWidth},
    {10, &Header::PlotHeight, &Header::SetPlotHeight},
    {11, &Header::StartDeltaX, &Header::SetStartDeltaX},
    {12, &Header::StartDeltaY, &Header::SetStartDeltaY},
    {14, &Header::PlotSpeed, &Header::SetPlotSpeed},
    {15, &Header::PlotFocus, &Header::SetPlotFocus},
    {16, &Header::PlotPower, &Header::SetPlotPower},
};

constexpr int32_t kDropItem = 5;
constexpr int32_t kResolutionHItem = 6;
constexpr int32_t kResolutionVItem = 7;
constexpr int32_t kRepeatsItem = 8; // engraver only
constexpr int32_t kRemarksItem = 17;
constexpr int32_t kCheckItem = 27;
constexpr int32_t kNumberItem = 28;
constexpr int32_t kDropPopup = 63;
constexpr int32_t kRepeatPopup = 73; // engraver only
constexpr int32_t kRasterButton = 74;
// Also a row of kEngraverFields; it has a name because a choice in kRepeatPopup moves the focus to
// it.
constexpr int32_t kCircumferenceItem = 16;

// The buffer holds any float at the three decimals used here: up to 39 digits before the point,
// plus sign, point, decimals and terminator, make 45 characters.
std::string Decimals(float value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, double(value));
    return text;
}

// A number as the popups' texts write it ("1017,000").
float NumberOfText(std::string text)
{
    // With a point as the locale's decimal sign, strtof would stop at the comma and lose the
    // decimals. Text that does not begin with a number gives 0.
    for (char& c : text)
        if (c == ',')
            c = '.';
    return std::strtof(text.c_str(), nullptr);
}

} // namespace

float RoundToThreeDecimals(float value)
{
    // 0.0625 scales to 62.5, rounds to 63 and ends as 0.063, while printing it directly with three
    // decimals can give 0.062.
    const double scaled = std::round(double(value) * 1000.0); // std::round rounds half away from zero
    // Going through the text yields the float nearest to the three printed decimals, so the result
    // can be compared exactly with a value read from a field.
    return float(std::strtod(Decimals(float(scaled / 1000.0), 3).c_str(), nullptr));
}

wxControl* StorkRecordDialog::Item(int32_t id) const
{
    return sADMDialog.GetItem(m_dialog, id);
}

// Appends to what the popup already holds, so several calls can build one list; the raster dialog
// relies on this. A popup without a list is left alone.
void StorkRecordDialog::FillPopup(int32_t id, int32_t first, int32_t last)
{
    jovADMList* list = sADMItem.GetList(Item(id));
    if (list == nullptr)
        return;
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    for (int32_t key = first; key <= last; ++key) {
        char text[256] = {};
        sADMBasic.GetIndexString(m_plugin, key, 1, text, int32_t(sizeof text));
        // The count is read again for each string, so a failed insert leaves no gap in the ids of
        // the entries after it.
        const int32_t index = lists.NumberOfEntries(list);
        jovADMEntry* entry = lists.InsertEntry(list, index);
        if (entry == nullptr)
            continue;
        if (std::string(text) == "-") {
            entries.MakeSeparator(entry, 1);
        } else {
            entries.SetText(entry, text);
        }
        // Separators get an id too and count as positions, which the index arithmetic of the
        // raster popup depends on.
        entries.SetID(entry, index);
    }
}

int32_t StorkRecordDialog::ChosenIndex(int32_t id) const
{
    jovADMList* list = sADMItem.GetList(Item(id));
    jovADMEntry* active = list ? jovADMListSuite().GetActiveEntry(list) : nullptr;
    return active ? jovADMEntrySuite().GetIndex(active) : -1;
}

std::string StorkRecordDialog::ChosenText(int32_t id) const
{
    jovADMList* list = sADMItem.GetList(Item(id));
    jovADMEntry* active = list ? jovADMListSuite().GetActiveEntry(list) : nullptr;
    if (!active)
        return {};
    char text[256] = {};
    jovADMEntrySuite().GetText(active, text, int32_t(sizeof text));
    // The mark the dialog manager puts before UTF-8 text is taken off, so that parsing starts at
    // the first real character.
    return std::string(tvrk::base::Utf::Unmarked(text));
}

// Accepts any index, because the value may come straight from a record: with six entries, 0 to 5
// select one, while -1 or 6 clears the present choice.
void StorkRecordDialog::SelectIndex(int32_t id, int32_t index)
{
    jovADMList* list = sADMItem.GetList(Item(id));
    if (list == nullptr)
        return;
    jovADMListSuite lists;
    if (index >= 0 && index < lists.NumberOfEntries(list)) {
        jovADMEntrySuite().Select(lists.IndexEntry(list, index), 1);
    } else if (jovADMEntry* active = lists.GetActiveEntry(list)) {
        jovADMEntrySuite().Select(active, 0); // a value outside the list selects nothing
    }
}

void StorkRecordDialog::NumberField(int32_t id, int32_t decimals, float low, float high)
{
    wxControl* item = Item(id);
    sADMItem.SetPrecision(item, decimals);
    sADMItem.SetMinFloatValue(item, low);
    sADMItem.SetMaxFloatValue(item, high);
}

void StorkRecordDialog::SetNumber(int32_t id, float value)
{
    sADMItem.SetFloatValue(Item(id), value);
}

float StorkRecordDialog::GetNumber(int32_t id) const
{
    return sADMItem.GetFloatValue(Item(id));
}

void StorkRecordDialog::SetText(int32_t id, const std::string& text)
{
    sADMItem.SetText(Item(id), text.c_str());
}

std::string StorkRecordDialog::GetText(int32_t id) const
{
    char text[256] = {};
    sADMItem.GetText(Item(id), text, int32_t(sizeof text));
    return std::string(tvrk::base::Utf::Unmarked(text));
}

int32_t StorkRecordDialog::ChangedItem(jovADMNotifier* notifier, int32_t focus) const
{
    // Once Ok or Cancel ended the dialog, the fields losing their focus as it closes
    // change nothing more (a Cancel has put the block back).
    if (m_ended)
        return 0;
    jovADMNotifierSuite2 notifiers;
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier)) {
        sADMItem.Activate(Item(focus), 1);
        sADMItem.SelectAll(Item(focus));
        return 0;
    }
    if (!notifiers.IsNotifierType(notifier, kADMUserChangedNotifier))
        return 0;
    wxControl* item = notifiers.GetItem(notifier);
    // 0 matches no branch in the Notify methods, so such a notifier goes on to the base class
    // without touching the record.
    return item ? sADMItem.GetID(item) : 0;
}

void StorkRecordDialog::End(int32_t item)
{
    // Must be set before EndModal, since closing can send change notifiers for fields that lose
    // their focus.
    m_ended = true;
    sADMDialog.EndModal(m_dialog, item, item == kCancel ? 1 : 0);
}

// The record is held by reference and the raster by pointer, without ownership; both must outlive
// the dialog, which the modal run ensures.
StorkMachineDialog::StorkMachineDialog(SPPlugin* plugin, Machine machine, CSTK_SEP_Header& record,
                                       GrtRasterBlock* raster)
    : StorkRecordDialog(plugin), m_machine(machine), m_record(record), m_raster(raster)
{
}

int32_t StorkMachineDialog::Init()
{
    // Taken before any control can change the record, as Notify writes these bytes back on Cancel.
    m_record.CopyBlock(m_saved);
    DressStorkDialog(m_dialog, 29, 53, {54, 56, 58});
    const bool engraver = m_machine == Machine::Engraver;
    for (const Field& f :
         engraver ? std::span<const Field>(kEngraverFields) : std::span<const Field>(kPlotterFields))
        NumberField(f.item, 3, 0.0f, 99999.9f);
    // Both resolutions are set up apart from the table because Update may read them from the
    // raster block instead of the record.
    NumberField(kResolutionHItem, 3, 0.0f, 99999.9f);
    NumberField(kResolutionVItem, 3, 0.0f, 99999.9f);
    if (engraver) {
        sADMItem.SetPrecision(Item(kRepeatsItem), 0);
        sADMItem.SetMinMaxIntValue(Item(kRepeatsItem), 0, 100000);
        // The order of the strings is the meaning of the mode: 16020 to 16025 become entries 0 to
        // 5, and the entry's position is stored as the engrave mode. The plotter's 16060 to 16063
        // give modes 0 to 3 likewise.
        FillPopup(11, 16020, 16025);
        FillPopup(kRepeatPopup, 16040, 16055);
    } else {
        FillPopup(13, 16060, 16063);
    }
    FillPopup(kDropPopup, 16030, 16033);
    sADMItem.Enable(Item(kRasterButton), m_raster != nullptr ? 1 : 0);
    // Comes after the popups are filled, because it selects the entry of the current mode.
    Update();
    // The orders differ by the mode popup, which is left out: item 11 for the engraver, item 13
    // for the plotter.
    if (engraver)
        SetStorkTabOrder(m_dialog, {3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17});
    else
        SetStorkTabOrder(m_dialog, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17});
    PlaceStorkDialog(m_dialog);
    return BaseADMDialog::Init();
}

// Rewrites the controls from the record, not just the changed one, because a setter may clamp its
// value or alter others.
void StorkMachineDialog::Update()
{
    const bool engraver = m_machine == Machine::Engraver;
    for (const Field& f :
         engraver ? std::span<const Field>(kEngraverFields) : std::span<const Field>(kPlotterFields))
        SetNumber(f.item, (m_record.*f.get)());
    SetText(kDropItem, DropText(m_record));
    const float resolution = engraver ? m_record.EngraveResolution() : m_record.PlotResolution();
    SetNumber(kResolutionHItem, m_raster ? m_raster->ResolutionX() : resolution);
    // Without a raster block the vertical resolution is derived, not stored: 2000 lines over a
    // repeat height of 100 show 20. A height of 0 shows 0 instead of dividing.
    const float repeatHeight = engraver ? m_record.EngraveRepeatHeight() : m_record.PlotRepeatHeight();
    SetNumber(kResolutionVItem, m_raster
                                    ? m_raster->ResolutionY()
                                    : (repeatHeight != 0.0f ? float(m_record.SizeY()) / repeatHeight : 0.0f));
    if (engraver) {
        sADMItem.SetIntValue(Item(kRepeatsItem), m_record.RepeatsPerCircumference());
        SelectIndex(11, m_record.EngraveMode());
    } else {
        SelectIndex(13, m_record.PlotMode());
    }
    SetText(kRemarksItem, m_record.GetRemarks());
    const StorkImageGeometry& g = m_record.Geometry();
    // Turns pixels into a length, 1200 at a resolution of 12 giving 100; an unset resolution of 0
    // gives 0.
    auto perMm = [](float pixels, float resolution) {
        return resolution != 0.0f ? pixels / resolution : 0.0f;
    };
    SetText(18, Decimals(perMm(float(g.width), g.resolutionX), 3));
    SetText(19, Decimals(perMm(float(g.height), g.resolutionY), 3));
    SetText(20, Decimals(perMm(float(g.drop), g.resolutionY), 3));
    SetText(21, Decimals(g.resolutionX, 3));
    SetText(22, Decimals(g.resolutionY, 3));
    for (int32_t id : {23, 24, 25})
        SetText(id, "--");
    // The engraver shows its width alone, the plotter the end of its range: a begin of 10 and a
    // width of 300 show 310.
    SetText(26,
            Decimals(engraver ? m_record.EngraveWidth() : m_record.PlotBegin() + m_record.PlotWidth(), 3));
    sADMItem.SetBooleanValue(Item(kCheckItem),
                             (engraver ? m_record.Engravable() : m_record.Plotable()) ? 1 : 0);
    SetText(kNumberItem, std::to_string(engraver ? m_record.EngraverNumber() : m_record.PlotterNumber()));
}

void StorkMachineDialog::SetDropFromPopup()
{
    // The fraction comes packed, numerator in the upper 16 bits and denominator in the lower 16,
    // so 1/3 is 0x00010003.
    const uint32_t fraction = ParseFractionText(ChosenText(kDropPopup));
    const uint32_t a = fraction >> 16, b = fraction & 0xFFFF;
    // A denominator of 0 means no usable fraction and keeps the old drop. The product is taken in
    // 64 bits so that it cannot overflow, and the division truncates: a third of 1000 lines is
    // 333.
    if (b != 0)
        m_record.SetDrop(int32_t(int64_t(m_record.SizeY()) * a / b));
    Update();
    sADMItem.Activate(Item(kDropItem), 1);
}

void StorkMachineDialog::Notify(jovADMNotifier* notifier)
{
    const bool engraver = m_machine == Machine::Engraver;
    const int32_t id = ChangedItem(notifier, 3);
    if (id == kOk) {
        End(kOk);
    } else if (id == kCancel) {
        // The block is restored before End, so the record is already back to its old state when
        // the modal call returns.
        m_record.SetBlock(m_saved);
        End(kCancel);
    } else if (id == kDropItem) {
        // Text that gives no drop leaves the record as it was, and Update then replaces it with
        // the stored drop.
        if (auto drop = DropFromText(GetText(kDropItem), m_record))
            m_record.SetDrop(*drop);
        Update();
    } else if (id == kDropPopup) {
        SetDropFromPopup();
    } else if (id == kResolutionHItem) {
        const float value = GetNumber(kResolutionHItem);
        if (m_raster != nullptr) {
            // The field holds three decimals, so the stored value is rounded before comparing.
            // Otherwise a stored 11.81102, shown as 11.811, would be overwritten with the shorter
            // number although nobody changed it.
            if (value != RoundToThreeDecimals(m_raster->ResolutionX())) {
                m_raster->SetResolutionX(value);
                // The raster block knows nothing of the record, so the focus that depends on the
                // resolution has to be updated here.
                engraver ? m_record.UpdateEngraveFocus() : m_record.UpdatePlotFocus();
            }
        } else if (engraver && value != RoundToThreeDecimals(m_record.EngraveResolution())) {
            m_record.SetEngraveResolution(value);
        } else if (!engraver && value != RoundToThreeDecimals(m_record.PlotResolution())) {
            m_record.SetPlotResolution(value);
        }
        Update();
    } else if (id == kResolutionVItem) {
        // Without a raster block there is nothing to store, and Update puts the derived value back
        // over the typed one.
        if (m_raster != nullptr && GetNumber(kResolutionVItem) != m_raster->ResolutionY())
            m_raster->SetResolutionY(GetNumber(kResolutionVItem));
        Update();
    } else if (engraver && id == kRepeatsItem) {
        const int32_t n = sADMItem.GetIntValue(Item(kRepeatsItem));
        if (n != m_record.RepeatsPerCircumference())
            m_record.SetRepeatsPerCircumference(n);
        Update();
    } else if (engraver && id == kRepeatPopup) {
        m_record.SetScreenCircumference(NumberOfText(ChosenText(kRepeatPopup)));
        Update();
        sADMItem.Activate(Item(kCircumferenceItem), 1);
    } else if (id == (engraver ? 11 : 13)) {
        // Having no chosen entry gives -1, which must not reach the record as a mode.
        const int32_t index = ChosenIndex(id);
        if (index >= 0)
            engraver ? m_record.SetEngraveMode(int16_t(index)) : m_record.SetPlotMode(int16_t(index));
    } else if (id == kRemarksItem) {
        m_record.SetRemarks(GetText(kRemarksItem));
    } else if (id == kCheckItem) {
        const bool on = sADMItem.GetBooleanValue(Item(kCheckItem)) != 0;
        engraver ? m_record.SetEngravable(on) : m_record.SetPlotable(on);
        Update();
    } else if (id == kRasterButton && m_raster != nullptr) {
        // Runs a second modal loop on the same raster block; that dialog keeps its own saved copy,
        // so its Cancel undoes just the raster changes made in it.
        RunRasterDialog(m_plugin, *m_raster);
        Update();
    } else if (id != 0) {
        // Reached by the ids not handled above; one without a row in the table changes nothing.
        for (const Field& f :
             engraver ? std::span<const Field>(kEngraverFields) : std::span<const Field>(kPlotterFields))
            if (f.item == id) {
                const float value = GetNumber(id);
                if (value != (m_record.*f.get)())
                    (m_record.*f.set)(value);
                Update();
            }
    }
    BaseADMDialog::Notify(notifier);
}

int32_t StorkRasterDialog::Init()
{
    // Saved before the controls are set up, for Cancel to restore.
    m_raster.GetBytes(m_saved);
    DressStorkDialog(m_dialog, 9, 13, {15});
    // The popup is built in three parts: string 16070 at position 0, a separator at 1, and 16071
    // to 16077 at 2 to 8. Type 0 is thus entry 2 and type 6 entry 8.
    FillPopup(3, 16070, 16070);
    if (jovADMList* list = sADMItem.GetList(Item(3)))
        if (jovADMEntry* separator = jovADMListSuite().InsertEntry(list, 1)) {
            jovADMEntrySuite().MakeSeparator(separator, 1);
            jovADMEntrySuite().SetID(separator, 1);
        }
    FillPopup(3, 16071, 16077);
    const int16_t type = m_raster.RasterType();
    const int16_t threshold = m_raster.Threshold();
    // A type outside the list shows the threshold raster's entry.
    SelectIndex(3, type >= 1 && type <= 6 ? type + 2 : (threshold == -1 ? 0 : 2));
    // Thresholds -1, -2 and -3 are entries 0, 1 and 2; another value shows entry 0. Notify
    // reverses this with -1 - index.
    FillPopup(4, 16080, 16082);
    SelectIndex(4, threshold == -3 ? 2 : threshold == -2 ? 1 : 0);
    NumberField(5, 2, 0.1f, 100.0f);
    SetNumber(5, m_raster.Frequency());
    NumberField(7, 2, -360.0f, 360.0f);
    SetNumber(7, m_raster.Angle());
    SetText(8, m_raster.GetDotName());
    Update();
    SetStorkTabOrder(m_dialog, {5, 7, 8});
    PlaceStorkDialog(m_dialog);
    return BaseADMDialog::Init();
}

void StorkRasterDialog::Update()
{
    // The dot name belongs to type 6, so its field is closed for the other types.
    sADMItem.Enable(Item(8), m_raster.RasterType() == 6 ? 1 : 0);
}

void StorkRasterDialog::Notify(jovADMNotifier* notifier)
{
    const int32_t id = ChangedItem(notifier, 5);
    if (id == kOk) {
        End(kOk);
    } else if (id == kCancel) {
        m_raster.SetBytes(m_saved);
        End(kCancel);
    } else if (id == 3) {
        const int32_t index = ChosenIndex(3);
        // Undoes the offset of two from Init: entry 8 stores type 6. Entry 0, the separator and no
        // choice store type 0.
        m_raster.SetRasterType(int16_t(index >= 2 ? index - 2 : 0));
        Update();
    } else if (id == 4) {
        const int32_t index = ChosenIndex(4);
        // The check keeps -1, no choice, from being stored as threshold 0.
        if (index >= 0 && index <= 2)
            m_raster.SetThreshold(int16_t(-1 - index));
        Update();
    } else if (id == 5) {
        m_raster.SetFrequency(GetNumber(5));
    } else if (id == 7) {
        m_raster.SetAngle(GetNumber(7));
    } else if (id == 8) {
        m_raster.SetDotName(GetText(8));
    }
    BaseADMDialog::Notify(notifier);
}

int32_t RunStorkDialog(BaseADMDialog& dialog, SPPlugin* plugin, int32_t resourceID)
{
    const int32_t closed = dialog.Modal(plugin, nullptr, resourceID, 0, 0, nullptr);
    return closed == 0 ? kDialogNotMade : closed;
}

namespace {

template <class Dialog, class... Args> int32_t Run(SPPlugin* plugin, int32_t resourceID, Args&&... args)
{
    // The nothrow form turns a lack of memory into a null pointer and so into a result code.
    // Forwarding keeps the record a reference, so the dialog edits the caller's object and not a
    // copy.
    std::unique_ptr<Dialog> dialog(new (std::nothrow) Dialog(plugin, std::forward<Args>(args)...));
    return dialog ? RunStorkDialog(*dialog, plugin, resourceID) : kDialogNotMade;
}

} // namespace

int32_t RunEngraverDialog(SPPlugin* plugin, CSTK_SEP_Header& record, GrtRasterBlock* raster)
{
    return Run<StorkMachineDialog>(plugin, kEngraverDialogID, StorkMachineDialog::Machine::Engraver, record,
                                   raster);
}

int32_t RunPlotterDialog(SPPlugin* plugin, CSTK_SEP_Header& record, GrtRasterBlock* raster)
{
    return Run<StorkMachineDialog>(plugin, kPlotterDialogID, StorkMachineDialog::Machine::Plotter, record,
                                   raster);
}

int32_t RunRasterDialog(SPPlugin* plugin, GrtRasterBlock& raster)
{
    return Run<StorkRasterDialog>(plugin, kRasterDialogID, raster);
}

} // namespace tvrk::stork
