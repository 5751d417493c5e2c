// The plug-in through the tvrk program, as README shows it: listed with its event and
// unique string, and its command run headless on the example documents: the design's
// selection rectangle is kept and its colorations written back, merged with the local
// folder's, and a document without them keeps its image. Runs with a display (Xvfb): the
// run may make progress windows.
#include "tests/support/TvrkRunFixture.h"

#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"
#include "libs/color/NPromisedProfile.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/doc/ImageResourceBlock.h"
#include "plugins/colorations/tests/example/ColorationsExample.h"

#include <Poco/JSON/Parser.h>
#include <Poco/JSON/Stringifier.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Poco::JSON::Array;
using Poco::JSON::Object;

class ColorationsEndToEnd : public tvrk::test::TvrkRunFixture
{
protected:
    ColorationsEndToEnd() : TvrkRunFixture("colorations") {}
};

TEST_F(ColorationsEndToEnd, ListedWithItsEventAndUniqueString)
{
    ASSERT_EQ(Run("plugins --json"), 0) << err;
    const Array::Ptr list = Poco::JSON::Parser().parse(out).extract<Array::Ptr>();
    bool found = false;
    for (size_t i = 0; i < list->size(); ++i) {
        const Object::Ptr m = list->getObject(unsigned(i));
        if (m->getValue<std::string>("path").find("Cv_Colorations.8li") == std::string::npos)
            continue;
        found = true;
        EXPECT_EQ(m->getValue<std::string>("name"), "Cv Rodovarerov...");
        EXPECT_EQ(m->getValue<std::string>("category"), "Tvrk Coloration");
        EXPECT_EQ(m->getValue<std::string>("eventClass"), "Tvrk");
        EXPECT_EQ(m->getValue<std::string>("event"), "Rdvr");
        EXPECT_EQ(m->getValue<std::string>("unique"), "Tvrk Cv Rodovarerov");
        EXPECT_FALSE(m->getValue<bool>("persistent"));
    }
    EXPECT_TRUE(found) << out;
}

// The resources of a `tvrk info --json` report by "type#index", with their CRC-32.
std::map<std::string, std::string> Resources(const Object::Ptr& report)
{
    std::map<std::string, std::string> crcs;
    const Array::Ptr list = report->getArray("resources");
    for (size_t i = 0; i < list->size(); ++i) {
        const Object::Ptr r = list->getObject(unsigned(i));
        crcs[r->getValue<std::string>("type") + "#" + std::to_string(r->getValue<int>("index"))] =
            r->getValue<std::string>("crc32");
    }
    return crcs;
}

std::string Json(const Object::Ptr& report, const char* key)
{
    std::ostringstream text;
    Poco::JSON::Stringifier::stringify(report->get(key), text);
    return text.str();
}

TEST_F(ColorationsEndToEnd, TheCommandLeavesTheImageOfADocumentWithoutColorations)
{
    ASSERT_EQ(Run("info examples/example-motif.psd --json"), 0) << err;
    const Object::Ptr before = Poco::JSON::Parser().parse(out).extract<Object::Ptr>();
    ASSERT_EQ(
        Run("run examples/example-motif.psd --unique 'Tvrk Cv Rodovarerov' --dialog 2 --save out.psd", true),
        0)
        << out << err;
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out;
    ASSERT_EQ(Run("info out.psd --json"), 0) << err;
    const Object::Ptr after = Poco::JSON::Parser().parse(out).extract<Object::Ptr>();
    // The report names its file; the image and its description must be the same.
    for (const char* key :
         {"mode", "depth", "width", "height", "resolution", "profile", "layers", "channels"}) {
        if (before->has(key)) {
            EXPECT_EQ(Json(before, key), Json(after, key)) << key;
        }
    }
    // The resources it had are kept; the run adds an empty set, the information data and
    // the default rectangle.
    std::map<std::string, std::string> added = Resources(after);
    for (const auto& [name, crc] : Resources(before)) {
        EXPECT_EQ(added[name], crc) << name;
        added.erase(name);
    }
    std::vector<std::string> names;
    for (const auto& entry : added)
        names.push_back(entry.first);
    EXPECT_EQ(names, (std::vector<std::string>{"IDuD#1", "XCM #1", "cocf#1"}));
}

TEST_F(ColorationsEndToEnd, TheDesignsRectangleIsKeptAndItsColorationsWrittenBack)
{
    ASSERT_EQ(Run("info examples/colorations/design.psd --json"), 0) << err;
    const Object::Ptr before = Poco::JSON::Parser().parse(out).extract<Object::Ptr>();
    const std::map<std::string, std::string> original = Resources(before);
    const std::string xcm = "XCM #1", cocf = "cocf#1";
    ASSERT_EQ(original.count(xcm), 1u) << out;
    ASSERT_EQ(original.count(cocf), 1u) << out;
    std::filesystem::create_directories(dir / "out");
    ASSERT_EQ(Run("run examples/colorations/design.psd --unique 'Tvrk Cv Rodovarerov' --dialog 2 --save "
                  "out/design.psd",
                  true),
              0)
        << out << err;
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out;
    ASSERT_EQ(Run("info out/design.psd --json"), 0) << err;
    const Object::Ptr after = Poco::JSON::Parser().parse(out).extract<Object::Ptr>();
    std::map<std::string, std::string> written = Resources(after);
    // The colorations' items are rebuilt from the document's channels: the text changes,
    // the rectangle does not.
    EXPECT_EQ(written.count(xcm), 1u);
    EXPECT_EQ(written[cocf], original.at(cocf));
    for (const char* key : {"mode", "width", "height", "channels"})
        EXPECT_EQ(Json(before, key), Json(after, key)) << key;
}

