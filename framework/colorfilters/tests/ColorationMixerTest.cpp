/*
 * Checks the mixing steps of a coloration first one by one, then through whole renders. The step
 * tests pass a Working record, which carries a pixel's level, coverage, ink sum and production
 * state, through Read, Ink, Colour, Background or Finish, and compare the samples with hand-worked
 * numbers. The render tests build a coloration, call Setup on a filter and run MixRect on small
 * tiles, so Setup has to succeed before any pixel is mixed. The last two tests render the same
 * tile through different call paths and require identical bytes. Levels measure light rather than
 * ink: 0 is full ink and the top value is none.
 */
#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <vector>

#include "framework/colorfilters/ColorationMixFunctions.h"
#include "framework/colorfilters/ColorationMixKernels.h"
#include "framework/colorfilters/NColorationFilter.h"
#include "framework/colorfilters/tests/ColorationFixtures.h"

using namespace colorationmix;
using namespace colorationtest;

namespace {

// A colour table whose level 0 holds c0 and level `level` holds c (3 or 4 samples).
template <typename T>
std::vector<T> Table(int n, std::array<uint32_t, 4> c0, uint32_t level, std::array<uint32_t, 4> c)
{
    // One block of n samples per level, from 0 up to the full value of T, so 256 levels at 8 bits.
    // The sample k of a level sits at level * n + k. The arrays hold four values, so n must not
    // exceed 4.
    std::vector<T> table(static_cast<size_t>(Full<T>() + 1) * n, 0);
    for (int k = 0; k < n; ++k) {
        // Level 0 is written first, so a call with level 0 keeps c and loses c0. The production
        // test relies on this: it passes {0} for c0 and its ink colour for c, both at level 0.
        table[static_cast<size_t>(k)] = static_cast<T>(c0[k]);
        table[static_cast<size_t>(level) * n + k] = static_cast<T>(c[k]);
    }
    return table;
}

// Runs one method code on a pixel and gives back its samples.
template <typename T>
std::array<uint32_t, 4> RunMethod(int32_t code, std::array<uint32_t, 4> pixel, const std::vector<T>& table,
                                  uint32_t level, double opacity = 1.0, Working* state = nullptr,
                                  int32_t tableChannels = 3)
{
    // Four samples are copied whatever the method uses. A three-channel method leaves the last one
    // as it came, which is why a whole-array comparison after an RGB call expects a trailing 0.
    T samples[4];
    for (int k = 0; k < 4; ++k)
        samples[k] = static_cast<T>(pixel[k]);
    Working local;
    // A caller's record lets predominance and lightness build up over several calls, as they do
    // when several inks hit one pixel. Without one, each call starts from a fresh record. The
    // level is overwritten either way.
    Working& w = state != nullptr ? *state : local;
    w.level = level;
    // Colour returns whether it ran the code, so an unknown code fails here instead of passing as
    // an unchanged pixel.
    EXPECT_TRUE(Colour(code, w, reinterpret_cast<uint8_t*>(samples), sizeof(T), table.data(), opacity,
                       tableChannels));
    return {samples[0], samples[1], samples[2], samples[3]};
}

} // namespace

