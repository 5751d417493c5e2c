// The repeat preview's numbers: the scale of the preview resolution, the final rectangle
// at (document / repeat resolution) x scale, the working copy handed to the pixel helper,
// the range checks, and the guides of the first repeat as a set.
#include "plugins/plenvue/RepeatPreviewGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The final rectangle spans three tiles across and two down, so 300 x 200 gives extents of 900 and
// 400. Zeroing the record leaves the origins, secondBottom and secondRight at 0, which puts the
// rectangle at the corner unless a test moves it.
VRapport Description(int32_t width, int32_t height)
{
    VRapport r{};
    r.tileType = 1;
    r.offsetNum = 1;
    r.offsetDen = 2;
    r.extraByte1 = 0x80;
    r.tileBottom = height;
    r.tileRight = width;
    r.extentV = 2 * height;
    r.extentH = 3 * width;
    return r;
}

Repeat Display(double repeatResolution, double previewResolution)
{
    Repeat d{};
    d.version = 16;
    d.length1 = repeatResolution;
    d.length2 = previewResolution;
    d.blendMode = 0x4E726D6C;
    return d;
}

// The scale is the preview resolution over the document's, held at 1 when the preview is finer or
// has no resolution. Each side is then extent x (document / repeat resolution) x scale: with both
// at 100, 900 x 2 x 0.5 gives 900 again, and at a third 400 becomes 133.33 and rounds to 133.
TEST(RepeatPreviewGeometry, FinalRectangleFollowsBothResolutions)
{
    struct Case
    {
        const char* what;
        double repeatRes, previewRes;
        double scale;
        VRect finalRect;
    };
    // A 300 x 200 document at 200 ppi; the final size is 900 x 400 pixels of the repeat
    // resolution.
    const Case cases[] = {
        {"preview at the document's resolution", 200, 200, 1.0, {0, 0, 400, 900}},
        {"preview at half", 200, 100, 0.5, {0, 0, 200, 450}},
        {"preview above the document's is not enlarged", 200, 400, 1.0, {0, 0, 400, 900}},
        {"no preview resolution", 200, 0, 1.0, {0, 0, 400, 900}},
        {"repeat at half: the final size doubles in document pixels", 100, 200, 1.0, {0, 0, 800, 1800}},
        {"both at half", 100, 100, 0.5, {0, 0, 400, 900}},
        {"thirds round at 0.499999", 200, 200.0 / 3.0, 1.0 / 3.0, {0, 0, 133, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RepeatPreviewGeometry g;
        ASSERT_TRUE(ComputeRepeatPreviewGeometry(Description(300, 200), Display(c.repeatRes, c.previewRes),
                                                 300, 200, 200.0, 300000, g));
        EXPECT_DOUBLE_EQ(g.scale, c.scale);
        EXPECT_EQ(g.finalRect.top, c.finalRect.top);
        EXPECT_EQ(g.finalRect.left, c.finalRect.left);
        EXPECT_EQ(g.finalRect.bottom, c.finalRect.bottom);
        EXPECT_EQ(g.finalRect.right, c.finalRect.right);
    }
}

// The preview has half the document's resolution, so the pixel measures are halved and fractions
// are cut toward zero. The origin moves out of the repeat into g.offset, and a caller has to take
// it from there.
TEST(RepeatPreviewGeometry, WorkingCopyIsTheScaledDocumentWithoutOffset)
{
    VRapport r = Description(300, 200);
    r.offsetNum = 41; // pixels
    // A zero denominator marks offsetNum as a pixel count rather than the top of a fraction.
    r.offsetDen = 0;
    r.originV = 11;
    r.originH = -7;
    r.secondBottom = 20; // the final rectangle's origin
    r.secondRight = 30;
    Repeat d = Display(200, 100);
    d.value1 = 9;  // vertical distance
    d.value2 = -5; // horizontal distance
    RepeatPreviewGeometry g;
    ASSERT_TRUE(ComputeRepeatPreviewGeometry(r, d, 300, 200, 200.0, 300000, g));
    EXPECT_EQ(g.source.bottom, 100);
    EXPECT_EQ(g.source.right, 150);
    EXPECT_EQ(g.repeat.tileBottom, 100);
    EXPECT_EQ(g.repeat.tileRight, 150);
    EXPECT_EQ(g.repeat.offsetNum, 20); // 20.5 rounds toward zero
    EXPECT_EQ(g.repeat.originV, 0);
    EXPECT_EQ(g.repeat.originH, 0);
    EXPECT_EQ(g.offset.v, 5); // 5.5
    // -3.5 becomes -3; rounding down would give -4, so the negative origin tells the two apart.
    EXPECT_EQ(g.offset.h, -3);
    EXPECT_EQ(g.finalRect.top, 10);
    EXPECT_EQ(g.finalRect.left, 15);
    EXPECT_EQ(g.display.value1, 4);
    EXPECT_EQ(g.display.value2, -2);

    // A ratio drop keeps its numbers.
    r.offsetNum = 1;
    // A fraction of a tile means the same at each scale, so a nonzero denominator exempts the drop
    // from halving.
    r.offsetDen = 3;
    ASSERT_TRUE(ComputeRepeatPreviewGeometry(r, d, 300, 200, 200.0, 300000, g));
    EXPECT_EQ(g.repeat.offsetNum, 1);
    EXPECT_EQ(g.repeat.offsetDen, 3);
}

TEST(RepeatPreviewGeometry, RefusesWhatLeavesItsRange)
{
    struct Case
    {
        const char* what;
        VRapport repeat;
        Repeat display;
        int32_t width, height;
    };
    VRapport huge = Description(300, 200);
    huge.extentH = 2000000000; // times 200 / 1 leaves 32 bits
    VRapport empty = Description(300, 200);
    empty.extentH = 0;
    VRapport inverted = Description(300, 200);
    // extentH is the right edge and not a width: the left edge at 700 lies beyond the right one at
    // 600.
    inverted.secondRight = 700;
    inverted.extentH = 600;
    VRapport wide = Description(300, 200);
    wide.extentH = 300001;
    VRapport drop = Description(300, 200);
    // At scale 1 this drop would still fit 32 bits, so the refusal shows a tighter bound on pixel
    // drops.
    drop.offsetDen = 0;
    drop.offsetNum = 2147483647;
    const Case cases[] = {
        {"final size past 32 bits", huge, Display(1, 200), 300, 200},
        {"empty final rectangle", empty, Display(200, 200), 300, 200},
        {"inverted final rectangle", inverted, Display(200, 200), 300, 200},
        {"final side past the largest document", wide, Display(200, 200), 300, 200},
        {"pixel drop past the scaling range", drop, Display(200, 200), 300, 200},
        {"empty document", Description(300, 200), Display(200, 200), 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RepeatPreviewGeometry g;
        // A computed scale does not exceed 1, so 7 survives only if the refused call wrote no
        // scale.
        g.scale = 7.0;
        EXPECT_FALSE(ComputeRepeatPreviewGeometry(c.repeat, c.display, c.width, c.height, 200.0, 300000, g));
        EXPECT_EQ(g.scale, 7.0) << "left untouched";
    }
}

// At half scale the tile is 150 x 100 and the origin lies 30 across and 20 down. The guides mark
// the tile's edges: horizontal ones at 20 and 20 + 100, vertical ones at 30 and 30 + 150.
TEST(RepeatPreviewGeometry, GuidesMarkTheFirstRepeatWhenAskedFor)
{
    VRapport r = Description(300, 200);
    r.originV = 40;
    r.originH = 60;
    RepeatPreviewGeometry g;
    ASSERT_TRUE(ComputeRepeatPreviewGeometry(r, Display(200, 100), 300, 200, 200.0, 300000, g));
    std::vector<PreviewGuide> guides = RepeatPreviewGuides(g);
    // Horizontal guides sort first, then by position, so the comparison does not depend on the
    // order in which they are returned.
    const auto order = [](const PreviewGuide& a, const PreviewGuide& b) {
        return a.horizontal != b.horizontal ? a.horizontal : a.position < b.position;
    };
    std::sort(guides.begin(), guides.end(), order);
    const std::vector<PreviewGuide> expected = {{20, true}, {120, true}, {30, false}, {180, false}};
    EXPECT_EQ(guides, expected);

    r.extraByte1 = 0x7F; // every other flag, not the guides
    ASSERT_TRUE(ComputeRepeatPreviewGeometry(r, Display(200, 100), 300, 200, 200.0, 300000, g));
    EXPECT_TRUE(RepeatPreviewGuides(g).empty());
}

} // namespace
