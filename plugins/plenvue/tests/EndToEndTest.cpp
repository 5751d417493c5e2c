// The repeat view end to end through tvrk: the module runs from build/plugins on the
// bundled examples and on documents made here; the preview documents it leaves and the
// sources it writes back are read with the host.

#include "libs/rapport/RepeatRecords.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/io/DocumentFile.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/plenvue/tests/PlenvueExample.h"
#include "tests/support/TvrkRunFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tvrk::host::Document;
using namespace plenvue::test;

std::unique_ptr<Document> Open(const fs::path& path)
{
    return tvrk::host::DocumentFile::Open(path.string());
}

// The resource's payload as the resources helper stores it (big-endian), or none.
template <class Record> std::optional<Record> Stored(const Document& doc, const char (&type)[5])
{
    const auto* record = doc.Resources().Find(FourCC(type), 1);
    if (!record)
        return std::nullopt;
    const std::vector<uint8_t> bytes = tvrk::host::ImageResourceBlock::PayloadOf(*record);
    if (bytes.size() < sizeof(Record))
        return std::nullopt;
    Record r;
    std::memcpy(&r, bytes.data(), sizeof r);
    return r;
}

std::optional<VRapport> StoredRepeat(const Document& doc)
{
    std::optional<VRapport> r = Stored<VRapport>(doc, "VRap");
    if (r)
        rapport::EndianVRapport(&*r);
    return r;
}

std::optional<Repeat> StoredDisplay(const Document& doc)
{
    std::optional<Repeat> r = Stored<Repeat>(doc, "RapD");
    if (r)
        rapport::EndianRepeat(&*r);
    return r;
}

std::vector<std::pair<bool, int>> GuideSet(const Document& doc)
{
    std::vector<std::pair<bool, int>> guides;
    for (const auto& g : doc.Guides())
        guides.emplace_back(g.horizontal, int(g.position + 0.5));
    std::sort(guides.begin(), guides.end());
    return guides;
}

uint32_t Sample(const Document& doc, size_t channel, int32_t x, int32_t y)
{
    return doc.Channels().at(channel).plane.Get(x, y);
}

class PlenvueEndToEnd : public tvrk::test::TvrkRunFixture
{
protected:
    PlenvueEndToEnd() : TvrkRunFixture("plenvue") {}

    std::string Make(const std::string& name, bool withRepeat, int16_t mode = 3, int depth = 8)
    {
        tvrk::host::Host host;
        const int32_t id = MakeExampleDocument(host, name, withRepeat, mode, depth);
        const std::string path = (dir / name).string();
        host.SaveDocument(id, path);
        return path;
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
    // The documents the run left in out/.
    std::vector<fs::path> Made()
    {
        std::vector<fs::path> files;
        if (fs::exists(dir / "out"))
            for (const auto& e : fs::directory_iterator(dir / "out"))
                files.push_back(e.path());
        return files;
    }
    static constexpr const char* kRun = " --unique 'Tvrk Cv Plenvue' ";
};

// The bundled example without dialog: the preview is the final size (three by two tiles
// of repeat-resolution pixels) at the preview resolution (half the document's), every
// tile the document at half size with the half drop of the rows, the guides on the first
// repeat at the scaled offset, and the extra channel as the source's. The source's
// records are not written without the dialog.
TEST_F(PlenvueEndToEnd, ExampleMakesThePreviewDocument)
{
    ASSERT_EQ(Run(std::string("run examples/plenvue/repeat.psd") + kRun + "--dialog 2 --save-created out"), 0)
        << err << out;
    ASSERT_EQ(Made().size(), 1u) << out << err;
    EXPECT_EQ(Made()[0].filename(), "jovRep repeat.psd");
    const auto preview = Open(Made()[0]);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->Width(), 3 * kWidth / 2);
    EXPECT_EQ(preview->Height(), 2 * kHeight / 2);
    EXPECT_DOUBLE_EQ(preview->Resolution(), kResolution / 2);
    EXPECT_EQ(preview->Mode(), Document::kRGB);
    const std::vector<std::pair<bool, int>> guides = {{false, 10}, {false, 40}, {true, 5}, {true, 25}};
    EXPECT_EQ(GuideSet(*preview), guides);

