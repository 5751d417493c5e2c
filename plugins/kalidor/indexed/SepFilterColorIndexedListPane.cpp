/*
 * Connects a palette grid to the indexed-colour filter being edited and runs the blinking cell. A
 * current-filter message sets the filter, its colour list and the undo target, then lets the
 * derived list build its marks. Eyedropper presses and drags are matched to the nearest palette
 * row and handed to SampleAtRow, whose overrides may start a blink; the release ends it. Palette
 * rows and filter colours are different objects, so they are matched by colour value and not by
 * pointer or index.
 */
#include "plugins/kalidor/indexed/SepFilterColorIndexedListPane.h"

#include "framework/colorfilters/CColorIndexed.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/preview/EyedropperSample.h"
#include "framework/separation/CColorIndexedMarked.h"
#include "framework/separation/CSepFilterColorIndexed.h"
#include "framework/separation/CSeparation.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/filterpanes/SepFilterValue.h"

#include <cstring>

using Msg = KalidorMessages;

// The bytes 10, 20, 30, 0 and 10, 20, 30, 255 count as the same colour, because the comparison
// stops after three.
bool SameColor(const CColorIndexedItem& a, const CColorIndexedItem& b)
{
    uint8_t x[4], y[4];
    a.GetColorBytes(x);
    b.GetColorBytes(y);
    return std::memcmp(x, y, 3) == 0;
}

SepFilterColorIndexedListPane::SepFilterColorIndexedListPane(wxControl* item, CMemoryController* controller,
                                                             CColorIndexedMarked* model, CLayout* layout,
                                                             CLayoutFillData* filler, void* userData)
    : ViewContainerPaneDD(item, controller, model, layout, filler, userData), CCommander(controller)
{
    // Components are 16 bits wide: 0x4000 is about a quarter of full intensity, 0xFFFF is full.
    SetGridColor(_t_ADMRGBColor{0x4000, 0x4000, 0x4000});
    SetCellColor(_t_ADMRGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    SetSelectionColor(_t_ADMRGBColor{0xAFC8, 0xAFC8, 0xAFC8});
    SetEditingAllowed(false);
}

// If a cell is blinking, its highlight is cleared through the stored entry, so the palette must
// still exist at this point.
SepFilterColorIndexedListPane::~SepFilterColorIndexedListPane()
{
    // No tick may reach a list that is gone.
    AbortBlinkTimer();
}

CColorIndexed* SepFilterColorIndexedListPane::GetPalette() const
{
    // The cast is unchecked: the model's container must be a CColorIndexed.
    return m_model ? static_cast<CColorIndexed*>(m_model->GetContainer()) : nullptr;
}

CColorIndexedItem* SepFilterColorIndexedListPane::EntryAt(int32_t row) const
{
    CColorIndexed* palette = GetPalette();
    // Screens out negative rows such as the -1 used for no row; the upper bound is left to
    // GetItemAt.
    return palette && row >= 0 ? palette->GetItemAt(row) : nullptr;
}

CColorIndexedItem* SepFilterColorIndexedListPane::FilterColorLike(const CColorIndexedItem& entry) const
{
    if (!m_filterColors)
        return nullptr;
    // The first match in list order is the one returned.
    for (int32_t i = 0; i < m_filterColors->GetCount(); ++i)
        if (CColorIndexedItem* color = m_filterColors->GetItemAt(i); color && SameColor(*color, entry))
            return color;
    return nullptr;
}

// Only adds marks. A caller that needs stale ones gone must unmark them before calling.
void SepFilterColorIndexedListPane::MarkRowsLike(const CColorIndexedItem& entry, int32_t mark, bool firstOnly)
{
    CColorIndexed* palette = GetPalette();
    for (int32_t row = 0; palette && row < palette->GetCount(); ++row)
        if (CColorIndexedItem* e = palette->GetItemAt(row); e && SameColor(*e, entry)) {
            m_model->Mark(row, mark);
            if (firstOnly)
                return;
        }
}

void SepFilterColorIndexedListPane::BroadcastFilterColors()
{
    Quietly(Msg::kIndexedColors, m_filterColors);
}

void SepFilterColorIndexedListPane::Redraw()
{
    sADMItem.Invalidate(m_item);
}

void SepFilterColorIndexedListPane::Draw(NDrawer* drawer)
{
    // Drawing fills cells from the palette; nothing said meanwhile may change it.
    const bool was = listening;
    listening = false;
    ViewContainerPaneDD::Draw(drawer);
    listening = was;
}

void SepFilterColorIndexedListPane::BroadcastItemEdit(ViewCellRecord&) {}

void SepFilterColorIndexedListPane::BroadcastCellChanged(ViewCellRecord&) {}

void SepFilterColorIndexedListPane::SetFilter(CSeparationFilter* filter)
{
    // A blink belongs to the palette as it was; it must not outlive the filter.
    StopBlink();
    m_filter = filter;
    m_undoTarget = OwnerSeparation(filter);
    // Cleared first, so that no filter or one of another kind leaves it null, which the colour
    // actions test. The type check must come before the cast. The undo target is set for a filter
    // of any kind.
    m_filterColors = nullptr;
    if (filter && filter->GetFilterType() == CSepFilterColorIndexed::kType)
        m_filterColors = static_cast<CSepFilterColorIndexed*>(filter)->GetSelectedColors();
}

void SepFilterColorIndexedListPane::Sample(const EyedropperSample& sample)
{
    CColorIndexed* palette = GetPalette();
    if (!m_filterColors || !palette || !sample.values)
        return;
    // Samples come as one byte per channel of the document, which is RGB.
    const int row = NearestPaletteRow(*palette, sample.values[0], sample.values[1], sample.values[2]);
    // A negative row means that no palette entry was found.
    if (row >= 0)
        SampleAtRow(row, sample);
}

void SepFilterColorIndexedListPane::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case Msg::kFilterCurrent:
        SetFilter(static_cast<CSeparationFilter*>(parameter));
        if (m_filterColors)
            NewFilterMarks();
        Redraw();
        break;
    case Msg::kSepCurrentItem:
    case Msg::kSepItemColor:
        Redraw();
        break;
    // Drags are sampled like presses, so the blink follows the pointer from cell to cell.
    case Msg::kImagePickPress:
    case Msg::kImagePickDrag:
        if (parameter)
            Sample(*static_cast<const EyedropperSample*>(parameter));
        break;
    case Msg::kImagePickRelease:
        StopBlink();
        break;
    case Msg::kIndexedColors:
        // The parameter is not used: the overrides read m_filterColors, which must already hold
        // the changed colours.
        FilterColorsChanged();
        break;
    default:
        ViewContainerPaneDD::ListenToMessage(message, parameter);
        break;
    }
}

