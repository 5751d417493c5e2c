// The module end to end through tvrk: it is listed with its event, and classic parameters
// recorded in a file replay through the main function and are written back identically,
// and the repeat they give is written into the source document.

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
    r.offsetNum = int32_t(__builtin_bswap32(uint32_t(r.offsetNum)));
    r.offsetDen = int32_t(__builtin_bswap32(uint32_t(r.offsetDen)));
    return r;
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
