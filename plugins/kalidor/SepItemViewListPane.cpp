/*
 * Shows one item's filters as marked rows and turns commands, keys, messages and picked colours
 * into edits of them. The current-item message sets both the item and the container over it; after
 * that, selection marks come from the container and filters from the item, under the same row
 * numbers. Adding, duplicating, pasting and colour picking open an undo step before the first
 * change, commit it once the change is in place and then announce the result with quiet messages.
 * The clipboard owns its own copies, so it does not depend on the item shown.
 */
#include "plugins/kalidor/SepItemViewListPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/preview/EyedropperSample.h"
#include "framework/separation/CSepFilterCMY.h"
#include "framework/separation/CSepFilterChannel.h"
#include "framework/separation/CSepFilterColorIndexed.h"
#include "framework/separation/CSepFilterHSB.h"
#include "framework/separation/CSepFilterHSL.h"
#include "framework/separation/CSepFilterK.h"
#include "framework/separation/CSepFilterLAB.h"
#include "framework/separation/CSepFilterSeparation.h"
#include "framework/separation/CSepFilterW.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationFilter.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/SepCurveDeltas.h"
#include "framework/separation/SepFilterFactory.h"
#include "libs/color/HueArithmetic.h"
#include "libs/geometric/CCurveBezier.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/SepItemValues.h"
#include "plugins/kalidor/SeparationNames.h"
#include "plugins/kalidor/SeparationUndoStep.h"
#include "plugins/kalidor/filterpanes/SepFilterCurves.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <wx/control.h>
#include <wx/dialog.h>

namespace {

using Msg = KalidorMessages;
using UndoStep = SeparationUndoStep<CSeparation>;

constexpr int32_t kSel = CContainerMarked::kSelected;

constexpr int32_t kDeleteQuestion = 16005;

// One row of the table below. Add indexes that table with command - kAddLab, so its rows must keep
// the order of the Command values: kAddHsb is 13 - 11 = 2, which gives the HSB type and kind name
// 1.
struct AddedKind
{
    uint32_t tag;
    int32_t nameIndex; // into the kind names
};
// Commands 11 to 19.
constexpr AddedKind kAdded[] = {
    {CSepFilterLAB::kType, 9},     {CSepFilterHSL::kType, 0},        {CSepFilterHSB::kType, 1},
    {CSepFilterCMY::kType, 2},     {CSepFilterK::kType, 3},          {CSepFilterW::kType, 4},
    {CSepFilterChannel::kType, 5}, {CSepFilterSeparation::kType, 6}, {CSepFilterColorIndexed::kType, 7},
};

// The amount a picked colour adds to a curve's table at each distance from its value.
constexpr uint8_t kPickProfile[] = {255, 255, 255, 255, 229, 191, 127, 63, 25};

// The profile centred on a value, wrapping around the 256 positions.
std::array<uint8_t, 256> PickProfile(int32_t centre)
{
    // The centre is a byte value, and adding 256 before the remainder keeps the index from going
    // negative. With centre 2, distance -5 lands on position 253 and gets 191; positions more than
    // 8 away stay 0.
    std::array<uint8_t, 256> profile{};
    const int32_t reach = int32_t(std::size(kPickProfile)) - 1;
    for (int32_t d = -reach; d <= reach; ++d)
        profile[size_t((centre + d + 256) % 256)] = kPickProfile[std::abs(d)];
    return profile;
}

// One curve a picked colour reaches: the filter's curve of an axis, the value the
// colour has on it, the table rebuild of its kind and the message that reports it.
struct PickedCurve
{
    SepCurveAxis axis;
    int32_t value;
    // Handed to SetPreset when the curve is switched to table mode, and to AddCurveDelta when the
    // profile is added.
    int32_t preset;
    int32_t message;
    int32_t slot; // which of the three reported curves it is
};

// The curves of a filter kind a picked colour reaches (none for the other kinds).
std::vector<PickedCurve> PickedCurves(uint32_t kind, const uint8_t rgb[3])
{
    // Both models are worked out before the kind is looked at, because the black filter mixes
    // them: its lightness comes from HSL and its saturation from HSB.
    int32_t hslHue = 0, hslSat = 0, light = 0;
    RGBToHSL(rgb[0], rgb[1], rgb[2], hslHue, hslSat, light);
    // The hue of both models is the six-sector hue; the HSB saturation is 0 for black.
    int32_t hsbHue = 0, hsbSat = 0, bright = 0;
    RGBToHSB(int32_t{rgb[0]}, int32_t{rgb[1]}, int32_t{rgb[2]}, hsbHue, hsbSat, bright);
    using A = SepCurveAxis;
    if (kind == CSepFilterHSB::kType)
        return {{A::kHue, hsbHue, 5, Msg::kHsbHueCurve, 0},
                {A::kBrightness, bright, 5, Msg::kHsbBrightnessCurve, 1},
                {A::kSaturation, hsbSat, 6, Msg::kSaturationCurve, 2}};
    if (kind == CSepFilterHSL::kType)
        return {{A::kHue, hslHue, 5, Msg::kHslHueCurve, 0},
                {A::kLightness, light, 6, Msg::kHslLightnessCurve, 1},
                {A::kSaturation, hslSat, 6, Msg::kSaturationCurve, 2}};
    if (kind == CSepFilterK::kType)
        return {{A::kLightness, light, 6, Msg::kBlackLightnessCurve, 0},
                {A::kSaturation, hsbSat, 6, Msg::kBlackSaturationCurve, 1}};
    if (kind == CSepFilterW::kType)
        return {{A::kLightness, light, 6, Msg::kWhiteLightnessCurve, 0}};
    // An empty list makes AddPickedColor pass the filter over.
    return {};
}

// The curve in table mode, put there and rebuilt from its table when it was not; false
// when it cannot be (its points are locked).
bool InTableMode(CCurveBezier& curve, int32_t preset)
{
    if (curve.GetMode() == 1)
        return true;
    // The mode is read back after SetMode and again after SetPreset, so true means the curve
    // really is in table mode on return, not just that a call was accepted.
    if (!curve.SetMode(1) || curve.GetMode() != 1)
        return false;
    curve.SetPreset(preset, CurvePresetParameters{});
    return curve.GetMode() == 1;
}

} // namespace