// The main window under a display, answered as a script: Ok keeps the colorations and
// writes them back; the window's Cancel on a document nobody changed ends the command
// with -128 at once, without a question, and leaves the document as it was; so does a
// window the toolkit ends because nobody is there.
TEST_F(ColorationsEndToEnd, TheMainWindowEndsWithItsTwoAnswers)
{
    ASSERT_EQ(Run("info examples/colorations/design.psd --json"), 0) << err;
    const std::map<std::string, std::string> original =
        Resources(Poco::JSON::Parser().parse(out).extract<Object::Ptr>());
    const std::string xcm = "XCM #1";
    ASSERT_EQ(original.count(xcm), 1u) << out;
    std::filesystem::create_directories(dir / "out");
    struct Case
    {
        const char* answer;
        const char* result;
        bool rewritten;
    };
    for (const Case& c : {Case{"1", "result: 0", true}, Case{"2", "result: -128", false}}) {
        SCOPED_TRACE(c.answer);
        std::filesystem::remove(dir / "out/design.psd");
        Run(std::string("--answer 16000=") + c.answer +
                " run examples/colorations/design.psd --unique 'Tvrk Cv Rodovarerov' --dialog 1 --save "
                "out/design.psd",
            true);
        EXPECT_NE(err.find("dialog 16000 answered with item " + std::string(c.answer)), std::string::npos)
            << err;
        EXPECT_NE(out.find(c.result), std::string::npos) << out << err;
        EXPECT_EQ(err.find("guardar los cambios"), std::string::npos) << err;
        if (!std::filesystem::exists(dir / "out/design.psd")) {
            EXPECT_FALSE(c.rewritten) << "the kept colorations are saved";
            continue;
        }
        ASSERT_EQ(Run("info out/design.psd --json"), 0) << err;
        std::map<std::string, std::string> written =
            Resources(Poco::JSON::Parser().parse(out).extract<Object::Ptr>());
        ASSERT_EQ(written.count(xcm), 1u);
        // Written back, the items are rebuilt from the document's channels; discarded,
        // the stored text stays as it was.
        EXPECT_EQ(written[xcm] != original.at(xcm), c.rewritten);
    }
    // Nobody there to answer: the toolkit ends the window, which keeps nothing.
    std::filesystem::remove(dir / "out/design.psd");
    Run("--dialogs none run examples/colorations/design.psd --unique 'Tvrk Cv Rodovarerov' --dialog 1 --save "
        "out/design.psd",
        true);
    EXPECT_NE(out.find("result: -128"), std::string::npos) << out << err;
    if (std::filesystem::exists(dir / "out/design.psd")) {
        ASSERT_EQ(Run("info out/design.psd --json"), 0) << err;
        EXPECT_EQ(Resources(Poco::JSON::Parser().parse(out).extract<Object::Ptr>())[xcm], original.at(xcm));
    }
}

// The selection set-up button of the main window (item 11) opens "Selection adjustments":
// its Ok stores the guide preferences in the plug-in's preferences file, its Cancel
// stores nothing; the window's Ok then ends the command.
TEST_F(ColorationsEndToEnd, TheSelectionSetUpStoresTheGuidesOnlyOnOk)
{
    const std::filesystem::path prefs = dir / "config/Tavorin Software/Cv Rodovarerov.xprf";
    for (const char* answer : {"2", "1"}) {
        SCOPED_TRACE(answer);
        std::filesystem::remove(prefs);
        ASSERT_EQ(
            Run(std::string("--answer 16000=11 --answer 16010=") + answer +
                    " --answer 16000=1 run examples/colorations/design.psd --unique 'Tvrk Cv Rodovarerov' "
                    "--dialog 1",
                true),
            0)
            << err;
        EXPECT_NE(err.find("dialog 16010 answered with item " + std::string(answer)), std::string::npos)
            << err;
        std::ifstream in(prefs);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(text.find("<Guides>") != std::string::npos, std::string(answer) == "1") << text;
    }
}