    // Tiles of 30 x 20: along a row they repeat as they are; the second row is the first
    // moved by half a tile.
    int across = 0, down = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x)
            for (size_t c = 0; c < 3; ++c) {
                across += Sample(*preview, c, x, y) != Sample(*preview, c, x + 30, y);
                down += Sample(*preview, c, x + 15, y) != Sample(*preview, c, x, y + 20) &&
                        Sample(*preview, c, x + 45, y) != Sample(*preview, c, x, y + 20);
            }
    EXPECT_EQ(across, 0);
    EXPECT_EQ(down, 0);
    // Not a flat page: the tile holds the document's ramps.
    EXPECT_NE(Sample(*preview, 0, 0, 0), Sample(*preview, 0, 20, 0));

    const std::vector<tvrk::host::DocChannel>& channels = preview->Channels();
    ASSERT_EQ(channels.size(), 4u);
    EXPECT_EQ(channels[3].name, "Reserva");
    EXPECT_EQ(channels[3].colorIndicates, FourCC("MskA"));
    EXPECT_EQ(channels[3].opacity, 50);

    const auto source = Open(TVRK_SOURCE_DIR "/examples/plenvue/repeat.psd");
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->Guides().empty());
}

// With the dialog, "Make" builds the preview and writes the description and the display
// settings back into the source: 'VRap', the older 'Rapp' and 'RapD'.
TEST_F(PlenvueEndToEnd, MakeWritesTheRecordsBack)
{
    const std::string source = Make("source.psd", false);
    {
        tvrk::host::Host host;
        auto doc = Open(source);
        ASSERT_TRUE(doc);
        StoreRepeat(*doc, ExampleRepeat(), nullptr); // no display settings yet
        tvrk::host::DocumentFile::SaveAsPSD(*doc, source);
    }
    ASSERT_EQ(Run(std::string("run '") + source + "'" + kRun + "--dialog 1 --answer 16000=1 --save '" +
                      source + "' --save-created out",
                  true),
              0)
        << err << out;
    ASSERT_EQ(Made().size(), 1u) << out << err;
    const auto written = Open(source);
    ASSERT_TRUE(written);
    const std::optional<VRapport> repeat = StoredRepeat(*written);
    ASSERT_TRUE(repeat);
    const VRapport expected = ExampleRepeat();
    EXPECT_EQ(repeat->offsetNum, expected.offsetNum);
    EXPECT_EQ(repeat->offsetDen, expected.offsetDen);
    EXPECT_EQ(repeat->extentH, expected.extentH);
    EXPECT_EQ(repeat->extentV, expected.extentV);
    EXPECT_EQ(repeat->originV, expected.originV);
    EXPECT_TRUE(written->Resources().Find(FourCC("Rapp"), 1));
    const std::optional<Repeat> display = StoredDisplay(*written);
    ASSERT_TRUE(display);
    EXPECT_DOUBLE_EQ(display->length2, kResolution * 0.25); // the defaults, now stored
    EXPECT_TRUE(fs::exists(dir / "config/Tavorin Software/Cv Plenvue.xprf"));

    // Cancel writes nothing and makes nothing.
    fs::remove_all(dir / "out");
    EXPECT_EQ(Run(std::string("run examples/plenvue/plain.psd") + kRun +
                      "--dialog 1 --answer 16000=2 --save-created out",
                  true),
              3)
        << err << out;
    EXPECT_TRUE(Made().empty());
}

// The section buttons open the repeat family's editors from the module's own resource;
// confirmed unchanged, "Make" still builds the preview and writes the records. The drop's
// editor stays shut while the description has a horizontal offset.
TEST_F(PlenvueEndToEnd, SectionEditorsOpenFromTheDialog)
{
    struct Case
    {
        int button;
        int editor;
        int32_t offsetH;
        bool opens;
    };
    const Case cases[] = {
        {7, 16100, 20, true}, {36, 16200, 0, true}, {36, 16200, 20, false}, {45, 16300, 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.editor << " offset " << c.offsetH);
        fs::remove_all(dir / "out");
        const std::string source = Make("edited.psd", false);
        {
            auto doc = Open(source);
            ASSERT_TRUE(doc);
            VRapport repeat = ExampleRepeat();
            repeat.originH = c.offsetH;
            const Repeat display = ExampleDisplay();
            StoreRepeat(*doc, repeat, &display);
            tvrk::host::DocumentFile::SaveAsPSD(*doc, source);
        }
        const std::string answers = " --answer 16000=" + std::to_string(c.button) + " --answer " +
                                    std::to_string(c.editor) + "=1 --answer 16000=1";
        ASSERT_EQ(Run("run '" + source + "'" + kRun + "--dialog 1" + answers + " --save '" + source +
                          "' --save-created out",
                      true),
                  0)
            << err << out;
        EXPECT_EQ(err.find("dialog " + std::to_string(c.editor) + " answered with item 1") !=
                      std::string::npos,
                  c.opens)
            << err;
        EXPECT_EQ(Made().size(), 1u);
        const auto written = Open(source);
        ASSERT_TRUE(written);
        const std::optional<VRapport> repeat = StoredRepeat(*written);
        ASSERT_TRUE(repeat);
        EXPECT_EQ(repeat->offsetDen, 2);
        EXPECT_EQ(repeat->extentH, 3 * kWidth);
    }
}