SepItemViewListPane::SepItemViewListPane(wxControl* item, CMemoryController* controller, CLayout* layout,
                                         CLayoutFillData* fill,
                                         const std::array<std::string, kKindNameCount>& kindNames,
                                         std::string copyWord, int32_t pictureBase)
    : SeparationEditorListPane(item, controller, nullptr, layout, fill, ListMenu::Filter,
                               {Msg::kFilterScrollFirst, Msg::kFilterCurrent, Msg::kFilterEditRequest,
                                Msg::kFilterCellEdited, Msg::kFilterChecked, Msg::kFilterUnchecked},
                               pictureBase),
      m_filters(nullptr), m_kindNames(kindNames), m_copyWord(std::move(copyWord))
{
    // The filter wrapper is a member: it exists only once the base is built.
    SetModel(&m_filters);
}

SepItemViewListPane::~SepItemViewListPane() = default;

CSeparation* SepItemViewListPane::Separation() const
{
    // Null while no item is shown; RunCommand relies on this before any undo step is opened.
    return m_shown ? m_shown->GetSeparation() : nullptr;
}

CSeparationFilter* SepItemViewListPane::FilterAt(int32_t row) const
{
    // The test for negative rows lets callers pass the -1 that FirstMarked gives when nothing is
    // selected.
    return m_shown && row >= 0 ? m_shown->GetFilter(row) : nullptr;
}

void SepItemViewListPane::Show(CSeparationItem* item)
{
    // The pointer and the container must change together, since row numbers found in one are used
    // in the other. The clipboard is left alone, which is what allows pasting into another item.
    m_shown = item;
    m_filters.SetContainer(item);
    SetModel(&m_filters);
    UpdateScrollBars();
    Redraw();
}

// --- notifications ------------------------------------------------------------------

void SepItemViewListPane::NotifySelection()
{
    CSeparationFilter* filter = nullptr;
    if (m_shown && m_filters.CountMarked(kSel) == 1)
        filter = FilterAt(m_filters.FirstMarked(kSel));
    // Sent with null as well, so that with no row or several rows selected the editors learn that
    // there is no single filter to edit.
    Quietly(Msg::kFilterCurrent, filter);
}

