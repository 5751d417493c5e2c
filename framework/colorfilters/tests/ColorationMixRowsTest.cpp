// The mixer by rows against the mixer pixel by pixel: every way must give the bytes of
// the per-pixel mix, for every space, depth, simulation, method and ink limit the rows
// cover, and leave to the per-pixel mixer what they do not.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "framework/colorfilters/ColorationMixRows.h"
#include "framework/colorfilters/HostSampleScale.h"
#include "framework/colorfilters/NColorationFilter.h"
#include "framework/colorfilters/tests/ColorationFixtures.h"
#include "libs/color/NColorCurve.h"
#include "platform/base/tests/ComparedPaths.h"

using namespace colorationtest;

namespace {

constexpr int32_t kWidth = 150; // two whole runs of 64 and a short one
constexpr int32_t kHeight = 3;

struct ItemSpec
{
    int channel;
    const char* method;
    std::array<uint8_t, 3> rgb;
    const char* transparency; // null: opaque
    bool middleStop;          // a third stop half way, darker than the first
    bool evenStops;           // both ends the same colour
};

// Inks of every method with colours at the extremes: black, white (the paper), a
// saturated primary, a colour with a darker stop half way, one at both ends.
const ItemSpec kItems[] = {
    {0, "Multiply", {50, 200, 120}, nullptr, false, false},
    {1, "Pigment", {180, 90, 240}, "200", false, false},
    {2, "Add", {220, 40, 90}, nullptr, true, false},
    {3, "Corrosion", {0, 0, 0}, nullptr, false, false},
    {4, "Multiply", {255, 255, 255}, "128", false, true},
    {5, "Multiply", {0, 0, 255}, nullptr, true, false},
    {6, "Add", {255, 0, 0}, "30", false, false},
};

// offset: the source's colour channels before the inks.
NColorationItem* MakeItem(const ItemSpec& spec, int offset = 0)
{
    NColorationItem* item = Item(spec.channel + offset, spec.method, spec.rgb);
    if (spec.transparency != nullptr)
        item->SetCString("Transparency", spec.transparency);
    if (spec.middleStop || spec.evenStops) {
        NGradient gradient(256, NColor(kSpaceRGB, 3, spec.rgb.data()), false, nullptr);
        if (spec.middleStop) {
            const uint8_t dark[3] = {static_cast<uint8_t>(spec.rgb[0] / 3),
                                     static_cast<uint8_t>(spec.rgb[1] / 3),
                                     static_cast<uint8_t>(spec.rgb[2] / 3)};
            gradient.SetColorAt(128, NColor(kSpaceRGB, 3, dark), 0);
        }
        if (spec.evenStops)
            gradient.SetColorAt(255, NColor(kSpaceRGB, 3, spec.rgb.data()), 0);
        item->SetGradient(gradient);
    }
    return item;
}

NColorCurve CurveOf(const std::string& element)
{
    NColorCurve curve;
    curve.SetXMLWithResolver(ParseXML(element), nullptr, nullptr);
    return curve;
}

struct Setting
{
    int32_t space;
    int16_t depth;
    int16_t sourceDepth;
    const char* simulation;
    bool copySource;
    const char* maxInk;
    int items; // the first items of kItems
    bool curve;
    bool extra = false; // an extra item that inks every pixel in full
};

std::string Describe(const Setting& s)
{
    return std::string("space ") + std::to_string(s.space) + ", depth " + std::to_string(s.depth) +
           ", source " + std::to_string(s.sourceDepth) + ", " + s.simulation +
           (s.copySource ? ", copied source" : "") + ", max ink " + s.maxInk + ", " +
           std::to_string(s.items) + " items" + (s.curve ? ", curve" : "");
}

// Interleaved samples of every kind a mix meets: none, full, one off either end, the
// middle and random levels, in runs and alone.
std::vector<uint8_t> SourcePixels(int32_t channels, int16_t depth, uint32_t seed, int32_t width = kWidth)
{
    const uint32_t full = depth == 8 ? 255u : 65535u;
    const uint32_t picks[] = {0, full, 1, full - 1, full / 2, full / 2 + 1};
    std::mt19937 random(seed);
    const size_t samples = static_cast<size_t>(width) * kHeight * channels;
    std::vector<uint8_t> bytes(samples * (depth / 8));
    for (size_t i = 0; i < samples; ++i) {
        const uint32_t r = random();
        const uint32_t v = (r & 3) == 0 ? (r >> 8) & full : picks[(r >> 2) % 6];
        if (depth == 8) {
            bytes[i] = static_cast<uint8_t>(v);
        } else {
            const uint16_t w = static_cast<uint16_t>(v);
            std::memcpy(&bytes[i * 2], &w, 2);
        }
    }
    return bytes;
}

NImageDesc Interleaved(void* data, int32_t channels, int16_t depth, int32_t width = kWidth)
{
    NImageDesc image;
    image.x = 300;
    image.y = 20;
    image.width = width;
    image.height = kHeight;
    image.depth = depth;
    image.channels = static_cast<int16_t>(channels);
    image.sampleStep = depth / 8;
    image.columnStep = channels * image.sampleStep;
    image.rowStep = width * image.columnStep;
    image.data = data;
    return image;
}

// Mixes by every way and expects the bytes of the per-pixel mix; answers whether the
// rows took the call. The source holds inkChannels inks a pixel (the colour channels
// before them when the filter copies its source).
bool ExpectEveryWayGivesThePerPixelBytes(const NColorationFilter& filter, int16_t sourceDepth,
                                         const std::string& what,
                                         int32_t inkChannels = static_cast<int32_t>(std::size(kItems)),
                                         int32_t width = kWidth)
{
    const int32_t colours = filter.GetCopySource() ? 4 : 0;
    const int32_t channels = colours + inkChannels;
    // Exactly the source's bytes, so that a read past them is caught.
    std::vector<uint8_t> inks = SourcePixels(channels, sourceDepth, 11, width);
    NImageDesc source = Interleaved(inks.data(), channels, sourceDepth, width);
    const int16_t workDepth = filter.GetWorkDepth();
    const int32_t workChannels = filter.GetWorkChannels();
    const size_t outBytes = static_cast<size_t>(width) * kHeight * workChannels * (workDepth / 8);
    std::vector<uint8_t> expected(outBytes, 0xA5);
    NImageDesc destination = Interleaved(expected.data(), workChannels, workDepth, width);
    bool byRows = true;
    EXPECT_EQ(NColorationFilter::MixRectBy(filter, NColorationFilter::MixWay::PerPixel, &source, &destination,
                                           &byRows),
              0)
        << what;
    EXPECT_FALSE(byRows) << what;
    bool rowsTook = false;
    const std::vector<colorationmix::RowPath> paths = colorationmix::RowPaths();
    for (const colorationmix::RowPath& path : paths) {
        const bool scalar = path.path == tvrk::base::CpuPath::Scalar;
        std::vector<uint8_t> out(outBytes, 0xA5);
        destination.data = out.data();
        EXPECT_EQ(NColorationFilter::MixRectBy(filter, NColorationFilter::MixWay::Rows, &source, &destination,
                                               &byRows, path.path),
                  0)
            << what;
        EXPECT_EQ(out, expected) << what << ", " << path.Name() << " rows";
        if (scalar)
            rowsTook = byRows;
        else
            EXPECT_EQ(byRows, rowsTook) << what << ": " << path.Name() << " takes what the scalar rows take";
    }
    // The default way is one of them.
    std::vector<uint8_t> out(outBytes, 0xA5);
    destination.data = out.data();
    EXPECT_EQ(NColorationFilter::MixRect(filter, &source, nullptr, &destination), 0) << what;
    EXPECT_EQ(out, expected) << what << ", default way";
    return rowsTook;
}

} // namespace

