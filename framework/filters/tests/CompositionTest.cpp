/*
 * Tests of nine ways to combine two source images into a destination: on single pixels with worked
 * values, on small images, and on noise run with several worker counts. Make builds the
 * composition for a mode, and ComposeOne sends one pixel through its ComposeTile. Areas are given
 * as top, left, bottom, right, with the last two excluded. A result of 0 means the call was
 * accepted, -1 that the records were refused, and -50 that the base class has no kernel. The strip
 * tests share one global worker count, which Workers sets and puts back.
 */
#include "framework/filters/CBlackWhiteIC.h"
#include "framework/filters/CMaxIC.h"
#include "framework/filters/CMinIC.h"
#include "framework/filters/CMultiplyIC.h"
#include "framework/filters/CMultiplyTransColorIC.h"
#include "framework/filters/CNormalIC.h"
#include "framework/filters/CNormalTransColorIC.h"
#include "framework/filters/COverlayIC.h"
#include "framework/filters/COverlayTransColorIC.h"
#include "framework/filters/StripRunners.h"

#include "framework/filters/tests/TestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// The order matters: kModeNames is indexed by these values, loops run from 0 to kModes, and Make
// takes everything from MultiplyTrans on as a mode with a transparent colour. A new mode needs its
// place in all of them.
enum Mode { Max, Min, Multiply, Normal, Overlay, BlackWhite, MultiplyTrans, NormalTrans, OverlayTrans };
const char* const kModeNames[] = {"Max",        "Min",           "Multiply",    "Normal",      "Overlay",
                                  "BlackWhite", "MultiplyTrans", "NormalTrans", "OverlayTrans"};
constexpr int kModes = 9;

std::unique_ptr<CImageComposition> Make(Mode mode, uint8_t transparent = 50)
{
    std::unique_ptr<CImageComposition> c;
    switch (mode) {
    case Max:
        c = std::make_unique<CMaxIC>(0);
        break;
    case Min:
        c = std::make_unique<CMinIC>(0);
        break;
    case Multiply:
        c = std::make_unique<CMultiplyIC>(0);
        break;
    case Normal:
        c = std::make_unique<CNormalIC>(0);
        break;
    case Overlay:
        c = std::make_unique<COverlayIC>(0);
        break;
    case BlackWhite:
        c = std::make_unique<CBlackWhiteIC>(0);
        break;
    case MultiplyTrans:
        c = std::make_unique<CMultiplyTransColorIC>(0);
        break;
    case NormalTrans:
        c = std::make_unique<CNormalTransColorIC>(0);
        break;
    case OverlayTrans:
        c = std::make_unique<COverlayTransColorIC>(0);
        break;
    }
    // The cast holds only for the three modes at the end of the enum; CMaxIC, for one, returns a
    // null block. Every byte gets the same value, so the planes share one key unless a test says
    // otherwise.
    if (mode >= MultiplyTrans)
        std::memset(static_cast<TTransColorParams*>(c->GetParameters())->transparentColor, transparent, 56);
    return c;
}

// Both markers are negative, so they cannot be mistaken for a mask value or a sample, in 8 or in
// 16 bits.
constexpr int kNone = -1; // no mask on that source
constexpr int kKeep = -1; // the destination byte is left as it was (33)

struct PixelCase
{
    Mode mode;
    // Samples of the two sources, then their mask values or kNone. A mask value of 0 is not the
    // same as no mask: Normal gives 200 for 10 and 200 without masks, but 10 when b has a mask of
    // 0.
    int a, b, mA, mB;
    int expected;
};

// One pixel of one plane through a composition; the destination starts at 33.
int ComposeOne(const PixelCase& c)
{
    // Each image is one column by one row with one plane, so pixels[0] is the whole image.
    TestImage a(1, 1, 1), b(1, 1, 1), d(1, 1, 1);
    a.pixels[0] = static_cast<uint8_t>(c.a);
    b.pixels[0] = static_cast<uint8_t>(c.b);
    d.pixels[0] = 33;
    if (c.mA != kNone)
        a.AddMask({static_cast<uint8_t>(c.mA)}, 1);
    if (c.mB != kNone)
        b.AddMask({static_cast<uint8_t>(c.mB)}, 1);
    const VRect area{0, 0, 1, 1};
    auto op = Make(c.mode);
    EXPECT_EQ(op->ComposeTile(&a.rect, &b.rect, &d.rect, &area, &area, &area), 0);
    // kKeep comes back only when it was expected and 33 is still there. Otherwise the byte itself
    // is returned, so a failure shows what was written.
    return c.expected == kKeep && d.pixels[0] == 33 ? kKeep : d.pixels[0];
}