void SepItemViewListPane::BroadcastCellMoved(int32_t)
{
    NotifySelection();
    // With a null parameter this message only announces that the list changed. This class's own
    // listener ignores that form, so it cannot be taken for a command to run.
    Quietly(Msg::kFilterCommand, nullptr);
    UpdateScrollBars();
    Redraw();
}

void SepItemViewListPane::BroadcastChecked(int32_t row)
{
    if (CSeparationFilter* filter = FilterAt(row)) {
        // The state is set before the message goes out, so listeners already find the filter
        // enabled. The pointer they get is to a local row number and is valid only during the
        // call.
        filter->SetEnabled(true);
        Quietly(Msg::kFilterChecked, &row);
    }
}

void SepItemViewListPane::BroadcastUnchecked(int32_t row)
{
    if (CSeparationFilter* filter = FilterAt(row)) {
        filter->SetEnabled(false);
        Quietly(Msg::kFilterUnchecked, &row);
    }
}

void SepItemViewListPane::BroadcastCellChanged(ViewCellRecord& record)
{
    // A filter is renamed in place as the separation list renames its items.
    if (CSeparationFilter* filter = FilterAt(record.cell);
        filter && std::strcmp(record.element.dataName, "Name") == 0) {
        filter->SetName(EditedText(record));
        Redraw();
    }
}

void SepItemViewListPane::SelectLastRow()
{
    // The shared ending of Add, Paste and Duplicate, which rely on new filters being appended.
    // After several were added, only the last one is selected.
    const int32_t last = m_filters.GetCount() - 1;
    m_filters.Unmark(CContainerMarked::kAllEntries, kSel);
    if (last >= 0) {
        // The mark must be set before NotifySelection, which looks for exactly one marked row. A
        // filter that is still disabled is enabled through BroadcastChecked, so that the checked
        // message goes out too.
        m_filters.Mark(last, kSel);
        if (CSeparationFilter* filter = FilterAt(last); filter && !filter->IsEnabled())
            BroadcastChecked(last);
    }
    // For an empty list this is -1, and the notification below then carries no filter.
    m_anchor = last;
    NotifySelection();
    Quietly(Msg::kFilterCommand, nullptr);
    UpdateScrollBars();
    if (last >= 0)
        MakeCellVisible(last);
    Redraw();
}

// --- names --------------------------------------------------------------------------

bool SepItemViewListPane::FilterNameTaken(std::string_view name) const
{
    for (int32_t i = 0; m_shown && i < m_shown->GetCount(); ++i)
        if (const CSeparationFilter* f = m_shown->GetFilter(i); f && f->Name() == name)
            return true;
    return false;
}

std::string SepItemViewListPane::MakeNewFilterName(int32_t kindIndex) const
{
    // An index outside the table takes the nearest name instead of reading past the array.
    const std::string& kind = m_kindNames[size_t(std::clamp(kindIndex, 0, kKindNameCount - 1))];
    // The leading :: reaches the free function, which the member of the same name would otherwise
    // hide.
    return ::MakeNewFilterName(kind, [this](std::string_view name) { return FilterNameTaken(name); });
}

std::string SepItemViewListPane::MakeCopyName(const std::string& sourceName) const
{
    return MakeDuplicateName(sourceName, m_copyWord,
                             [this](std::string_view name) { return FilterNameTaken(name); });
}

// --- commands -----------------------------------------------------------------------

bool SepItemViewListPane::IsCommandEnabled(int32_t command) const
{
    if (!m_shown)
        return false;
    const bool selection = m_filters.CountMarked(kSel) > 0;
    switch (command) {
    case kDuplicate:
    case kDelete:
    case kCopy:
    case kToStart:
    case kUp:
    case kDown:
    case kToEnd:
        return selection;
    case kPaste:
        // Pasting needs no selected row, only something to paste.
        return !m_clipboard.empty();
    // The add commands end up here: they need nothing beyond a shown item.
    default:
        return true;
    }
}