TEST(ColorationMixRows, EveryWayGivesTheBytesOfThePerPixelMix)
{
    tvrk::base::NoteComparedPaths("coloration rows", colorationmix::RowPaths());
    std::vector<Setting> settings;
    for (const int32_t space : {kSpaceRGB, kSpaceLab, kSpaceCMYK})
        for (const int16_t depth : {int16_t(8), int16_t(16)})
            for (const char* simulation : {"Methods", "Production", "ProductionDarken"})
                for (const bool copySource : {false, true}) {
                    // The ink limit binding after two inks, and never.
                    settings.push_back({space, depth, depth, simulation, copySource, "300", 7, false});
                    settings.push_back(
                        {space, depth, int16_t(24 - depth), simulation, copySource, "2295", 7, copySource});
                }
    // One item, and a coloration without items.
    settings.push_back({kSpaceRGB, 8, 8, "Methods", false, "2295", 1, false});
    settings.push_back({kSpaceRGB, 16, 16, "Production", true, "2295", 1, true});
    settings.push_back({kSpaceCMYK, 16, 8, "Methods", false, "2295", 0, false});
    for (const Setting& s : settings) {
        const std::string what = Describe(s);
        auto coloration = Coloration(s.space, {{"SimulationType", s.simulation},
                                               {"MaxInk", s.maxInk},
                                               {"CopySource", s.copySource ? "Y" : "N"},
                                               {"UseSourceProfile", "N"}});
        for (int i = 0; i < s.items; ++i)
            coloration->AddItem(MakeItem(kItems[i], s.copySource ? 4 : 0), false);
        if (s.extra)
            coloration->AddItem(Item(-2, "Multiply", {200, 220, 90}), false);
        if (s.curve)
            coloration->SetCurve(CurveOf("<Curve>0,0;100,160;255,230</Curve>"));
        NColorationFilter filter;
        ASSERT_EQ(filter.Setup(*coloration, nullptr, s.space, s.depth, 0, 0x7), 0) << what;
        EXPECT_TRUE(ExpectEveryWayGivesThePerPixelBytes(filter, s.sourceDepth, what))
            << what << ": the rows cover it";
    }
}