// The coloration list's play button (item 8) opens the multicoloration page set-up; its
// Ok stores the three groups of the sheet in the preferences and one 'mccf' record of
// 1466 bytes in the document, its Cancel neither; the window's Ok then saves the design.
TEST_F(ColorationsEndToEnd, TheSheetSetUpStoresItsRecordOnlyOnOk)
{
    const std::filesystem::path prefs = dir / "config/Tavorin Software/Cv Rodovarerov.xprf";
    for (const char* answer : {"2", "1"}) {
        SCOPED_TRACE(answer);
        const bool ok = std::string(answer) == "1";
        std::filesystem::remove(prefs);
        std::filesystem::remove(dir / "out.psd");
        ASSERT_EQ(
            Run(std::string("--answer 16000=8 --answer 16040=") + answer +
                    " --answer 16000=1 run examples/colorations/design.psd --unique 'Tvrk Cv Rodovarerov' "
                    "--dialog 1 --save out.psd",
                true),
            0)
            << err;
        EXPECT_NE(err.find("dialog 16040 answered with item " + std::string(answer)), std::string::npos)
            << err;
        ASSERT_EQ(Run("info out.psd --json"), 0) << err;
        const Object::Ptr report = Poco::JSON::Parser().parse(out).extract<Object::Ptr>();
        const Array::Ptr list = report->getArray("resources");
        std::vector<int> sheets;
        for (size_t i = 0; i < list->size(); ++i) {
            const Object::Ptr r = list->getObject(unsigned(i));
            if (r->getValue<std::string>("type") == "mccf")
                sheets.push_back(r->getValue<int>("size"));
        }
        EXPECT_EQ(sheets, ok ? std::vector<int>{1466} : std::vector<int>{}) << out;
        const std::string text = tvrk::test::SlurpFile(prefs);
        for (const char* group : {"<DocumentConfig>", "<ColorationsConfig>", "<ColorSamplesConfig>"})
            EXPECT_EQ(text.find(group) != std::string::npos, ok) << group << "\n" << text;
    }
}

// Make (item 42) with the stored output "Generate" runs on the set-up's 100 ms timer,
// which the answers' wait lets fire: a sheet of two cells of the design becomes a new
// document that --save-created writes, and both tvrk and ImageMagick read it.
TEST_F(ColorationsEndToEnd, MakeGeneratesTheSheetAsANewDocument)
{
    const std::filesystem::path prefs = dir / "config/Tavorin Software/Cv Rodovarerov.xprf";
    // A first run stores the sheet's settings; the grid then gets two columns.
    ASSERT_EQ(Run("--answer 16000=8 --answer 16040=1 --answer 16000=1 run examples/colorations/design.psd "
                  "--unique 'Tvrk Cv Rodovarerov' --dialog 1",
                  true),
              0)
        << err;
    std::string text = tvrk::test::SlurpFile(prefs);
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"<multicoloration>N", "<multicoloration>Y"},
          {"<samplesH>1<", "<samplesH>2<"}}) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << "\n" << text;
        text.replace(at, from.size(), to);
    }
    std::ofstream(prefs, std::ios::binary) << text;
    std::filesystem::create_directories(dir / "out");
    ASSERT_EQ(Run("--answer-wait 3000 --answer 16000=8 --answer 16040=42 --answer 16040=2 --answer 16000=1 "
                  "run examples/colorations/design.psd --unique 'Tvrk Cv Rodovarerov' --dialog 1 "
                  "--save-created out",
                  true),
              0)
        << err;
    EXPECT_NE(out.find("saved out/design_M.psd"), std::string::npos) << out << err;
    ASSERT_EQ(Run("info out/design_M.psd --json"), 0) << err;
    const Object::Ptr report = Poco::JSON::Parser().parse(out).extract<Object::Ptr>();
    EXPECT_GT(report->getValue<int>("width"), 0);
    EXPECT_GT(report->getValue<int>("height"), 0);
    const tvrk::test::RunOutcome identify = RunCommand("identify out/design_M.psd");
    EXPECT_EQ(identify.status, 0) << identify.err;
    EXPECT_NE(identify.out.find("PSD"), std::string::npos) << identify.out;
}

// The recorded run: the local folder's colorations merged with the design's, a local
// namesake of an embedded one kept under its suffixed name and saved as a file of its own,
// the embedded ones written back with the rectangle, and standard output holding only what
// tvrk itself answers.
TEST_F(ColorationsEndToEnd, TheRecordedRunMergesTheLocalFolderWithTheDesign)
{
    const std::filesystem::path local = dir / "home" / "Documents" / "Corvana" / "Rodovarerov" / "design";
    std::filesystem::create_directories(local);
    const std::vector<uint8_t> example = colorationstest::ExampleColorationsText();
    std::string text(example.begin(), example.end());
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"Invierno\"", "\"Otono\""},
                                   {"Location=\"Embeded\"", "Location=\"Local\""}})
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    {
        std::ofstream file(local / "Estaciones.XCM", std::ios::binary);
        file << text;
    }
    std::filesystem::create_directories(dir / "out");
    ASSERT_EQ(Run("run examples/colorations/design.psd --unique 'Tvrk Cv Rodovarerov' --params "
                  "examples/colorations/run.json --save out/design.psd",
                  true),
              0)
        << out << err;
    EXPECT_EQ(out.find("LC_"), std::string::npos) << out;
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out;
    const std::string runErrors = err;
    ASSERT_EQ(Run("info out/design.psd --json"), 0) << err;
    const Object::Ptr after = Poco::JSON::Parser().parse(out).extract<Object::Ptr>();
    const std::map<std::string, std::string> written = Resources(after);
    EXPECT_EQ(written.count("XCM #1"), 1u) << out;
    EXPECT_EQ(written.count("cocf#1"), 1u) << out;

    tvrk::host::Host host;
    const int32_t id = host.OpenDocument((dir / "out" / "design.psd").string());
    ASSERT_GT(id, 0);
    const auto* xcm = host.FindDocument(id)->doc->Resources().Find(FourCC("XCM "), 1);
    ASSERT_NE(xcm, nullptr);
    const std::vector<uint8_t> bytes = tvrk::host::ImageResourceBlock::PayloadOf(*xcm);
    const std::string merged(bytes.begin(), bytes.end());
    for (const char* name : {"\"Verano\"", "\"Invierno\""})
        EXPECT_NE(merged.find(name), std::string::npos) << name << "\n" << runErrors << merged;
    // The local ones stay in their folder, not in the document.
    for (const char* name : {"\"Otono\"", "\"Verano_Local\""})
        EXPECT_EQ(merged.find(name), std::string::npos) << name;
    EXPECT_TRUE(std::filesystem::is_regular_file(local / "Estaciones.XCM"));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(local))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Estaciones.XCM", "Verano_Local.XCM"}));
}