// Each row runs one method code on a single pixel with a table that is empty except at level 0 and
// at the row's own level. The cases after the loop call the ink-channel and XYZ forms directly,
// because RunMethod has only integer samples and at most four of them.
TEST(ColorationMixer, MethodsBySpaceDepthAndMethod)
{
    struct Row
    {
        const char* what;
        int32_t code;
        int depth;
        int n;
        std::array<uint32_t, 4> pixel;
        std::array<uint32_t, 4> c0;
        // Index into the colour table and amount of light let through: at 8 bits 0 is full ink and
        // 255 is none.
        uint32_t level;
        std::array<uint32_t, 4> c;
        double opacity;
        std::array<uint32_t, 4> expected;
    };
    // Add is p + c - full, cut at 0: 230 + 180 - 255 = 155. For CMYK the inks add up and stop at
    // 255. Multiply is not rounded to nearest: 200 by 100 over 255 is 78.4, yet 79 is expected.
    // Pigment moves toward the level 0 colour, so the 9s at level 128 leave no trace: 255 toward 0
    // gives 128, and opacity 0.5 stops halfway at 191. At full ink a rise ends one short, 0 to
    // 254. The no-ink row has black at level 255 and must still keep its pixel.
    const Row rows[] = {
        {"RGB8 Multiply white", 3, 8, 3, {255, 255, 255}, {0}, 7, {100, 100, 100}, 1, {100, 100, 100}},
        {"RGB8 Multiply 180 by 90", 3, 8, 3, {180, 200, 255}, {0}, 7, {90, 100, 100}, 1, {64, 79, 100}},
        {"RGB8 Add", 4, 8, 3, {230, 100, 255}, {0}, 7, {180, 100, 77}, 1, {155, 0, 77}},
        {"RGB8 Pigment op 1", 5, 8, 3, {255, 255, 255}, {0, 0, 0}, 128, {9, 9, 9}, 1, {128, 128, 128}},
        {"RGB8 Pigment op 0.5", 5, 8, 3, {255, 255, 255}, {0, 0, 0}, 128, {9, 9, 9}, 0.5, {191, 191, 191}},
        {"RGB8 Pigment rounding", 5, 8, 3, {255, 200, 0}, {0, 100, 255}, 0, {0, 100, 255}, 1, {0, 100, 254}},
        {"RGB8 Pigment rounding up", 5, 8, 3, {100, 0, 0}, {200, 0, 0}, 0, {200, 0, 0}, 1, {199, 0, 0}},
        {"RGB8 Corrosion", 6, 8, 3, {1, 2, 3}, {0}, 40, {7, 8, 9}, 1, {7, 8, 9}},
        {"RGB8 no ink", 3, 8, 3, {10, 20, 30}, {0}, 255, {0, 0, 0}, 1, {10, 20, 30}},
        {"RGB16 Multiply", 8, 16, 3, {65535, 32768, 0}, {0}, 9, {1000, 65535, 5}, 1, {1000, 32768, 0}},
        {"RGB16 Add", 10, 16, 3, {65535, 1000, 40000}, {0}, 9, {300, 1000, 40000}, 1, {300, 0, 14465}},
        {"CMYK8 Multiply", 14, 8, 4, {100, 0, 255, 100}, {0}, 3, {100, 0, 9, 100}, 1, {161, 0, 255, 161}},
        {"CMYK8 Add", 15, 8, 4, {200, 10, 0, 255}, {0}, 3, {100, 20, 0, 1}, 1, {255, 30, 0, 255}},
        {"CMYK16 Add", 20, 16, 4, {60000, 10, 0, 0}, {0}, 3, {6000, 20, 0, 0}, 1, {65535, 30, 0, 0}},
        {"Lab8 Multiply a/b", 24, 8, 3, {255, 128, 200}, {0}, 5, {255, 200, 128}, 1, {255, 200, 200}},
        {"Lab8 chroma damped", 24, 8, 3, {128, 200, 200}, {0}, 5, {255, 60, 60}, 1, {128, 170, 170}},
        {"Lab8 Add", 25, 8, 3, {200, 128, 128}, {0}, 5, {100, 128, 128}, 1, {45, 128, 128}},
        {"Lab16 Corrosion", 32, 16, 3, {1, 2, 3}, {0}, 5, {400, 500, 600}, 1, {400, 500, 600}},
    };
    // The depth picks the sample type for both the pixel and the table, which have to agree
    // because the table is passed on as an untyped pointer.
    for (const Row& row : rows) {
        std::array<uint32_t, 4> got;
        if (row.depth == 8)
            got = RunMethod<uint8_t>(row.code, row.pixel, Table<uint8_t>(row.n, row.c0, row.level, row.c),
                                     row.level, row.opacity);
        else
            got = RunMethod<uint16_t>(row.code, row.pixel, Table<uint16_t>(row.n, row.c0, row.level, row.c),
                                      row.level, row.opacity);
        // Only the row's own n samples count; a fourth sample of a three-channel row is not
        // compared.
        for (int k = 0; k < row.n; ++k)
            EXPECT_EQ(got[k], row.expected[k]) << row.what << " sample " << k;
    }

    // Ink channels with no table channels, and a level of no ink: nothing happens.
    std::vector<uint16_t> inks(65536 * 5, 0);
    uint16_t pixel[5] = {1, 2, 3, 4, 5};
    Working w;
    w.level = 0;
    ColourInks(Method::Multiply, w, {reinterpret_cast<uint8_t*>(pixel), 2}, inks.data(), 0);
    EXPECT_EQ(pixel[0], 1);
    // XYZ Add: 0.7 and 0.6 give 0.3; 0.2 and 0.3 give 0.
    std::vector<float> xyz(65536 * 3, 0.0f);
    // With 1.0 as full light, Add is o + c - 1 cut at 0: 0.7 + 0.6 - 1 = 0.3, while 0.2 + 0.3 - 1
    // is negative and gives 0. The tolerance covers float rounding.
    for (const auto& [o, c, expected] : {std::array<float, 3>{0.7f, 0.6f, 0.3f}, {0.2f, 0.3f, 0.0f}}) {
        // Level 10 with three samples per level starts at index 30.
        xyz[30] = xyz[31] = xyz[32] = c;
        float samples[3] = {o, o, o};
        Working x;
        x.level = 10;
        ColourXYZ(Method::Add, x, {reinterpret_cast<uint8_t*>(samples), 4}, xyz.data());
        EXPECT_NEAR(samples[0], expected, 1e-6f) << o << " + " << c;
    }
}

