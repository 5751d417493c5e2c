// The library browser's swatch cell painter over a body whose probe item paints itself
// red and notes the background it was handed (LayoutPainterProbes.h): an empty body, a refusing filler, the
// colours by default and given, and the cell grid's phase for areas not at a cell's
// corner.
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFillData.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"
#include "plugins/colorations/core/CLytBodyItemNDrawer.h"
#include "plugins/colorations/tests/core/LayoutPainterProbes.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using colorationstest::PaintingProbe;
using colorationstest::RecordingFiller;
constexpr double kResolution = colorationstest::kProbeResolution;

// What the painter left: 'r' red, 'f' frame colour, 'w' white background, '?' other.
using Picture = std::map<char, std::vector<std::array<int32_t, 2>>>;

class BodyItemPainterTest : public ::testing::Test
{
protected:
    // Has to run before Render, which passes params with the layout and filler set here. The body
    // is one cell of 20 x 16, and the probe stands 5 from its left and 6 from its top. The fixture
    // keeps only a plain pointer to the probe and does not delete it.
    void Make(bool withProbe)
    {
        layout = std::make_unique<CLayout>(&controller, nullptr);
        ASSERT_EQ(layout->ParseTemplate("<BODY WIDTH=\"20\" HEIGHT=\"16\">", nullptr), 0);
        probe = nullptr;
        if (withProbe) {
            probe = new PaintingProbe(&controller, layout->GetBody(), 5, 6);
            layout->GetBody()->AddChild(probe);
        }
        params.layout = layout.get();
        params.filler = &filler;
    }
    // Draws the area and sorts every pixel by colour. Positions count from the area's corner, not
    // from the grid's origin, and are collected row by row. Frame and Square list theirs in the
    // same order, which the vector comparisons depend on.
    Picture Render(CLytBodyItemNDrawer& painter, const VRect& rect, const NRGBColor& frame)
    {
        const NRGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
        EXPECT_EQ(painter.Render(rect, &params, &white, kResolution), 0);
        NOffscreen* image = painter.GetOffscreen();
        Picture picture;
        const uint8_t* pixels = image->LockPixels();
        for (int32_t v = 0; v < rect.bottom - rect.top; ++v)
            for (int32_t h = 0; h < rect.right - rect.left; ++h) {
                // Rows are stepped by GetRowBytes, since a row can be longer than its pixels. Each
                // pixel has four bytes, with blue first, then green and red.
                const uint8_t* p = pixels + v * image->GetRowBytes() + h * 4;
                char kind = '?';
                // Red is tested before the frame colour and white last, so a test's frame colour
                // must be neither red nor white. Frame components have 16 bits and are compared by
                // their high byte: 0x8000 matches 0x80.
                if (p[2] == 255 && p[1] == 0 && p[0] == 0)
                    kind = 'r';
                else if (p[2] == frame.red >> 8 && p[1] == frame.green >> 8 && p[0] == frame.blue >> 8)
                    kind = 'f';
                else if (p[0] == 255 && p[1] == 255 && p[2] == 255)
                    kind = 'w';
                picture[kind].push_back({h, v});
            }
        image->UnlockPixels();
        return picture;
    }
    // The one-pixel outline of a w x h cell at the image's corner.
    static std::vector<std::array<int32_t, 2>> Frame(int32_t w, int32_t h)
    {
        std::vector<std::array<int32_t, 2>> frame;
        for (int32_t v = 0; v < h; ++v)
            for (int32_t x = 0; x < w; ++x)
                if (v == 0 || v == h - 1 || x == 0 || x == w - 1)
                    frame.push_back({x, v});
        return frame;
    }
    // The probe paints 4 x 4 pixels, so this is the full set of red pixels expected from its left
    // and top.
    static std::vector<std::array<int32_t, 2>> Square(int32_t left, int32_t top)
    {
        std::vector<std::array<int32_t, 2>> square;
        for (int32_t v = top; v < top + 4; ++v)
            for (int32_t h = left; h < left + 4; ++h)
                square.push_back({h, v});
        return square;
    }

