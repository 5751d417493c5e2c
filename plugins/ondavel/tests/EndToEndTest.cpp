// The module end to end through tvrk: it is listed with its event, and classic parameters
// recorded in a file replay through the main function and are written back identically,
// and the repeat they give is written into the source document. 'Aply' makes the
// step-and-repeat document, compared pixel by pixel with a plain loop.

#include "libs/rapport/VRapport.h"
#include "platform/host/doc/Document.h"
#include "platform/host/doc/ImageResourceBlock.h"
#include "platform/host/io/DocumentFile.h"
#include "platform/psapi/DescriptorJson.h"
#include "platform/psapi/PSCodes.h"
#include "platform/vips/JovVImage.h"
#include "tests/support/ScreenPixels.h"
#include "tests/support/TvrkRunFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The classic parameters of the example with another drop.
std::string ClassicWithDrop(const std::string& drop, const char* mode)
{
    std::string text = Slurp(TVRK_SOURCE_DIR "/examples/ondavel/classic.json");
    const auto replace = [&text](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    };
    replace("\"value\": \"1/2\"", "\"value\": \"" + drop + "\"");
    replace("\"value\": \"Vrtc\"", std::string("\"value\": \"") + mode + "\"");
    return text;
}

bool HasResource(const tvrk::host::Document& doc, const char (&type)[5])
{
    return doc.Resources().Find(FourCC(type), 1) != nullptr;
}

// The saved document's repeat description, when it holds one.
std::optional<VRapport> StoredRepeat(const fs::path& path)
{
    const std::unique_ptr<tvrk::host::Document> doc = tvrk::host::DocumentFile::Open(path.string());
    if (!doc)
        return std::nullopt;
    const auto* record = doc->Resources().Find(FourCC("VRap"), 1);
    if (!record)
        return std::nullopt;
    const std::vector<uint8_t> bytes = tvrk::host::ImageResourceBlock::PayloadOf(*record);
    if (bytes.size() != sizeof(VRapport))
        return std::nullopt;
    // The record is stored big-endian.
    VRapport r;
    std::memcpy(&r, bytes.data(), sizeof r);
    for (int32_t* field :
         {&r.offsetNum, &r.offsetDen, &r.tileTop, &r.tileLeft, &r.tileBottom, &r.tileRight, &r.secondTop,
          &r.secondLeft, &r.secondBottom, &r.secondRight, &r.extentV, &r.extentH, &r.originV, &r.originH})
        *field = int32_t(__builtin_bswap32(uint32_t(*field)));
    return r;
}

// Classic parameters that make the repeat document: a drop, the final size in repeats of
// the document and the repeat resolution in percent, no distances.
std::string ClassicApply(const std::string& drop, const char* mode, const std::string& width,
                         const std::string& height, const std::string& resolution)
{
    return R"({"format": "tvrk.descriptor", "version": 1, "keys": [)"
           R"({"key": "Drop", "type": "TEXT", "value": ")" +
           drop + R"("}, {"key": "Md  ", "type": "enum", "enumType": "RpMd", "value": ")" + mode +
           R"("}, {"key": "ROrH", "type": "TEXT", "value": "0.000 px"},)"
           R"( {"key": "ROrV", "type": "TEXT", "value": "0.000 px"},)"
           R"( {"key": "RWdt", "type": "TEXT", "value": ")" +
           width + R"("}, {"key": "RHgt", "type": "TEXT", "value": ")" + height +
           R"("}, {"key": "RaRp", "type": "TEXT", "value": ")" + resolution +
           R"("}, {"key": "PrRp", "type": "TEXT", "value": "25.00 %"},)"
           R"( {"key": "MkRp", "type": "bool", "value": true}]})";
}

// The example with a pattern in every plane: the background's colour, the layer's colour
// and coverage (partly transparent) and the spot channel, so that every pixel tells where
// it came from.
void SavePatternedMotif(const fs::path& path)
{
    const std::unique_ptr<tvrk::host::Document> doc =
        tvrk::host::DocumentFile::Open(TVRK_SOURCE_DIR "/examples/example-motif.psd");
    ASSERT_TRUE(doc);
    uint32_t k = 0;
    for (tvrk::host::DocLayer& layer : doc->MutableLayers()) {
        ++k;
        const tvrk::host::PixelRect b = layer.bounds;
        for (size_t c = 0; c < layer.colorPlanes.size(); ++c)
            for (int32_t y = 0; y < b.Height(); ++y)
                for (int32_t x = 0; x < b.Width(); ++x)
                    layer.colorPlanes[c].Set(
                        x, y,
                        (uint32_t(x + b.left) * (7 * k) + uint32_t(y + b.top) * 13 + uint32_t(c) * 50) % 251);
        if (!layer.isBackground)
            for (int32_t y = 0; y < b.Height(); ++y)
                for (int32_t x = 0; x < b.Width(); ++x)
                    layer.transparency.Set(x, y, ((x + b.left) / 8 + (y + b.top) / 8) % 3 == 0 ? 0 : 255);
    }
    for (size_t i = 3; i < doc->MutableChannels().size(); ++i) {
        tvrk::host::TiledPlane& plane = doc->MutableChannels()[i].plane;
        for (int32_t y = 0; y < plane.Height(); ++y)
            for (int32_t x = 0; x < plane.Width(); ++x)
                plane.Set(x, y, (uint32_t(x) * 5 + uint32_t(y) * 3) % 256);
    }
    tvrk::host::DocumentFile::SaveAsPSD(*doc, path.string());
}