// At 16 bits a coloration whose items all multiply is mixed eight pixels at a time in
// registers where the processor has AVX2: sources of three and four inks a pixel (read
// by byte shuffles) and of seven (read pixel by pixel), ink limits that bind after the
// first ink and never, a hidden and a disabled item among them, a curve (which leaves
// the call to the run arrays), and rows of whole groups, with a short group, and
// shorter than a group.
TEST(ColorationMixRows, MultiplyingItemsAtSixteenBitsGiveTheBytesOfThePerPixelMix)
{
    struct Ink
    {
        const char* method;
        std::array<uint8_t, 3> rgb;
        bool middleStop;
    };
    const Ink inks[] = {
        {"Multiply", {50, 200, 120}, false},  {"Multiply", {0, 0, 255}, true},
        {"Multiply", {255, 255, 255}, false}, {"Disable", {90, 20, 10}, false},
        {"Multiply", {10, 10, 10}, false},    {"Multiply", {240, 200, 20}, true},
        {"Multiply", {0, 0, 0}, false},
    };
    for (const int32_t space : {kSpaceRGB, kSpaceLab, kSpaceCMYK})
        for (const char* maxInk : {"100", "2295"})
            for (const int32_t inkChannels : {3, 4, 7})
                for (const int32_t width : {150, 16, 5})
                    for (const bool curve : {false, true}) {
                        const std::string what = "space " + std::to_string(space) + ", max ink " + maxInk +
                                                 ", " + std::to_string(inkChannels) + " inks, width " +
                                                 std::to_string(width) + (curve ? ", curve" : "");
                        auto coloration = Coloration(
                            space,
                            {{"SimulationType", "Methods"}, {"MaxInk", maxInk}, {"UseSourceProfile", "N"}});
                        for (int32_t i = 0; i < inkChannels; ++i) {
                            const Ink& ink = inks[i];
                            coloration->AddItem(
                                MakeItem({i, ink.method, ink.rgb, nullptr, ink.middleStop, false}), false);
                        }
                        // An item of no channel, hidden from mixing.
                        coloration->AddItem(Item(-1, "Multiply", {30, 60, 90}), false);
                        if (curve)
                            coloration->SetCurve(CurveOf("<Curve>0,0;100,160;255,230</Curve>"));
                        NColorationFilter filter;
                        ASSERT_EQ(filter.Setup(*coloration, nullptr, space, 16, 0, 0x7), 0) << what;
                        EXPECT_TRUE(ExpectEveryWayGivesThePerPixelBytes(filter, 16, what, inkChannels, width))
                            << what << ": the rows cover it";
                    }
}

