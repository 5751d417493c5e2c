// The module end to end through tvrk: it is listed with its event, and classic parameters
// recorded in a file replay through the main function and are written back identically.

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
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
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
        const std::string line = "cd '" + dir.string() +
                                 "' && XDG_CONFIG_HOME=config timeout 120 env -u DISPLAY " +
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
