/*
 * Shows a library's records as a grid of swatches and carries out the commands on them. Messages
 * enter through ListenToMessage, which passes library commands to RunCommand; the context menu
 * takes the same way, while keys come in through ObeyCommand. Methods that add or remove records
 * write to the table first, then rebuild the visible set, and only then look up rows and notify
 * listeners, because a row is a position in that set. Rows count from 1 and -1 stands for none,
 * but ScrollToCell counts from 0.
 */
#include "plugins/colorations/browser/ColorLibraryViewContainerPane.h"

#include "plugins/colorations/browser/ColorLibraryNewBtnPane.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutContainer.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/DragRegistry.h"
#include "framework/panes/PickerPreferenceKeys.h"
#include "framework/panes/StdContextualPopup.h"
#include "libs/utilities/CDataContainer.h"
#include "plugins/colorations/dialogs/LibraryProfileCommands.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/LibraryContainers.h"
#include "plugins/colorations/library/LibraryTransfer.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>
#include <wx/dialog.h>

namespace {

constexpr int32_t kSelected = CContainerMarked::kSelected;
constexpr int32_t kAll = CContainerMarked::kAllEntries;
constexpr uint16_t kShift = 0x20, kAlt = 0x80;
constexpr uint16_t kEnterKey = 3, kHomeKey = 4, kEndKey = 5, kPageUpKey = 6, kPageDownKey = 7, kLeftKey = 28,
                   kRightKey = 29, kUpKey = 30, kDownKey = 31;
// Items are counted and read by type: pasting takes the first from the clipboard, appending
// measurements takes the second from m_measured.
constexpr uint32_t kRecordItem = libcontainer::Tag("fvBO");
constexpr uint32_t kLabItem = libcontainer::Tag("fLab");

// The base list view's notifications and the grid's numbers for them.
constexpr std::pair<int32_t, int32_t> kRenumbered[] = {
    {18020, 17400}, {18021, 17401}, {18022, 17402}, {18023, 17403}, {18024, 17404},
    {18025, 17405}, {18026, 17406}, {18027, 17407}, {18028, 17408}, {18029, 17409},
    {18201, 17431}, {18202, 17432}, {18203, 17433}, {18204, 17434}, {18075, 17446},
};

// The context menu: label, key text and shortcut modifiers of positions 0 to 8.
struct MenuEntry
{
    int32_t text;
    const char* key;
    int32_t flags;
};
// The position is also the command code that BroadcastCellContext sends and the index into
// ContextEnabling's result, so moving a row here means changing those as well. A text of 0 marks
// the separator.
constexpr MenuEntry kMenu[ColorLibraryViewContainerPane::kMenuEntries] = {
    {16090, "N", 0xC0}, {16091, "X", 0xC0},   {16092, "C", 0xC0}, {16093, "C", 0xE0},     {16094, "V", 0xC0},
    {16095, "D", 0xC0}, {16096, "Del", 0x80}, {0, nullptr, 0},    {16097, "Intro", 0x80},
};

// Runs the handler with the number a message carries; nothing without one.
template <class T, class Handler> void Obey(const void* parameter, Handler handler)
{
    T value{};
    if (!parameter)
        return;
    // Copied bytewise, so the parameter needs no alignment. It must point to at least sizeof(T)
    // bytes, hence the 16-bit and 32-bit messages each name their own type.
    std::memcpy(&value, parameter, sizeof value);
    handler(value);
}

// At most 255 bytes, cut between characters.
std::string KeptCaption(const char* text)
{
    return text ? colorlib::CutUtf8(text, 255) : std::string();
}

} // namespace

ColorLibraryViewContainerPane::ColorLibraryViewContainerPane(wxControl* item, CMemoryController* controller,
                                                             CVDBMarked* records, CLayout* presentation,
                                                             CLayoutFillData* filler,
                                                             const std::array<const char*, 4>& captions,
                                                             CDataContainer* clipboard, void* options)
    : ViewContainerPaneDD(item, controller, records, presentation, filler, options), CCommander(controller),
      m_records(records), m_clipboard(clipboard), m_measured(new CDataContainer(controller, ""))
{
    // The captions are copied, so the caller's strings need not outlive the constructor; a null
    // one becomes empty.
    for (size_t i = 0; i < captions.size(); ++i)
        m_captions[i] = KeptCaption(captions[i]);
    for (const auto& [base, own] : kRenumbered)
        RemapMessage(base, own);
}

ColorLibraryViewContainerPane::~ColorLibraryViewContainerPane()
{
    // Search and reading are stopped while m_measured still exists. The pane owns that container,
    // but does not delete the clipboard, which it was given.
    CancelTextSearch();
    StopSpotReading();
    delete m_measured;
}

// --- Binding ------------------------------------------------------------------------

VDBTableRef ColorLibraryViewContainerPane::Table() const
{
    // The result is empty without a library, so callers test it before use.
    return m_records ? m_records->GetColorTable() : VDBTableRef();
}

bool ColorLibraryViewContainerPane::IsEditable() const
{
    if (!m_records || !m_records->GetDatabase())
        return false;
    try {
        // A password makes the library read-only here, and a check that throws counts the same as
        // a password.
        return !VDBHasPassword(m_records->GetDatabase());
    } catch (const fbl::xException&) {
        return false;
    }
}