// A source whose pixels hold a sample more than the inks read (a step of four samples,
// three read), in a buffer that ends with the last pixel's last ink: the groups' byte
// loads must not reach past it.
TEST(ColorationMixRows, GroupsReadNothingPastTheSourcesLastSample)
{
    for (const int32_t space : {kSpaceRGB, kSpaceCMYK})
        for (const int32_t width : {16, kWidth}) {
            const std::string what = "space " + std::to_string(space) + ", width " + std::to_string(width);
            auto coloration = Coloration(space, {{"SimulationType", "Methods"}, {"UseSourceProfile", "N"}});
            for (int i = 0; i < 3; ++i)
                coloration->AddItem(Item(i, "Multiply", {static_cast<uint8_t>(40 * i), 120, 200}), false);
            NColorationFilter filter;
            ASSERT_EQ(filter.Setup(*coloration, nullptr, space, 16, 0, 0x7), 0) << what;
            std::vector<uint8_t> padded = SourcePixels(4, 16, 3, width);
            std::vector<uint8_t> inks(padded.begin(), padded.end() - 2);
            NImageDesc source = Interleaved(inks.data(), 4, 16, width);
            source.channels = 3;
            const int32_t workChannels = filter.GetWorkChannels();
            const size_t outBytes = static_cast<size_t>(width) * kHeight * workChannels * 2;
            std::vector<uint8_t> expected(outBytes, 0xA5), out(outBytes, 0xA5);
            NImageDesc destination = Interleaved(expected.data(), workChannels, 16, width);
            ASSERT_EQ(NColorationFilter::MixRectBy(filter, NColorationFilter::MixWay::PerPixel, &source,
                                                   &destination, nullptr),
                      0)
                << what;
            for (const colorationmix::RowPath& path : colorationmix::RowPaths()) {
                std::fill(out.begin(), out.end(), uint8_t{0xA5});
                destination.data = out.data();
                bool byRows = false;
                ASSERT_EQ(NColorationFilter::MixRectBy(filter, NColorationFilter::MixWay::Rows, &source,
                                                       &destination, &byRows, path.path),
                          0)
                    << what << ", " << path.Name();
                EXPECT_TRUE(byRows) << what << ", " << path.Name();
                EXPECT_EQ(out, expected) << what << ", " << path.Name();
            }
        }
}

TEST(ColorationMixRows, WhatTheRowsDoNotCoverIsMixedPixelByPixel)
{
    struct Row
    {
        const char* what;
        const char* simulation;
        int16_t depth;
        bool background; // an extra item coloured by the final coverage
    };
    const Row rows[] = {
        {"pigment accumulation", "ProductionPigment", 8, false},
        {"pigment accumulation at 16 bits", "ProductionPigment", 16, false},
        {"floating-point XYZ", "Abstract", 16, false},
        {"a background item", "Methods", 8, true},
        {"a background item at 16 bits", "Production", 16, true},
    };
    for (const Row& row : rows) {
        auto coloration = Coloration(kSpaceRGB, {{"SimulationType", row.simulation}, {"MaxInk", "400"}});
        for (int i = 0; i < 4; ++i)
            coloration->AddItem(MakeItem(kItems[i]), false);
        if (row.background)
            coloration->AddItem(Item(-2, "Corrosion", {20, 20, 200}), false);
        NColorationFilter filter;
        ASSERT_EQ(filter.Setup(*coloration, nullptr, kSpaceRGB, row.depth, 0, 0x7), 0) << row.what;
        EXPECT_FALSE(ExpectEveryWayGivesThePerPixelBytes(filter, row.depth, row.what)) << row.what;
    }

    // A host's own method and a source that overlaps the destination.
    auto coloration = Coloration(kSpaceRGB);
    for (int i = 0; i < 3; ++i)
        coloration->AddItem(MakeItem(kItems[i]), false);
    NColorationFilter prepared;
    ASSERT_EQ(prepared.Setup(*coloration, nullptr, kSpaceRGB, 8, 0, 0x7), 0);
    NColorationFilter hosted(prepared, false);
    hosted.GetChannelFilters()[1]->SetKernel(hosted.GetChannelFilters()[1]->GetKernel());
    EXPECT_FALSE(ExpectEveryWayGivesThePerPixelBytes(hosted, 8, "a host's method"));

    std::vector<uint8_t> pixels = SourcePixels(3, 8, 5);
    std::vector<uint8_t> copy = pixels;
    NImageDesc source = Interleaved(pixels.data(), 3, 8);
    NImageDesc expectedSource = Interleaved(copy.data(), 3, 8);
    NImageDesc destination = source; // in place
    bool byRows = true;
    ASSERT_EQ(NColorationFilter::MixRectBy(prepared, NColorationFilter::MixWay::PerPixel, &expectedSource,
                                           &expectedSource, &byRows),
              0);
    ASSERT_EQ(NColorationFilter::MixRectBy(prepared, NColorationFilter::MixWay::Rows, &source, &destination,
                                           &byRows),
              0);
    EXPECT_FALSE(byRows) << "a source the destination overlaps";
    EXPECT_EQ(pixels, copy);
}

