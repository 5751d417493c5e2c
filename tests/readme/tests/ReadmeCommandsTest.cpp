// The commands the READMEs show, run as a reader copies them: each block of commands
// (lines indented by four blanks that start with a program of the build, "xvfb-run" or
// "mkdir", continued by a trailing backslash) runs in a fresh folder of its own that holds
// only "build" and "examples", as a fresh clone after a build does, with its own home,
// configuration and temporary folders. A block passes when every command in it ends with
// exit status 0 (or the status the README gives it), within its time-out (a dialog left
// waiting for a user fails the block).
// A block that cannot run as written says why in the table of blocks left out below.

#include "tests/support/TvrkRunFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tvrk::test::RunOutcome;
using tvrk::test::ShellQuoted;
using tvrk::test::SlurpFile;

struct Block
{
    std::string readme; // from the source root
    int line = 0;       // of the block's first command
    std::vector<std::string> commands;
};

// Blocks that need what a command line cannot give: a file of the reader's own, or
// preferences written by hand first (the text around them says so).
struct LeftOut
{
    const char* readme;
    const char* firstWords; // the start of the block's first command
    const char* why;
};
constexpr LeftOut kLeftOut[] = {
    {"plugins/storkcommon/README.md", "build/bin/tvrk --plugins build/plugins info FILE.grt",
     "FILE.grt and FILE.sep stand for the reader's own engraving files"},
    {"plugins/colorations/README.md", "build/bin/tvrk --plugins build/plugins --answer 16000=20",
     "the card dialog opens on the template its preferences name, which the reader writes first"},
    {"plugins/colorations/README.md",
     "mkdir -p cards && build/bin/tvrk --plugins build/plugins --folder-answer",
     "the card dialog's folder mode is a stored preference the reader writes first"},
    {"plugins/colorations/README.md",
     "build/bin/tvrk --plugins build/plugins --answer-wait 3000 --answer 16000=55",
     "the printout needs a library copy that the preferences name, which the reader writes first"},
};

// Commands the README shows ending otherwise than with 0, as the text around them says.
struct Expected
{
    const char* readme;
    const char* command; // a part of the command that tells it
    int status;
};
constexpr Expected kExpected[] = {
    {"plugins/colorations/README.md", "--answer 16000=2 run examples/colorations/design.psd", 3}, // Cancel
};

int ExpectedStatus(const std::string& readme, const std::string& command)
{
    for (const Expected& e : kExpected)
        if (readme == e.readme && command.find(e.command) != std::string::npos)
            return e.status;
    return 0;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool IsCommandStart(const std::string& code)
{
    return StartsWith(code, "build/") || StartsWith(code, "xvfb-run ") || StartsWith(code, "mkdir ");
}

bool IsLeftOut(const Block& block)
{
    return std::any_of(std::begin(kLeftOut), std::end(kLeftOut), [&](const LeftOut& out) {
        return block.readme == out.readme && StartsWith(block.commands.front(), out.firstWords);
    });
}

// The indented code blocks of one README (fenced blocks are examples of other programs'
// input, or start programs that keep running, and are not read).
std::vector<Block> ReadBlocks(const fs::path& file, const std::string& readme)
{
    std::ifstream in(file);
    std::vector<Block> blocks;
    Block current{readme, 0, {}};
    bool fenced = false;
    bool continued = false;
    int number = 0;
    auto close = [&] {
        if (!current.commands.empty())
            blocks.push_back(current);
        current = Block{readme, 0, {}};
        continued = false;
    };
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (StartsWith(line, "```")) {
            fenced = !fenced;
            close();
            continue;
        }
        if (fenced)
            continue;
        if (!StartsWith(line, "    ")) {
            close();
            continue;
        }
        std::string code = line.substr(4);
        const bool continues = !code.empty() && code.back() == '\\';
        if (continues)
            code.pop_back();
        while (!code.empty() && code.back() == ' ')
            code.pop_back();
        if (continued) {
            if (const size_t start = code.find_first_not_of(' '); start != std::string::npos)
                current.commands.back() += " " + code.substr(start);
        } else if (IsCommandStart(code)) {
            if (current.commands.empty())
                current.line = number;
            current.commands.push_back(code);
        } else {
            close();
        }
        continued = continues && !current.commands.empty();
    }
    close();
    return blocks;
}

// Every README of the tree, found by walking it (a new README's commands are run too).
std::vector<Block> AllBlocks()
{
    std::vector<std::string> readmes;
    const fs::path root = TVRK_SOURCE_DIR;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (StartsWith(name, "build") || StartsWith(name, "."))) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && name == "README.md")
            readmes.push_back(fs::relative(it->path(), root).string());
    }
    std::sort(readmes.begin(), readmes.end());
    std::vector<Block> blocks;
    for (const std::string& readme : readmes)
        for (Block& block : ReadBlocks(root / readme, readme))
            if (!IsLeftOut(block))
                blocks.push_back(std::move(block));
    return blocks;
}

std::string BlockName(const ::testing::TestParamInfo<Block>& info)
{
    std::string name;
    for (char c : info.param.readme)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name + "_line_" + std::to_string(info.param.line);
}

class ReadmeCommands : public tvrk::test::TvrkRunFixture, public ::testing::WithParamInterface<Block>
{
protected:
    ReadmeCommands() : TvrkRunFixture("readme") {}

    // One command through the shell, as a person types it; "xvfb-run" gives a display the
    // test already has (its own server, cmake/run-gui-test), so it is not started again.
    RunOutcome Shell(std::string command)
    {
        if (StartsWith(command, "xvfb-run ") && std::getenv("DISPLAY")) {
            command = command.substr(9);
            while (StartsWith(command, "-")) // its own options ("-a")
                command = command.substr(std::min(command.size(), command.find(' ') + 1));
        }
        return RunCommand("sh -c " + ShellQuoted(command));
    }
};

TEST_P(ReadmeCommands, RunAsWritten)
{
    const Block& block = GetParam();
    for (const std::string& command : block.commands) {
        const RunOutcome run = Shell(command);
        ASSERT_EQ(run.status, ExpectedStatus(block.readme, command))
            << block.readme << ":" << block.line << ": " << command << "\nstdout:\n"
            << run.out << "\nstderr:\n"
            << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Readmes, ReadmeCommands, ::testing::ValuesIn(AllBlocks()), BlockName);

// The reader of blocks itself, on a small README: what counts as a command, continued
// lines, fenced and prose lines that end a block.
TEST(ReadmeBlocks, CommandsContinuedLinesAndFencesAreReadAsWritten)
{
    const fs::path dir = fs::temp_directory_path() / ("tvrk-readme-blocks-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "README.md") << "# x\n\n"
                                        "    build/bin/tvrk info a.psd\n"
                                        "    build/bin/tvrk run a.psd \\\n"
                                        "        --json\n"
                                        "\n"
                                        "    <Content>not a command</Content>\n"
                                        "\n"
                                        "```sh\n"
                                        "    build/bin/tvrk fenced\n"
                                        "```\n"
                                        "\n"
                                        "    mkdir -p out && build/bin/tvrk new out/x.psd\n";
    const std::vector<Block> blocks = ReadBlocks(dir / "README.md", "README.md");
    fs::remove_all(dir);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].line, 3);
    EXPECT_EQ(blocks[0].commands,
              (std::vector<std::string>{"build/bin/tvrk info a.psd", "build/bin/tvrk run a.psd --json"}));
    EXPECT_EQ(blocks[1].commands, (std::vector<std::string>{"mkdir -p out && build/bin/tvrk new out/x.psd"}));
}

} // namespace
