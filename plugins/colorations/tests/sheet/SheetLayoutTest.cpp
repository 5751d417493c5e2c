// The sheet's cells on a card that records what it is told: which coloration each cell
// shows, where the cells and their samples sit, the samples' scale and the preview page.
#include "framework/extensions/NColorationMarked.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/colorations/dialogs/MulticolorationSheetLayout.h"
#include "plugins/colorations/tests/sheet/SheetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using sheettest::Design;

// Frames and offsets in points come out of divisions by 25.4, so they are compared within this
// absolute tolerance. Values that must be exact, such as rounded pixel origins, use EXPECT_EQ
// instead.
constexpr double kTolerance = 1e-9;

// Does the conversion by hand, 25.4 mm and 72 points to the inch, so the expected values do not
// lean on the layout's own conversion. For example, 50 mm gives about 141.73 points.
double Points(double mm)
{
    return mm / 25.4 * 72;
}

// Keeps what each setter passes in the cell at that index, and answers the getters from the same
// cell. Every index goes through at(), so a layout that addresses a cell the card does not hold
// throws and fails the test.
class FakeCard : public SheetCard
{
public:
    struct Cell
    {
        int32_t coloration = -1;
        // The frame starts at -1, which is no valid position in these tests, so a frame that was
        // never set cannot pass for one at 0.
        double left = -1, top = -1, width = -1, height = -1;
        double resolution = 0;
        int32_t originH = 0, originV = 0;
        double designScale = 0;
        Arrangement arrangement = Arrangement::kRow;
        // The arrangement starts as kRow, so a test needs this flag to tell a kRow that was set
        // from one that was never touched.
        bool arranged = false;
        bool hideInactive = false, hideBackground = false;
        double samplesResolution = 0;
        double samplesScale = 1;
        // The samples at scale 1: in pixels at the record's resolution, and in points.
        int32_t naturalW = 0, naturalH = 0;
        // Independent of naturalW and naturalH: the fake converts nothing between the two. A test
        // fills the pair that the method it exercises reads, pixels for fitting the scale and
        // points for placing.
        double pointsW = 0, pointsH = 0;
        // PlaceSamples is expected to skip an axis when the position or justification is unknown.
        // The -1 here is how a test sees that nothing was written.
        double samplesLeft = -1, samplesTop = -1;
    };

    void RemoveAllCells() override { cells.clear(); }
    void AddCellPair(int32_t coloration) override
    {
        Cell cell;
        cell.coloration = coloration;
        // A new cell starts from the defaults, so refilling the card also wipes frames, scales and
        // sizes left by an earlier case. Tests must therefore set the sample sizes after the
        // colorations are assigned.
        cells.push_back(cell);
    }
    int32_t CountCellPairs() const override { return int32_t(cells.size()); }
    void AttachToView() override { ++attached; }
    int32_t GetCellColoration(int32_t i) const override { return cells.at(size_t(i)).coloration; }
    void SetCellColoration(int32_t i, int32_t coloration) override
    {
        cells.at(size_t(i)).coloration = coloration;
    }
    void SetCellFrame(int32_t i, double left, double top, double width, double height) override
    {
        Cell& c = cells.at(size_t(i));
        c.left = left;
        c.top = top;
        c.width = width;
        c.height = height;
    }
    void SetCellResolution(int32_t i, double resolution) override
    {
        cells.at(size_t(i)).resolution = resolution;
    }
    void SetCellDesign(int32_t i, int32_t originH, int32_t originV, double scale) override
    {
        Cell& c = cells.at(size_t(i));
        c.originH = originH;
        c.originV = originV;
        c.designScale = scale;
    }
    void SetSamplesArrangement(int32_t i, Arrangement arrangement) override
    {
        cells.at(size_t(i)).arrangement = arrangement;
        cells.at(size_t(i)).arranged = true;
    }
    void SetSamplesFlags(int32_t i, bool hideInactive, bool hideBackground) override
    {
        cells.at(size_t(i)).hideInactive = hideInactive;
        cells.at(size_t(i)).hideBackground = hideBackground;
    }
    void SetSamplesResolution(int32_t i, double resolution) override
    {
        cells.at(size_t(i)).samplesResolution = resolution;
    }
    double GetSamplesScale(int32_t i) const override { return cells.at(size_t(i)).samplesScale; }
    void SetSamplesScale(int32_t i, double scale) override { cells.at(size_t(i)).samplesScale = scale; }
    // Answers with the natural size times the cell's current scale, cut to whole pixels. A caller
    // that wants the size at scale 1 has to set the scale to 1 first: 600 pixels at a stored scale
    // of 0.8 would read as 480.
    void GetSamplesPixelSize(int32_t i, double resolution, int32_t& w, int32_t& h) const override
    {
        measuredAt.push_back(resolution);
        const Cell& c = cells.at(size_t(i));
        w = int32_t(c.naturalW * c.samplesScale);
        h = int32_t(c.naturalH * c.samplesScale);
    }
    // As with the pixel size, the current scale is already in the answer: 20 x 10 points at 0.5
    // are returned as 10 x 5.
    void GetSamplesSize(int32_t i, double& w, double& h) const override
    {
        const Cell& c = cells.at(size_t(i));
        w = c.pointsW * c.samplesScale;
        h = c.pointsH * c.samplesScale;
    }
    void SetSamplesLeft(int32_t i, double left) override { cells.at(size_t(i)).samplesLeft = left; }
    void SetSamplesTop(int32_t i, double top) override { cells.at(size_t(i)).samplesTop = top; }