// The first half is one continuous sequence: the same record goes through two Colour calls and
// then Finish, so the later numbers depend on what the earlier calls left in it.
TEST(ColorationMixer, ProductionPredominanceAndPigmentAccumulation)
{
    // Two Multiply channels in production: predominant colour is the smallest.
    Working w;
    // Predominance and darkest lightness are running minimums, so they start at 255, where any
    // darker value replaces them. After both inks the darkest lightness is min(255, 128) = 128.
    w.state.productionMode = 1;
    w.state.darkestLightness = 255;
    w.state.lightness = 128;
    for (int k = 0; k < 3; ++k)
        w.predominant[k] = 255;
    auto pixel = RunMethod<uint8_t>(3, {255, 255, 255}, Table<uint8_t>(3, {0}, 0, {50, 200, 120}), 0, 1, &w);
    pixel = RunMethod<uint8_t>(3, pixel, Table<uint8_t>(3, {0}, 0, {180, 90, 240}), 0, 1, &w);
    // The second call gets the first one's result as its pixel: 50 by 180 over 255 is 35.3 and
    // comes out as 36. The predominant colour instead takes the smaller of the two inks per
    // channel: 50, 90 and 120.
    EXPECT_EQ(pixel, (std::array<uint32_t, 4>{36, 71, 113, 0}));
    EXPECT_EQ(w.predominant[0], 50);
    EXPECT_EQ(w.predominant[1], 90);
    EXPECT_EQ(w.predominant[2], 120);
    EXPECT_EQ(w.state.darkestLightness, 128);
    // Finish with darkPredominance 102, then darkened by the darkest lightness (w = 51),
    // then with a darkest lightness of 0 (no predominance at all).
    const std::pair<int32_t, std::array<uint8_t, 3>> finishes[] = {{0, {42, 79, 116}}, {1, {39, 75, 114}}};
    for (const auto& [darken, expected] : finishes) {
        uint8_t out[3] = {36, 71, 113};
        w.state.productionDarken = darken;
        ASSERT_TRUE(Finish(2, w, out, 1, 3, 102));
        EXPECT_EQ(out[0], expected[0]) << darken;
        EXPECT_EQ(out[1], expected[1]) << darken;
        EXPECT_EQ(out[2], expected[2]) << darken;
    }
    uint8_t dark[3] = {36, 71, 113};
    // productionDarken is still 1 from the last pass of the loop, so a darkest lightness of 0
    // brings the weight to 0 and the pixel stays as it was.
    w.state.darkestLightness = 0;
    ASSERT_TRUE(Finish(2, w, dark, 1, 3, 102));
    EXPECT_EQ(dark[1], 71);

    // Pigment accumulation at 8 bits, single precision.
    MixState state;
    const uint8_t first[3] = {90, 200, 10};
    const uint8_t second[3] = {240, 60, 150};
    // The pigments go in by order of application. The second has the lower level, so more ink, and
    // draws the mixed colour close to its own: 90 ends at 229, near 240.
    AccumulatePigment<uint8_t>(state, first, 3, 192);
    AccumulatePigment<uint8_t>(state, second, 3, 100);
    EXPECT_EQ(state.pigmentColor[0], 229);
    EXPECT_EQ(state.pigmentColor[1], 69);
    EXPECT_EQ(state.pigmentColor[2], 140);
    EXPECT_EQ(state.pigmentWeight, 224);
    MixState other;
    const uint8_t a[3] = {200, 30, 60};
    const uint8_t b[3] = {20, 120, 220};
    // The first pigment on an empty state sets the colour outright, hence 30 unchanged. The next
    // one then pulls it: 200 goes to 29, near the second pigment's 20.
    AccumulatePigment<uint8_t>(other, a, 3, 128);
    EXPECT_EQ(other.pigmentWeight, 178);
    EXPECT_EQ(other.pigmentColor[1], 30);
    AccumulatePigment<uint8_t>(other, b, 3, 64);
    EXPECT_EQ(other.pigmentColor[0], 29);
    EXPECT_EQ(other.pigmentColor[1], 115);
    EXPECT_EQ(other.pigmentColor[2], 211);
    EXPECT_EQ(other.pigmentWeight, 249);

    // Production with pigment and nothing applied: halfway to paper.
    Working none;
    uint8_t rgb[3] = {255, 100, 0};
    // Each sample is averaged with 255 and the half is dropped: (100 + 255) / 2 = 177.5 gives 177,
    // and 0 gives 127.
    ASSERT_TRUE(Finish(6, none, rgb, 1, 3, 102));
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 177);
    EXPECT_EQ(rgb[2], 127);
}

