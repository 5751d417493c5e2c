// The grid's search and sort: a text in the search field (100 ms after the last change),
// the colours nearest to a find colour, and the order of one field. None of them changes
// the library; each replaces the visible set of the record set.
#include "framework/cms/ColorConversion.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/color/NColor.h"
#include "plugins/colorations/browser/ColorLibrarySearchFields.h"
#include "plugins/colorations/browser/ColorLibrarySortColorsDialog.h"
#include "plugins/colorations/browser/ColorLibraryViewContainerPane.h"
#include "plugins/colorations/browser/ScopedFlag.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/LibraryContainers.h"
#include "plugins/colorations/library/LibraryTransfer.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBFormulas.h"
#include "plugins/colorations/library/VDBSearch.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <wx/timer.h>

namespace {

// The timer interval in milliseconds. ScheduleTextSearch starts a repeating timer with it, so it
// is also the wait before a follow-up search.
constexpr int32_t kSearchDelay = 100; // ms
constexpr int16_t kLabSpace = 3;

// A set of the records, in the given order.
VDBArraySetRef SetOf(const std::vector<fbl::REC_ID>& ids)
{
    auto set = VDBArraySetRef(new fbl::ArraySet(ids.size()));
    for (const fbl::REC_ID id : ids)
        set->Append(id);
    return set;
}

} // namespace

bool IsColorOrGradientType(int32_t type)
{
    // The kinds listed in the header alternate between colour and gradient without a gap from 100
    // to 141, so one range test covers both.
    return type >= kFieldTypeFirstColor && type <= kFieldTypeLastColor;
}

uint16_t FindSearchField(const VDBTableRef& table, const char* name, bool bothWays)
{
    if (!table || !name)
        return 0;
    // Field indexes start at 1, which leaves 0 free for "not found". In a table whose only such
    // field is "Gradient", the name "Color" gives that field's index. In a table with only
    // "Color", the name "Gradient" gives 0 unless bothWays is set.
    uint16_t index = VDBFindFieldByName(table, name, false);
    if (index == 0 && std::strcmp(name, "Color") == 0)
        index = VDBFindFieldByName(table, "Gradient", false);
    else if (index == 0 && bothWays && std::strcmp(name, "Gradient") == 0)
        index = VDBFindFieldByName(table, "Color", false);
    return index;
}

std::vector<LibraryUserField> LibraryUserFields(const VDBTableRef& table)
{
    std::vector<LibraryUserField> fields;
    if (!table)
        return fields;
    for (uint16_t field = 1; field <= table->get_FieldCount(); ++field) {
        unsigned char name[256] = {};
        if (!VDBGetFieldBaseName(table, field, name))
            continue;
        // The name is a length-prefixed string: byte 0 holds the length and the text starts at
        // byte 1, so the length must come from name[0] and not from a terminator.
        std::string text(reinterpret_cast<const char*>(name + 1), name[0]);
        // With a start position of 0, rfind tests only the beginning: "__id" is left out, while
        // "a__b" stays a user field.
        if (text.rfind("__", 0) != 0)
            fields.push_back({field, std::move(text), VDBGetFieldType(table, field)});
    }
    return fields;
}

std::string TranslatedFieldName(const std::string& name)
{
    char buffer[256] = {};
    // A translation counts only when the call returns non-zero and wrote some text; otherwise the
    // caller gets the name back unchanged.
    if (sADMBasic.TranslateString(name.c_str(), buffer, sizeof buffer) != 0 && buffer[0] != '\0')
        return colorlib::CutUtf8(buffer, 255);
    return name;
}

// --- Search field ---------------------------------------------------------------------

void ColorLibraryViewContainerPane::SetSearchField(const char* name)
{
    // Looks both ways, so a name that comes from another library finds the colour field under
    // either name. It only stores the index; unlike ChooseSearchField it neither rebuilds the view
    // nor tells the listeners.
    m_searchField = FindSearchField(Table(), name, true);
}

void ColorLibraryViewContainerPane::ChooseSearchField(const char* name)
{
    const VDBTableRef table = Table();
    const uint16_t index = FindSearchField(table, name, false);
    // Indexes are compared, not names. If "Color" falls back to the "Gradient" field that is
    // already in use, the current result stays. An unknown name gives 0, which is stored as "no
    // field", and a text search then shows an empty set.
    if (!table || int32_t{index} == m_searchField)
        return;
    m_searchField = index;
    ResetVisibleSet();
    Tell(kCountsChanged, nullptr);
    Tell(kVisibleSetChanged, m_records);
    ShowFromStart();
}

void ColorLibraryViewContainerPane::ShowFromStart()
{
    UpdateScrollBars();
    ScrollToCell(0);
    Redraw();
}

// --- Text -----------------------------------------------------------------------------