// Where the repeat puts the tile's pixel for (x, y) of the repeat: a drop moves each
// column down by its part of the tile height (or a number of pixels), a brick each row
// right; the tile's content wraps.
struct TilePixel
{
    int32_t x, y;
};
TilePixel ReferencePixel(int32_t x, int32_t y, int32_t w, int32_t h, bool byRow, int32_t num, int32_t den)
{
    const auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const auto mod = [&](int64_t a, int64_t b) { return int32_t(a - floorDiv(a, b) * b); };
    if (byRow) {
        const int64_t row = floorDiv(y, h);
        const int64_t shift = den != 0 ? int64_t(w) * num / den : num;
        return {mod(x - row * shift, w), mod(y, h)};
    }
    const int64_t column = floorDiv(x, w);
    const int64_t shift = den != 0 ? int64_t(h) * num / den : num;
    return {mod(x, w), mod(y - column * shift, h)};
}

class OndavelEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tvrk-ondavel-e2e-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "config");
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        fs::create_directory_symlink(TVRK_BUILD_DIR, dir / "build");
        fs::create_directory_symlink(TVRK_SOURCE_DIR "/examples", dir / "examples");
    }
    void TearDown() override { fs::remove_all(dir); }
    // Without a display unless asked for: the tests run on a display of their own, where a
    // scripted run (one given answers) presses each message box's default button.
    int Run(const std::string& args, bool display = false)
    {
        // The configuration folder absolute: a relative XDG folder is ignored.
        const std::string line = "cd '" + dir.string() + "' && XDG_CONFIG_HOME='" +
                                 (dir / "config").string() + "' timeout 120 " +
                                 (display ? "" : "env -u DISPLAY ") +
                                 "build/bin/tvrk --plugins build/plugins " + args + " >stdout 2>stderr";
        const int raw = std::system(line.c_str());
        out = Slurp(dir / "stdout");
        err = Slurp(dir / "stderr");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    fs::path dir;
    std::string out, err;
};

TEST_F(OndavelEndToEnd, ListedWithItsEvent)
{
    ASSERT_EQ(Run("plugins"), 0) << err;
    const size_t line = out.find("Tvrk Cv Ondavel");
    ASSERT_NE(line, std::string::npos) << out;
    EXPECT_NE(out.find("RpVw"), std::string::npos) << out;
}

TEST_F(OndavelEndToEnd, ClassicParametersReplayIdentically)
{
    ASSERT_EQ(Run("run examples/example-motif.psd --unique 'Tvrk Cv Ondavel' --params "
                  "examples/ondavel/classic.json "
                  "--result out.json"),
              0)
        << err << out;
    psapi::ActionDescriptor given, recorded;
    std::string error;
    ASSERT_TRUE(psapi::DescriptorFromJson(Slurp(dir / "examples/ondavel/classic.json"), given, &error))
        << error;
    ASSERT_TRUE(psapi::DescriptorFromJson(Slurp(dir / "out.json"), recorded, &error))
        << error << Slurp(dir / "out.json");
    EXPECT_EQ(psapi::DescriptorToJson(recorded), psapi::DescriptorToJson(given));
    EXPECT_TRUE(fs::exists(dir / "config/Tavorin Software/TvrkProfiles_8.5.xml"));
}

// The example is 256 x 192 pixels at 150 ppi.
TEST_F(OndavelEndToEnd, ClassicDropIsWrittenIntoTheSource)
{
    struct Case
    {
        const char* drop;
        const char* mode;
        uint8_t tileType;
        int32_t offset;
        int32_t offsetDen;
    };
    const Case cases[] = {
        {"1/2", "Vrtc", 0, 1, 2},        {"1/3", "Hrzn", 1, 1, 3},       {"10.000 px", "Vrtc", 0, 10, 0},
        {"1.000 in", "Hrzn", 1, 150, 0}, {"1.000 pc", "Vrtc", 0, 25, 0}, // 12 points
    };
    for (const Case& c : cases) {
        {
            std::ofstream params(dir / "drop.json");
            params << ClassicWithDrop(c.drop, c.mode);
        }
        ASSERT_EQ(Run("run examples/example-motif.psd --unique 'Tvrk Cv Ondavel' --params drop.json --save "
                      "out.psd"),
                  0)
            << c.drop << err << out;
        const std::optional<VRapport> r = StoredRepeat(dir / "out.psd");
        ASSERT_TRUE(r) << c.drop;
        EXPECT_EQ(r->tileType, c.tileType) << c.drop;
        EXPECT_EQ(r->offsetNum, c.offset) << c.drop;
        EXPECT_EQ(r->offsetDen, c.offsetDen) << c.drop;
    }
    // The background's lock, taken off for the run, is back.
    ASSERT_EQ(Run("info out.psd"), 0) << err;
    EXPECT_NE(out.find("\"Background\" id 2 background locked"), std::string::npos) << out;
}

