// The trapping command end to end: the tvrk program loads the module from build/plugins
// and runs it on documents written by the example's maker (and by tvrk new), as README
// shows. What a run did is read back with tvrk info: the channels' CRCs against the
// planes trapped by hand, and the resources 'HtSc' and 'Trap'. Alerts are answered by
// tvrk (--dialogs none); the main dialog's closing items by its --answer.
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/host/modules/PluginModule.h"
#include "platform/host/toolkit/HeadlessDialogHook.h"
#include "plugins/saltrix/tests/TwoInksExample.h"
#include "tests/support/TvrkRunFixture.h"

#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Poco::JSON::Array;
using Poco::JSON::Object;

using tvrk::test::RunOutcome;
using tvrk::test::SlurpFile;

std::string Hex8(uint32_t value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

std::string PlaneCrc(int32_t channel, bool trapped)
{
    const std::vector<uint8_t> plane = saltrixtest::Plane(channel, trapped);
    return Hex8(uint32_t(crc32(crc32(0L, Z_NULL, 0), plane.data(), uInt(plane.size()))));
}

// What tvrk info tells of a document: channel CRCs and resources (type as stored, CRC).
struct Report
{
    std::vector<std::string> channels;
    std::vector<std::pair<std::string, std::string>> resources;
    int htscSize = -1;

    bool Has(const std::string& stored) const
    {
        for (const auto& [type, crc] : resources)
            if (type == stored)
                return true;
        return false;
    }
    std::string Crc(const std::string& stored) const
    {
        for (const auto& [type, crc] : resources)
            if (type == stored)
                return crc;
        return {};
    }
};

// A saved document's channel, row after row.
std::vector<uint8_t> SavedPlane(const fs::path& path, size_t channel)
{
    tvrk::host::Host host;
    const int32_t id = host.OpenDocument(path.string());
    const auto& channels = host.FindDocument(id)->doc->Channels();
    std::vector<uint8_t> plane(size_t(saltrixtest::kWidth) * saltrixtest::kHeight);
    if (channel >= channels.size())
        return {};
    for (int32_t y = 0; y < saltrixtest::kHeight; ++y)
        channels[channel].plane.ReadRow(y, 0, saltrixtest::kWidth,
                                        plane.data() + size_t(y) * saltrixtest::kWidth);
    return plane;
}

// The runs' per-user files stay inside the test's folder.
class SaltrixEndToEnd : public tvrk::test::TvrkRunFixture
{
protected:
    SaltrixEndToEnd() : TvrkRunFixture("saltrix") {}

    // The trapping command on a document, saved to out.psd.
    RunOutcome Trap(const std::string& doc, const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args = {"build/bin/tvrk", "--plugins", "build/plugins", "--dialogs", "none"};
        args.insert(args.end(), extra.begin(), extra.end());
        for (const char* a : {"run", doc.c_str(), "--unique", "Tvrk Cv Saltrix", "--save", "out.psd"})
            args.push_back(a);
        return RunWords(args);
    }
    void Make(const std::string& path, const std::vector<std::string>& options)
    {
        std::vector<std::string> args = {MAKE_TWO_INKS, path};
        args.insert(args.end(), options.begin(), options.end());
        const RunOutcome o = RunWords(args);
        ASSERT_EQ(o.status, 0) << o.err;
    }
    Report Info(const std::string& path)
    {
        const RunOutcome o = RunWords({"build/bin/tvrk", "info", path, "--json"});
        EXPECT_EQ(o.status, 0) << o.err;
        Report r;
        if (o.status != 0)
            return r;
        const Object::Ptr info = Poco::JSON::Parser().parse(o.out).extract<Object::Ptr>();
        const Array::Ptr channels = info->getArray("channels");
        for (size_t i = 0; i < channels->size(); ++i)
            r.channels.push_back(channels->getObject(unsigned(i))->getValue<std::string>("crc32"));
        const Array::Ptr resources = info->getArray("resources");
        for (size_t i = 0; i < resources->size(); ++i) {
            const Object::Ptr res = resources->getObject(unsigned(i));
            r.resources.emplace_back(res->getValue<std::string>("type"), res->getValue<std::string>("crc32"));
            if (r.resources.back().first == "HtSc")
                r.htscSize = res->getValue<int>("size");
        }
        return r;
    }
};

// The command lines of the plug-in README's section "Trapping command" (its indented
// lines), in order.
std::vector<std::string> TrappingCommandLines()
{
    std::ifstream in(TVRK_SOURCE_DIR "/plugins/saltrix/README.md");
    std::vector<std::string> commands;
    bool inSection = false;
    size_t level = 0; // of the section's heading: one of the same level or above ends it
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#", 0) == 0) {
            const size_t hashes = line.find_first_not_of('#');
            if (line.substr(hashes) == " Trapping command") {
                inSection = true;
                level = hashes;
            } else if (hashes <= level) {
                inSection = false;
            }
        } else if (inSection && line.rfind("    ", 0) == 0)
            commands.push_back(line.substr(4));
    }
    return commands;
}