void SepItemViewListPane::RunCommand(int32_t command)
{
    // The separation is needed as the target of the undo step. Enabling is not asked about here;
    // Duplicate and Paste leave without a commit when they have nothing to work on.
    if (!m_shown || !Separation())
        return;
    switch (command) {
    case kDuplicate:
        Duplicate();
        break;
    case kDelete:
        Delete();
        break;
    case kCopy:
        Copy();
        break;
    case kPaste:
        Paste();
        break;
    case kToStart:
    case kUp:
    case kDown:
    case kToEnd:
        Move(command);
        break;
    default:
        // The range check keeps the index into kAdded between 0 and 8.
        if (command >= kAddLab && command <= kAddIndexed)
            Add(command);
        break;
    }
}

void SepItemViewListPane::Duplicate()
{
    UndoStep step(Separation(), false);
    // The sources are collected first because the loop below adds rows and clears marks, which
    // would disturb a walk over the marked rows.
    std::vector<CSeparationFilter*> sources;
    for (int32_t r = m_filters.FirstMarked(kSel); r != -1; r = m_filters.NextMarked(r, kSel))
        sources.push_back(FilterAt(r));
    bool copied = false;
    for (CSeparationFilter* source : sources) {
        const std::string name = MakeCopyName(source->Name());
        if (CSeparationFilter* copy = m_shown->AddFilterCopy(source)) {
            m_filters.Unmark(m_filters.GetCount() - 1, kSel);
            // Named before the next pass, so MakeCopyName finds this name taken when two of the
            // sources have the same name.
            copy->SetName(name.c_str());
            copy->SetEnabled(true);
            copied = true;
        }
    }
    if (!copied)
        return;
    step.Commit();
    SelectLastRow();
}

void SepItemViewListPane::Delete()
{
    DeleteSelected(kDeleteQuestion, [this](int32_t row) {
        if (CSeparationFilter* filter = FilterAt(row)) {
            // Sent while the filter still exists, so that a listener can drop its pointer first.
            // RemoveFilter then takes the filter out of the item and the delete frees it, so the
            // order of the three must stay.
            Quietly(Msg::kFilterDeleting, nullptr);
            m_shown->RemoveFilter(filter);
            delete filter;
        }
    });
}

void SepItemViewListPane::Copy()
{
    // Each copy replaces the former contents. The clipboard holds separate filters made by
    // makeCopy, so deleting a source later does not touch it; a filter whose class is not found or
    // has no makeCopy is left out.
    m_clipboard.clear();
    for (int32_t r = m_filters.FirstMarked(kSel); r != -1; r = m_filters.NextMarked(r, kSel)) {
        const CSeparationFilter* filter = FilterAt(r);
        const SepFilterClass* kind = filter ? FindSepFilterClass(filter->GetFilterType()) : nullptr;
        if (kind && kind->makeCopy)
            if (auto copy = kind->makeCopy(*filter, nullptr))
                m_clipboard.push_back(std::move(copy));
    }
}

void SepItemViewListPane::Paste()
{
    if (m_clipboard.empty())
        return;
    UndoStep step(Separation(), true);
    // The item receives copies of the clipboard's filters, so the same contents can be pasted
    // again.
    for (const auto& filter : m_clipboard)
        m_shown->AddFilterCopy(filter.get());
    // A pasted separation-driven filter may point at this item or a later one.
    Separation()->ResetForwardSeparationLinks();
    step.Commit();
    SelectLastRow();
}

void SepItemViewListPane::Move(int32_t command)
{
    // Indexed by command - kToStart, so the order must follow the four consecutive Command values:
    // kUp is 7 - 6 = 1, which gives RowMove::Up.
    static constexpr RowMove kMoves[] = {RowMove::ToStart, RowMove::Up, RowMove::Down, RowMove::ToEnd};
    MoveSelected(kMoves[command - kToStart]);
}

