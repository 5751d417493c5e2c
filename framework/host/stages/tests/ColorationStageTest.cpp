// The coloration stage over the host's channel-ports suite: the blank render without a
// coloration, renders of small colorations at 8 and 16 bits, the host-form conversions
// it asks of the colour-management library, the texture slots it builds with in-memory
// shared lists, what it leaves of the coloration, and its messages.

#include "framework/cms/CCMMWorld.h"
#include "framework/cms/CMMLibrary.h"
#include "framework/colorfilters/NColorationFilter.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerNColoration.h"
#include "framework/host/stages/CPILayerView.h"
#include "framework/host/stages/TextureKernels.h"
#include "framework/host/stages/tests/InPlaceSourceStage.h"
#include "framework/host/stages/tests/SharedListFakes.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tvrk::porttest {
namespace {

using host::ChannelPorts;

// Writes the ink samples of column x % count into every pixel of column x, in place,
// at 8 or 16 bits; counts its calls.
class InkColumnsFilter : public CImageFilter
{
public:
    // The list must not be empty, because FilterTile takes a column index modulo its size. Samples
    // are in the host's stored form, where 0 is full ink and 255 (or 32768 at 16 bits) is none.
    explicit InkColumnsFilter(std::vector<std::array<uint16_t, 3>> columns) : m_columns(std::move(columns)) {}
    int16_t FilterTile(const TImageRect*, const TImageRect* destination, const VRect*,
                       const VRect* area) override
    {
        // A render that pulls no source leaves this at 0, which is how the blank render is told
        // from one that read its source.
        ++m_calls;
        const VRect& b = destination->Bounds;
        const int32_t bytes = SampleBytes(*destination);
        for (int32_t r = area->top; r < area->bottom; ++r)
            for (int32_t c = area->left; c < area->right; ++c)
                for (int32_t k = 0; k <= destination->LastChannel - destination->FirstChannel && k < 3; ++k) {
                    // c counts from the tile's left edge, so adding b.left gives the document
                    // column and the pattern runs on across tiles. With three columns, the first
                    // pixel of a tile starting at 64 takes column 64 % 3 = 1.
                    const uint16_t v = m_columns[size_t(b.left + c) % m_columns.size()][size_t(k)];
                    // At 16 bits the sample is copied whole; at 8 bits the cast keeps the low byte
                    // alone, so 8-bit tests have to pass values up to 255.
                    if (bytes == 2)
                        std::memcpy(At(*destination, r, c, k), &v, 2);
                    else
                        *At(*destination, r, c, k) = uint8_t(v);
                }
        return 0;
    }
    // Counted from every band thread that renders a tile.
    std::atomic<int> m_calls{0};

private:
    std::vector<std::array<uint16_t, 3>> m_columns;
};

// The conversions a render asks for, and a profile the texture's bytes load as.
struct Recorder
{
    // Keyed by {from, to}, the two type codes handed to the conversion call.
    std::map<std::pair<int, int>, int> pairs; // calls
    // Pixel counts summed over the calls of the same pair, so calls and pixels can be checked
    // apart.
    std::map<std::pair<int, int>, int> pixels;
    int loads = 0, workings = 0, closes = 0;
};
// Global because the library's table holds plain function pointers, which carry no context. It has
// no lock, so recorded conversions must come from one thread at a time; the test that converts on
// several threads installs its own function instead.
Recorder g_recorder;
// Its address serves as a non-null profile handle. The recording functions pass the handle round
// without reading through it.
int g_dummyProfile = 0;

jovCMMProfile RecordLoad(const void*, uint32_t)
{
    ++g_recorder.loads;
    return reinterpret_cast<jovCMMProfile>(&g_dummyProfile);
}
jovCMMProfile RecordWorking(int)
{
    ++g_recorder.workings;
    return reinterpret_cast<jovCMMProfile>(&g_dummyProfile);
}
int RecordInformation(jovCMMProfile, int item, void* buffer, uint32_t size)
{
    // "Texture profile" is 15 characters and its terminator makes 16, so a smaller buffer is
    // refused before the strcpy below could overrun it. Other items are refused too.
    if (item != kJovCMMInfoDescription || size < 16)
        return 1;
    std::strcpy(static_cast<char*>(buffer), "Texture profile");
    return 0;
}
int RecordClose(jovCMMProfile* profile)
{
    // Counts the close and clears the caller's handle. The handle is the shared dummy, so there is
    // nothing to free and the same address can be handed out again.
    ++g_recorder.closes;
    *profile = nullptr;
    return 0;
}
int RecordConvert(const void* source, int from, void* destination, int to, int count)
{
    // The first call for a pair creates its entry at zero, so a pair that was not asked for is
    // absent from the map instead of present with 0.
    ++g_recorder.pairs[{from, to}];
    g_recorder.pixels[{from, to}] += count;
    // Copies the samples unconverted. The pixel size follows the source type as the host-form test
    // uses it: 4 bytes for 11 (8-bit CMYK), 8 for 12 (16-bit CMYK), and 6 for the 16-bit RGB and
    // Lab types.
    std::memcpy(destination, source, size_t(count) * (from == 11 ? 4 : from == 12 ? 8 : 6));
    return 0;
}
// Puts the recording functions into the library's call table.
void Record()
{
    // This is the table the whole process uses, not a copy, so the change outlasts the test unless
    // it is undone; TearDown puts the saved table back.
    CMMLibrary& calls = CMMLibrary::Calls();
    calls.m_loadProfileFromBuffer = RecordLoad;
    calls.m_getWorkingProfile = RecordWorking;
    calls.m_getProfileInformation = RecordInformation;
    calls.m_closeProfile = RecordClose;
    calls.m_convertPS = RecordConvert;
}

// An item of full-ink colour on channel (components of the coloration's space).
NColorationItem* Item(int32_t space, int channel, const char* method, std::array<uint8_t, 4> colour)
{
    // Returned as a raw pointer. The tests hand it to AddItem, do not delete it, and may go on
    // using it while the coloration lives.
    auto* item = new NColorationItem(space, nullptr);
    item->SetString("ChannelNo", NString(std::to_string(channel)));
    item->SetCString("Method", method);
    // The array has room for four components, but the count passed is that of the space, so the
    // fourth value matters for CMYK and is ignored where a space has three.
    item->SetGradient(
        NGradient(256, NColor(space, ChannelCountOfSpace(space), colour.data()), false, nullptr));
    return item;
}

// A Texture item on channel whose texture file is path.
NColorationItem* TextureItem(int32_t space, int channel, const std::string& path,
                             std::array<uint8_t, 4> colour)
{
    NColorationItem* item = Item(space, channel, "Texture", colour);
    // The path belongs to the item's texture, not to the item itself, so it is set through
    // GetTexture().
    item->GetTexture().SetString("Path", NString(path));
    return item;
}

// An owner is needed just where a test depends on settings of the set, such as
// UseCompositeChannels; the other tests leave it null.
std::unique_ptr<NColoration> Coloration(int32_t space, NColorations* owner = nullptr)
{
    return std::make_unique<NColoration>(space, NString(""), space, owner);
}

// Fixes the tile grid, resets the recorder and restores the process-wide state a test may change.
// Tests build a chain with MakeChain and render it with Render, or drive the stage by hand through
// PrepareStage, ApplyParameters and Finish.
class ColorationStageTest : public LayerPortsFixture
{
protected:
    void SetUp() override
    {
        LayerPortsFixture::SetUp();
        // A fixed grid of 64 x 64 tiles from the origin makes the tile and row counts in the tests
        // predictable: a 3 x 5 document still takes one full tile record, hence 64 conversion
        // rows.
        ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{64, 64});
        g_recorder = Recorder{};
        m_defaults.mode = kRgb;
        // The three low bits select the three channels of an RGB document.
        m_defaults.mask[kChannelListMergedComposite] = 0b111;
    }
    void TearDown() override
    {
        // The error_code overload does not throw, and a test that made no texture file has no
        // folder to remove.
        std::error_code ignored;
        std::filesystem::remove_all(Folder(), ignored);
        // Undoes Record() and any single function a test replaced, so the next test starts with
        // the library's own calls.
        CMMLibrary::Calls() = m_savedCalls;
        // The quality setting is global as well, and the quality test ends with it at 4.
        SetCMMQuality(0);
        LayerPortsFixture::TearDown();
    }