// Repeat records a later version stored are not read as their defaults, which the command
// would then store over them: the display settings ('RapD', version 17) and the automatic
// repeat record ('RapL', tag 0x50) each end the command with an error naming the record
// and its version, before anything is saved; the document keeps them.
TEST_F(OndavelEndToEnd, RepeatRecordsOfALaterVersionEndTheCommand)
{
    ASSERT_EQ(Run("run examples/example-motif.psd --unique 'Tvrk Cv Ondavel' --params "
                  "examples/ondavel/classic.json "
                  "--save stored.psd"),
              0)
        << err;
    struct Case
    {
        const char* what;
        std::function<void(tvrk::host::ImageResourceBlock&)> change;
        const char* said;
    };
    const Case cases[] = {
        {"display settings of version 17",
         [](tvrk::host::ImageResourceBlock& resources) {
             auto* display = resources.Find(FourCC("RapD"), 1);
             ASSERT_NE(display, nullptr);
             std::vector<uint8_t> bytes = tvrk::host::ImageResourceBlock::PayloadOf(*display);
             bytes[3] = 17;
             resources.Remove(FourCC("RapD"), 0);
             resources.Add(FourCC("RapD"), bytes);
         },
         "repeat display settings ('RapD') of a later version (0x00000011)"},
        {"an automatic repeat record of tag 0x50",
         [](tvrk::host::ImageResourceBlock& resources) {
             std::vector<uint8_t> bytes(14104, 0);
             bytes[3] = 0x50;
             resources.Add(FourCC("RapL"), bytes);
         },
         "an automatic repeat record ('RapL') of a later version (0x00000050)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            const std::unique_ptr<tvrk::host::Document> doc =
                tvrk::host::DocumentFile::Open((dir / "stored.psd").string());
            ASSERT_TRUE(doc);
            ASSERT_NO_FATAL_FAILURE(c.change(doc->Resources()));
            tvrk::host::DocumentFile::SaveAsPSD(*doc, (dir / "later.psd").string());
        }
        const std::string before = Slurp(dir / "later.psd");
        fs::remove(dir / "out.psd");
        EXPECT_EQ(Run("run later.psd --unique 'Tvrk Cv Ondavel' --params examples/ondavel/classic.json "
                      "--save out.psd"),
                  1)
            << out << err;
        EXPECT_NE(out.find("result: -30914"), std::string::npos) << out;
        EXPECT_NE(err.find(std::string("The document holds ") + c.said), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(dir / "out.psd"));
        EXPECT_EQ(Slurp(dir / "later.psd"), before);
    }
}

TEST_F(OndavelEndToEnd, SixteenBitDocumentIsLeftAlone)
{
    ASSERT_EQ(Run("new deep.psd --mode rgb --depth 16 --size 32x32"), 0) << err;
    ASSERT_EQ(Run("run deep.psd --unique 'Tvrk Cv Ondavel' --params examples/ondavel/classic.json --save "
                  "out.psd"),
              0)
        << err << out;
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out;
    EXPECT_NE(err.find("alert without a display (message): Cv Ondavel:"), std::string::npos)
        << "text 16001 is shown: " << err;
    EXPECT_FALSE(StoredRepeat(dir / "out.psd"));
    ASSERT_EQ(Run("info out.psd"), 0) << err;
    EXPECT_EQ(out.find("RapD"), std::string::npos) << out;
}

// The example with "Layer 1" as a text layer: the question comes; declined, the document
// keeps no repeat and its lock.
TEST_F(OndavelEndToEnd, TextLayerAsksFirst)
{
    {
        const std::unique_ptr<tvrk::host::Document> doc =
            tvrk::host::DocumentFile::Open(TVRK_SOURCE_DIR "/examples/example-motif.psd");
        ASSERT_TRUE(doc);
        bool marked = false;
        for (tvrk::host::DocLayer& layer : doc->MutableLayers())
            if (layer.name == "Layer 1") {
                layer.extraInfo.push_back({.key = {'T', 'y', 'S', 'h'}, .data = {0, 0, 0, 0}});
                marked = true;
            }
        ASSERT_TRUE(marked);
        tvrk::host::DocumentFile::SaveAsPSD(*doc, (dir / "text.psd").string());
    }
    ASSERT_EQ(Run("run text.psd --unique 'Tvrk Cv Ondavel' --params examples/ondavel/classic.json --save "
                  "out.psd"),
              0)
        << err << out;
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out;
    EXPECT_NE(err.find("alert without a display (question declined): Cv Ondavel:"), std::string::npos)
        << "question 16002 is asked: " << err;
    EXPECT_FALSE(StoredRepeat(dir / "out.psd")) << err;
    ASSERT_EQ(Run("info out.psd"), 0) << err;
    EXPECT_NE(out.find("\"Background\" id 2 background locked"), std::string::npos) << out;
}