// The recorded change of every channel of the first coloration named name in the document's
// 'XCM ', by channel name ("<none>" for a value it lacks), and whether the channel's gradient
// still names the given profile.
struct ChannelChange
{
    std::string oldName, newName, method;
    bool namesProfile = false;
};

std::map<std::string, ChannelChange> ChannelChanges(const std::string& psd, const std::string& name,
                                                    const char* profile)
{
    std::map<std::string, ChannelChange> changes;
    tvrk::host::Host host;
    const int32_t id = host.OpenDocument(psd);
    if (id <= 0) {
        ADD_FAILURE() << psd;
        return changes;
    }
    const auto* xcm = host.FindDocument(id)->doc->Resources().Find(FourCC("XCM "), 1);
    if (xcm == nullptr) {
        ADD_FAILURE() << "no 'XCM ' in " << psd;
        return changes;
    }
    const std::vector<uint8_t> bytes = tvrk::host::ImageResourceBlock::PayloadOf(*xcm);
    NColorations set;
    EXPECT_EQ(set.LoadBuffer(reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size()),
                             NColorations::kLoadAll, nullptr, nullptr, 0),
              0);
    const auto text = [](NColorBaseXML& record, const char* key) {
        NString value;
        return record.GetString(key, value) ? value.GetUtf8() : std::string("<none>");
    };
    for (auto it = set.ColorationsBegin(); it != set.ColorationsEnd(); ++it) {
        if (text(**it, "Name") != name)
            continue;
        for (auto item = (*it)->ItemsBegin(); item != (*it)->ItemsEnd(); ++item) {
            const auto info = [&](const char* key) {
                NString value;
                int32_t kind = 0;
                return (*item)->GetColorLibData().GetInfo(NString(key), value, &kind) && kind == 19
                           ? value.GetUtf8()
                           : std::string("<none>");
            };
            NString named;
            (*item)->GetGradient().GetPromisedProfile().GetName(named);
            // Channel names are matched without what the host puts before them.
            std::string channel = text(**item, "ChannelName");
            if (channel.rfind("\xEF\xBB\xBF", 0) == 0)
                channel.erase(0, 3);
            changes[channel] = {info("__USR_CLR_ITM_OldProfileName"), info("__USR_CLR_ITM_NewProfileName"),
                                info("__USR_CLR_ITM_NewProfileMethod"), named.GetUtf8() == profile};
        }
        break;
    }
    return changes;
}

// A coloration whose channel names a profile this machine lacks: the channel profile dialog
// opens while the run loads it, and whether its Ok is pressed, the toolkit ends it without a
// user or the run has no window at all, the channel is converted to sRGB and its change
// recorded (the dialog has no Cancel and shows that conversion from its opening); stderr
// names the missing profile once.
TEST_F(ColorationsEndToEnd, AChannelInAProfileNotInstalledIsConvertedToSRGBAndRecorded)
{
    struct Case
    {
        const char* options;
        const char* dialog;
        bool display;
        const char* told;
    } cases[] = {
        {"--answer 16081=1 --answer 16000=1", "1", true, "dialog 16081 answered with item 1"},
        {"--dialogs none --answer 16000=1", "1", true,
         "dialog cancelled without a user: Coloration channel profile"},
        {"", "2", false, ""},
    };
    std::filesystem::create_directories(dir / "out");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::filesystem::remove(dir / "out/missing-profile.psd");
        ASSERT_EQ(
            Run(std::string(c.options) +
                    " run examples/colorations/missing-profile.psd --unique 'Tvrk Cv Rodovarerov' --dialog " +
                    c.dialog + " --save out/missing-profile.psd",
                c.display),
            0)
            << out << err;
        EXPECT_NE(out.find("result: 0"), std::string::npos) << out;
        EXPECT_NE(err.find(c.told), std::string::npos) << err;
        // The missing profile is told once, with its name, as the reason of the conversion.
        EXPECT_EQ(tvrk::test::CountOf(err, std::string("Profile '") +
                                               colorationstest::kMissingChannelProfile + "' not found"),
                  1u)
            << err;
        std::map<std::string, ChannelChange> changes = ChannelChanges(
            (dir / "out/missing-profile.psd").string(), "Primavera", colorationstest::kMissingChannelProfile);
        ASSERT_EQ(changes.count("Oro"), 1u);
        ASSERT_EQ(changes.count("Marino"), 1u);
        const ChannelChange& oro = changes["Oro"];
        EXPECT_EQ(oro.oldName, colorationstest::kMissingChannelProfile);
        EXPECT_EQ(oro.newName, "Generic sRGB Profile");
        EXPECT_EQ(oro.method, "Convert");
        EXPECT_FALSE(oro.namesProfile) << "converted, the channel no longer names the missing profile";
        // The other channel's own profile is installed: kept, and recorded as kept.
        EXPECT_EQ(changes["Marino"].method, "Assign");
        EXPECT_EQ(changes["Marino"].oldName, changes["Marino"].newName);
    }
}