// Multiply fades a masked source towards white before the product: 200 and 100 with mB 128 make b
// 255 - ((155 * 128 + 255) >> 8) = 177, and (200 * 177 + 255) >> 8 = 139. Overlay adds the samples
// and takes off 255, stopping at 0: 200 + 100 gives 45, 100 + 100 gives 0. BlackWhite gives 255
// only when the sum reaches 510, so 254 + 255 gives 0.
TEST(Composition, EveryModeAndMaskCase)
{
    // In the Trans modes 50 is the key. MultiplyTrans and NormalTrans show a where b has it, and
    // NormalTrans fades that a by its own mask: 100 under 128 gives 177. Unlike Normal,
    // NormalTrans does not let a show through b's mask; b fades to white instead, 200 under 128
    // giving 227. OverlayTrans without masks passes on the source that is not the key and leaves
    // the destination when both are; with a mask present, b at the key leaves the destination too.
    const PixelCase cases[] = {
        {Max, 10, 200, kNone, kNone, 200},
        {Max, 200, 10, 0, 0, 200},
        {Min, 10, 200, kNone, kNone, 10},
        {Min, 10, 200, 0, kNone, 10},
        {Min, 10, 200, kNone, 0, 10},
        {Multiply, 255, 77, kNone, kNone, 77},
        {Multiply, 0, 77, kNone, kNone, 0},
        {Multiply, 128, 128, kNone, kNone, 64},
        {Multiply, 10, 77, 0, kNone, 77},
        {Multiply, 10, 77, 255, kNone, 4},
        {Multiply, 200, 100, kNone, 128, 139},
        {Multiply, 100, 50, 128, 0, 177},
        {Normal, 10, 200, kNone, kNone, 200},
        {Normal, 10, 200, 0, kNone, 200},
        {Normal, 10, 200, 255, kNone, 10},
        {Normal, 100, 200, 128, kNone, 149},
        {Normal, 10, 200, kNone, 0, 10},
        {Normal, 10, 200, kNone, 255, 200},
        {Normal, 10, 200, 0, 0, kKeep},
        {Normal, 10, 200, 255, 0, 0},
        {Normal, 200, 100, 0, 128, 122},
        {Overlay, 200, 100, kNone, kNone, 45},
        {Overlay, 100, 100, kNone, kNone, 0},
        {Overlay, 0, 255, kNone, kNone, 0}, // ink sum exactly 255
        {Overlay, 1, 255, kNone, kNone, 1},
        {Overlay, 100, 200, 128, kNone, 122},
        {Overlay, 200, 0, kNone, 0, 200},
        {Overlay, 200, 250, 255, 255, 195},
        {BlackWhite, 255, 255, kNone, kNone, 255},
        {BlackWhite, 254, 255, kNone, kNone, 0},
        {BlackWhite, 255, 255, 0, 0, 255},
        {BlackWhite, 0, 0, kNone, 7, 0},
        {MultiplyTrans, 77, 50, kNone, kNone, 77},
        {MultiplyTrans, 77, 50, 0, kNone, 77},
        {MultiplyTrans, 77, 50, 0, 0, 77},
        {MultiplyTrans, 128, 128, kNone, kNone, 64},
        {MultiplyTrans, 100, 200, 128, kNone, 157},
        {MultiplyTrans, 100, 200, kNone, 128, 158},
        {MultiplyTrans, 100, 200, 255, 0, 100},
        {NormalTrans, 77, 50, kNone, kNone, 77},
        {NormalTrans, 77, 50, kNone, 0, 77},
        {NormalTrans, 100, 50, 128, kNone, 177},
        {NormalTrans, 100, 50, 0, 255, 255},
        {NormalTrans, 10, 200, kNone, kNone, 200},
        {NormalTrans, 10, 200, 0, kNone, 200},
        {NormalTrans, 10, 200, kNone, 128, 227},
        {NormalTrans, 10, 200, 0, 255, 200},
        {OverlayTrans, 200, 100, kNone, kNone, 45},
        {OverlayTrans, 50, 100, kNone, kNone, 100},
        {OverlayTrans, 200, 50, kNone, kNone, 200},
        {OverlayTrans, 50, 50, kNone, kNone, kKeep},
        {OverlayTrans, 200, 50, 255, kNone, kKeep},
        {OverlayTrans, 200, 50, kNone, 255, kKeep},
        {OverlayTrans, 200, 50, 0, 0, kKeep},
        {OverlayTrans, 100, 200, 128, kNone, 149},
        {OverlayTrans, 100, 200, kNone, 128, 150},
        {OverlayTrans, 200, 250, 255, 255, 195},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComposeOne(c), c.expected)
            << kModeNames[c.mode] << " a " << c.a << " b " << c.b << " mA " << c.mA << " mB " << c.mB;
}

