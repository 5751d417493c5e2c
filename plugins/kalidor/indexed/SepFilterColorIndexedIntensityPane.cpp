/*
 * Turns slider messages, row selection and navigation keys into changes of the palette's
 * intensities. A percentage reaches the selected rows through ListenToMessage and
 * SetSelectedIntensity, which also writes it to the filter colour matching each row. Item level
 * and filter intensity go to the whole palette through SetEveryEntry instead. Both routes bracket
 * their writes with an undo step on the separation that owns the filter. The rows being edited and
 * the rows showing filter colours are separate marks in one model, so each can be rebuilt without
 * disturbing the other.
 */
#include "plugins/kalidor/indexed/SepFilterColorIndexedIntensityPane.h"

#include "framework/colorfilters/CColorIndexed.h"
#include "framework/separation/CColorIndexedMarked.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/MarkedRowMoves.h"
#include "plugins/kalidor/SeparationUndoStep.h"
#include "plugins/kalidor/filterpanes/SepFilterValue.h"

#include <algorithm>

using Msg = KalidorMessages;

namespace {
constexpr int32_t kEditMark = CContainerMarked::kSelected;
constexpr int32_t kColorMark = CContainerMarked::kEnabled;
// Modifier bits, tested in the low half of the command word.
constexpr int32_t kShift = 0x20;
constexpr int32_t kAlt = 0x80;

// Key codes, compared with the high half of the command word.
constexpr uint16_t kHomeKey = 4;
constexpr uint16_t kEndKey = 5;
constexpr uint16_t kPageUpKey = 6;
constexpr uint16_t kPageDownKey = 7;
constexpr uint16_t kUpKey = 30;
constexpr uint16_t kDownKey = 31;
} // namespace

SepFilterColorIndexedIntensityPane::SepFilterColorIndexedIntensityPane(
    wxControl* item, CMemoryController* controller, CColorIndexedMarked* model, CLayout* layout,
    CLayoutFillData* filler, void* userData)
    : SepFilterColorIndexedListPane(item, controller, model, layout, filler, userData)
{
    // Several colours take one intensity together.
    SetSingleSelection(false);
}

void SepFilterColorIndexedIntensityPane::BroadcastCellSelected(int32_t row)
{
    if (CColorIndexedItem* entry = EntryAt(row))
        Quietly(Msg::kPaletteRowSelected, entry);
    Redraw();
}

void SepFilterColorIndexedIntensityPane::BroadcastCellDeselected(int32_t)
{
    // The row is ignored because listeners get the number of rows still selected. They get the
    // address of a local, so they must read it during the call.
    int32_t count = m_model->CountMarked(kEditMark);
    Quietly(Msg::kPaletteSelectionCount, &count);
    Redraw();
}

void SepFilterColorIndexedIntensityPane::SyncMarks()
{
    // MarkRowsLike only adds marks, so old ones are cleared first; without a colour list none come
    // back.
    m_model->Unmark(CContainerMarked::kAllEntries, kColorMark);
    for (int32_t i = 0; m_filterColors && i < m_filterColors->GetCount(); ++i)
        if (CColorIndexedItem* color = m_filterColors->GetItemAt(i))
            MarkRowsLike(*color, kColorMark, true);
}

void SepFilterColorIndexedIntensityPane::Restore()
{
    m_model->Unmark(CContainerMarked::kAllEntries, kEditMark);
    BroadcastCellDeselected(-1);
}

void SepFilterColorIndexedIntensityPane::NewFilterMarks()
{
    // Restore clears just the edit marks and SyncMarks just the colour marks, so a new filter
    // needs both.
    Restore();
    SyncMarks();
}

void SepFilterColorIndexedIntensityPane::FilterColorsChanged()
{
    // The edit selection stays as it is, so the slider keeps its target.
    SyncMarks();
}

void SepFilterColorIndexedIntensityPane::SampleAtRow(int32_t row, const EyedropperSample&)
{
    StartBlink(row);
}

void SepFilterColorIndexedIntensityPane::ResetIntensities()
{
    if (!m_filterColors)
        return;
    // Only the filter's own colours change here; palette entries of the same colour keep their
    // index.
    for (int32_t i = 0; i < m_filterColors->GetCount(); ++i)
        if (CColorIndexedItem* color = m_filterColors->GetItemAt(i))
            color->SetIndexFromLightness();
    BroadcastFilterColors();
    Redraw();
}