// The documented route, as written: the bundled example's Cyan gains the column under
// Magenta's edge, Magenta and the stored set stay, and the example is what its maker writes.
TEST_F(SaltrixEndToEnd, TheDocumentedRouteTrapsTheBundledExample)
{
    ASSERT_NO_FATAL_FAILURE(Make("made.psd", {}));
    EXPECT_EQ(SlurpFile(dir / "made.psd"), SlurpFile(TVRK_SOURCE_DIR "/examples/saltrix/two-inks.psd"))
        << "the bundled example is the maker's";
    const std::string before = SlurpFile(TVRK_SOURCE_DIR "/examples/saltrix/two-inks.psd");

    const std::vector<std::string> commands = TrappingCommandLines();
    ASSERT_EQ(commands.size(), 4u);
    ASSERT_EQ(RunCommand(commands[0]).status, 0);
    const RunOutcome run = RunCommand(commands[1]);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("result: 0"), std::string::npos) << run.out;
    const RunOutcome shown = RunCommand(commands[2]);
    ASSERT_EQ(shown.status, 0) << shown.err;

    const Report example = Info("examples/saltrix/two-inks.psd");
    const Report out = Info("out/two-inks.psd");
    ASSERT_EQ(example.channels, (std::vector<std::string>{PlaneCrc(0, false), PlaneCrc(1, false)}));
    EXPECT_EQ(out.channels, (std::vector<std::string>{PlaneCrc(0, true), PlaneCrc(1, false)}));
    EXPECT_EQ(SavedPlane(dir / "out/two-inks.psd", 0), saltrixtest::Plane(0, true));
    EXPECT_EQ(SavedPlane(dir / "out/two-inks.psd", 1), saltrixtest::Plane(1, false));
    EXPECT_EQ(out.Crc("HtSc"), example.Crc("HtSc")) << "the stored set is left as it was";
    EXPECT_FALSE(out.Has("Trap"));
    EXPECT_EQ(SlurpFile(TVRK_SOURCE_DIR "/examples/saltrix/two-inks.psd"), before)
        << "the example is left as it was";

    // With the main dialog, answered OK: the set is stored, no channel changes.
    const RunOutcome ok = RunCommand(commands[3]);
    ASSERT_EQ(ok.status, 0) << ok.out << ok.err;
    EXPECT_NE(ok.err.find("dialog 16000 answered with item 1"), std::string::npos) << ok.err;
    const Report kept = Info("out/two-inks-ok.psd");
    EXPECT_EQ(kept.channels, example.channels);
    EXPECT_TRUE(kept.Has("HtSc"));
}

// Documents the command does not work on: a message, result 0 and nothing changed; a
// repeat origin other than (0, 0): its message and a cancel.
TEST_F(SaltrixEndToEnd, DocumentsItRefuses)
{
    ASSERT_EQ(
        RunWords({"build/bin/tvrk", "new", "rgb.psd", "--mode", "rgb", "--depth", "8", "--size", "16x8"})
            .status,
        0);
    ASSERT_NO_FATAL_FAILURE(Make("deep.psd", {"--depth", "16"}));
    ASSERT_NO_FATAL_FAILURE(Make("one.psd", {"--channels", "1"}));
    ASSERT_NO_FATAL_FAILURE(Make("origin.psd", {"--origin", "10,0"}));
    const struct
    {
        const char* doc;
        const char* message;
        int status;
        const char* result;
    } cases[] = {
        {"rgb.psd", "only works with multichannel images", 0, "result: 0"},
        {"deep.psd", "only works with images of 8 bits per channel", 0, "result: 0"},
        {"one.psd", "needs a document with at least two channels", 0, "result: 0"},
        {"origin.psd", "repeat origin of the document must be 0, 0", 3, "result: -128"},
    };
    for (const auto& c : cases) {
        fs::remove(dir / "out.psd");
        const RunOutcome run = Trap(c.doc);
        EXPECT_EQ(run.status, c.status) << c.doc << run.out << run.err;
        EXPECT_NE(run.out.find(c.result), std::string::npos) << c.doc << run.out;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.doc << run.err;
        if (fs::exists(dir / "out.psd")) {
            const Report in = Info(c.doc), out = Info("out.psd");
            EXPECT_EQ(out.channels, in.channels) << c.doc;
            EXPECT_EQ(out.resources, in.resources) << c.doc;
        }
    }
}

