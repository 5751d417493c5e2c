// The halftone channels command end to end through tvrk: the module runs from
// build/plugins on the bundled example and on documents made here, and the documents it
// leaves are read back with the host.

#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/screnova/tests/ScrenovaExample.h"
#include "tests/support/TvrkRunFixture.h"

#include <Poco/Base64Encoder.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Poco::JSON::Object;
using screnova::test::kExampleChannels;

// The Base64 bytes of an alias of the path, as a descriptor file carries them.
std::string AliasBase64(const std::string& path)
{
    std::u16string wide(path.begin(), path.end());
    wide.push_back(0);
    std::string bytes;
    const auto put32 = [&](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    put32(FourCC("alis"));
    put32(1);
    put32(uint32_t(wide.size() * 2));
    bytes.append(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    std::ostringstream out;
    Poco::Base64Encoder encoder(out);
    encoder.rdbuf()->setLineLength(0);
    encoder << bytes;
    encoder.close();
    return out.str();
}

struct Params
{
    std::string method = "Thrh";
    double resolution = 100;
    bool apply = true;
    bool curve = false;
    std::string curvePath; // empty: no alias
    std::string Json() const
    {
        std::string keys =
            "{\"key\": \"BMRs\", \"type\": \"doub\", \"value\": " + std::to_string(resolution) +
            "}, {\"key\": \"BMMt\", \"type\": \"enum\", \"enumType\": \"TpMt\", \"value\": \"" + method +
            "\"}, {\"key\": \"HtAp\", \"type\": \"bool\", \"value\": " + (apply ? "true" : "false") +
            "}, {\"key\": \"HtFr\", \"type\": \"doub\", \"value\": 20}, "
            "{\"key\": \"HtAn\", \"type\": \"doub\", \"value\": 45}, "
            "{\"key\": \"HtSh\", \"type\": \"enum\", \"enumType\": \"TpSh\", \"value\": \"Rnd \"}, "
            "{\"key\": \"CVAp\", \"type\": \"bool\", \"value\": " +
            (curve ? "true" : "false") + "}";
        if (!curvePath.empty())
            keys +=
                ", {\"key\": \"CVAl\", \"type\": \"alis\", \"value\": \"" + AliasBase64(curvePath) + "\"}";
        return "{\"format\": \"tvrk.descriptor\", \"version\": 1, \"keys\": [" + keys + "]}";
    }
};

class ScrenovaEndToEnd : public tvrk::test::TvrkRunFixture
{
protected:
    ScrenovaEndToEnd() : TvrkRunFixture("screnova") {}

    std::string Write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
    std::string Make(const std::string& name, int count = 3, int depth = 8)
    {
        tvrk::host::Host host;
        const int32_t id = screnova::test::MakeExampleDocument(host, name, count, 96, 64, depth);
        const std::string path = (dir / name).string();
        host.SaveDocument(id, path);
        return path;
    }
    // The one document the run left in out/.
    fs::path Made()
    {
        std::vector<fs::path> files;
        if (fs::exists(dir / "out"))
            for (const auto& e : fs::directory_iterator(dir / "out"))
                files.push_back(e.path());
        EXPECT_EQ(files.size(), 1u) << out << err;
        return files.empty() ? fs::path() : files[0];
    }
    Object::Ptr Info(const std::string& path)
    {
        EXPECT_EQ(Run("info '" + path + "' --json"), 0) << err;
        Poco::JSON::Parser parser;
        return parser.parse(out).extract<Object::Ptr>();
    }
    // The values of rec.json by key.
    Object::Ptr Recorded()
    {
        Poco::JSON::Parser parser;
        const Object::Ptr file = parser.parse(tvrk::test::SlurpFile(dir / "rec.json")).extract<Object::Ptr>();
        Object::Ptr values = new Object;
        for (const auto& key : *file->getArray("keys")) {
            const Object::Ptr k = key.extract<Object::Ptr>();
            values->set(k->getValue<std::string>("key"), k->get("value"));
        }
        return values;
    }
    static std::string Crcs(Object::Ptr info)
    {
        std::ostringstream s;
        info->getArray("channels")->stringify(s);
        return s.str();
    }
    static const char* kRun;
};

const char* ScrenovaEndToEnd::kRun = " --unique 'Tvrk Cv Screnova' ";

// One document's channels and 8-bit samples.
struct Opened
{
    explicit Opened(const fs::path& path)
        : id(host.OpenDocument(path.string())), doc(*host.FindDocument(id)->doc)
    {
    }
    int Sample(size_t channel, int32_t x, int32_t y) const
    {
        uint8_t v = 0;
        doc.Channels().at(channel).plane.ReadRow(y, x, 1, &v);
        return v;
    }
    bool OnlyBlackAndWhite(size_t channel) const
    {
        for (int32_t y = 0; y < doc.Height(); ++y)
            for (int32_t x = 0; x < doc.Width(); ++x)
                if (const int v = Sample(channel, x, y); v != 0 && v != 255)
                    return false;
        return true;
    }
    tvrk::host::Host host;
    int32_t id;
    const tvrk::host::Document& doc;
};

TEST_F(ScrenovaEndToEnd, ListedWithItsTerminology)
{
    ASSERT_EQ(Run("plugins"), 0) << err;
    const size_t line = out.find("Cv Screnova...");
    ASSERT_NE(line, std::string::npos) << out;
    const std::string text = out.substr(line, out.find('\n', line) - line);
    EXPECT_NE(text.find("8LIZ"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Tvrk Cv Screnova\""), std::string::npos) << text;
}

// The README's command: every channel becomes black and white at the output resolution,
// keeps its name, colour, opacity and kind; the selected-areas channel is inverted after
// the restore and the others are not; the input stays as it was.
TEST_F(ScrenovaEndToEnd, ExampleKeepsTheChannelsProperties)
{
    const Object::Ptr before = Info((dir / "examples/screnova/channels.psd").string());
    ASSERT_EQ(Run("run examples/screnova/channels.psd" + std::string(kRun) +
                  "--params examples/screnova/screen.json --save-created out --save same.psd"),
              0)
        << err << out;
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out;
    EXPECT_EQ(Crcs(Info((dir / "same.psd").string())), Crcs(before)) << "the input document changed";

    Opened made(Made());
    ASSERT_EQ(made.doc.Mode(), tvrk::host::Document::kMultichannel);
    ASSERT_EQ(made.doc.Channels().size(), 3u);
    // screen.json asks for twice the example's 100 pixels per inch.
    EXPECT_EQ(made.doc.Width(), 192);
    EXPECT_EQ(made.doc.Height(), 128);
    for (size_t c = 0; c < 3; ++c) {
        const tvrk::host::DocChannel& channel = made.doc.Channels()[c];
        EXPECT_EQ(channel.name, kExampleChannels[c].name);
        EXPECT_EQ(channel.colorIndicates, kExampleChannels[c].kind) << channel.name;
        EXPECT_EQ(channel.opacity, kExampleChannels[c].opacity) << channel.name;
        EXPECT_EQ(channel.color.space, kExampleChannels[c].space) << channel.name;
        for (int k = 0; k < (channel.color.space == 2 ? 4 : 3); ++k)
            EXPECT_NEAR(channel.color.components[size_t(k)], kExampleChannels[c].color[k], 700)
                << channel.name;
        EXPECT_TRUE(made.OnlyBlackAndWhite(c)) << channel.name;
    }
}

// The threshold leaves the ramps' dark ends black and light ends white; the selected-areas
// channel (a dark disc on a light ground) comes out inverted: a white disc on black.
TEST_F(ScrenovaEndToEnd, OnlyTheSelectedAreasChannelIsInverted)
{
    const std::string params = Write("threshold.json", Params{}.Json());
    ASSERT_EQ(Run("run examples/screnova/channels.psd" + std::string(kRun) + "--params '" + params +
                  "' --save-created out"),
              0)
        << err << out;
    Opened made(Made());
    ASSERT_EQ(made.doc.Channels().size(), 3u);
    ASSERT_EQ(made.doc.Width(), 96);
    EXPECT_EQ(made.Sample(0, 0, 10), 0);
    EXPECT_EQ(made.Sample(0, 95, 10), 255);
    EXPECT_EQ(made.Sample(1, 10, 0), 0);
    EXPECT_EQ(made.Sample(1, 10, 63), 255);
    EXPECT_EQ(made.Sample(2, 48, 32), 255) << "the disc";
    EXPECT_EQ(made.Sample(2, 1, 1), 0) << "the ground";
}

// A document of one channel gets the "Extra" channel for the run; the result has one
// channel again, with the input's name.
TEST_F(ScrenovaEndToEnd, SingleChannelDocumentKeepsOneChannel)
{
    const std::string doc = Make("one.psd", 1);
    const std::string params = Write("threshold.json", Params{}.Json());
    ASSERT_EQ(Run("run '" + doc + "'" + kRun + "--params '" + params + "' --save-created out"), 0)
        << err << out;
    Opened made(Made());
    ASSERT_EQ(made.doc.Channels().size(), 1u);
    EXPECT_EQ(made.doc.Channels()[0].name, "Azul");
    EXPECT_TRUE(made.OnlyBlackAndWhite(0));
}

// With the bitmap conversion off and the curve on, each channel only gets the curve: an
// inverting lookup table or curves image inverts the two ramps, and the selected-areas
// channel, inverted again after the restore, comes back as it was.
TEST_F(ScrenovaEndToEnd, CurveOnlyWithoutTheBitmapConversion)
{
    std::string table(256, '\0');
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = char(255 - i);
    // One curve of two (output, input) points: (255, 0) and (0, 255).
    const std::string image("\x00\x04\x00\x01\x00\x02\x00\xff\x00\x00\x00\x00\x00\xff", 14);
    const std::string doc = Make("in.psd");
    const auto samples = [](const fs::path& path) {
        Opened opened(path);
        std::vector<int> values;
        for (size_t c = 0; c < opened.doc.Channels().size(); ++c)
            for (const auto& [x, y] : {std::pair{0, 0}, std::pair{40, 20}, std::pair{95, 63}})
                values.push_back(opened.Sample(c, x, y));
        return values;
    };
    const std::vector<int> input = samples(doc);
    ASSERT_EQ(input.size(), 9u);
    for (const auto& [name, bytes] : {std::pair{"invert.amp", table}, std::pair{"invert.acv", image}}) {
        Params p;
        p.apply = false;
        p.curve = true;
        p.curvePath = Write(name, bytes);
        const std::string params = Write("curve.json", p.Json());
        fs::remove_all(dir / "out");
        ASSERT_EQ(Run("run '" + doc + "'" + kRun + "--params '" + params + "' --save-created out"), 0)
            << name << err << out;
        const std::vector<int> made = samples(Made());
        ASSERT_EQ(made.size(), 9u) << name;
        for (size_t i = 0; i < 9; ++i)
            EXPECT_EQ(made[i], i < 6 ? 255 - input[i] : input[i]) << name << " channel " << i / 3;
    }
}

// A curve file that no longer exists switches the curve off: the run converts without
// it and records the curve as off and no file.
TEST_F(ScrenovaEndToEnd, MissingCurveFileSwitchesTheCurveOff)
{
    Params p;
    p.curve = true;
    p.curvePath = (dir / "gone.amp").string();
    const std::string params = Write("curve.json", p.Json());
    ASSERT_EQ(Run("run examples/screnova/channels.psd" + std::string(kRun) + "--params '" + params +
                  "' --result rec.json --save-created out"),
              0)
        << err << out;
    const Object::Ptr recorded = Recorded();
    EXPECT_EQ(recorded->get("CVAp").toString(), "false");
    EXPECT_FALSE(recorded->has("CVAl"));
    Made();
}

// What a run records replays to the same document.
TEST_F(ScrenovaEndToEnd, RecordedParametersReplayTheSameResult)
{
    ASSERT_EQ(Run("run examples/screnova/channels.psd" + std::string(kRun) +
                  "--params examples/screnova/screen.json --result rec.json --save-created first"),
              0)
        << err << out;
    ASSERT_EQ(Run("run examples/screnova/channels.psd" + std::string(kRun) +
                  "--params rec.json --save-created second"),
              0)
        << err << out;
    const auto only = [&](const char* folder) {
        for (const auto& e : fs::directory_iterator(dir / folder))
            return e.path().string();
        return std::string();
    };
    EXPECT_EQ(Crcs(Info(only("first"))), Crcs(Info(only("second"))));
}

// A scripted run takes the descriptor's resolution as it is, below the document's too.
TEST_F(ScrenovaEndToEnd, ScriptedRunUsesTheRecordedResolution)
{
    Params p;
    p.resolution = 50;
    const std::string params = Write("half.json", p.Json());
    ASSERT_EQ(Run("run examples/screnova/channels.psd" + std::string(kRun) + "--params '" + params +
                  "' --save-created out"),
              0)
        << err << out;
    Opened made(Made());
    EXPECT_EQ(made.doc.Width(), 48);
    EXPECT_EQ(made.doc.Height(), 32);
}

// With the dialog, a stored output resolution below the document's is raised to it
// before the dialog opens; "Ok" runs with it and stores it.
TEST_F(ScrenovaEndToEnd, StoredResolutionBelowTheDocumentsIsRaised)
{
    fs::create_directories(dir / "config/Tavorin Software");
    Write("config/Tavorin Software/Cv Screnova.xprf",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Content><Bitmap><Resolution>50</Resolution>"
          "</Bitmap><Curve><Apply>Y</Apply><Path>/no/such/curve.amp</Path></Curve></Content>\n");
    ASSERT_EQ(Run("--answer 16000=1 run examples/screnova/channels.psd" + std::string(kRun) +
                      "--dialog 1 --result rec.json --save-created out",
                  true),
              0)
        << err << out;
    Opened made(Made());
    EXPECT_EQ(made.doc.Width(), 96) << "the document's 100 pixels per inch";
    const Object::Ptr recorded = Recorded();
    EXPECT_EQ(recorded->get("CVAp").toString(), "false");
    EXPECT_EQ(recorded->get("BMRs").toString(), "100");
    const std::string prefs = tvrk::test::SlurpFile(dir / "config/Tavorin Software/Cv Screnova.xprf");
    EXPECT_NE(prefs.find(">100<"), std::string::npos) << prefs;
    EXPECT_EQ(prefs.find("no/such"), std::string::npos) << "the missing curve is forgotten: " << prefs;
}

// The checks end the run without error after their alert, and nothing is made.
TEST_F(ScrenovaEndToEnd, ChecksAlertAndEndWithoutError)
{
    const std::string grey = dir / "grey.psd";
    ASSERT_EQ(Run("new grey.psd --mode grey --depth 8 --size 16x12"), 0) << err;
    const std::string deep = Make("deep.psd", 3, 16);
    const struct
    {
        std::string args;
        const char* text;
    } cases[] = {
        {"--host-version 5.0 run examples/screnova/channels.psd", "6.0 o superior"},
        {"run grey.psd", "multicanal"},
        {"run deep.psd", "8 bits por canal"},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir / "out");
        Run("--dialogs none " + c.args + kRun + "--dialog 2 --save-created out", true);
        EXPECT_NE(err.find(c.text), std::string::npos) << c.args << ": " << err;
        EXPECT_NE(out.find("result: 0"), std::string::npos) << c.args << ": " << out << err;
        EXPECT_FALSE(fs::exists(dir / "out") && !fs::is_empty(dir / "out")) << c.args;
    }
}

// A resolution the host's bitmap conversion refuses ends the run with the host's code,
// and stderr says why, once: what the host refused and the plug-in's reason. The JSON
// report's error carries the same reasons.
TEST_F(ScrenovaEndToEnd, ARefusedConversionTellsItsReasonOnce)
{
    Params bad;
    bad.resolution = 200000;
    const std::string params = Write("bad.json", bad.Json());
    const char* const reasons[] = {"the host refused the bitmap conversion at 200000 pixels per inch",
                                   "the output resolution runs from 1 to 100000"};
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "--json" : "text");
        EXPECT_EQ(Run("run examples/screnova/channels.psd" + std::string(kRun) + "--params '" + params +
                      "' --dialog 2 --save-created out" + (json ? " --json" : "")),
                  1)
            << err << out;
        for (const char* reason : reasons)
            EXPECT_EQ(tvrk::test::CountOf(err, reason), 1u) << err;
        if (json) {
            Object::Ptr report;
            ASSERT_NO_THROW(report = Poco::JSON::Parser().parse(out).extract<Object::Ptr>()) << out;
            EXPECT_EQ(report->getValue<int>("result"), -50);
            ASSERT_TRUE(report->has("error")) << out;
            const std::string error = report->getValue<std::string>("error");
            for (const char* reason : reasons)
                EXPECT_EQ(tvrk::test::CountOf(error, reason), 1u) << error;
        } else {
            EXPECT_NE(out.find("result: -50"), std::string::npos) << out;
        }
        EXPECT_FALSE(fs::exists(dir / "out") && !fs::is_empty(dir / "out"));
    }
}

