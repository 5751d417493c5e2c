// The filter-rectangle item: its template keys, the scaling modes' geometry, the
// selection origins, binding a row's source on a stage, the scratch rectangle and the
// integer origin values it keeps.
#include "framework/layout/CLayoutFilterRectItem.h"
#include "framework/layout/CScaledLong.h"
#include "framework/layout/tests/LayoutTestSupport.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One key with its value, and the state expected of a new item afterwards. Whatever the key does
// not concern stays at its default: mode 0, rate 1.0, filling on, no selection flag and origin 0.
struct AttributeCase
{
    const char* key;
    const char* value;
    int32_t mode;
    double rate;
    bool fill;
    int32_t originHFlag;
    int32_t originH;
};

TEST(LayoutFilterRectItem, TemplateKeysSetScalingFillAndOrigins)
{
    // A single letter S, R or F in either case picks mode 1, 2 or 3; other text is read as a
    // percentage, so "50" gives 0.5 and "SS" gives 0. For FILLREP, "n" turns filling off and "x"
    // leaves it on. The ORIGIN_V row shows that the vertical key leaves the horizontal flag alone.
    const AttributeCase cases[] = {
        {"RATE=", "50", 0, 0.5, true, 0, 0},      {"RATE=", "s", 1, 1.0, true, 0, 0},
        {"RATE=", "S", 1, 1.0, true, 0, 0},       {"RATE=", "r", 2, 1.0, true, 0, 0},
        {"RATE=", "F", 3, 1.0, true, 0, 0},       {"RATE=", "SS", 0, 0.0, true, 0, 0},
        {"FILLREP=", "n", 0, 1.0, false, 0, 0},   {"FILLREP=", "Y", 0, 1.0, true, 0, 0},
        {"FILLREP=", "x", 0, 1.0, true, 0, 0},    {"ORIGIN_H=", "s", 0, 1.0, true, 1, 0},
        {"ORIGIN_H=", "12", 0, 1.0, true, 0, 12}, {"ORIGIN_V=", "S", 0, 1.0, true, 0, 0},
    };
    CNewDataController controller;
    for (const auto& c : cases) {
        // A new item for each case, so every expectation is measured from the defaults and not
        // from the case before.
        CLayoutFilterRectItem item(&controller, nullptr);
        // The length excludes the terminating zero. The result is true for odd values as well,
        // such as "x": it says that the key was known, not that the value made sense.
        EXPECT_TRUE(item.SetAttribute(c.key, c.value, static_cast<int32_t>(std::strlen(c.value)), nullptr))
            << c.key << c.value;
        EXPECT_EQ(item.GetRateMode(), c.mode) << c.key << c.value;
        EXPECT_DOUBLE_EQ(item.GetRate(), c.rate) << c.key << c.value;
        EXPECT_EQ(item.GetFillRepeat(), c.fill) << c.key << c.value;
        EXPECT_EQ(item.GetOriginHFromSelection(), c.originHFlag) << c.key << c.value;
        EXPECT_EQ(item.GetOriginH(1.0), c.originH) << c.key << c.value;
    }
    CLayoutFilterRectItem item(&controller, nullptr);
    // Set beforehand so that the number which follows has a flag to clear.
    item.SetOriginHFromSelection(1);
    EXPECT_TRUE(item.SetAttribute("ORIGIN_H=", "7", 1, nullptr));
    EXPECT_EQ(item.GetOriginHFromSelection(), 0) << "a number clears the selection flag";
    // The number 7 is kept for scale 1 and multiplied when asked for, so scale 2 gives 14.
    EXPECT_EQ(item.GetOriginH(2.0), 14);
    EXPECT_TRUE(item.SetAttribute("BORDER_HEIGHT=", "2", 1, nullptr)) << "item keys still reach the base";
}

