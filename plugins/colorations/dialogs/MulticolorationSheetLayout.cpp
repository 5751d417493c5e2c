/*
 * Works out the sheet's grid from the settings and pushes the result into the card position by
 * position. cellColorations holds the choice of coloration and survives a rebuild, while frames
 * and sample positions are computed afresh at each call. The card needs its cells first, from
 * AssignColorationsToCells; FitSamplesScale then has to run before PlaceSamples, which uses the
 * scale left in effectiveSampleScale. Frames are in points, but design origins and the fitting of
 * samples use whole pixels.
 */
#include "plugins/colorations/dialogs/MulticolorationSheetLayout.h"

#include "framework/extensions/NColorationMarked.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/NLine.h"

#include <algorithm>

namespace {

constexpr bool kAcross = true;
constexpr bool kDown = false;

// A length in whole pixels at the record's resolution; a length stored in pixels is
// rounded too, and one outside the 32-bit range gives INT32_MIN rather than a wrapped size.
int32_t WholePixels(const MulticolorationSheetSettings& s, double value, int32_t unit, bool across)
{
    return RoundToInt(s.ConvertAtRecord(value, unit, kLengthPixels, across));
}

bool IsDisabled(const NColorationItem* item)
{
    NString method;
    return item != nullptr && item->GetString("Method", method) &&
           NColorationItem::ParseChannelMethod(method.GetStdString()) == NColorationItem::kMethodDisable;
}

} // namespace

MulticolorationSheetLayout::MulticolorationSheetLayout(MulticolorationSheetSettings& settings)
    : m_settings(settings)
{
}

MulticolorationSheetLayout::~MulticolorationSheetLayout() = default;

// At least 1, because LayoutCells and PlaceSamples divide by the column count; a stored 0 gives
// one column.
int32_t MulticolorationSheetLayout::Columns() const
{
    return std::clamp(m_settings.samplesH, 1, kSheetMaxCellsAcross);
}

int32_t MulticolorationSheetLayout::Rows() const
{
    return std::clamp(m_settings.samplesV, 1, kSheetMaxCellsDown);
}

// Each side is converted along its own axis and swapped afterwards: a horizontal sheet stored as
// 500 by 700 points is 700 across and 500 down.
void MulticolorationSheetLayout::PageInPoints(double& across, double& down) const
{
    const MulticolorationSheetSettings& s = m_settings;
    const double w = s.ConvertAtRecord(s.widthSize, s.widthUnits, kLengthPoints, kAcross);
    const double h = s.ConvertAtRecord(s.heightSize, s.heightUnits, kLengthPoints, kDown);
    across = s.horizontal ? h : w;
    down = s.horizontal ? w : h;
}

void MulticolorationSheetLayout::SampleAreaInPoints(double& sw, double& sh, double& gapH, double& gapV) const
{
    const MulticolorationSheetSettings& s = m_settings;
    sw = s.ConvertAtRecord(s.sampleWidthSize, s.sampleWidthUnits, kLengthPoints, kAcross);
    sh = s.ConvertAtRecord(s.sampleHeightSize, s.sampleHeightUnits, kLengthPoints, kDown);
    gapH = s.ConvertAtRecord(s.separationHSize, s.separationHUnits, kLengthPoints, kAcross);
    gapV = s.ConvertAtRecord(s.separationVSize, s.separationVUnits, kLengthPoints, kDown);
}

// Brings cellColorations to the grid's length, then rebuilds the card from it, so both end with
// the same positions. The list is completed even without a card, and the listener is told last,
// when the new cells are in place.
void MulticolorationSheetLayout::AssignColorationsToCells(const std::vector<int32_t>& selected, int32_t total,
                                                          bool reattach)
{
    if (m_card)
        m_card->RemoveAllCells();
    // At most 100 x 100 positions whatever the record says.
    const size_t count = size_t(Columns()) * size_t(Rows());
    // 64 bits: n + 1 never wraps, whatever index a list holds.
    int64_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        // A kept empty cell leaves the running index alone, so numbering goes on from the last
        // kept coloration: {5, -1} with nothing selected and a total of 10 continues with 6, 7.
        if (i < cellColorations.size()) {
            if (cellColorations[i] != -1)
                n = cellColorations[i];
            continue;
        }
        // The selection is read at the cell's own position: with {4, 7} selected and a total of 9,
        // four new cells get 4, 7, 8 and -1.
        n = i < selected.size() ? int64_t(selected[i]) : n + 1;
        cellColorations.push_back(n >= 0 && n < total ? int32_t(n) : -1);
    }
    // Only a grid that shrank changes the list here, and the entries cut off do not come back when
    // it grows again.
    cellColorations.resize(count);
    if (m_card)
        for (const int32_t coloration : cellColorations)
            m_card->AddCellPair(coloration);
    if (reattach && m_card)
        m_card->AttachToView();
    if (m_listener) {
        m_listener->UpdateOutputMode();
        m_listener->UpdateOutputPopup();
    }
}