void ColorLibraryViewContainerPane::SearchForText(const char* text)
{
    // Texts are compared byte for byte after they were kept as the grid keeps them.
    const std::string kept = colorlib::CutUtf8(text ? text : "", sizeof m_searchText - 1);
    // Both sides are cut to the buffer size, so two long texts that differ only behind the cut
    // count as equal and start no search. Null counts as the empty text.
    if (kept == m_searchText)
        return;
    SetSearchText(kept.c_str());
    ScheduleTextSearch();
}

void ColorLibraryViewContainerPane::ScheduleTextSearch()
{
    // A running timer is not started afresh; later changes only set the flag, and the tick reads
    // the text as it is then. With changes at 0, 40 and 80 ms, the search runs at about 100 ms
    // with the text of 80 ms.
    if (m_searchTimer) {
        m_searchAgain = true;
        return;
    }
    m_searchTimer = new wxTimer();
    m_searchTimer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { SearchTick(); });
    // Started without the one-shot flag, the timer repeats until CancelTextSearch deletes it.
    // SearchTick relies on this for its follow-up run.
    m_searchTimer->Start(kSearchDelay);
}

void ColorLibraryViewContainerPane::CancelTextSearch()
{
    // Deleting null does nothing, so this may be called with no search pending. The pointer must
    // become null, or ScheduleTextSearch would take the timer as still running.
    delete m_searchTimer;
    m_searchTimer = nullptr;
    m_searchAgain = false;
}

// Returns false only when there is no table; a search without matches still returns true. An empty
// or null text brings back the reset set instead of searching.
bool ColorLibraryViewContainerPane::ShowTextMatches(const char* text, bool tellNoMatches)
{
    const VDBTableRef table = Table();
    if (!table)
        return false;
    const std::string kept = colorlib::CutUtf8(text ? text : "", sizeof m_searchText - 1);
    const bool any = !kept.empty();
    if (any) {
        fbl::smart_ptr<fbl::BitSet> found;
        // The upper bound keeps the cast from wrapping: 65537 would otherwise become field 1.
        // Without a valid field, found stays null and the view becomes empty rather than showing
        // every record.
        if (m_searchField > 0 && m_searchField <= 0xFFFF) {
            const auto index = static_cast<uint16_t>(m_searchField);
            // The text goes to the kit as a value: ink levels length-prefixed, other texts
            // with the byte-order mark the library's texts carry.
            std::string value;
            // For ink levels the text "10" is passed as a byte of value 2 followed by "10"; for
            // other types it is passed as the three mark bytes followed by "10".
            if (VDBGetFieldType(table, index) == kFieldTypeInkLevels)
                value = std::string(1, char(kept.size())) + kept;
            else
                value = "\xEF\xBB\xBF" + kept;
            found = VDBSelectByFieldValue(table, index, value.c_str(), true);
        }
        m_records->SetSortedView(found ? VDBArraySetRef(new fbl::ArraySet(*found)) : SetOf({}));
        if (!HasNoMatches())
            SelectFirstSwatch();
    } else {
        ResetVisibleSet();
    }
    m_anchor = -1;
    Tell(kVisibleSetChanged, m_records);
    // Only SearchTick asks for this message, and it is sent only while this grid is the target.
    if (tellNoMatches && any && HasNoMatches() && IsTarget(this))
        Tell(kNoTextMatches, nullptr);
    ShowFromStart();
    return true;
}

void ColorLibraryViewContainerPane::SearchTick()
{
    // The library may have gone while the timer was waiting. Cancelling here stops the ticks,
    // which would otherwise go on with nothing to search.
    if (!m_records || !Table()) {
        CancelTextSearch();
        return;
    }
    // The timer goes on ticking during a search, so a tick delivered from inside ShowTextMatches
    // returns here instead of nesting a second search.
    if (m_searchRunning)
        return;
    // The search takes the latest text: only a text that comes while it runs asks for
    // one more.
    m_searchAgain = false;
    // An exception also ends the timer; left running, it would repeat the failing search every 100
    // ms.
    try {
        ScopedFlag running(m_searchRunning);
        ShowTextMatches(m_searchText, true);
    } catch (const std::exception&) {
        // The grid keeps what it showed.
        CancelTextSearch();
        return;
    }
    // The flag was cleared just before the search, so it is set here only if ScheduleTextSearch
    // was called during the run. Leaving the timer alive gives that text its own tick.
    if (m_searchAgain) {
        // One more run for the text that came during this one; the timer goes on.
        m_searchAgain = false;
        return;
    }
    CancelTextSearch();
}

// Searches at once, without the timer and without reporting missing matches. The text is not
// stored in m_searchText.
void ColorLibraryViewContainerPane::SearchText(const char* text)
{
    try {
        ShowTextMatches(text, false);
    } catch (const std::exception&) {
    }
}

// --- Colour ---------------------------------------------------------------------------