TEST(LayoutFilterRectItem, TemplateParserMakesTheItemAndOffersItsKeys)
{
    CNewDataController controller;
    std::unique_ptr<CLayout> layout;
    CLayoutElement* child = ParseOneChild(
        &controller, layout,
        "<FILTERRECT TOP=\"5\" LEFT=\"5\" WIDTH=\"80\" HEIGHT=\"80\" RATE=\"F\" FILLREP=\"N\">");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetKind(), LayoutKind('L', 'F', 'r', 'I'));
    // A dynamic cast, so that a parser which made some other element fails here with a null
    // pointer and not later with wrong values.
    auto* item = dynamic_cast<CLayoutFilterRectItem*>(child);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetRateMode(), 3);
    EXPECT_FALSE(item->GetFillRepeat());
    // Clone hands over a plain pointer that the caller has to delete, hence the unique_ptr. Mode 3
    // and filling off both differ from the defaults, so a copy that lost them would be noticed.
    std::unique_ptr<CLayoutElement> copy(item->Clone(nullptr));
    auto* cloned = dynamic_cast<CLayoutFilterRectItem*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetRateMode(), 3);
    EXPECT_FALSE(cloned->GetFillRepeat());
}

// Rectangles are written top, left, bottom, right. The source rectangle is in pixels of the scaled
// image, and the two centring offsets are the empty space above and to the left of it.
struct GeometryCase
{
    const char* what;
    int32_t mode;
    bool fill;
    double rate;
    VRect selection;
    int32_t imageWidth, imageHeight;
    VRect source;
    double effectiveRate;
    int32_t centerV, centerH;
};

// A box of 80 x 60 pixels at 72 per inch, no border, origins 0 unless a case sets them.
TEST(LayoutFilterRectItem, GeometryPerScalingMode)
{
    // Fitting takes the smaller ratio, never above 1: 160 x 40 in 80 x 60 gives min(0.5, 1.5) =
    // 0.5, so 80 x 20 is shown. Without filling the rest is halved, (60 - 20) / 2 = 20 above. The
    // selection is 160 wide and 120 high, so its rate is 0.5 and its corner 10, 20 becomes 5, 10.
    // An unknown mode shows nothing, and its offsets are half the box.
    const GeometryCase cases[] = {
        {"fixed rate", 0, true, 0.5, {0, 0, 0, 0}, 400, 300, {0, 0, 60, 80}, 0.5, 0, 0},
        {"fit whole image shrinks a large one",
         3,
         true,
         1.0,
         {0, 0, 0, 0},
         400,
         300,
         {0, 0, 60, 80},
         0.2,
         0,
         0},
        {"fit never enlarges", 3, true, 1.0, {0, 0, 0, 0}, 20, 10, {0, 0, 60, 80}, 1.0, 0, 0},
        {"fit without fill shrinks and centres",
         3,
         false,
         1.0,
         {0, 0, 0, 0},
         20,
         10,
         {0, 0, 10, 20},
         1.0,
         25,
         30},
        {"fit, wide image, no fill", 3, false, 1.0, {0, 0, 0, 0}, 160, 40, {0, 0, 20, 80}, 0.5, 20, 0},
        {"selection fitted", 1, true, 1.0, {10, 20, 130, 180}, 400, 300, {5, 10, 65, 90}, 0.5, 0, 0},
        {"empty selection falls back to the rate",
         1,
         true,
         0.25,
         {0, 0, 0, 0},
         400,
         300,
         {0, 0, 60, 80},
         0.25,
         0,
         0},
        {"real size with fill keeps the box", 2, true, 1.0, {0, 0, 0, 0}, 20, 10, {0, 0, 60, 80}, 1.0, 0, 0},
        {"real size without fill", 2, false, 1.0, {0, 0, 0, 0}, 20, 10, {0, 0, 10, 20}, 1.0, 25, 30},
        {"unknown mode shows nothing", 4, true, 1.0, {0, 0, 0, 0}, 400, 300, {0, 0, 0, 0}, 0.0, 30, 40},
        {"negative mode shows nothing", -1, true, 1.0, {0, 0, 0, 0}, 400, 300, {0, 0, 0, 0}, 0.0, 30, 40},
    };
    CNewDataController controller;
    for (const auto& c : cases) {
        // Each case has its own item, so no rectangle or rate computed earlier can stand in for
        // one that was not.
        CLayoutFilterRectItem item(&controller, nullptr);
        item.SetWidth(80, 1);
        item.SetHeight(60, 1);
        item.SetTop(0, 1);
        item.SetLeft(0, 1);
        item.SetRate(c.rate);
        item.SetRateMode(c.mode);
        item.SetFillRepeat(c.fill);
        item.SetSelectionRect(c.selection);
        item.SetSourceImageSize(c.imageWidth, c.imageHeight);
        // Comes after all the inputs are set, and the getters below read what it worked out.
        item.ComputeGeometry(1.0);
        const VRect& r = item.GetComputedSourceRect();
        EXPECT_EQ(r.top, c.source.top) << c.what;
        EXPECT_EQ(r.left, c.source.left) << c.what;
        EXPECT_EQ(r.bottom, c.source.bottom) << c.what;
        EXPECT_EQ(r.right, c.source.right) << c.what;
        EXPECT_DOUBLE_EQ(item.GetEffectiveRate(), c.effectiveRate) << c.what;
        int32_t v = 0, h = 0;
        // The vertical offset comes first, as in the rectangles; both are int32_t, so swapping
        // them would still compile.
        item.GetCenteringOffsets(v, h);
        EXPECT_EQ(v, c.centerV) << c.what;
        EXPECT_EQ(h, c.centerH) << c.what;
    }
}

