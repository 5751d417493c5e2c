// The texture kernels and density functions over one pixel and a run of a row: every kernel at 8 and 16
// bits against pixels computed by hand from the mixing rules, the cases that leave a
// pixel alone, the repeat modes and origin, the extra channel, and what each kernel
// does to the mixer's accumulator.

#include "framework/host/stages/TextureKernels.h"
#include "framework/colorfilters/ColorationMixKernels.h"
#include "framework/host/stages/TextureSlot.h"
#include "libs/rapport/RepeatRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kRGB = 1;
constexpr int32_t kLab = 3;
constexpr int32_t kCMYK = 4;

// A texture of planar 8-bit planes over width x height, repeated as one tile.
struct Texture
{
    Texture(int32_t width, int32_t height, const std::vector<std::vector<uint8_t>>& planes)
    {
        const size_t planeSize = size_t(width) * size_t(height);
        m_bytes.resize(planeSize * planes.size());
        for (size_t k = 0; k < planes.size(); ++k)
            for (size_t i = 0; i < planeSize; ++i)
                m_bytes[k * planeSize + i] = planes[k][i % planes[k].size()];
        TextureSlot& s = *m_slot;
        s.texture = TImageRect{};
        s.texture.Kind = 3;
        s.texture.Depth = 8;
        s.texture.Bounds = VRect{0, 0, height, width};
        s.texture.FirstChannel = 0;
        s.texture.LastChannel = int16_t(planes.size() - 1);
        s.texture.ColumnStep = 1;
        s.texture.RowStep = width;
        s.texture.PlaneStep = int32_t(planeSize);
        s.texture.Data = m_bytes.data();
        rapport::ResetVRapport(&s.repeat, width, height, 30000);
        s.opacity = 255;
        Init();
    }
    void Init() { m_slot->sampler.Init(&m_slot->texture, &m_slot->repeat); }
    TextureSlot& Slot() { return *m_slot; }

    std::vector<uint8_t> m_bytes;
    std::unique_ptr<TextureSlot> m_slot = std::make_unique<TextureSlot>();
};

struct Mix
{
    MixState state;
    int32_t predominant[16] = {};
    const void* background = nullptr;
};

// Runs the kernel of space and depth on one pixel of samples (8 or 16 bits each).
template <typename T>
void RunKernel(int32_t space, int32_t depth, TextureSlot& slot, uint32_t density, T* pixel, Mix& mix,
               int32_t x = 0, int32_t y = 0)
{
    const MixKernelOp kernel = SelectTextureKernel(space, depth);
    ASSERT_NE(kernel, nullptr);
    uint32_t level = density;
    const uint32_t coverage = 0;
    kernel(&level, &coverage, pixel, int32_t(sizeof(T)), mix.predominant, &mix.state, 1.0, 0, &slot,
           &mix.background, x, y);
}