// With answers given, the detection's question takes its default, Yes: the proposal's
// drop on the whole document as the tile is what "Make" writes back.
TEST_F(PlenvueEndToEnd, AcceptedDetectionIsWrittenBack)
{
    const std::string source = Make("plain.psd", false);
    ASSERT_EQ(Run("run '" + source + "'" + kRun + "--dialog 1 --answer 16000=1 --save '" + source +
                      "' --save-created out",
                  true),
              0)
        << err << out;
    EXPECT_NE(err.find("(Yes)"), std::string::npos) << err;
    const auto written = Open(source);
    ASSERT_TRUE(written);
    const std::optional<VRapport> repeat = StoredRepeat(*written);
    ASSERT_TRUE(repeat);
    EXPECT_FALSE(repeat->offsetNum == 1 && repeat->offsetDen == 1) << "the proposal, not the default";
    EXPECT_EQ(repeat->tileRight, kWidth);
    EXPECT_EQ(repeat->tileBottom, kHeight);
}

// A document without a repeat description: the detection is offered; declined (a
// headless run answers questions with "No"), the whole document is the tile, repeated
// three times each way at the default preview resolution (a quarter).
TEST_F(PlenvueEndToEnd, WithoutDescriptionTheWholeDocumentIsTheTile)
{
    ASSERT_EQ(Run(std::string("run examples/plenvue/plain.psd") + kRun + "--dialog 2 --save-created out"), 0)
        << err << out;
    ASSERT_EQ(Made().size(), 1u) << out << err;
    const auto preview = Open(Made()[0]);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->Width(), 3 * kWidth / 4);
    EXPECT_EQ(preview->Height(), 3 * kHeight / 4);
    int across = 0;
    for (int32_t y = 0; y < kHeight / 4; ++y)
        for (int32_t x = 0; x < kWidth / 4; ++x)
            across += Sample(*preview, 0, x, y) != Sample(*preview, 0, x + kWidth / 4, y + kHeight / 4);
    EXPECT_EQ(across, 0) << "a plain repeat";
}

// Sources the command does not take: a depth other than 8 (16 bits, and bitmap's 1 bit,
// told before the mode) ends with its alert and 0, an indexed document with 'Parm' and
// the reason on stderr, once; none of them leaves a document.
TEST_F(PlenvueEndToEnd, RefusedSources)
{
    struct Case
    {
        const char* what;
        int16_t mode;
        int depth;
        int exit;
        const char* says;
        const char* reason; // on stderr once, or null
    };
    const Case cases[] = {
        {"16 bits", Document::kRGB, 16, 0, "8 bits", nullptr},
        {"indexed", Document::kIndexed, 8, 1, "Parm",
         "the document's colour mode is not one the repeat view takes"},
        {"bitmap", Document::kBitmap, 1, 0, "8 bits", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "out");
        const std::string path = Make(std::string(c.what) + ".psd", true, c.mode, c.depth);
        EXPECT_EQ(Run("run '" + path + "'" + kRun + "--dialog 2 --save-created out"), c.exit) << err << out;
        EXPECT_NE((out + err).find(c.says), std::string::npos) << out << err;
        if (c.reason) {
            EXPECT_EQ(tvrk::test::CountOf(err, c.reason), 1u) << err;
        }
        EXPECT_TRUE(Made().empty());
    }
}

