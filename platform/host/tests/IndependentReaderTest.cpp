// Files written by the codec, read by an independent reader (ImageMagick's identify).
// Skipped where ImageMagick is not installed.

#include "platform/host/tests/TestDocuments.h"

#include "platform/base/AtomicFile.h"
#include "platform/host/doc/SampleScale.h"
#include "platform/host/io/PsdWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace tvrk::host {
namespace {

using base::AtomicFile;

// Builds a layered document for each parameter case, writes it to a temporary folder and has
// ImageMagick's identify read it back. Frame sizes, offsets, depths and names are compared with
// fixed strings, while two pixel probes are compared with samples of the in-memory document. The
// document must therefore stay unchanged between the write and the last check.
struct IndependentCase
{
    const char* name;
    int depth;
    bool psb;
    uint16_t layerCompression;
};

class IndependentReader : public ::testing::TestWithParam<IndependentCase>
{
};

// Splits on the '|' that ends each frame's format, not on newlines; empty pieces and a lone
// trailing newline are dropped so that the count equals the number of frames.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line, '|');)
        if (!line.empty() && line != "\n")
            out.push_back(line);
    return out;
}

TEST_P(IndependentReader, SeesSizeLayersAndChannels)
{
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick's identify is not installed";
    const IndependentCase& c = GetParam();
    Document doc(Document::kRGB, 64, 48, c.depth, 96);
    for (int k = 0; k < 3; ++k)
        test::FillPattern(doc.MutableChannels()[size_t(k)].plane, c.depth, k);
    doc.MakeBackgroundLayer();
    // Rectangles are top, left, bottom, right: {4, 5, 30, 40} is 35 wide and 26 high at +5+4, as
    // identify reports it below.
    DocLayer& one = doc.AddLayer("One", {4, 5, 30, 40});
    one.transparency.Fill(doc.MaxValue());
    DocLayer& two = doc.AddLayer("Two", {10, 10, 40, 60});
    two.transparency.Fill(doc.MaxValue());
    // Partial opacity makes the composite probe depend on blending, not just on the topmost layer.
    two.opacity = 128;
    test::FillPattern(two.colorPlanes[0], c.depth, 7);
    doc.AddChannel("Alpha 1", FourCC("MskA"), DocColor{0, {65535, 0, 0, 0}}, 50);
    // The group's lower marker goes in beneath "Two", moving it from index 2 to 3, where the last
    // check reads it.
    const size_t start = doc.WrapInGroup("Group", 2, 2);
    (void)start;
    // Must follow the layer edits: the merged channels are both written to the file and used as
    // expected values.
    doc.UpdateComposite();

    test::TempDir dir;
    const std::string path = dir.Path(c.psb ? "doc.psb" : "doc.psd");
    PsdWriteOptions o;
    o.largeDocument = c.psb;
    o.layerCompression = c.layerCompression;
    AtomicFile::Write(path, PsdWriter::Write(doc, o));

    bool ok = false;
    const std::string out =
        test::Run("identify -format '%w %h %[channels] %z %g %l|' '" + path + "' 2>&1", ok);
    ASSERT_TRUE(ok) << out;
    const auto frames = Lines(out);
    // The composite, then one image per layer with pixels (group markers have none).
    ASSERT_EQ(frames.size(), 4u) << out;
    const std::string depth = std::to_string(c.depth);
    // Only the part before the page geometry is compared, so the composite's label doesn't matter.
    EXPECT_EQ(frames[0].substr(0, frames[0].find(" 64x48")), "64 48 srgb " + depth) << out;
    EXPECT_EQ(frames[1], "64 48 srgb " + depth + " 64x48+0+0 Background") << out;
    EXPECT_EQ(frames[2], "35 26 srgba " + depth + " 35x26+5+4 One") << out;
    EXPECT_EQ(frames[3], "50 30 srgba " + depth + " 50x30+10+10 Two") << out;

    // A composite sample where both layers lie over the background.
    const std::string px = test::Run(
        "identify -format '%[fx:int(255*p{20,15}.r+0.5)] %[fx:int(255*p{20,15}.g+0.5)]' '" + path + "[0]'",
        ok);
    ASSERT_TRUE(ok) << px;
    const auto sample8 = [&](int k) {
        const uint32_t v = doc.Channels()[size_t(k)].plane.Get(20, 15);
        // 16-bit samples run from 0 to 32768 in memory; adding half the divisor rounds, so 16384
        // (127.5) gives 128.
        return c.depth == 16 ? (v * 255 + 16384) / 32768 : v;
    };
    EXPECT_EQ(px, std::to_string(sample8(0)) + " " + std::to_string(sample8(1)));

    // A sample of a layer's own channel, decoded by the other reader.
    const std::string lp = test::Run("identify -format '%[fx:int(255*p{5,7}.r+0.5)]' '" + path + "[3]'", ok);
    ASSERT_TRUE(ok) << lp;
    // Coordinates are relative to the layer, so (5, 7) is (15, 17) in the document. Frame 3 and
    // layer 3 are both "Two" only because the file's composite frame offsets the skipped marker.
    const uint32_t v = doc.Layers()[3].colorPlanes[0].Get(5, 7);
    const uint32_t expected =
        c.depth == 16 ? uint32_t(std::lround(255.0 * ScaleHostToFile16(uint16_t(v)) / 65535.0)) : v;
    EXPECT_EQ(lp, std::to_string(expected));
}

// The names become test name suffixes, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, IndependentReader,
                         ::testing::Values(IndependentCase{"psd8_rle", 8, false, 1},
                                           IndependentCase{"psd16_rle", 16, false, 1},
                                           IndependentCase{"psb8_rle", 8, true, 1},
                                           IndependentCase{"psd8_zip", 8, false, 2},
                                           IndependentCase{"psd16_zip_predicted", 16, false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvrk::host
