#pragma once
// A test that runs the tvrk program of the build on plug-in commands: each test gets a
// folder of its own under the temporary folder (removed afterwards) holding "build"
// (a link to the build folder, TVRK_BUILD_DIR), "examples" (a link to the examples,
// TVRK_SOURCE_DIR "/examples") and its own configuration, data, home and temporary
// folders, so that preferences and reports of one test never reach another. The
// program's standard output and error are kept for the test to read. Leak detection is
// off in these runs: the leak check at exit can itself crash while the toolkit's and the
// image library's threads end, which would fail a run that did its work.

#include "tests/support/ScreenImage.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tvrk::test {

inline std::string SlurpFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// How many times text holds what (without overlaps): a failure's reason is told once.
inline size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); !what.empty() && at != std::string::npos;
         at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// One word for the shell, as it stands.
inline std::string ShellQuoted(const std::string& word)
{
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The command lines of a README's first section (of any heading level) that shows any (indented by four
// blanks, starting with the tvrk program), in order, as a person copies them.
inline std::vector<std::string> ReadmeCommands(const std::string& readme)
{
    std::ifstream in(readme);
    std::vector<std::string> commands;
    const std::string indent = "    build/bin/tvrk ";
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, indent.size(), indent) == 0)
            commands.push_back(line.substr(4));
        else if (line.compare(0, 1, "#") == 0 && !commands.empty()) // the next heading, of any level
            break;
    }
    return commands;
}

// What a command did: its exit status (-1 when it did not exit) and its output.
struct RunOutcome
{
    int status = -1;
    std::string out;
    std::string err;
};

class TvrkRunFixture : public ::testing::Test
{
protected:
    // prefix names the plug-in in the folder's name ("tvrk-<prefix>-<test>-<pid>").
    explicit TvrkRunFixture(std::string prefix) : m_prefix(std::move(prefix)) {}

    void SetUp() override
    {
        namespace fs = std::filesystem;
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_'); // a parameterised test's name
        dir =
            fs::temp_directory_path() / ("tvrk-" + m_prefix + "-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "config");
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "home");
        fs::create_directories(dir / "tmp");
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        fs::create_directory_symlink(TVRK_BUILD_DIR, dir / "build");
        fs::create_directory_symlink(TVRK_SOURCE_DIR "/examples", dir / "examples");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // tvrk with the test's own folders, from the test's folder; without display the run has
    // no display at all. The exit status.
    int Run(const std::string& args, bool display = false)
    {
        return RunCommand(std::string(display ? "" : "env -u DISPLAY ") +
                          "build/bin/tvrk --plugins build/plugins " + args)
            .status;
    }

    // A command line as a person types it, run by the shell in the test's folder with the
    // test's own configuration, data, home and temporary folders (absolute: a relative XDG
    // folder is ignored, as the XDG rule says), bounded by a time-out, so that a dialog left
    // waiting fails the test instead of hanging it. The output is also kept in out and err.
    RunOutcome RunCommand(const std::string& command)
    {
        const std::string line = "cd " + ShellQuoted(dir.string()) +
                                 " && XDG_CONFIG_HOME=" + ShellQuoted((dir / "config").string()) +
                                 " XDG_DATA_HOME=" + ShellQuoted((dir / "data").string()) +
                                 " HOME=" + ShellQuoted((dir / "home").string()) +
                                 " TMPDIR=" + ShellQuoted((dir / "tmp").string()) + " timeout 120 " +
                                 command + " >stdout 2>stderr";
        const int raw = std::system(line.c_str());
        out = SlurpFile(dir / "stdout");
        err = SlurpFile(dir / "stderr");
        return RunOutcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out, err};
    }
    // The same for a command given word by word, each word quoted for the shell.
    RunOutcome RunWords(const std::vector<std::string>& words)
    {
        std::string command;
        for (const std::string& word : words)
            command += (command.empty() ? "" : " ") + ShellQuoted(word);
        return RunCommand(command);
    }

    // tvrk with its window, left open while the screen is read: the screen once it shows
    // what the test waits for (or once the time is up), after which the program is ended.
    // Whether it showed it. (A test using this links tvrk_test_support_screen.)
    bool ScreenOfWindow(const std::string& args, const std::function<bool(const ScreenImage&)>& shows,
                        ScreenImage& screen, std::chrono::seconds limit = std::chrono::seconds(90))
    {
        std::filesystem::remove(dir / "pid");
        std::thread run([&] {
            RunCommand("sh -c " +
                       ShellQuoted("echo $$ >pid; exec build/bin/tvrk --plugins build/plugins " + args));
        });
        const bool shown = WaitForScreen(screen, shows, limit);
        const std::string pid = SlurpFile(dir / "pid");
        if (!pid.empty())
            ::kill(pid_t(std::stoi(pid)), SIGTERM);
        run.join();
        return shown;
    }

    std::filesystem::path dir;
    std::string out, err;

private:
    std::string m_prefix;
};

} // namespace tvrk::test
