// The tile operations take their levels look-ups from tables built once per
// tile; every pixel must still come out as the kernel's own evaluation says.
#include "framework/separation/CSeparationChannelIF.h"
#include "framework/separation/CSeparationHSBIF.h"
#include "framework/separation/CSeparationHSLIF.h"
#include "framework/separation/CSeparationKIF.h"
#include "framework/separation/CSeparationWIF.h"
#include "framework/separation/SeparationPixels.h"
#include "framework/separation/tests/SeparationTestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// 256 x 3 pixels: column x holds x in every plane but plane 7 (which holds 255
// - x), row y a different destination and mask.
struct Sweep
{
    // One row runs through all 256 source values, since the column number is itself the byte under
    // test.
    TestImage source{256, 3, kAnalysisPlanes};
    TestImage destination{256, 3, 1};

    Sweep()
    {
        std::vector<uint8_t> mask(256 * 3);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 256; ++x) {
                // Plane 7 runs against the others, so reading it in place of another plane changes
                // the source value in every column. The black expectation passes 255 - x for it.
                for (int32_t k = 0; k < kAnalysisPlanes; ++k)
                    source.At(y, x, k) = uint8_t(k == 7 ? 255 - x : x);
                // Because 7 is odd, x * 7 modulo 256 meets each byte once, so within a row every
                // column has a different destination byte. Row 1 starts at 91 and row 2 at 182.
                destination.At(y, x, 0) = uint8_t((x * 7 + y * 91) & 0xFF);
                // Row 0 keeps the mask at 255 throughout. Rows 1 and 2 go through all 256 mask
                // bytes, 0 included, because 13 is odd.
                mask[size_t(y * 256 + x)] = uint8_t(y == 0 ? 255 : (x * 13 + y) & 0xFF);
            }
        source.AddMask(mask, 256);
    }
    uint8_t Mask(int32_t y, int32_t x) const { return source.maskBytes[size_t(y * 256 + x)]; }
};

// Mode 0 and mode 1 of the full evaluation, as the kernel's evaluation gives
// them for one pixel.
template <class Evaluate>
void ExpectSweep(CImageFilter& kernel, int32_t mode, const SepTileValues& t, Evaluate evaluate,
                 const char* what)
{
    Sweep sweep;
    // RunInStrips writes to a copy of the destination, so sweep.destination still holds the bytes
    // from before the run when the expectation reads them below.
    const std::vector<uint8_t> out = RunInStrips(kernel, sweep.source, sweep.destination, 1);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 256; ++x) {
            const int32_t d = sweep.destination.At(y, x, 0);
            const int32_t m = sweep.Mask(y, x);
            int32_t expected = 0;
            if (mode == 0) {
                expected = evaluate(x, d, m, t.range, t.half, t.sign);
            } else {
                // Mode 1 evaluates the ink on a white destination first, with range 255, half 0
                // and sign 1 in place of the tile's values, and then combines the result r with
                // the real destination. For d = 0 the outcome is r itself: 255 - (255 - r).
                const int32_t r = evaluate(x, 255, m, 255, 0, 1);
                expected = 255 - Scale255(255 - d, 255 - r);
            }
            // A failed ASSERT leaves only this function, so one kernel reports its first wrong
            // pixel and the caller still goes on to the next kernel.
            ASSERT_EQ(out[size_t(y * 256 + x)], expected)
                << what << " mode " << mode << " at " << x << "," << y;
        }
}

