// The colour-sampler stage as a stage of a chain over the host's channel ports, with the
// real shared-file list and cached renderings: a textured item reads its file through them,
// a missing file mixes its item without texture, and the record the sampler reads follows
// the coloration, the document's mode and the 57-item limit. Then the combinations
// plug-in's coloration stage renders a textured item through the same lists, and an
// image is rendered through a coloration filter tile by tile by jovVips.

#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/colorfilters/CColoration.h"
#include "framework/colorfilters/CColorationItem.h"
#include "framework/colorfilters/NColorationFilter.h"
#include "framework/colorfilters/NImageDesc.h"
#include "framework/extensions/CPIImageRectSharedList.h"
#include "framework/extensions/CPILayerColorSampler.h"
#include "framework/extensions/CPIVipsFileSharedList.h"
#include "framework/extensions/ColorationRender.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerNColoration.h"
#include "framework/host/stages/tests/InPlaceSourceStage.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NGradient.h"
#include "platform/vips/JovVImage.h"
#include "platform/vips/jovVips.h"
#include "platform/vips/tests/VipsTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tvrk::porttest {
namespace {

using Renderings = tvrk::extensions::CPIImageRectSharedList;

constexpr int32_t kRgbMode = 3;
// Numbers as the sampler record carries them in its methods. An item set to texture whose picture
// cannot be used is recorded as 1, which the tests compare literally.
constexpr int16_t kMethodMultiply = 3;
constexpr int16_t kMethodTexture = 6;

// Writes the first plane of each column from a list, the others empty (no ink).
class InkColumnsFilter : public CImageFilter
{
public:
    explicit InkColumnsFilter(std::vector<uint8_t> columns) : m_columns(std::move(columns)) {}
    // Rows and columns of area count from the destination's top left corner, so the left bound is
    // added before the column list is indexed. That ties the pattern to document columns, however
    // the area is cut up: with the list {0, 255} column 3 gives 3 % 2 = 1, the value 255. The list
    // must not be empty, because its size is the divisor.
    int16_t FilterTile(const TImageRect*, const TImageRect* destination, const VRect*,
                       const VRect* area) override
    {
        const VRect& b = destination->Bounds;
        // k counts from the destination's own first channel, so the pattern lands in the first
        // plane handed over, whatever number that channel has, and the planes after it get 255.
        for (int32_t r = area->top; r < area->bottom; ++r)
            for (int32_t c = area->left; c < area->right; ++c)
                for (int32_t k = 0; k <= destination->LastChannel - destination->FirstChannel; ++k)
                    *At(*destination, r, c, k) =
                        k == 0 ? m_columns[size_t(b.left + c) % m_columns.size()] : 255;
        return 0;
    }

private:
    std::vector<uint8_t> m_columns;
};

// Holds what the chains of a test share: the defaults, both lists and the coloration. The stages
// get these as plain pointers. Chains are local to a test body and so are gone before TearDown
// drops the coloration.
class ColorSamplerStageTest : public LayerPortsFixture
{
protected:
    void SetUp() override
    {
        LayerPortsFixture::SetUp();
        ASSERT_EQ(jov_vips_init_world(0, 0), 0);
        // The process number and the test's name keep the folders of tests running at the same
        // time apart, so that none of them removes files another still reads.
        m_folder = std::filesystem::temp_directory_path() /
                   ("colorsampler-" + std::to_string(getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        m_defaults.mode = kRgbMode;
        // Three alpha channels are offered as ink planes. The sampler stage asks its source for
        // exactly the alpha channels set here.
        m_defaults.mask[kChannelListAlpha] = 0b111;
        // The third argument, 0, is the colour type; it comes back as colorSpace 0 in the sampler
        // record.
        m_coloration =
            std::make_unique<CColoration>(&m_controller, nullptr, 0, "Generic sRGB Profile", NPath());
    }
    // The coloration was built last over the controller and goes first; the base fixture was set
    // up first and is taken down last.
    void TearDown() override
    {
        m_coloration.reset();
        jov_vips_terminate();
        std::filesystem::remove_all(m_folder);
        LayerPortsFixture::TearDown();
    }

    // A 12 x 8 RGB texture of one colour at 50 pixels per inch.
    std::string TextureFile(const std::string& name, std::array<uint8_t, 3> rgb)
    {
        constexpr int w = 12, h = 8;
        auto* block = static_cast<unsigned char*>(std::malloc(size_t(w) * h * 3));
        // All 96 pixels are alike, so a test can expect the exact colour wherever and at whatever
        // scale the texture is sampled.
        for (int i = 0; i < w * h; ++i)
            std::memcpy(block + size_t(i) * 3, rgb.data(), 3);
        JovVImage image(block, w, h, 3, 0, 1);
        image.SetType(22);
        // The resolution is stored in pixels per millimetre: 50 / 25.4 is about 1.97. Read against
        // the stage's 100 pixels per inch, it makes the texture's natural scale 100 / 50 = 2.
        image.SetXres(50 / 25.4);
        image.SetYres(50 / 25.4);
        const std::string path = (m_folder / name).string();
        image.write(path.c_str());
        return path;
    }

    // Appends to whatever m_coloration holds at the time, so a test that replaces the coloration
    // must do so before adding items. The item is returned for further settings; without a texture
    // argument no path is set at all.
    CColorationItem* AddItem(int16_t channel, int16_t method, const std::string& texture = {})
    {
        CColorationItem* item = m_coloration->AddItem(nullptr);
        item->SetChannelNumber(channel);
        item->SetMethod(method);
        item->SetOpacity(255);
        // Differs clearly from the texture colour the tests use, so a rendered sample tells
        // whether the texture or the item's own colour was mixed.
        const uint8_t red[4] = {200, 40, 40, 0};
        item->SetColor(red, 0, nullptr, false);
        if (!texture.empty())
            item->SetTexturePath(NPath(texture), false);
        return item;
    }

    // The order of the members matters. They are destroyed from the last to the first, so the
    // chain goes while the stages it points to still exist, and the source goes before the filter
    // it was given. Moving a Run keeps these pointers good, since the objects themselves stay
    // where they are on the heap.
    struct Run
    {
        std::unique_ptr<InkColumnsFilter> filter;
        std::unique_ptr<InPlaceSourceStage> source;
        std::unique_ptr<CPILayerColorSampler> stage;
        std::unique_ptr<CPILayerFilterCTNR> chain;
        int32_t id = -1;
    };

    // Builds source, then sampler, then one view of the chain. With lists false the stage gets
    // neither the file list nor the rendering cache. The coloration is left to the caller, who
    // must set it before rendering if items are to be mixed.
    Run MakeChain(std::vector<uint8_t> columns, bool lists = true)
    {
        Run run;
        run.filter = std::make_unique<InkColumnsFilter>(std::move(columns));
        run.source = std::make_unique<InPlaceSourceStage>(m_suite, &m_controller, run.filter.get());
        // The last argument is the resolution the texture's own is measured against, 100 pixels
        // per inch.
        run.stage = std::make_unique<CPILayerColorSampler>(m_suite, &m_controller, lists ? &m_files : nullptr,
                                                           lists ? &m_renderings : nullptr, 1000, 800, 100);
        run.chain = std::make_unique<CPILayerFilterCTNR>(m_suite, &m_controller, &m_defaults);
        // EXPECT and not ASSERT, because a fatal assertion can only return from a function without
        // a result. The values are the stages' positions: the source is 0 and the sampler 1.
        EXPECT_EQ(run.chain->AddStage(run.source.get()), 0);
        EXPECT_EQ(run.chain->AddStage(run.stage.get()), 1);
        run.id = run.chain->AddView(nullptr, -2);
        return run;
    }

    // One whole pass over the view: the pull has to prepare it before the processing can compute
    // pixels. A failing pull ends the pass with its own result, so 0 means that both steps
    // succeeded.
    int16_t Render(Run& run, const VRect& document, int32_t mode = -1)
    {
        bool changed = false, computed = false;
        if (const int16_t result = run.chain->PullPixels(document, document, Composite(InheritMask), mode,
                                                         1.0, &m_defaults, 8, &changed, run.id))
            return result;
        return run.chain->ProcessViewRect(nullptr, document, &m_defaults, &computed, nullptr, nullptr,
                                          run.id);
    }

    // A view of the stage alone, prepared in mode.
    int32_t PrepareStage(CPILayerColorSampler& stage, int32_t mode)
    {
        // No chain and no source are involved: the one-pixel pull only brings the view to the
        // point where ApplyParameters can be called for it, and nothing is rendered.
        const int32_t id = stage.AddView(nullptr, -2);
        bool changed = false;
        EXPECT_EQ(stage.PullPixels(VRect{0, 0, 1, 1}, VRect{0, 0, 1, 1}, Composite(7), mode, 1.0, &m_defaults,
                                   8, &changed, id),
                  0);
        return id;
    }

    // The texture chains convert through the process's current converter.
    CPSCMMConvertColor m_converter{nullptr};
    std::filesystem::path m_folder;
    ChannelSelection m_defaults = EmptyChannelSelection();
    // Both lists are members so that they outlive every stage local to a test, and so that a test
    // can look into the cache after a pass.
    CPIVipsFileSharedList m_files{m_suite, 30000};
    Renderings m_renderings{m_suite, &m_controller};
    std::unique_ptr<CColoration> m_coloration;
};

// Four items cover the cases side by side: a texture that can be read, one that cannot, a plain
// mixing method and a hidden item. The first three are expected in the record in the order they
// were added.
TEST_F(ColorSamplerStageTest, TexturedItemIsRenderedThroughTheSharedListsAndGivenBack)
{
    const std::string texture = TextureFile("weave.tif", {10, 20, 30});
    // Halves the texture's natural scale: 100 / 50 * 0.5 at view scale 1 gives 1.0, the scale
    // expected in the cache key below.
    AddItem(3, kMethodTexture, texture)->SetTextureScale(0.5);
    AddItem(4, kMethodTexture, (m_folder / "missing.tif").string());
    AddItem(5, kMethodMultiply);
    CColorationItem* hidden = AddItem(6, kMethodMultiply);
    hidden->SetMarkMode(1);
    hidden->AddMarks(CColorationItem::kMarkHidden1);

    // Full ink of the textured item's channel in column 0, none in column 1.
    Run run = MakeChain({0, 255});
    run.stage->SetColoration(m_coloration.get());
    // VRect lists top, left, bottom, right, so this is four rows of two columns. The sample loop
    // therefore runs over y up to 4, with x either 0 or 1.
    ASSERT_EQ(Render(run, VRect{0, 0, 4, 2}), 0);

    // The record stays readable after the pass. Its texture pointers are only compared with null
    // here, because the rendering behind them has already been given back.
    const TColorSamplerParams& p = run.stage->GetSamplerParameters();
    EXPECT_EQ(p.version, 2);
    EXPECT_EQ(p.colorSpace, 0);
    // A fatal check, as the lines below read entries 0 to 2. The items' channels 3, 4 and 5 become
    // planes 0, 1 and 2 once the three colour channels of RGB mode are taken off.
    ASSERT_EQ(p.channelCount, 3) << "the hidden item is not rendered";
    // Channels after the view's three colour channels.
    EXPECT_EQ((std::array<int32_t, 3>{p.planes[0], p.planes[1], p.planes[2]}),
              (std::array<int32_t, 3>{0, 1, 2}));
    EXPECT_EQ((std::array<int32_t, 3>{p.methods[0], p.methods[1], p.methods[2]}),
              (std::array<int32_t, 3>{kMethodTexture, 1, kMethodMultiply}))
        << "a missing texture file mixes its item without texture";
    EXPECT_NE(p.textureImages[0], nullptr);
    EXPECT_EQ(p.textureImages[1], nullptr);
    EXPECT_EQ(p.opacities[0], 255);
    EXPECT_EQ(p.maxInk, 2295);
    EXPECT_EQ(p.darkPredominance, 102);

    const CPILayerColorSampler::SamplerItem& record = run.stage->GetSamplerItem(0);
    const CPIImageRectKey& key = record.slot.key;
    const std::string absolute = std::filesystem::absolute(texture).string();
    // The identifier is the CRC-32 of the absolute path's bytes without the closing zero, so one
    // file gets the same identifier however its path was first written.
    EXPECT_EQ(key.identifier,
              uint32_t(crc32(0, reinterpret_cast<const Bytef*>(absolute.data()), uInt(absolute.size()))));
    EXPECT_EQ(key.mode, kRgbMode);
    EXPECT_EQ(key.request.mask[kChannelListComposite], 0x7u);
    // The bounds are those of the file in its own pixels, 12 wide; the scale is a separate part of
    // the key.
    EXPECT_EQ(key.bounds.right, 12);
    // The file's 50 ppi at the stage's 100, the item's scale 0.5, the view's 1.
    EXPECT_NEAR(key.scale, 2.0 * 0.5, 1e-4);
    EXPECT_EQ(record.slot.ready, 0) << "Finish gave the rendering back";
    // Find only looks the entry up and does not hold it, so the count checked next is what the
    // pass itself left behind.
    const tvrk::extensions::CPIImageRectShared* entry = m_renderings.Find(key);
    ASSERT_NE(entry, nullptr) << "kept after its release until the purge";
    EXPECT_EQ(entry->Count(), 0);

    // Under full ink the texture's colour, without ink the paper.
    const CPILayerPort& port = *run.chain->GetViewPort(run.id);
    for (int32_t y = 0; y < 4; ++y) {
        EXPECT_EQ((std::array<int, 3>{Sample(port, 0, y, 0), Sample(port, 0, y, 1), Sample(port, 0, y, 2)}),
                  (std::array<int, 3>{10, 20, 30}))
            << y;
        EXPECT_EQ(Sample(port, 1, y, 0), 255);
    }

    // A second pass finds the rendering in the cache and holds it again for the pass only.
    run.stage->ListenToMessage(CPILayerColorSampler::kColorationChanged, nullptr);
    // key refers into the stage's own item, so after this pass it reads what the second pass
    // recorded. Getting the same entry address from it shows that the cached entry was used again
    // and no second one was made.
    ASSERT_EQ(Render(run, VRect{0, 0, 4, 2}), 0);
    EXPECT_EQ(m_renderings.Find(key), entry);
    EXPECT_EQ(entry->Count(), 0);
}

// Two ways to end up without a texture: a stage that has a coloration but no lists, and a stage
// that has lists but no coloration.
TEST_F(ColorSamplerStageTest, WithoutListsOrColorationNoTextureIsHeld)
{
    const std::string texture = TextureFile("weave.tif", {10, 20, 30});
    AddItem(3, kMethodTexture, texture);
    // A single column value of 0 repeats over the whole width, which is full ink everywhere.
    Run run = MakeChain({0}, false);
    run.stage->SetColoration(m_coloration.get());
    ASSERT_EQ(Render(run, VRect{0, 0, 2, 2}), 0);
    // The same fallback as for a missing file: the item stays in the record but is mixed with
    // method 1 and no picture.
    EXPECT_EQ(run.stage->GetSamplerParameters().methods[0], 1);
    EXPECT_EQ(run.stage->GetSamplerParameters().textureImages[0], nullptr);

    // Without a coloration the fill filter fills nothing and nothing is pulled.
    Run empty = MakeChain({0});
    ASSERT_EQ(Render(empty, VRect{0, 0, 2, 2}), 0);
    // The pass is already over; finishing the view once more with nothing held is accepted.
    EXPECT_EQ(empty.stage->Finish(empty.id), 0);
    // The rectangle starts out non-empty and the mode at 0, so the empty rectangle and the -1
    // found below must have been written by the call.
    VRect sourceRect{1, 1, 2, 2};
    ChannelSelection selection = Composite(7);
    int32_t sourceMode = 0;
    double scale = 0, pixels = 0;
    ASSERT_EQ(empty.stage->DescribeSource(&sourceRect, &selection, &sourceMode, &scale, &pixels,
                                          VRect{0, 0, 10, 20}, Composite(7), 3, 0.5, m_defaults, empty.id),
              0);
    EXPECT_TRUE(VRectIsEmpty(sourceRect));
    EXPECT_EQ(sourceMode, -1);
    // The pixel count is taken from the requested rectangle, 10 by 20, although the source
    // rectangle is empty and the scale is 0.5.
    EXPECT_EQ(pixels, 200.0);
}

TEST_F(ColorSamplerStageTest, LabProductionTexturesConvertToProPhotoRGB)
{
    // Replaces the RGB coloration from SetUp before any item is added, as AddItem would otherwise
    // fill the old one.
    m_coloration = std::make_unique<CColoration>(&m_controller, nullptr, 3, "Generic Lab Profile", NPath());
    m_coloration->SetValue7(1);
    AddItem(3, kMethodTexture, TextureFile("weave.tif", {10, 20, 30}));
    Run run = MakeChain({0});
    run.stage->SetColoration(m_coloration.get());
    ASSERT_EQ(Render(run, VRect{0, 0, 2, 2}), 0);
    const CPIImageRectKey& key = run.stage->GetSamplerItem(0).slot.key;
    // Although the coloration is Lab, the texture is requested in RGB mode with three composite
    // channels. The profile name in the key is the one the record gives for its RGB ramps, so
    // texture and ramps meet in the same space.
    EXPECT_EQ(key.mode, kRgbMode);
    EXPECT_EQ(key.request.mask[kChannelListComposite], 0x7u);
    EXPECT_STREQ(key.name, "ProPhoto RGB");
    const TColorSamplerParams& p = run.stage->GetSamplerParameters();
    EXPECT_STREQ(p.rgbRampProfile, "ProPhoto RGB");
    EXPECT_NE(p.rgbRamps[0], nullptr);
    EXPECT_EQ(p.productionMode, 1);
}

TEST_F(ColorSamplerStageTest, ChannelsFollowTheDocumentModeAndOnlyFiftySevenItemsAreRendered)
{
    // Channels 4 to 63, in order. With the limit at 57 the last item rendered is number 56, whose
    // channel is 4 + 56 = 60; the two plane checks below rest on these ends.
    for (int16_t channel = 0; channel < 60; ++channel)
        AddItem(static_cast<int16_t>(channel + 4), kMethodMultiply);
    // The 61st item lies beyond the limit and never reaches the record, so the treatment of
    // negative channels is tested with a coloration of its own further down.
    AddItem(-2, kMethodMultiply);
    struct Case
    {
        int32_t mode;
        int32_t subtracted;
    };
    // Pairs of document mode and the number of colour channels taken off each item's channel. In
    // mode 4 the planes run from 0 to 56, in mode 7 from 4 to 60 as nothing is taken off.
    for (const Case& c : {Case{4, 4}, Case{3, 3}, Case{9, 3}, Case{7, 0}, Case{1, 1}, Case{-1, 0}}) {
        SCOPED_TRACE(c.mode);
        // A new stage for each case, so that no parameters are carried over from the mode before.
        CPILayerColorSampler stage(m_suite, &m_controller, &m_files, &m_renderings, 1000, 800, 100);
        stage.SetColoration(m_coloration.get());
        // The view is prepared in mode 3 every time, and only the defaults given to
        // ApplyParameters change. The planes thus show that the subtraction follows the document's
        // mode and not the view's.
        const int32_t id = PrepareStage(stage, 3);
        ChannelSelection defaults = m_defaults;
        defaults.mode = c.mode;
        ASSERT_EQ(stage.ApplyParameters(defaults, id), 0);
        const TColorSamplerParams& p = stage.GetSamplerParameters();
        ASSERT_EQ(p.channelCount, 57);
        EXPECT_EQ(p.planes[0], 4 - c.subtracted);
        EXPECT_EQ(p.planes[56], 60 - c.subtracted);
        EXPECT_EQ(stage.Finish(id), 0);
    }
    // A negative channel is passed as it is.
    CColoration few(&m_controller, nullptr, 0, "", NPath());
    few.AddItem(nullptr)->SetChannelNumber(-2);
    CPILayerColorSampler stage(m_suite, &m_controller, &m_files, &m_renderings, 1000, 800, 100);
    stage.SetColoration(&few);
    const int32_t id = PrepareStage(stage, 3);
    ASSERT_EQ(stage.ApplyParameters(m_defaults, id), 0);
    // The mode of the defaults would take off 3 and give -5, but negative numbers are left out of
    // the subtraction.
    EXPECT_EQ(stage.GetSamplerParameters().planes[0], -2);
    // A view number the stage never handed out is refused with -109.
    EXPECT_EQ(stage.ApplyParameters(m_defaults, id + 100), -109);
}

TEST_F(ColorSamplerStageTest, AnswersAboutItsOutputItsSourceAndItsMessages)
{
    CPILayerColorSampler stage(m_suite, &m_controller, &m_files, &m_renderings, 1000, 800, 100);
    // Filled beforehand, so that the empty string found afterwards shows the call clears the
    // buffer even when it answers false.
    char name[64] = "x";
    EXPECT_EQ(stage.GetFilterType(), 0x4C79466C);
    EXPECT_EQ(stage.GetOutputColorType(), 0);
    EXPECT_FALSE(stage.GetOutputProfileName(name, sizeof name));
    EXPECT_STREQ(name, "");

    CColoration cmyk(&m_controller, nullptr, 2, "", NPath());
    // The message does the same as SetColoration, with the coloration's address as its data. The
    // output colour type then changes from 0 to the coloration's 2.
    stage.ListenToMessage(CPILayerColorSampler::kSetColoration, &cmyk);
    EXPECT_EQ(stage.GetColoration(), &cmyk);
    EXPECT_EQ(stage.GetOutputColorType(), 2);

    // The source: the rectangle as asked, the defaults' alpha channels, no mode; with
    // no alpha channel in the defaults the first one.
    struct Case
    {
        uint64_t alpha;
        uint64_t asked;
    };
    for (const Case& c : {Case{0b101, 0b101}, Case{0, 1}}) {
        ChannelSelection defaults = m_defaults;
        defaults.mask[kChannelListAlpha] = c.alpha;
        VRect sourceRect{};
        // Starts with composite channels set. The loop below goes through every channel list and
        // so proves that these were cleared and only alpha channels are asked for.
        ChannelSelection selection = Composite(7);
        int32_t sourceMode = 0;
        double scale = 0, pixels = 0;
        ASSERT_EQ(stage.DescribeSource(&sourceRect, &selection, &sourceMode, &scale, &pixels,
                                       VRect{0, 0, 10, 20}, Composite(7), 3, 0.5, defaults, 0),
                  0);
        EXPECT_TRUE(VRectEquals(sourceRect, VRect{0, 0, 10, 20}));
        EXPECT_EQ(sourceMode, -1);
        EXPECT_EQ(scale, 0.5);
        for (int32_t k = 0; k < kChannelListCount; ++k)
            EXPECT_EQ(selection.mask[k], k == kChannelListAlpha ? c.asked : 0u) << k;
    }

    // 17320 switches the stage off and on.
    const uint8_t off = 0, on = 1;
    // The data is the address of one byte, 0 for off and 1 for on. The cast is needed only because
    // the message takes a pointer to non-const data.
    stage.ListenToMessage(CPILayerColorSampler::kSwitchStage, const_cast<uint8_t*>(&off));
    EXPECT_FALSE(stage.IsActive());
    stage.ListenToMessage(CPILayerColorSampler::kSwitchStage, const_cast<uint8_t*>(&on));
    EXPECT_TRUE(stage.IsActive());
}

TEST_F(ColorSamplerStageTest, ColorationStageMixesTexturesThroughTheSharedLists)
{
    const std::string texture = TextureFile("weave.tif", {10, 20, 30});
    NColoration coloration(kSpaceRGB, NString(""), kSpaceRGB, nullptr);
    auto* item = new NColorationItem(kSpaceRGB, nullptr);
    item->SetString("ChannelNo", NString("0"));
    item->SetCString("Method", "Texture");
    item->SetCString("Opacity", "255");
    // Black as the item's own colour, so that 10, 20, 30 in the result can only come from the
    // texture.
    const uint8_t black[4] = {0, 0, 0, 0};
    item->SetGradient(
        NGradient(256, NColor(kSpaceRGB, ChannelCountOfSpace(kSpaceRGB), black), false, nullptr));
    item->GetTexture().SetString("Path", NString(texture));
    coloration.AddItem(item, false);

    ChannelSelection defaults = EmptyChannelSelection();
    defaults.mode = kRgbMode;
    // The defaults here offer merged composite channels instead of the alpha channels that SetUp
    // prepares for the sampler stage.
    defaults.mask[kChannelListMergedComposite] = 0b111;
    InkColumnsFilter filter({0, 255});
    InPlaceSourceStage source(m_suite, &m_controller, &filter);
    CPILayerNColoration stage(m_suite, &m_controller, &m_files, &m_renderings, 1000, 800, 100);
    stage.SetColoration(&coloration);
    // Declared after the filter and both stages, so the chain is destroyed before anything it
    // points to.
    CPILayerFilterCTNR chain(m_suite, &m_controller, &defaults);
    ASSERT_EQ(chain.AddStage(&source), 0);
    ASSERT_EQ(chain.AddStage(&stage), 1);
    const int32_t id = chain.AddView(nullptr, -2);
    const VRect document{0, 0, 4, 2};
    bool changed = false, computed = false;
    // The same two steps as in Render, written out because that helper takes a Run, which holds a
    // sampler stage, and works with the fixture's defaults.
    ASSERT_EQ(
        chain.PullPixels(document, document, Composite(InheritMask), -1, 1.0, &defaults, 8, &changed, id), 0);
    ASSERT_EQ(chain.ProcessViewRect(nullptr, document, &defaults, &computed, nullptr, nullptr, id), 0);

    // The texture was rendered into the cache and given back at the end of the pass.
    const CPIImageRectKey& key = stage.GetTextureSlot(0).key;
    const tvrk::extensions::CPIImageRectShared* entry = m_renderings.Find(key);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Count(), 0);
    EXPECT_EQ(stage.GetTextureSlot(0).ready, 0);
    // Under full ink the texture's colour, without ink the paper.
    const CPILayerPort& port = *chain.GetViewPort(id);
    for (int32_t y = 0; y < 4; ++y) {
        EXPECT_EQ((std::array<int, 3>{Sample(port, 0, y, 0), Sample(port, 0, y, 1), Sample(port, 0, y, 2)}),
                  (std::array<int, 3>{10, 20, 30}))
            << y;
        EXPECT_EQ(Sample(port, 1, y, 0), 255);
    }
    // The later stage is removed first, so the index of the remaining one does not shift.
    chain.RemoveStage(1);
    chain.RemoveStage(0);
}

// The same configured filter runs twice over the same inks, once through RenderColoration and once
// in a single Apply over plain memory. Any error in a tile's position, step or edge would make the
// two results differ.
TEST_F(ColorSamplerStageTest, AnImageRenderedThroughTheColorationTileByTileAsInOnePiece)
{
    NColoration coloration(kSpaceRGB, NString(""), kSpaceRGB, nullptr);
    for (int channel = 0; channel < 2; ++channel) {
        auto* item = new NColorationItem(kSpaceRGB, nullptr);
        item->SetString("ChannelNo", NString(std::to_string(channel)));
        item->SetCString("Method", "Multiply");
        // Channel 0 gets 200, 90, 10 and channel 1 gets 30, 90, 220, so exchanged ink planes would
        // change the colours.
        const uint8_t colour[4] = {uint8_t(channel ? 30 : 200), 90, uint8_t(channel ? 220 : 10), 0};
        item->SetGradient(
            NGradient(256, NColor(kSpaceRGB, ChannelCountOfSpace(kSpaceRGB), colour), false, nullptr));
        coloration.AddItem(item, false);
    }
    NColorationFilter filter;
    ASSERT_EQ(filter.Setup(coloration, nullptr, coloration.GetProfile().GetSpace(), 8, 0, 0x10001), 0);

    // 300 x 260 pixels of two ink channels: four tiles of jovVips' rendering.
    constexpr int kWidth = 300, kHeight = 260;
    std::vector<unsigned char> inks(size_t(kWidth) * kHeight * 2);
    // Repeatable noise: bits 24 to 31 of the product form the sample, so i = 1 gives 0x9E = 158
    // and i = 2 gives 0x3C = 60. Neighbouring samples differ widely, which makes a shifted or
    // repeated tile visible.
    for (size_t i = 0; i < inks.size(); ++i)
        inks[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
    // The image gets a copy of its own, while inks stays as the source of the direct run below.
    auto* block = static_cast<unsigned char*>(std::malloc(inks.size()));
    std::memcpy(block, inks.data(), inks.size());
    const JovVImage image(block, kWidth, kHeight, 2, JovVImage::kFormatUChar, 1);
    JovVImage rendered;
    ASSERT_EQ(tvrk::extensions::RenderColoration(image, rendered, filter, 0, nullptr, nullptr, 0, 3), 0);
    ASSERT_EQ(rendered.Bands(), 3);
    ASSERT_EQ(rendered.Xsize(), kWidth);

    std::vector<unsigned char> whole(size_t(kWidth) * kHeight * 3);
    NImageDesc from;
    // Both descriptions are of interleaved samples: the next sample is 1 byte on, the next pixel
    // as many bytes as there are channels, the next row a full line. That is 2 and 600 bytes for
    // the inks, 3 and 900 for the colours.
    from.kind = 2;
    from.width = kWidth, from.height = kHeight, from.depth = 8, from.channels = 2;
    from.columnStep = 2, from.rowStep = kWidth * 2, from.sampleStep = 1, from.data = inks.data();
    NImageDesc to;
    to.width = kWidth, to.height = kHeight, to.depth = 8, to.channels = 3;
    to.columnStep = 3, to.rowStep = kWidth * 3, to.sampleStep = 1, to.data = whole.data();
    ASSERT_EQ(filter.Apply(from, to), 0);
    // Guards the comparison that follows: two renderings of one flat colour would be equal without
    // proving anything.
    ASSERT_LT(*std::min_element(whole.begin(), whole.end()), *std::max_element(whole.begin(), whole.end()))
        << "the inks give colours";
    // Compares all 300 * 260 * 3 = 234000 samples, so the tile seams are included.
    EXPECT_EQ(tvrk::test::VipsSamples(rendered), whole);
}

} // namespace
} // namespace tvrk::porttest
