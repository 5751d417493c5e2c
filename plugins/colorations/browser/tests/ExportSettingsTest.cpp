// The library printout's settings and page arithmetic: defaults on a fresh preference
// file, what a damaged file holds, the page count, filling and fitting a page, and the
// order the keys are written in.
#include "framework/cms/CStPrefFileXML.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/NPath.h"
#include "plugins/colorations/browser/ColorLibraryExportSettings.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace K = ColorationsKeys;
namespace P = ColorationsPrefs;

namespace {

std::string Key(const char* name)
{
    return P::Composite(K::kExportSamples, name);
}

// A preference file of the test's own, open while the fixture lives.
class ExportSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = panetest::ProcessFolder("tvrk-export-settings") / "prefs.xprf";
        fs::remove(m_path);
        Open();
    }
    void TearDown() override
    {
        m_prefs.reset();
        fs::remove(m_path);
    }
    void Open() { m_prefs = std::make_unique<CStPrefFileXML>(NPath(m_path.string())); }
    // Closes the file (saving it) and gives its bytes.
    std::string SavedText()
    {
        m_prefs.reset();
        std::ifstream in(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_path;
    std::unique_ptr<CStPrefFileXML> m_prefs;
};

// A cell of 200 x 100 pixels with a header 50 high and rules 20 high.
LibraryCellMeasures Cell()
{
    LibraryCellMeasures cell;
    cell.headerWidth = 600;
    cell.headerHeight = 50;
    cell.rulesHeight = 20;
    cell.cellWidth = 200;
    cell.cellHeight = 100;
    return cell;
}

TEST_F(ExportSettingsTest, FreshFileGivesAnA3PortraitPageAt300PixelsPerInch)
{
    ColorLibraryExportSettings s;
    s.Read(Cell());
    EXPECT_EQ(s.docWidthSize, 297);
    EXPECT_EQ(s.docHeightSize, 420);
    EXPECT_EQ(s.docWidthUnits, 3);
    EXPECT_EQ(s.docHeightUnits, 3);
    EXPECT_EQ(s.docResolution, 300);
    EXPECT_EQ(s.docResUnits, 0);
    EXPECT_FALSE(s.docHorizontal);
    EXPECT_EQ(s.docWidthPixels, 3508);
    EXPECT_EQ(s.docHeightPixels, 4961);
    EXPECT_TRUE(s.docAll);
    EXPECT_EQ(s.scale, 1.0);
    EXPECT_FALSE(s.scaleAuto);
    EXPECT_FALSE(s.saveToDisk);
    // 3508 / 200 and (4961 - 20 - 50) / 100, toward zero.
    EXPECT_EQ(s.samplesH, 17);
    EXPECT_EQ(s.samplesV, 48);
    // What UpdatePixels gives from the sizes is what the fresh file gives.
    ColorLibraryExportSettings fresh;
    fresh.UpdatePixels();
    EXPECT_EQ(fresh.docWidthPixels, 3508);
    EXPECT_EQ(fresh.docHeightPixels, 4961);
    // Reading writes nothing back.
    EXPECT_FALSE(P::FindInt(Key(K::kSamplesH)).has_value());
}

// Values a damaged or hand-edited file may hold never reach a division.
TEST_F(ExportSettingsTest, StoredValuesAreHeldToTheFieldsRanges)
{
    struct Case
    {
        int32_t columns, rows;
        double scale, resolution;
        int32_t wantColumns, wantRows;
        double wantScale, wantResolution;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 1, 1, 0.01, 1},
        {-5, 40000, -2, -300, 1, 30000, 0.01, 1},
        {INT_MAX, INT_MIN, 1e9, 1e9, 30000, 1, 10, 30000},
        {3, 4, 1.5, 600, 3, 4, 1.5, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        ASSERT_TRUE(P::WriteInt(Key(K::kSamplesH), c.columns));
        ASSERT_TRUE(P::WriteInt(Key(K::kSamplesV), c.rows));
        ASSERT_TRUE(P::WriteDouble(Key(K::kScale), c.scale));
        ASSERT_TRUE(P::WriteDouble(Key(K::kDocResolution), c.resolution));
        ColorLibraryExportSettings s;
        s.Read(Cell());
        EXPECT_EQ(s.samplesH, c.wantColumns);
        EXPECT_EQ(s.samplesV, c.wantRows);
        EXPECT_DOUBLE_EQ(s.scale, c.wantScale);
        EXPECT_DOUBLE_EQ(s.docResolution, c.wantResolution);
        s.UpdatePageCount(10);
        EXPECT_GE(s.docNum, 1);
    }
}

TEST(LibraryPageCount, RoundsUpAndNeverDividesByZero)
{
    struct Case
    {
        int32_t records, columns, rows, pages;
    };
    const Case cases[] = {
        {9, 3, 3, 1},  // an exact fit
        {10, 3, 3, 2}, // one over
        {18, 3, 3, 2}, // two exact pages
        {0, 3, 3, 0},  // an empty library
        {-1, 3, 3, 0}, //
        {5, 0, 0, 5},  // no columns or rows count as one
        {5, -3, 2, 3}, //
        {INT_MAX, 1, 1, INT_MAX},
        {INT_MAX, 30000, 30000, 3},
        {INT_MAX, 65536, 65536, 1}, // the product does not wrap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + " at " + std::to_string(c.columns) + " x " +
                     std::to_string(c.rows));
        EXPECT_EQ(LibraryPageCount(c.records, c.columns, c.rows), c.pages);
    }
}