// A 16-bit source on the host's scale (0..32768, 32768 and above full), flagged so,
// gives by every way the bytes of its samples brought to the full scale first: the rows
// read its levels as they stand (in registers, and in the run arrays after a row's last
// whole group), the per-pixel mixer and the calls the rows leave (a curve, a base that
// copies the source) get the samples on the full scale in place.
TEST(ColorationMixRows, SourcesOnTheHostsScaleGiveTheBytesOfTheirSamplesOnTheFullScale)
{
    struct Case
    {
        int32_t space;
        const char* maxInk;
        int32_t width;
        bool curve;
        bool copySource;
    };
    std::vector<Case> cases;
    for (const int32_t space : {kSpaceRGB, kSpaceLab, kSpaceCMYK})
        for (const char* maxInk : {"100", "2295"})
            for (const int32_t width : {150, 16, 5})
                cases.push_back({space, maxInk, width, false, false});
    cases.push_back({kSpaceRGB, "2295", 150, true, false});
    cases.push_back({kSpaceLab, "100", 150, true, false});
    cases.push_back({kSpaceCMYK, "2295", 150, false, true});
    cases.push_back({kSpaceRGB, "100", 16, false, true});
    // Every step of the host's scale and its edges, and samples above it.
    const uint32_t picks[] = {0, 1, 2, 16383, 16384, 16385, 32766, 32767, 32768, 32769, 40000, 65535};
    for (const Case& c : cases) {
        const std::string what = "space " + std::to_string(c.space) + ", max ink " + c.maxInk + ", width " +
                                 std::to_string(c.width) + (c.curve ? ", curve" : "") +
                                 (c.copySource ? ", copied source" : "");
        auto coloration = Coloration(c.space, {{"SimulationType", "Methods"},
                                               {"MaxInk", c.maxInk},
                                               {"CopySource", c.copySource ? "Y" : "N"},
                                               {"UseSourceProfile", "N"}});
        const int32_t colours = c.copySource ? 4 : 0;
        for (int i = 0; i < 3; ++i)
            coloration->AddItem(
                MakeItem({i, "Multiply", {static_cast<uint8_t>(70 * i), 200, 90}, nullptr, i == 1, false},
                         colours),
                false);
        if (c.curve)
            coloration->SetCurve(CurveOf("<Curve>0,0;100,160;255,230</Curve>"));
        NColorationFilter filter;
        ASSERT_EQ(filter.Setup(*coloration, nullptr, c.space, 16, 0, 0x7), 0) << what;
        const int32_t channels = colours + 3;
        const size_t samples = static_cast<size_t>(c.width) * kHeight * channels;
        std::vector<uint16_t> host(samples), full(samples);
        std::mt19937 random(5);
        for (size_t i = 0; i < samples; ++i) {
            const uint32_t r = random();
            host[i] =
                static_cast<uint16_t>((r & 1) == 0 ? (r >> 8) % 32769 : picks[(r >> 1) % std::size(picks)]);
            full[i] = static_cast<uint16_t>(FromHostScale(host[i]));
        }
        const int32_t workChannels = filter.GetWorkChannels();
        const size_t outBytes = static_cast<size_t>(c.width) * kHeight * workChannels * 2;
        std::vector<uint8_t> expected(outBytes, 0xA5);
        NImageDesc fullSource = Interleaved(full.data(), channels, 16, c.width);
        NImageDesc destination = Interleaved(expected.data(), workChannels, 16, c.width);
        ASSERT_EQ(NColorationFilter::MixRectBy(filter, NColorationFilter::MixWay::PerPixel, &fullSource,
                                               &destination, nullptr),
                  0)
            << what;
        // Per pixel, by each row path, and the default way.
        const std::vector<colorationmix::RowPath> paths = colorationmix::RowPaths();
        for (size_t way = 0; way < paths.size() + 2; ++way) {
            const bool perPixel = way == 0, byDefault = way == paths.size() + 1;
            const std::string name = perPixel    ? "per pixel"
                                     : byDefault ? "default way"
                                                 : std::string(paths[way - 1].Name()) + " rows";
            std::vector<uint16_t> copy = host;
            NImageDesc source = Interleaved(copy.data(), channels, 16, c.width);
            source.onHostScale = true;
            std::vector<uint8_t> out(outBytes, 0xA5);
            destination.data = out.data();
            const int32_t status =
                byDefault  ? NColorationFilter::MixRect(filter, &source, nullptr, &destination)
                : perPixel ? NColorationFilter::MixRectBy(filter, NColorationFilter::MixWay::PerPixel,
                                                          &source, &destination, nullptr)
                           : NColorationFilter::MixRectBy(filter, NColorationFilter::MixWay::Rows, &source,
                                                          &destination, nullptr, paths[way - 1].path);
            ASSERT_EQ(status, 0) << what << ", " << name;
            EXPECT_EQ(out, expected) << what << ", " << name;
            // Whatever way read them, the samples are those of the host or of the full scale.
            EXPECT_TRUE(copy == host || copy == full) << what << ", " << name;
        }
    }
}