// 16-bit records on the host's 0..32768 scale: full coverage is 32768, the transparent
// colour is the 8-bit key on that scale, and a mask has the sample size of its source.
// The black-and-white comparison stays 8-bit and refuses them.
TEST(Composition, SixteenBitSamplesOnTheHostsScale)
{
    struct Case
    {
        Mode mode;
        int a, b, mA, mB;
        int expected;
    };
    // Adding 127 before the division rounds to the nearest value: 1638400 / 255 is about 6425.1.
    const int key = (50 * 32768 + 127) / 255; // 6425
    // The same rules with 32768 as white: 16384 times 16384 over 32768 is 8192, and 20000 faded
    // half way rises by half of 12768 to 26384. The pair key and key + 1 shows that the key
    // matches exactly, without a tolerance.
    const Case cases[] = {
        {Max, 1000, 30000, kNone, kNone, 30000},
        {Multiply, 32768, 12345, kNone, kNone, 12345},
        {Multiply, 16384, 16384, kNone, kNone, 8192},
        {Multiply, 20000, 32768, 16384, kNone, 26384}, // the lower source faded half way to white
        {Normal, 1000, 30000, kNone, 32768, 30000},
        {Normal, 1000, 30000, kNone, 0, 1000},
        {Normal, 1000, 30000, kNone, 16384, 15500}, // half way between the two
        {Normal, 1000, 30000, 0, 0, kKeep},
        {NormalTrans, 1000, key, kNone, kNone, 1000},
        {NormalTrans, 1000, key + 1, kNone, kNone, key + 1},
        {NormalTrans, 1000, 50, kNone, kNone, 50}, // the key's 8-bit value is no key here
        {MultiplyTrans, 1000, key, kNone, kNone, 1000},
        {MultiplyTrans, 16384, 16384, kNone, kNone, 8192},
    };
    for (const auto& c : cases) {
        // A mask of kNone turns into 65535 here, which does no harm because the record is then
        // built without a mask.
        uint16_t a = uint16_t(c.a), b = uint16_t(c.b), d = 33, maskA = uint16_t(c.mA), maskB = uint16_t(c.mB);
        const auto record = [](uint16_t* sample, TImageMask* mask, uint16_t* maskSample) {
            TImageRect r = SixteenBitRow(sample, 1);
            if (maskSample) {
                *mask = TImageMask{0, reinterpret_cast<uint8_t*>(maskSample), 2, 2, 0};
                r.Mask = mask;
            }
            return r;
        };
        // The masks are declared out here because the returned records keep pointers to them;
        // inside the lambda they would be gone before ComposeTile runs.
        TImageMask ma{}, mb{};
        const TImageRect ra = record(&a, &ma, c.mA != kNone ? &maskA : nullptr);
        const TImageRect rb = record(&b, &mb, c.mB != kNone ? &maskB : nullptr);
        const TImageRect rd = record(&d, nullptr, nullptr);
        const VRect area{0, 0, 1, 1};
        auto op = Make(c.mode);
        EXPECT_EQ(op->ComposeTile(&ra, &rb, &rd, &area, &area, &area), 0) << kModeNames[c.mode];
        EXPECT_EQ(c.expected == kKeep ? d == 33 : d == c.expected, true)
            << kModeNames[c.mode] << " a " << c.a << " b " << c.b << " mA " << c.mA << " mB " << c.mB << ": "
            << d;
        // Max has a single case in the table, so the refusal is checked once, on records that Max
        // has just accepted.
        if (c.mode == Max) {
            auto blackWhite = Make(BlackWhite);
            EXPECT_EQ(blackWhite->ComposeTile(&ra, &rb, &rd, &area, &area, &area), -1);
        }
    }
}