// 10 records at 3 x 3: two pages; a range typed beyond them is pulled back to the last.
TEST(ExportPageRange, RangeIsPulledIntoThePages)
{
    struct Case
    {
        bool all;
        int32_t start, end;
        int32_t wantStart, wantEnd;
    };
    const Case cases[] = {
        {true, 7, 9, 1, 2},  {false, 5, 9, 2, 2}, {false, 0, 0, 1, 1},
        {false, 2, 1, 2, 2}, {false, 1, 2, 1, 2}, {false, -4, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " - " + std::to_string(c.end));
        ColorLibraryExportSettings s;
        s.samplesH = 3;
        s.samplesV = 3;
        s.docAll = c.all;
        s.docStart = c.start;
        s.docEnd = c.end;
        s.UpdatePageCount(10);
        EXPECT_EQ(s.docNum, 2);
        EXPECT_EQ(s.docStart, c.wantStart);
        EXPECT_EQ(s.docEnd, c.wantEnd);
    }
    // An empty library with all pages: the first page comes after the last (one page is
    // still made).
    ColorLibraryExportSettings empty;
    empty.UpdatePageCount(0);
    EXPECT_EQ(empty.docNum, 0);
    EXPECT_EQ(empty.docStart, 1);
    EXPECT_EQ(empty.docEnd, 0);
}