// A stored set that does not read: the run without the dialog traps with a set built
// from the channels (no traps: every size 0) and leaves the stored bytes alone; so does a
// run whose host names working profiles nobody has.
TEST_F(SaltrixEndToEnd, AnUnreadableSetIsRebuiltAndLeftStored)
{
    ASSERT_NO_FATAL_FAILURE(Make("bad.psd", {"--unreadable-set"}));
    std::ofstream(dir / "settings.json") << R"({"workingRGB": "No Such RGB", "workingCMYK": "No Such CMYK"})";
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, std::vector<std::string>{"--settings", "settings.json"}}) {
        const RunOutcome run = Trap("bad.psd", extra);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const Report in = Info("bad.psd"), out = Info("out.psd");
        EXPECT_EQ(out.channels, (std::vector<std::string>{PlaneCrc(0, false), PlaneCrc(1, false)}));
        EXPECT_EQ(out.Crc("HtSc"), in.Crc("HtSc"));
    }
}

// A stored set of a later version is not rebuilt like a damaged one (OK would store the
// rebuilt set over it): the command ends with an error naming the version, on stderr
// (the alert, and the reason once), before anything is trapped or saved, and the
// document keeps its set.
TEST_F(SaltrixEndToEnd, ASetOfALaterVersionEndsTheCommand)
{
    ASSERT_NO_FATAL_FAILURE(Make("later.psd", {"--later-set"}));
    const std::string before = SlurpFile(dir / "later.psd");
    const RunOutcome run = Trap("later.psd");
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("result: -30914"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("stored in the document is of a later version (0x00020000)"), std::string::npos)
        << run.err;
    EXPECT_EQ(tvrk::test::CountOf(run.err, "version 0x00020000, which this version cannot read"), 1u)
        << run.err;
    EXPECT_FALSE(fs::exists(dir / "out.psd"));
    EXPECT_EQ(SlurpFile(dir / "later.psd"), before);
}