    // Members are destroyed in reverse order, so the chain goes before the stages it points to and
    // the stages before the filter. Moving a Run is harmless to those pointers, since the objects
    // stay where they are on the heap.
    struct Run
    {
        std::unique_ptr<InkColumnsFilter> filter;
        std::unique_ptr<InPlaceSourceStage> source;
        std::unique_ptr<CPILayerNColoration> stage;
        std::unique_ptr<CPILayerFilterCTNR> chain;
        int32_t id = -1;
    };

    // Builds source, then coloration stage, then view. Leaving out either list gives a stage that
    // cannot fetch textures; both fakes have to outlive the returned Run.
    Run MakeChain(std::vector<std::array<uint16_t, 3>> columns, CPIFileSharedList* files = nullptr,
                  CPIImageRectSharedList* textures = nullptr)
    {
        Run run;
        run.filter = std::make_unique<InkColumnsFilter>(std::move(columns));
        run.source = std::make_unique<InPlaceSourceStage>(m_suite, &m_controller, run.filter.get());
        // The last argument is the document's resolution, 100 ppi, which the texture test relies
        // on for its scale and origin.
        run.stage =
            std::make_unique<CPILayerNColoration>(m_suite, &m_controller, files, textures, 1000, 800, 100);
        run.chain = std::make_unique<CPILayerFilterCTNR>(m_suite, &m_controller, &m_defaults);
        // The returned indexes confirm the order: the source is stage 0 and the coloration stage,
        // which reads from it, is stage 1.
        EXPECT_EQ(run.chain->AddStage(run.source.get()), 0);
        EXPECT_EQ(run.chain->AddStage(run.stage.get()), 1);
        run.id = run.chain->AddView(nullptr, -2);
        return run;
    }

    // Renders in two steps, PullPixels to prepare the view and ProcessViewRect to compute it, and
    // returns the first non-zero result. The default mode of -1 leaves the choice of planes to the
    // stage.
    int16_t Render(Run& run, const VRect& document, int32_t depth, int32_t mode = -1)
    {
        bool changed = false, computed = false;
        // A failed preparation ends the render here, so ProcessViewRect does not run on a view
        // that was not set up.
        if (const int16_t result = run.chain->PullPixels(document, document, Composite(InheritMask), mode,
                                                         1.0, &m_defaults, depth, &changed, run.id))
            return result;
        return run.chain->ProcessViewRect(nullptr, document, &m_defaults, &computed, nullptr, nullptr,
                                          run.id);
    }

    // A view of the stage alone, prepared for one pixel in mode.
    int32_t PrepareStage(CPILayerNColoration& stage, int32_t mode)
    {
        const int32_t id = stage.AddView(nullptr, -2);
        bool changed = false;
        // Checked with EXPECT, not ASSERT, because ASSERT needs a function that returns void and
        // this one returns the view's id.
        EXPECT_EQ(stage.PullPixels(VRect{0, 0, 1, 1}, VRect{0, 0, 1, 1}, Composite(7), mode, 1.0, &m_defaults,
                                   8, &changed, id),
                  0);
        return id;
    }

    uint32_t Sample16(const CPILayerPort& port, int32_t x, int32_t y, int32_t k)
    {
        // Dumps a single plane of a single pixel. VRect lists top, left, bottom, right, so y comes
        // before x here.
        const auto bytes = Dump(port, Composite(1ull << k), VRect{y, x, y + 1, x + 1});
        uint16_t v = 0;
        // memcpy reads the two bytes in the machine's own order without needing them to be
        // aligned.
        std::memcpy(&v, bytes.data(), 2);
        return v;
    }
    uint32_t At(const CPILayerPort& port, int32_t depth, int32_t x, int32_t y, int32_t k)
    {
        // Values come back in the range of the depth, not scaled to a common one, so callers
        // compare with 255 or with the 16-bit figure themselves.
        return depth == 8 ? Sample(port, x, y, k) : Sample16(port, x, y, k);
    }

