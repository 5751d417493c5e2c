// The coverage command end to end through tvrk: the module is listed with its
// properties; a script's 'Exec' gets the XML report whose figures match a count made
// here over the document's planes, with the document unchanged; the command replayed
// without its dialog writes its report beside the document by the stored export mode;
// other script commands, documents without a file and documents it does not measure
// answer as they must; a script without a command shows the dialog.

#include "framework/cms/CStPrefFileXML.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "plugins/inkovar/tests/InkovarExample.h"
#include "tests/support/TvrkRunFixture.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Poco::JSON::Object;
using tvrk::host::Document;

void Write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string Params(const char* command)
{
    std::string keys;
    if (command)
        keys = std::string(R"({"key": "Cmd ", "type": "enum", "enumType": "TCmd", "value": ")") + command +
               "\"}";
    return R"({"format": "tvrk.descriptor", "version": 1, "keys": [)" + keys + "]}";
}

// The figures of one channel as the report writes them, counted here from the samples.
struct Figures
{
    std::string gray, coverage;
};

std::string Percent(double x)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", std::round(x * 100.0) / 100.0);
    return text;
}

std::vector<Figures> CountPlanes(const std::string& path)
{
    tvrk::host::Host host;
    const int32_t id = host.OpenDocument(path);
    const Document& doc = *host.FindDocument(id)->doc;
    std::vector<Figures> out;
    for (const auto& channel : doc.Channels()) {
        double sum = 0, inked = 0, n = 0;
        std::vector<uint8_t> row(size_t(doc.Width()));
        for (int32_t y = 0; y < doc.Height(); ++y) {
            channel.plane.ReadRow(y, 0, doc.Width(), row.data());
            for (uint8_t v : row) {
                sum += v;
                inked += v != 255;
                ++n;
            }
        }
        out.push_back({Percent(100.0 - (sum / n) * 100.0 / 255.0), Percent(inked * 100.0 / n)});
    }
    return out;
}

class InkovarEndToEnd : public tvrk::test::TvrkRunFixture
{
protected:
    InkovarEndToEnd() : TvrkRunFixture("inkovar") {}

    Object::Ptr Json(const fs::path& path)
    {
        Poco::JSON::Parser parser;
        return parser.parse(tvrk::test::SlurpFile(path)).extract<Object::Ptr>();
    }
    // The value of a key of a recorded result descriptor.
    std::string Key(const Object::Ptr& result, const std::string& key)
    {
        const auto keys = result->getArray("keys");
        for (size_t i = 0; keys && i < keys->size(); ++i) {
            const Object::Ptr k = keys->getObject(unsigned(i));
            if (k->getValue<std::string>("key") == key)
                return k->getValue<std::string>("value");
        }
        return "<none>";
    }
    std::string Make(const std::string& title, int16_t mode = Document::kCMYK, int32_t depth = 8)
    {
        tvrk::host::Host host;
        const int32_t id = inkovar::test::MakeExampleDocument(host, title, mode, depth);
        const std::string path = (dir / title).string();
        host.SaveDocument(id, path);
        return path;
    }
    void StoreExportMode(int32_t mode)
    {
        fs::create_directories(dir / "config/Tavorin Software");
        CStPrefFileXML file(NPath((dir / "config/Tavorin Software/Cv Inkovar.xprf").string()));
        ASSERT_TRUE(PrefSetLong("Interface.ExportMode", mode));
    }
    std::string Planes(const std::string& path)
    {
        EXPECT_EQ(Run("info '" + path + "' --json"), 0) << err;
        const size_t at = out.find("\"channels\"");
        return at == std::string::npos ? out : out.substr(at);
    }

    static constexpr const char* kRun = " --unique 'Tvrk Cv Inkovar' ";
};

TEST_F(InkovarEndToEnd, ListedWithItsProperties)
{
    ASSERT_EQ(Run("plugins"), 0) << err;
    const size_t line = out.find("Cv Inkovar...");
    ASSERT_NE(line, std::string::npos) << out;
    const std::string text = out.substr(line, out.find('\n', line) - line);
    EXPECT_NE(text.find("8LIZ"), std::string::npos) << text;
    EXPECT_NE(text.find("'----'"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Tvrk Cv Inkovar\""), std::string::npos) << text;
}

// The README's command: the XML comes back in 'XCvg', its figures those of a count over
// the document's planes, and the document is left as it was.
TEST_F(InkovarEndToEnd, ExecAnswersTheXmlReport)
{
    const std::string example = (dir / "examples/inkovar/coverage.psd").string();
    const std::string before = Planes(example);
    ASSERT_EQ(Run(std::string("run examples/inkovar/coverage.psd") + kRun +
                  "--params examples/inkovar/exec.json --result out.json --save same.psd"),
              0)
        << err << out;
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out;
    const Object::Ptr result = Json(dir / "out.json");
    EXPECT_EQ(Key(result, "Rslt"), "OK  ");
    const std::string xml = Key(result, "XCvg");
    ASSERT_NE(xml.find("<Document name=\"coverage.psd\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("numChannels=\"5\""), std::string::npos) << xml;

    const std::vector<Figures> counted = CountPlanes(example);
    const char* names[] = {"Cyan", "Magenta", "Yellow", "Black", "Gold"};
    ASSERT_EQ(counted.size(), 5u);
    for (size_t i = 0; i < counted.size(); ++i) {
        const std::string row = std::string("<Channel name=\"") + names[i] + "\" index=\"" +
                                std::to_string(i) + "\" gray=\"" + counted[i].gray + "\" coverage=\"" +
                                counted[i].coverage + "\"/>";
        EXPECT_NE(xml.find(row), std::string::npos) << row << "\n" << xml;
    }
    // The example's figures, as its patterns give them.
    EXPECT_EQ(counted[0].gray, "50.00%");
    EXPECT_EQ(counted[1].gray, "49.80%");
    EXPECT_EQ(counted[2].coverage, "0.00%");
    EXPECT_EQ(counted[4].coverage, "16.67%");
    EXPECT_EQ(Planes((dir / "same.psd").string()), before);
    EXPECT_FALSE(fs::exists(dir / "examples/inkovar/coverage.txt"));
}