TEST(TextureKernels, EveryKernelAgainstHandComputedPixels)
{
    struct Case
    {
        int32_t space;
        int32_t depth;
        uint32_t density;
        int32_t opacity;
        std::array<uint32_t, 4> pixel;
        std::array<uint8_t, 4> texture;
        int32_t extra; // the extra channel's sample, or -1 for none
        std::array<uint32_t, 4> expected;
    };
    const Case cases[] = {
        // Density 0 at full opacity: CMYK planes become 255 - kf whatever they held.
        {kCMYK, 8, 0, 255, {10, 100, 200, 255}, {0, 64, 128, 255}, -1, {255, 191, 127, 0}},
        {kCMYK, 8, 100, 200, {10, 100, 200, 255}, {30, 64, 128, 250}, -1, {112, 125, 140, 134}},
        // The extra channel erases with the larger of strength and sample.
        {kCMYK, 8, 100, 200, {10, 100, 200, 255}, {30, 64, 128, 250}, 240, {109, 96, 70, 18}},
        {kCMYK, 8, 0, 0, {10, 100, 200, 255}, {30, 64, 128, 250}, 200, {3, 22, 43, 55}},
        {kCMYK, 8, 254, 255, {10, 100, 200, 255}, {30, 64, 128, 250}, -1, {11, 101, 199, 254}},
        {kRGB, 8, 0, 255, {10, 100, 200}, {0, 64, 255}, -1, {0, 64, 255}},
        {kRGB, 8, 37, 129, {10, 100, 200}, {17, 64, 201}, -1, {69, 113, 202}},
        {kRGB, 8, 37, 129, {10, 100, 200}, {17, 64, 201}, 250, {149, 169, 229}},
        // Lab a and b: a signed ceiling with an arithmetic shift (a texture a of 0 gives 1).
        {kLab, 8, 0, 255, {200, 0, 255}, {100, 0, 255}, -1, {100, 1, 255}},
        {kLab, 8, 60, 180, {200, 40, 170}, {100, 90, 200}, -1, {153, 74, 180}},
        {kLab, 8, 60, 180, {200, 140, 110}, {100, 20, 240}, -1, {153, 78, 177}},
        {kCMYK, 16, 0, 255, {2570, 25700, 51400, 65535}, {0, 64, 128, 255}, -1, {65535, 49087, 32639, 0}},
        {kCMYK,
         16,
         100,
         200,
         {1234, 40000, 51400, 65535},
         {30, 64, 128, 250},
         -1,
         {28127, 36980, 36073, 34550}},
        {kRGB, 16, 37, 129, {1234, 40000, 65535}, {17, 64, 201}, -1, {17270, 34410, 59367}},
        {kRGB, 16, 37, 129, {1234, 40000, 65535}, {17, 64, 201}, 200, {30797, 40489, 59367}},
        {kLab, 16, 60, 180, {51400, 10280, 43690}, {100, 90, 200}, -1, {39597, 18908, 46349}},
        {kLab, 16, 0, 255, {30000, 0, 65535}, {100, 0, 255}, -1, {25700, 1, 65535}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "space " << c.space << " depth " << c.depth << " density "
                                        << c.density << " opacity " << c.opacity << " extra " << c.extra);
        const int32_t n = c.space == kCMYK ? 4 : 3;
        std::vector<std::vector<uint8_t>> planes;
        for (int32_t k = 0; k < n; ++k)
            planes.push_back({c.texture[size_t(k)]});
        if (c.extra >= 0)
            planes.push_back({uint8_t(c.extra)});
        Texture texture(1, 1, planes);
        // Only the low byte of the opacity weighs.
        texture.Slot().opacity = c.opacity | 0x300;
        texture.Slot().extraChannel = c.extra >= 0 ? n : -1;
        const auto check = [&](auto sample) {
            using T = decltype(sample);
            Mix mix;
            T pixel[4];
            for (int32_t k = 0; k < 4; ++k)
                pixel[k] = T(c.pixel[size_t(k)]);
            RunKernel(c.space, c.depth, texture.Slot(), c.density, pixel, mix, 5, 7);
            for (int32_t k = 0; k < n; ++k)
                EXPECT_EQ(pixel[k], c.expected[size_t(k)]) << "plane " << k;
        };
        if (c.depth == 8)
            check(uint8_t{});
        else
            check(uint16_t{});
    }
}

TEST(TextureKernels, NothingToMixLeavesPixelAndAccumulator)
{
    // Density 255, or opacity 0 without an extra channel: every kernel at both depths.
    for (const int32_t space : {kRGB, kLab, kCMYK})
        for (const int32_t depth : {8, 16})
            for (const auto& [density, opacity] :
                 {std::pair{255u, 255}, std::pair{0u, 0}, std::pair{255u, 0}}) {
                SCOPED_TRACE(testing::Message() << space << "/" << depth << " density " << density);
                Texture texture(1, 1, {{7}, {200}, {90}, {30}});
                texture.Slot().opacity = opacity;
                Mix mix;
                mix.state.productionMode = 1;
                mix.state.lightness = 3;
                mix.state.darkestLightness = 50;
                mix.predominant[0] = 250;
                const Mix before = mix;
                uint16_t pixel[4] = {1000, 2000, 3000, 4000};
                if (depth == 8) {
                    uint8_t bytes[4] = {10, 20, 30, 40};
                    RunKernel(space, 8, texture.Slot(), density, bytes, mix);
                    EXPECT_EQ((std::array<uint8_t, 4>{bytes[0], bytes[1], bytes[2], bytes[3]}),
                              (std::array<uint8_t, 4>{10, 20, 30, 40}));
                } else {
                    RunKernel(space, 16, texture.Slot(), density, pixel, mix);
                    EXPECT_EQ((std::array<uint16_t, 4>{pixel[0], pixel[1], pixel[2], pixel[3]}),
                              (std::array<uint16_t, 4>{1000, 2000, 3000, 4000}));
                }
                EXPECT_EQ(std::memcmp(&mix.state, &before.state, sizeof(MixState)), 0);
                EXPECT_EQ(mix.predominant[0], 250);
            }
}