TEST(ColorationsExample, TheBundledDesignIsTheWritersOwn)
{
    // A change of the colorations writer shows here first: the bundled 'XCM ' must be what
    // the writer makes of the example's colorations, else a run rewrites it.
    tvrk::host::Host host;
    const int32_t id = host.OpenDocument(TVRK_SOURCE_DIR "/examples/colorations/design.psd");
    ASSERT_GT(id, 0);
    const tvrk::host::Document& doc = *host.FindDocument(id)->doc;
    const auto* xcm = doc.Resources().Find(FourCC("XCM "), 1);
    const auto* cocf = doc.Resources().Find(FourCC("cocf"), 1);
    ASSERT_NE(xcm, nullptr);
    ASSERT_NE(cocf, nullptr);
    EXPECT_EQ(tvrk::host::ImageResourceBlock::PayloadOf(*xcm), colorationstest::ExampleColorationsText());
    SelectionRectangle read;
    const auto bytes = tvrk::host::ImageResourceBlock::PayloadOf(*cocf);
    ASSERT_TRUE(ReadSelectionRectangle(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read, colorationstest::ExampleSelectionRectangle());
    EXPECT_EQ(doc.Channels().size(), 6u);

    // So is the missing-profile example's, which still names the profile nobody has.
    const int32_t missing = host.OpenDocument(TVRK_SOURCE_DIR "/examples/colorations/missing-profile.psd");
    ASSERT_GT(missing, 0);
    const auto* named = host.FindDocument(missing)->doc->Resources().Find(FourCC("XCM "), 1);
    ASSERT_NE(named, nullptr);
    const std::vector<uint8_t> text = tvrk::host::ImageResourceBlock::PayloadOf(*named);
    EXPECT_EQ(text, colorationstest::MissingProfileColorationsText());
    EXPECT_NE(std::string(text.begin(), text.end()).find(colorationstest::kMissingChannelProfile),
              std::string::npos);
}

// A run on a machine without any display (a server, a script): no key can be held, no
// window made, and the run ends as it does with one.
TEST_F(ColorationsEndToEnd, WithoutAnyDisplayTheRecordedRunEndsAndWritesBack)
{
    std::filesystem::create_directories(dir / "out");
    ASSERT_EQ(Run("run examples/colorations/design.psd --unique 'Tvrk Cv Rodovarerov' --params "
                  "examples/colorations/run.json --save out/design.psd"),
              0)
        << out << err;
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out;
    ASSERT_EQ(Run("info out/design.psd --json"), 0) << err;
    const Object::Ptr after = Poco::JSON::Parser().parse(out).extract<Object::Ptr>();
    const std::map<std::string, std::string> written = Resources(after);
    EXPECT_EQ(written.count("XCM #1"), 1u) << out;
    EXPECT_EQ(written.count("cocf#1"), 1u) << out;
}

// With --verbose on a display the toolkit's own messages are lines on stderr as they come,
// not a message box left at the end of the run for a user who may not be there.
TEST_F(ColorationsEndToEnd, VerboseToolkitMessagesAreLinesOnStderr)
{
    std::filesystem::create_directories(dir / "out");
    ASSERT_EQ(Run("--verbose run examples/colorations/design.psd --unique 'Tvrk Cv Rodovarerov' --params "
                  "examples/colorations/run.json --save out/design.psd",
                  true),
              0)
        << out << err;
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out;
    EXPECT_EQ(out.find("toolkit"), std::string::npos) << out;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("toolkit") != std::string::npos) {
            EXPECT_EQ(line.rfind("tvrk: toolkit: ", 0), 0u) << line;
        }
    }
}