// A multichannel source: the preview is made as grey and converted; its channels are the
// source's, names and kinds included.
TEST_F(PlenvueEndToEnd, MultichannelSourceKeepsItsChannels)
{
    tvrk::host::Host host;
    auto doc = std::make_unique<Document>(Document::kMultichannel, kWidth, kHeight, 8, kResolution);
    doc->SetTitle("multi.psd");
    doc->AddChannel("Azul", FourCC("Spot"), tvrk::host::DocColor{0, {0, 0, 65535, 0}}, 100);
    doc->AddChannel("Rojo", FourCC("Spot"), tvrk::host::DocColor{0, {65535, 0, 0, 0}}, 80);
    for (auto& c : doc->MutableChannels())
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                c.plane.Set(x, y, ExampleSample(0, x, y));
    StoreRepeat(*doc, ExampleRepeat(), nullptr);
    const std::string path = (dir / "multi.psd").string();
    host.SaveDocument(host.AddDocument(std::move(doc)), path);
    ASSERT_EQ(Run("run '" + path + "'" + kRun + "--dialog 2 --save-created out"), 0) << err << out;
    ASSERT_EQ(Made().size(), 1u) << out << err;
    const auto preview = Open(Made()[0]);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->Mode(), Document::kMultichannel);
    ASSERT_EQ(preview->Channels().size(), 2u);
    EXPECT_EQ(preview->Channels()[0].name, "Azul");
    EXPECT_EQ(preview->Channels()[1].name, "Rojo");
    EXPECT_EQ(preview->Channels()[1].opacity, 80);
    EXPECT_EQ(preview->Channels()[0].color, (tvrk::host::DocColor{0, {0, 0, 65535, 0}}));
    EXPECT_EQ(preview->Channels()[1].color, (tvrk::host::DocColor{0, {65535, 0, 0, 0}}));
    EXPECT_EQ(preview->Channels()[1].colorIndicates, FourCC("Spot"));
    EXPECT_EQ(Sample(*preview, 1, 3, 2), Sample(*preview, 1, 3 + kWidth / 4, 2));
}

// A second run on the same source uses the preview the first one made, found by its
// 'DocI', and plays no canvas change for an unchanged final size; a document of the
// preview's title that the user made is neither resized nor written.
TEST_F(PlenvueEndToEnd, SecondRunReusesItsOwnPreview)
{
    const std::string script = Write("steps.json", R"({"steps": [
        {"do": "open", "path": "examples/plenvue/repeat.psd", "as": "in"},
        {"do": "new", "as": "mine", "title": "jovRep repeat", "mode": "rgb", "size": [10, 10]},
        {"do": "select", "doc": "in"},
        {"do": "run", "doc": "in", "unique": "Tvrk Cv Plenvue", "dialog": 2},
        {"do": "expect", "doc": "in", "documents": 3},
        {"do": "run", "doc": "in", "unique": "Tvrk Cv Plenvue", "dialog": 2},
        {"do": "expect", "doc": "in", "documents": 3},
        {"do": "expect", "doc": "mine", "width": 10, "height": 10, "guides": 0}
    ]})");
    EXPECT_EQ(Run("script '" + script + "'"), 0) << err << out;
}

// The preferences: a stored curve is applied to the preview after the repeat (an inverting
// table here); a stored curve whose file is gone is switched off rather than failing the
// run; and the file of the plug-in's former name is taken over when only it exists.
TEST_F(PlenvueEndToEnd, CurvePreferences)
{
    const auto preferences = [&](const char* file, const std::string& apply, const std::string& path) {
        fs::create_directories(dir / "config/Tavorin Software");
        std::ofstream(dir / "config/Tavorin Software" / file)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Content>\n\t<Curve>\n\t\t<Apply>" << apply
            << "</Apply>\n\t\t<Path>" << path << "</Path>\n\t</Curve>\n</Content>\n";
    };
    const auto make = [&]() -> std::unique_ptr<Document> {
        fs::remove_all(dir / "out");
        EXPECT_EQ(
            Run(std::string("run examples/plenvue/repeat.psd") + kRun + "--dialog 2 --save-created out"), 0)
            << err << out;
        const std::vector<fs::path> made = Made();
        return made.size() == 1 ? Open(made[0]) : nullptr;
    };
    const auto plain = make();
    ASSERT_TRUE(plain);

    std::string table;
    for (int i = 0; i < 256; ++i)
        table.push_back(char(255 - i));
    const std::string curve = Write("invert.amp", table);
    preferences("Cv Plenvue.xprf", "Y", curve);
    const auto inverted = make();
    ASSERT_TRUE(inverted);
    int wrong = 0;
    for (int32_t y = 0; y < plain->Height(); ++y)
        for (int32_t x = 0; x < plain->Width(); ++x)
            for (size_t c = 0; c < 3; ++c)
                wrong += Sample(*inverted, c, x, y) != 255 - Sample(*plain, c, x, y);
    EXPECT_EQ(wrong, 0);

    fs::remove_all(dir / "config/Tavorin Software");
    preferences("jov Plenvue.xprf", "Y", (dir / "gone.amp").string());
    const auto withoutCurve = make();
    ASSERT_TRUE(withoutCurve);
    EXPECT_EQ(Sample(*withoutCurve, 0, 7, 3), Sample(*plain, 0, 7, 3));
    EXPECT_TRUE(fs::exists(dir / "config/Tavorin Software/Cv Plenvue.xprf"));
}

} // namespace