    // A texture image of one RGB colour over 2 x 2 pixels.
    void UseTexture(FakeTextureCache& cache, std::array<uint8_t, 3> rgb)
    {
        // Twelve bytes hold three planes of four pixels, one plane after the other.
        m_texturePixels.assign(12, 0);
        for (size_t k = 0; k < 3; ++k)
            for (size_t i = 0; i < 4; ++i)
                m_texturePixels[k * 4 + i] = rgb[k];
        TImageRect& t = cache.m_texture;
        t = TImageRect{};
        t.Kind = 3;
        t.Depth = 8;
        t.Bounds = VRect{0, 0, 2, 2};
        t.LastChannel = 2;
        // The steps describe that planar layout: plane 2, row 1, column 0 lies at 2 * 4 + 1 * 2 +
        // 0 = 10.
        t.ColumnStep = 1;
        t.RowStep = 2;
        t.PlaneStep = 4;
        // The cache's image points into the fixture's vector, so the vector may be rewritten in
        // place but not resized while the cache is in use.
        t.Data = m_texturePixels.data();
    }

    // A texture file that exists, listed with an RGB image.
    std::string TextureFile(FakeFileList& files, const std::string& name)
    {
        const std::filesystem::path folder = Folder();
        std::filesystem::create_directories(folder);
        const std::string path = (folder / name).string();
        // The content is not an image. The file has to exist on disk, while its pixels, resolution
        // and profile come from the record listed below.
        std::ofstream(path) << "texture";
        // Made once per test and shared by the records, which hold a plain pointer to it.
        if (!m_textureImage)
            m_textureImage = MakePort(VRect{0, 0, 20, 30});
        CPIFileSharedRecord record;
        record.image = m_textureImage.get();
        // The resolution is fixed point with 16 fraction bits, so 50 << 16 is 50 ppi.
        record.resolutionH = 50 << 16;
        record.repeat.tileBottom = 20, record.repeat.tileRight = 30;
        // Four zero bytes stand in the place of an embedded profile. With Record() in force the
        // load function does not look at them and answers the dummy handle.
        record.profile = &m_profileBytes;
        record.profileSize = sizeof m_profileBytes;
        // The map's key is the path exactly as it is returned, so an item must be given this same
        // string to find the record.
        files.m_files[path] = record;
        return path;
    }

    static std::filesystem::path Folder()
    {
        // The process id keeps test processes running side by side from deleting each other's
        // files in TearDown.
        return std::filesystem::temp_directory_path() / ("tvrk-coloration-" + std::to_string(getpid()));
    }

    // Copied when the fixture is constructed, which is before a test body can call Record().
    const CMMLibrary m_savedCalls = CMMLibrary::Calls();
    ChannelSelection m_defaults = EmptyChannelSelection();
    std::vector<uint8_t> m_texturePixels;
    std::unique_ptr<CPILayerPort> m_textureImage;
    uint32_t m_profileBytes = 0;
};

TEST_F(ColorationStageTest, WithoutColorationEveryPlaneIsFullAndNothingIsPulled)
{
    for (const int32_t depth : {8, 16}) {
        SCOPED_TRACE(depth);
        // The source would write full ink, so if it were pulled by mistake the planes would not
        // stay at their maximum.
        Run run = MakeChain({{0, 0, 0}});
        // 70 rows by 90 columns cross the 64-pixel grid both ways, which gives four tiles, three
        // of them cut short.
        const VRect document{0, 0, 70, 90};
        ASSERT_EQ(Render(run, document, depth), 0);
        EXPECT_EQ(run.filter->m_calls, 0) << "no source pixels pulled";
        const CPILayerPort& port = *run.chain->GetViewPort(run.id);
        EXPECT_EQ(port.GetDepth(), depth);
        // The first pixel, the last pixel, and the first column of the second tile. The blank
        // value at 16 bits is 65535, not the 32768 that stands for no ink in the source.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{89, 69}, std::pair{64, 10}})
            for (int32_t k = 0; k < 3; ++k)
                EXPECT_EQ(At(port, depth, x, y, k), depth == 8 ? 255u : 65535u);
        EXPECT_EQ(run.stage->GetOutputColorType(), 0);
        EXPECT_EQ(run.stage->Finish(run.id), 0);
    }
}