// The example (256 x 192 at 150 ppi, a locked background, a layer and a spot channel)
// with a pattern in every plane, repeated at its own resolution: every composite and spot
// pixel of the new document is the source's pixel the plain loop names; the new document
// is a plain repeat of itself and the source keeps its repeat and its lock.
TEST_F(OndavelEndToEnd, ApplyMakesTheStepAndRepeatDocument)
{
    struct Case
    {
        const char* drop;
        const char* mode;
        const char* width;
        const char* height;
        int32_t resultWidth, resultHeight;
        bool byRow;
        int32_t num, den;
    };
    const Case cases[] = {
        {"1/2", "Vrtc", "3.000 rep", "2.000 rep", 768, 384, false, 1, 2},
        {"1/3", "Hrzn", "2.000 rep", "3.000 rep", 512, 576, true, 1, 3},
        {"10.000 px", "Vrtc", "2.000 rep", "2.000 rep", 512, 384, false, 10, 0},
        // A final area smaller than the document: the canvas is cut to it.
        {"1/2", "Hrzn", "0.500 rep", "0.500 rep", 128, 96, true, 1, 2},
    };
    ASSERT_NO_FATAL_FAILURE(SavePatternedMotif(dir / "motif.psd"));
    const std::unique_ptr<tvrk::host::Document> source =
        tvrk::host::DocumentFile::Open((dir / "motif.psd").string());
    ASSERT_TRUE(source);
    ASSERT_EQ(source->Channels().size(), 4u) << "red, green, blue and the spot channel";
    const int32_t w = source->Width(), h = source->Height();
    for (const Case& c : cases) {
        {
            std::ofstream params(dir / "apply.json");
            params << ClassicApply(c.drop, c.mode, c.width, c.height, "100.00 %");
        }
        fs::remove_all(dir / "made");
        ASSERT_EQ(Run("run motif.psd --unique 'Tvrk Cv Ondavel' --params apply.json --save source.psd "
                      "--save-created made"),
                  0)
            << c.drop << err << out;
        const std::unique_ptr<tvrk::host::Document> made =
            tvrk::host::DocumentFile::Open((dir / "made/motif.psd").string());
        ASSERT_TRUE(made) << c.drop << out << err;
        ASSERT_EQ(made->Width(), c.resultWidth) << c.drop;
        ASSERT_EQ(made->Height(), c.resultHeight) << c.drop;
        EXPECT_EQ(made->Resolution(), source->Resolution()) << c.drop;
        EXPECT_EQ(made->Layers().size(), source->Layers().size()) << c.drop;
        ASSERT_EQ(made->Channels().size(), source->Channels().size()) << c.drop;
        for (size_t component = 0; component < source->Channels().size(); ++component) {
            const auto& want = source->Channels()[component].plane;
            const auto& got = made->Channels()[component].plane;
            int mismatches = 0;
            for (int32_t y = 0; y < c.resultHeight; ++y)
                for (int32_t x = 0; x < c.resultWidth; ++x) {
                    const TilePixel p = ReferencePixel(x, y, w, h, c.byRow, c.num, c.den);
                    if (got.Get(x, y) != want.Get(p.x, p.y) && mismatches++ < 3)
                        ADD_FAILURE() << c.drop << " " << c.mode << " channel " << component << " at (" << x
                                      << ", " << y << "): " << got.Get(x, y) << ", expected "
                                      << want.Get(p.x, p.y) << " from (" << p.x << ", " << p.y << ")";
                }
            EXPECT_EQ(mismatches, 0) << c.drop << " channel " << component;
        }
        // The new document: a plain repeat of itself over the whole of it, no display
        // record and no automatic repeat.
        const std::optional<VRapport> marked = StoredRepeat(dir / "made/motif.psd");
        ASSERT_TRUE(marked) << c.drop;
        EXPECT_EQ(marked->tileType, 1);
        EXPECT_EQ(marked->offsetNum, 1);
        EXPECT_EQ(marked->offsetDen, 1);
        EXPECT_EQ(marked->tileBottom, c.resultHeight);
        EXPECT_EQ(marked->tileRight, c.resultWidth);
        EXPECT_EQ(marked->extentV, c.resultHeight);
        EXPECT_EQ(marked->extentH, c.resultWidth);
        EXPECT_FALSE(HasResource(*made, "RapD")) << c.drop;
        EXPECT_FALSE(HasResource(*made, "RapL")) << c.drop;
        // The source: the same size, its repeat written back with the drop, locked again.
        const std::unique_ptr<tvrk::host::Document> kept =
            tvrk::host::DocumentFile::Open((dir / "source.psd").string());
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->Width(), w);
        EXPECT_EQ(kept->Height(), h);
        const std::optional<VRapport> written = StoredRepeat(dir / "source.psd");
        ASSERT_TRUE(written) << c.drop;
        EXPECT_EQ(written->offsetNum, c.num) << c.drop;
        EXPECT_EQ(written->offsetDen, c.den) << c.drop;
        ASSERT_EQ(Run("info source.psd"), 0) << err;
        EXPECT_NE(out.find("\"Background\" id 2 background locked"), std::string::npos) << out;
    }
}

// Without alpha or spot channels the alpha step is left out and the rest is as before.
TEST_F(OndavelEndToEnd, ApplyWithoutAlphaChannels)
{
    ASSERT_NO_FATAL_FAILURE(SavePatternedMotif(dir / "motif.psd"));
    {
        auto doc = tvrk::host::DocumentFile::Open((dir / "motif.psd").string());
        doc->MutableChannels().pop_back();
        tvrk::host::DocumentFile::SaveAsPSD(*doc, (dir / "plain.psd").string());
    }
    {
        std::ofstream params(dir / "apply.json");
        params << ClassicApply("1/3", "Hrzn", "2.000 rep", "2.000 rep", "100.00 %");
    }
    ASSERT_EQ(Run("run plain.psd --unique 'Tvrk Cv Ondavel' --params apply.json --save-created made"), 0)
        << err << out;
    const auto source = tvrk::host::DocumentFile::Open((dir / "plain.psd").string());
    const auto made = tvrk::host::DocumentFile::Open((dir / "made/plain.psd").string());
    ASSERT_TRUE(source && made);
    ASSERT_EQ(made->Channels().size(), 3u);
    int mismatches = 0;
    for (size_t c = 0; c < 3; ++c)
        for (int32_t y = 0; y < made->Height(); ++y)
            for (int32_t x = 0; x < made->Width(); ++x) {
                const TilePixel p = ReferencePixel(x, y, source->Width(), source->Height(), true, 1, 3);
                mismatches +=
                    made->Channels()[c].plane.Get(x, y) != source->Channels()[c].plane.Get(p.x, p.y);
            }
    EXPECT_EQ(mismatches, 0);
}