// The card button of the main window (item 20) opens "Templates" (16050) on the template
// the preferences name; Make (item 3) makes the card of the selected coloration as a new
// document, Ok closes the dialog and the window's Ok ends the command. The card is a
// document the command made (written by --save-created) with its envelopes' layer and the
// template's size.
TEST_F(ColorationsEndToEnd, TheCardDialogMakesTheCardOfTheSelectedColoration)
{
    namespace fs = std::filesystem;
    const fs::path prefs = dir / "config/Tavorin Software/Cv Rodovarerov.xprf";
    // A page of 1920 x 1440 points is a card of 4000 x 3000 pixels: its run is timed in
    // the log for reference.
    const fs::path large = dir / "large.crd";
    std::ofstream(large) << "<TITLE STRING=\"Large\" WIDTH=\"1920\" HEIGHT=\"1440\">\n"
                            "<FILTER TOP=\"10\" LEFT=\"10\" WIDTH=\"1900\" HEIGHT=\"1420\" INDEX=\"0\">\n";
    struct Case
    {
        fs::path card;
        int width, height;
    };
    // The bundled page: 300 x 200 points at the design's 150 pixels per inch.
    const Case cases[] = {{dir / "examples/colorations/cards.crd", 625, 417}, {large, 4000, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card.string());
        fs::create_directories(prefs.parent_path());
        std::ofstream(prefs) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Content>\n"
                             << "<Card><ExportConfig><cardPath>" << c.card.string()
                             << "</cardPath></ExportConfig></Card>\n"
                             << "<Coloration><ExportMode>Generate</ExportMode></Coloration>\n</Content>\n";
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(
            Run("--answer 16000=20 --answer 16050=3 --answer 16050=1 --answer 16000=1 --answer-wait 3000 "
                "run examples/colorations/cards.psd --unique 'Tvrk Cv Rodovarerov' --dialog 1 "
                "--save-created out",
                true),
            0)
            << out << err;
        std::cerr << "the run of a " << c.width << " x " << c.height << " card took "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                           started)
                         .count()
                  << " ms (with the 3000 ms each answered dialog runs)\n";
        EXPECT_NE(err.find("dialog 16050 answered with item 3"), std::string::npos) << err;
        const fs::path made = dir / "out/cards_Verano.psd";
        ASSERT_TRUE(fs::is_regular_file(made)) << out << err;
        ASSERT_EQ(Run("info " + made.string() + " --json"), 0) << err;
        const Object::Ptr report = Poco::JSON::Parser().parse(out).extract<Object::Ptr>();
        EXPECT_EQ(report->getValue<int>("width"), c.width) << out;
        EXPECT_EQ(report->getValue<int>("height"), c.height) << out;
        EXPECT_EQ(report->getArray("layers")->size(), 2u) << out;
    }
}

// "SaveToDisk" as the export mode: Make asks for a folder and saves each card there as
// ".psd", closing it. The run's folder chooser returns the folder given by
// --folder-answer; without one it is cancelled and nothing is made or saved.
TEST_F(ColorationsEndToEnd, ACardSavedToDiskGoesIntoTheChosenFolder)
{
    namespace fs = std::filesystem;
    const fs::path prefs = dir / "config/Tavorin Software/Cv Rodovarerov.xprf";
    const fs::path folder = dir / "tarjetas guardadas";
    struct Case
    {
        const char* option;
        bool saved;
    };
    const Case cases[] = {{"--folder-answer 'tarjetas guardadas' ", true}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        fs::create_directories(prefs.parent_path());
        std::ofstream(prefs) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Content>\n"
                             << "<Card><ExportConfig><cardPath>"
                             << (dir / "examples/colorations/cards.crd").string()
                             << "</cardPath></ExportConfig></Card>\n"
                             << "<Coloration><ExportMode>SaveToDisk</ExportMode></Coloration>\n</Content>\n";
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        ASSERT_EQ(
            Run(std::string(c.option) +
                    "--answer 16000=20 --answer 16050=3 --answer 16050=1 --answer 16000=1 "
                    "--answer-wait 3000 run examples/colorations/cards.psd --unique 'Tvrk Cv Rodovarerov' "
                    "--dialog 1 --save-created out",
                true),
            0)
            << out << err;
        EXPECT_NE(err.find("dialog 16050 answered with item 3"), std::string::npos) << err;
        // A card saved to disk is closed: the run leaves no made document behind.
        EXPECT_TRUE(fs::is_empty(dir / "out")) << out << err;
        const fs::path card = folder / "cards_Verano.psd";
        if (!c.saved) {
            EXPECT_TRUE(fs::is_empty(folder)) << err;
            EXPECT_NE(err.find("dialog cancelled without a user"), std::string::npos) << err;
            continue;
        }
        EXPECT_NE(err.find("folder dialog answered without a user: " + folder.string()), std::string::npos)
            << err;
        ASSERT_TRUE(fs::is_regular_file(card)) << out << err;
        ASSERT_EQ(Run("info '" + card.string() + "' --json"), 0) << err;
        const Object::Ptr report = Poco::JSON::Parser().parse(out).extract<Object::Ptr>();
        EXPECT_EQ(report->getValue<int>("width"), 625) << out;
        EXPECT_EQ(report->getValue<int>("height"), 417) << out;
        EXPECT_EQ(report->getArray("layers")->size(), 2u) << out;
        // The chosen folder is where the next run's chooser starts.
        EXPECT_NE(tvrk::test::SlurpFile(prefs).find(folder.string()), std::string::npos)
            << tvrk::test::SlurpFile(prefs);
    }
}