void MulticolorationSheetLayout::StoreCellColorations()
{
    if (!m_card)
        return;
    const int32_t cells = m_card->CountCellPairs();
    for (int32_t i = 0; i < cells && size_t(i) < cellColorations.size(); ++i)
        cellColorations[size_t(i)] = m_card->GetCellColoration(i);
}

// Changes the card first and reads it back at the end, so cellColorations follows. A position
// outside the card's cells changes nothing.
void MulticolorationSheetLayout::FillCells(int32_t position, int32_t entry, int32_t total)
{
    if (!m_card)
        return;
    const int32_t cells = m_card->CountCellPairs();
    if (position < 0 || position >= cells)
        return;
    if (entry == 0) {
        m_card->SetCellColoration(position, -1);
    } else {
        // Entry 4 at position 1 of four cells with a total of 3 starts at k = 2: cell 1 gets 2,
        // cells 2 and 3 get -1. With 64 bits neither the subtraction nor the counting can
        // overflow.
        int64_t k = int64_t(entry) - 2;
        for (int32_t i = position; i < cells; ++i, ++k)
            m_card->SetCellColoration(i, k >= 0 && k < total ? int32_t(k) : -1);
    }
    StoreCellColorations();
}

void MulticolorationSheetLayout::LayoutCells()
{
    if (!m_card)
        return;
    const MulticolorationSheetSettings& s = m_settings;
    double sw = 0, sh = 0, gapH = 0, gapV = 0;
    SampleAreaInPoints(sw, sh, gapH, gapV);
    double across = 0, down = 0;
    PageInPoints(across, down);
    const int32_t columns = Columns();
    const int32_t rows = Rows();
    const bool toEdges =
        (s.sampleSizeMode == kSampleSizeRealSize || s.sampleSizeMode == kSampleSizeWholeRepeat) &&
        s.sampleFilled;
    const int32_t originH = WholePixels(s, s.sampleOriginHPos, s.sampleOriginHUnits, kAcross);
    const int32_t originV = WholePixels(s, s.sampleOriginVPos, s.sampleOriginVUnits, kDown);
    const int32_t cells = m_card->CountCellPairs();
    for (int32_t i = 0; i < cells; ++i) {
        const int32_t k = i % columns;
        const int32_t r = i / columns;
        double width = sw;
        double height = sh;
        // The last column takes what the others leave: on a page 600 points across, three columns
        // of 180 with gaps of 12 leave 600 - 2 * 192 = 216, so it starts at 384 and ends at 600.
        if (toEdges && k == columns - 1)
            width = across - (columns - 1) * (sw + gapH);
        if (toEdges && r == rows - 1)
            height = down - (rows - 1) * (sh + gapV);
        m_card->SetCellFrame(i, (sw + gapH) * k, (sh + gapV) * r, width, height);
        m_card->SetCellResolution(i, s.documentInfo.resolution);
        m_card->SetCellDesign(i, originH, originV, s.sampleScale);
    }
}

// Finds one scale for the whole sheet by comparing the largest samples with the sample area.
// Arrangement and flags are set before a cell is measured, so the size read belongs to the layout
// that will be drawn.
void MulticolorationSheetLayout::FitSamplesScale()
{
    const MulticolorationSheetSettings& s = m_settings;
    const double record = s.RecordResolution();
    const double w = WholePixels(s, s.sampleWidthSize, s.sampleWidthUnits, kAcross);
    const double h = WholePixels(s, s.sampleHeightSize, s.sampleHeightUnits, kDown);
    // Starting at 1 pixel keeps the divisions below from meeting a zero, also when there is no
    // card or the samples are empty.
    int32_t widest = 1;
    int32_t tallest = 1;
    const int32_t cells = m_card ? m_card->CountCellPairs() : 0;
    for (int32_t i = 0; i < cells; ++i) {
        if (s.position == 1 || s.position == 2)
            m_card->SetSamplesArrangement(i, SheetCard::Arrangement::kRow);
        else if (s.position == 3 || s.position == 4)
            m_card->SetSamplesArrangement(i, SheetCard::Arrangement::kColumn);
        m_card->SetSamplesFlags(i, s.compactSamples != 0, s.backOutOfSamples != 0);
        m_card->SetSamplesResolution(i, s.documentInfo.resolution);
        const double kept = m_card->GetSamplesScale(i);
        // The size is answered at the current scale, so it is measured at 1 and the old scale put
        // back; otherwise an earlier reduction would enter the new fit.
        m_card->SetSamplesScale(i, 1);
        int32_t cellW = 0;
        int32_t cellH = 0;
        m_card->GetSamplesPixelSize(i, record, cellW, cellH);
        m_card->SetSamplesScale(i, kept);
        widest = std::max(widest, cellW);
        tallest = std::max(tallest, cellH);
    }
    widthFit = w / widest;
    heightFit = h / tallest;
    // Only the direction the strip runs in can reduce the scale. In position 1, samples 400 pixels
    // wide in an area of 300 give a fit of 0.75, which replaces a requested 1 but not a requested
    // 0.5.
    effectiveSampleScale = s.scale;
    if ((s.position == 1 || s.position == 2) && widthFit < s.scale)
        effectiveSampleScale = widthFit;
    if ((s.position == 3 || s.position == 4) && heightFit < s.scale)
        effectiveSampleScale = heightFit;
}