TEST(LayoutFilterRectItem, BorderNarrowsTheShownBoxAndSourceRectIsInPointsOverTheRate)
{
    CNewDataController controller;
    CLayoutFilterRectItem item(&controller, nullptr);
    item.SetWidth(80, 1);
    item.SetHeight(60, 1);
    // The border is taken off on both sides and in both directions: 80 - 2 * 2 leaves 76 of the
    // width and 60 - 2 * 2 leaves 56 of the height.
    item.SetBorderHeight(2, 1);
    item.SetRate(0.5);
    // Origins are given in unscaled image pixels, so at rate 0.5 the 10 and the 4 become 5 and 2
    // in the computed rectangle.
    item.SetOriginH(10, 1.0);
    item.SetOriginV(4, 1.0);
    item.ComputeGeometry(1.0);
    const VRect& r = item.GetComputedSourceRect();
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right - r.left, 76);
    EXPECT_EQ(r.bottom - r.top, 56);
    // Twice the resolution doubles the box and its border but not the origin, which stays 5.
    // Indexes 1 and 3 of the result are left and right, so the expected values are 5 and 157.
    item.SetItemResolution(144.0);
    const auto points = item.GetSourceRect(1.0);
    // At 144 per inch the box is 160 pixels less 4 of border each side; points = pixels / 2,
    // over the rate 0.5.
    EXPECT_DOUBLE_EQ(points[1], 5.0 / 2 / 0.5);
    EXPECT_DOUBLE_EQ(points[3], (5.0 + 152) / 2 / 0.5);
}

TEST(LayoutFilterRectItem, OriginsFromTheSelection)
{
    CNewDataController controller;
    // The selection's top is 10 and its left 20. The checks that follow build on each other on
    // this one item, so their order matters.
    CLayoutFilterRectItem item(&controller, nullptr, nullptr, nullptr, -1, VRect{10, 20, 30, 60});
    item.SetOriginH(7, 1.0);
    item.SetOriginV(3, 1.0);
    EXPECT_EQ(item.GetOriginH(1.0), 7);
    item.SetOriginHFromSelection(1);
    // With the flag set the selection's left edge replaces the stored 7, and it is scaled the same
    // way: 20 * 1.5 = 30.
    EXPECT_EQ(item.GetOriginH(1.5), 30);
    EXPECT_EQ(item.GetOriginV(1.0), 3) << "only the horizontal flag is set";
    item.SetRateMode(1);
    EXPECT_EQ(item.GetOriginV(1.0), 10) << "the selection mode uses the selection for both";
    // A flag of 2 wins even over the selection mode set above and gives 0, where flag 0 had just
    // given 10.
    item.SetOriginVFromSelection(2);
    EXPECT_EQ(item.GetOriginV(1.0), 0) << "a flag other than 0 and 1";
    // Top and bottom are equal, so the selection is empty although it still has a width. Its left
    // edge of 20 must then not be used.
    item.SetSelectionRect(VRect{10, 20, 10, 60});
    EXPECT_EQ(item.GetOriginH(1.0), 0) << "an empty selection";
}