void SepFilterColorIndexedIntensityPane::SetSelectedIntensity(int32_t percent)
{
    const int32_t intensity = PaletteIntensityFromPercent(percent);
    SeparationUndoStep<CSeparation> step(m_undoTarget, false);
    bool changed = false;
    // With nothing selected the first row is -1, the loop is skipped and the step finishes as
    // unchanged.
    for (int32_t row = m_model->FirstMarked(kEditMark); row != -1;
         row = m_model->NextMarked(row, kEditMark)) {
        CColorIndexedItem* entry = EntryAt(row);
        if (!entry)
            continue;
        entry->SetIndex(intensity);
        // The palette entry and the filter colour are separate objects, so both take the value.
        // Only a matched filter colour counts as a change for the undo step.
        if (CColorIndexedItem* color = FilterColorLike(*entry)) {
            color->SetIndex(intensity);
            changed = true;
        }
        BroadcastFilterColors();
    }
    step.Finish(changed);
    Redraw();
}

// Runs set on the palette's entries and leaves the filter's colour list alone. Any entry visited
// counts as a change, even if it already had the value; an empty or absent palette finishes the
// step as unchanged.
template <class Set> void SepFilterColorIndexedIntensityPane::SetEveryEntry(Set set)
{
    CColorIndexed* palette = GetPalette();
    SeparationUndoStep<CSeparation> step(m_undoTarget, false);
    bool any = false;
    for (int32_t row = 0; palette && row < palette->GetCount(); ++row)
        if (CColorIndexedItem* entry = palette->GetItemAt(row)) {
            set(*entry);
            any = true;
        }
    step.Finish(any);
    Redraw();
}

void SepFilterColorIndexedIntensityPane::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case Msg::kSepItemLevel:
        if (auto* item = static_cast<CSeparationItem*>(parameter)) {
            // Only the low byte is kept, so the threshold stays within 0 to 255: a contrast of 300
            // would give 44.
            const int32_t level = item->GetContrast() & 0xFF;
            const int32_t step = item->IsPlainInk() ? 255 : 1;
            SetEveryEntry([&](CColorIndexedItem& entry) {
                entry.SetThreshold(level);
                entry.SetStep(step);
            });
        }
        break;
    case Msg::kFilterIntensity:
        if (parameter) {
            const int32_t percent = *static_cast<const int32_t*>(parameter);
            SetEveryEntry([&](CColorIndexedItem& entry) { entry.SetIntensity(percent); });
        }
        break;
    case Msg::kPaletteIntensity:
        if (parameter)
            SetSelectedIntensity(*static_cast<const int32_t*>(parameter));
        break;
    default:
        SepFilterColorIndexedListPane::ListenToMessage(message, parameter);
        break;
    }
}

// --- keys ---------------------------------------------------------------------------

void SepFilterColorIndexedIntensityPane::SelectByKey(int32_t row, bool extend)
{
    // Without extend the new row replaces the selection; with it the row joins those already
    // marked.
    if (!extend)
        m_model->Unmark(CContainerMarked::kAllEntries, kEditMark);
    m_model->Mark(row, kEditMark);
    m_anchor = row;
    BroadcastCellSelected(row);
    MakeCellVisible(row);
    Redraw();
}

bool SepFilterColorIndexedIntensityPane::ObeyCommand(uint32_t command, void*)
{
    // For example, command 0x001E0020 splits into key 30 (up) and modifiers 0x20 (Shift).
    const uint16_t key = uint16_t(command >> 16);
    const int32_t modifiers = int32_t(command & 0xFFFF);
    CColorIndexed* palette = GetPalette();
    const int32_t count = palette ? palette->GetCount() : 0;
    // At least one column, since the line calculations below divide by it.
    const int32_t columns = std::max<int32_t>(1, GetColumns());
    const int32_t firstLine = GetFirstVisibleCell() / columns;
    const int32_t linesPerPage = std::max<int32_t>(1, GetVisibleCellCount() / columns);
    switch (key) {
    case kHomeKey:
        ScrollToCell(0);
        Redraw();
        return true;
    case kEndKey:
        // An empty palette gives -1 here, which the lower bound turns into cell 0.
        ScrollToCell(std::max<int32_t>(0, count - 1));
        Redraw();
        return true;
    case kPageUpKey:
        ScrollToCell(std::max<int32_t>(0, firstLine - linesPerPage) * columns);
        Redraw();
        return true;
    case kPageDownKey:
        ScrollToCell((firstLine + linesPerPage) * columns);
        Redraw();
        return true;
    case kUpKey:
    case kDownKey: {
        // An arrow with Alt is reported as not handled.
        if (modifiers & kAlt)
            return false;
        // Nothing moves past either end.
        const int32_t row = RowBeyondSelection(*m_model, key == kUpKey, count);
        // A negative row means there is nowhere to go; the key still counts as handled.
        if (row >= 0)
            SelectByKey(row, modifiers & kShift);
        return true;
    }
    default:
        return false;
    }
}