// Three kernels run through the same sweep with the same tile values. Mode 0 is tried with both
// amounts and mode 1 with 200 alone, each with and without plain ink, which makes six settings per
// kernel.
TEST(TilePath, MatchesTheEvaluations)
{
    for (int32_t mode : {0, 1})
        for (int32_t amount : {200, -90})
            for (bool plainInk : {false, true}) {
                // A negative amount turns mask into select, which combines differently.
                if (mode == 1 && amount < 0)
                    continue;
                uint8_t levels[256];
                // A curve that is not the identity, so a skipped or doubled look-up shows: 16
                // gives 1, 128 gives 64 and 255 gives 254.
                for (int i = 0; i < 256; ++i)
                    levels[i] = uint8_t((i * i) >> 8);
                const double contrast = 40;
                // The expectations take their numbers from this one result, so it has to be made
                // from the same amount, mode, contrast and plain ink that go into the parameter
                // blocks below.
                const SepTileValues t = MakeTileValues(amount, mode, contrast, plainInk);

                SepChannelParams c{};
                c.amount = amount;
                c.mode = mode;
                c.channel = 3;
                std::copy_n(levels, 256, c.levels);
                c.contrast = contrast;
                c.plainInk = plainInk;
                c.documentChannel = true;
                CSeparationChannelIF channel;
                channel.SetParameters(&c);
                ExpectSweep(
                    channel, mode, t,
                    [&](int32_t s, int32_t v, int32_t m, int32_t range, int32_t half, int32_t sign) {
                        // ExpectSweep chooses range, half and sign, because mode 1 replaces them;
                        // amount and step stay the tile's own in both modes.
                        return channel.EvaluateFull(s, v, m, range, half, t.amount, sign, t.step);
                    },
                    "channel");

                SepBlackParams b{};
                b.amount = amount;
                b.mode = mode;
                // The two tables differ in slope and direction, so exchanging them shows: at 255
                // the saturation table gives 85 and the light table 128.
                for (int i = 0; i < 256; ++i) {
                    b.saturation[i] = uint8_t(i / 3);
                    b.light[i] = uint8_t(255 - i / 2);
                }
                std::copy_n(levels, 256, b.levels);
                b.contrast = contrast;
                b.plainInk = plainInk;
                CSeparationKIF black;
                black.SetParameters(&b);
                ExpectSweep(
                    black, mode, t,
                    [&](int32_t x, int32_t v, int32_t m, int32_t range, int32_t half, int32_t sign) {
                        // The first three values are 0 for every column. What varies is 255 - x,
                        // the byte in plane 7, and x, the byte in the other planes.
                        return black.EvaluateFullPlanes(0, 0, 0, 255 - x, x, v, m, range, half, t.amount,
                                                        sign, t.step);
                    },
                    "black");
                CSeparationWIF white;
                // White takes the same block type as black, so b is used again unchanged; its
                // evaluation has no argument for the plane 7 value.
                white.SetParameters(&b);
                ExpectSweep(
                    white, mode, t,
                    [&](int32_t x, int32_t v, int32_t m, int32_t range, int32_t half, int32_t sign) {
                        return white.EvaluateFullPlanes(0, 0, 0, x, v, m, range, half, t.amount, sign,
                                                        t.step);
                    },
                    "white");
            }
}

// 64 x 64 analysis pixels whose planes run through their values independently (a
// pixel in eight grey), a destination and a mask that vary too.
struct HueScene
{
    static constexpr int32_t kSide = 64;
    TestImage source{kSide, kSide, kAnalysisPlanes};
    TestImage destination{kSide, kSide, 1};

    HueScene()
    {
        std::vector<uint8_t> mask(size_t(kSide) * kSide);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                // The pixel number, 0 to 4095, drives all the patterns below.
                const uint32_t n = uint32_t(y * kSide + x);
                // Each plane has its own odd factor and offset, and the n >> 4 term shifts the
                // pattern every sixteen pixels so that planes do not stay in step. Pixel 1 gets
                // 37, 110 and 183 in planes 0, 1 and 2.
                for (int32_t k = 0; k < kAnalysisPlanes; ++k)
                    source.At(y, x, k) = uint8_t((n * (2 * k + 37) + k * 71 + (n >> 4) * (k + 3)) & 0xFF);
                // This has to follow the plane loop, which would otherwise overwrite the equal
                // values. Equal colour planes have no hue, a case the scattered values would
                // seldom reach.
                if (n % 8 == 0)
                    source.At(y, x, 1) = source.At(y, x, 2) = source.At(y, x, 0);
                destination.At(y, x, 0) = uint8_t((n * 29 + 11) & 0xFF);
                // Every fifth pixel has mask 255. As 5 and 8 share no factor, the greys meet both
                // full and partial masks: pixel 0 has 255, pixel 8 has 104.
                mask[n] = uint8_t(n % 5 == 0 ? 255 : (n * 13) & 0xFF);
            }
        source.AddMask(mask, kSide);
    }
};

