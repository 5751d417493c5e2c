// The envelope header's painter over a template whose header holds a probe item that
// paints its own rectangle red and notes the drawer's origin: no header, an empty one,
// a filler that refuses the header, the items placed relative to the rectangle asked
// for, and the drawer's origin put back even when an item throws.
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/layout/CLayoutHeader.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"
#include "plugins/colorations/core/CLytHeaderNDrawer.h"
#include "plugins/colorations/tests/core/LayoutPainterProbes.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using colorationstest::PaintingProbe;
using colorationstest::RecordingFiller;
constexpr double kResolution = colorationstest::kProbeResolution;

// The painter's section drawing on a drawer of the test's own.
class OpenHeaderPainter : public CLytHeaderNDrawer
{
public:
    using CLytHeaderNDrawer::DrawContent;
};

class HeaderPainterTest : public ::testing::Test
{
protected:
    void Make(const std::string& markup, bool withProbe)
    {
        layout = std::make_unique<CLayout>(&controller, nullptr);
        ASSERT_EQ(layout->ParseTemplate(markup, nullptr), 0);
        if (withProbe) {
            probe = new PaintingProbe(&controller, layout->GetHeader(), 2, 3);
            layout->GetHeader()->AddChild(probe);
        }
        params.layout = layout.get();
        params.filler = &filler;
    }
    // Red pixels of the painter's image after a render into rect over a white background.
    std::vector<std::array<int32_t, 2>> RedPixels(const VRect& rect)
    {
        const NRGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
        EXPECT_EQ(painter.Render(rect, &params, &white, kResolution), 0);
        NOffscreen* image = painter.GetOffscreen();
        std::vector<std::array<int32_t, 2>> red;
        const uint8_t* pixels = image->LockPixels();
        for (int32_t v = 0; v < rect.bottom - rect.top; ++v)
            for (int32_t h = 0; h < rect.right - rect.left; ++h) {
                const uint8_t* p = pixels + v * image->GetRowBytes() + h * 4;
                if (p[2] == 255 && p[1] == 0 && p[0] == 0)
                    red.push_back({h, v});
                else
                    EXPECT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255) << h << "," << v << ": background";
            }
        image->UnlockPixels();
        return red;
    }
    static std::vector<std::array<int32_t, 2>> Square(int32_t left, int32_t top)
    {
        std::vector<std::array<int32_t, 2>> square;
        for (int32_t v = top; v < top + 4; ++v)
            for (int32_t h = left; h < left + 4; ++h)
                square.push_back({h, v});
        return square;
    }

    CNewDataController controller;
    std::unique_ptr<CLayout> layout;
    PaintingProbe* probe = nullptr;
    RecordingFiller filler;
    LayoutHeaderParams params;
    CLytHeaderNDrawer painter;
};

TEST_F(HeaderPainterTest, WithoutAHeaderOrItsDataOnlyTheBackgroundIsPainted)
{
    Make("<BODY WIDTH=\"10\" HEIGHT=\"10\">", false);
    EXPECT_TRUE(RedPixels(VRect{0, 0, 12, 12}).empty()) << "no header";
    Make("<HEADER WIDTH=\"20\" HEIGHT=\"10\">", false);
    EXPECT_TRUE(RedPixels(VRect{0, 0, 12, 12}).empty()) << "an empty header";
    EXPECT_TRUE(filler.records.empty()) << "nothing to fill";
    Make("<HEADER WIDTH=\"20\" HEIGHT=\"10\">", true);
    filler.refuse = true;
    EXPECT_TRUE(RedPixels(VRect{0, 0, 12, 12}).empty()) << "the filler refused the header";
    EXPECT_EQ(filler.records, (std::vector<int32_t>{-1})) << "the header is no element's";
    EXPECT_TRUE(probe->origins.empty());
}

TEST_F(HeaderPainterTest, ItemsLandRelativeToTheRectangle)
{
    Make("<HEADER WIDTH=\"20\" HEIGHT=\"10\">", true);
    EXPECT_EQ(RedPixels(VRect{0, 0, 12, 12}), Square(2, 3));
    EXPECT_EQ(RedPixels(VRect{1, 2, 13, 14}), Square(0, 2)) << "a rectangle one down and two right";
    ASSERT_EQ(probe->origins.size(), 2u);
    EXPECT_EQ(probe->origins[1], (NDrawerPoint{1, 2})) << "GetOrigin negates: the origin is minus the corner";
}

TEST_F(HeaderPainterTest, TheDrawersOriginIsPutBackEvenWhenAnItemThrows)
{
    Make("<HEADER WIDTH=\"20\" HEIGHT=\"10\">", true);
    NOffscreen image(20, 20);
    NDrawer* drawer = image.GetDrawer();
    drawer->SetOrigin(NDrawerPoint{4, 6});
    OpenHeaderPainter open;
    for (bool fail : {false, true}) {
        probe->fail = fail;
        if (fail)
            EXPECT_THROW(open.DrawContent(VRect{1, 2, 13, 14}, drawer, &params), std::runtime_error);
        else
            EXPECT_EQ(open.DrawContent(VRect{1, 2, 13, 14}, drawer, &params), 0);
        NDrawerPoint origin;
        drawer->GetOrigin(origin);
        EXPECT_EQ(origin, (NDrawerPoint{-4, -6})) << (fail ? "after a throw" : "after a drawing");
    }
    image.ReleaseDrawer(drawer);
}

} // namespace