void SepItemViewListPane::Add(int32_t command)
{
    const AddedKind& kind = kAdded[command - kAddLab];
    UndoStep step(Separation(), true);
    CSeparationFilter* filter = m_shown->AddNewFilter(kind.tag);
    // Nothing was added, so the step is left uncommitted.
    if (!filter)
        return;
    // The cast relies on the filter having been created with this very tag.
    if (kind.tag == CSepFilterColorIndexed::kType)
        static_cast<CSepFilterColorIndexed*>(filter)->SetPalette(m_indexedSource);
    // The filter is already in the item when the name is sought, so whatever name it was created
    // with counts as taken too.
    filter->SetName(MakeNewFilterName(kind.nameIndex).c_str());
    step.Commit();
    SelectLastRow();
}

// --- picked colours -----------------------------------------------------------------

void SepItemViewListPane::AddPickedColor(const EyedropperSample& sample)
{
    // Works through the selected filters: it finds the curves the colour reaches, brings them into
    // table mode, adds or subtracts a profile around the colour's value and remembers which curves
    // changed. Those are reported only after the commit. The sample is reduced to RGB first
    // because PickedCurves expects RGB bytes.
    uint8_t rgb[4];
    if (!m_shown || !ReduceSampleTo8(sample, rgb))
        return;
    UndoStep step(Separation(), false);
    // Remembered because a newly added filter is worth an undo step even if no table changes
    // afterwards.
    const bool added = m_shown->GetCount() == 0;
    if (added) {
        CSeparationFilter* filter = m_shown->AddNewFilter(CSepFilterHSL::kType);
        if (!filter)
            return;
        filter->SetName(MakeNewFilterName(0).c_str());
        const int32_t row = m_shown->GetCount() - 1;
        // The new filter becomes the only selected row, so the loop over marked rows below reaches
        // it and the editors are told of it.
        m_filters.Unmark(CContainerMarked::kAllEntries, kSel);
        m_filters.Mark(row, kSel);
        m_anchor = row;
        NotifySelection();
        UpdateScrollBars();
        MakeCellVisible(row);
        Redraw();
    }
    const int32_t sign = (sample.modifiers & kAlt) ? -1 : 1;
    bool reached = false;
    bool changed = false;
    CCurveBezier* reported[3] = {};
    int32_t messages[3] = {};
    for (int32_t r = m_filters.FirstMarked(kSel); r != -1; r = m_filters.NextMarked(r, kSel)) {
        CSeparationFilter* filter = FilterAt(r);
        const std::vector<PickedCurve> curves =
            filter ? PickedCurves(filter->GetFilterType(), rgb) : std::vector<PickedCurve>{};
        if (curves.empty())
            continue;
        reached = true;
        std::vector<std::pair<CCurveBezier*, const PickedCurve*>> usable;
        for (const PickedCurve& c : curves) {
            // The lock is tested before InTableMode is called, because that function changes the
            // curve it is given.
            CCurveBezier* curve = SepFilterCurve(filter, c.axis);
            // A locked curve is the user's own and stays as it is.
            if (curve && !curve->IsActive() && InTableMode(*curve, c.preset))
                usable.push_back({curve, &c});
        }
        // Taking a colour out of an HSB filter needs all three of its curves.
        if (sign < 0 && filter->GetFilterType() == CSepFilterHSB::kType && usable.size() < curves.size())
            continue;
        for (const auto& [curve, c] : usable) {
            const std::array<uint8_t, 256> profile = PickProfile(c->value);
            // A table the profile leaves as it is (already full, or empty for a
            // subtraction) is not rebuilt: the pick changes nothing there.
            const uint8_t* table = curve->GetTable();
            // A trial run with the same profile and sign. Adding 25 to 240 gives 255, which is a
            // change; adding it to 255, or taking it from 0, leaves the table entry as it was.
            bool changes = false;
            for (size_t i = 0; i < profile.size() && !changes; ++i)
                changes = std::clamp(table[i] + sign * profile[i], 0, 255) != table[i];
            if (!changes)
                continue;
            AddCurveDelta(curve, profile.data(), int32_t(profile.size()), sign, c->preset);
            changed = true;
            // With several filters selected, a later one replaces an earlier one in the same slot.
            // If an HSB filter and then a black filter change all their curves, slots 0 and 1
            // report the black filter's curves and slot 2 the HSB saturation, so at most three
            // messages are sent.
            reported[c->slot] = curve;
            messages[c->slot] = c->message;
        }
    }
    // Nothing of the four kinds selected, or no table changed: no undo step.
    if (!reached || !(changed || added))
        return;
    // Committed before the messages, so listeners hear of the curves when the step is already
    // complete.
    step.Commit();
    for (int32_t i = 0; i < 3; ++i)
        if (reported[i])
            Quietly(messages[i], reported[i]);
    Redraw();
}