bool ColorLibraryViewContainerPane::ResetVisibleSet()
{
    const VDBTableRef table = Table();
    if (!table)
        return false;
    VDBArraySetRef all;
    // Replaces the present visible set, also one left by a search, with one in code order. A
    // failed sort returns before SetSortedView, so the old set stays.
    if (VDBSortRecordsByCode(all, table, nullptr) != 0 || !all)
        return false;
    m_records->SetSortedView(all);
    return true;
}

void ColorLibraryViewContainerPane::BindRecords(CContainerMarked* model)
{
    // A null model or one of another type leaves m_records null; ListenToMessage then passes
    // messages to the base class.
    m_records = dynamic_cast<CVDBMarked*>(model);
    // The list view hands its filler the model's list, which a library does not have: the
    // library's filler reads the record set itself.
    if (m_filler && m_records)
        m_filler->SetSource(m_records);
    const VDBTableRef table = Table();
    // An existing view is kept, so binding the same records again does not undo a search.
    if (table && !m_records->GetSortedView())
        ResetVisibleSet();
    // 0 means no search field, and GetSearchFieldName refuses it. A field called "Name" is
    // preferred, then the first user field.
    m_searchField = 0;
    if (table) {
        m_searchField = VDBFindFieldByName(table, "Name", false);
        if (m_searchField == 0)
            m_searchField = VDBFirstUserFieldIndex(table);
    }
    // Both permissions are fixed at binding time, and drops go by them, whereas the editing
    // commands ask IsEditable afresh each time.
    const bool editable = IsEditable();
    SetEditingAllowed(editable);
    SetInsertAllowed(editable);
}

void ColorLibraryViewContainerPane::SetSources(CContainerMarked* model, CLayout* layout,
                                               CLayoutFillData* filler)
{
    m_searchField = 0;
    m_findSpace = -1;
    ViewContainerPaneDD::SetSources(model, layout, filler);
    // Follows the base call because it hands the record set to m_filler, and because FitColumns
    // then measures the body of the layout.
    BindRecords(model);
    FitColumns();
    UpdateScrollBars();
    // Sent last, so that a listener that calls back finds the new library already bound and the
    // columns fitted.
    Tell(kLibraryChanged, m_records);
    Tell(kPresentationBound, m_layout);
    Tell(kFillerBound, m_filler);
    Tell(kVisibleSetChanged, m_records);
}

void ColorLibraryViewContainerPane::SetModel(CContainerMarked* model)
{
    m_searchField = 0;
    m_findSpace = -1;
    ViewContainerPaneDD::SetModel(model);
    BindRecords(model);
    Tell(kLibraryChanged, m_records);
    Tell(kVisibleSetChanged, m_records);
}

void ColorLibraryViewContainerPane::SetLayout(CLayout* layout)
{
    ViewContainerPaneDD::SetLayout(layout);
    FitColumns();
    UpdateScrollBars();
    Tell(kPresentationBound, m_layout);
}

void ColorLibraryViewContainerPane::SetFiller(CLayoutFillData* filler)
{
    ViewContainerPaneDD::SetFiller(filler);
    // A new filler does not know the record set yet and gets it here, just as in BindRecords.
    if (m_filler && m_records)
        m_filler->SetSource(m_records);
    Tell(kFillerBound, m_filler);
}

int32_t ColorLibraryViewContainerPane::Init()
{
    const int32_t result = ViewContainerPaneDD::Init();
    // Listeners start out with no cell selected.
    int32_t none = -1;
    BroadcastCellSelected(none);
    return result;
}

ItemPane* ColorLibraryViewContainerPane::Clone()
{
    const std::array<const char*, 4> captions = {m_captions[0].c_str(), m_captions[1].c_str(),
                                                 m_captions[2].c_str(), m_captions[3].c_str()};
    // The clone works on the same records, layout, filler and clipboard, but its constructor makes
    // a measurement container of its own.
    auto* pane = new ColorLibraryViewContainerPane(CloneADMItem(), m_controller, m_records, m_layout,
                                                   m_filler, captions, m_clipboard, nullptr);
    pane->CopySettingsFrom(this);
    return pane;
}

void ColorLibraryViewContainerPane::CopySettingsFrom(ViewContainerPaneDD* other)
{
    CopyFrom(other);
}

void ColorLibraryViewContainerPane::ResizeBy(int32_t dw, int32_t dh)
{
    ViewContainerPaneDD::ResizeBy(dw, dh);
    // The number of columns depends on the width alone.
    if (dw != 0)
        FitColumns();
}

void ColorLibraryViewContainerPane::FitColumns()
{
    CLayoutContainer* body = Body();
    if (!body)
        return;
    const int32_t width = body->GetWidthPixels(72.0, 1.0, 0);
    _t_ADMRect frame{};
    sADMItem.GetBoundsRect(m_item, &frame);
    const int32_t frameWidth = frame.right - frame.left;
    // Each cell takes its width plus one pixel: a frame of 300 with cells of 72 gives 300 / 73 = 4
    // columns. A frame narrower than one cell would give 0 and is raised to 1, and the test of
    // width + 1 keeps the division from a zero or negative divisor.
    SetColumns(std::max(1, width + 1 > 0 ? frameWidth / (width + 1) : 1));
    UpdateScrollBars();
}

void ColorLibraryViewContainerPane::SetLibraryPath(const NString* path)
{
    m_libraryPath = path ? *path : NString();
}

// --- Search state (ColorLibrarySearch.cpp has the searches) ---------------------------