TEST_F(InkovarEndToEnd, ReplayWritesTheReportOfTheStoredModeBesideTheDocument)
{
    struct Case
    {
        int32_t mode;
        const char* written;
        const char* other;
    };
    const Case cases[] = {{0, "doc.txt", "doc.xml"}, {1, "doc.xml", "doc.txt"}, {2, nullptr, "doc.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        fs::remove(dir / "doc.txt");
        fs::remove(dir / "doc.xml");
        const std::string doc = Make("doc.psd");
        StoreExportMode(c.mode);
        ASSERT_EQ(Run("run doc.psd" + std::string(kRun) + "--dialog 2"), 0) << err << out;
        EXPECT_FALSE(fs::exists(dir / c.other));
        if (c.mode == 2) {
            EXPECT_FALSE(fs::exists(dir / "doc.xml"));
            continue;
        }
        ASSERT_TRUE(fs::exists(dir / c.written)) << out;
        const std::string report = tvrk::test::SlurpFile(dir / c.written);
        if (c.mode == 0) {
            EXPECT_EQ(report.rfind("Cv Inkovar\r\n", 0), 0u) << report;
            EXPECT_NE(report.find("Canal"), std::string::npos) << report;
            EXPECT_NE(report.find("Gold"), std::string::npos) << report;
            EXPECT_EQ(report.back(), '\0');
        } else {
            EXPECT_NE(report.find("<Coverage numChannels=\"5\">"), std::string::npos) << report;
        }
    }
}

// Other commands and documents: what the command answers, what the script gets back
// and whether a report is written.
TEST_F(InkovarEndToEnd, CommandsAndDocumentsItDoesNotMeasure)
{
    Make("doc.psd");
    Write(dir / "unknown.json", Params("Xyz "));
    ASSERT_EQ(Run("run doc.psd" + std::string(kRun) + "--params unknown.json --result unknown-out.json"), 0)
        << err << out;
    EXPECT_EQ(Key(Json(dir / "unknown-out.json"), "Rslt"), "Unkn");
    EXPECT_EQ(Key(Json(dir / "unknown-out.json"), "XCvg"), "<none>");
    EXPECT_TRUE(fs::exists(dir / "doc.txt")) << "replayed without its dialog, the report is written";

    // Documents it does not measure: an alert (told on stderr on the test's display with
    // host dialogs off), no error, no report.
    struct Refused
    {
        const char* name;
        int16_t mode;
        int32_t depth;
        const char* alert;
    };
    const Refused refused[] = {{"deep", Document::kCMYK, 16, "8 bits"},
                               {"pal", Document::kIndexed, 8, "indexado"}};
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        Make(std::string(r.name) + ".psd", r.mode, r.depth);
        ASSERT_EQ(Run("--dialogs none run " + std::string(r.name) + ".psd" + kRun + "--dialog 2", true), 0)
            << err << out;
        EXPECT_NE((out + err).find(r.alert), std::string::npos) << out << err;
        EXPECT_FALSE(fs::exists(dir / (std::string(r.name) + ".txt")));
    }
}

// A document never saved has no place beside it for the report: -43, and nothing is
// written into the current folder.
TEST_F(InkovarEndToEnd, DocumentWithoutFileAnswersWithoutWriting)
{
    Write(dir / "script.json", R"({"steps": [
      {"do": "new", "as": "n", "title": "untitled", "mode": "cmyk", "size": [40, 30], "depth": 8, "res": 72},
      {"do": "run", "doc": "n", "unique": "Tvrk Cv Inkovar", "dialog": 2, "expect": -43}]})");
    ASSERT_EQ(Run("script script.json"), 0) << err << out;
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_NE(entry.path().extension(), ".txt") << entry.path();
}

// Without 'Cmd ' the dialog is shown and the script learns 'NoCd': Cancel ends the
// command as cancelled; "Make..." with the stored export mode 2 asks for no file, writes
// nothing and still closes the dialog as done.
TEST_F(InkovarEndToEnd, ScriptWithoutCommandShowsTheDialog)
{
    struct Case
    {
        int32_t item;
        const char* result;
    };
    const Case cases[] = {{2, "result: -128"}, {1, "result: 0"}};
    Make("doc.psd");
    StoreExportMode(2);
    Write(dir / "none.json", Params(nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        fs::remove(dir / "none-out.json");
        Run("--answer 16000=" + std::to_string(c.item) + " run doc.psd" + std::string(kRun) +
                "--params none.json --result none-out.json",
            true);
        EXPECT_NE(out.find(c.result), std::string::npos) << out << err;
        EXPECT_NE(err.find("dialog 16000 answered with item " + std::to_string(c.item)), std::string::npos)
            << err;
        ASSERT_TRUE(fs::exists(dir / "none-out.json")) << out << err;
        EXPECT_EQ(Key(Json(dir / "none-out.json"), "Rslt"), "NoCd");
        EXPECT_FALSE(fs::exists(dir / "doc.txt"));
        EXPECT_FALSE(fs::exists(dir / "doc.xml"));
    }
}

} // namespace