    std::vector<int32_t> Colorations() const
    {
        std::vector<int32_t> out;
        for (const Cell& c : cells)
            out.push_back(c.coloration);
        return out;
    }

    std::vector<Cell> cells;
    int attached = 0;
    // Mutable because GetSamplesPixelSize is const in the interface and still has to log the
    // resolution of each call.
    mutable std::vector<double> measuredAt;
};

// Appends one word for each notification, so a single string comparison checks which calls came,
// how often and in what order.
class RecordingListener : public SheetLayoutListener
{
public:
    void UpdateOutputMode() override { calls += "mode "; }
    void UpdateOutputPopup() override { calls += "popup "; }
    std::string calls;
};

class FakePreview : public SheetPreviewPage
{
public:
    void SetPreviewPage(int32_t w, int32_t h, double r) override
    {
        width = w;
        height = h;
        resolution = r;
    }
    int32_t width = 0, height = 0;
    double resolution = 0;
};

// The tests change settings after the layout was built from it and expect the next call to follow,
// so the layout works on this same object. settings must stay declared before layout, because
// members are initialised in declaration order.
class SheetLayout : public ::testing::Test
{
protected:
    SheetLayout() : settings(Design(300, 300)), layout(settings)
    {
        layout.SetCard(&card);
        layout.SetListener(&listener);
        layout.SetPreview(&preview);
    }

    MulticolorationSheetSettings settings;
    MulticolorationSheetLayout layout;
    FakeCard card;
    RecordingListener listener;
    FakePreview preview;
};

// The list is built from three sources in turn: colorations the cells already had, then the
// selected ones, then a running index that ends at the total. The list and the card must come out
// the same.
TEST_F(SheetLayout, ColorationsGoIntoCellsByTheRunningIndex)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> kept; // cellColorations before
        std::vector<int32_t> selected;
        int32_t total;
        int32_t columns, rows;
        std::vector<int32_t> expected;
    };
    // In the first case, cell 0 takes the selected 3, the next takes 4, and 5 equals the total, so
    // the rest are -1. In the second, the index runs on from the last one taken, 2, and gives 3;
    // running on from the highest, 4, would give 5 and leave the cell empty. With {1, -1} kept,
    // the third cell gets 2, because only the 1 counted.
    const Case cases[] = {
        {"a new grid runs on from the selected one and ends at the set", {}, {3}, 5, 2, 2, {3, 4, -1, -1}},
        {"the selected colorations by position", {}, {4, 0, 2}, 5, 2, 2, {4, 0, 2, 3}},
        {"growing 1 x 2 to 2 x 2 keeps the first two", {2, 3}, {2}, 6, 2, 2, {2, 3, 4, 5}},
        {"an empty cell does not move the running index", {1, -1}, {}, 9, 2, 2, {1, -1, 2, 3}},
        {"a smaller grid cuts the list", {1, 2, 3, 4}, {}, 9, 1, 2, {1, 2}},
        {"a set of none leaves every cell empty", {}, {0}, 0, 3, 1, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.samplesH = c.columns;
        settings.samplesV = c.rows;
        layout.cellColorations = c.kept;
        card.AddCellPair(7); // what the card held before is dropped
        // The listener accumulates, so without this the second case would compare against the
        // words of both.
        listener.calls.clear();
        layout.AssignColorationsToCells(c.selected, c.total);
        EXPECT_EQ(layout.cellColorations, c.expected);
        EXPECT_EQ(card.Colorations(), c.expected);
        EXPECT_EQ(listener.calls, "mode popup ");
    }
    EXPECT_EQ(card.attached, 0);
    // The cases above leave out the third argument and attach nothing. Passing true attaches the
    // card exactly once.
    layout.AssignColorationsToCells({}, 3, true);
    EXPECT_EQ(card.attached, 1) << "re-attached only when asked";
}