// Calls that share a record are order-dependent here: Ink reads the level, replaces it with the
// limited one and adds to the record's coverage and ink sum. The level is therefore set again
// before each new channel.
TEST(ColorationMixer, ReadInkFinishAndBackgroundSteps)
{
    // Sample 255 with read code 0 and ink code 3: nothing changes.
    Working w;
    w.level = Read(0, 255, nullptr);
    ASSERT_TRUE(Ink(3, w, 255, 255, 255));
    EXPECT_EQ(w.level, 255u);
    EXPECT_EQ(w.coverage, 0u);
    EXPECT_EQ(w.inkSum, 0u);
    // Ink limit 255 with two full-ink channels: q 255 then 0.
    w.level = 0;
    ASSERT_TRUE(Ink(3, w, 255, 255, 255));
    EXPECT_EQ(w.level, 0u);
    w.level = 0;
    // The first channel has used up the limit of 255, so nothing is left for this one: its level
    // turns to 255, no ink, and the sum stays at 255.
    ASSERT_TRUE(Ink(3, w, 255, 255, 255));
    EXPECT_EQ(w.level, 255u);
    EXPECT_EQ(w.coverage, 255u);
    EXPECT_EQ(w.inkSum, 255u);
    // Support density 128 at full ink: q 128.
    Working s;
    s.level = 0;
    // Full ink 255 scaled by the density 128 / 255 leaves 128, and the level is the rest: 255 -
    // 128 = 127.
    ASSERT_TRUE(Ink(3, s, 255, 128, 255));
    EXPECT_EQ(s.level, 127u);
    EXPECT_EQ(s.inkSum, 128u);
    // The extra item's level comes from the ink limit alone.
    Working e;
    // An arbitrary start value that has to be ignored: the result is 0, full ink, as the limit
    // still has room.
    e.level = 77;
    ASSERT_TRUE(Ink(2, e, 255, 255, 255));
    EXPECT_EQ(e.level, 0u);
    ASSERT_TRUE(Ink(7, e, 65535, 65535, 65535));
    EXPECT_EQ(e.level, 0u);
    // Depth changes before the limit; codes above the inline range are not run.
    Working d;
    // A 16-bit level for an 8-bit code: 33023 comes down to 128. The limit of 2295 is nine full
    // inks, so it does not cut the result and only the depth change shows.
    d.level = 0x80FF;
    ASSERT_TRUE(Ink(10, d, 255, 255, 2295));
    EXPECT_EQ(d.level, 128u);
    EXPECT_FALSE(Ink(12, d, 255, 255, 255));
    EXPECT_FALSE(Ink(-1, d, 255, 255, 255));
    // Curves: 8-bit level from a 16-bit table entry.
    std::vector<int32_t> lut(65536);
    for (int i = 0; i < 65536; ++i)
        lut[static_cast<size_t>(i)] = 65535 - i;
    EXPECT_EQ(Read(1, 0, lut.data()), 0u);
    EXPECT_EQ(Read(3, 100, lut.data()), 100u);
    EXPECT_EQ(Read(4, 1, lut.data()), 257u);
    EXPECT_EQ(Read(5, 65535, lut.data()), 255u);

    // Background with Pigment and Corrosion at coverage 0 and full.
    const std::vector<uint8_t> table = Table<uint8_t>(3, {100, 50, 200}, 255, {1, 1, 1});
    // Coverage is the ink already on the pixel, so 255 hides the background and the pixel stays.
    // At 0, code 1 scales the pixel by the colour, 128 * 50 / 255 = 25, while code 2 replaces it
    // with the colour.
    for (const auto& [code, coverage, expected] :
         {std::tuple<int32_t, uint32_t, std::array<uint8_t, 3>>{1, 0, {100, 25, 100}},
          {1, 255, {255, 128, 128}},
          {2, 0, {100, 50, 200}},
          {2, 255, {255, 128, 128}}}) {
        Working b;
        b.coverage = coverage;
        b.backgroundTable = table.data();
        uint8_t out[3] = {255, 128, 128};
        ASSERT_TRUE(Background(code, b, out, 1, 3));
        EXPECT_EQ(out[0], expected[0]) << code << " at " << coverage;
        EXPECT_EQ(out[1], expected[1]) << code << " at " << coverage;
        EXPECT_EQ(out[2], expected[2]) << code << " at " << coverage;
    }

    // 16-bit ink channels are inverted into light values; XYZ white becomes D50.
    uint16_t inks[6] = {0, 65535, 1000, 0, 0, 9};
    Working n;
    ASSERT_TRUE(Finish(10, n, reinterpret_cast<uint8_t*>(inks), 2, 5, 0));
    EXPECT_EQ(inks[0], 65535);
    EXPECT_EQ(inks[1], 0);
    EXPECT_EQ(inks[2], 64535);
    EXPECT_EQ(inks[5], 9) << "past the working channels";
    float xyz[3] = {0, 0, 0};
    Working x;
    // With no source pixel the base step has to supply white itself. The samples start at 0, so
    // the white point after Finish can only come from Base having run first.
    const SourcePixel none{nullptr, 0, 8};
    ASSERT_TRUE(Base(15, x, reinterpret_cast<uint8_t*>(xyz), 4, none, 3));
    ASSERT_TRUE(Finish(20, x, reinterpret_cast<uint8_t*>(xyz), 4, 3, 0));
    EXPECT_FLOAT_EQ(xyz[0], 0.9642f);
    EXPECT_FLOAT_EQ(xyz[1], 1.0f);
    EXPECT_FLOAT_EQ(xyz[2], 0.8249f);
}