// An exact comparison is enough, because FitSamplesScale copies the requested scale unless it
// reduces it. After a change of the setting the answer holds only once that method has run again.
bool MulticolorationSheetLayout::SamplesScaleReduced() const
{
    return effectiveSampleScale != m_settings.scale;
}

void MulticolorationSheetLayout::PlaceSamples()
{
    if (!m_card)
        return;
    const MulticolorationSheetSettings& s = m_settings;
    double sw = 0, sh = 0, gapH = 0, gapV = 0;
    SampleAreaInPoints(sw, sh, gapH, gapV);
    const int32_t columns = Columns();
    const int32_t cells = m_card->CountCellPairs();
    for (int32_t i = 0; i < cells; ++i) {
        // Must come before the size is read: GetSamplesSize answers at the current scale, and the
        // alignment below needs the size as drawn.
        m_card->SetSamplesScale(i, effectiveSampleScale);
        double b = 0;
        double c = 0;
        m_card->GetSamplesSize(i, b, c);
        const double t = (sh + gapV) * (i / columns);
        const double l = (sw + gapH) * (i % columns);
        // Along a top or bottom strip the justification moves the samples across, along a
        // left or right strip down; a value outside leaves that coordinate as it is.
        const auto along = [&](double start, double room, double size, auto set) {
            switch (s.justification) {
            case 1:
                set(start);
                break;
            // Half the spare room goes in front: a room of 180 and a size of 100 start 40 in.
            // Samples larger than the room stick out equally at both ends.
            case 2:
                set(start + (room - size) / 2);
                break;
            case 3:
                set(start + room - size);
                break;
            default:
                break;
            }
        };
        const auto left = [this, i](double value) { m_card->SetSamplesLeft(i, value); };
        const auto top = [this, i](double value) { m_card->SetSamplesTop(i, value); };
        switch (s.position) {
        case 1:
            top(t);
            along(l, sw, b, left);
            break;
        case 2:
            top(t + sh - c);
            along(l, sw, b, left);
            break;
        case 3:
            left(l);
            along(t, sh, c, top);
            break;
        case 4:
            left(l + sw - b);
            along(t, sh, c, top);
            break;
        default:
            break;
        }
    }
}

void MulticolorationSheetLayout::UpdatePreviewPage()
{
    if (!m_preview)
        return;
    const MulticolorationSheetSettings& s = m_settings;
    const int32_t w = WholePixels(s, s.widthSize, s.widthUnits, kAcross);
    const int32_t h = WholePixels(s, s.heightSize, s.heightUnits, kDown);
    m_preview->SetPreviewPage(s.horizontal ? h : w, s.horizontal ? w : h, s.RecordResolution());
}

// The earlier records are destroyed first, so pointers taken from SampleMarks before this call
// must not be used after it.
void MulticolorationSheetLayout::BuildSampleMarks(CMemoryController* controller,
                                                  const NColorations& colorations)
{
    m_marks.clear();
    for (size_t n = 0; n < colorations.GetColorationCount(); ++n) {
        NColoration* coloration = colorations.GetColorationAt(static_cast<int32_t>(n));
        auto marked = std::make_unique<NColorationCommonMarked>(controller, coloration);
        const int32_t items = marked->GetCount();
        for (int32_t i = 0; i < items; ++i) {
            // Every item is either marked or unmarked, so the outcome does not depend on the marks
            // a new record starts with.
            if (IsDisabled(coloration ? coloration->GetItemAt(i) : nullptr))
                marked->Mark(i, NColorationMarked::kSwitchedOff);
            else
                marked->Unmark(i, NColorationMarked::kSwitchedOff);
        }
        m_marks.push_back(std::move(marked));
    }
}
