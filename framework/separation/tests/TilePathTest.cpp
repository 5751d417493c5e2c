// The tile operations take their levels look-ups from tables built once per
// tile; every pixel must still come out as the kernel's own evaluation says.
#include "framework/separation/CSeparationChannelIF.h"
#include "framework/separation/CSeparationKIF.h"
#include "framework/separation/CSeparationWIF.h"
#include "framework/separation/SeparationPixels.h"
#include "framework/separation/tests/SeparationTestImages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 256 x 3 pixels: column x holds x in every plane but plane 7 (which holds 255
// - x), row y a different destination and mask.
struct Sweep
{
    TestImage source{256, 3, kAnalysisPlanes};
    TestImage destination{256, 3, 1};

    Sweep()
    {
        std::vector<uint8_t> mask(256 * 3);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 256; ++x) {
                for (int32_t k = 0; k < kAnalysisPlanes; ++k)
                    source.At(y, x, k) = uint8_t(k == 7 ? 255 - x : x);
                destination.At(y, x, 0) = uint8_t((x * 7 + y * 91) & 0xFF);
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
    const std::vector<uint8_t> out = RunInStrips(kernel, sweep.source, sweep.destination, 1);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 256; ++x) {
            const int32_t d = sweep.destination.At(y, x, 0);
            const int32_t m = sweep.Mask(y, x);
            int32_t expected = 0;
            if (mode == 0) {
                expected = evaluate(x, d, m, t.range, t.half, t.sign);
            } else {
                const int32_t r = evaluate(x, 255, m, 255, 0, 1);
                expected = 255 - Scale255(255 - d, 255 - r);
            }
            ASSERT_EQ(out[size_t(y * 256 + x)], expected)
                << what << " mode " << mode << " at " << x << "," << y;
        }
}

TEST(TilePath, MatchesTheEvaluations)
{
    for (int32_t mode : {0, 1})
        for (int32_t amount : {200, -90})
            for (bool plainInk : {false, true}) {
                // A negative amount turns mask into select, which combines differently.
                if (mode == 1 && amount < 0)
                    continue;
                uint8_t levels[256];
                for (int i = 0; i < 256; ++i)
                    levels[i] = uint8_t((i * i) >> 8);
                const double contrast = 40;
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
                        return channel.EvaluateFull(s, v, m, range, half, t.amount, sign, t.step);
                    },
                    "channel");

                SepBlackParams b{};
                b.amount = amount;
                b.mode = mode;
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
                        return black.EvaluateFullPlanes(0, 0, 0, 255 - x, x, v, m, range, half, t.amount,
                                                        sign, t.step);
                    },
                    "black");
                CSeparationWIF white;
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

} // namespace