// Columns and rows are each held to 1 to 100 on their own before they are multiplied. So -3 x 2
// becomes 1 x 2 and gives two cells, and 100000 x 100000 becomes 100 x 100, which is 10000.
TEST_F(SheetLayout, ADamagedGridNeverGivesMoreThanAHundredByAHundredCells)
{
    // The first element spells out std::tuple so that the type of the braced list can be deduced;
    // the other elements are converted to it.
    for (const auto& [columns, rows, cells] :
         {std::tuple{0, 0, size_t(1)}, {100000, 100000, size_t(10000)}, {-3, 2, size_t(2)}}) {
        SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
        settings.samplesH = columns;
        settings.samplesV = rows;
        layout.cellColorations.clear();
        layout.AssignColorationsToCells({}, 2);
        EXPECT_EQ(layout.cellColorations.size(), cells);
        EXPECT_EQ(card.cells.size(), cells);
    }
}

// Copying back takes the card's values as they are: an emptied cell stays -1 and a coloration may
// appear twice. The assignment gives 0, 1, 2 and the two edits on the card turn that into 0, -1,
// 0.
TEST_F(SheetLayout, StoringTakesEachCellsColorationBack)
{
    settings.samplesH = 3;
    layout.AssignColorationsToCells({0}, 3);
    card.cells[1].coloration = -1;
    card.cells[2].coloration = 0;
    layout.StoreCellColorations();
    EXPECT_EQ(layout.cellColorations, (std::vector<int32_t>{0, -1, 0}));
}

