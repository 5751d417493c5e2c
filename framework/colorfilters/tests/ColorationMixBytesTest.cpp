// The mixer's 8-bit RGB rows by byte look-ups against the per-pixel mixer: what they
// take out of each pixel (every sample place, pixels with room after their samples, the
// last pixel of an image that ends with it), run tails, the ink limit carried across a
// run's two halves of lanes, curves, white and copied bases, destinations of any layout.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "framework/colorfilters/ColorationMixRows.h"
#include "framework/colorfilters/NColorationFilter.h"
#include "framework/colorfilters/tests/ColorationFixtures.h"
#include "libs/color/NColorCurve.h"
#include "platform/base/tests/ComparedPaths.h"

using namespace colorationtest;

namespace {

struct Layout
{
    int32_t width;
    int32_t height;
    int32_t channels;   // of the source
    int32_t pixelBytes; // its column step (room after the samples when larger)
    bool planarOut;     // the destination one plane a sample
};

struct Case
{
    const char* what;
    bool copySource;
    const char* maxInk;
    bool curve;
    Layout layout;
    // Settings the byte rows leave to the other ways: they must still give these bytes.
    const char* simulation = "Methods";
    const char* supportDensity = "255";
    int32_t space = kSpaceRGB;
};

// Levels of every kind: none, full, one off either end, random; rows of one level too,
// so that whole runs carry the ink limit.
std::vector<uint8_t> Pixels(const Layout& layout, uint32_t seed)
{
    const size_t bytes = static_cast<size_t>(layout.height - 1) * layout.width * layout.pixelBytes +
                         static_cast<size_t>(layout.width - 1) * layout.pixelBytes + layout.channels;
    std::vector<uint8_t> data(bytes);
    std::mt19937 random(seed);
    const uint8_t picks[] = {0, 255, 1, 254, 128};
    for (size_t i = 0; i < bytes; ++i) {
        const uint32_t r = random();
        data[i] = (r & 3) == 0 ? static_cast<uint8_t>(r >> 8) : picks[(r >> 2) % 5];
    }
    if (layout.height > 1)
        std::fill(data.begin(), data.begin() + layout.width * layout.pixelBytes, uint8_t{0});
    return data;
}

void ExpectBytesOfThePerPixelMix(const Case& c)
{
    const Layout& l = c.layout;
    const int32_t colours = c.copySource ? 3 : 0;
    auto coloration = Coloration(c.space, {{"MaxInk", c.maxInk},
                                           {"SupportDensity", c.supportDensity},
                                           {"SimulationType", c.simulation},
                                           {"CopySource", c.copySource ? "Y" : "N"},
                                           {"UseSourceProfile", "N"}});
    // Every method the byte rows colour by, an item over a colour channel and one past
    // the source's samples (it mixes nothing).
    const char* methods[] = {"Multiply", "Add", "Corrosion", "Multiply", "Add"};
    for (int i = 0; i < 5; ++i) {
        const uint8_t v = static_cast<uint8_t>(40 * i + 30);
        coloration->AddItem(Item((colours + i) % l.channels, methods[i], {v, uint8_t(255 - v), 90}), false);
    }
    coloration->AddItem(Item(0, "Multiply", {200, 100, 50}), false);
    coloration->AddItem(Item(l.channels + 3, "Multiply", {10, 10, 10}), false);
    if (c.curve) {
        NColorCurve curve;
        curve.SetXMLWithResolver(ParseXML("<Curve>0,0;100,160;255,230</Curve>"), nullptr, nullptr);
        coloration->SetCurve(curve);
    }
    NColorationFilter filter;
    ASSERT_EQ(filter.Setup(*coloration, nullptr, c.space, 8, 0, 0x7), 0) << c.what;

    std::vector<uint8_t> pixels = Pixels(l, 7);
    NImageDesc source;
    source.width = l.width;
    source.height = l.height;
    source.depth = 8;
    source.channels = static_cast<int16_t>(l.channels);
    source.sampleStep = 1;
    source.columnStep = l.pixelBytes;
    source.rowStep = l.width * l.pixelBytes;
    source.data = pixels.data();
    NImageDesc destination = source;
    destination.channels = 3;
    const size_t pixelCount = static_cast<size_t>(l.width) * l.height;
    if (l.planarOut) {
        destination.columnStep = 1;
        destination.rowStep = l.width;
        destination.sampleStep = static_cast<int32_t>(pixelCount);
    } else {
        destination.columnStep = 3;
        destination.rowStep = l.width * 3;
    }
    std::vector<uint8_t> expected(pixelCount * 3, 0xA5);
    std::vector<uint8_t> out(pixelCount * 3, 0xA5);
    destination.data = expected.data();
    ASSERT_EQ(NColorationFilter::MixRectBy(filter, NColorationFilter::MixWay::PerPixel, &source, &destination,
                                           nullptr),
              0)
        << c.what;
    // Every row path takes the call: the byte rows where they cover it, the others for
    // the calls they leave.
    for (const colorationmix::RowPath& path : colorationmix::RowPaths()) {
        std::fill(out.begin(), out.end(), uint8_t{0xA5});
        destination.data = out.data();
        bool byRows = false;
        ASSERT_EQ(NColorationFilter::MixRectBy(filter, NColorationFilter::MixWay::Rows, &source, &destination,
                                               &byRows, path.path),
                  0)
            << c.what << ", " << path.Name();
        EXPECT_TRUE(byRows) << c.what << ", " << path.Name();
        EXPECT_EQ(out, expected) << c.what << ", " << path.Name();
    }
}

} // namespace

TEST(ColorationMixBytes, EveryLayoutGivesTheBytesOfThePerPixelMix)
{
    const Case cases[] = {
        {"inks only, two runs and a tail", false, "2295", false, {150, 3, 6, 6, false}},
        {"copied colours and inks", true, "2295", false, {150, 3, 11, 11, false}},
        {"ink limit binding after two inks", true, "300", false, {150, 3, 11, 11, false}},
        {"ink limit binding early", false, "40", false, {200, 2, 5, 5, false}},
        {"a curve read as bytes", true, "600", true, {130, 2, 8, 8, false}},
        {"room after the samples, the last pixel without it", true, "2295", false, {97, 3, 7, 9, false}},
        {"pixels of sixteen bytes", false, "500", false, {64, 2, 16, 16, false}},
        {"pixels past sixteen bytes (other rows)", false, "500", false, {70, 2, 17, 17, false}},
        {"one pixel", true, "2295", false, {1, 1, 4, 4, false}},
        {"three samples a pixel", true, "300", false, {65, 2, 3, 3, false}},
        {"a destination one plane a sample", true, "300", true, {150, 3, 11, 11, true}},
        {"production", true, "300", false, {150, 2, 11, 11, false}, "Production"},
        {"production darkening", false, "300", false, {150, 2, 8, 8, false}, "ProductionDarken"},
        {"a support density past a byte", false, "2295", false, {150, 2, 8, 8, false}, "Methods", "300"},
        {"a Lab coloration", true, "300", false, {150, 2, 11, 11, false}, "Methods", "255", kSpaceLab},
    };
    tvrk::base::NoteComparedPaths("coloration rows", colorationmix::RowPaths());
    for (const Case& c : cases)
        ExpectBytesOfThePerPixelMix(c);
}