// The target is read from the parameter block when the tile is composed, so a change made through
// the pointer takes effect without a further call. With 400 as the target, 200 + 200 reaches it
// and gives 255, while 199 + 200 misses it by one and gives 0.
TEST(Composition, BlackWhiteTargetSumFromTheBlock)
{
    CBlackWhiteIC op(0);
    auto* params = static_cast<TBlackWhiteParams*>(op.GetParameters());
    EXPECT_EQ(params->targetSum, 510);
    params->targetSum = 400;
    TestImage a(2, 1, 1), b(2, 1, 1), d(2, 1, 1);
    a.pixels = {200, 199};
    b.pixels = {200, 200};
    const VRect area{0, 0, 1, 2};
    EXPECT_EQ(op.ComposeTile(&a.rect, &b.rect, &d.rect, &area, &area, &area), 0);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{255, 0}));
}

// A pixel is not keyed as a whole. Planes 0 and 2 of b hold 50 and show a, while plane 1 holds 60
// and is composed as usual.
TEST(Composition, TransparentColourIsTestedPerPlane)
{
    for (Mode mode : {MultiplyTrans, NormalTrans}) {
        TestImage a(1, 1, 3), b(1, 1, 3), d(1, 1, 3);
        a.pixels = {10, 20, 30};
        b.pixels = {50, 60, 50};
        const VRect area{0, 0, 1, 1};
        auto op = Make(mode, 50);
        EXPECT_EQ(op->ComposeTile(&a.rect, &b.rect, &d.rect, &area, &area, &area), 0);
        // Multiply gives (20 * 60 + 255) >> 8 = 5; Normal takes b's 60.
        const uint8_t middle = mode == MultiplyTrans ? 5 : 60;
        EXPECT_EQ(d.pixels, (std::vector<uint8_t>{10, middle, 30})) << kModeNames[mode];
    }
}

TEST(Composition, SourcesStartAtTheirOwnAreasAndMasksFollowThem)
{
    // A 3 x 2 destination from a at (1, 2) and b at (0, 1), both with masks.
    TestImage a(6, 5, 2), b(4, 3, 2), d(3, 2, 2);
    a.Fill(3);
    b.Fill(4);
    std::vector<uint8_t> ma(30), mb(12);
    // The cast wraps the last value, 29 * 9 = 261, to 5; the mask only has to differ from pixel to
    // pixel.
    for (size_t i = 0; i < ma.size(); ++i)
        ma[i] = static_cast<uint8_t>(i * 9);
    for (size_t i = 0; i < mb.size(); ++i)
        mb[i] = static_cast<uint8_t>(255 - i * 20);
    a.AddMask(ma, 6);
    b.AddMask(mb, 4);
    // The three areas have the same size, 2 rows by 3 columns, but different origins. Destination
    // pixel (0, 0) therefore comes from a at (1, 2), with mask entry 8, and from b at (0, 1), with
    // mask entry 1.
    const VRect areaA{1, 2, 3, 5}, areaB{0, 1, 2, 4}, areaD{0, 0, 2, 3};
    CMultiplyIC op(0);
    ASSERT_EQ(op.ComposeTile(&a.rect, &b.rect, &d.rect, &areaA, &areaB, &areaD), 0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 2; ++k) {
                // The kernel's fade worked out independently: the distance from white is scaled by
                // the mask. Adding 255 before the shift makes the ends exact, so mask 255 gives
                // the sample itself and mask 0 gives 255.
                const uint32_t fa =
                    255 - (((255u - a.At(r + 1, c + 2, k)) * ma[size_t((r + 1) * 6 + c + 2)] + 255) >> 8);
                const uint32_t fb =
                    255 - (((255u - b.At(r, c + 1, k)) * mb[size_t(r * 4 + c + 1)] + 255) >> 8);
                // The same rounding keeps white neutral: a factor of 255 returns the other factor
                // unchanged.
                EXPECT_EQ(d.At(r, c, k), (fa * fb + 255) >> 8) << r << "," << c << "," << k;
            }
}