// A stage that takes the row's source and answers a mode and profile.
class RowStage : public CLayoutFilterRectSource
{
public:
    void SetSourceReference(uint64_t reference) override { taken = reference; }
    int16_t GetColorModeCode() const override { return code; }
    bool GetSourceProfileName(char* text, int32_t capacity) const override
    {
        std::strncpy(text, profile, static_cast<size_t>(capacity) - 1);
        return true;
    }
    void GetImageSize(double& width, double& height) const override
    {
        width = 100;
        height = 50;
    }
    uint64_t taken = 0;
    int16_t code = 0;
    const char* profile = "";
};

TEST(LayoutFilterRectItem, BindingAsksForTableChainIndexAndStage)
{
    CNewDataController controller;
    const uint64_t sources[] = {11, 0};
    // The item is given the address of this pointer and not the array itself, so the variable has
    // to outlive the item.
    const uint64_t* table = sources;
    CLayoutFilterRectItem item(&controller, nullptr, &table, nullptr, 0);
    // With table and index both in place, the chain is what the refusal below is about. The second
    // item leaves the index out too and answers with the same code.
    item.SetItemDataIndex(0);
    EXPECT_EQ(item.BindStageSource(), -50) << "no chain";
    CLayoutFilterRectItem noIndex(&controller, nullptr, &table, nullptr, 0);
    EXPECT_EQ(noIndex.BindStageSource(), -50);
    // A refused binding leaves the image mode at 3 and the profile name empty, and the name can
    // still be read as a string.
    EXPECT_EQ(item.GetImageMode(), 3);
    EXPECT_STREQ(item.GetSourceProfileName(), "");
}

struct ScratchCase
{
    VRect rect;
    int16_t bits;
    int32_t channels;
    int16_t lastChannel;
    int32_t rowBytes;
};