// Entry 0 empties a single cell and entry 1 is a separator, so an entry n from 2 on means
// coloration n - 2. The cells after the filled one count up from it until the set ends.
TEST_F(SheetLayout, FillRunsOnFromACellAndEndsAtTheSet)
{
    struct Case
    {
        const char* what;
        int32_t position, entry;
        std::vector<int32_t> expected;
    };
    // A 2 x 3 grid over a set of 5, cells 0, 1, 2, 3, 4, -1 before each fill.
    const Case cases[] = {
        {"from the third cell with the set's last coloration", 2, 6, {0, 1, 4, -1, -1, -1}},
        {"from the first with the second coloration", 0, 3, {1, 2, 3, 4, -1, -1}},
        {"\"Ninguna\" empties the one cell", 3, 0, {0, 1, 2, -1, 4, -1}},
        {"the separator gives none, then runs on", 4, 1, {0, 1, 2, 3, -1, 0}},
        {"a cell outside the grid changes nothing", 6, 2, {0, 1, 2, 3, 4, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.samplesH = 2;
        settings.samplesV = 3;
        // Kept colorations take precedence when assigning, so the list is emptied to bring each
        // case back to 0, 1, 2, 3, 4, -1.
        layout.cellColorations.clear();
        layout.AssignColorationsToCells({0}, 5);
        layout.FillCells(c.position, c.entry, 5);
        EXPECT_EQ(card.Colorations(), c.expected);
        EXPECT_EQ(layout.cellColorations, c.expected);
    }
}

// Checks that a cell's position is its column or row times the cell size plus the gap, converted
// to points. With repeat and a size mode other than kSampleSizeOther, the last column and row must
// end exactly on the page edges.
TEST_F(SheetLayout, CellsSitOnTheGridPitchAndRepeatReachesThePageEdges)
{
    struct Case
    {
        const char* what;
        int32_t mode;
        bool filled;
        double lastWidthMm, lastHeightMm; // the last column's width and the last row's height
    };
    // 200 x 100 mm page, 3 x 2 cells, 5 mm gaps: each cell (200 + 5) / 3 - 5 by 47.5 mm.
    const double cellW = 205.0 / 3 - 5;
    // Two pitches of 63.33 + 5 mm leave 63.33 mm for the last column, and (100 + 5) / 2 - 5 gives
    // the row height of 47.5 mm. In the last two cases the last column and row keep the same 40 x
    // 30 mm as the others.
    const Case cases[] = {
        {"real size with repeat ends at the edges", kSampleSizeRealSize, true, 200 - 2 * (cellW + 5), 47.5},
        {"whole repeat with repeat ends at the edges", kSampleSizeWholeRepeat, true, 200 - 2 * (cellW + 5),
         47.5},
        {"other keeps the stored size", kSampleSizeOther, true, 40, 30},
        {"real size without repeat keeps the design's", kSampleSizeRealSize, false, 40, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigns into the object the layout already works on, so nothing carries over from the
        // previous case and the layout need not be built again.
        settings = Design(40, 30);
        settings.widthSize = 200;
        settings.heightSize = 100;
        settings.samplesH = 3;
        settings.samplesV = 2;
        settings.separationHSize = 5;
        settings.separationVSize = 5;
        settings.sampleSizeMode = c.mode;
        settings.sampleFilled = c.filled;
        settings.sampleWidthSize = 40;
        settings.sampleHeightSize = 30;
        if (c.mode != kSampleSizeOther)
            settings.ApplySampleSizeMode();
        // 254 pixels per inch is exactly 10 per millimetre, so these origins become 12.6 and 22.5
        // pixels. The second falls on a half on purpose, to pin down the direction of rounding.
        settings.sampleOriginHPos = 1.26;
        settings.sampleOriginVPos = 2.25;
        layout.cellColorations.clear();
        layout.AssignColorationsToCells({0}, 6);
        layout.LayoutCells();
        ASSERT_EQ(card.cells.size(), 6u);
        // Only repeat together with a mode other than kSampleSizeOther stretches the cells to
        // share the page; the stored or design size of 40 x 30 mm holds otherwise.
        const double sw = c.filled && c.mode != kSampleSizeOther ? cellW : 40;
        const double sh = c.filled && c.mode != kSampleSizeOther ? 47.5 : 30;
        for (size_t i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            const FakeCard::Cell& cell = card.cells[i];
            // Cells run row by row: index 5 is column 2, row 1 of the 3 x 2 grid.
            const size_t k = i % 3;
            const size_t r = i / 3;
            EXPECT_NEAR(cell.left, Points((sw + 5) * double(k)), kTolerance);
            EXPECT_NEAR(cell.top, Points((sh + 5) * double(r)), kTolerance);
            EXPECT_NEAR(cell.width, Points(k == 2 ? c.lastWidthMm : sw), kTolerance);
            EXPECT_NEAR(cell.height, Points(r == 1 ? c.lastHeightMm : sh), kTolerance);
            EXPECT_EQ(cell.resolution, 254);
            EXPECT_EQ(cell.originH, 13) << "12.6 pixels, rounded";
            EXPECT_EQ(cell.originV, 23) << "22.5 pixels, half away from zero";
            EXPECT_EQ(cell.designScale, settings.sampleScale);
        }
        // Adds position and size for the last column and the last row. No gap may follow them: 2 *
        // 68.33 + 63.33 = 200 mm and 52.5 + 47.5 = 100 mm.
        if (c.filled && c.mode != kSampleSizeOther) {
            EXPECT_NEAR(card.cells[2].left + card.cells[2].width, Points(200), kTolerance);
            EXPECT_NEAR(card.cells[5].top + card.cells[5].height, Points(100), kTolerance);
        }
    }
    // The example of three 63.33 mm columns on a 200 mm page.
    EXPECT_NEAR(cellW, 63.3333333333, 1e-9);
}

// One scale serves every cell: the asked one, or less if the largest samples would not fit. Above
// or below the design only the width limits it, at the left or right only the height.
TEST_F(SheetLayout, SamplesAreNeverDrawnLargerThanAskedNorLargerThanTheArea)
{
    struct Case
    {
        const char* what;
        int16_t position;
        double scale;
        int32_t widest, tallest; // the largest samples at scale 1, pixels
        double expected;
        SheetCard::Arrangement arrangement;
    };
    // The sample area is 50 x 30 mm: 500 x 300 pixels.
    const Case cases[] = {
        {"top: twice as wide as the area at 150 %", 1, 1.5, 1000, 100, 0.5, SheetCard::Arrangement::kRow},
        {"bottom: never above the asked scale", 2, 0.25, 1000, 100, 0.25, SheetCard::Arrangement::kRow},
        {"left: too tall", 3, 1.0, 100, 600, 0.5, SheetCard::Arrangement::kColumn},
        {"right: fits", 4, 1.0, 100, 200, 1.0, SheetCard::Arrangement::kColumn},
        {"left: only the height counts", 3, 1.0, 5000, 300, 1.0, SheetCard::Arrangement::kColumn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.sampleWidthSize = 50;
        settings.sampleHeightSize = 30;
        settings.position = c.position;
        settings.scale = c.scale;
        // With these two values the inactive samples are expected to be hidden and the background
        // is not.
        settings.compactSamples = 1;
        settings.exportSamples = true;
        settings.samplesH = 2;
        layout.cellColorations.clear();
        layout.AssignColorationsToCells({0}, 2);
        // The widest samples sit in cell 0 and the tallest in cell 1, so looking at one cell alone
        // would give a wrong scale in some of the cases.
        card.cells[0].naturalW = c.widest;
        card.cells[0].naturalH = c.tallest / 2;
        card.cells[1].naturalW = c.widest / 2;
        card.cells[1].naturalH = c.tallest;
        // A leftover scale that would spoil the measurement if it were not set to 1 first: in the
        // case that is too tall, 600 pixels would read as 480 and give 0.625 instead of 0.5.
        card.cells[1].samplesScale = 0.8;
        card.measuredAt.clear();
        layout.FitSamplesScale();
        EXPECT_NEAR(layout.effectiveSampleScale, c.expected, kTolerance);
        // Reduced means that the effective scale fell below the asked one, so the case that
        // already asks for 0.25 does not count although its samples are small.
        EXPECT_EQ(layout.SamplesScaleReduced(), c.expected != c.scale);
        for (const FakeCard::Cell& cell : card.cells) {
            EXPECT_TRUE(cell.arranged);
            EXPECT_EQ(cell.arrangement, c.arrangement);
            EXPECT_TRUE(cell.hideInactive);
            EXPECT_FALSE(cell.hideBackground);
            EXPECT_EQ(cell.samplesResolution, 254);
        }
        EXPECT_EQ(card.cells[1].samplesScale, 0.8) << "measured at 1, then put back";
        // One measurement for each cell, at the design's resolution.
        EXPECT_EQ(card.measuredAt, (std::vector<double>{254, 254}));
    }
    // Without cells the samples take the asked scale.
    card.cells.clear();
    settings.scale = 2;
    layout.FitSamplesScale();
    EXPECT_EQ(layout.effectiveSampleScale, 2);
}

// The position picks the edge of the sample area the samples lie against, and the justification
// moves them along that edge: 1 start, 2 centre, 3 end. An unknown value leaves its own axis
// untouched while the other axis is still set.
TEST_F(SheetLayout, SamplesArePlacedByPositionAndJustification)
{
    // A 2 x 2 grid of 50 x 30 mm samples areas with 5 mm gaps; the samples of the cell at
    // column 1, row 1 are 20 x 10 points at scale 1 and drawn at 50 %.
    const double sw = Points(50), sh = Points(30);
    // One column to the right is 50 + 5 mm and one row down is 30 + 5 mm, so cell 3 starts at 55 x
    // 35 mm.
    const double l = Points(55), t = Points(35);
    const double b = 10, c = 5;
    struct Case
    {
        int16_t position;
        int16_t justification;
        double left, top; // -1: left as it was
    };
    // For {1, 2} the left edge is 155.91 + (141.73 - 10) / 2, about 221.77 points. Justification 7
    // still gets the top from position 1, justification 0 still gets the left from position 4, and
    // position 9 places neither.
    const Case cases[] = {
        {1, 1, l, t},
        {1, 2, l + (sw - b) / 2, t},
        {1, 3, l + sw - b, t},
        {2, 1, l, t + sh - c},
        {2, 2, l + (sw - b) / 2, t + sh - c},
        {2, 3, l + sw - b, t + sh - c},
        {3, 1, l, t},
        {3, 2, l, t + (sh - c) / 2},
        {3, 3, l, t + sh - c},
        {4, 1, l + sw - b, t},
        {4, 2, l + sw - b, t + (sh - c) / 2},
        {4, 3, l + sw - b, t + sh - c},
        {1, 7, -1, t},
        {4, 0, l + sw - b, -1},
        {9, 2, -1, -1},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE("position " + std::to_string(cs.position) + ", justification " +
                     std::to_string(cs.justification));
        settings.samplesH = 2;
        settings.samplesV = 2;
        settings.sampleWidthSize = 50;
        settings.sampleHeightSize = 30;
        settings.separationHSize = 5;
        settings.separationVSize = 5;
        settings.position = cs.position;
        settings.justification = cs.justification;
        layout.cellColorations.clear();
        layout.AssignColorationsToCells({0}, 4);
        for (FakeCard::Cell& cell : card.cells) {
            cell.pointsW = 20;
            cell.pointsH = 10;
        }
        // Set directly instead of through FitSamplesScale, so that placing is tested by itself.
        // The expected offsets use samples of 10 x 5 points, the size after this scale.
        layout.effectiveSampleScale = 0.5;
        layout.PlaceSamples();
        const FakeCard::Cell& cell = card.cells[3];
        // Holds in every case, including position 9: the scale goes to the card even when the
        // samples are not moved.
        EXPECT_EQ(cell.samplesScale, 0.5);
        EXPECT_NEAR(cell.samplesLeft, cs.left, kTolerance);
        EXPECT_NEAR(cell.samplesTop, cs.top, kTolerance);
    }
}

// 254 pixels per inch are 10 per millimetre, so 210 x 297 mm make 2100 x 2970 pixels. Landscape
// swaps the two sides. 100 pixels per centimetre is the same density and must reach the preview as
// 254 per inch.
TEST_F(SheetLayout, ThePreviewPageIsTheSheetInWholePixels)
{
    struct Case
    {
        const char* what;
        bool horizontal;
        double resolution;
        int32_t resUnits;
        int32_t width, height;
        double ppi;
    };
    const Case cases[] = {
        {"portrait", false, 254, 0, 2100, 2970, 254},
        {"landscape", true, 254, 0, 2970, 2100, 254},
        {"a resolution in pixels per centimetre", false, 100, 1, 2100, 2970, 254},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.widthSize = 210;
        settings.heightSize = 297;
        settings.horizontal = c.horizontal;
        settings.resolution = c.resolution;
        settings.resUnits = c.resUnits;
        layout.UpdatePreviewPage();
        EXPECT_EQ(preview.width, c.width);
        EXPECT_EQ(preview.height, c.height);
        EXPECT_NEAR(preview.resolution, c.ppi, kTolerance);
    }
}

// The list is worked out without the card: 1 is selected and 2 follows. Storing afterwards must
// not empty it, although there are no cells to read from.
TEST_F(SheetLayout, WithoutACardNothingButTheListChanges)
{
    layout.SetCard(nullptr);
    settings.samplesH = 2;
    layout.AssignColorationsToCells({1}, 3);
    EXPECT_EQ(layout.cellColorations, (std::vector<int32_t>{1, 2}));
    layout.LayoutCells();
    layout.FitSamplesScale();
    layout.PlaceSamples();
    layout.StoreCellColorations();
    EXPECT_EQ(layout.cellColorations, (std::vector<int32_t>{1, 2}));
}

// Each coloration gets one record, in the order of the set, even if it has no items, so record n
// can be looked up by coloration index. "Disable" and "disable" both count, so the method name is
// matched without regard to case.
TEST(SheetSampleMarks, MarkFourOnExactlyTheDisabledItems)
{
    NColorations set;
    const std::vector<std::vector<const char*>> methods = {
        {"Disable", "Multiply", "disable", "Add"}, {"Normal"}, {}};
    for (const auto& items : methods) {
        auto* coloration = new NColoration(0, &set);
        for (const char* method : items) {
            auto* item = new NColorationItem();
            item->SetCString("Method", method);
            coloration->AddItem(item, false);
        }
        set.AddColoration(coloration, false);
    }
    CNewDataController controller; // outlives the records made on it
    MulticolorationSheetSettings settings;
    MulticolorationSheetLayout layout(settings);
    layout.BuildSampleMarks(&controller, set);
    // Stops the test here if the count is wrong, because the loop below indexes the records.
    ASSERT_EQ(layout.SampleMarks().size(), 3u);
    const std::vector<std::vector<bool>> expected = {{true, false, true, false}, {false}, {}};
    for (size_t n = 0; n < expected.size(); ++n) {
        SCOPED_TRACE(n);
        const NColorationCommonMarked& marked = *layout.SampleMarks()[n];
        EXPECT_EQ(marked.GetColoration(), set.GetColorationAt(int32_t(n)));
        ASSERT_EQ(marked.GetCount(), int32_t(expected[n].size()));
        for (size_t i = 0; i < expected[n].size(); ++i)
            EXPECT_EQ(marked.IsMarked(int32_t(i), NColorationMarked::kSwitchedOff), expected[n][i]) << i;
    }
    // The main window's marks live on the items: the sheet's records leave them alone.
    NColorationMarked items(set.GetColorationAt(0));
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FALSE(items.IsMarked(i, NColorationMarked::kSwitchedOff)) << i;
}

} // namespace
