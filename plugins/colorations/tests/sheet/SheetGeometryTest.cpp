// The sheet's geometry from its settings: page extent, cell size, the part of the design
// each sample-size mode shows, and how the dialog recognises a mode from stored values.
#include "libs/geometric/LengthUnits.h"
#include "plugins/colorations/dialogs/MulticolorationSheetSettings.h"
#include "plugins/colorations/tests/sheet/SheetTestSupport.h"

#include <gtest/gtest.h>

namespace {

using sheettest::Design;

constexpr int32_t kMm = kLengthMillimetres;
// Absolute, in whatever unit the case asks for; it absorbs only the rounding of the unit
// conversions.
constexpr double kTolerance = 1e-9;

// A cell is the page extent less the gaps between cells, divided by the number of cells. Landscape
// in the second row: 210 x 297 becomes 297 across and 210 down, and two rows with one gap of 10
// are (210 - 10) / 2 = 100 high.
TEST(SheetGeometry, PageExtentAndCellSize)
{
    struct Case
    {
        const char* what;
        bool horizontal;
        double width;
        int32_t widthUnits;
        double height;
        int32_t heightUnits;
        int32_t columns;
        int32_t rows;
        // Each gap has its own unit. In repeats it is a share of the 300 x 200 design: 0.1 is 30
        // mm across and 20 mm down, so the cells are (210 - 30) / 2 = 90 by (297 - 20) / 2 =
        // 138.5.
        double gapH;
        int32_t gapHUnits;
        double gapV;
        int32_t gapVUnits;
        // The unit the results are asked for, independent of the stored units: 254 mm is 10 inches
        // and so 720 points, and 210 mm is 2100 pixels at the design's resolution.
        int32_t unit;
        double across, down, cellW, cellH;
    };
    // Three cells have two gaps between them. Adding one gap to the page gives three equal steps
    // of cell plus gap: 215 / 3 - 5 = 66.67, the same as (210 - 10) / 3.
    const double third = (210.0 + 5) / 3 - 5;
    const Case cases[] = {
        {"gaps only between cells", false, 210, kMm, 297, kMm, 3, 1, 5, kMm, 0, kMm, kMm, 210, 297, third,
         297},
        {"landscape swaps across and down", true, 210, kMm, 297, kMm, 1, 2, 0, kMm, 10, kMm, kMm, 297, 210,
         297, 100},
        {"a gap in its own unit", false, 210, kMm, 297, kMm, 3, 1, 0.5, kLengthCentimetres, 0, kMm, kMm, 210,
         297, third, 297},
        {"a page in inches", false, 8, kLengthInches, 10, kLengthInches, 2, 2, 0, kMm, 0, kMm, kMm, 203.2,
         254, 101.6, 127},
        {"repeats of the design's width and height", false, 210, kMm, 297, kMm, 2, 2, 0.1, kLengthRepeats,
         0.1, kLengthRepeats, kMm, 210, 297, 90, 138.5},
        {"in pixels", false, 210, kMm, 297, kMm, 1, 1, 0, kMm, 0, kMm, kLengthPixels, 2100, 2970, 2100, 2970},
        {"landscape in points", true, 127, kMm, 254, kMm, 2, 1, 0, kMm, 0, kMm, kLengthPoints, 720, 360, 360,
         360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MulticolorationSheetSettings s = Design(300, 200);
        s.horizontal = c.horizontal;
        s.widthSize = c.width;
        s.widthUnits = c.widthUnits;
        s.heightSize = c.height;
        s.heightUnits = c.heightUnits;
        s.samplesH = c.columns;
        s.samplesV = c.rows;
        s.separationHSize = c.gapH;
        s.separationHUnits = c.gapHUnits;
        s.separationVSize = c.gapV;
        s.separationVUnits = c.gapVUnits;
        double across = 0, down = 0, w = 0, h = 0;
        s.GetPageExtent(c.unit, across, down);
        s.GetCellSize(c.unit, w, h);
        EXPECT_NEAR(across, c.across, kTolerance);
        EXPECT_NEAR(down, c.down, kTolerance);
        EXPECT_NEAR(w, c.cellW, kTolerance);
        EXPECT_NEAR(h, c.cellH, kTolerance);
    }
}

// Fitting takes the smaller ratio of cell to source. The 200 x 100 selection gives min(100 / 200,
// 50 / 100) = 0.5; the 300 x 300 design gives min(100 / 300, 50 / 300) = 1/6 and so an area of 50
// x 50. A 40 x 30 design would give 1.67 but stays at 1.
TEST(SheetGeometry, EachSampleSizeModeAgainstTheCell)
{
    struct Case
    {
        const char* what;
        int32_t mode;
        double designW, designH;
        // Widens the area to the whole cell without touching the scale: the fitted repeat grows
        // from 50 x 50 to 100 x 50, still at 1/6.
        bool filled;
        bool selectionOnItsSide;
        // The expected scale falls as this rises: 508 against 254 halves 1/6 to 1/12, and the area
        // shrinks from 50 to 25.
        double recordResolution;
        SampleArea expected; // origin, size and scale in mm
    };
    auto area = [](double oh, double ov, double w, double h, double scale) {
        SampleArea a;
        a.originH = oh;
        a.originV = ov;
        a.width = w;
        a.height = h;
        a.scale = scale;
        return a;
    };
    // Every case: a 100 x 50 mm page of one cell; the selection 200 x 100 mm at 10, 20 mm.
    const Case cases[] = {
        {"selection fitted into the cell", 0, 300, 300, false, false, 254, area(10, 20, 100, 50, 0.5)},
        {"a selection on its side is exchanged first", 0, 300, 300, false, true, 254,
         area(10, 20, 100, 50, 0.5)},
        {"real size cut to the cell", 1, 300, 300, false, false, 254, area(10, 20, 100, 50, 1)},
        {"real size of a small design", 1, 40, 30, false, false, 254, area(10, 20, 40, 30, 1)},
        {"real size repeated over the whole cell", 1, 40, 30, true, false, 254, area(10, 20, 100, 50, 1)},
        {"whole repeat fitted", 2, 300, 300, false, false, 254, area(0, 0, 50, 50, 1.0 / 6)},
        {"whole repeat filling the cell", 2, 300, 300, true, false, 254, area(0, 0, 100, 50, 1.0 / 6)},
        {"a small design is not enlarged", 2, 40, 30, false, false, 254, area(0, 0, 40, 30, 1)},
        {"a record at twice the design's resolution", 2, 300, 300, false, false, 508,
         area(0, 0, 25, 25, 1.0 / 12)},
        {"other: the stored area", 3, 300, 300, false, false, 254, area(12, 70, 50.8, 30, 0.4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MulticolorationSheetSettings s = Design(c.designW, c.designH);
        s.resolution = c.recordResolution;
        s.widthSize = 100;
        s.heightSize = 50;
        s.sampleFilled = c.filled;
        s.selectionArea.originH = 10;
        s.selectionArea.originV = 20;
        s.selectionArea.width = 200;
        s.selectionArea.height = 100;
        if (c.selectionOnItsSide) {
            // 100 x 200 lying on its side reads as 200 x 100.
            s.selectionArea.width = 100;
            s.selectionArea.height = 200;
            s.selectionArea.horizontal = true;
        }
        // The stored area is set in every case, though only mode 3 may show it. Its units are
        // mixed on purpose: 7 cm must come back as 70 mm and 2 inches as 50.8 mm.
        s.sampleOriginHPos = 12;
        s.sampleOriginVPos = 7;
        s.sampleOriginVUnits = kLengthCentimetres;
        s.sampleWidthSize = 2;
        s.sampleWidthUnits = kLengthInches;
        s.sampleHeightSize = 30;
        s.sampleScale = 0.4;
        const SampleArea got = s.GetSampleArea(c.mode, kMm);
        EXPECT_NEAR(got.originH, c.expected.originH, kTolerance);
        EXPECT_NEAR(got.originV, c.expected.originV, kTolerance);
        EXPECT_NEAR(got.width, c.expected.width, kTolerance);
        EXPECT_NEAR(got.height, c.expected.height, kTolerance);
        EXPECT_NEAR(got.scale, c.expected.scale, kTolerance);
        EXPECT_EQ(got.widthUnits, kMm);
    }
}

// The mode gives an area of 50 x 50 mm at 1/6, and each stored value must be converted to the unit
// its own field already has: 50 / 25.4 inches wide and 5 centimetres high.
TEST(SheetGeometry, ApplyStoresTheModesAreaInTheRecordsOwnUnits)
{
    MulticolorationSheetSettings s = Design(300, 300);
    s.widthSize = 100;
    s.heightSize = 50;
    s.sampleSizeMode = kSampleSizeWholeRepeat;
    s.sampleWidthUnits = kLengthInches;
    s.sampleHeightUnits = kLengthCentimetres;
    s.sampleOriginHUnits = kLengthPixels;
    s.ApplySampleSizeMode();
    EXPECT_NEAR(s.sampleWidthSize, 50 / 25.4, kTolerance);
    EXPECT_NEAR(s.sampleHeightSize, 5, kTolerance);
    EXPECT_NEAR(s.sampleScale, 1.0 / 6, kTolerance);
    EXPECT_EQ(s.sampleOriginHPos, 0);
    // Detection has to convert the stored inches and centimetres back before comparing; otherwise
    // the mode just applied would read as another one.
    s.DetectSampleSizeMode();
    EXPECT_EQ(s.sampleSizeMode, kSampleSizeWholeRepeat);
}

// The dialog shows the values to two decimals: a change it cannot show keeps the mode.
TEST(SheetGeometry, DetectionKeepsAModeThatAgreesToTwoDecimals)
{
    struct Case
    {
        const char* what;
        int32_t mode;
        // Added to the stored origin after the mode is applied, as if the user had edited the
        // value.
        double originShiftMm;
        // 0.01 on the whole repeat's 1/6 moves the shown scale from 0.17 to 0.18, so the mode is
        // lost.
        double scaleShift;
        int32_t expected;
    };
    const Case cases[] = {
        {"unchanged", kSampleSizeRealSize, 0, 0, kSampleSizeRealSize},
        {"0.004 mm is not shown", kSampleSizeRealSize, 0.004, 0, kSampleSizeRealSize},
        {"0.0049 mm still rounds down", kSampleSizeRealSize, 0.0049, 0, kSampleSizeRealSize},
        {"0.005 mm rounds up, away from zero", kSampleSizeRealSize, 0.005, 0, kSampleSizeOther},
        {"-0.005 mm rounds down, away from zero", kSampleSizeRealSize, -0.005, 0, kSampleSizeOther},
        {"0.02 mm is another area", kSampleSizeRealSize, 0.02, 0, kSampleSizeOther},
        {"a scale that differs", kSampleSizeWholeRepeat, 0, 0.01, kSampleSizeOther},
        {"a selection area kept", kSampleSizeSelection, 0.003, 0, kSampleSizeSelection},
        {"other always matches", kSampleSizeOther, 5, 0.5, kSampleSizeOther},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MulticolorationSheetSettings s = Design(300, 300);
        s.widthSize = 100;
        s.heightSize = 50;
        // The shifted origin starts at 0, so each shift is exactly the hundredths it names.
        s.selectionArea.originH = 0;
        s.selectionArea.originV = 20;
        s.selectionArea.width = 200;
        s.selectionArea.height = 100;
        s.sampleSizeMode = c.mode;
        // Makes the stored values agree exactly with the mode, so the shifts that follow are the
        // only difference detection can see.
        s.ApplySampleSizeMode();
        s.sampleOriginHPos += c.originShiftMm;
        s.sampleScale += c.scaleShift;
        s.DetectSampleSizeMode();
        EXPECT_EQ(s.sampleSizeMode, c.expected);
    }
}

// GetSampleArea returns the stored area for the unknown mode 9, as it does for mode 3, and
// detection then replaces the 9 with kSampleSizeOther.
TEST(SheetGeometry, AModeOutsideTheFourReadsAsOther)
{
    MulticolorationSheetSettings s = Design(300, 300);
    s.sampleSizeMode = 9;
    s.sampleWidthSize = 20;
    s.sampleHeightSize = 10;
    s.sampleScale = 0.5;
    const SampleArea got = s.GetSampleArea(9, kMm);
    EXPECT_EQ(got.width, 20);
    EXPECT_EQ(got.scale, 0.5);
    s.DetectSampleSizeMode();
    EXPECT_EQ(s.sampleSizeMode, kSampleSizeOther);
}

} // namespace