TEST(LayoutFilterRectItem, ScratchRectangleFitsRequestDepthAndChannels)
{
    // Rows are packed without padding: 7 pixels take 7 bytes at 8 bits and 14 at 16 bits, while 3
    // pixels at 1 bit round up to one byte. Asking for 2 channels still gives four planes, so the
    // last channel is 3; asking for 7 gives 6.
    const ScratchCase cases[] = {
        {{0, 0, 10, 7}, 8, 4, 3, 7},
        {{0, 0, 10, 7}, 16, 4, 3, 14},
        {{5, 5, 6, 8}, 1, 4, 3, 1},
        // CMYK with transparency and spot channels: more planes than four.
        {{0, 0, 4, 4}, 8, 7, 6, 4},
        {{0, 0, 4, 4}, 8, 2, 3, 4},
    };
    CNewDataController controller;
    for (const auto& c : cases) {
        CLayoutFilterRectItem item(&controller, nullptr);
        ASSERT_EQ(item.PreparePixelBuffer(c.rect, c.bits, c.channels), 0);
        const TImageRect& s = item.GetScratchRect();
        EXPECT_EQ(s.LastChannel, c.lastChannel);
        EXPECT_EQ(s.RowStep, c.rowBytes);
        // The planes follow one another, each as long as its rows times the height of the
        // requested rectangle.
        EXPECT_EQ(s.PlaneStep, c.rowBytes * (c.rect.bottom - c.rect.top));
        // Whole bytes between neighbouring pixels, which makes it 0 at 1 bit, where several pixels
        // share a byte.
        EXPECT_EQ(s.ColumnStep, c.bits / 8);
        ASSERT_NE(s.Data, nullptr);
        // Every plane is writable (the sanitizer catches a short buffer).
        std::memset(s.Data, 0x5A, static_cast<size_t>(s.PlaneStep) * (s.LastChannel + 1));
    }
    CLayoutFilterRectItem item(&controller, nullptr);
    ASSERT_EQ(item.PreparePixelBuffer(VRect{0, 0, 10, 10}, 8), 0);
    uint8_t* first = item.GetScratchRect().Data;
    // Marks the buffer, so the checks can tell whether the next call kept it or prepared a new
    // one.
    first[0] = 0x77;
    // The rectangle has moved by 3 but is still 10 x 10 at 8 bits. The buffer is reused with its
    // old bounds and contents, so a caller must not expect the bounds to follow the request.
    ASSERT_EQ(item.PreparePixelBuffer(VRect{3, 3, 13, 13}, 8), 0);
    EXPECT_EQ(item.GetScratchRect().Bounds.top, 0) << "same size and depth: kept unchanged";
    EXPECT_EQ(item.GetScratchRect().Data[0], 0x77);
    ASSERT_EQ(item.PreparePixelBuffer(VRect{0, 0, 10, 10}, 16), 0);
    EXPECT_EQ(item.GetScratchRect().RowStep, 20) << "a new depth prepares it again";
    // Each side is 134217727 pixels, so a plane would need far more bytes than 32 bits can count.
    // The request has to come back with an error code and not with a buffer sized by a wrapped
    // product.
    EXPECT_EQ(item.PreparePixelBuffer(VRect{0, 0, 0x7FFFFFF, 0x7FFFFFF}, 16), -108);
}

TEST(LayoutFilterRectItem, ResetForgetsTheBinding)
{
    CNewDataController controller;
    const uint64_t sources[] = {11};
    const uint64_t* table = sources;
    // Stage 2, the table and the four settings below all differ from their defaults, so each check
    // shows that Reset itself put the value back.
    CLayoutFilterRectItem item(&controller, nullptr, &table, nullptr, 2);
    item.SetRate(0.3);
    item.SetRateMode(3);
    item.SetFillRepeat(false);
    item.SetOriginH(9, 1.0);
    item.Reset();
    EXPECT_EQ(item.GetStageIndex(), -1);
    EXPECT_EQ(item.GetSourceTable(), nullptr);
    EXPECT_DOUBLE_EQ(item.GetRate(), 1.0);
    EXPECT_EQ(item.GetRateMode(), 0);
    EXPECT_TRUE(item.GetFillRepeat());
    EXPECT_EQ(item.GetOriginH(1.0), 0);
}

TEST(ScaledLong, KeepsTheValueAtScaleOne)
{
    CScaledLong value;
    EXPECT_EQ(value.GetRaw(), 0);
    // A value set at a scale is divided by it, so 10 at scale 2 is kept as 5, and reading it at
    // scale 3 gives 15.
    EXPECT_TRUE(value.Set(10, 2.0));
    EXPECT_EQ(value.GetRaw(), 5);
    EXPECT_EQ(value.Get(3.0), 15);
    CScaledLong other(7);
    // Difference and Sum work on the values at scale 1 and change neither operand: the Sum below
    // still starts from 5. Only the compound operators that follow alter the value.
    EXPECT_EQ(value.Difference(other), -2);
    EXPECT_EQ(value.Sum(other), 12);
    value += other;
    EXPECT_EQ(value.GetRaw(), 12);
    value -= 2;
    EXPECT_EQ(value.GetRaw(), 10);
    // The result reports the range and does not guard the value, so a caller that ignores it goes
    // on with the large number.
    EXPECT_FALSE(value.Set(2000000000, 1.0)) << "beyond the checked range";
    EXPECT_EQ(value.GetRaw(), 2000000000) << "stored all the same";
    // A scale of 0 cannot be divided by, so it is reported as a failure.
    EXPECT_FALSE(value.Set(5, 0.0));
}

} // namespace