// A layer locked in position keeps its pixels where they were in the new document and gets
// no repeat; the source's lock is back afterwards. The new document has guides at the
// first tile (a plain repeat's flags ask for them).
TEST_F(OndavelEndToEnd, ApplyLeavesAPositionLockedLayerAndPutsGuides)
{
    ASSERT_NO_FATAL_FAILURE(SavePatternedMotif(dir / "motif.psd"));
    {
        auto doc = tvrk::host::DocumentFile::Open((dir / "motif.psd").string());
        for (tvrk::host::DocLayer& layer : doc->MutableLayers())
            if (!layer.isBackground)
                layer.protectPosition = true;
        tvrk::host::DocumentFile::SaveAsPSD(*doc, (dir / "locked.psd").string());
    }
    {
        std::ofstream params(dir / "apply.json");
        params << ClassicApply("1/2", "Vrtc", "2.000 rep", "1.000 rep", "100.00 %");
    }
    ASSERT_EQ(Run("run locked.psd --unique 'Tvrk Cv Ondavel' --params apply.json --save source.psd "
                  "--save-created made"),
              0)
        << err << out;
    const auto source = tvrk::host::DocumentFile::Open((dir / "locked.psd").string());
    const auto made = tvrk::host::DocumentFile::Open((dir / "made/locked.psd").string());
    ASSERT_TRUE(source && made);
    ASSERT_EQ(made->Width(), 512);
    const tvrk::host::DocLayer& before = source->Layers()[1];
    const tvrk::host::DocLayer& after = made->Layers()[1];
    ASSERT_FALSE(before.isBackground);
    // Inside the tile the layer is as it was; in the second tile nothing was written.
    int moved = 0;
    for (int32_t y = 0; y < 192; y += 5)
        for (int32_t x = 0; x < 256; x += 5) {
            const auto at = [](const tvrk::host::DocLayer& l, int32_t px, int32_t py) {
                const int32_t lx = px - l.bounds.left, ly = py - l.bounds.top;
                return lx >= 0 && ly >= 0 && lx < l.bounds.Width() && ly < l.bounds.Height()
                           ? l.transparency.Get(lx, ly) == 0 ? 0u : 1000u + l.colorPlanes[0].Get(lx, ly)
                           : 0u;
            };
            moved += at(after, x, y) != at(before, x, y);
            moved += at(after, x + 256, y) != 0;
        }
    EXPECT_EQ(moved, 0);
    const auto kept = tvrk::host::DocumentFile::Open((dir / "source.psd").string());
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->Layers()[1].protectPosition) << "the lock is back";
    std::vector<std::pair<bool, double>> guides;
    for (const tvrk::host::Guide& g : made->Guides())
        guides.emplace_back(g.horizontal, g.position);
    std::sort(guides.begin(), guides.end());
    EXPECT_EQ(guides,
              (std::vector<std::pair<bool, double>>{{false, 0}, {false, 256}, {true, 0}, {true, 192}}));
}

// A repeat resolution of half the document's halves the tile before the canvas grows; the
// final area stays in the document's pixels. One above it never enlarges.
TEST_F(OndavelEndToEnd, ApplyResamplesToTheRepeatResolution)
{
    struct Case
    {
        const char* resolution;
        int32_t tileWidth, tileHeight;
        double ppi;
    };
    const Case cases[] = {{"50.00 %", 128, 96, 75.0}, {"200.00 %", 256, 192, 150.0}};
    ASSERT_NO_FATAL_FAILURE(SavePatternedMotif(dir / "motif.psd"));
    for (const Case& c : cases) {
        {
            std::ofstream params(dir / "apply.json");
            params << ClassicApply("1/2", "Vrtc", "3.000 rep", "2.000 rep", c.resolution);
        }
        fs::remove_all(dir / "made");
        ASSERT_EQ(Run("run motif.psd --unique 'Tvrk Cv Ondavel' --params apply.json --save-created made"), 0)
            << err << out;
        const std::unique_ptr<tvrk::host::Document> made =
            tvrk::host::DocumentFile::Open((dir / "made/motif.psd").string());
        ASSERT_TRUE(made) << c.resolution;
        EXPECT_EQ(made->Width(), 768) << c.resolution;
        EXPECT_EQ(made->Height(), 384) << c.resolution;
        EXPECT_DOUBLE_EQ(made->Resolution(), c.ppi) << c.resolution;
        // One tile to the right the column drops by half a tile.
        const auto& red = made->Channels()[0].plane;
        int mismatches = 0;
        for (int32_t y = 0; y < c.tileHeight; ++y)
            for (int32_t x = 0; x < c.tileWidth; ++x)
                mismatches +=
                    red.Get(x, y) != red.Get(x + c.tileWidth, (y + c.tileHeight / 2) % c.tileHeight);
        EXPECT_EQ(mismatches, 0) << c.resolution;
    }
}

// The bundled command: 'Aply' with the drop and final-size objects makes a 640 x 480
// document that is a plain repeat of itself and answers 'OK  '.
TEST_F(OndavelEndToEnd, BundledApplyCommand)
{
    ASSERT_EQ(
        Run("run examples/example-motif.psd --unique 'Tvrk Cv Ondavel' --params examples/ondavel/aply.json "
            "--result answer.json --save-created out"),
        0)
        << err << out;
    EXPECT_NE(Slurp(dir / "answer.json").find("<string>OK  </string>"), std::string::npos)
        << Slurp(dir / "answer.json");
    ASSERT_EQ(Run("info out/example-motif.psd"), 0) << err;
    EXPECT_NE(out.find("640 x 480 pixels at 150 ppi"), std::string::npos) << out;
    const std::optional<VRapport> marked = StoredRepeat(dir / "out/example-motif.psd");
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->tileType, 1);
    EXPECT_EQ(marked->offsetNum, 1);
    EXPECT_EQ(marked->offsetDen, 1);
    EXPECT_EQ(marked->extentH, 640);
    EXPECT_EQ(marked->extentV, 480);
}

// The answer's text of a key of the result object.
std::string ObjectValue(const std::string& answer, const std::string& key)
{
    const std::string marker = key + "\\\" ><";
    const size_t at = answer.find(marker);
    if (at == std::string::npos)
        return {};
    const size_t open = answer.find('>', at + marker.size());
    const size_t close = answer.find('<', open);
    return open == std::string::npos || close == std::string::npos
               ? std::string()
               : answer.substr(open + 1, close - open - 1);
}