// A RIP setting as the export mode: Make hands the card to the setting as a job package
// and starts the RIP monitor found beside the plug-in ("jovRipEngine/jovRipMonitor"), here
// a script in its place that writes down the one argument it is given. The setting's
// "$JobsFolder" takes the job without a dialog; the package is written in the private
// temporary folder and the monitor's output goes beside the job path.
TEST_F(ColorationsEndToEnd, ACardJobThroughARipSettingStartsTheMonitorWithThePackage)
{
    namespace fs = std::filesystem;
    // The plug-ins of the build, with a monitor double in the folder beside them.
    const fs::path plugins = dir / "plugins";
    fs::create_directories(plugins / "jovRipEngine");
    for (const fs::directory_entry& entry : fs::directory_iterator(dir / "build/plugins"))
        if (entry.path().filename() != "jovRipEngine")
            fs::create_symlink(entry.path(), plugins / entry.path().filename());
    const fs::path monitor = plugins / "jovRipEngine/jovRipMonitor";
    const fs::path heard = dir / "monitor-argv.txt";
    std::ofstream(monitor) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                           << heard.string() << ".part' && mv '" << heard.string() << ".part' '"
                           << heard.string() << "'\n";
    fs::permissions(monitor, fs::perms::owner_all);
    const fs::path jobs = dir / "jobs";
    const fs::path hostSettings = dir / "home/Public/Tavorin Software/TvrkLocalHostRipSetting.xml";
    fs::create_directories(hostSettings.parent_path());
    std::ofstream(hostSettings) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HostSettings><PrintScheme "
                                   "Name=\"Local settings\"><JobSettings><ProcessingOptions>"
                                   "<RunEngine>yes</RunEngine><CopySource>yes</CopySource>"
                                   "<CreateXJB>yes</CreateXJB><OutputFormat>tif</OutputFormat>"
                                   "</ProcessingOptions><WorkingPaths><Path var=\"$JobsFolder\" URL=\""
                                << jobs.string()
                                << "\"/></WorkingPaths></JobSettings></PrintScheme></HostSettings>\n";
    const fs::path prefs = dir / "config/Tavorin Software/Cv Rodovarerov.xprf";
    fs::create_directories(prefs.parent_path());
    std::ofstream(prefs)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Content><Card><ExportConfig><cardPath>"
        << (dir / "examples/colorations/cards.crd").string()
        << "</cardPath></ExportConfig></Card><Coloration><ExportMode>Local settings</ExportMode>"
           "</Coloration></Content>\n";
    fs::copy_file(dir / "examples/colorations/cards.psd", dir / "cards.psd");
    ASSERT_EQ(RunCommand("build/bin/tvrk --plugins " + tvrk::test::ShellQuoted(plugins.string()) +
                         " --answer 16000=20 --answer 16050=3 --answer 16050=1 --answer 16000=1 "
                         "--answer-wait 3000 run cards.psd --unique 'Tvrk Cv Rodovarerov' --dialog 1")
                  .status,
              0)
        << out << err;
    EXPECT_NE(err.find("dialog 16050 answered with item 3"), std::string::npos) << err;
    // The monitor is started detached: its note may come after the command ends.
    for (int k = 0; k < 200 && !fs::exists(heard); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(heard)) << out << err;
    std::istringstream lines(tvrk::test::SlurpFile(heard));
    std::vector<std::string> argv;
    for (std::string line; std::getline(lines, line);)
        argv.push_back(line);
    ASSERT_EQ(argv.size(), 1u) << "one argument, whatever the paths hold";
    std::vector<std::string> parts;
    std::istringstream fields(argv[0]);
    for (std::string field; std::getline(fields, field, '|');)
        parts.push_back(field);
    ASSERT_EQ(parts.size(), 5u) << argv[0];
    EXPECT_EQ(parts[1], "-o");
    EXPECT_EQ(parts[2], (jobs / "cards_Verano.tif").string());
    EXPECT_EQ(parts[3], "-f");
    EXPECT_EQ(parts[4], "d");
    const fs::path package(parts[0]);
    EXPECT_EQ(package.filename().string().rfind("cards_Verano_", 0), 0u) << parts[0];
    EXPECT_TRUE(fs::exists(package) || fs::exists(package.string() + ".xjb")) << parts[0];
    EXPECT_EQ(package.string().find(dir.string() + "/jobs"), std::string::npos)
        << "the package is built in the private temporary folder, not beside the job";
}

// The library printout as README gives it: the first library view's printout button
// (item 55 of the main window) opens "Color printouts" on the bundled library, Make
// (item 56) runs on its timer, Cancel closes the printout without writing its settings,
// and the main window ends with Ok; the page document is written by --save-created. The
// library is a copy in the test's folder (opening it writes its lock file beside it).
TEST_F(ColorationsEndToEnd, ThePrintoutButtonMakesTheLibrarysPage)
{
    namespace fs = std::filesystem;
    const fs::path prefs = dir / "config/Tavorin Software/Cv Rodovarerov.xprf";
    fs::create_directories(prefs.parent_path());
    fs::create_directories(dir / "libraries");
    fs::create_directories(dir / "out");
    const fs::path library = dir / "libraries/Muestras.vdb";
    fs::copy_file(dir / "examples/colorations/Muestras.vdb", library);
    std::ofstream(prefs) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Content>\n<ColorLib><Library>"
                         << "<FilePath><ID0>" << library.string() << "</ID0></FilePath>"
                         << "<Selected><ID0>0</ID0></Selected>"
                         << "<ExportSamples><saveToDisk>no</saveToDisk></ExportSamples>"
                         << "</Library></ColorLib>\n</Content>\n";
    ASSERT_EQ(Run("--answer-wait 3000 --answer 16000=55 --answer 16030=56 --answer 16030=2 --answer 16000=1 "
                  "run examples/colorations/design.psd --unique 'Tvrk Cv Rodovarerov' --dialog 1 "
                  "--save-created out",
                  true),
              0)
        << out << err;
    EXPECT_NE(err.find("dialog 16030 answered with item 56"), std::string::npos) << err;
    // 30 colours fit one A3 page at 300 pixels per inch.
    const fs::path page = dir / "out/Muestras_1.psd";
    ASSERT_TRUE(fs::is_regular_file(page)) << out << err;
    EXPECT_FALSE(fs::exists(dir / "out/Muestras_2.psd"));
    ASSERT_EQ(Run("info " + page.string() + " --json"), 0) << err;
    const Object::Ptr report = Poco::JSON::Parser().parse(out).extract<Object::Ptr>();
    EXPECT_EQ(report->getValue<int>("width"), 3508) << out;
    EXPECT_EQ(report->getValue<int>("height"), 4961) << out;
    EXPECT_EQ(report->getValue<std::string>("mode"), "rgb") << out;
    EXPECT_EQ(report->getValue<double>("resolution"), 300) << out;
    // ImageMagick reads it too; the first cell of the second column is the library's
    // "Musgo", the second cell of the first its "Negro".
    ASSERT_EQ(RunCommand("identify -format '%w %h %z' out/Muestras_1.psd").status, 0) << err;
    EXPECT_EQ(out, "3508 4961 8");
    ASSERT_EQ(
        RunCommand("identify -format '%[pixel:p{700,50}] %[pixel:p{50,400}]' 'out/Muestras_1.psd[0]'").status,
        0)
        << err;
    EXPECT_EQ(out, "srgb(80,100,50) srgb(20,20,22)");
    // Cancel wrote no printout setting.
    EXPECT_EQ(tvrk::test::SlurpFile(prefs).find("<scale>"), std::string::npos);
}

