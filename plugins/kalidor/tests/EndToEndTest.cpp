// The combinations command end to end: the tvrk program runs the plug-in on the example
// document with its recorded parameters, as README shows, and saves the result
// document; its report, its coloration and a few pixels of each channel are checked
// against the same chain run here, and the descriptor the command recorded replays to
// the same report. Runs with a display (Xvfb): the progress dialogs are real windows.
#include "framework/host/AutoPluginMain.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/doc/ImageResourceBlock.h"
#include "platform/host/io/DocumentFile.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/kalidor/tests/GenerationHarness.h"
#include "tests/support/TvrkRunFixture.h"

#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The in-process chain here needs the shell's host suites, not a plug-in object.
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

namespace fs = std::filesystem;
using Poco::JSON::Array;
using Poco::JSON::Object;

using tvrk::test::CountOf;
using tvrk::test::ReadmeCommands;
using tvrk::test::RunOutcome;
using tvrk::test::SlurpFile;

// Runs with a display of their own (Xvfb) unless a command line says otherwise.
class EndToEnd : public tvrk::test::TvrkRunFixture
{
protected:
    EndToEnd() : TvrkRunFixture("kalidor") {}

    Object::Ptr Info(const std::string& path)
    {
        const RunOutcome o = RunWords({"build/bin/tvrk", "info", path, "--json"});
        EXPECT_EQ(o.status, 0) << o.err;
        return Poco::JSON::Parser().parse(o.out).extract<Object::Ptr>();
    }
};

std::vector<std::string> ChannelNames(const Object::Ptr& info)
{
    std::vector<std::string> names;
    const Array::Ptr channels = info->getArray("channels");
    for (size_t i = 0; i < channels->size(); ++i)
        names.push_back(channels->getObject(unsigned(i))->getValue<std::string>("name"));
    return names;
}

bool HasResource(const Object::Ptr& info, const std::string& stored)
{
    const Array::Ptr resources = info->getArray("resources");
    for (size_t i = 0; i < resources->size(); ++i)
        if (resources->getObject(unsigned(i))->getValue<std::string>("type") == stored)
            return true;
    return false;
}