bool ColorLibraryViewContainerPane::GetSearchFieldName(NString& name)
{
    name = NString();
    const VDBTableRef table = Table();
    unsigned char base[256] = {};
    // The upper bound matters because the index is narrowed to 16 bits: 65537 would otherwise ask
    // for field 1.
    if (!table || m_searchField <= 0 || m_searchField > 0xFFFF ||
        !VDBGetFieldBaseName(table, static_cast<uint16_t>(m_searchField), base))
        return false;
    // The name is a Pascal string: byte 0 holds the length and the text begins at byte 1, so
    // "Name" arrives as 4, N, a, m, e.
    name = NString(std::string(reinterpret_cast<const char*>(base + 1), base[0]), NString::kEncodingUTF8);
    return true;
}

int32_t ColorLibraryViewContainerPane::GetSearchFieldIndex()
{
    return m_searchField;
}

void ColorLibraryViewContainerPane::SetSearchFieldIndex(int32_t index)
{
    m_searchField = index;
}

std::string ColorLibraryViewContainerPane::GetSearchText()
{
    return m_searchText;
}

void ColorLibraryViewContainerPane::SetSearchText(const char* text)
{
    // One byte is held back so that the buffer always ends in a zero, on which GetSearchText
    // relies. A null text clears it.
    const std::string kept = colorlib::CutUtf8(text ? text : "", sizeof m_searchText - 1);
    std::memset(m_searchText, 0, sizeof m_searchText);
    std::memcpy(m_searchText, kept.data(), kept.size());
}

int16_t ColorLibraryViewContainerPane::GetFindColor(float color[4], int16_t& space, NString& profile)
{
    // The caller's array needs room for four floats. Space 3 and an empty profile are reported
    // whatever was searched for.
    std::copy(m_findColor, m_findColor + 4, color);
    space = 3;
    profile = NString();
    return 3;
}

bool ColorLibraryViewContainerPane::HasNoMatches()
{
    // A missing library or visible set counts as no matches, the same as an empty one.
    return !m_records || !m_records->GetSortedView() || m_records->GetSortedView()->get_Count() == 0;
}

VDBDatabaseRef ColorLibraryViewContainerPane::Database() const
{
    return m_records ? m_records->GetDatabase() : VDBDatabaseRef();
}

void ColorLibraryViewContainerPane::ConvertToSpace(int16_t space)
{
    Busy(true);
    const bool changed = RunLibrarySpaceConversion(Database(), Table(), space);
    Busy(false);
    // Without a change the listeners are left alone, but the target is set either way.
    if (changed) {
        Tell(kLibraryChanged, m_records);
        Redraw();
    }
    // ObeyCommand handles keys only while this pane is the target.
    SetTarget(this);
}

void ColorLibraryViewContainerPane::ToggleGradientFields(bool toGradients)
{
    Busy(true);
    const bool changed = RunLibraryFieldToggle(Table(), toGradients);
    Busy(false);
    // The fields were replaced: the record set is bound again.
    if (changed) {
        SetModel(m_records);
        Redraw();
    }
    SetTarget(this);
}

void ColorLibraryViewContainerPane::ChangeBitDepth(int16_t bits)
{
    Busy(true);
    const bool changed = RunLibraryBitDepth(Table(), bits);
    Busy(false);
    if (changed) {
        // SetModel also looks up the search field again and announces the library and its visible
        // set, so no further message is needed here.
        SetModel(m_records);
        Redraw();
    }
    SetTarget(this);
}

void ColorLibraryViewContainerPane::AssignProfile(int16_t space)
{
    if (RunLibraryAssignProfile(sADMItem.GetPluginRef(m_item), Database(), space,
                                sADMItem.GetDialog(m_item))) {
        Tell(kLibraryChanged, m_records);
        Redraw();
    }
    SetTarget(this);
}

void ColorLibraryViewContainerPane::ConvertToProfile(int32_t spaces)
{
    if (RunLibraryConvertToProfile(sADMItem.GetPluginRef(m_item), Database(), Table(), spaces,
                                   sADMItem.GetDialog(m_item))) {
        Tell(kLibraryChanged, m_records);
        Tell(kLibraryReplaced, m_records);
        Redraw();
    }
    SetTarget(this);
}

// --- Selection ----------------------------------------------------------------------

VDBArraySetRef ColorLibraryViewContainerPane::GetSelectedRecords()
{
    // Marks can outlast a change of the visible set, so a record hidden by a search may still be
    // marked. Keeping only the shown ones stops a delete or copy from reaching swatches the user
    // cannot see: marks {4, 7, 9} with {2, 7, 9} visible give {7, 9}. The result is a new set,
    // never null, and later changes to the marks do not alter it.
    auto selected = VDBArraySetRef(new fbl::ArraySet());
    const VDBArraySetRef marked = m_records ? m_records->GetMarkedSet() : VDBArraySetRef();
    if (!marked)
        return selected;
    const VDBArraySetRef visible = m_records->GetSortedView();
    std::unordered_set<fbl::REC_ID> shown;
    if (visible)
        for (const fbl::REC_ID id : visible->Ids())
            shown.insert(id);
    // Without a visible set every marked record counts as shown.
    for (const fbl::REC_ID id : marked->Ids())
        if (!visible || shown.count(id))
            selected->Append(id);
    return selected;
}

void ColorLibraryViewContainerPane::SetMarkedRecords(const fbl::ArraySet& records)
{
    // The record set gets a copy of its own, so the caller may change or drop the one passed in.
    if (m_records)
        m_records->SetMarkedSet(VDBArraySetRef(new fbl::ArraySet(static_cast<const fbl::Set&>(records))));
}