// Uses the same two inks and the same 102 as the hand-driven production sequence, so the pixel
// with both inks must come out as 42, 79, 116 there and here.
TEST(ColorationMixer, MixRectRendersAPreparedColoration)
{
    auto coloration = Coloration(kSpaceRGB, {{"SimulationType", "Production"}, {"DarkPredominance", "102"}});
    coloration->AddItem(Item(0, "Multiply", {50, 200, 120}), false);
    coloration->AddItem(Item(1, "Multiply", {180, 90, 240}), false);
    NColorationFilter filter;
    ASSERT_EQ(filter.Setup(*coloration, nullptr, 1, 8, 0, 0x7), 0);

    // Pixels: both inks full, no ink, only the second, channels 0 and 1 at 255 and 0.
    const uint8_t inks[4][2] = {{0, 0}, {255, 255}, {255, 0}, {128, 255}};
    NImageDesc source;
    source.width = 4;
    source.height = 1;
    source.depth = 8;
    source.channels = 2;
    source.sampleStep = 1;
    source.columnStep = 2;
    source.rowStep = 8;
    source.data = const_cast<uint8_t*>(&inks[0][0]);
    // A fill that differs from the expected pixels, so bytes the render did not write are noticed.
    std::vector<uint8_t> out(12, 0xEE);
    NImageDesc destination = source;
    destination.channels = 3;
    destination.columnStep = 3;
    destination.rowStep = 12;
    destination.data = out.data();
    ASSERT_EQ(NColorationFilter::MixRect(filter, &source, nullptr, &destination), 0);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 3), (std::vector<uint8_t>{42, 79, 116}));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 3, out.begin() + 6), (std::vector<uint8_t>{255, 255, 255}));
    // One ink alone: the finish pulls it toward its own colour, which it already is.
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 6, out.begin() + 9), (std::vector<uint8_t>{180, 90, 240}));

    // Refusals leave the destination untouched.
    const std::vector<uint8_t> before = out;
    // Each refused descriptor differs from a good one in one field, which ties each code to one
    // check. The check must come before any write: five pixels of three bytes need 15, and the
    // buffer has 12.
    NImageDesc wide = destination;
    wide.width = 5;
    EXPECT_EQ(NColorationFilter::MixRect(filter, &source, nullptr, &wide), -101);
    NImageDesc tall = destination;
    tall.height = 2;
    EXPECT_EQ(NColorationFilter::MixRect(filter, &source, nullptr, &tall), -102);
    NImageDesc floats = source;
    floats.depth = 32;
    EXPECT_EQ(NColorationFilter::MixRect(filter, &floats, nullptr, &destination), -103);
    EXPECT_EQ(out, before);

    // Channel filters reading past the source take no part: white paper.
    source.channels = 0;
    ASSERT_EQ(NColorationFilter::MixRect(filter, &source, nullptr, &destination), 0);
    EXPECT_EQ(out, std::vector<uint8_t>(12, 255));
}