// 'Save' answers the factor and the path of a PNG in a folder of this user's own; the
// picture is the repeat at that factor, decoded pixel by pixel against the plain loop.
TEST_F(OndavelEndToEnd, SaveWritesTheRepeatPreview)
{
    ASSERT_EQ(InitWorld(0, 0, 0), 0);
    struct Case
    {
        const char* what;
        const char* document;
        const char* previewSize;
        int32_t width, height;
        const char* factor;
    };
    ASSERT_NO_FATAL_FAILURE(SavePatternedMotif(dir / "motif.psd"));
    {
        auto doc = tvrk::host::DocumentFile::Open((dir / "motif.psd").string());
        doc->MutableChannels().pop_back(); // without the spot channel: the direct way
        tvrk::host::DocumentFile::SaveAsPSD(*doc, (dir / "plain.psd").string());
    }
    const Case cases[] = {
        {"the bundled example into 400 x 400", "examples/example-motif.psd", "400", 400, 300, "0.390625"},
        {"a pattern at full size", "plain.psd", "4000", 1024, 768, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string params = Slurp(TVRK_SOURCE_DIR "/examples/ondavel/save.json");
        for (const char* key : {"PreviewSizeHorizontal_Pix", "PreviewSizeVertical_Pix"}) {
            const std::string from = std::string(key) + "\\\" ><number>400";
            const size_t at = params.find(from);
            ASSERT_NE(at, std::string::npos);
            params.replace(at, from.size(), std::string(key) + "\\\" ><number>" + c.previewSize);
        }
        {
            std::ofstream out(dir / "save.json");
            out << params;
        }
        ASSERT_EQ(Run(std::string("run ") + c.document +
                      " --unique 'Tvrk Cv Ondavel' --params save.json --result answer.json"),
                  0)
            << err << out;
        const std::string answer = Slurp(dir / "answer.json");
        EXPECT_NE(answer.find("\"OK  \""), std::string::npos) << answer;
        EXPECT_EQ(ObjectValue(answer, "Factor"), c.factor) << answer;
        EXPECT_NE(answer.find("RapportDetection\\\" ><true/>"), std::string::npos)
            << "the example has no stored repeat: " << answer;
        const fs::path png = ObjectValue(answer, "ExportPath");
        ASSERT_TRUE(fs::is_regular_file(png)) << answer;
        EXPECT_EQ(png.parent_path().filename(), "Cv Ondavel");
        EXPECT_EQ(png.parent_path().parent_path().filename(), "Corvana");
        struct stat folder
        {
        };
        ASSERT_EQ(::stat(png.parent_path().c_str(), &folder), 0);
        EXPECT_EQ(folder.st_mode & 0777, 0700u) << "the folder is this user's alone";
        JovVImage picture(png.c_str(), "r");
        const int32_t width = picture.Xsize(), height = picture.Ysize();
        const vips::VImage pixels = picture.Vips().copy_memory();
        fs::remove(png);
        ASSERT_EQ(width, c.width);
        ASSERT_EQ(height, c.height);
        ASSERT_EQ(pixels.bands(), 3);
        const auto* bytes = static_cast<const uint8_t*>(pixels.data());
        const auto sample = [&](int32_t x, int32_t y, int band) {
            return int(bytes[(size_t(y) * width + x) * 3 + band]);
        };
        if (c.width == 400) {
            // A gold spot over the whole document: one colour, red above green above blue.
            EXPECT_GT(sample(0, 0, 0), sample(0, 0, 1));
            EXPECT_GT(sample(0, 0, 1), sample(0, 0, 2));
            for (int32_t y = 0; y < height; y += 7)
                for (int32_t x = 0; x < width; x += 7)
                    for (int b = 0; b < 3; ++b)
                        ASSERT_EQ(sample(x, y, b), sample(0, 0, b)) << x << ", " << y;
            continue;
        }
        const std::unique_ptr<tvrk::host::Document> source =
            tvrk::host::DocumentFile::Open((dir / "plain.psd").string());
        ASSERT_TRUE(source);
        int mismatches = 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const TilePixel p = ReferencePixel(x, y, source->Width(), source->Height(), false, 1, 2);
                for (int b = 0; b < 3; ++b) {
                    const int want = int(source->Channels()[size_t(b)].plane.Get(p.x, p.y));
                    if (std::abs(sample(x, y, b) - want) > 2 && mismatches++ < 3)
                        ADD_FAILURE() << "(" << x << ", " << y << ") band " << b << ": " << sample(x, y, b)
                                      << ", expected " << want;
                }
            }
        EXPECT_EQ(mismatches, 0);
    }
    Terminate();
}

// Indexed and bitmap documents get no preview file: an indexed one is refused with
// 'Parm' and its reason on stderr, once, a bitmap one (1 bit a channel) stops before with
// 0 like any document that is not 8 bits a channel.
TEST_F(OndavelEndToEnd, SaveRefusesIndexedAndBitmapDocuments)
{
    {
        tvrk::host::Document indexed(tvrk::host::Document::kIndexed, 32, 32, 8);
        indexed.SetPalette(std::vector<uint8_t>(768, 128));
        tvrk::host::DocumentFile::SaveAsPSD(indexed, (dir / "indexed.psd").string());
    }
    ASSERT_EQ(Run("new bitmap.psd --mode bitmap --depth 1 --size 32x32"), 0) << err;
    struct Case
    {
        const char* document;
        int exit;
        const char* result;
        const char* reason; // on stderr once, or null
    };
    for (const Case& c :
         {Case{"indexed.psd", 1, "result: 'Parm'",
               "the document's colour mode has no space for the repeat display's guide colour"},
          Case{"bitmap.psd", 0, "result: 0", nullptr}}) {
        SCOPED_TRACE(c.document);
        fs::remove(dir / "answer.json");
        ASSERT_EQ(Run(std::string("run ") + c.document +
                      " --unique 'Tvrk Cv Ondavel' --params examples/ondavel/save.json --result answer.json"),
                  c.exit)
            << err << out;
        EXPECT_NE(out.find(c.result), std::string::npos) << out;
        if (c.reason) {
            EXPECT_EQ(tvrk::test::CountOf(err, c.reason), 1u) << err;
        }
        EXPECT_EQ(Slurp(dir / "answer.json").find("ExportPath"), std::string::npos);
    }
}

