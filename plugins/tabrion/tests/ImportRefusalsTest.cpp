// tvrk import refusing files, as a user runs it: each refusal names its file and says
// why on stderr, with the module's result on stdout and exit status 1.
#include "plugins/tabrion/readers/fixtures/TabrionFixtures.h"
#include "tests/support/TvrkRunFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tvrk::tabrion::fixtures;

class ImportRefusals : public tvrk::test::TvrkRunFixture
{
protected:
    ImportRefusals() : TvrkRunFixture("tabrion") {}
    std::string Path(const std::string& name) const { return (dir / name).string(); }
};

TEST_F(ImportRefusals, EachRefusalSaysWhy)
{
    const IndexedImage image = Pattern(6, 8, 4);
    // A palette TIFF of 4-bit samples without its resolution tags, as some writers make it.
    ASSERT_TRUE(WriteTiff(Path("four.tif"), image, {.bits = 4, .resolutionTags = false}));
    // An 8-bit palette TIFF whose colour map, written last, is cut off: libtiff then reads
    // the image as greyscale.
    ASSERT_TRUE(WriteTiff(Path("whole.tif"), image));
    std::vector<uint8_t> cut = ReadFile(Path("whole.tif"));
    cut.resize(cut.size() - 200);
    WriteFile(Path("cut.tif"), cut);
    std::vector<uint8_t> rgb = WritePsd(Pattern(3, 3, 2));
    rgb[25] = 3; // the mode field: RGB
    WriteFile(Path("rgb.psd"), rgb);
    WriteFile(Path("many.psd"), WritePsd(Pattern(2, 180, 57)));
    std::vector<uint8_t> shortPsd = WritePsd(Pattern(6, 6, 2));
    shortPsd.resize(shortPsd.size() - 10);
    WriteFile(Path("short.psd"), shortPsd);
    WriteFile(Path("notes.txt"), {'n', 'o', 't', 'e', 's'});
    const struct
    {
        const char* file;
        const char* result;
        std::vector<std::string> reason;
    } cases[] = {
        {"four.tif", "result: -1", {"four.tif", "XResolution (282)"}},
        {"cut.tif", "result: -30001", {"cut.tif", "not in indexed colour", "greyscale", "ColorMap"}},
        {"rgb.psd", "result: -30001", {"rgb.psd", "not in indexed colour", "RGB"}},
        {"many.psd", "result: -30005", {"many.psd", "57 palette colours", "1 to 56 channels"}},
        {"short.psd", "result: -36", {"short.psd", "past the end of the file"}},
        {"notes.txt", "result: -30000", {"notes.txt", "neither a TIFF file", "nor a PSD file"}},
        {"absent.tif", "result: -43", {"absent.tif", "No such file or directory"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const tvrk::test::RunOutcome o = RunWords(
            {"env", "-u", "DISPLAY", "build/bin/tvrk", "--plugins", "build/plugins", "import", Path(c.file)});
        EXPECT_EQ(o.status, 1) << o.out << o.err;
        EXPECT_NE(o.out.find(c.result), std::string::npos) << o.out;
        for (const std::string& part : c.reason)
            EXPECT_NE(o.err.find(part), std::string::npos) << part << " in: " << o.err;
    }
}

// The reason is the answer's 'Msge': it comes with the machine-readable report too.
TEST_F(ImportRefusals, TheReasonIsInTheJsonReport)
{
    WriteFile(Path("notes.txt"), {'n', 'o', 't', 'e', 's'});
    const tvrk::test::RunOutcome o = RunWords({"env", "-u", "DISPLAY", "build/bin/tvrk", "--plugins",
                                               "build/plugins", "import", Path("notes.txt"), "--json"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.out.find("\"result\": -30000"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"message\": \"\\\"" + Path("notes.txt") + "\\\" is neither a TIFF file"),
              std::string::npos)
        << o.out;
}

} // namespace