TEST(ExportPageFill, FillsThePageAndKeepsAtLeastOneCell)
{
    struct Case
    {
        const char* name;
        LibraryCellMeasures cell;
        bool landscape;
        double scale;
        int32_t columns, rows;
    };
    const Case cases[] = {
        {"portrait", Cell(), false, 1.0, 17, 48},
        {"landscape swaps the page", Cell(), true, 1.0, 24, 34},
        {"half scale", Cell(), false, 0.5, 35, 98},
        {"cell larger than the page", {0, 0, 0, 5000, 6000}, false, 1.0, 1, 1},
        {"no body", {600, 50, 20, 0, 0}, false, 1.0, 1, 1},
        {"header taller than the page", {0, 6000, 0, 200, 100}, false, 1.0, 17, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColorLibraryExportSettings s;
        s.docHorizontal = c.landscape;
        s.scale = c.scale;
        const LibraryPageFill fill = s.FillPage(c.cell);
        EXPECT_EQ(fill.columns, c.columns);
        EXPECT_EQ(fill.rows, c.rows);
    }
    ColorLibraryExportSettings s;
    const LibraryPageFill tiny = s.FillPage({0, 0, 0, 1, 1}); // 3508 x 4961 one-pixel cells
    EXPECT_EQ(tiny.columns, 3508);
    EXPECT_EQ(tiny.rows, 4961);
}

TEST(ExportAutoScale, FitsTheContentToTheTurnedPage)
{
    ColorLibraryExportSettings s;
    s.samplesH = 10;
    s.samplesV = 10;
    // 2000 wide, 20 + 1000 + 50 high on 3508 x 4961: the width decides, also on the
    // turned page of 4961 x 3508.
    EXPECT_DOUBLE_EQ(s.ComputeAutoScale(Cell()), 3508.0 / 2000.0);
    s.docHorizontal = true;
    EXPECT_DOUBLE_EQ(s.ComputeAutoScale(Cell()), 4961.0 / 2000.0);
    // The stored paper stays portrait.
    EXPECT_EQ(s.docWidthPixels, 3508);
    EXPECT_EQ(s.PageWidth(), 4961);
    // A header wider than the cells decides the width.
    s.docHorizontal = false;
    s.samplesH = 1;
    s.samplesV = 1;
    EXPECT_DOUBLE_EQ(s.ComputeAutoScale(Cell()), 3508.0 / 600.0);
    // The height decides when the rows need more than the page's share.
    s.samplesV = 60;
    EXPECT_DOUBLE_EQ(s.ComputeAutoScale(Cell()), 4961.0 / 6070.0);
    // Nothing to measure keeps the current factor.
    s.scale = 1.25;
    EXPECT_DOUBLE_EQ(s.ComputeAutoScale(LibraryCellMeasures{}), 1.25);
}

// Unit and resolution switches change what is shown, never the pixels.
TEST(ExportUnits, SwitchingUnitsKeepsThePixels)
{
    ColorLibraryExportSettings s;
    const double widthPixels = s.ToPixels(s.docWidthSize, s.docWidthUnits);
    const double inches =
        ConvertUnitValue(s.docWidthSize, s.ResolutionPerInch(), 0, kLengthMillimetres, kLengthInches);
    EXPECT_NEAR(inches, 11.69, 0.005);
    s.docWidthSize = inches;
    s.docWidthUnits = 2;
    EXPECT_EQ(s.docWidthPixels, 3508);
    EXPECT_EQ(s.ToPixels(s.docWidthSize, s.docWidthUnits), widthPixels);
    // 300 pixels per inch shown per centimetre, and back.
    s.docResolution = 300.0 / 2.54;
    s.docResUnits = 1;
    EXPECT_NEAR(s.docResolution, 118.110, 0.0005);
    EXPECT_DOUBLE_EQ(s.ResolutionPerInch(), 300);
    s.UpdatePixels();
    EXPECT_EQ(s.docWidthPixels, 3508);
    EXPECT_EQ(s.docHeightPixels, 4961);
}

// Every setting comes back as written, and the keys are stored in the dialog's order.
TEST_F(ExportSettingsTest, SettingsRoundTripInTheirKeyOrder)
{
    ColorLibraryExportSettings s;
    s.scale = 0.75;
    s.docResolution = 118.5;
    s.docResUnits = 1;
    s.docWidthSize = 10;
    s.docWidthUnits = 2;
    s.docHeightSize = 12.5;
    s.docHeightUnits = 4;
    s.UpdatePixels();
    s.docHorizontal = true;
    s.docNum = 7;
    s.docStart = 2;
    s.docEnd = 5;
    s.docAll = false;
    s.bodyDirecction = true;
    s.scaleAuto = true;
    s.saveToDisk = true;
    s.samplesH = 6;
    s.samplesV = 9;
    s.Write();
    ColorLibraryExportSettings back;
    back.Read(Cell());
    EXPECT_EQ(back.scale, s.scale);
    EXPECT_EQ(back.docResolution, s.docResolution);
    EXPECT_EQ(back.docResUnits, 1);
    EXPECT_EQ(back.docWidthSize, 10);
    EXPECT_EQ(back.docWidthUnits, 2);
    EXPECT_EQ(back.docWidthPixels, s.docWidthPixels);
    EXPECT_EQ(back.docHeightSize, 12.5);
    EXPECT_EQ(back.docHeightUnits, 4);
    EXPECT_EQ(back.docHeightPixels, s.docHeightPixels);
    EXPECT_TRUE(back.docHorizontal);
    EXPECT_EQ(back.docNum, 7);
    EXPECT_EQ(back.docStart, 2);
    EXPECT_EQ(back.docEnd, 5);
    EXPECT_FALSE(back.docAll);
    EXPECT_TRUE(back.bodyDirecction);
    EXPECT_TRUE(back.scaleAuto);
    EXPECT_TRUE(back.saveToDisk);
    EXPECT_EQ(back.samplesH, 6);
    EXPECT_EQ(back.samplesV, 9);

    const std::string text = SavedText();
    const std::vector<const char*> order = {
        K::kScale,          K::kDocResolution, K::kDocResUnits,    K::kDocWidthSize,    K::kDocWidthUnits,
        K::kDocWidthPixels, K::kDocHeightSize, K::kDocHeightUnits, K::kDocHeightPixels, K::kDocHorizontal,
        K::kDocNum,         K::kDocStart,      K::kDocEnd,         K::kDocAll,          K::kBodyDirecction,
        K::kScaleAuto,      K::kSaveToDisk,    K::kSamplesH,       K::kSamplesV,
    };
    size_t at = 0;
    for (const char* name : order) {
        SCOPED_TRACE(name);
        const size_t found = text.find(std::string("<") + name + ">", at);
        ASSERT_NE(found, std::string::npos) << text;
        at = found;
    }
}

} // namespace