void ColorLibraryViewContainerPane::SetFindColor(const float color[4], int16_t space, const char* profile)
{
    if (!color)
        return;
    // All four values are copied before the conversion, which works in place, so a four-channel
    // colour arrives whole. The profile matters only when a conversion is needed.
    std::copy(color, color + 4, m_findColor);
    if (space != kLabSpace) {
        ColorConversionArgs args(space, kLabSpace);
        args.m_sourceProfile = profile;
        StConvertColorFloat(m_findColor, args);
    }
    m_findSpace = kLabSpace;
}

void ColorLibraryViewContainerPane::SearchForColor(const float* lab)
{
    const VDBTableRef table = Table();
    if (!table)
        return;
    if (lab) {
        // The same colour given again starts no new search, but the listeners are still told and
        // the grid still scrolls to its start.
        const bool differs = m_findSpace != kLabSpace || lab[0] != m_findColor[0] ||
                             lab[1] != m_findColor[1] || lab[2] != m_findColor[2];
        if (differs) {
            // Only three values are compared but four are copied, so lab must point to at least
            // four floats.
            std::copy(lab, lab + 4, m_findColor);
            m_findSpace = kLabSpace;
            ShowNearestColors();
        }
    } else if (m_findSpace != -1) {
        // A find space of -1 means that no colour criterion is set, so a second null call skips
        // the reset.
        m_findSpace = -1;
        ResetVisibleSet();
    }
    Tell(kVisibleSetChanged, m_records);
    ShowFromStart();
}

void ColorLibraryViewContainerPane::ShowNearestColors()
{
    const VDBTableRef table = Table();
    ResetVisibleSet();
    // The selection has to be read before the new view is set, because the selection marks are
    // cleared and set again below.
    const VDBArraySetRef selected = GetSelectedRecords();
    char profile[257] = {};
    VDBGetLibraryProfileName(table, profile, sizeof profile);
    const NColor reference(kLabSpace, 3, m_findColor);
    const int32_t formula = ColorationsProcessSettings::Module().GetColorDeltaFormula();
    const std::vector<fbl::REC_ID> nearest =
        m_searchField > 0 && m_searchField <= 0xFFFF
            ? VDBFindNearestColors(table, static_cast<uint16_t>(m_searchField), profile, reference, formula)
            : std::vector<fbl::REC_ID>();
    m_records->SetSortedView(SetOf(nearest));
    // The selection the user had is kept where it is still shown.
    m_records->Unmark(CContainerMarked::kAllEntries, CContainerMarked::kSelected);
    for (const fbl::REC_ID id : selected->Ids())
        m_records->MarkRecord(id, CContainerMarked::kSelected);
    // A colour search without a result goes back to the reset set, whereas a text search without a
    // result leaves the grid empty.
    if (nearest.empty())
        ResetVisibleSet();
    else
        SelectFirstSwatch();
}

// --- Sort -----------------------------------------------------------------------------

void ColorLibraryViewContainerPane::SortByField(int32_t field)
{
    const VDBTableRef table = Table();
    if (!table)
        return;
    // Valid fields run from 1 to the field count. Any other number is no error: it skips both
    // sorts and ends in the table's own order.
    const bool known = field >= 1 && field <= int32_t{table->get_FieldCount()};
    const auto index = static_cast<uint16_t>(known ? field : 0);
    const VDBFieldRef fieldRef = known ? VDBGetFieldAt(table, index) : VDBFieldRef();
    VDBArraySetRef sorted;
    // Starts as a non-zero code, so that success has to come from a sort that really ran.
    int16_t result = -50;
    if (known && IsColorOrGradientType(VDBGetFieldType(table, index))) {
        int32_t method = m_colorSortChoice;
        // Leaving the dialog without OK keeps the view and the remembered method as they were, and
        // no listener is told.
        if (RunSortColorsDialog(sADMItem.GetPluginRef(m_item), method) != kSortColorsOk) {
            SetTarget(this);
            return;
        }
        m_colorSortChoice = method;
        Busy(true);
        // The exception is caught before Busy(false), so the busy state ends after a failed sort
        // too.
        try {
            result = VDBSortColors(sorted, table, fieldRef, static_cast<uint8_t>(method));
        } catch (const std::exception&) {
            result = -108;
        }
        Busy(false);
    } else if (known) {
        Busy(true);
        try {
            result = VDBSortRecords(sorted, table, fieldRef, nullptr);
        } catch (const std::exception&) {
            result = -108;
        }
        Busy(false);
    }
    // Both are needed: a zero result without a set also falls back to the table's order.
    if (result == 0 && sorted) {
        m_records->SetSortedView(sorted);
    } else {
        // A failed sort shows the table's own order.
        std::vector<fbl::REC_ID> all;
        try {
            if (const auto every = table->SelectAllRecords())
                all = every->Ids();
        } catch (const std::exception&) {
        }
        m_records->SetSortedView(SetOf(all));
    }
    Tell(kCountsChanged, nullptr);
    Tell(kVisibleSetChanged, m_records);
    UpdateScrollBars();
    Redraw();
    SetTarget(this);
}