void ColorLibraryViewContainerPane::SelectFirstSwatch()
{
    if (!m_records)
        return;
    // The counts from Unmark and Mark make up the delta: five swatches selected before and one now
    // give 1 - 5 = -4.
    const int32_t cleared = m_records->Unmark(kAll, kSelected);
    BroadcastCellSelected(-1);
    const int32_t marked = m_records->Mark(1, kSelected);
    m_anchor = 1;
    BroadcastCellSelected(1);
    BroadcastSelectionDelta(marked - cleared);
    Redraw();
}

// --- Messages -----------------------------------------------------------------------

void ColorLibraryViewContainerPane::Redraw()
{
    sADMItem.Invalidate(m_item);
}

void ColorLibraryViewContainerPane::Tell(int32_t message, void* parameter)
{
    BroadcastQuietly(message, parameter);
}

void ColorLibraryViewContainerPane::ListenToMessage(int32_t message, void* parameter)
{
    // The cases below rely on this test, since several of the methods they reach use m_records or
    // the table without testing again.
    if (!m_records || !Table()) {
        ViewContainerPaneDD::ListenToMessage(message, parameter);
        return;
    }
    switch (message) {
    case kRedraw:
    case kRedrawToo:
        Redraw();
        return;
    case kSetSearchField:
        if (parameter)
            ChooseSearchField(static_cast<const char*>(parameter));
        return;
    // A null text or colour is passed on to the search, while a null field name is dropped above.
    case kSearchForText:
        SearchForText(static_cast<const char*>(parameter));
        return;
    case kSearchForColor:
        SearchForColor(static_cast<const float*>(parameter));
        return;
    case kColorsToGradients:
    case kGradientsToColors:
        ToggleGradientFields(message == kColorsToGradients);
        return;
    case kLibraryCommand:
        return Obey<int32_t>(parameter, [this](int32_t v) { RunCommand(v); });
    case kSortByField:
        return Obey<int32_t>(parameter, [this](int32_t v) { SortByField(v); });
    case kConvertProfile:
        return Obey<int32_t>(parameter, [this](int32_t v) { ConvertToProfile(v); });
    case kConvertSpace:
        return Obey<int16_t>(parameter, [this](int16_t v) { ConvertToSpace(v); });
    case kChangeBitDepth:
        return Obey<int16_t>(parameter, [this](int16_t v) { ChangeBitDepth(v); });
    case kAssignProfile:
        return Obey<int16_t>(parameter, [this](int16_t v) { AssignProfile(v); });
    default:
        ViewContainerPaneDD::ListenToMessage(message, parameter);
        return;
    }
}

void ColorLibraryViewContainerPane::RunCommand(int32_t command)
{
    switch (command) {
    case kNewColor:
        NewColor();
        break;
    case kCut:
    case kDelete:
        RemoveSelected(command == kCut);
        break;
    case kCopy:
    case kAddToCopy:
        CopySelected(command == kAddToCopy);
        return; // the library does not change
    case kPaste:
    case kDuplicate:
    case kAppendMeasured:
        AddRecords(command);
        break;
    case kImport:
        ImportColors();
        break;
    case kExport:
        ExportColors();
        return;
    case kProtect:
        ProtectLibrary();
        break;
    case kUnprotect:
        UnprotectLibrary();
        break;
    case kStartReading:
        StartSpotReading();
        return;
    case kStopReading:
        StopSpotReading();
        return;
    case kReadStripe:
        ReadStripe();
        return;
    default:
        return;
    }
    // Commands that leave the switch by break make this pane the target; copying, exporting, the
    // reading commands and unknown codes return before this.
    SetTarget(this);
}

// --- Keyboard -----------------------------------------------------------------------

bool ColorLibraryViewContainerPane::ObeyCommand(uint32_t command, void* parameter)
{
    // The key is in the high 16 bits, the modifiers in the low 16: 0x001E0080 is key 30, the up
    // arrow, with Alt (0x80).
    const uint16_t key = uint16_t(command >> 16);
    const uint16_t modifiers = uint16_t(command & 0xFFFFu);
    if (!m_records || !Table() || !IsTarget(this))
        return CCommander::ObeyCommand(command, parameter);
    // Tested ahead of the Alt check, so this key works with or without Alt, while the keys in the
    // switch need it.
    if (key == kAssignColorKey) {
        AssignColor(-1, 0);
        return true;
    }
    if ((modifiers & kAlt) == 0)
        return CCommander::ObeyCommand(command, parameter);
    const int32_t count = m_records->GetCount();
    switch (key) {
    case kEnterKey:
        // The modifiers travel on with the colour. The key counts as handled even when no swatch
        // is selected and nothing is sent.
        AssignColor(-1, uint16_t(kAlt | (modifiers & kShift)));
        return true;
    case kHomeKey:
        ScrollToCell(0);
        break;
    case kEndKey:
        // Cells count from 0 here, so the last one is count - 1; std::max covers the empty
        // library, where that would be -1.
        ScrollToCell(std::max(0, count - 1));
        break;
    case kPageUpKey:
        ScrollToCell(std::max(0, GetFirstVisibleCell() - GetVisibleCellCount()));
        break;
    case kPageDownKey:
        // With 50 swatches, 20 in view and cell 40 on top, the sum of 60 is cut to 49.
        ScrollToCell(std::max(0, std::min(count - 1, GetFirstVisibleCell() + GetVisibleCellCount())));
        break;
    case kLeftKey:
    case kRightKey:
    case kUpKey:
    case kDownKey:
        ArrowKey(key, (modifiers & kShift) != 0);
        return true;
    default:
        return CCommander::ObeyCommand(command, parameter);
    }
    Redraw();
    return true;
}

