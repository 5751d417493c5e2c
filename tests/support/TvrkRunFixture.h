#pragma once
// A test that runs the tvrk program of the build on plug-in commands: each test gets a
// folder of its own under the temporary folder (removed afterwards) holding "build"
// (a link to the build folder, TVRK_BUILD_DIR), "examples" (a link to the examples,
// TVRK_SOURCE_DIR "/examples") and its own configuration, home and temporary folders,
// so that preferences and reports of one test never reach another. The program's
// standard output and error are kept for the test to read.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tvrk::test {

inline std::string SlurpFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class TvrkRunFixture : public ::testing::Test
{
protected:
    // prefix names the plug-in in the folder's name ("tvrk-<prefix>-<test>-<pid>").
    explicit TvrkRunFixture(std::string prefix) : m_prefix(std::move(prefix)) {}

    void SetUp() override
    {
        namespace fs = std::filesystem;
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir =
            fs::temp_directory_path() / ("tvrk-" + m_prefix + "-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "config");
        fs::create_directories(dir / "home");
        fs::create_directories(dir / "tmp");
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        fs::create_directory_symlink(TVRK_BUILD_DIR, dir / "build");
        fs::create_directory_symlink(TVRK_SOURCE_DIR "/examples", dir / "examples");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // tvrk with the test's own configuration, home and temporary folders, from the test's
    // folder; without display the run has no display at all. The exit status.
    int Run(const std::string& args, bool display = false)
    {
        // The folders absolute: a relative XDG folder is ignored, as the XDG rule says.
        const std::string line = "cd '" + dir.string() + "' && XDG_CONFIG_HOME='" +
                                 (dir / "config").string() + "' HOME='" + (dir / "home").string() +
                                 "' TMPDIR='" + (dir / "tmp").string() + "' timeout 120 " +
                                 (display ? "" : "env -u DISPLAY ") +
                                 "build/bin/tvrk --plugins build/plugins " + args + " >stdout 2>stderr";
        const int raw = std::system(line.c_str());
        out = SlurpFile(dir / "stdout");
        err = SlurpFile(dir / "stderr");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    std::filesystem::path dir;
    std::string out, err;

private:
    std::string m_prefix;
};

} // namespace tvrk::test
