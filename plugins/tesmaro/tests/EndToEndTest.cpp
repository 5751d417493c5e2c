// The module end to end through tvrk: it is listed with its event, recorded parameters
// replay and are written back identically, and another plug-in's 'Read' is answered with
// the document's rapport without the document changing.

#include "platform/psapi/DescriptorJson.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TesmaroEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tvrk-tesmaro-e2e-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "config");
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        fs::create_directory_symlink(TVRK_BUILD_DIR, dir / "build");
        fs::create_directory_symlink(TVRK_SOURCE_DIR "/examples", dir / "examples");
        fs::copy_file(TVRK_SOURCE_DIR "/examples/example-motif.psd", dir / "motif.psd");
    }
    void TearDown() override { fs::remove_all(dir); }
    int Run(const std::string& args)
    {
        const std::string line = "cd '" + dir.string() +
                                 "' && XDG_CONFIG_HOME=config timeout 120 env -u DISPLAY " +
                                 "build/bin/tvrk --plugins build/plugins " + args + " >stdout 2>stderr";
        const int raw = std::system(line.c_str());
        out = Slurp(dir / "stdout");
        err = Slurp(dir / "stderr");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    psapi::ActionDescriptor Answer()
    {
        psapi::ActionDescriptor answer;
        std::string error;
        EXPECT_TRUE(psapi::DescriptorFromJson(Slurp(dir / "out.json"), answer, &error))
            << error << Slurp(dir / "out.json");
        return answer;
    }
    fs::path dir;
    std::string out, err;
};

TEST_F(TesmaroEndToEnd, ListedWithItsEvent)
{
    ASSERT_EQ(Run("plugins"), 0) << err;
    EXPECT_NE(out.find("Tvrk Cv Tesmaro"), std::string::npos) << out;
    EXPECT_NE(out.find("RaLs"), std::string::npos) << out;
}

TEST_F(TesmaroEndToEnd, RecordedParametersReplayIdentically)
{
    ASSERT_EQ(Run("run motif.psd --unique 'Tvrk Cv Tesmaro' --params examples/tesmaro/recorded.json "
                  "--result out.json"),
              0)
        << err << out;
    psapi::ActionDescriptor given;
    std::string error;
    ASSERT_TRUE(psapi::DescriptorFromJson(Slurp(dir / "examples/tesmaro/recorded.json"), given, &error))
        << error;
    EXPECT_EQ(psapi::DescriptorToJson(Answer()), psapi::DescriptorToJson(given));
}

TEST_F(TesmaroEndToEnd, ReadAnswersTheRapportAndLeavesTheDocument)
{
    const std::string before = Slurp(dir / "motif.psd");
    ASSERT_EQ(Run("run motif.psd --unique 'Tvrk Cv Tesmaro' --params examples/tesmaro/read.json "
                  "--result out.json"),
              0)
        << err << out;
    const std::string answer = psapi::DescriptorToJson(Answer());
    EXPECT_NE(answer.find("\"Rslt\""), std::string::npos) << answer;
    EXPECT_NE(answer.find("OK  "), std::string::npos) << answer;
    EXPECT_NE(answer.find("XRap"), std::string::npos) << answer;
    EXPECT_NE(answer.find("RapportSizeRight_Pix"), std::string::npos) << answer;
    // The offsets in the units the request named.
    EXPECT_NE(answer.find("<string>0.00 mm</string>"), std::string::npos) << answer;
    EXPECT_NE(answer.find("<string>0.00 rep</string>"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("ExportPath"), std::string::npos) << answer;
    EXPECT_EQ(Slurp(dir / "motif.psd"), before);
}

TEST_F(TesmaroEndToEnd, MoveWithoutOffsetsIsRefused)
{
    {
        std::ofstream params(dir / "move.json");
        params << R"({"format": "tvrk.descriptor", "version": 1, "keys": [)"
               << R"({"key": "Cmd ", "type": "enum", "enumType": "TCmd", "value": "RpNO"},)"
               << R"({"key": "XRap", "type": "TEXT", "value": "<object></object>"}]})";
    }
    const std::string before = Slurp(dir / "motif.psd");
    ASSERT_EQ(Run("run motif.psd --unique 'Tvrk Cv Tesmaro' --params move.json --result out.json"), 0)
        << err << out;
    const std::string answer = psapi::DescriptorToJson(Answer());
    EXPECT_NE(answer.find("NoRr"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("XRap"), std::string::npos) << answer;
    EXPECT_EQ(Slurp(dir / "motif.psd"), before);
}

// "Reload" reads the preferences: the answer says whether the automatic rapport is on as
// "Listener.Active" says (on without a file), the former preferences file is copied to the
// current name, and the profile list is made in the maker's folder.
TEST_F(TesmaroEndToEnd, AnswerFollowsTheListenerPreference)
{
    const fs::path maker = dir / "config" / "Tavorin Software";
    struct Case
    {
        const char* name;
        const char* file; // written before the run, or null
        const char* enable;
    };
    const Case cases[] = {
        {"no preferences", nullptr, "AutoRapport_Enable\\\" ><true"},
        {"former file, switched off", "jov Tesmaro.xprf", "AutoRapport_Enable\\\" ><false"},
        {"current file, switched on", "Cv Tesmaro.xprf", "AutoRapport_Enable\\\" ><true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(maker);
        if (c.file) {
            fs::create_directories(maker);
            std::ofstream out(maker / c.file);
            out << "<?xml version=\"1.0\"?><Content><Listener><Active>"
                << (std::string(c.enable).find("false") != std::string::npos ? "N" : "Y")
                << "</Active></Listener></Content>";
        }
        ASSERT_EQ(Run("run motif.psd --unique 'Tvrk Cv Tesmaro' --params examples/tesmaro/read.json "
                      "--result out.json"),
                  0)
            << err << out;
        const std::string answer = Slurp(dir / "out.json");
        EXPECT_NE(answer.find(c.enable), std::string::npos) << answer;
        EXPECT_TRUE(fs::exists(maker / "TvrkProfiles_8.5.xml"));
        EXPECT_EQ(fs::exists(maker / "Cv Tesmaro.xprf"), c.file != nullptr);
    }
}

} // namespace