void ColorLibraryViewContainerPane::ArrowKey(uint16_t key, bool extend)
{
    constexpr int32_t first = 1;
    const int32_t count = m_records->GetCount();
    const int32_t last = first + count - 1;
    const int32_t columns = std::max(1, GetColumns());
    const int32_t firstMarked = m_records->FirstMarked(kSelected);
    const int32_t lastMarked = m_records->LastMarked(kSelected);
    int32_t start = 0, target = 0;
    switch (key) {
    case kLeftKey:
        // With nothing selected the start lies one past the end, so that Left picks the last
        // swatch: of 10 swatches, start 11 gives target 10. Right does the same from 0 and picks
        // row 1.
        start = firstMarked != -1 ? firstMarked : first + count;
        target = start - 1;
        if (target < first)
            return;
        break;
    case kRightKey:
        start = lastMarked != -1 ? lastMarked : first - 1;
        target = start + 1;
        if (target > last)
            return;
        break;
    case kUpKey:
        start = firstMarked != -1 ? firstMarked : first + count;
        // Cut to the first row: with 4 columns, Up from row 3 goes to 1. With 10 swatches and none
        // selected it goes from 11 to 7.
        target = std::max(start - columns, first);
        break;
    default:
        start = lastMarked != -1 ? lastMarked : first;
        // Cut to the last row: with 4 columns and 10 swatches, Down from row 9 goes to 10. With
        // none selected it starts at row 1 and goes to 5.
        target = std::min(start + columns, last);
        break;
    }
    // Ends the move at an edge, as Down from the last row gives that row again, and in an empty
    // library, where last is 0 and no target fits.
    if (target == start || target < first || target > last)
        return;
    if (!extend) {
        const int32_t cleared = m_records->Unmark(kAll, kSelected);
        const int32_t marked = m_records->Mark(target, kSelected);
        // Only a plain move sets the anchor; extending with Shift leaves it in place.
        m_anchor = target;
        BroadcastCellSelected(target);
        BroadcastSelectionDelta(marked - cleared);
    } else if (key == kLeftKey || key == kRightKey) {
        const int32_t marked = m_records->Mark(target, kSelected);
        BroadcastCellSelected(target);
        BroadcastSelectionDelta(marked);
    } else {
        int32_t marked = 0;
        // Extending up or down marks each row on the way: from row 3 with 4 columns, Down covers
        // rows 3 to 7. The bounds cut off the start of count + 1 that Up uses when nothing is
        // selected.
        for (int32_t row = std::max(first, std::min(start, target));
             row <= std::min(last, std::max(start, target)); ++row) {
            marked += m_records->Mark(row, kSelected);
            BroadcastCellSelected(row);
        }
        BroadcastSelectionDelta(marked);
    }
    MakeCellVisible(target);
    Redraw();
}

int16_t ColorLibraryViewContainerPane::WriteRecordToContainer(int32_t row, int32_t, const void*,
                                                              CDataContainer& container)
{
    if (!m_records)
        return -109;
    return m_records->WriteItemToDrag(row, container, false, nullptr, nullptr);
}

bool ColorLibraryViewContainerPane::AssignColor(int32_t row, uint16_t modifiers)
{
    // A row of -1 stands for the first selected swatch. m_records is not tested here: ObeyCommand
    // and BroadcastCellContext do that before they call.
    if (row == -1)
        row = m_records->FirstMarked(kSelected);
    if (row == -1)
        return false;
    CDataContainer colour(m_controller, "");
    if (WriteRecordToContainer(row, 0, nullptr, colour) != 0 || colour.IsEmpty())
        return false;
    // The container ends with this method, so a commander that needs the colour later has to copy
    // it before it returns.
    CCommander::DispatchCommand(uint32_t(MakeLong(kAssignColorCommand, modifiers)), &colour);
    return true;
}

// --- Context menu and cell editing ----------------------------------------------------

std::array<bool, ColorLibraryViewContainerPane::kMenuEntries>
ColorLibraryViewContainerPane::ContextEnabling(bool swatchClicked) const
{
    const bool editable = IsEditable();
    const bool clipboard = m_clipboard && m_clipboard->CountRecords(kRecordItem, 0) > 0;
    // The values follow the positions in kMenu, with 7 as the separator. Positions 2, 3 and 8 do
    // not ask for an editable library.
    return {editable,
            editable && swatchClicked,
            swatchClicked,
            swatchClicked && clipboard,
            editable && clipboard,
            editable && swatchClicked,
            editable && swatchClicked,
            false,
            swatchClicked};
}

void ColorLibraryViewContainerPane::BuildContextMenu(StdContextualPopup& popup)
{
    for (int32_t entry = 0; entry < kMenuEntries; ++entry) {
        // The separator is inserted at its own position too, so that the popup's indices stay
        // equal to those of kMenu.
        if (kMenu[entry].text == 0)
            popup.InsertSeparator(entry);
        else
            popup.InsertEntryFromString(kMenu[entry].text, entry, kMenu[entry].key, kMenu[entry].flags);
    }
}