// A document without a stored repeat is offered the detector's proposal: a design that
// repeats with a half drop gets the question with "1/2" (declined without a display, the
// document becomes a plain repeat of itself), noise gets the message that no repeat was
// found. Either way the answer says the repeat came from detection.
TEST_F(OndavelEndToEnd, DetectionOffersItsProposal)
{
    constexpr int32_t kW = 64, kH = 48;
    constexpr double kPi = 3.14159265358979323846;
    const auto save = [&](const char* name, const std::function<uint32_t(int32_t, int32_t)>& value) {
        tvrk::host::Document doc(tvrk::host::Document::kRGB, kW, kH, 8, 72.0);
        for (size_t c = 0; c < 3; ++c)
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x)
                    doc.MutableChannels()[c].plane.Set(x, y, value(x, y));
        tvrk::host::DocumentFile::SaveAsPSD(doc, (dir / name).string());
    };
    // Constant along the lattice of a half drop: (x, y) and (x + W, y + H / 2) agree.
    save("drop.psd", [&](int32_t x, int32_t y) {
        const double t = double(y) / kH - double(x) / (2.0 * kW);
        return uint32_t(127.5 + 60 * std::sin(2 * kPi * t) + 60 * std::cos(4 * kPi * t));
    });
    uint32_t seed = 12345;
    save("noise.psd", [&](int32_t, int32_t) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0xFF;
    });
    // Without a proposal the user is told the whole document is taken as the repeat.
    const std::string noRepeat = "No se ha encontrado ningún rapport en el documento";
    struct Case
    {
        const char* document;
        const char* alert;
        const char* shows;
        bool toldNoRepeat;
    };
    for (const Case& c : {Case{"drop.psd", "alert without a display (question declined)", "1/2", false},
                          Case{"noise.psd", "alert without a display (message)", "", true}}) {
        SCOPED_TRACE(c.document);
        ASSERT_EQ(Run(std::string("run ") + c.document +
                      " --unique 'Tvrk Cv Ondavel' --params examples/ondavel/save.json --result answer.json"),
                  0)
            << err << out;
        const size_t line = err.find(c.alert);
        ASSERT_NE(line, std::string::npos) << err;
        EXPECT_NE(err.substr(line, err.find('\n', line) - line).find(c.shows), std::string::npos) << err;
        EXPECT_EQ(err.find(noRepeat) != std::string::npos, c.toldNoRepeat) << err;
        const std::string answer = Slurp(dir / "answer.json");
        EXPECT_NE(answer.find("RapportDetection\\\" ><true/>"), std::string::npos) << answer;
        // Declined or without a proposal: a plain repeat of the document before the
        // drop of the parameters is applied.
        EXPECT_EQ(ObjectValue(answer, "RapportSizeRight_Pix"), std::to_string(kW)) << answer;
        EXPECT_EQ(ObjectValue(answer, "RapportSizeBottom_Pix"), std::to_string(kH)) << answer;
        fs::remove(ObjectValue(answer, "ExportPath"));
    }
}

// On a display, in a run given answers, the questions take their default button, Yes:
// a text layer is rasterized in the new document only, and the detector's half drop is
// taken as the document's repeat.
TEST_F(OndavelEndToEnd, AcceptedQuestions)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    ASSERT_NO_FATAL_FAILURE(SavePatternedMotif(dir / "motif.psd"));
    {
        auto doc = tvrk::host::DocumentFile::Open((dir / "motif.psd").string());
        for (tvrk::host::DocLayer& layer : doc->MutableLayers())
            if (!layer.isBackground) {
                layer.kind = 3;
                layer.extraInfo.push_back({.key = {'T', 'y', 'S', 'h'}, .data = {0, 0, 0, 0}});
            }
        tvrk::host::DocumentFile::SaveAsPSD(*doc, (dir / "text.psd").string());
    }
    {
        std::ofstream params(dir / "apply.json");
        params << ClassicApply("1/2", "Vrtc", "2.000 rep", "1.000 rep", "100.00 %");
    }
    // An answer for a dialog that never comes makes the run scripted.
    ASSERT_EQ(
        Run("run text.psd --unique 'Tvrk Cv Ondavel' --params apply.json --answer 1=1 --save source.psd "
            "--save-created made",
            true),
        0)
        << err << out;
    EXPECT_NE(err.find("dialog answered without a user (Yes)"), std::string::npos) << err;
    const auto made = tvrk::host::DocumentFile::Open((dir / "made/text.psd").string());
    const auto kept = tvrk::host::DocumentFile::Open((dir / "source.psd").string());
    ASSERT_TRUE(made && kept) << err << out;
    EXPECT_EQ(made->Width(), 512);
    EXPECT_EQ(made->Layers()[1].kind, 1) << "rasterized in the new document";
    EXPECT_EQ(kept->Layers()[1].kind, 3) << "the source keeps its text layer";

    // The half-drop design of the detection test, its proposal taken: the answer of a
    // 'Save' without a drop of its own carries the detected 1/2.
    constexpr int32_t kW = 64, kH = 48;
    tvrk::host::Document drop(tvrk::host::Document::kRGB, kW, kH, 8, 72.0);
    for (size_t c = 0; c < 3; ++c)
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                const double t = double(y) / kH - double(x) / (2.0 * kW);
                drop.MutableChannels()[c].plane.Set(
                    x, y, uint32_t(127.5 + 60 * std::sin(2 * M_PI * t) + 60 * std::cos(4 * M_PI * t)));
            }
    tvrk::host::DocumentFile::SaveAsPSD(drop, (dir / "drop.psd").string());
    {
        std::ofstream params(dir / "save.json");
        params << R"({"format": "tvrk.descriptor", "version": 1, "keys": [)"
                  R"({"key": "Cmd ", "type": "enum", "enumType": "TCmd", "value": "Save"}]})";
    }
    ASSERT_EQ(
        Run("run drop.psd --unique 'Tvrk Cv Ondavel' --params save.json --answer 1=1 --result answer.json",
            true),
        0)
        << err << out;
    const std::string answer = Slurp(dir / "answer.json");
    EXPECT_EQ(ObjectValue(answer, "Drop_Units"), "1/2") << answer;
    EXPECT_NE(answer.find("Horizontal\\\" ><false/>"), std::string::npos) << answer;
    fs::remove(ObjectValue(answer, "ExportPath"));
}