// --- messages and keys --------------------------------------------------------------

void SepItemViewListPane::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case Msg::kSepCurrentItem:
        // The list changes over first, so whoever hears the message passed on below finds it
        // showing the new item.
        Show(static_cast<CSeparationItem*>(parameter));
        // Passed on: the new-filter button enables itself on it.
        Quietly(Msg::kSepCurrentItem, parameter);
        break;
    case Msg::kFilterCommand:
        // A null parameter is the announcement this list itself sends after a change, not a
        // command.
        if (parameter)
            RunCommand(*static_cast<const int32_t*>(parameter));
        break;
    case Msg::kFilterSelectRow:
    case Msg::kFilterChecked:
        if (parameter && !m_shown) {
            // No item shown (its item deleted, or none current): the pages let go of a
            // filter they may still be editing.
            NotifySelection();
        } else if (parameter) {
            const int32_t row = *static_cast<const int32_t*>(parameter);
            // A row of -1 works as a deselection: no filter is found, nothing is marked, the
            // anchor becomes -1 and NotifySelection sends null.
            m_filters.Unmark(CContainerMarked::kAllEntries, kSel);
            if (message == Msg::kFilterChecked && FilterAt(row))
                BroadcastChecked(row);
            else if (FilterAt(row))
                m_filters.Mark(row, kSel);
            m_anchor = row;
            NotifySelection();
            if (row >= 0)
                MakeCellVisible(row);
            Redraw();
        }
        break;
    case Msg::kFilterCellEdited:
        ApplyNameEdit(parameter);
        break;
    case Msg::kSepRightArrow:
        Redraw();
        break;
    case Msg::kSepUndone:
        NotifySelection();
        break;
    case Msg::kFilterPick:
        if (parameter)
            AddPickedColor(*static_cast<const EyedropperSample*>(parameter));
        break;
    default:
        ViewContainerCheckPaneDD::ListenToMessage(message, parameter);
        break;
    }
}

bool SepItemViewListPane::ObeyCommand(uint32_t command, void* parameter)
{
    // The key code sits in the upper 16 bits and the modifier flags in the lower ones; flags other
    // than Shift, Ctrl and Alt are dropped.
    const uint16_t key = uint16_t(command >> 16);
    const int32_t modifiers = int32_t(command & 0xFFFF) & (kShift | kCtrl | kAlt);
    if (!m_shown)
        return CCommander::ObeyCommand(command, parameter);
    const bool ctrlAlt = (modifiers & (kCtrl | kAlt)) == (kCtrl | kAlt);
    if ((key == kHomeKey || key == kEndKey) && ctrlAlt) {
        RunCommandQuietly(key == kHomeKey ? kToStart : kToEnd);
        return true;
    }
    if (key == kLeftKey) {
        Quietly(Msg::kSepRedraw, nullptr);
        return true;
    }
    // Alt with an arrow changes the selected row, and Ctrl held as well moves the selected filters
    // instead.
    if ((key == kUpKey || key == kDownKey) && (modifiers & kAlt)) {
        if (modifiers & kCtrl) {
            RunCommandQuietly(key == kUpKey ? kUp : kDown);
            return true;
        }
        const int32_t count = m_filters.GetCount();
        const int32_t first = m_filters.FirstMarked(kSel);
        // With nothing selected, either arrow picks row 0. In a list of four, Up on row 0 wraps to
        // row 3, while Down on row 3 gives 4, which the check below stops, so the selection stays
        // where it is.
        int32_t row = 0;
        if (first != -1)
            row = key == kUpKey ? (first == 0 ? count - 1 : first - 1) : first + 1;
        // The key still counts as handled, so it is not passed on to CCommander.
        if (count == 0 || row >= count)
            return true;
        SelectOnly(row);
        return true;
    }
    return CCommander::ObeyCommand(command, parameter);
}