void ColorLibraryViewContainerPane::BroadcastCellContext(ViewCellRecord& record)
{
    if (!m_records || !Table() || !PrepareEdit(record))
        return;
    const bool clicked = IsValidCell(record.cell);
    // A click on a swatch outside the selection makes it the only selected one, and a click beside
    // the swatches clears the selection. A click on a selected swatch keeps them all, so the
    // command applies to the whole selection.
    if (clicked && !m_records->IsMarked(record.cell, kSelected)) {
        m_records->Unmark(kAll, kSelected);
        BroadcastCellSelected(-1);
        m_records->Mark(record.cell, kSelected);
        BroadcastCellSelected(record.cell);
        Redraw();
    } else if (!clicked) {
        m_records->Unmark(kAll, kSelected);
        BroadcastCellSelected(-1);
        Redraw();
    }
    wxDialog* dialog = sADMItem.GetDialog(m_item);
    StdContextualPopup popup(dialog);
    BuildContextMenu(popup);
    const auto on = ContextEnabling(clicked);
    for (int32_t entry = 0; entry < kMenuEntries; ++entry)
        if (kMenu[entry].text != 0) {
            if (on[size_t(entry)])
                popup.EnableEntry(entry);
            else
                popup.DisableEntry(entry);
        }
    int32_t chosen = -1;
    // When set, m_menuChooser takes the place of the displayed menu and gets the same popup and
    // position.
    if (m_menuChooser) {
        chosen = m_menuChooser(popup, record.contextH, record.contextV);
    } else {
        popup.Display(record.contextH, record.contextV);
        chosen = popup.GetSelectedIndex();
    }
    popup.DestroyMenu();
    // A menu closed without a choice gives a negative index and ends here, as does an entry that
    // is disabled, whichever way it was chosen.
    if (chosen < 0 || chosen >= kMenuEntries || !on[size_t(chosen)])
        return;
    if (chosen == kMenuAssign) {
        // Sends the swatch that was clicked, not the first selected one: with rows 2 and 5
        // selected and a click on 5, a row of -1 would send 2.
        AssignColor(record.cell, 0);
        return;
    }
    int32_t code = chosen;
    // Takes the same way as a command from outside, so RunCommand stays the one place that
    // interprets the codes.
    ListenToMessage(kLibraryCommand, &code);
}

void ColorLibraryViewContainerPane::BroadcastItemEdit(ViewCellRecord& record)
{
    // The colour editor may measure itself: a running spot reading is stopped while it is
    // open and started again with the same view afterwards, whatever way the editor ends.
    ColorLibraryNewBtnPane* reading =
        ColorLibraryNewBtnPane::IsReading() ? ColorLibraryNewBtnPane::GetReadingPane() : nullptr;
    if (reading)
        ColorLibraryNewBtnPane::StopReading();
    // Restarting from a destructor also covers an exception out of the base call; pane is null
    // when no reading was running.
    struct Resume
    {
        ColorLibraryNewBtnPane* pane;
        ~Resume()
        {
            if (pane)
                ColorLibraryNewBtnPane::StartReading(pane);
        }
    } resume{reading};
    // The base asks the editors only when editing is allowed.
    ViewContainerPaneDD::BroadcastItemEdit(record);
}

// --- Drops --------------------------------------------------------------------------

int32_t ColorLibraryViewContainerPane::ClassifyDrop(DragAndDropADMPane* source, CDataContainer* dragData,
                                                    int32_t modifiers, ViewCellRecord& record,
                                                    PaneRect& marker, int32_t& before, int32_t& after,
                                                    int32_t point)
{
    const int32_t kind =
        ViewContainerPaneDD::ClassifyDrop(source, dragData, modifiers, record, marker, before, after, point);
    // The base class decides first. This pane adds a case only for drags from elsewhere that the
    // base turned down.
    if (kind != kDropNone || source == this || !GetInsertAllowed() || !m_records || !Table())
        return kind;
    // Only the first item decides whether the drop is offered; InsertCells tests each item again.
    CDataContainer* item = GetDragItem(dragData, 1);
    if (!item || !m_records->CanAcceptDrag(*item))
        return kDropNone;
    // A colour from elsewhere always goes after the last swatch.
    before = m_records->GetCount();
    // With 12 swatches the marker lies between 12 and 13.
    after = before + 1;
    return kDropInsert;
}

bool ColorLibraryViewContainerPane::InsertCells(CDataContainer* dragData, int32_t modifiers, int32_t, int32_t,
                                                int32_t)
{
    if (!m_records || !Table() || !dragData || !GetInsertAllowed())
        return false;
    // Dropped colours of another space are converted into the library's.
    const colorlib::ConverterScope converter;
    bool any = false;
    const int32_t items = dragData->CountRecords(kDragItemType, 0);
    for (int32_t n = 1; n <= items; ++n) {
        // Items count from 1. One that is missing or does not fit is skipped and the rest still go
        // in; the result is true once at least one was received.
        CDataContainer* item = GetDragItem(dragData, n);
        if (!item || !m_records->CanAcceptDrag(*item))
            continue;
        const int32_t row = m_records->NewItem();
        if (row < 1)
            continue;
        if (m_records->ReceiveDrop(row, *item, modifiers) != 0)
            continue;
        any = true;
        DropInserted(m_records->IndexOfRecord(m_records->RecordIdAt(row)));
    }
    return any;
}

void ColorLibraryViewContainerPane::DropInserted(int32_t row)
{
    // Marks without clearing first, so that after a drop of several colours all of them are
    // selected, along with whatever was selected before.
    m_records->Mark(row, kSelected);
    BroadcastCellSelected(row);
    Tell(kSwatchAdded, &row);
    Tell(kCountsChanged, nullptr);
    Tell(kVisibleSetChanged, m_records);
    UpdateScrollBars();
    MakeCellVisible(row);
    Redraw();
}