TEST(TextureKernels, RepeatModesAndOriginDecideWhereTheTextureLies)
{
    // A 4 x 2 texture whose repeat-size area is 8 x 4 (two tiles across, two down).
    // CMYK at full strength writes 255 - f, f = 10 + x + 4y inside the tile.
    std::vector<uint8_t> values;
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            values.push_back(uint8_t(10 + x + 4 * y));
    struct Case
    {
        int32_t mode;
        int32_t originH;
        int32_t x, y;
        int32_t expected; // -1: untouched
    };
    const Case cases[] = {
        {2, 0, 1, 1, 255 - 15},  // Fullrapport: inside the first tile
        {2, 0, 4, 1, -1},        // first column past the tile
        {2, 0, 3, 2, -1},        // first row past the tile
        {2, 2, 1, 0, -1},        // left of the moved origin
        {2, 2, 3, 1, 255 - 15},  // the origin moves the tile
        {1, 0, 5, 3, 255 - 15},  // Repeatsize: wrapped inside the area
        {1, 0, 8, 0, -1},        // first column past the area
        {1, 0, 7, 4, -1},        // first row past the area
        {0, 0, 9, 5, 255 - 15},  // Infinite: wrapped everywhere
        {0, 0, -3, -1, 255 - 15} // and before the origin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.x << "," << c.y);
        Texture texture(4, 2, {values, values, values, values});
        TextureSlot& slot = texture.Slot();
        slot.repeat.secondRight = 0, slot.repeat.extentH = 8;
        slot.repeat.secondBottom = 0, slot.repeat.extentV = 4;
        texture.Init();
        slot.repeatMode = c.mode;
        slot.originH = c.originH;
        Mix mix;
        uint8_t pixel[4] = {33, 33, 33, 33};
        RunKernel(kCMYK, 8, slot, 0, pixel, mix, c.x, c.y);
        EXPECT_EQ(pixel[0], c.expected < 0 ? 33 : c.expected);
    }
}