// The separation editor's command as a README shows it, run as written: the editor
// ends with the answer given, the panel event center among the built plug-ins takes its
// 'Stop' and 'Strt' without a warning, and the saved copy holds the separation.
void ExpectEditorCommandEnds(const RunOutcome& run)
{
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("result: 0"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("dialog 16000 answered with item 1"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Panel event center"), std::string::npos) << run.err;
}

// The project README's steps, exactly as written: the separation document of the
// example, its report, then the separation editor ended with OK.
TEST_F(EndToEnd, ReadmeCommandsRunAsWritten)
{
    const std::string before = SlurpFile(TVRK_SOURCE_DIR "/examples/kalidor/fabric.psd");
    const std::vector<std::string> commands = ReadmeCommands(TVRK_SOURCE_DIR "/README.md");
    ASSERT_EQ(commands.size(), 3u);
    const RunOutcome run = RunCommand(commands[0]);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("result: 0"), std::string::npos) << run.out;
    const RunOutcome shown = RunCommand(commands[1]);
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("multichannel 8-bit"), std::string::npos) << shown.out;
    // The inks as the plug-in makes them (colour indicates masked areas), and the print
    // at the example's resolution.
    EXPECT_NE(shown.out.find("\n  \"Rojo\" alpha (masked areas) crc32"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("\nprint: 150 ppi (the document's)"), std::string::npos) << shown.out;

    const Object::Ptr info = Info("out/S-fabric.psd");
    EXPECT_EQ(info->getValue<std::string>("mode"), "multichannel");
    EXPECT_EQ(info->getValue<int>("depth"), 8);
    EXPECT_EQ(ChannelNames(info), (std::vector<std::string>{"Rojo", "Verde", "Azul"}));
    // The first channel's colour: RGB 205, 38, 42 on the host's 16-bit scale.
    const Array::Ptr color = info->getArray("channels")->getObject(0)->getArray("color");
    EXPECT_EQ(color->getElement<int>(0), 0);
    EXPECT_EQ(color->getElement<int>(1), 205 * 257);
    EXPECT_EQ(color->getElement<int>(2), 38 * 257);
    EXPECT_EQ(color->getElement<int>(3), 42 * 257);
    EXPECT_TRUE(HasResource(info, "XCM ")) << "the coloration 'XCM '";
    EXPECT_TRUE(HasResource(info, "VRap")) << "the source's repeat description 'VRap'";

    ASSERT_NO_FATAL_FAILURE(ExpectEditorCommandEnds(RunCommand(commands[2])));
    EXPECT_TRUE(HasResource(Info("out/fabric.psd"), "Sep ")) << "the separation 'Sep '";
    EXPECT_EQ(SlurpFile(TVRK_SOURCE_DIR "/examples/kalidor/fabric.psd"), before)
        << "the example is left as it was";
}

// The plug-in's README: each command it shows runs as written, in a fresh folder.
TEST_F(EndToEnd, PluginReadmeCommandsRunAsWritten)
{
    const std::vector<std::string> commands = ReadmeCommands(TVRK_SOURCE_DIR "/plugins/kalidor/README.md");
    ASSERT_EQ(commands.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(ExpectEditorCommandEnds(RunCommand(commands[0])));
    EXPECT_TRUE(HasResource(Info("fabric-separated.psd"), "Sep ")) << "the separation 'Sep '";
}

// Each mode: the document it makes, its coloration parsed back, a few pixels of each
// channel against the chain run here, and the recorded descriptor replayed.
TEST_F(EndToEnd, EveryModeMakesItsDocumentAndReplaysToTheSameReport)
{
    struct Case
    {
        const char* params;
        const char* saved;
        const char* mode;
        std::vector<std::string> channels;
        const char* method; // of the separation items in the coloration
        int32_t firstSeparationChannel;
    };
    const std::vector<Case> cases = {
        {"msep.json", "S-fabric.psd", "multichannel", {"Rojo", "Verde", "Azul"}, "Multiply", 0},
        {"mhyb.json", "H-fabric.psd", "rgb", {"Red", "Green", "Blue", "Rojo", "Verde", "Azul"}, "Pigment", 3},
        {"mcol.json", "C-fabric.psd", "rgb", {"Red", "Green", "Blue"}, "Multiply", -1},
    };
    kalidortest::GenerationHarness here;
    ASSERT_EQ(here.Start([](tvrk::host::Host& host) {
        return host.OpenDocument(TVRK_SOURCE_DIR "/examples/kalidor/fabric.psd");
    }),
              0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        const std::string params = std::string("examples/kalidor/") + c.params;
        const RunOutcome run = RunWords(
            {"build/bin/tvrk", "--plugins", "build/plugins", "run", "examples/kalidor/fabric.psd", "--unique",
             "Tvrk Cv Kalidor", "--params", params, "--result", "recorded.json", "--save-created", "first"});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const std::string saved = std::string("first/") + c.saved;
        const Object::Ptr info = Info(saved);
        EXPECT_EQ(info->getValue<std::string>("mode"), c.mode);
        EXPECT_EQ(ChannelNames(info), c.channels);
        // The inks are stored as the plug-in asks for them, alpha channels whose colour
        // shows the masked areas, and tvrk info reports them so (never as spot
        // channels); the coloration says how they combine.
        const Array::Ptr channels = info->getArray("channels");
        const RunOutcome shown = RunWords({"build/bin/tvrk", "info", saved});
        for (size_t i = 0; i < channels->size(); ++i) {
            const Object::Ptr channel = channels->getObject(unsigned(i));
            const bool ink = c.firstSeparationChannel >= 0 && int32_t(i) >= c.firstSeparationChannel;
            EXPECT_EQ(channel->getValue<std::string>("kind"), ink ? "alpha" : "component") << i;
            if (!ink)
                continue;
            EXPECT_EQ(channel->getValue<std::string>("indicates"), "masked areas") << i;
            EXPECT_NE(shown.out.find("\n  \"" + c.channels[i] + "\" alpha (masked areas) crc32"),
                      std::string::npos)
                << shown.out;
        }

        // The coloration as the result document keeps it.
        const std::unique_ptr<tvrk::host::Document> file =
            tvrk::host::DocumentFile::Open((dir / saved).string());
        const tvrk::host::Document& doc = *file;
        const auto* xcm = doc.Resources().Find(FourCC("XCM "), 1);
        ASSERT_NE(xcm, nullptr);
        const std::vector<uint8_t> xml = tvrk::host::ImageResourceBlock::PayloadOf(*xcm);
        NColorations set(kSpaceRGB);
        ASSERT_EQ(set.LoadBuffer(reinterpret_cast<const char*>(xml.data()), uint32_t(xml.size()),
                                 NColorations::kLoadAll, nullptr, nullptr, kSpaceRGB),
                  0);
        ASSERT_EQ(set.GetColorationCount(), 1u);
        const NColoration& coloration = *set.GetColorationAt(0);
        // Its name is the plug-in's own text, read from the module's strings by the run.
        NString name;
        ASSERT_TRUE(coloration.GetString("Name", name));
        EXPECT_EQ(name.GetStdString(), "Colorido");
        ASSERT_EQ(coloration.GetItemCount(), 4u);
        for (int32_t i = 1; i < 4; ++i) {
            NString value;
            ASSERT_TRUE(coloration.GetItemAt(i)->GetString("Method", value));
            EXPECT_EQ(value.GetStdString(), c.method);
        }

        // A few pixels of each channel, as the chain renders them here.
        const bool coloured = c.firstSeparationChannel < 0;
        ASSERT_EQ(here.Render(
                      true, coloured,
                      [&](const CPILayerPort& port) {
                          for (const auto& [x, y] : {std::pair{100, 100}, {400, 100}, {100, 300}, {480, 480}})
                              for (int32_t k = 0; k < 3; ++k) {
                                  const size_t channel = size_t(coloured ? k : c.firstSeparationChannel + k);
                                  EXPECT_EQ(doc.Channels()[channel].plane.Get(x, y),
                                            kalidortest::GenerationHarness::Sample(
                                                port, coloured ? kChannelListComposite : kChannelListAlpha, k,
                                                x, y))
                                      << "channel " << channel << " at " << x << ", " << y;
                              }
                      }),
                  0);

        // The recorded descriptor replays to the same document.
        const RunOutcome replay =
            RunWords({"build/bin/tvrk", "--plugins", "build/plugins", "run", "examples/kalidor/fabric.psd",
                      "--unique", "Tvrk Cv Kalidor", "--params", "recorded.json", "--save-created", "again"});
        ASSERT_EQ(replay.status, 0) << replay.out << replay.err;
        Object::Ptr again = Info(std::string("again/") + c.saved);
        std::ostringstream a, b;
        info->stringify(a);
        again->stringify(b);
        EXPECT_EQ(a.str(), b.str());
        fs::remove_all(dir / "first");
        fs::remove_all(dir / "again");
    }
}

// The separation editor opened by a real command and ended by tvrk's answers, as a script
// would: OK stores the separation in the document, Make with the generation dialog's OK
// makes the same document as the command replayed without dialogs, Cancel on an
// unchanged separation changes nothing. The panel event center is among the built
// plug-ins: it relays the editor's 'Stop' and 'Strt', and nothing warns about it.
class EditorEndToEnd : public EndToEnd
{
protected:
    RunOutcome RunEditor(const std::string& doc, const std::vector<std::string>& answers,
                         const std::vector<std::string>& tail)
    {
        std::vector<std::string> args = {"build/bin/tvrk", "--plugins", "build/plugins", "--dialogs", "none"};
        for (const std::string& a : answers) {
            args.push_back("--answer");
            args.push_back(a);
        }
        for (const char* a : {"run", doc.c_str(), "--unique", "Tvrk Cv Kalidor", "--dialog", "1"})
            args.push_back(a);
        args.insert(args.end(), tail.begin(), tail.end());
        return RunWords(args);
    }
};

TEST_F(EditorEndToEnd, OkStoresTheSeparationInTheDocument)
{
    ASSERT_EQ(
        RunWords({"build/bin/tvrk", "new", "new.psd", "--mode", "rgb", "--depth", "8", "--size", "64x48"})
            .status,
        0);
    const RunOutcome run = RunEditor("new.psd", {"16000=1"}, {"--save", "out.psd"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("result: 0"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("dialog 16000 answered with item 1"), std::string::npos) << run.err;
    EXPECT_TRUE(HasResource(Info("out.psd"), "Sep ")) << "the separation 'Sep '";
    EXPECT_FALSE(HasResource(Info("new.psd"), "Sep "));
}

TEST_F(EditorEndToEnd, MakeGeneratesWhatTheSilentCommandGenerates)
{
    const RunOutcome made =
        RunEditor("examples/kalidor/fabric.psd", {"16000=36", "16001=1"}, {"--save-created", "made"});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    EXPECT_NE(made.err.find("dialog 16001 answered with item 1"), std::string::npos) << made.err;
    const RunOutcome silent =
        RunWords({"build/bin/tvrk", "--plugins", "build/plugins", "run", "examples/kalidor/fabric.psd",
                  "--unique", "Tvrk Cv Kalidor", "--dialog", "2", "--save-created", "silent"});
    ASSERT_EQ(silent.status, 0) << silent.out << silent.err;
    ASSERT_TRUE(fs::exists(dir / "made/S-fabric.psd"));
    std::ostringstream a, b;
    Info("made/S-fabric.psd")->stringify(a);
    Info("silent/S-fabric.psd")->stringify(b);
    EXPECT_EQ(a.str(), b.str());
}

TEST_F(EditorEndToEnd, CancelOnAnUnchangedSeparationChangesNothing)
{
    fs::copy_file(TVRK_SOURCE_DIR "/examples/kalidor/fabric.psd", dir / "fabric.psd");
    const std::string before = SlurpFile(dir / "fabric.psd");
    const RunOutcome run = RunEditor("fabric.psd", {"16000=2"}, {"--save", "fabric.psd"});
    EXPECT_NE(run.out.find("result: -128"), std::string::npos) << run.out << run.err;
    // Cancelled has its own status and words; the panel event center answers, so nothing
    // warns about it, and no helper's name is blamed.
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("tvrk: cancelled by the user"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("UniqueString"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Panel event center"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("guardar"), std::string::npos) << "no save question: " << run.err;
    EXPECT_EQ(SlurpFile(dir / "fabric.psd"), before);
}

// The example with the 8 bytes after its separation record's type set to FF: a separation
// a later version stored. The record is found after its resource block's header (the
// plug-in resources' signature and number, an empty name, the size), under its type in
// either byte order.
std::string WithSeparationOfALaterVersion(std::string document)
{
    for (const char* type : {"Sep ", " peS"}) {
        const std::string block = std::string("8BIM\x0F\xA0\0\0", 8);
        for (size_t at = document.find(block); at != std::string::npos; at = document.find(block, at + 1)) {
            const size_t record = at + block.size() + 4;
            if (document.compare(record, 4, type) == 0) {
                document.replace(record + 4, 8, 8, '\xFF');
                return document;
            }
        }
    }
    ADD_FAILURE() << "no separation record in the document";
    return document;
}

// A separation a later version stored ends every command with an error that names the
// version, on stderr (the alert, and the reason once), before anything is made or saved: the generations
// without a display, and the editor run as a script would (its OK answer never used), which leaves the
// document's record as it was.
TEST_F(EditorEndToEnd, ASeparationOfALaterVersionEndsTheCommandAndIsKept)
{
    const std::string original = SlurpFile(TVRK_SOURCE_DIR "/examples/kalidor/fabric.psd");
    const std::string later = WithSeparationOfALaterVersion(original);
    ASSERT_NE(later, original);
    std::ofstream(dir / "later.psd", std::ios::binary) << later;
    const std::string alert =
        "La separación guardada en el documento es de una versión posterior (0xFFFFFFFF)";
    const auto expectRefused = [&](const RunOutcome& run) {
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_NE(run.out.find("result: -30914"), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(alert), std::string::npos) << run.err;
        EXPECT_EQ(CountOf(run.err, "which this version cannot read; the document is left as it is"), 1u)
            << run.err;
        EXPECT_EQ(SlurpFile(dir / "later.psd"), later) << "the document is left as it was";
    };
    for (const char* params : {"msep.json", "mhyb.json"}) {
        SCOPED_TRACE(params);
        const RunOutcome run = RunCommand(
            std::string("env -u DISPLAY build/bin/tvrk --plugins build/plugins run later.psd ") +
            "--unique 'Tvrk Cv Kalidor' --params examples/kalidor/" + params + " --save-created out");
        expectRefused(run);
        EXPECT_NE(run.err.find("alert without a display (error): Cv Kalidor: " + alert), std::string::npos)
            << run.err;
        EXPECT_FALSE(fs::exists(dir / "out") && !fs::is_empty(dir / "out")) << "no document was made";
    }
    const RunOutcome edited = RunEditor("later.psd", {"16000=1"}, {"--save", "saved.psd"});
    expectRefused(edited);
    EXPECT_EQ(edited.err.find("dialog 16000 answered"), std::string::npos) << "the editor never opened";
    EXPECT_FALSE(fs::exists(dir / "saved.psd")) << "nothing was saved";
}

// Autosave files through the program, in a home folder of the test's own: a replay without
// dialogs never asks about one, a run that overlaps another on a document of the same
// title neither offers nor touches the other's file, and a file left by a killed run is
// offered to the next run that shows its dialog.
class AutosaveEndToEnd : public EditorEndToEnd
{
protected:
    void SetUp() override
    {
        EditorEndToEnd::SetUp();
        fs::create_directories(Autosave());
    }
    void TearDown() override
    {
        if (m_background > 0) {
            ::kill(m_background, SIGKILL);
            ::waitpid(m_background, nullptr, 0);
        }
        EditorEndToEnd::TearDown();
    }
    fs::path Autosave() const { return dir / "home/Documents/Corvana/Autosave"; }

    // Whether a live process holds the lock of an autosave file.
    static bool Held(const fs::path& file)
    {
        const int fd = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct flock probe
        {
        };
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        ::close(fd);
        return held;
    }

    pid_t m_background = -1;
};

TEST_F(AutosaveEndToEnd, AReplayWithoutDialogsAsksNothingAndLeavesTheFile)
{
    const std::string left = "what another run saved";
    std::ofstream(Autosave() / "fabric.spt", std::ios::binary) << left;
    // No answers given: a question on the display would wait until the time-out.
    const RunOutcome run =
        RunWords({"build/bin/tvrk", "--plugins", "build/plugins", "run", "examples/kalidor/fabric.psd",
                  "--unique", "Tvrk Cv Kalidor", "--dialog", "2", "--save-created", "out"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("guardado autom"), std::string::npos) << run.err;
    EXPECT_EQ(SlurpFile(Autosave() / "fabric.spt"), left);
}

TEST_F(AutosaveEndToEnd, ARunOverlappingAnotherAsksNothing)
{
    // A live run's hold on its autosave file, taken as the program takes it (a run given
    // --answer ends at once, so the first run is a child process here that takes the lock
    // and lives until it is killed).
    const fs::path file = Autosave() / "fabric.spt";
    const std::string saved = "the first run's separation";
    std::ofstream(file, std::ios::binary) << saved;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const std::string lockPath = file.string() + ".lock";
    m_background = ::fork();
    ASSERT_GE(m_background, 0);
    if (m_background == 0) {
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        struct flock lock
        {
        };
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const char ok = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 1 : 0;
        if (::write(ready[1], &ok, 1) != 1 || !ok)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(ok, 1);
    ASSERT_TRUE(Held(file));

    const RunOutcome second = RunEditor("examples/kalidor/fabric.psd", {"16000=2"}, {});
    EXPECT_NE(second.out.find("result: -128"), std::string::npos) << second.out << second.err;
    EXPECT_EQ(second.err.find("guardado autom"), std::string::npos) << second.err;
    EXPECT_EQ(SlurpFile(file), saved);
    EXPECT_FALSE(fs::exists(Autosave() / "fabric 2.spt")) << "the second run's own file goes at its end";

    // The first run killed: its file stays, unlocked, and is offered to the next run.
    ASSERT_EQ(::kill(m_background, SIGKILL), 0);
    ASSERT_EQ(::waitpid(m_background, nullptr, 0), m_background);
    m_background = -1;
    ASSERT_FALSE(Held(file));
    const RunOutcome third = RunEditor("examples/kalidor/fabric.psd", {"16000=2"}, {});
    EXPECT_NE(third.out.find("result: -128"), std::string::npos) << third.out << third.err;
    EXPECT_NE(third.err.find("guardado autom"), std::string::npos) << third.err;
    EXPECT_FALSE(fs::exists(file)) << "taken over by the third run and deleted at its end";
}

// Without a display a plug-in's dialog is refused before the document is read, whatever
// host dialogs were chosen, instead of the toolkit ending the process.
TEST_F(EndToEnd, ADialogWithoutADisplayIsRefused)
{
    for (const char* dialogs : {"", "--dialogs none "}) {
        const RunOutcome o =
            RunCommand(std::string("env -u DISPLAY build/bin/tvrk --plugins build/plugins ") + dialogs +
                       "run examples/kalidor/missing.psd --unique 'Tvrk Cv Kalidor' --dialog 1");
        EXPECT_EQ(o.status, 2) << dialogs << o.err;
        EXPECT_NE(o.err.find("needs a display: set DISPLAY or run under xvfb-run"), std::string::npos)
            << o.err;
        EXPECT_EQ(o.out, "");
    }
}

// A generation mode the plug-in does not declare in its terminology is named on stderr and
// the run goes on with the plug-in's own fallback; a declared one draws no warning.
TEST_F(EndToEnd, UndeclaredGenerationModesAreWarnedAbout)
{
    const struct
    {
        const char* value; // the "kGnM" entry of the parameters
        const char* warning;
    } cases[] = {
        {R"("type": "enum", "enumType": "tGnM", "value": "MSep")", nullptr},
        {R"("type": "enum", "enumType": "tGnM", "value": "MXyz")",
         "holds 'MXyz', which the plug-in does not declare"},
        {R"("type": "enum", "enumType": "tGnM", "value": "mcol")",
         "holds 'mcol', which the plug-in does not declare"},
        {R"("type": "long", "value": 5)", "is an enumeration 'tGnM' (MCol, MHyb, MSep), not a 'long' value"},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / "mode.json")
            << R"({"format": "tvrk.descriptor", "version": 1, "keys": [{"key": "kGnM", )" << c.value << "}]}";
        const RunOutcome o =
            RunWords({"build/bin/tvrk", "--plugins", "build/plugins", "run", "examples/kalidor/fabric.psd",
                      "--unique", "Tvrk Cv Kalidor", "--params", "mode.json", "--json"});
        EXPECT_EQ(o.status, 0) << c.value << o.err;
        if (c.warning) {
            EXPECT_NE(o.err.find(std::string("tvrk: warning: parameter 'kGnM' (Generate) ") + c.warning),
                      std::string::npos)
                << o.err;
        } else {
            EXPECT_EQ(o.err.find("warning"), std::string::npos) << o.err;
        }
        const size_t brace = o.out.find('{');
        ASSERT_NE(brace, std::string::npos) << o.out;
        EXPECT_EQ(
            Poco::JSON::Parser().parse(o.out.substr(brace)).extract<Object::Ptr>()->getValue<int>("dropped"),
            1)
            << o.out;
    }
}

// A run prints its report and nothing else: on stdout the files saved and the result (or
// the one JSON object), on stderr only tvrk's own lines, with and without a display.
TEST_F(EndToEnd, ARunPrintsOnlyItsReport)
{
    for (const char* env : {"", "env -u DISPLAY "}) {
        const RunOutcome text =
            RunCommand(std::string(env) +
                       "build/bin/tvrk --plugins build/plugins run examples/kalidor/fabric.psd --unique "
                       "'Tvrk Cv Kalidor' --params examples/kalidor/msep.json --save-created out");
        ASSERT_EQ(text.status, 0) << text.err;
        EXPECT_EQ(text.out, "saved out/S-fabric.psd\nresult: 0\n") << env;
        EXPECT_EQ(text.err, "") << env;
        const RunOutcome json =
            RunCommand(std::string(env) +
                       "build/bin/tvrk --plugins build/plugins run examples/kalidor/fabric.psd --unique "
                       "'Tvrk Cv Kalidor' --params examples/kalidor/mcol.json --save-created out --json");
        ASSERT_EQ(json.status, 0) << json.err;
        const Object::Ptr report = Poco::JSON::Parser().parse(json.out).extract<Object::Ptr>();
        EXPECT_EQ(report->getArray("saved")->getElement<std::string>(0), "out/C-fabric.psd");
        EXPECT_EQ(json.err, "") << env;
    }
}

// On a terminal the run shows how far it is on one line of stderr, rewritten in place
// (percent and step) and wiped before the report, with and without a display; `script`
// gives the program its terminal, and its transcript is what the person sees.
TEST_F(EndToEnd, ARunOnATerminalShowsItsProgressOnOneLine)
{
    for (const char* env : {"", "env -u DISPLAY "}) {
        SCOPED_TRACE(*env ? "without a display" : "with a display");
        const RunOutcome o =
            RunCommand(std::string("script -qec \"") + env +
                       "build/bin/tvrk --plugins build/plugins run examples/kalidor/fabric.psd "
                       "--unique 'Tvrk Cv Kalidor' --params examples/kalidor/msep.json "
                       "--save-created out\" /dev/null");
        ASSERT_EQ(o.status, 0) << o.out << o.err;
        const std::string& seen = o.out;
        const size_t report = seen.find("saved out/S-fabric.psd");
        ASSERT_NE(report, std::string::npos) << seen;
        for (const char* step : {"Filtrando...", "Escribiendo..."})
            EXPECT_NE(seen.find(std::string("% ") + step + "\x1b[K"), std::string::npos)
                << step << ": " << seen;
        EXPECT_NE(seen.find("\rtvrk: 100% "), std::string::npos) << seen;
        // Every progress line starts at the line's beginning and none is left standing: the
        // last one is wiped right before the report.
        const std::string before = seen.substr(0, report);
        EXPECT_EQ(before.find('\n'), std::string::npos) << "the progress took one line: " << before;
        EXPECT_EQ(before.substr(before.rfind('\r')), "\r\x1b[K") << before;
        EXPECT_EQ(seen.find("tvrk: ", report), std::string::npos) << "no progress after the report";
    }
}

} // namespace