// --- Editing ------------------------------------------------------------------------

void ColorLibraryViewContainerPane::Busy(bool on)
{
    // No count is kept, so calls do not nest: the first Busy(false) brings the arrow back.
    sADMBasic.SetCursor(m_item, sADMItem.GetPluginRef(m_item),
                        on ? "Photoshop Cursor Watch" : "Photoshop Cursor Arrow", "png", 0, 0);
}

void ColorLibraryViewContainerPane::ReportFailure(int16_t code)
{
    // 0 stands for success, so callers can pass on their result without testing it.
    if (code != 0)
        Alert(kEditFailedText, code);
}

void ColorLibraryViewContainerPane::Alert(int32_t stringID, int32_t code)
{
    // When set, m_errorAlert gets the error in place of the dialog.
    if (m_errorAlert)
        m_errorAlert(stringID, code);
    else
        ShowErrorAlertResourceNumber(sADMItem.GetPluginRef(m_item), stringID, code,
                                     sADMItem.GetDialog(m_item));
}

void ColorLibraryViewContainerPane::NewColor()
{
    const VDBTableRef table = Table();
    if (!IsEditable())
        return;
    fbl::REC_ID id = 0;
    try {
        // The new code is one above the highest, so gaps are not filled: codes 1, 2 and 9 give 10.
        const uint32_t code = VDBGetMaxCode(table) + 1;
        const uint8_t status = 1;
        // The defaults go into the record buffer first, so that they cannot overwrite the code and
        // status written next. If either write fails, the method returns before AddRecord and no
        // record is added.
        VDBSetRecordDefaults(table);
        if (VDBWriteField(table, VDBGetCodeFieldIndex(table), kVDBModeNewRecord, &code, 4) != 1 ||
            VDBWriteField(table, VDBGetStatusFieldIndex(table), kVDBModeNewRecord, &status, 1) != 1)
            return;
        id = table->AddRecord();
        table->Flush();
    } catch (const fbl::xException&) {
        return;
    }
    // The old visible set was built without the new record, so the row can be looked up only after
    // this. It also ends a search that was narrowing the view.
    ResetVisibleSet();
    int32_t row = m_records->IndexOfRecord(id);
    m_anchor = row;
    m_records->Unmark(kAll, kSelected);
    m_records->MarkRecord(id, kSelected);
    BroadcastCellSelected(row);
    Tell(kSwatchAdded, &row);
    Tell(kCountsChanged, nullptr);
    Tell(kVisibleSetChanged, m_records);
    UpdateScrollBars();
    MakeCellVisible(row);
    int32_t picker = 0;
    PrefGetLong(kColorPickerTypeKey, &picker);
    CLayoutContainer* body = Body();
    // The editor opens at once unless the preference is 1. It needs a cell element to edit:
    // "Color", or "Gradient" where the layout has no such child; without either, the record is
    // added but no editor opens.
    if (picker != 1 && body) {
        LayoutChildInfo info;
        int32_t element = body->FindChildByName("Color", info, nullptr);
        if (element < 0)
            element = body->FindChildByName("Gradient", info, nullptr);
        if (element >= 0) {
            ViewCellRecord record;
            FillCellRecord(element, row, 0, record);
            BroadcastItemEdit(record);
        }
    }
    Redraw();
}

void ColorLibraryViewContainerPane::RemoveSelected(bool cut)
{
    if (!IsEditable())
        return;
    // When set, m_question answers in place of the dialog, where 1 means yes.
    const bool yes = m_question ? m_question(kRemoveQuestion)
                                : AskQuestionResource(sADMItem.GetPluginRef(m_item), kRemoveQuestion,
                                                      sADMItem.GetDialog(m_item)) == 1;
    if (!yes)
        return;
    Busy(true);
    const VDBTableRef table = Table();
    // Taken before the loop, which unmarks records as it goes; the separate set keeps that from
    // disturbing the iteration.
    const VDBArraySetRef selected = GetSelectedRecords();
    // Only a cut empties the clipboard; a plain delete leaves its content alone.
    if (cut && m_clipboard)
        m_clipboard->Clear();
    int16_t failure = 0;
    // Only records that reached the clipboard leave the library: a cut that fails on a
    // record keeps it and everything after it.
    fbl::ArraySet removed;
    for (const fbl::REC_ID id : selected->Ids()) {
        if (cut) {
            // With records 3, 5 and 8 selected and a failure on 5, only 3 is removed, while 5 and
            // 8 keep their marks. Without a clipboard the first record already fails and nothing
            // is removed.
            failure = m_clipboard ? LibraryRecordBlobToContainer(table, id, *m_clipboard, 0) : int16_t(-109);
            if (failure != 0)
                break;
        }
        m_records->UnmarkRecord(id, kSelected);
        removed.Append(id);
    }
    try {
        table->DeleteRecords(removed);
        table->Flush();
    } catch (const fbl::xException& e) {
        // An earlier clipboard failure is kept, as it came first; KitErrorCode supplies the code
        // only when there was none.
        if (failure == 0)
            failure = colorlib::KitErrorCode(e.get_ErrorCode(), -108);
    }
    // Rebuilt before the messages go out, so that listeners do not meet rows of deleted records.
    ResetVisibleSet();
    m_anchor = -1;
    int32_t anchor = -1;
    BroadcastCellSelected(-1);
    Tell(cut ? kSwatchesCut : kSwatchesDeleted, &anchor);
    Tell(kCountsChanged, nullptr);
    Tell(kVisibleSetChanged, m_records);
    UpdateScrollBars();
    // With fewer swatches the old scroll position may lie beyond the end.
    ClampScroll();
    Redraw();
    Busy(false);
    // Comes last, so that the alert appears over the updated view and with the normal cursor.
    ReportFailure(failure);
}