TEST(TextureKernels, AccumulatorFollowsTheProductionMode)
{
    // Production (1): the running minimum takes kf, the darkest lightness the item's.
    {
        Texture texture(1, 1, {{155}, {40}, {200}, {90}});
        Mix mix;
        mix.state.productionMode = 1;
        mix.state.lightness = 12;
        mix.state.darkestLightness = 30;
        for (int32_t k = 0; k < 4; ++k)
            mix.predominant[k] = 100;
        uint8_t pixel[4] = {0, 0, 0, 0};
        RunKernel(kCMYK, 8, texture.Slot(), 0, pixel, mix);
        // Full strength: kf = f.
        EXPECT_EQ((std::array<int32_t, 4>{mix.predominant[0], mix.predominant[1], mix.predominant[2],
                                          mix.predominant[3]}),
                  (std::array<int32_t, 4>{100, 40, 100, 90}));
        EXPECT_EQ(mix.state.darkestLightness, 12);
        EXPECT_EQ(mix.state.reserved[kTouchedWord], 1);

        Mix wide;
        wide.state.productionMode = 1;
        for (int32_t k = 0; k < 3; ++k)
            wide.predominant[k] = 20000;
        uint16_t pixel16[3] = {0, 0, 0};
        RunKernel(kRGB, 16, texture.Slot(), 0, pixel16, wide);
        EXPECT_EQ((std::array<int32_t, 3>{wide.predominant[0], wide.predominant[1], wide.predominant[2]}),
                  (std::array<int32_t, 3>{20000, 40 * 257, 20000}));
        EXPECT_EQ(wide.state.reserved[kTouchedWord], 0) << "only the CMYK kernels mark the pixel";
    }
    // Production with pigment (2): the texture's colour joins with the weight from
    // b = 1 - d / 255; at full strength it replaces the colour, at d = 128 with 179/255.
    struct Case
    {
        int32_t space, depth;
        uint32_t density;
        int32_t weight, colour;
    };
    const Case cases[] = {
        {kCMYK, 8, 0, 255, 100},       {kRGB, 8, 0, 255, 100},       {kCMYK, 8, 127, 179, 100},
        {kRGB, 16, 127, 46211, 25700}, {kCMYK, 16, 0, 65535, 25700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.space << "/" << c.depth << " density " << c.density);
        // CMYK blends 255 - f, RGB f: 100 either way.
        const uint8_t f = c.space == kCMYK ? 155 : 100;
        Texture texture(1, 1, {{f}, {f}, {f}, {f}});
        Mix mix;
        mix.state.productionMode = 2;
        uint16_t pixel[4] = {};
        uint8_t bytes[4] = {};
        if (c.depth == 8)
            RunKernel(c.space, 8, texture.Slot(), c.density, bytes, mix);
        else
            RunKernel(c.space, 16, texture.Slot(), c.density, pixel, mix);
        EXPECT_EQ(mix.state.pigmentWeight, c.weight);
        EXPECT_EQ(mix.state.pigmentColor[0], c.colour);
        EXPECT_EQ(mix.state.pigmentColor[2], c.colour);
    }
    // Lab leaves the accumulator alone.
    Texture texture(1, 1, {{10}, {20}, {30}});
    for (const int32_t mode : {1, 2}) {
        Mix mix;
        mix.state.productionMode = mode;
        mix.state.lightness = 1;
        mix.state.darkestLightness = 99;
        const Mix before = mix;
        uint8_t pixel[3] = {100, 100, 100};
        RunKernel(kLab, 8, texture.Slot(), 0, pixel, mix);
        EXPECT_EQ(std::memcmp(&mix.state, &before.state, sizeof(MixState)), 0);
        EXPECT_EQ(std::memcmp(mix.predominant, before.predominant, sizeof mix.predominant), 0);
    }
}