// The run's own documents never mix with others: a document named like a split part of
// an earlier run stays open and untouched, and a run that fails half-way closes what it
// made, leaving only what was open before.
TEST_F(ScrenovaEndToEnd, OwnDocumentsAreTrackedAndClosedOnFailure)
{
    const std::string threshold = Write("threshold.json", Params{}.Json());
    Params bad;
    bad.resolution = 200000; // beyond what the host's bitmap conversion takes
    const std::string failing = Write("bad.json", bad.Json());
    const std::string script = Write("steps.json", R"({"steps": [
        {"do": "open", "path": "examples/screnova/channels.psd", "as": "in"},
        {"do": "new", "as": "stale", "title": "jovHC_1", "mode": "grey", "size": [96, 64]},
        {"do": "select", "doc": "in"},
        {"do": "run", "doc": "in", "unique": "Tvrk Cv Screnova", "paramsFile": ")" +
                                                       failing +
                                                       R"(", "expect": -50},
        {"do": "expect", "doc": "in", "documents": 2},
        {"do": "run", "doc": "in", "unique": "Tvrk Cv Screnova", "paramsFile": ")" +
                                                       threshold + R"("},
        {"do": "expect", "doc": "in", "documents": 3, "channels": 3},
        {"do": "expect", "doc": "stale", "channels": 1, "mode": "grey"}
    ]})");
    EXPECT_EQ(Run("script '" + script + "'"), 0) << err << out;
}

} // namespace