void ColorLibraryViewContainerPane::CopySelected(bool add)
{
    if (!m_clipboard)
        return;
    Busy(true);
    const VDBTableRef table = Table();
    const VDBArraySetRef selected = GetSelectedRecords();
    // Adding keeps the records already on the clipboard and puts the new ones after them.
    if (!add)
        m_clipboard->Clear();
    int16_t failure = 0;
    // Stops at the first failure; the records copied before it stay on the clipboard and the
    // message below is still sent.
    for (const fbl::REC_ID id : selected->Ids())
        if ((failure = LibraryRecordBlobToContainer(table, id, *m_clipboard, 0)) != 0)
            break;
    int32_t anchor = m_anchor;
    Tell(kSwatchesCopied, &anchor);
    Busy(false);
    ReportFailure(failure);
}

void ColorLibraryViewContainerPane::AddRecords(int32_t command)
{
    if (!IsEditable())
        return;
    const VDBTableRef table = Table();
    Busy(true);
    // Records and measurements of other spaces are converted into the library's.
    const colorlib::ConverterScope converter;
    // Has to be read before the marks are cleared on the next line, or duplicating would find
    // nothing selected.
    const VDBArraySetRef selected = GetSelectedRecords();
    m_records->Unmark(kAll, kSelected);
    uint32_t code = VDBGetMaxCode(table) + 1;
    // The message carries a signed number, so a code beyond INT32_MAX is cut to it.
    int32_t firstCode = static_cast<int32_t>(std::min<uint32_t>(code, INT32_MAX));
    fbl::REC_ID firstNew = 0;
    const uint8_t status = 1;
    int16_t failure = 0;
    VDBFieldList fields;
    try {
        VDBGetFieldList(table, fields);
        const uint16_t codeField = VDBGetCodeFieldIndex(table), statusField = VDBGetStatusFieldIndex(table);
        // One new record from the record buffer, numbered and marked.
        const auto add = [&]() -> bool {
            // Overwrites the code that a duplicated record brings along, so each copy gets its
            // own. A failed write returns false, which ends the caller's loop; records added
            // earlier stay.
            if (VDBWriteField(table, codeField, kVDBModeNewRecord, &code, 4) != 1 ||
                VDBWriteField(table, statusField, kVDBModeNewRecord, &status, 1) != 1) {
                failure = -108;
                return false;
            }
            const fbl::REC_ID id = table->AddRecord();
            if (firstNew == 0)
                firstNew = id;
            // Marked by ID, because the new record has no row until the visible set is rebuilt.
            m_records->MarkRecord(id, kSelected);
            // With 41 as the highest code, three new records get 42, 43 and 44, and firstCode
            // stays at 42.
            ++code;
            return true;
        };
        if (command == kDuplicate) {
            for (const fbl::REC_ID id : selected->Ids()) {
                // The current record's values are the record buffer: the copy is added
                // from them.
                if (!table->put_RecID(id))
                    continue;
                if (!add())
                    break;
            }
        } else {
            CDataContainer* source = command == kPaste ? m_clipboard : m_measured;
            const uint32_t kind = command == kPaste ? kRecordItem : kLabItem;
            const int32_t items = source ? source->CountRecords(kind, 0) : 0;
            for (int32_t k = 1; k <= items; ++k) {
                // Blanked for each item, since a field that an item does not supply could
                // otherwise keep the value of the one before.
                table->SetBlank(2);
                VDBSetRecordDefaults(table);
                if ((failure = ContainerToLibraryRecord(table, 0, *source, k, kVDBModeNewRecord, &fields)) !=
                    0)
                    break;
                if (!add())
                    break;
            }
        }
        table->Flush();
    } catch (const fbl::xException& e) {
        if (failure == 0)
            failure = colorlib::KitErrorCode(e.get_ErrorCode(), -108);
        try {
            // Tries once more to write out the records added before the exception. A second
            // exception is dropped, because the first failure is the one reported.
            table->Flush();
        } catch (const fbl::xException&) {
        }
    }
    // Placed after the try block, so that the list is released after an exception too.
    VDBFreeFieldList(table, fields);
    ResetVisibleSet();
    m_anchor = -1;
    // Appended measurements are announced with the same message as duplicates. The code is sent
    // even when no record was added.
    Tell(command == kPaste ? kClipboardPasted : kSwatchesDuplicated, &firstCode);
    Tell(kCountsChanged, nullptr);
    Tell(kVisibleSetChanged, m_records);
    UpdateScrollBars();
    // The first new record's row, not its code: codes and rows part once a library has
    // gaps in its numbering.
    if (firstNew != 0) {
        const int32_t row = m_records->IndexOfRecord(firstNew);
        // Rows count from 1 and cells from 0, so row 13 scrolls to cell 12; a record that was not
        // found gives no row above 0 and leaves the scroll position alone.
        if (row > 0)
            ScrollToCell(row - 1);
    }
    Redraw();
    Busy(false);
    ReportFailure(failure);
}