// What the tile operation writes for one pixel, from the kernel's own evaluation.
template <class Kernel>
int32_t Expected(const Kernel& kernel, const SepHueParams& p, const uint8_t planes[10], int32_t d, int32_t m)
{
    // The tile values are derived again here from the block alone, independently of the run being
    // checked.
    const SepTileValues t = MakeTileValues(p.amount, p.mode, p.contrast, p.plainInk);
    // The HSB evaluation takes plane 8 as well, the HSL one does not. With if constexpr the branch
    // for the other kernel is discarded, so its argument list need not fit.
    const auto full = [&](int32_t value, int32_t range, int32_t half, int32_t sign) {
        if constexpr (std::is_same_v<Kernel, CSeparationHSBIF>)
            return kernel.EvaluateFullPlanes(planes[0], planes[1], planes[2], planes[6], planes[7], planes[8],
                                             planes[9], value, m, range, half, t.amount, sign, t.step);
        else
            return kernel.EvaluateFullPlanes(planes[0], planes[1], planes[2], planes[6], planes[7], planes[9],
                                             value, m, range, half, t.amount, sign, t.step);
    };
    // The plain evaluation takes no range, half or step, so only the amount and the sign come from
    // the tile values.
    const auto plain = [&](int32_t value, int32_t sign) {
        if constexpr (std::is_same_v<Kernel, CSeparationHSBIF>)
            return kernel.EvaluatePlainPlanes(planes[0], planes[1], planes[2], planes[6], planes[7],
                                              planes[8], planes[9], value, m, t.amount, sign);
        else
            return kernel.EvaluatePlainPlanes(planes[0], planes[1], planes[2], planes[6], planes[7],
                                              planes[9], value, m, t.amount, sign);
    };
    // The mode is read from t and not from p, because a negative amount turns mask into select
    // when the tile values are made.
    if (t.mode == 0)
        return p.sourceKind == 0 ? full(d, t.range, t.half, t.sign) : plain(d, t.sign);
    const int32_t r = p.sourceKind == 0 ? full(255, 255, 0, 1) : plain(255, 1);
    // Mode 1 inverts r. Otherwise the amount is added and the part above 255 kept: with t.amount
    // 200, r = 255 gives 200, r = 100 gives 45 and r up to 55 gives 0. The upper limit holds k to
    // 255 for very large amounts.
    const int32_t k = t.mode == 1 ? 255 - r : std::clamp(r + t.amount, 255, 510) - 255;
    // A k of 255 returns d unchanged, and a smaller k moves the result towards 255.
    return 255 - Scale255(255 - d, k);
}

// Goes through 108 settings with two runs each and compares all 4096 pixels every time. The amount
// 25500 and the contrasts 0 and 255 reach the ends where clamping matters.
template <class Kernel> void ExpectHueTiles(const char* what)
{
    HueScene scene;
    for (int32_t kind : {0, 1})
        for (int32_t mode : {0, 1, 2})
            for (int32_t amount : {200, -90, 25500})
                for (double contrast : {40.0, 0.0, 255.0})
                    for (bool plainInk : {false, true}) {
                        SepHueParams p{};
                        p.sourceKind = kind;
                        p.amount = amount;
                        p.mode = mode;
                        for (int i = 0; i < 256; ++i) {
                            // Going up in sevens and wrapping makes neighbouring hues differ
                            // strongly: entry 36 is 255 and entry 37 is 6.
                            p.hue[i] = uint8_t((i * 7 + 3) & 0xFF);
                            p.saturation[i] = uint8_t(255 - i / 2);
                            p.third[i] = uint8_t((i * i) >> 8);
                            p.levels[i] = uint8_t((i * 3 + 40) & 0xFF);
                        }
                        p.contrast = contrast;
                        p.plainInk = plainInk;
                        Kernel kernel;
                        kernel.SetParameters(&p);
                        // Twice on one kernel: the second run after its hue table changed in
                        // place, as a filter's preparation changes it.
                        for (int32_t round = 0; round < 2; ++round) {
                            if (round == 1) {
                                // The write goes straight into the kernel's own block with no
                                // second SetParameters, so a table kept from the first run would
                                // give wrong pixels in round 1.
                                auto* live = static_cast<SepHueParams*>(kernel.GetParameters());
                                for (int i = 0; i < 256; ++i)
                                    live->hue[i] = uint8_t(255 - live->hue[i]);
                                p = *live;
                            }
                            // Four workers share the image, so tables built per tile have to agree
                            // wherever one strip ends and the next begins.
                            const std::vector<uint8_t> out =
                                RunInStrips(kernel, scene.source, scene.destination, 4);
                            for (int32_t y = 0; y < HueScene::kSide; ++y)
                                for (int32_t x = 0; x < HueScene::kSide; ++x) {
                                    uint8_t planes[10];
                                    for (int32_t k = 0; k < 10; ++k)
                                        planes[k] = scene.source.At(y, x, k);
                                    const size_t n = size_t(y * HueScene::kSide + x);
                                    const int32_t expected =
                                        Expected(kernel, p, planes, scene.destination.At(y, x, 0),
                                                 scene.source.maskBytes[n]);
                                    // The first mismatch ends the checks for this kernel type; the
                                    // other type is still tested by the caller.
                                    ASSERT_EQ(out[n], expected)
                                        << what << " kind " << kind << " mode " << mode << " amount "
                                        << amount << " contrast " << contrast << " plain ink " << plainInk
                                        << " round " << round << " at " << x << "," << y;
                                }
                        }
                    }
}

TEST(TilePath, HueKernelsMatchTheirEvaluations)
{
    ExpectHueTiles<CSeparationHSBIF>("HSB");
    ExpectHueTiles<CSeparationHSLIF>("HSL");
}

} // namespace