    // Declared before the layout, which holds its address; members are destroyed in reverse order,
    // so the controller outlives the layout.
    CNewDataController controller;
    std::unique_ptr<CLayout> layout;
    PaintingProbe* probe = nullptr;
    RecordingFiller filler;
    LayoutBodyItemParams params;
};

TEST_F(BodyItemPainterTest, AnEmptyBodyDrawsNotEvenTheFrame)
{
    Make(false);
    CLytBodyItemNDrawer painter(nullptr, nullptr, nullptr);
    // VRect lists top, left, bottom, right, so this area is 16 high and 20 wide, exactly one cell.
    const Picture picture = Render(painter, VRect{0, 0, 16, 20}, NRGBColor{0, 0, 0});
    EXPECT_EQ(picture.size(), 1u);
    EXPECT_EQ(picture.count('w'), 1u) << "only the background";
    EXPECT_TRUE(filler.records.empty());
}

TEST_F(BodyItemPainterTest, ARefusingFillerLeavesTheFrame)
{
    Make(true);
    filler.refuse = true;
    CLytBodyItemNDrawer painter(nullptr, nullptr, nullptr);
    // Not const, because operator[] adds an empty list for a colour that was not found, and the
    // check for no red pixels uses that.
    Picture picture = Render(painter, VRect{0, 0, 16, 20}, NRGBColor{0, 0, 0});
    EXPECT_EQ(picture['f'], Frame(20, 16)) << "black by default";
    EXPECT_TRUE(picture['r'].empty());
    EXPECT_TRUE(probe->backgrounds.empty());
    EXPECT_EQ(filler.records, (std::vector<int32_t>{0})) << "the cell's record is data index 0";
}

TEST_F(BodyItemPainterTest, ItemsDrawOnTheBackgroundColourInsideTheFrame)
{
    Make(true);
    {
        CLytBodyItemNDrawer painter(nullptr, nullptr, nullptr);
        Picture picture = Render(painter, VRect{0, 0, 16, 20}, NRGBColor{0, 0, 0});
        EXPECT_EQ(picture['r'], Square(5, 6));
        EXPECT_EQ(picture['f'], Frame(20, 16));
        EXPECT_EQ(probe->backgrounds, (std::vector<uint32_t>{0})) << "a black background by default";
        EXPECT_EQ(painter.GetFirstColor(), (NRGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
    }
    // The first painter already left a 0 here, which would otherwise stand before the second
    // painter's value.
    probe->backgrounds.clear();
    const NRGBColor first{1, 2, 3}, frame{0x0000, 0x8000, 0xFF00}, background{0x1200, 0x3400, 0x5600};
    CLytBodyItemNDrawer painter(&first, &frame, &background);
    Picture picture = Render(painter, VRect{0, 0, 16, 20}, frame);
    EXPECT_EQ(picture['f'], Frame(20, 16));
    EXPECT_EQ(picture['r'], Square(5, 6));
    // The high bytes of the three components are packed as red, green and blue above a zero byte:
    // 0x1200, 0x3400 and 0x5600 give 0x12345600.
    EXPECT_EQ(probe->backgrounds, (std::vector<uint32_t>{0x12345600}));
    EXPECT_EQ(painter.GetFirstColor(), first);
}

TEST_F(BodyItemPainterTest, AnAreaKeepsTheCellGridsPhase)
{
    Make(true);
    CLytBodyItemNDrawer painter(nullptr, nullptr, nullptr);
    // Three pixels right of and two below a cell's corner (cells are 20 x 16), and the
    // same phase from left of and above the grid's start.
    for (const VRect& area : {VRect{18, 43, 34, 63}, VRect{-14, -17, 2, 3}}) {
        Picture picture = Render(painter, area, NRGBColor{0, 0, 0});
        // The cell starts 3 left of and 2 above the area, which moves the probe from (5, 6) to (2,
        // 4). The next cells begin at 17 across and 14 down, and their probes fall outside the
        // area, so one square is expected.
        EXPECT_EQ(picture['r'], Square(2, 4)) << area.top << "," << area.left;
        EXPECT_EQ(picture['f'], Frame(20, 16)) << "the frame stays at the area's corner";
    }
}

} // namespace