TEST_F(ColorationStageTest, SixteenBitDocumentsRenderAsTheirEightBitCopies)
{
    // One item multiplying black over channel 0: white where there is no ink, black at
    // full ink and a mid grey between, in each colour space.
    struct Case
    {
        int32_t space;
        std::array<uint8_t, 4> black;
    };
    const Case cases[] = {
        {kSpaceRGB, {0, 0, 0, 0}}, {kSpaceLab, {0, 128, 128, 0}}, {kSpaceCMYK, {0, 0, 0, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "space " << c.space);
        auto coloration = Coloration(c.space);
        coloration->AddItem(Item(c.space, 0, "Multiply", c.black), false);
        std::array<std::vector<uint32_t>, 2> rendered;
        for (const int32_t depth : {8, 16}) {
            // The same three ink amounts in both depths: no ink is 255 or 32768, half is 128 or
            // 16384, and full ink is 0 in either.
            const uint16_t none = depth == 8 ? 255 : 32768, half = depth == 8 ? 128 : 16384;
            Run run = MakeChain({{none, none, none}, {0, 0, 0}, {half, half, half}});
            run.stage->SetColoration(coloration.get());
            // Two rows by three columns, so column 0 has no ink, column 1 full ink and column 2
            // half.
            ASSERT_EQ(Render(run, VRect{0, 0, 2, 3}, depth), 0) << depth;
            const CPILayerPort& port = *run.chain->GetViewPort(run.id);
            const int32_t planes = c.space == kSpaceCMYK ? 4 : 3;
            for (int32_t x = 0; x < 3; ++x)
                for (int32_t k = 0; k < planes; ++k)
                    rendered[depth == 8 ? 0 : 1].push_back(At(port, depth, x, 1, k));
        }
        ASSERT_EQ(rendered[0].size(), rendered[1].size());
        // Scales 16-bit samples from 0..32768 to 0..255 before comparing. A 16-bit value of 16384
        // becomes 127.5, half a step from an 8-bit 128 and well inside the tolerance of 1.5.
        for (size_t i = 0; i < rendered[0].size(); ++i)
            EXPECT_NEAR(double(rendered[1][i]) * 255.0 / 32768.0, double(rendered[0][i]), 1.5)
                << "sample " << i;
        // White (no ink) and black (full ink) at 8 bits: lightness, or the black ink in
        // the host's stored form 255 - ink.
        const size_t planes = rendered[0].size() / 3;
        // Samples are stored column by column with the planes together, so this index reads column
        // 0 and adding planes reads column 1. For CMYK those are samples 3 and 7, the black plane;
        // for the others 0 and 3 (or red, in RGB).
        const size_t lightness = c.space == kSpaceCMYK ? 3 : 0;
        EXPECT_NEAR(rendered[0][lightness], 255, 1) << "white";
        EXPECT_NEAR(rendered[0][planes + lightness], 0, 1) << "black";
    }
}

TEST_F(ColorationStageTest, RenderedTilesGoToTheHostFormWhereTheOutputAsks)
{
    // The recording functions only copy, so this test judges which conversions are asked for and
    // leaves the resulting pixels alone.
    Record();
    struct Case
    {
        int32_t space, depth;
        std::pair<int, int> pair; // {0, 0}: no call
    };
    const Case cases[] = {
        {kSpaceCMYK, 8, {11, 42}},  {kSpaceRGB, 16, {9, 39}}, {kSpaceLab, 16, {27, 41}},
        {kSpaceCMYK, 16, {12, 40}}, {kSpaceRGB, 8, {0, 0}},   {kSpaceLab, 8, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "space " << c.space << " depth " << c.depth);
        // Cleared for each case, since pairs left over from an earlier one would break the check
        // that exactly one pair was used.
        g_recorder = Recorder{};
        auto coloration = Coloration(c.space);
        coloration->AddItem(Item(c.space, 0, "Multiply", {0, 0, 0, 255}), false);
        Run run = MakeChain({{0, 0, 0}});
        run.stage->SetColoration(coloration.get());
        ASSERT_EQ(Render(run, VRect{0, 0, 3, 5}, c.depth), 0);
        if (c.pair.first == 0) {
            EXPECT_TRUE(g_recorder.pairs.empty());
        } else {
            ASSERT_EQ(g_recorder.pairs.size(), 1u);
            EXPECT_EQ(g_recorder.pairs.begin()->first, c.pair);
            // One call per row of the tile record (one 64 x 64 tile of the grid), every
            // pixel converted once.
            EXPECT_EQ(g_recorder.pairs.begin()->second, 64);
            EXPECT_EQ(g_recorder.pixels.begin()->second, 64 * 64);
        }
    }
}

TEST_F(ColorationStageTest, FilterSetUpFollowsTheQualitySettingAndLeavesTheColorationAsItWas)
{
    // One coloration serves all five qualities, so a set-up that left something changed in it
    // would show in the next pass.
    auto coloration = Coloration(kSpaceRGB);
    coloration->AddItem(Item(kSpaceRGB, 0, "Multiply", {10, 20, 30, 0}), false);
    NColorationItem* disabled = Item(kSpaceRGB, 1, "Pigment", {200, 20, 30, 0});
    // The tag is what disables this item. Its method stays a valid one, so the filter count below
    // shows that the tag alone keeps it out.
    disabled->SetUserTag(CPILayerNColoration::kDisabledTag | 1);
    coloration->AddItem(disabled, false);
    // Qualities 1 to 3 each set a flag of their own; 0 and 4 set none.
    const std::pair<int32_t, int32_t> qualities[] = {
        {1, 0x10000}, {2, 0x20000}, {3, 0x40000}, {0, 0}, {4, 0}};
    for (const auto& [quality, flags] : qualities) {
        SCOPED_TRACE(quality);
        SetCMMQuality(quality);
        Run run = MakeChain({{0, 0, 0}});
        run.stage->SetColoration(coloration.get());
        ASSERT_EQ(Render(run, VRect{0, 0, 1, 1}, 8), 0);
        const NColorationFilter& filter = run.stage->GetColorationFilter();
        // Masks out the other flags, then expects the quality bits together with the colour-path
        // flag, which is wanted at every quality.
        EXPECT_EQ(filter.GetFlags() &
                      (NColorationFilter::kFlagQualityMask | NColorationFilter::kFlagColorPath),
                  flags | NColorationFilter::kFlagColorPath);
        // The tagged item was set up as disabled (it takes no part) and has its own
        // method again.
        ASSERT_EQ(filter.GetChannelFilterCount(), 1);
        EXPECT_EQ(filter.GetChannelFilters()[0]->GetChannelNo(), 0);
        NString method;
        ASSERT_TRUE(disabled->GetString("Method", method));
        EXPECT_EQ(method.GetStdString(), "Pigment");
    }
}

TEST_F(ColorationStageTest, TexturedItemMixesTheTextureAndLetsItGo)
{
    Record();
    // The lists are declared before the run and so destroyed after it. That order matters because
    // the stage's reader still holds its file when the test ends.
    FakeFileList files;
    FakeTextureCache cache;
    UseTexture(cache, {10, 20, 30});
    const std::string path = TextureFile(files, "weave.tif");
    auto coloration = Coloration(kSpaceRGB);
    NColorationItem* item = TextureItem(kSpaceRGB, 0, path, {0, 0, 0, 0});
    item->GetTexture().SetCString("Scale", "50");
    item->GetTexture().SetCString("OriginH", "72");
    item->SetCString("Opacity", "255");
    coloration->AddItem(item, false);
    // Full ink at column 0, none at column 1.
    Run run = MakeChain({{0, 0, 0}, {255, 255, 255}}, &files, &cache);
    run.stage->SetColoration(coloration.get());
    // An arbitrary code that can come only from the release, so seeing it as the render's result
    // proves that Finish ran and that its answer was passed up. The pixels are complete all the
    // same and are checked below.
    cache.m_releaseResult = -7;
    ASSERT_EQ(Render(run, VRect{0, 0, 4, 2}, 8), -7) << "Finish answers the last release";
    EXPECT_EQ(cache.m_held, 0);
    EXPECT_EQ(cache.m_releases, 1);
    ASSERT_EQ(cache.m_acquired.size(), 1u);
    const CPIImageRectKey& key = cache.m_acquired[0];
    // The key identifies the file by the CRC-32 of its absolute path, so the expected value is
    // computed from the absolute form too.
    const std::string absolute = std::filesystem::absolute(path).string();
    EXPECT_EQ(key.identifier,
              uint32_t(crc32(0, reinterpret_cast<const Bytef*>(absolute.data()), uInt(absolute.size()))));
    EXPECT_EQ(key.mode, kRgb);
    EXPECT_EQ(key.request.mode, kRgb);
    EXPECT_EQ(key.request.mask[kChannelListComposite], 0x7u);
    EXPECT_EQ(key.bounds.bottom, 20);
    // The file's 50 ppi at the document's 100, the item's 50 %, the view's 1.
    EXPECT_DOUBLE_EQ(key.scale, 2.0 * 0.5);
    // The coloration names no profile: the texture is rendered into the working RGB
    // profile, whose description the recording table answers like every other.
    NString profile;
    coloration->GetProfile().GetString("ProfileName", profile);
    EXPECT_EQ(profile.GetStdString(), "");
    EXPECT_EQ(std::string(key.name), "Texture profile");
    // The slot's settings remain readable after Finish has let the texture image go.
    const TextureSlot& slot = run.stage->GetTextureSlot(0);
    EXPECT_EQ(slot.originH, 100) << "72 points at 100 ppi";
    NString source;
    slot.converter->GetSourceProfileName(source);
    EXPECT_EQ(source.GetStdString(), "Texture profile");
    EXPECT_EQ(g_recorder.loads, 1);
    EXPECT_EQ(g_recorder.workings, 1);
    EXPECT_EQ(g_recorder.closes, 2) << "the embedded profile and the working one";
    EXPECT_EQ(slot.converter->GetSourceColorType(), 0);
    EXPECT_EQ(slot.converter->GetOutputColorType(), 0);

    // Under full ink the texture's colour; without ink the paper. The file's repeat (30 x
    // 20) is larger than the texture handed out (2 x 2): the sampler stays inside it.
    const CPILayerPort& port = *run.chain->GetViewPort(run.id);
    // Four rows over a texture two rows high, so rows 2 and 3 need the sampler to repeat it.
    for (int32_t y = 0; y < 4; ++y) {
        EXPECT_EQ(
            (std::array<uint32_t, 3>{Sample(port, 0, y, 0), Sample(port, 0, y, 1), Sample(port, 0, y, 2)}),
            (std::array<uint32_t, 3>{10, 20, 30}));
        EXPECT_EQ(Sample(port, 1, y, 0), 255);
    }
    // The channel filter ran the texture kernel with the slot as its context.
    const auto& filter = *run.stage->GetColorationFilter().GetChannelFilters()[0];
    EXPECT_EQ(filter.GetKernel(), SelectTextureKernel(kSpaceRGB, 8));
    EXPECT_EQ(filter.GetRowKernel(), SelectTextureRowKernel(kSpaceRGB, 8)) << "the mixer runs it by rows";
    EXPECT_EQ(filter.GetKernelTable(), &slot);
    EXPECT_EQ(filter.GetInk8(), SelectDensityFunction(false, 8));
    EXPECT_EQ(files.Held(path), 1) << "the reader keeps its file between runs";
}

// The tiles of a coloration rendered at once on several band threads are byte for byte
// the tiles one thread renders: several items over a document of 4 x 3 tiles with a
// short last row and column, 16-bit through the host-form conversion (seen running on
// two tiles at once) and 8-bit with a texture item whose pattern depends on the place.
TEST_F(ColorationStageTest, TilesRenderedAtOnceAreTheTilesOneThreadRenders)
{
    // 150 rows are 64 + 64 + 22 and 200 columns are 3 * 64 + 8, which gives the short last row and
    // column of tiles.
    constexpr VRect kDocument{0, 0, 150, 200};
    struct Case
    {
        int32_t depth;
        bool texture;
    };
    const Case cases[] = {{16, false}, {8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << "-bit" << (c.texture ? ", texture" : ""));
        // Builds the lists, coloration and chain afresh for each worker count, so no run can
        // profit from tiles or textures of an earlier one.
        const auto render = [&](int32_t workers) {
            const Workers fixed(workers);
            FakeFileList files;
            FakeTextureCache cache;
            auto coloration = Coloration(kSpaceRGB);
            coloration->AddItem(Item(kSpaceRGB, 0, "Multiply", {200, 40, 10, 0}), false);
            coloration->AddItem(Item(kSpaceRGB, 1, "Pigment", {20, 90, 220, 0}), false);
            if (c.texture) {
                Record();
                UseTexture(cache, {0, 0, 0});
                // Each of the four texture pixels its own colour.
                for (size_t i = 0; i < m_texturePixels.size(); ++i)
                    m_texturePixels[i] = uint8_t(10 + 30 * (i % 4) + 10 * (i / 4));
                NColorationItem* item =
                    TextureItem(kSpaceRGB, 2, TextureFile(files, "twill.tif"), {0, 0, 0, 0});
                item->SetCString("Opacity", "200");
                coloration->AddItem(item, false);
            }
            const uint16_t full = c.depth == 8 ? 255 : 32768;
            std::vector<std::array<uint16_t, 3>> columns;
            // Seven columns do not divide 64, so neighbouring tiles start at different places in
            // the ramp: the second starts at column 64 % 7 = 1. At 8 bits the last column is {255,
            // 0, 127}.
            for (uint16_t x = 0; x < 7; ++x)
                columns.push_back(
                    {uint16_t(full * x / 6), uint16_t(full * (6 - x) / 6), uint16_t(full * x / 12)});
            Run run = MakeChain(columns, &files, &cache);
            run.stage->SetColoration(coloration.get());
            EXPECT_EQ(Render(run, kDocument, c.depth), 0);
            EXPECT_FALSE(run.chain->GetViewPort(run.id) == nullptr);
            auto bytes = Dump(*run.chain->GetViewPort(run.id), Composite(0b111), kDocument);
            // Puts the table back after each render. This removes the recording functions and also
            // the counting conversion installed below, which therefore serves for a single call of
            // render.
            CMMLibrary::Calls() = m_savedCalls;
            return bytes;
        };
        const auto one = render(1);
        // Three planes of two bytes give 180000 bytes at 16 bits, and one byte each gives 90000 at
        // 8. The check also rules out two empty dumps comparing equal.
        ASSERT_EQ(one.size(), size_t(150 * 200 * 3 * (c.depth / 8)));
        if (!c.texture) {
            // The first calls wait, two seconds at most in all, for a second one to be in
            // flight.
            static std::atomic<int32_t> inFlight{0}, most{0};
            static std::chrono::steady_clock::time_point until;
            static CMMLibrary real;
            // Assigned apart from the declaration, since a static's initialiser would run once and
            // keep the table of the first pass.
            real = m_savedCalls;
            inFlight = 0, most = 0;
            until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            CMMLibrary::Calls().m_convertPS = [](const void* source, int from, void* destination, int to,
                                                 int count) {
                const int32_t now = ++inFlight;
                // Raises most to now unless another thread has already recorded more. A failed
                // exchange reloads seen, so the condition is tested again with the fresh value.
                for (int32_t seen = most.load(); seen < now && !most.compare_exchange_weak(seen, now);)
                    ;
                // Holds the first conversion back until a second arrives, so the overlap does not
                // depend on lucky timing. The deadline is common to all calls, so a renderer that
                // converts one tile at a time runs on after it and fails the check on most.
                while (most.load() < 2 && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // Runs the real conversion, so the bytes can be compared with the single-threaded
                // render.
                const int status = real.m_convertPS(source, from, destination, to, count);
                --inFlight;
                return status;
            };
            const auto many = render(8);
            EXPECT_GE(most.load(), 2) << "two tiles converted at once";
            EXPECT_EQ(many, one);
        } else {
            EXPECT_EQ(render(8), one);
        }
        // By now render has restored the table, so this run on two workers goes through the
        // library's own conversion without the waiting.
        EXPECT_EQ(render(2), one);
    }
}

TEST_F(ColorationStageTest, TexturesThatCannotBeHadMixWithoutTexture)
{
    FakeFileList files;
    FakeTextureCache cache;
    UseTexture(cache, {10, 20, 30});
    const std::string path = TextureFile(files, "weave.tif");
    struct Case
    {
        const char* name;
        std::string path;
        int16_t acquire, render;
        int16_t expected;
        int acquisitions, releases;
    };
    // A path that leads to no file is not an error, and the render answers 0. A failing cache
    // passes its code on: a refused acquisition leaves nothing to release, while a failed render
    // has acquired a texture and must release it.
    const Case cases[] = {
        {"empty path", "", 0, 0, 0, 0, 0},
        {"missing file", path + ".missing", 0, 0, 0, 0, 0},
        {"cache refuses", path, -108, 0, -108, 0, 0},
        {"render fails", path, 0, -42, -42, 1, 1}, // let go at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake cache is shared by the cases, so its counts and results are set anew for each.
        cache.m_acquired.clear();
        cache.m_held = 0, cache.m_releases = 0;
        cache.m_acquireResult = c.acquire;
        cache.m_renderResult = c.render;
        auto coloration = Coloration(kSpaceRGB);
        NColorationItem* item = TextureItem(kSpaceRGB, 0, c.path, {0, 0, 0, 0});
        coloration->AddItem(item, false);
        Run run = MakeChain({{0, 0, 0}}, &files, &cache);
        run.stage->SetColoration(coloration.get());
        ASSERT_EQ(Render(run, VRect{0, 0, 1, 1}, 8), c.expected);
        EXPECT_EQ(int(cache.m_acquired.size()), c.acquisitions);
        EXPECT_EQ(cache.m_releases, c.releases);
        EXPECT_EQ(cache.m_held, 0);
        EXPECT_FALSE(run.stage->GetTextureSlot(0).ready);
        EXPECT_EQ(run.stage->GetColorationFilter().GetChannelFilters()[0]->GetKernel(), nullptr)
            << "the channel filter keeps its own kernel";
    }
    // Without the lists no texture is even looked for.
    auto coloration = Coloration(kSpaceRGB);
    NColorationItem* item = TextureItem(kSpaceRGB, 0, path, {0, 0, 0, 0});
    coloration->AddItem(item, false);
    Run run = MakeChain({{0, 0, 0}}, &files, nullptr);
    run.stage->SetColoration(coloration.get());
    // Taken after the chain is built, so the comparison covers the render alone.
    const int opens = files.m_opens;
    ASSERT_EQ(Render(run, VRect{0, 0, 1, 1}, 8), 0);
    EXPECT_EQ(files.m_opens, opens);
}

TEST_F(ColorationStageTest, LabProductionTexturesConvertToProPhotoRGB)
{
    FakeFileList files;
    FakeTextureCache cache;
    UseTexture(cache, {10, 20, 30});
    const std::string path = TextureFile(files, "weave.tif");
    // Both runs use a Lab coloration; the simulation type alone decides whether the texture is
    // made in ProPhoto RGB or in Lab.
    for (const char* simulation : {"Production", "Methods"}) {
        SCOPED_TRACE(simulation);
        cache.m_acquired.clear();
        auto coloration = Coloration(kSpaceLab);
        coloration->SetCString("SimulationType", simulation);
        NColorationItem* item = TextureItem(kSpaceLab, 0, path, {0, 128, 128, 0});
        coloration->AddItem(item, false);
        Run run = MakeChain({{0, 0, 0}}, &files, &cache);
        run.stage->SetColoration(coloration.get());
        const int32_t id = PrepareStage(*run.stage, 9);
        // Called directly to build the texture slots without rendering, so the texture is still
        // held when the slot is examined and has to be given back by Finish.
        ASSERT_EQ(run.stage->ApplyParameters(m_defaults, id), 0);
        ASSERT_EQ(cache.m_acquired.size(), 1u);
        const TextureSlot& slot = run.stage->GetTextureSlot(0);
        NString destination;
        slot.converter->GetDestinationProfileName(destination);
        // The production case asks for an RGB texture although the view was prepared in mode 9;
        // the other keeps mode 9 and the three composite channels.
        if (std::string(simulation) == "Production") {
            EXPECT_EQ(std::string(cache.m_acquired[0].name), "ProPhoto RGB");
            EXPECT_EQ(destination.GetStdString(), "ProPhoto RGB");
            EXPECT_EQ(slot.converter->GetOutputColorType(), 0);
            EXPECT_EQ(cache.m_acquired[0].mode, kRgb);
        } else {
            EXPECT_EQ(slot.converter->GetOutputColorType(), 3);
            EXPECT_EQ(cache.m_acquired[0].mode, 9);
            EXPECT_EQ(cache.m_acquired[0].request.mask[kChannelListComposite], 0x7u);
        }
        EXPECT_EQ(run.stage->Finish(id), 0);
        EXPECT_EQ(cache.m_held, 0);
    }
}

TEST_F(ColorationStageTest, OnlyTheFirstFiftySevenItemsGetTextures)
{
    FakeFileList files;
    FakeTextureCache cache;
    UseTexture(cache, {10, 20, 30});
    const std::string path = TextureFile(files, "weave.tif");
    auto coloration = Coloration(kSpaceRGB);
    // One item more than there are slots, each on its own channel so that each gets its own
    // channel filter.
    for (int channel = 0; channel < 58; ++channel) {
        NColorationItem* item = TextureItem(kSpaceRGB, channel, path, {0, 0, 0, 0});
        coloration->AddItem(item, false);
    }
    Run run = MakeChain({{0, 0, 0}}, &files, &cache);
    run.stage->SetColoration(coloration.get());
    const int32_t id = PrepareStage(*run.stage, kRgb);
    ASSERT_EQ(run.stage->ApplyParameters(m_defaults, id), 0);
    // A reference into the stage's filter, read here before the second ApplyParameters sets that
    // filter up again.
    const auto& filters = run.stage->GetColorationFilter().GetChannelFilters();
    ASSERT_EQ(filters.size(), 58u);
    EXPECT_EQ(cache.m_held, CPILayerNColoration::kTextureSlots);
    int textured = 0;
    for (const auto& filter : filters)
        textured += filter->GetKernel() != nullptr ? 1 : 0;
    EXPECT_EQ(textured, 57);
    // The item past the limit still takes part with its own kernel; it merely goes without a
    // texture.
    EXPECT_EQ(filters[57]->GetKernel(), nullptr);
    // A second set-up without Finish lets the earlier textures go first.
    ASSERT_EQ(run.stage->ApplyParameters(m_defaults, id), 0);
    // Still 57 and not 114, so the second set-up released what the first had acquired.
    EXPECT_EQ(cache.m_held, CPILayerNColoration::kTextureSlots);
    EXPECT_EQ(run.stage->Finish(id), 0);
    EXPECT_EQ(cache.m_held, 0);
    // A repeated Finish finds nothing to release and succeeds.
    EXPECT_EQ(run.stage->Finish(id), 0);
    // 57 releases come from the second set-up and 57 from the first Finish, 114 in all; the
    // repeated Finish adds none.
    EXPECT_EQ(cache.m_releases, 2 * CPILayerNColoration::kTextureSlots);
}

TEST_F(ColorationStageTest, AnswersAboutItsOutputAndItsSource)
{
    // Declared before the coloration that refers to it, so it is destroyed after it.
    NColorations set(kSpaceCMYK);
    auto coloration = Coloration(kSpaceCMYK, &set);
    coloration->GetProfile().SetCString("ProfileName", "Press CMYK");
    CPILayerNColoration stage(m_suite, &m_controller, nullptr, nullptr, 0, 0, 72);
    char text[8] = "keep";
    EXPECT_FALSE(stage.GetOutputProfileName(text, 8));
    // A refused call must leave the caller's buffer as it was.
    EXPECT_STREQ(text, "keep");
    stage.SetFilterData(coloration.get());
    EXPECT_EQ(stage.GetFilterData(), coloration.get());
    EXPECT_EQ(stage.GetOutputColorType(), 2);
    NString name;
    ASSERT_TRUE(stage.GetProfileNameString(name));
    const std::string& bytes = name.GetStdString(NString::kEncodingUTF8);
    ASSERT_FALSE(bytes.empty());
    // Filled with 'x' so that a partial write by the call that fails would show in the first byte.
    std::vector<char> buffer(bytes.size() + 1, 'x');
    EXPECT_FALSE(stage.GetOutputProfileName(buffer.data(), int32_t(bytes.size()))) << "no room for the end";
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_TRUE(stage.GetOutputProfileName(buffer.data(), int32_t(buffer.size())));
    EXPECT_EQ(std::string(buffer.data()), bytes);

    // Source: the tile, the merged colour channels and the defaults' alpha channels, in the
    // defaults' mode while the set uses composite channels.
    ChannelSelection defaults = m_defaults;
    defaults.mode = 4;
    // Bits 1 and 3, a pattern that neither a full nor an empty mask could match by chance.
    defaults.mask[kChannelListAlpha] = 0b1010;
    VRect source{};
    ChannelSelection selection{};
    int32_t mode = 0;
    double scale = 0, count = 0;
    const VRect tile{10, 20, 30, 60};
    ASSERT_EQ(stage.DescribeSource(&source, &selection, &mode, &scale, &count, tile, Composite(7), 4, 0.5,
                                   defaults, 0),
              0);
    EXPECT_EQ(source.top, 10);
    EXPECT_EQ(source.right, 60);
    EXPECT_EQ(selection.mode, -1);
    EXPECT_EQ(selection.mask[kChannelListComposite], 0u);
    EXPECT_EQ(selection.mask[kChannelListMergedComposite], InheritMask);
    EXPECT_EQ(selection.mask[kChannelListAlpha], 0b1010u);
    EXPECT_EQ(mode, 4);
    EXPECT_EQ(scale, 0.5);
    EXPECT_EQ(count, 800);
    // Set on the owner after the coloration was made, so the stage has to read it through the
    // coloration at each call and not keep an earlier answer.
    set.SetCString("UseCompositeChannels", "N");
    ASSERT_EQ(stage.DescribeSource(&source, &selection, &mode, &scale, &count, tile, Composite(7), 4, 0.5,
                                   defaults, 0),
              0);
    EXPECT_EQ(mode, -1);
    stage.SetColoration(nullptr);
    ASSERT_EQ(stage.DescribeSource(&source, &selection, &mode, &scale, &count, tile, Composite(7), 4, 0.5,
                                   defaults, 0),
              0);
    // Without a coloration the stage asks for no source at all, which is why the blank render
    // leaves the source filter uncalled.
    EXPECT_TRUE(VRectIsEmpty(source));
    EXPECT_FALSE(ChannelSelectionIsSet(selection));
    EXPECT_EQ(mode, -1);
    EXPECT_EQ(count, 800);

    // The view's planes by the wanted mode, or by the coloration's type.
    struct Case
    {
        bool coloration;
        int32_t wanted, mode;
        uint64_t mask;
    };
    // Modes 3 and 9 give three planes (mask 7) and mode 4 gives four (mask 15). With -1 the
    // coloration decides, CMYK giving mode 4, and without one the answer is mode 3. The
    // unsupported mode 1 leaves the selection unset.
    const Case cases[] = {{false, 3, 3, 7},  {false, 4, 4, 15}, {false, 9, 9, 7},
                          {false, -1, 3, 7}, {true, -1, 4, 15}, {false, 1, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wanted);
        stage.SetColoration(c.coloration ? coloration.get() : nullptr);
        // A new view for each case, so no selection from the one before can satisfy the check.
        const int32_t id = stage.AddView(nullptr, -2);
        bool changed = false;
        stage.PullPixels(VRect{0, 0, 4, 4}, VRect{0, 0, 4, 4}, Composite(InheritMask), c.wanted, 1.0,
                         &m_defaults, 8, &changed, id);
        const CPILayerView& view = *stage.GetViewList()->GetView(id);
        EXPECT_EQ(view.GetSelection()->mode, c.mode);
        EXPECT_EQ(view.GetSelection()->mask[kChannelListComposite], c.mask);
    }
}

TEST_F(ColorationStageTest, MessagesSetTheColorationAndSwitchTheStage)
{
    auto coloration = Coloration(kSpaceRGB);
    coloration->AddItem(Item(kSpaceRGB, 0, "Multiply", {0, 0, 0, 0}), false);
    Run run = MakeChain({{0, 0, 0}});
    const VRect document{0, 0, 2, 2};
    // Renders once without a coloration so the view is up to date; the request for a redraw below
    // can then come only from the message.
    ASSERT_EQ(Render(run, document, 8), 0);
    EXPECT_FALSE(run.stage->ViewNeedsRect(run.id, &document));
    run.stage->ListenToMessage(CPILayerNColoration::kSetColoration, coloration.get());
    EXPECT_EQ(run.stage->GetColoration(), coloration.get());
    EXPECT_TRUE(run.stage->ViewNeedsRect(run.id, &document));
    ASSERT_EQ(Render(run, document, 8), 0);
    EXPECT_EQ(Sample(*run.chain->GetViewPort(run.id), 0, 0, 0), 0) << "full ink of black";
    // The same coloration again changes nothing.
    run.stage->ListenToMessage(CPILayerNColoration::kSetColoration, coloration.get());
    EXPECT_FALSE(run.stage->ViewNeedsRect(run.id, &document));
    // The render after each message brings the view up to date again, so each message has to ask
    // for the redraw by itself.
    for (const int32_t message : {17119, 17123, 17318, 17319}) {
        run.stage->ListenToMessage(message, nullptr);
        EXPECT_TRUE(run.stage->ViewNeedsRect(run.id, &document)) << message;
        ASSERT_EQ(Render(run, document, 8), 0);
    }
    uint8_t off = 0, on = 1;
    // The message carries a pointer to a byte that holds the wanted state. It sets the state and
    // does not toggle it, so sending off twice leaves the stage off.
    run.stage->ListenToMessage(CPILayerNColoration::kSwitchStage, &off);
    EXPECT_FALSE(run.stage->IsActive());
    run.stage->ListenToMessage(CPILayerNColoration::kSwitchStage, &off);
    EXPECT_FALSE(run.stage->IsActive());
    run.stage->ListenToMessage(CPILayerNColoration::kSwitchStage, &on);
    EXPECT_TRUE(run.stage->IsActive());
    // The last render left the view up to date, so the need for a redraw comes from the switching.
    EXPECT_TRUE(run.stage->ViewNeedsRect(run.id, &document));
}

} // namespace
} // namespace tvrk::porttest