// The main dialog's closing items. OK on a document without a set stores a default set
// of two items of one element (4120 bytes) and writes no channel; Make removes every
// 'Trap', writes the trapped channels and leaves 'HtSc'; Cancel changes nothing.
TEST_F(SaltrixEndToEnd, TheMainDialogsClosingItems)
{
    ASSERT_NO_FATAL_FAILURE(Make("plain.psd", {"--no-set"}));
    ASSERT_NO_FATAL_FAILURE(Make("traps.psd", {"--trap"}));
    const Report plain = Info("plain.psd"), traps = Info("traps.psd");
    ASSERT_TRUE(traps.Has("Trap"));

    const auto withDialog = [this](const std::string& doc, const char* answer) {
        fs::remove(dir / "out.psd");
        return RunWords({"build/bin/tvrk", "--plugins", "build/plugins", "--dialogs", "none", "--answer",
                         answer, "run", doc, "--unique", "Tvrk Cv Saltrix", "--dialog", "1", "--save",
                         "out.psd"});
    };

    RunOutcome run = withDialog("plain.psd", "16000=1");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("dialog 16000 answered with item 1"), std::string::npos) << run.err;
    Report out = Info("out.psd");
    EXPECT_EQ(out.htscSize, 4120);
    EXPECT_EQ(out.channels, plain.channels);

    run = withDialog("traps.psd", "16000=14");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    out = Info("out.psd");
    EXPECT_FALSE(out.Has("Trap"));
    EXPECT_EQ(out.Crc("HtSc"), traps.Crc("HtSc"));
    EXPECT_EQ(out.channels, (std::vector<std::string>{PlaneCrc(0, true), PlaneCrc(1, false)}));

    // Through the parameters dialog: Trapping... opens it, its OK keeps the set, then the
    // main dialog's OK stores it.
    fs::remove(dir / "out.psd");
    run = RunWords({"build/bin/tvrk", "--plugins", "build/plugins", "--dialogs", "none", "--answer",
                    "16000=19", "--answer", "16001=1", "--answer", "16000=1", "run", "traps.psd", "--unique",
                    "Tvrk Cv Saltrix", "--dialog", "1", "--save", "out.psd"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("dialog 16001 answered with item 1"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("dialog 16000 answered with item 1"), std::string::npos) << run.err;
    out = Info("out.psd");
    EXPECT_EQ(out.channels, traps.channels);
    EXPECT_TRUE(out.Has("HtSc"));
    EXPECT_TRUE(out.Has("Trap")) << "OK removes no 'Trap'";

    run = withDialog("traps.psd", "16000=2");
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_NE(run.out.find("result: -128"), std::string::npos) << run.out;
    if (fs::exists(dir / "out.psd")) {
        out = Info("out.psd");
        EXPECT_EQ(out.channels, traps.channels);
        EXPECT_EQ(out.resources, traps.resources);
    }
    EXPECT_EQ(Info("traps.psd").channels, traps.channels);
}

// In process on the host: the trapped channels are written through the channel-pixels
// helper's 'Writ' with the information record's alpha mask ('CMAC': every channel of the
// multichannel document) and every other mask 0. A write the helper refuses is the
// command's result; after Make in the dialog it is also shown as text 16003 with the
// code, and a run without the dialog shows no box.
TEST_F(SaltrixEndToEnd, TrappedChannelsAreWrittenThroughTheAlphaMaskAndAFailedWriteIsShown)
{
    tvrk::host::Host host;
    for (const char* module : {"Pixlane.8bf", "Resova.8bf", "Cv_Saltrix.8li"})
        ASSERT_TRUE(host.Modules().LoadModule(TVRK_BUILD_DIR "/plugins/" + std::string(module))) << module;
    tvrk::host::PluginModule* saltrix = host.Modules().FindByUniqueString("Tvrk Cv Saltrix");
    ASSERT_NE(saltrix, nullptr);
    const auto isWrite = [](const psapi::ActionDescriptor& d) {
        const psapi::ActionValue* command = d.Find(FourCC("Cmd "));
        return command && command->enumValue == FourCC("Writ") && d.HasKey(FourCC("CMAC"));
    };
    // Writes refused by the helper when asked; the rest played by the loaded modules.
    bool refuseWrites = false;
    constexpr SPErr kRefused = -36;
    host.SetPluginEventPlayer([&](DescriptorEventID event, const psapi::ActionDescriptor* d, int32_t option,
                                  std::unique_ptr<psapi::ActionDescriptor>* result) -> std::optional<SPErr> {
        tvrk::host::PluginModule* m = host.Modules().FindByEvent(event);
        if (!m)
            return std::nullopt;
        if (refuseWrites && d && isWrite(*d))
            return kRefused;
        return host.Modules().Play(*m, d, option, result);
    });
    std::ostringstream told;
    tvrk::host::HeadlessDialogHook hook(told);
    hook.Register();
    const std::string failure = "An error occurred while making the trapped channels.";
    const struct
    {
        const char* name;
        bool refuse;
        int32_t dialog; // 1: the main dialog, closed with Make
        bool shown;     // text 16003
    } cases[] = {
        {"written", false, 2, false},
        {"refused after Make", true, 1, true},
        {"refused without the dialog", true, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        refuseWrites = c.refuse;
        told.str("");
        if (c.dialog == 1)
            hook.AddAnswers({{16000, 14}});
        const int32_t id = saltrixtest::MakeTwoInksDocument(host, {});
        host.SetTargetDocument(id);
        const size_t logged = host.EventLog().size();
        std::unique_ptr<psapi::ActionDescriptor> result;
        const SPErr played = host.Play(host.Modules().EventOf(*saltrix), nullptr, c.dialog, &result);
        std::vector<const psapi::ActionDescriptor*> writes;
        for (size_t i = logged; i < host.EventLog().size(); ++i)
            if (isWrite(host.EventLog()[i].descriptor))
                writes.push_back(&host.EventLog()[i].descriptor);
        ASSERT_EQ(writes.size(), 1u) << "one write of every trapped channel";
        const struct
        {
            DescriptorKeyID key;
            const char* name;
            int64_t mask;
        } masks[] = {{FourCC("CMAC"), "CMAC", 0b11}, {FourCC("CMCm"), "CMCm", 0}, {FourCC("CMLM"), "CMLM", 0},
                     {FourCC("CMTr"), "CMTr", 0},    {FourCC("CMMC"), "CMMC", 0}, {FourCC("CMMT"), "CMMT", 0},
                     {FourCC("CMSl"), "CMSl", 0}};
        for (const auto& m : masks) {
            const psapi::ActionValue* value = writes[0]->Find(m.key);
            ASSERT_NE(value, nullptr) << m.name;
            EXPECT_EQ(value->integer, m.mask) << m.name;
        }
        if (c.refuse) {
            EXPECT_NE(played, 0) << "the refusal is the command's result";
        } else {
            EXPECT_EQ(played, 0) << host.LastError();
        }
        const std::string shown = told.str();
        EXPECT_EQ(shown.find(failure) != std::string::npos, c.shown) << shown;
        if (c.shown) {
            EXPECT_NE(shown.find("Error " + std::to_string(played)), std::string::npos) << shown;
        }
        host.CloseDocument(id);
    }
    hook.Unregister();
}

// The trapping window as a user meets it: tvrk opens it on the bundled example, and the
// screen shows the repeated document in its two inks in the preview, and one row per
// channel wide enough for the channel's chip and name, the chip in the channel's ink.
TEST_F(SaltrixEndToEnd, TheWindowShowsTheInksAndAReadableRowPerChannel)
{
    using tvrk::test::ScreenImage;
    // The example's inks as the preview draws them: Cyan's blue, Magenta's pink.
    const auto cyan = [](uint32_t p) {
        return ScreenImage::Red(p) < 100 && ScreenImage::Green(p) > 110 && ScreenImage::Blue(p) > 170;
    };
    const auto magenta = [](uint32_t p) {
        return ScreenImage::Red(p) > 180 && ScreenImage::Green(p) < 100 && ScreenImage::Blue(p) > 100;
    };
    // The preview takes the window right of its left column.
    constexpr int kPreviewLeft = 320;
    ScreenImage screen;
    const bool drawn = ScreenOfWindow(
        "run examples/saltrix/two-inks.psd --unique 'Tvrk Cv Saltrix' --dialog 1",
        [&](const ScreenImage& s) {
            return s.Count(kPreviewLeft, 0, s.width, s.height, cyan) > 10000 &&
                   s.Count(kPreviewLeft, 0, s.width, s.height, magenta) > 10000;
        },
        screen);
    ASSERT_TRUE(drawn) << "the preview never showed both inks; " << err;

    // The rows: bands of the row colour across the list, each holding the channel's chip
    // (a solid square) and, right of it, the name's text.
    const uint32_t kRow = 0x303030;
    const auto other = [&](uint32_t p) { return p != kRow; };
    struct Band
    {
        int top, bottom, left, right;
    };
    std::vector<Band> bands;
    for (int y = 0; y < std::min(screen.height, 600); ++y) {
        int left = -1, right = -1, n = 0;
        for (int x = 0; x < kPreviewLeft; ++x)
            if (screen.At(x, y) == kRow) {
                left = left < 0 ? x : left;
                right = x + 1;
                ++n;
            }
        if (n < 100)
            continue;
        if (!bands.empty() && bands.back().bottom == y)
            ++bands.back().bottom;
        else
            bands.push_back({y, y + 1, left, right});
    }
    ASSERT_EQ(bands.size(), 2u) << "one row per channel";
    const std::function<bool(uint32_t)> inks[2] = {cyan, magenta};
    for (size_t row = 0; row < bands.size(); ++row) {
        const Band& b = bands[row];
        SCOPED_TRACE("the row at y " + std::to_string(b.top));
        EXPECT_GE(b.bottom - b.top, 16);
        EXPECT_GE(b.right - b.left, 150) << "the row is as wide as the list";
        // The chip: the first ten or more neighbouring columns mostly of another colour.
        int chipRight = -1;
        for (int x = b.left, solid = 0; x < b.right && chipRight < 0; ++x) {
            solid = screen.Count(x, b.top, x + 1, b.bottom, other) >= 12 ? solid + 1 : 0;
            if (solid >= 10 && screen.Count(x + 1, b.top, x + 2, b.bottom, other) < 12)
                chipRight = x;
        }
        ASSERT_GT(chipRight, b.left) << "the chip";
        // Cyan's chip is Cyan's blue, Magenta's its pink (not the paper's white).
        EXPECT_GT(screen.Count(b.left, b.top, chipRight + 1, b.bottom, inks[row]), 150)
            << "the chip's colour";
        EXPECT_GT(screen.Count(chipRight + 2, b.top, b.right, b.bottom, other), 15) << "the name";
    }
}

} // namespace