// --- blinking -----------------------------------------------------------------------

void SepFilterColorIndexedListPane::StartBlink(int32_t row)
{
    CColorIndexedItem* entry = EntryAt(row);
    if (!entry)
        return;
    // Repeated samples of one cell during a drag must not restart its rhythm.
    if (m_blinkTimer && row == m_blinkRow)
        return;
    // Moving to another row keeps the running timer, but the old entry has to lose its highlight
    // or it would stay lit.
    if (m_blinkTimer) {
        if (m_blinkEntry)
            m_blinkEntry->SetHighlight(0);
        Redraw();
    } else {
        m_blinkTimer = sADMItem.CreateTimer(m_item, kBlinkMilliseconds, 0, &BlinkTimerFired, nullptr);
    }
    m_blinkRow = row;
    m_blinkEntry = entry;
    m_blinkEntry->SetHighlight(1);
    // The cell is lit at once; the tick at count 0 turns it off after 250 ms and the tick at count
    // 1 turns it on again.
    m_blinkCount = 0;
    Redraw();
}

void SepFilterColorIndexedListPane::StopBlink()
{
    if (!m_blinkTimer)
        return;
    AbortBlinkTimer();
    Redraw();
}

// Ends the blink without a redraw, which lets the destructor use it; StopBlink adds the redraw.
void SepFilterColorIndexedListPane::AbortBlinkTimer()
{
    if (!m_blinkTimer)
        return;
    sADMItem.AbortTimer(m_item, m_blinkTimer);
    m_blinkTimer = nullptr;
    if (m_blinkEntry)
        m_blinkEntry->SetHighlight(0);
    m_blinkEntry = nullptr;
    m_blinkRow = -1;
}

int SepFilterColorIndexedListPane::BlinkTimerFired(wxControl* item, wxTimer* timer)
{
    auto* pane = dynamic_cast<SepFilterColorIndexedListPane*>(ContainerOf(item));
    // A tick from a timer that is no longer the pane's current one is ignored, as is one that
    // arrives when no entry is blinking.
    if (!pane || pane->m_blinkTimer != timer || !pane->m_blinkEntry)
        return 1;
    pane->m_blinkEntry->SetHighlight(uint8_t(pane->m_blinkCount & 1));
    ++pane->m_blinkCount;
    pane->Redraw();
    return 1;
}