// The row form over a run gives, pixel for pixel, what the per-pixel form gives: the
// samples, the running minimum, the pigment and the darkest lightness, across tile edges of
// a shifted repeat, in each repeat mode and production mode, with and without an extra
// channel, and at densities that leave a pixel alone.
TEST(TextureKernels, RowFormMatchesThePerPixelForm)
{
    constexpr int32_t kRun = 150; // more than one piece of the row form
    std::vector<uint8_t> a, b, c, d, e;
    for (int32_t i = 0; i < 7 * 5; ++i) {
        a.push_back(uint8_t(i * 37 + 5));
        b.push_back(uint8_t(i * 11 + 60));
        c.push_back(uint8_t(255 - i * 5));
        d.push_back(uint8_t(i * 97));
        e.push_back(uint8_t(i * 53 + 9));
    }
    for (const int32_t space : {kRGB, kLab, kCMYK})
        for (const int32_t depth : {8, 16})
            for (const int32_t mode : {0, 1, 2})
                for (const int32_t production : {0, 1, 2})
                    for (const bool extra : {false, true}) {
                        SCOPED_TRACE(testing::Message()
                                     << "space " << space << " depth " << depth << " mode " << mode
                                     << " production " << production << (extra ? " with extra" : ""));
                        Texture texture(7, 5, {a, b, c, d, e});
                        TextureSlot& slot = texture.Slot();
                        slot.repeat.tileType = 1;
                        slot.repeat.offsetNum = 1;
                        slot.repeat.offsetDen = 3;
                        slot.repeat.secondRight = 0, slot.repeat.extentH = 60;
                        slot.repeat.secondBottom = 0, slot.repeat.extentV = 40;
                        texture.Init();
                        slot.repeatMode = mode;
                        slot.originH = -9;
                        slot.originV = 2;
                        slot.opacity = 201;
                        slot.extraChannel = extra ? 4 : -1;
                        const int32_t planes = TextureKernelPlanes(space);
                        const size_t bytes = size_t(depth / 8);
                        const int32_t step = int32_t(bytes);
                        const ptrdiff_t columnStep = ptrdiff_t(bytes) * planes;
                        std::vector<uint8_t> pixels(size_t(kRun) * size_t(columnStep));
                        for (size_t i = 0; i < pixels.size(); ++i)
                            pixels[i] = uint8_t(i * 29 + 3);
                        const std::vector<uint8_t> original = pixels;
                        std::vector<uint8_t> perPixel = pixels;
                        std::vector<colorationmix::Working> run(kRun);
                        std::vector<Mix> mixes(kRun);
                        for (int32_t i = 0; i < kRun; ++i) {
                            run[size_t(i)].level = uint32_t(i * 7 % 260); // 255 and over too
                            run[size_t(i)].state.productionMode = production;
                            run[size_t(i)].state.lightness = i;
                            run[size_t(i)].state.darkestLightness = 70;
                            for (int32_t k = 0; k < 4; ++k)
                                run[size_t(i)].predominant[k] = 200 * 257;
                            mixes[size_t(i)].state = run[size_t(i)].state;
                            std::copy(std::begin(run[size_t(i)].predominant),
                                      std::end(run[size_t(i)].predominant), mixes[size_t(i)].predominant);
                        }
                        const int32_t x = -20, y = 4; // row 2 of the first tile
                        const MixRowKernelOp rowKernel = SelectTextureRowKernel(space, depth);
                        const MixKernelOp kernel = SelectTextureKernel(space, depth);
                        ASSERT_NE(rowKernel, nullptr);
                        ASSERT_NE(kernel, nullptr);
                        rowKernel(run.data(), kRun, pixels.data(), columnStep, step, &slot, x, y);
                        for (int32_t i = 0; i < kRun; ++i) {
                            uint32_t level = run[size_t(i)].level;
                            const uint32_t coverage = 0;
                            Mix& m = mixes[size_t(i)];
                            uint8_t* pixel = perPixel.data() + ptrdiff_t(i) * columnStep;
                            kernel(&level, &coverage, pixel, step, m.predominant, &m.state, 1.0, 0, &slot,
                                   &m.background, x + i, y);
                            EXPECT_EQ(std::memcmp(&run[size_t(i)].state, &m.state, sizeof(MixState)), 0)
                                << "pixel " << i;
                            EXPECT_EQ(
                                std::memcmp(run[size_t(i)].predominant, m.predominant, sizeof m.predominant),
                                0)
                                << "pixel " << i;
                        }
                        EXPECT_EQ(pixels, perPixel);
                        EXPECT_NE(pixels, original) << "the run mixed nothing";
                    }
    EXPECT_EQ(SelectTextureRowKernel(2, 8), nullptr);
    EXPECT_EQ(SelectTextureRowKernel(kCMYK, 32), nullptr);
}

TEST(TextureKernels, DensityFunctions)
{
    struct Case
    {
        bool replace;
        int32_t depth;
        uint32_t level, fullValue, expected;
    };
    const Case cases[] = {
        {true, 8, 37, 255, 0}, // the extra item covers everywhere
        {true, 8, 37, 200, 55},
        {false, 8, 255, 255, 255}, // no ink stays no ink
        {false, 8, 100, 255, 100}, // a full value keeps the density
        {false, 8, 0, 128, 127},   // half the full value halves the cover
        {false, 8, 254, 128, 254},
        {true, 16, 9999, 65535, 0},
        {false, 16, 65535, 65535, 255}, // the high byte is the density
        {false, 16, 100 * 256 + 255, 65535, 100},
        {false, 16, 0, 32768, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.replace ? "replace" : "scale") << " " << c.depth << " level "
                                        << c.level << " full " << c.fullValue);
        const MixInkOp op = SelectDensityFunction(c.replace, c.depth);
        ASSERT_NE(op, nullptr);
        uint32_t level = c.level, coverage = 77, inkSum = 88;
        op(&level, c.fullValue, 255, 255, &coverage, &inkSum);
        EXPECT_EQ(level, c.expected);
        EXPECT_EQ(coverage, 77u);
        EXPECT_EQ(inkSum, 88u);
    }
    EXPECT_EQ(SelectDensityFunction(false, 32), nullptr);
    EXPECT_EQ(SelectTextureKernel(2, 8), nullptr) << "grey has no texture kernel";
    EXPECT_EQ(SelectTextureKernel(kRGB, 32), nullptr);
}

} // namespace