TEST(Composition, EmptyAreasWriteNothingAndBadRecordsAreRefused)
{
    // noRows has top equal to bottom, and noColumns has left equal to right.
    const VRect area{0, 0, 2, 2}, noRows{1, 0, 1, 2}, noColumns{0, 1, 2, 1};
    for (int m = 0; m < kModes; ++m) {
        auto op = Make(static_cast<Mode>(m));
        TestImage a(2, 2, 3), b(2, 2, 3), d(2, 2, 3), four(2, 2, 4), wide(2, 2, 3), maskless(2, 2, 3);
        a.Fill(1);
        b.Fill(2);
        // Only the field changes, the buffer stays as it was. One 16-bit record among 8-bit ones
        // has to be refused before a sample is read.
        wide.rect.Depth = 16;
        maskless.AddMask({1, 2, 3, 4}, 2);
        // A mask that is attached but has no data is an error, unlike a record without a mask.
        maskless.mask.data = nullptr;
        const std::string name = kModeNames[m];
        EXPECT_EQ(op->ComposeTile(&a.rect, &b.rect, &d.rect, &noRows, &noRows, &noRows), 0) << name;
        // Here only the destination area is empty; that alone is enough to write nothing.
        EXPECT_EQ(op->ComposeTile(&a.rect, &b.rect, &d.rect, &area, &area, &noColumns), 0) << name;
        EXPECT_EQ(d.pixels, std::vector<uint8_t>(12, 0)) << name;
        EXPECT_EQ(op->ComposeTile(&four.rect, &b.rect, &d.rect, &area, &area, &area), -1) << name;
        EXPECT_EQ(op->ComposeTile(&a.rect, &four.rect, &d.rect, &area, &area, &area), -1) << name;
        EXPECT_EQ(op->ComposeTile(&a.rect, &b.rect, &four.rect, &area, &area, &area), -1) << name;
        EXPECT_EQ(op->ComposeTile(&wide.rect, &b.rect, &d.rect, &area, &area, &area), -1) << name;
        EXPECT_EQ(op->ComposeTile(&a.rect, &b.rect, &wide.rect, &area, &area, &area), -1) << name;
        EXPECT_EQ(op->ComposeTile(&a.rect, &maskless.rect, &d.rect, &area, &area, &area), -1) << name;
        EXPECT_EQ(op->ComposeTile(nullptr, &b.rect, &d.rect, &area, &area, &area), -1) << name;
        EXPECT_EQ(op->ComposeTile(&a.rect, &b.rect, &d.rect, &area, nullptr, &area), -1) << name;
        // The destination started as zeros, so this shows that no refused call wrote part of its
        // result before failing.
        EXPECT_EQ(d.pixels, std::vector<uint8_t>(12, 0)) << name;
        // The same images pass once nothing is wrong with them, so the refusals above came from
        // the altered arguments.
        EXPECT_EQ(op->Compose(&a.rect, &b.rect, &d.rect, &area, &area, &area), 0) << name;
        EXPECT_TRUE(op->CanComposeInBands()) << name;
    }
}

// All three entry points of the base report -50 even with usable records and areas. SetParameters
// on the base replaces the context, and ClearContext sets it to 0.
TEST(Composition, BaseHasNoKernelAndKeepsItsContext)
{
    CImageComposition base(5);
    TestImage a(1, 1, 1);
    const VRect area{0, 0, 1, 1};
    EXPECT_EQ(base.Context(), 5);
    EXPECT_EQ(base.Compose(&a.rect, &a.rect, &a.rect, &area, &area, &area), -50);
    EXPECT_EQ(base.ComposePixels(&a.rect, &a.rect, &a.rect, &area, &area, &area), -50);
    EXPECT_EQ(base.ComposeTile(&a.rect, &a.rect, &a.rect, &area, &area, &area), -50);
    EXPECT_EQ(base.GetParameters(), nullptr);
    base.SetParameters(9);
    EXPECT_EQ(base.Context(), 9);
    base.ClearContext();
    EXPECT_EQ(base.Context(), 0);
    EXPECT_EQ(CMaxIC(0).GetParameters(), nullptr);
}

// The worker count is global, so the destructor sets it back to 0. This also happens when a
// failing ASSERT leaves the test early, and later tests do not inherit the count.
struct Workers
{
    explicit Workers(int32_t n) { SetStripWorkerCountForTesting(n); }
    ~Workers() { SetStripWorkerCountForTesting(0); }
};