TEST(ColorationMixer, ACopiedSourceNeedsItsColourChannels)
{
    // The base step of a copied source reads its colour channels: a tile of the ink
    // channel alone (what a stage before might deliver) is refused, not read past.
    auto coloration = Coloration(kSpaceRGB, {{"CopySource", "Y"}});
    coloration->AddItem(Item(3, "Multiply", {50, 200, 120}), false);
    NColorationFilter filter;
    ASSERT_EQ(filter.Setup(*coloration, nullptr, 1, 8, 0, 0x7), 0);
    ASSERT_TRUE(filter.GetCopySource());
    // Three channels are needed for the copy although the ink itself reads channel 3. The refusal
    // at the end rests on this count.
    ASSERT_EQ(colorationmix::BaseSourceChannels(filter.GetBaseOpCode(), filter.GetWorkChannels()), 3);

    // Two pixels of red and blue, the ink channel empty (255: no ink).
    const uint8_t pixels[2][4] = {{255, 0, 0, 255}, {0, 0, 255, 255}};
    NImageDesc source;
    source.width = 2;
    source.height = 1;
    source.depth = 8;
    source.channels = 4;
    source.sampleStep = 1;
    source.columnStep = 4;
    source.rowStep = 8;
    source.data = const_cast<uint8_t*>(&pixels[0][0]);
    std::vector<uint8_t> out(6, 0xEE);
    NImageDesc destination = source;
    destination.channels = 3;
    destination.columnStep = 3;
    destination.rowStep = 6;
    destination.data = out.data();
    ASSERT_EQ(NColorationFilter::MixRect(filter, &source, nullptr, &destination), 0);
    EXPECT_EQ(out, (std::vector<uint8_t>{255, 0, 0, 0, 0, 255})) << "copied where the ink is none";

    const uint8_t inkOnly[2] = {255, 255};
    // The ink's channel 3 is missing from this tile too, but a missing ink channel alone only
    // drops that filter. What makes MixRect refuse is the base step, which needs three channels
    // and finds one.
    NImageDesc narrow = source;
    narrow.channels = 1;
    narrow.columnStep = 1;
    narrow.rowStep = 2;
    narrow.data = const_cast<uint8_t*>(inkOnly);
    const std::vector<uint8_t> before = out;
    EXPECT_EQ(NColorationFilter::MixRect(filter, &narrow, nullptr, &destination),
              NColorationFilter::kErrSpace);
    EXPECT_EQ(out, before);
}

