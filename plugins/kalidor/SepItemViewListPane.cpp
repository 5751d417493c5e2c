#include "plugins/kalidor/SepItemViewListPane.h"

#include "framework/cms/separation/CSepFilterCMY.h"
#include "framework/cms/separation/CSepFilterChannel.h"
#include "framework/cms/separation/CSepFilterColorIndexed.h"
#include "framework/cms/separation/CSepFilterHSB.h"
#include "framework/cms/separation/CSepFilterHSL.h"
#include "framework/cms/separation/CSepFilterK.h"
#include "framework/cms/separation/CSepFilterLAB.h"
#include "framework/cms/separation/CSepFilterSeparation.h"
#include "framework/cms/separation/CSepFilterW.h"
#include "framework/cms/separation/CSeparation.h"
#include "framework/cms/separation/CSeparationFilter.h"
#include "framework/cms/separation/CSeparationItem.h"
#include "framework/cms/separation/SepFilterFactory.h"
#include "framework/host/ADMSuiteObjects.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/SeparationNames.h"
#include "plugins/kalidor/SeparationUndoStep.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <wx/control.h>
#include <wx/dialog.h>

namespace {

using Msg = KalidorMessages;
using UndoStep = SeparationUndoStep<CSeparation>;

constexpr int32_t kSel = CContainerMarked::kSelected;

constexpr int32_t kDeleteQuestion = 16005;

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

} // namespace

SepItemViewListPane::SepItemViewListPane(wxControl* item, CMemoryController* controller, CLayout* layout,
                                         CLayoutFillData* fill,
                                         const std::array<std::string, kKindNameCount>& kindNames,
                                         std::string copyWord)
    : SeparationEditorListPane(item, controller, nullptr, layout, fill, ListMenu::Filter,
                               {Msg::kFilterScrollFirst, Msg::kFilterCurrent, Msg::kFilterEditRequest,
                                Msg::kFilterCellEdited, Msg::kFilterChecked, Msg::kFilterUnchecked}),
      m_filters(nullptr), m_kindNames(kindNames), m_copyWord(std::move(copyWord))
{
    // The filter wrapper is a member: it exists only once the base is built.
    SetModel(&m_filters);
}

SepItemViewListPane::~SepItemViewListPane() = default;

CSeparation* SepItemViewListPane::Separation() const
{
    return m_shown ? m_shown->GetSeparation() : nullptr;
}

CSeparationFilter* SepItemViewListPane::FilterAt(int32_t row) const
{
    return m_shown && row >= 0 ? m_shown->GetFilter(row) : nullptr;
}

void SepItemViewListPane::Show(CSeparationItem* item)
{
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
    Quietly(Msg::kFilterCurrent, filter);
}

void SepItemViewListPane::BroadcastCellMoved(int32_t)
{
    NotifySelection();
    Quietly(Msg::kFilterCommand, nullptr);
    UpdateScrollBars();
    Redraw();
}

void SepItemViewListPane::BroadcastChecked(int32_t row)
{
    if (CSeparationFilter* filter = FilterAt(row)) {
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
        filter->SetName(record.value.text);
        Redraw();
    }
}

void SepItemViewListPane::SelectLastRow()
{
    const int32_t last = m_filters.GetCount() - 1;
    m_filters.Unmark(CContainerMarked::kAllEntries, kSel);
    if (last >= 0) {
        m_filters.Mark(last, kSel);
        if (CSeparationFilter* filter = FilterAt(last); filter && !filter->IsEnabled())
            BroadcastChecked(last);
    }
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
    const std::string& kind = m_kindNames[size_t(std::clamp(kindIndex, 0, kKindNameCount - 1))];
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
        return !m_clipboard.empty();
    default:
        return true;
    }
}

void SepItemViewListPane::RunCommand(int32_t command)
{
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
        if (command >= kAddLab && command <= kAddIndexed)
            Add(command);
        break;
    }
}

void SepItemViewListPane::Duplicate()
{
    UndoStep step(Separation(), false);
    std::vector<CSeparationFilter*> sources;
    for (int32_t r = m_filters.FirstMarked(kSel); r != -1; r = m_filters.NextMarked(r, kSel))
        sources.push_back(FilterAt(r));
    bool copied = false;
    for (CSeparationFilter* source : sources) {
        const std::string name = MakeCopyName(source->Name());
        if (CSeparationFilter* copy = m_shown->AddFilterCopy(source)) {
            m_filters.Unmark(m_filters.GetCount() - 1, kSel);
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
            Quietly(Msg::kFilterDeleting, nullptr);
            m_shown->RemoveFilter(filter);
            delete filter;
        }
    });
}

void SepItemViewListPane::Copy()
{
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
    for (const auto& filter : m_clipboard)
        m_shown->AddFilterCopy(filter.get());
    // A pasted separation-driven filter may point at this item or a later one.
    Separation()->ResetForwardSeparationLinks();
    step.Commit();
    SelectLastRow();
}

void SepItemViewListPane::Move(int32_t command)
{
    static constexpr RowMove kMoves[] = {RowMove::ToStart, RowMove::Up, RowMove::Down, RowMove::ToEnd};
    MoveSelected(kMoves[command - kToStart]);
}

void SepItemViewListPane::Add(int32_t command)
{
    const AddedKind& kind = kAdded[command - kAddLab];
    UndoStep step(Separation(), true);
    CSeparationFilter* filter = m_shown->AddNewFilter(kind.tag);
    if (!filter)
        return;
    filter->SetName(MakeNewFilterName(kind.nameIndex).c_str());
    step.Commit();
    SelectLastRow();
}

// --- messages and keys --------------------------------------------------------------

void SepItemViewListPane::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case Msg::kSepCurrentItem:
        Show(static_cast<CSeparationItem*>(parameter));
        // Passed on: the new-filter button enables itself on it.
        Quietly(Msg::kSepCurrentItem, parameter);
        break;
    case Msg::kFilterCommand:
        if (parameter)
            RunCommand(*static_cast<const int32_t*>(parameter));
        break;
    case Msg::kFilterSelectRow:
    case Msg::kFilterChecked:
        if (parameter && m_shown) {
            const int32_t row = *static_cast<const int32_t*>(parameter);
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
    default:
        ViewContainerCheckPaneDD::ListenToMessage(message, parameter);
        break;
    }
}

bool SepItemViewListPane::ObeyCommand(uint32_t command, void* parameter)
{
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
    if ((key == kUpKey || key == kDownKey) && (modifiers & kAlt)) {
        if (modifiers & kCtrl) {
            RunCommandQuietly(key == kUpKey ? kUp : kDown);
            return true;
        }
        const int32_t count = m_filters.GetCount();
        const int32_t first = m_filters.FirstMarked(kSel);
        int32_t row = 0;
        if (first != -1)
            row = key == kUpKey ? (first == 0 ? count - 1 : first - 1) : first + 1;
        if (count == 0 || row >= count)
            return true;
        SelectOnly(row);
        return true;
    }
    return CCommander::ObeyCommand(command, parameter);
}