// Noise images with masks full of zeros, 255s and values between, so every
// branch of every kernel is taken somewhere.
struct Scene
{
    static constexpr int32_t kWidth = 37, kHeight = 53, kPlanes = 3;
    TestImage a{kWidth, kHeight, kPlanes, 5}, b{kWidth, kHeight, kPlanes, 1};
    Scene(bool maskA, bool maskB)
    {
        a.Fill(11);
        b.Fill(12);
        // Steps of 7 over pixels of 3 planes put the key into each plane in turn, so that the
        // Trans modes meet it in all of them.
        for (size_t i = 0; i < b.pixels.size(); i += 7)
            b.pixels[i] = 50; // the transparent value
        std::vector<uint8_t> m(size_t(kWidth * kHeight));
        for (size_t i = 0; i < m.size(); ++i)
            m[i] = i % 5 == 0 ? 0 : i % 5 == 1 ? 255 : static_cast<uint8_t>(i * 37);
        if (maskA)
            a.AddMask(m, kWidth);
        // Reversing gives b a mask of its own. There are 37 * 53 = 1961 entries, so the zeros at
        // multiples of 5 stay at multiples of 5 and both masks are 0 there, while the 255s move to
        // other pixels. That covers the case in which both sources are masked out.
        std::reverse(m.begin(), m.end());
        if (maskB)
            b.AddMask(m, kWidth);
    }
};

// The run with one worker is the reference, and the runs with 2, 4 and 8 must match it byte for
// byte. The 53 rows do not divide evenly by any of these counts, so equal bands cannot hide an
// error at the edges.
TEST(RunCompositionInStrips, BandedEqualsUnsplitForEveryModeAndMaskCase)
{
    const VRect area{0, 0, Scene::kHeight, Scene::kWidth};
    for (int m = 0; m < kModes; ++m)
        for (int masks = 0; masks < 4; ++masks) {
            // Bit 0 of masks gives a its mask and bit 1 gives b one, so 0 to 3 cover none, a, b
            // and both.
            Scene scene(masks & 1, masks & 2);
            auto op = Make(static_cast<Mode>(m));
            TestImage single(Scene::kWidth, Scene::kHeight, Scene::kPlanes, 2);
            single.Fill(9); // kernels that keep destination bytes must keep these
            const std::vector<uint8_t> before = single.pixels;
            {
                // The inner scope ends this setting before the loop below makes its own.
                Workers fixed(1);
                ASSERT_EQ(RunCompositionInStrips(*op, &scene.a.rect, &scene.b.rect, &single.rect, &area,
                                                 &area, &area),
                          0);
            }
            // Without this check a kernel that wrote nothing would pass, since both images would
            // still hold the same fill.
            EXPECT_NE(single.pixels, before) << kModeNames[m];
            for (int32_t workers : {2, 4, 8}) {
                Workers fixed(workers);
                TestImage banded(Scene::kWidth, Scene::kHeight, Scene::kPlanes, 2);
                // The same fill as the reference, because bytes that a kernel leaves alone are
                // compared as well.
                banded.Fill(9);
                ASSERT_EQ(RunCompositionInStrips(*op, &scene.a.rect, &scene.b.rect, &banded.rect, &area,
                                                 &area, &area),
                          0);
                EXPECT_EQ(banded.pixels, single.pixels)
                    << kModeNames[m] << ", masks " << masks << ", " << workers << " workers";
            }
        }
}

TEST(RunCompositionInStrips, AreaOffTheOriginRunsInOneCallWithTheSameBytes)
{
    Workers fixed(4);
    Scene scene(true, true);
    CNormalIC op(0);
    const VRect whole{0, 0, Scene::kHeight, Scene::kWidth};
    // Starts at row 2 and column 3. All three areas are the same in each run, so a destination
    // pixel has the same source pixels in both, and the results must agree wherever both runs
    // wrote.
    const VRect inner{2, 3, Scene::kHeight, Scene::kWidth};
    TestImage banded(Scene::kWidth, Scene::kHeight, Scene::kPlanes),
        single(Scene::kWidth, Scene::kHeight, Scene::kPlanes);
    ASSERT_EQ(RunCompositionInStrips(op, &scene.a.rect, &scene.b.rect, &banded.rect, &whole, &whole, &whole),
              0);
    ASSERT_EQ(RunCompositionInStrips(op, &scene.a.rect, &scene.b.rect, &single.rect, &inner, &inner, &inner),
              0);
    // The loops start at the inner area's corner; outside it the second run wrote nothing to
    // compare.
    for (int32_t r = 2; r < Scene::kHeight; ++r)
        for (int32_t c = 3; c < Scene::kWidth; ++c)
            for (int32_t k = 0; k < Scene::kPlanes; ++k)
                ASSERT_EQ(single.At(r, c, k), banded.At(r, c, k)) << r << "," << c << "," << k;
}

} // namespace
