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

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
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
    return doc.Resources().Find(__builtin_bswap32(FourCC(type)), 1) != nullptr;
}

// The saved document's repeat description, when it holds one.
std::optional<VRapport> StoredRepeat(const fs::path& path)
{
    const std::unique_ptr<tvrk::host::Document> doc = tvrk::host::DocumentFile::Open(path.string());
    if (!doc)
        return std::nullopt;
    const auto* record = doc->Resources().Find(__builtin_bswap32(FourCC("VRap")), 1);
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
    int Run(const std::string& args)
    {
        // The configuration folder absolute: a relative XDG folder is ignored.
        const std::string line = "cd '" + dir.string() + "' && XDG_CONFIG_HOME='" +
                                 (dir / "config").string() + "' timeout 120 env -u DISPLAY " +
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

TEST_F(OndavelEndToEnd, SixteenBitDocumentIsLeftAlone)
{
    ASSERT_EQ(Run("new deep.psd --mode rgb --depth 16 --size 32x32"), 0) << err;
    ASSERT_EQ(Run("run deep.psd --unique 'Tvrk Cv Ondavel' --params examples/ondavel/classic.json --save "
                  "out.psd"),
              0)
        << err << out;
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out;
    EXPECT_FALSE(StoredRepeat(dir / "out.psd"));
    ASSERT_EQ(Run("info out.psd"), 0) << err;
    EXPECT_EQ(out.find("DpaR"), std::string::npos) << out;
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
    EXPECT_FALSE(StoredRepeat(dir / "out.psd")) << err;
    ASSERT_EQ(Run("info out.psd"), 0) << err;
    EXPECT_NE(out.find("\"Background\" id 2 background locked"), std::string::npos) << out;
}

// The example (256 x 192 at 150 ppi, a locked background and a layer) repeated at its own
// resolution: every composite pixel of the new document is the source's pixel the plain
// loop names; the new document is a plain repeat of itself and the source keeps its
// repeat and its lock.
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
    const std::unique_ptr<tvrk::host::Document> source =
        tvrk::host::DocumentFile::Open(TVRK_SOURCE_DIR "/examples/example-motif.psd");
    ASSERT_TRUE(source);
    const int32_t w = source->Width(), h = source->Height();
    for (const Case& c : cases) {
        {
            std::ofstream params(dir / "apply.json");
            params << ClassicApply(c.drop, c.mode, c.width, c.height, "100.00 %");
        }
        fs::remove_all(dir / "made");
        ASSERT_EQ(Run("run examples/example-motif.psd --unique 'Tvrk Cv Ondavel' --params apply.json --save "
                      "source.psd --save-created made"),
                  0)
            << c.drop << err << out;
        const std::unique_ptr<tvrk::host::Document> made =
            tvrk::host::DocumentFile::Open((dir / "made/example-motif.psd").string());
        ASSERT_TRUE(made) << c.drop << out << err;
        ASSERT_EQ(made->Width(), c.resultWidth) << c.drop;
        ASSERT_EQ(made->Height(), c.resultHeight) << c.drop;
        EXPECT_EQ(made->Resolution(), source->Resolution()) << c.drop;
        EXPECT_EQ(made->Layers().size(), source->Layers().size()) << c.drop;
        for (int component = 0; component < 3; ++component) {
            const auto& want = source->Channels()[size_t(component)].plane;
            const auto& got = made->Channels()[size_t(component)].plane;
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
        const std::optional<VRapport> marked = StoredRepeat(dir / "made/example-motif.psd");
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
    for (const Case& c : cases) {
        {
            std::ofstream params(dir / "apply.json");
            params << ClassicApply("1/2", "Vrtc", "3.000 rep", "2.000 rep", c.resolution);
        }
        fs::remove_all(dir / "made");
        ASSERT_EQ(Run("run examples/example-motif.psd --unique 'Tvrk Cv Ondavel' --params apply.json "
                      "--save-created made"),
                  0)
            << err << out;
        const std::unique_ptr<tvrk::host::Document> made =
            tvrk::host::DocumentFile::Open((dir / "made/example-motif.psd").string());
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

} // namespace
