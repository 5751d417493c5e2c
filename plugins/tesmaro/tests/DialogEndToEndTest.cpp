// The rapport command with its dialog through tvrk on a display of the test's own: OK on
// the bundled motif, Cancel (nothing saved), a preset offset then OK (the layers move
// and the offset is stored), and Set origin declined through its question. Every run is bounded, so a dialog
// left waiting fails instead of hanging.

#include "tests/support/ScreenPixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Quoted(const std::string& text)
{
    std::string q = "'";
    for (const char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct Outcome
{
    int status = -1;
    std::string out, err;
};

class TesmaroDialogEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_dir =
            fs::temp_directory_path() / ("tvrk-tesmaro-dialog-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // Under the sanitizers the toolkit's start keeps process-lifetime allocations.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        fs::create_directory_symlink(TVRK_BUILD_DIR, m_dir / "build");
        fs::create_directory_symlink(TVRK_SOURCE_DIR "/examples", m_dir / "examples");
        fs::copy_file(TVRK_SOURCE_DIR "/examples/example-motif.psd", m_dir / "motif.psd");
        fs::copy_file(TVRK_SOURCE_DIR "/examples/colorations/design.psd", m_dir / "design.psd");
        setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    Outcome Run(const std::vector<std::string>& args)
    {
        std::string line = "cd " + Quoted(m_dir.string()) + " && timeout 120";
        for (const std::string& a : args)
            line += " " + Quoted(a);
        line += " >" + Quoted((m_dir / "stdout").string()) + " 2>" + Quoted((m_dir / "stderr").string());
        Outcome o;
        const int raw = std::system(line.c_str());
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.out = Slurp(m_dir / "stdout");
        o.err = Slurp(m_dir / "stderr");
        return o;
    }
    // The command with its dialog on a document, the dialogs answered in order.
    Outcome WithDialog(const std::string& doc, const std::vector<std::string>& answers)
    {
        std::vector<std::string> args = {"build/bin/tvrk", "--plugins", "build/plugins", "--dialogs", "none"};
        for (const std::string& a : answers) {
            args.push_back("--answer");
            args.push_back(a);
        }
        for (const char* a :
             {"run", doc.c_str(), "--unique", "Tvrk Cv Tesmaro", "--dialog", "1", "--save", "out.psd"})
            args.push_back(a);
        return Run(args);
    }
    // The stored horizontal offset of a document as a 'Read' answers it.
    std::string StoredOffsetH(const std::string& doc)
    {
        const Outcome o =
            Run({"build/bin/tvrk", "--plugins", "build/plugins", "run", doc, "--unique", "Tvrk Cv Tesmaro",
                 "--params", "examples/tesmaro/read.json", "--result", "out.json"});
        EXPECT_EQ(o.status, 0) << o.err;
        const std::string answer = Slurp(m_dir / "out.json");
        const std::string key = "OffsetHorizontal_Pix";
        const size_t at = answer.find(key);
        return at == std::string::npos ? std::string() : answer.substr(at, 60);
    }
    // The planes' checksums as tvrk info lists them, before its resources.
    std::string PlaneCrcs(const std::string& doc)
    {
        const Outcome o = Run({"build/bin/tvrk", "info", doc});
        EXPECT_EQ(o.status, 0) << o.err;
        std::string crcs;
        const size_t end = o.out.find("resources:");
        for (size_t at = o.out.find("crc32"); at < end; at = o.out.find("crc32", at + 1))
            crcs += o.out.substr(at, o.out.find('\n', at) - at) + "\n";
        return crcs;
    }

    fs::path m_dir;
};

TEST_F(TesmaroDialogEndToEnd, OkAndCancel)
{
    // As the READMEs show it, into the folder they save to.
    fs::create_directories(m_dir / "out");
    const Outcome ok = Run({"build/bin/tvrk", "--plugins", "build/plugins", "--dialogs", "none", "--answer",
                            "16000=1", "run", "examples/example-motif.psd", "--unique", "Tvrk Cv Tesmaro",
                            "--dialog", "1", "--save", "out/motif.psd"});
    ASSERT_EQ(ok.status, 0) << ok.err << ok.out;
    EXPECT_NE(ok.err.find("dialog 16000 answered with item 1"), std::string::npos) << ok.err;
    EXPECT_TRUE(fs::exists(m_dir / "out" / "motif.psd"));

    const Outcome cancel = WithDialog("motif.psd", {"16000=2"});
    EXPECT_EQ(cancel.status, 3) << cancel.err << cancel.out;
    EXPECT_FALSE(fs::exists(m_dir / "out.psd")) << "a cancelled run saves nothing";
}

// The half-width preset (a picture button), then OK: the layers move by half a tile in
// the command's one history step and the document keeps the offset.
TEST_F(TesmaroDialogEndToEnd, PresetOffsetMovesTheLayers)
{
    const std::string before = PlaneCrcs("design.psd");
    const Outcome moved = WithDialog("design.psd", {"16000=24", "16000=1"});
    ASSERT_EQ(moved.status, 0) << moved.err << moved.out;
    EXPECT_NE(moved.err.find("dialog 16000 stayed open after item 24; next answer 1"), std::string::npos)
        << moved.err;
    EXPECT_NE(PlaneCrcs("out.psd"), before);
    EXPECT_NE(StoredOffsetH("out.psd").find("<number>32<"), std::string::npos) << "half of the 64-pixel tile";
}

// Set origin asks first. On a document whose tile content was moved by half a tile, a
// declined question (the script's default answer) keeps the dialog open for its next
// answer: OK then keeps the pixels and the stored offset; without a next answer the
// window is cancelled and nothing is saved.
TEST_F(TesmaroDialogEndToEnd, SetOriginDeclinedKeepsTheDialogOpen)
{
    const Outcome played =
        Run({"build/bin/tvrk", "--plugins", "build/plugins", "run", "design.psd", "--unique",
             "Tvrk Cv Tesmaro", "--params", "examples/tesmaro/rpno.json", "--save", "moved.psd"});
    ASSERT_EQ(played.status, 0) << played.err;
    ASSERT_NE(StoredOffsetH("moved.psd").find("<number>32<"), std::string::npos);

    const Outcome declined = WithDialog("moved.psd", {"16000=16", "16000=1"});
    ASSERT_EQ(declined.status, 0) << declined.err << declined.out;
    EXPECT_NE(declined.err.find("dialog 16000 stayed open after item 16; next answer 1"), std::string::npos)
        << declined.err;
    EXPECT_EQ(PlaneCrcs("out.psd"), PlaneCrcs("moved.psd")) << "nothing moves";
    EXPECT_NE(StoredOffsetH("out.psd").find("<number>32<"), std::string::npos);

    fs::remove(m_dir / "out.psd");
    const Outcome cancelled = WithDialog("moved.psd", {"16000=16"});
    EXPECT_EQ(cancelled.status, 3) << cancelled.err << cancelled.out;
    EXPECT_FALSE(fs::exists(m_dir / "out.psd"));
}

// The window's preview shows the document repeated around the tile: on the combinations
// example its four colour fields and on the bundled motif its white, read back from the
// screen while the window is up (the final-size dialog opened and cancelled keeps it up
// for the wait), never the empty dark preview with the tile's guides alone.
TEST_F(TesmaroDialogEndToEnd, ThePreviewShowsTheDocumentRepeated)
{
    struct Case
    {
        const char* document;
        std::vector<uint32_t> colours; // each covers a good part of the preview
    } const cases[] = {
        {"examples/kalidor/fabric.psd", {0xCD262A, 0x249646, 0x2842BE, 0xEBCD3C}},
        {"motif.psd", {0xFFFFFF}},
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
        Outcome run;
        const auto screen = tvrk::test::WatchScreenWhile(
            [&] {
                run = Run({"build/bin/tvrk", "--plugins", "build/plugins", "--answer-wait", "6000",
                           "--answer", "16000=33", "--answer", "16100=2", "--answer", "16000=2", "run",
                           c.document, "--unique", "Tvrk Cv Tesmaro", "--dialog", "1"});
            },
            shown);
        EXPECT_TRUE(screen) << "the preview never showed the document's colours";
        EXPECT_NE(run.err.find("dialog 16000 answered with item 2"), std::string::npos) << run.err;
        EXPECT_EQ(run.status, 3) << "cancelled: " << run.out << run.err;
    }
}

} // namespace