// Three inks mixed by three methods under a simulation.
std::unique_ptr<NColoration> ThreeInks(const char* simulation)
{
    // Multiply comes before the Pigment and Add after it, so a test that swaps the middle filter's
    // function also sees whether its neighbours still run in the right order around it.
    auto coloration = Coloration(kSpaceRGB, {{"SimulationType", simulation}, {"MaxInk", "400"}});
    coloration->AddItem(Item(0, "Multiply", {50, 200, 120}), false);
    coloration->AddItem(Item(1, "Pigment", {180, 90, 240}, {{"Transparency", "200"}}), false);
    coloration->AddItem(Item(2, "Add", {220, 40, 90}), false);
    return coloration;
}

// A row form standing in for a host's: each pixel of the run through the per-pixel
// kernel it wraps, with the runs it was handed recorded.
struct WrappedKernel
{
    MixKernelOp kernel = nullptr;
    double opacity = 1.0;
    int32_t tableChannels = 0;
    int32_t step = 0;
    // One entry per call, in call order, with the column and row in document coordinates.
    std::vector<std::array<int32_t, 3>> runs; // count, column, row
};
// Global because the row form is a plain function with no argument for a caller's own data. It has
// to be filled before a render reaches WrappedRow.
WrappedKernel g_wrapped;

// Each pixel of the run has its own record in work, so the level and state left by earlier filters
// reach the kernel, and its changes reach the later ones. The kernel takes the fields one by one,
// not the record, and the column moves on with the pixel.
void WrappedRow(colorationmix::Working* work, int32_t count, uint8_t* pixel, std::ptrdiff_t columnStep,
                int32_t step, const void* table, int32_t column, int32_t row)
{
    g_wrapped.runs.push_back({count, column, row});
    for (int32_t i = 0; i < count; ++i) {
        colorationmix::Working& w = work[i];
        const uint32_t coverage = w.coverage;
        g_wrapped.kernel(&w.level, &coverage, pixel + i * columnStep, step, w.predominant, &w.state,
                         g_wrapped.opacity, g_wrapped.tableChannels, table, &w.backgroundTable, column + i,
                         row);
    }
}

TEST(ColorationMixer, ARowFormColoursRunsAsThePerPixelFormDoes)
{
    // Rows longer than two runs, at an offset in the document: the run form of a method
    // sees each pixel after its own filters before it and before the filters after it.
    for (const char* simulation : {"Methods", "Production", "ProductionPigment"}) {
        auto coloration = ThreeInks(simulation);
        NColorationFilter inline_;
        ASSERT_EQ(inline_.Setup(*coloration, nullptr, 1, 8, 0, 0x7), 0);
        // A copy to modify, while inline_ keeps its built-in path as the reference. If the two
        // shared their channel filters, the reference render would record runs as well and the
        // list of six would not match.
        NColorationFilter byRuns(inline_, false);
        NColorChannelFilter& second = *byRuns.GetChannelFilters()[1];
        // Resets the recorded runs for this simulation and takes the kernel, opacity and channel
        // count from the filter, so that the wrapper computes what the filter would.
        g_wrapped = WrappedKernel{second.GetKernel(), second.GetOpacity(), second.GetTableChannels(), 0, {}};
        // Setting the kernel, even to the same function, switches the filter to its stored
        // function and drops any row form. It must therefore come before SetRowKernel.
        second.SetKernel(second.GetKernel());
        second.SetRowKernel(WrappedRow);
        second.SetKernelTable(second.GetTable());
        // A width of 150 splits into runs of 64, 64 and 22, so full runs and a short last one are
        // both covered. The second row shows that runs do not continue across rows.
        constexpr int32_t kWidth = 150, kHeight = 2;
        std::vector<uint8_t> inks(size_t(kWidth) * kHeight * 3);
        // 37 is odd, so its multiples step through all 256 byte values; the slow i / 7 term keeps
        // the pattern from repeating every 256 bytes.
        for (size_t i = 0; i < inks.size(); ++i)
            inks[i] = static_cast<uint8_t>((i * 37 + i / 7) % 256);
        NImageDesc source;
        source.x = 1000;
        source.y = 30;
        source.width = kWidth;
        source.height = kHeight;
        source.depth = 8;
        source.channels = 3;
        source.sampleStep = 1;
        source.columnStep = 3;
        source.rowStep = kWidth * 3;
        source.data = inks.data();
        // Different fills, so a byte that neither render writes makes the buffers differ.
        std::vector<uint8_t> a(inks.size(), 0), b(inks.size(), 1);
        NImageDesc destination = source;
        destination.data = a.data();
        ASSERT_EQ(NColorationFilter::MixRect(inline_, &source, nullptr, &destination), 0);
        destination.data = b.data();
        ASSERT_EQ(NColorationFilter::MixRect(byRuns, &source, nullptr, &destination), 0);
        EXPECT_EQ(a, b) << simulation;
        // Columns start at the tile's x of 1000 and grow by the run length, to 1064 and 1128; rows
        // are 30 and 31. The kernel thus gets document positions, not positions within the tile.
        const std::vector<std::array<int32_t, 3>> runs = {{64, 1000, 30}, {64, 1064, 30}, {22, 1128, 30},
                                                          {64, 1000, 31}, {64, 1064, 31}, {22, 1128, 31}};
        EXPECT_EQ(g_wrapped.runs, runs) << simulation;
        // Another kernel drops the row form.
        second.SetKernel(second.GetKernel());
        EXPECT_EQ(second.GetRowKernel(), nullptr);
    }
}