// The main window as a designer meets it, opened by tvrk on the bundled design: the preview
// shows the design through the current coloration (Verano) over the document's light
// ground: Oro's gold band across the top, Marino's blue down the left, Grana's crimson
// square in the middle. The left column's buttons show their pictures, and the chips of
// the document's red, green and blue channels show the colours those channels print in.
TEST_F(ColorationsEndToEnd, TheWindowShowsTheDesignInTheCurrentColorationsInksItsButtonsAndChips)
{
    using tvrk::test::ScreenImage;
    const auto R = [](uint32_t p) { return ScreenImage::Red(p); };
    const auto G = [](uint32_t p) { return ScreenImage::Green(p); };
    const auto B = [](uint32_t p) { return ScreenImage::Blue(p); };
    const std::function<bool(uint32_t)> gold = [&](uint32_t p) {
        return R(p) > 150 && G(p) > 110 && B(p) < 60 && R(p) > B(p) + 100;
    };
    const std::function<bool(uint32_t)> navy = [&](uint32_t p) {
        return B(p) > R(p) + 25 && B(p) > G(p) + 15;
    };
    const std::function<bool(uint32_t)> crimson = [&](uint32_t p) {
        return R(p) > G(p) + 60 && R(p) > B(p) + 50;
    };
    // The preview: right of the left column, left of the channel column and the library.
    const auto inPreview = [](const ScreenImage& s, const std::function<bool(uint32_t)>& test) {
        return s.Count(160, 0, s.width - 300, s.height - 150, test);
    };
    ScreenImage screen;
    const bool drawn = ScreenOfWindow(
        "run examples/colorations/design.psd --unique 'Tvrk Cv Rodovarerov' --dialog 1",
        [&](const ScreenImage& s) { return inPreview(s, gold) > 300; }, screen);
    ASSERT_TRUE(drawn) << "the preview never showed Oro's gold; " << err;
    EXPECT_GT(inPreview(screen, navy), 50);
    EXPECT_GT(inPreview(screen, crimson), 100);

    // The buttons under the list and under the read-out: the face and the sign of the dark
    // panel's pictures (a fresh user's panel is dark) in the left column.
    const auto near = [](uint32_t p, uint32_t colour) {
        for (int shift : {16, 8, 0})
            if (std::abs(int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 3)
                return false;
        return true;
    };
    constexpr int kColumn = 136;
    EXPECT_GT(screen.Count(0, 0, kColumn, screen.height, [&](uint32_t p) { return near(p, 0x5a6068); }),
              8 * 200)
        << "eight button faces";
    EXPECT_GT(screen.Count(0, 0, kColumn, screen.height, [&](uint32_t p) { return near(p, 0xe2e6ea); }), 100)
        << "their signs";
    // The chips of Red, Green and Blue (in the channel column and in the list's rows): the
    // inks each of them multiplies the design with, cyan, magenta and yellow, none white.
    const auto full = [](int v) { return v > 215; };
    const auto none = [](int v) { return v < 40; };
    const std::function<bool(uint32_t)> chips[3] = {
        [&](uint32_t p) { return none(R(p)) && full(G(p)) && full(B(p)); },
        [&](uint32_t p) { return full(R(p)) && none(G(p)) && full(B(p)); },
        [&](uint32_t p) { return full(R(p)) && full(G(p)) && none(B(p)); },
    };
    for (int k = 0; k < 3; ++k)
        EXPECT_GT(screen.Count(0, 0, screen.width, screen.height, chips[k]), 100)
            << "the chip of channel " << k;
    // The swatch left of the colour read-out shows the colour read, white ("R: 255  G: 255
    // B: 255") until the eyedropper reads another: its inside below the list's buttons.
    const std::function<bool(uint32_t)> white = [&](uint32_t p) {
        return R(p) == 255 && G(p) == 255 && B(p) == 255;
    };
    EXPECT_GT(screen.Count(0, screen.height / 2, 24, screen.height, white), 200) << "the swatch's white";
}

} // namespace