TEST_F(OndavelEndToEnd, CommandFormAnswers)
{
    const auto params = [&](const char* command) {
        std::ofstream out(dir / "command.json");
        out << R"({"format": "tvrk.descriptor", "version": 1, "keys": [{"key": "Cmd ", "type": "enum", "enumType": "TCmd", "value": ")"
            << command << R"("}, {"key": "XRap", "type": "TEXT", "value": "<object><property"}]})";
    };
    params("Aply");
    ASSERT_EQ(Run("run examples/example-motif.psd --unique 'Tvrk Cv Ondavel' --params command.json --result "
                  "out.json"),
              0)
        << err;
    const std::string answer = Slurp(dir / "out.json");
    EXPECT_NE(answer.find("\"Rslt\""), std::string::npos) << answer;
    EXPECT_NE(answer.find("OK  "), std::string::npos) << answer;
    EXPECT_NE(answer.find("<object><property id = \\\"Result\\\" ><string>OK  </string></property></object>"),
              std::string::npos)
        << answer;

    params("Frob");
    ASSERT_EQ(Run("run examples/example-motif.psd --unique 'Tvrk Cv Ondavel' --params command.json --result "
                  "out.json"),
              0)
        << err;
    EXPECT_EQ(Slurp(dir / "out.json").find("Rslt"), std::string::npos) << Slurp(dir / "out.json");
}

// Played with the dialog on a display: the main window opens and its buttons, pressed by
// the answers, end it. OK keeps the settings (the repeat written into the source, no new
// document), Repeat also makes the step-and-repeat document, Cancel changes nothing.
TEST_F(OndavelEndToEnd, TheMainWindowEndsWithOkRepeatOrCancel)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    const std::string run = "run examples/example-motif.psd --unique 'Tvrk Cv Ondavel' --dialog 1 ";
    ASSERT_EQ(Run(run + "--answer 16000=1 --save ok.psd --save-created ok-made", true), 0) << err << out;
    EXPECT_NE(err.find("dialog 16000 answered with item 1"), std::string::npos) << err;
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out;
    const std::optional<VRapport> kept = StoredRepeat(dir / "ok.psd");
    ASSERT_TRUE(kept) << "OK writes the repeat into the source";
    EXPECT_GT(kept->tileRight - kept->tileLeft, 0);
    EXPECT_FALSE(fs::exists(dir / "ok-made/example-motif.psd")) << "OK makes no document";

    ASSERT_EQ(Run(run + "--answer 16000=3 --save repeat.psd --save-created made", true), 0) << err << out;
    EXPECT_NE(err.find("dialog 16000 answered with item 3"), std::string::npos) << err;
    const auto made = tvrk::host::DocumentFile::Open((dir / "made/example-motif.psd").string());
    const auto source = tvrk::host::DocumentFile::Open((dir / "repeat.psd").string());
    ASSERT_TRUE(made && source) << err << out;
    EXPECT_GE(made->Width(), source->Width()) << "the repeat of the whole document";
    EXPECT_TRUE(StoredRepeat(dir / "repeat.psd"));

    Run(run + "--answer 16000=2 --save cancel.psd --save-created cancel-made", true);
    EXPECT_NE(err.find("dialog 16000 answered with item 2"), std::string::npos) << err;
    EXPECT_NE(out.find("result: -128"), std::string::npos) << out << err;
    EXPECT_FALSE(fs::exists(dir / "cancel-made/example-motif.psd"));
}

// The main window's preview shows the document repeated over the final area: on the
// combinations example its four colour fields and on the bundled motif its white, read back
// from the screen while the window is up (the final-size dialog opened and cancelled
// keeps it up for the wait), never the empty dark preview alone.
TEST_F(OndavelEndToEnd, ThePreviewShowsTheDocumentRepeated)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    struct Case
    {
        const char* document;
        std::vector<uint32_t> colours; // each covers a good part of the preview
    } const cases[] = {
        {"examples/kalidor/fabric.psd", {0xCD262A, 0x249646, 0x2842BE, 0xEBCD3C}},
        {"examples/example-motif.psd", {0xFFFFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        // The preview: right of the controls' column, above the bar under it.
        const auto shown = [&](const tvrk::test::ScreenPixels& screen) {
            for (uint32_t colour : c.colours)
                if (screen.Count(colour, 12, 320, 40, screen.width - 20, screen.height - 60) < 5000)
                    return false;
            return true;
        };
        int status = -1;
        const auto screen = tvrk::test::WatchScreenWhile(
            [&] {
                status =
                    Run(std::string(
                            "--answer-wait 6000 --answer 16000=7 --answer 16100=2 --answer 16000=2 run ") +
                            c.document + " --unique 'Tvrk Cv Ondavel' --dialog 1",
                        true);
            },
            shown);
        EXPECT_TRUE(screen) << "the preview never showed the document's colours";
        EXPECT_NE(err.find("dialog 16000 answered with item 2"), std::string::npos) << err;
        EXPECT_EQ(status, 3) << "cancelled: " << out << err;
    }
}

} // namespace