TEST(ColorationMixer, StoredFunctionsDoWhatTheirCodesDo)
{
    // The same render with every channel filter's kernel and ink operation called
    // through the stored function (code -1, as a host that installs its own stores).
    for (const char* simulation : {"Methods", "Production", "ProductionPigment"}) {
        auto coloration = ThreeInks(simulation);
        // Adds a background to the three inks, so the comparison also covers the background step,
        // whose operation is checked for below.
        coloration->AddItem(Item(-2, "Corrosion", {20, 20, 200}), false);
        NColorationFilter inline_;
        ASSERT_EQ(inline_.Setup(*coloration, nullptr, 1, 8, 0, 0x7), 0);
        EXPECT_NE(inline_.GetBaseOp(), nullptr);
        EXPECT_NE(inline_.GetBackgroundOp(), nullptr);
        NColorationFilter stored(inline_, false);
        for (const auto& channel : stored.GetChannelFilters()) {
            ASSERT_NE(channel->GetKernel(), nullptr);
            ASSERT_NE(channel->GetInk8(), nullptr);
            // Storing a function, even the one the filter already had, replaces the method code
            // with -1. The render then has to call through the pointer instead of choosing by
            // code.
            channel->SetKernel(channel->GetKernel());
            channel->SetInkOp(channel->GetInk8());
            EXPECT_EQ(channel->GetMethodCode(), -1);
        }
        std::vector<uint8_t> inks(64 * 3);
        for (size_t i = 0; i < inks.size(); ++i)
            inks[i] = static_cast<uint8_t>((i * 37) % 256);
        NImageDesc source;
        source.width = 64;
        source.height = 1;
        source.depth = 8;
        source.channels = 3;
        source.sampleStep = 1;
        source.columnStep = 3;
        source.rowStep = 192;
        source.data = inks.data();
        std::vector<uint8_t> a(192, 0);
        std::vector<uint8_t> b(192, 1);
        NImageDesc destination = source;
        destination.data = a.data();
        ASSERT_EQ(NColorationFilter::MixRect(inline_, &source, nullptr, &destination), 0);
        destination.data = b.data();
        ASSERT_EQ(NColorationFilter::MixRect(stored, &source, nullptr, &destination), 0);
        EXPECT_EQ(a, b) << simulation;
    }
    // Codes outside a lookup's range give null, so a caller has to test the pointer before using
    // it. Ink code 12 is also the one that Ink itself declines to run.
    EXPECT_EQ(KernelFunction(43), nullptr);
    EXPECT_EQ(ReadFunction(-1), nullptr);
    EXPECT_EQ(InkFunction(12), nullptr);
    EXPECT_NE(FinishFunction(20), nullptr);
}
