// The two colour-conversion stages: what they ask of the stage before them and what their
// views hold, the HSLB planes of known pixels rendered through a chain, the profile
// stage's settings and parameter block, and one conversion through the colour
// converter over the colour-management library.

#include "framework/cms/CMMLibrary.h"
#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/host/stages/CPILayerCConvertHSLBColorSpace.h"
#include "framework/host/stages/CPILayerConvertColorProfile.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerView.h"
#include "framework/host/stages/tests/InPlaceSourceStage.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace tvrk::porttest {
namespace {

using host::ChannelPorts;
using Pixel = std::array<uint8_t, 3>;

// Writes value(x, y, k) of the pixel's place in the document into every pixel, in place
// (no source).
class PlaceFilter : public CImageFilter
{
public:
    using Value = std::function<uint8_t(int32_t x, int32_t y, int32_t k)>;
    // The callable is moved in and later run once per pixel and plane, so it should be cheap and
    // depend on nothing but its arguments.
    explicit PlaceFilter(Value value) : m_value(std::move(value)) {}
    // The area is counted from the tile's own corner while the value is asked for the document
    // position, so the tile's bounds are added: in a tile whose left edge is 128, column 5 asks
    // for x = 133. The source and the third argument are ignored.
    int16_t FilterTile(const TImageRect*, const TImageRect* destination, const VRect*,
                       const VRect* area) override
    {
        const VRect& b = destination->Bounds;
        // The plane loop stops at LastChannel or after three planes, whichever comes first, which
        // keeps k a valid index into a Pixel.
        for (int32_t r = area->top; r < area->bottom; ++r)
            for (int32_t c = area->left; c < area->right; ++c)
                for (int32_t k = 0; k <= destination->LastChannel && k < 3; ++k)
                    *At(*destination, r, c, k) = m_value(b.left + c, b.top + r, k);
        return 0;
    }

private:
    Value m_value;
};

// Writes pixels[x % count] into every pixel of column x.
class PixelRowFilter : public PlaceFilter
{
public:
    // The list moves into the closure, so the filter does not depend on the caller's vector. It
    // must not be empty, since the column is taken modulo its size: with five pixels, column 7
    // shows pixels[2].
    explicit PixelRowFilter(std::vector<Pixel> pixels)
        : PlaceFilter([pixels = std::move(pixels)](int32_t x, int32_t, int32_t k) {
              return pixels[size_t(x) % pixels.size()][size_t(k)];
          })
    {
    }
};

class ColorStagesTest : public LayerPortsFixture
{
protected:
    void SetUp() override
    {
        LayerPortsFixture::SetUp();
        // Tests below place their rectangles around the tile edges this grid puts at 128 and 256,
        // so changing the tile size changes what they cover.
        ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{128, 128});
    }

    // A view of a lone stage prepared for a request.
    int32_t PrepareView(CPILayerFilter& stage, const VRect& rect, const ChannelSelection& request,
                        int32_t mode, int16_t* result = nullptr)
    {
        const int32_t id = stage.AddView(nullptr, -2);
        bool changed = false;
        // The same rectangle serves as request and view, which is enough for tests that look at
        // channels and modes.
        const int16_t r = stage.PullPixels(rect, rect, request, mode, 1.0, &m_rgb, 8, &changed, id);
        // Without a result pointer a refusal fails the test here. With one, the caller judges the
        // code, and the id still comes back so that it can inspect the view after a refusal.
        if (result)
            *result = r;
        else
            EXPECT_EQ(r, 0);
        return id;
    }

    // Prepares and computes the chain's view of the document.
    int16_t Render(CPILayerFilterCTNR& chain, int32_t id, const VRect& document, int32_t mode)
    {
        bool changed = false, computed = false;
        // A failed preparation returns its own code and nothing is computed. The composite is
        // requested as inherited, leaving the planes to the stages and the defaults in m_rgb.
        if (const int16_t result = chain.PullPixels(document, document, Composite(InheritMask), mode, 1.0,
                                                    &m_rgb, 8, &changed, id))
            return result;
        return chain.ProcessViewRect(nullptr, document, &m_rgb, &computed, nullptr, nullptr, id);
    }

    // The id must be one the stage knows, because the view is dereferenced unchecked. An id handed
    // out by a chain also finds the views of the stages in it, which is how the chain tests look
    // at an intermediate result.
    static const CPILayerView& ViewOf(const CPILayerFilterItem& stage, int32_t id)
    {
        return *stage.GetViewList()->GetView(id);
    }

    // Serves both as a plain RGB request and as the defaults passed along with requests.
    ChannelSelection m_rgb = Composite(0b111);
};

TEST_F(ColorStagesTest, HSLBStageTurnsKnownPixelsIntoFourPlanes)
{
    struct Case
    {
        Pixel rgb;
        std::array<uint8_t, 4> hslb;
    };
    // The planes are hue, saturation, lightness and brightness. For 0, 200, 100 green is the
    // maximum, so hue is (510 + 255 x 100 / 200) / 6, cut to 106; saturation is 255 x 200 / 200 =
    // 255; lightness is (200 + 0) / 2 = 100; brightness is the maximum, 200.
    const Case cases[] = {
        {{0, 200, 100}, {106, 255, 100, 200}},
        {{200, 0, 100}, {233, 255, 100, 200}}, // a negative hue value raised by 1530, truncated toward 0
        {{240, 200, 40}, {34, 221, 140, 240}}, // lightness above half: saturation over 510 - sum
        {{200, 200, 50}, {42, 153, 125, 200}}, // red and green share the maximum: either rule, one hue
        {{50, 200, 200}, {127, 153, 125, 200}},
        {{255, 0, 0}, {0, 255, 127, 255}},
        {{90, 90, 90}, {0, 0, 90, 90}}, // grey: no hue, no saturation
        {{0, 0, 0}, {0, 0, 0, 0}},
        {{255, 255, 255}, {0, 0, 255, 255}},
    };
    std::vector<Pixel> pixels;
    for (const Case& c : cases)
        pixels.push_back(c.rgb);
    PixelRowFilter filter(pixels);
    InPlaceSourceStage source(m_suite, &m_controller, &filter);
    CPILayerCConvertHSLBColorSpace hslb(m_suite, &m_controller);
    // Filter, stages and chain are locals linked by address. Declaring the chain last means it is
    // destroyed first, before the stages it refers to.
    CPILayerFilterCTNR chain(m_suite, &m_controller, &m_rgb);
    // AddStage returns the stage's position. The order matters: the source writes the RGB pixels
    // that the second stage converts.
    ASSERT_EQ(chain.AddStage(&source), 0);
    ASSERT_EQ(chain.AddStage(&hslb), 1);
    const int32_t id = chain.AddView(nullptr, -2);
    // Two rows across a tile edge, so that more than one tile is converted.
    const VRect document{127, 0, 129, int32_t(std::size(cases)) + 128};
    ASSERT_EQ(Render(chain, id, document, kRgb), 0);

    // The two views of one id differ: the source holds three planes in RGB, while the conversion
    // after it holds four, although the chain was asked for RGB.
    EXPECT_EQ(ViewOf(source, id).GetMode(), kRgb);
    EXPECT_EQ(ViewOf(source, id).GetSelection()->mask[kChannelListComposite], 0b111u);
    EXPECT_EQ(ViewOf(hslb, id).GetMode(), 4);
    EXPECT_EQ(ViewOf(hslb, id).GetSelection()->mask[kChannelListComposite], 0xFu);
    const CPILayerPort& port = *chain.GetViewPort(id);
    for (int32_t y : {127, 128})
        for (int32_t x = 0; x < document.right; ++x) {
            // The cases repeat by document column, not by tile: column 128, the first of the
            // second tile, shows case 128 % 9 = 2.
            const Case& c = cases[size_t(x) % std::size(cases)];
            for (int32_t k = 0; k < 4; ++k)
                ASSERT_EQ(Sample(port, x, y, k), c.hslb[size_t(k)])
                    << "pixel " << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]) << " plane "
                    << k << " at " << x << "," << y;
        }
}

TEST_F(ColorStagesTest, HSLBStageAsksForRGBAndHoldsFourPlanes)
{
    CPILayerCConvertHSLBColorSpace stage(m_suite, &m_controller);
    // Whatever was asked (here RGB with transparency), the view holds four planes; the
    // rectangles, scale and depth go to the view unchanged.
    const int32_t id = stage.AddView(nullptr, -2);
    // The two rectangles differ in every edge but none is empty, so a stage that swapped them or
    // used one for both would fail the checks below.
    const VRect requestRect{3, 4, 50, 60}, viewRect{0, 0, 200, 300};
    bool changed = false;
    ASSERT_EQ(
        stage.PullPixels(requestRect, viewRect, Composite(0b111, 1), kRgb, 0.5, &m_rgb, 8, &changed, id), 0);
    const CPILayerView& view = ViewOf(stage, id);
    EXPECT_EQ(view.GetMode(), 4);
    const ChannelSelection held = *view.GetSelection();
    EXPECT_EQ(held.mode, 4);
    EXPECT_EQ(held.mask[kChannelListComposite], 0xFu);
    // Starts after the composite list, so it also covers the transparency that the request asked
    // for and the view must drop.
    for (int32_t k = 1; k < kChannelListCount; ++k)
        EXPECT_EQ(held.mask[k], 0u) << k;
    EXPECT_TRUE(VRectEquals(view.GetRequestRect(), requestRect));
    EXPECT_TRUE(VRectEquals(view.GetRect(), viewRect));
    EXPECT_EQ(view.GetScale(), 0.5);
    EXPECT_EQ(view.GetDepth(), 8);
    // An id one past the only view stands for an unknown view, which is reported as -109.
    EXPECT_EQ(stage.PullPixels(requestRect, viewRect, m_rgb, kRgb, 1.0, &m_rgb, 8, &changed, id + 1), -109)
        << "no view serves the id";

    // The rectangle as given, from RGB with the composite inherited, for a view or none;
    // the pixel count is its area and the scale passes through.
    for (const int32_t viewId : {id, id + 1}) {
        // The outputs start with values that differ from the expected ones, so an output left
        // unwritten shows up as a failure.
        VRect sourceRect{1, 1, 1, 1};
        ChannelSelection sourceSelection = Composite(5, 5);
        sourceSelection.map[7] = 3;
        int32_t sourceMode = 0;
        double sourceScale = 0, count = 0;
        ASSERT_EQ(stage.DescribeSource(&sourceRect, &sourceSelection, &sourceMode, &sourceScale, &count,
                                       VRect{10, 10, 20, 30}, Composite(0xFF, 1), 4, 0.5, m_rgb, viewId),
                  0);
        EXPECT_TRUE(VRectEquals(sourceRect, VRect{10, 10, 20, 30}));
        // Ten rows by twenty columns. The scale of 0.5 does not enter the count.
        EXPECT_EQ(count, 200.0);
        EXPECT_EQ(sourceScale, 0.5);
        EXPECT_EQ(sourceMode, kRgb);
        // The selection carries its own mode, -1 here, separate from the RGB mode returned through
        // sourceMode.
        EXPECT_EQ(sourceSelection.mode, -1);
        EXPECT_EQ(sourceSelection.mask[kChannelListComposite], InheritMask);
        for (int32_t k = 1; k < kChannelListCount; ++k)
            EXPECT_EQ(sourceSelection.mask[k], 0u) << k;
        // The stale map entry 3 set above must be gone, so the selection is rebuilt and not merely
        // given new masks.
        EXPECT_EQ(sourceSelection.map[7], 0);
    }
}

TEST_F(ColorStagesTest, ProfileStageAsksForThePlanesOfItsSourceType)
{
    struct Case
    {
        int16_t type;
        int32_t mode;
        uint64_t mask;
    };
    // Types 0, 2, 3 and 4 ask for three, four, three and one composite planes. The other types
    // tried get mode -1 and an empty mask, yet the call still succeeds.
    const Case cases[] = {{0, 3, 7}, {2, 4, 15}, {3, 9, 7}, {4, 1, 1}, {1, -1, 0}, {5, -1, 0}, {-1, -1, 0}};
    // The transparency word follows the incoming request's, whatever the view holds.
    for (const uint64_t transparency : {uint64_t{0}, uint64_t{1}, uint64_t{2}, InheritMask})
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "type " << c.type << ", transparency " << transparency);
            CPILayerConvertColorProfile stage(m_suite, &m_controller);
            stage.SetSourceColorType(c.type);
            // The view is prepared with the opposite transparency: present when the later request
            // has none, absent when it has some. A stage that read the view instead of the request
            // would then give the wrong word.
            const int32_t id =
                PrepareView(stage, VRect{0, 0, 100, 100}, Composite(7, transparency == 0 ? 1 : 0), kRgb);
            VRect sourceRect{};
            ChannelSelection sourceSelection = Composite(0xFF, 0xFF);
            sourceSelection.map[3] = 9;
            int32_t sourceMode = 99;
            double sourceScale = 0, count = 0;
            ASSERT_EQ(stage.DescribeSource(&sourceRect, &sourceSelection, &sourceMode, &sourceScale, &count,
                                           VRect{5, 5, 15, 25}, Composite(7, transparency), kRgb, 2.0, m_rgb,
                                           id),
                      0);
            EXPECT_TRUE(VRectEquals(sourceRect, VRect{5, 5, 15, 25}));
            EXPECT_EQ(count, 200.0);
            EXPECT_EQ(sourceScale, 2.0);
            // This output carries the colour type itself, even one without a mode: type 5 comes
            // back as 5 while the selection's mode is -1.
            EXPECT_EQ(sourceMode, c.type);
            EXPECT_EQ(sourceSelection.mode, c.mode);
            EXPECT_EQ(sourceSelection.mask[kChannelListComposite], c.mask);
            // A non-zero request is reduced to a single plane, so 2 and InheritMask both become 1.
            EXPECT_EQ(sourceSelection.mask[kChannelListTransparency], transparency != 0 ? 1u : 0u);
            for (int32_t k = 2; k < kChannelListCount; ++k)
                EXPECT_EQ(sourceSelection.mask[k], 0u) << k;
            EXPECT_EQ(sourceSelection.map[3], 0);
        }
    // No view is added to this stage, so 777 cannot name one, and the description must come from
    // the arguments alone.
    CPILayerConvertColorProfile viewless(m_suite, &m_controller);
    VRect sourceRect{};
    ChannelSelection sourceSelection{};
    int32_t sourceMode = 0;
    double sourceScale = 0, count = 0;
    EXPECT_EQ(viewless.DescribeSource(&sourceRect, &sourceSelection, &sourceMode, &sourceScale, &count,
                                      VRect{0, 0, 10, 20}, m_rgb, kRgb, 1.0, m_rgb, 777),
              0)
        << "no view is needed";
    EXPECT_EQ(count, 200.0);
}

// Both stages keep every default of the ordinary stage but the ones they override.
TEST_F(ColorStagesTest, InheritedDefaults)
{
    CPILayerCConvertHSLBColorSpace hslb(m_suite, &m_controller);
    CPILayerConvertColorProfile profile(m_suite, &m_controller);
    CPILayerFilterCTNR chain(m_suite, &m_controller, &m_rgb);
    int data = 0;
    struct Row
    {
        const char* operation;
        std::function<bool(CPILayerFilterItem&)> holds;
    };
    // The rows run in this order on the same stage object, so a row that changes a setting has to
    // put it back for the rows after it.
    const Row rows[] = {
        {"GetFilterType is 'LyFl'", [](CPILayerFilterItem& s) { return s.GetFilterType() == 0x4C79466C; }},
        {"GetPortsSuite", [&](CPILayerFilterItem& s) { return s.GetPortsSuite() == m_suite; }},
        {"GetController", [&](CPILayerFilterItem& s) { return s.GetController() == &m_controller; }},
        {"GetOutputSelection is null",
         [](CPILayerFilterItem& s) { return s.GetOutputSelection() == nullptr; }},
        {"GetAuxiliaryRecord is null",
         [](CPILayerFilterItem& s) { return s.GetAuxiliaryRecord() == nullptr; }},
        {"GetOutputProfileName: empty text, false",
         [](CPILayerFilterItem& s) {
             // The buffer is filled first, so an empty text proves that the call wrote the
             // terminator.
             char text[8] = "xxxxxxx";
             return !s.GetOutputProfileName(text, sizeof text) && text[0] == '\0';
         }},
        {"IsBusy / SetBusy",
         [](CPILayerFilterItem& s) {
             const bool before = s.IsBusy();
             s.SetBusy(true);
             const bool set = s.IsBusy();
             s.SetBusy(false);
             return !before && set && !s.IsBusy();
         }},
        {"GetContainer / SetContainer",
         [&](CPILayerFilterItem& s) {
             const bool before = s.GetContainer() == nullptr;
             s.SetContainer(&chain);
             const bool set = s.GetContainer() == &chain;
             // Detaches the stage again. The chain is destroyed before the two stages, and a later
             // row expects the container to be null.
             s.SetContainer(nullptr);
             return before && set && s.GetContainer() == nullptr;
         }},
        {"GetFilterData is null; SetFilterData and SetStageFlag do nothing",
         [&](CPILayerFilterItem& s) {
             s.SetFilterData(&data);
             s.SetStageFlag(true);
             // Besides the missing filter data, this checks that neither setter spilled into the
             // container or the busy flag, which earlier rows left clear.
             return s.GetFilterData() == nullptr && s.GetContainer() == nullptr && !s.IsBusy();
         }},
        {"GetOutputProfile is null", [](CPILayerFilterItem& s) { return s.GetOutputProfile() == nullptr; }},
        {"GetViewList", [](CPILayerFilterItem& s) { return s.GetViewList() != nullptr; }},
    };
    for (CPILayerFilterItem* stage :
         {static_cast<CPILayerFilterItem*>(&hslb), static_cast<CPILayerFilterItem*>(&profile)})
        for (const Row& row : rows)
            EXPECT_TRUE(row.holds(*stage)) << row.operation << (stage == &hslb ? " (HSLB)" : " (profile)");
    // The output colour type: none for the HSLB stage, the destination type for the other.
    EXPECT_EQ(hslb.GetOutputColorType(), -1);
    EXPECT_EQ(profile.GetOutputColorType(), 0);
    // GetImageFilter returns the general filter type, so the cast is what proves which kind of
    // filter the stage holds.
    EXPECT_NE(dynamic_cast<CConvertHSLBColorSpaceIF*>(hslb.GetImageFilter()), nullptr);
    EXPECT_NE(dynamic_cast<CConvertColorProfileIF*>(profile.GetImageFilter()), nullptr);
}

// Counts the filters alive and deleted.
class CountingFilter : public CImageFilter
{
public:
    CountingFilter() { ++s_alive; }
    ~CountingFilter() override
    {
        --s_alive;
        ++s_deleted;
    }
    // The counters belong to the class and outlive the filters they count, so a test sets them to
    // zero before it starts.
    static inline int s_alive = 0;
    static inline int s_deleted = 0;
};

// The order of the bases matters. The owner comes first, so the filter exists when
// CPILayerFilterItem is constructed with its pointer, and it is destroyed last, after the stage
// part that still holds that pointer.
class CountingStage : private OwnedImageFilter<CountingFilter>, public CPILayerFilterItem
{
public:
    CountingStage(const PSChannelPortsSuite3* suite, CNewDataController* controller)
        : CPILayerFilterItem(suite, controller, m_ownedFilter.get())
    {
    }
};

// is_base_of also accepts private bases. These two checks tie the real stages to the ownership
// that CountingStage imitates, so the deletion test below applies to them too.
static_assert(std::is_base_of_v<OwnedImageFilter<CConvertHSLBColorSpaceIF>, CPILayerCConvertHSLBColorSpace>,
              "the HSLB stage owns its filter the one way");
static_assert(std::is_base_of_v<OwnedImageFilter<CConvertColorProfileIF>, CPILayerConvertColorProfile>,
              "the profile stage owns its filter the one way");

TEST_F(ColorStagesTest, DestroyingAStageDeletesItsFilterOnce)
{
    CountingFilter::s_alive = CountingFilter::s_deleted = 0;
    {
        CountingStage stage(m_suite, &m_controller);
        EXPECT_EQ(CountingFilter::s_alive, 1);
        EXPECT_NE(dynamic_cast<CountingFilter*>(stage.GetImageFilter()), nullptr)
            << "the stage's processing object";
        // The stage is given a view, so its destruction is tested with a view in place and not
        // just when empty.
        EXPECT_GE(stage.AddView(nullptr, -2), 0);
    }
    EXPECT_EQ(CountingFilter::s_alive, 0);
    EXPECT_EQ(CountingFilter::s_deleted, 1);
    // Through the base: the same, once.
    std::unique_ptr<CPILayerFilter> stage = std::make_unique<CountingStage>(m_suite, &m_controller);
    // Deletes through a CPILayerFilter pointer, which needs the virtual destructor to reach the
    // owned filter. The deletion count carries on from the block above, hence 2.
    stage.reset();
    EXPECT_EQ(CountingFilter::s_deleted, 2);
    EXPECT_EQ(CountingFilter::s_alive, 0);
}

TEST_F(ColorStagesTest, ProfileStageDeliversRGBCMYKOrLabOnly)
{
    struct Case
    {
        int32_t mode;
        int16_t result;
        uint64_t mask;
    };
    // Modes 3, 4 and 9 are accepted with three, four and three planes. The other modes tried are
    // refused with -50.
    const Case cases[] = {{3, 0, 7},   {4, 0, 15},   {9, 0, 7},  {1, -50, 0},
                          {0, -50, 0}, {-1, -50, 0}, {5, -50, 0}};
    for (const uint64_t transparency : {uint64_t{0}, uint64_t{2}, InheritMask})
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", transparency " << transparency);
            CPILayerConvertColorProfile stage(m_suite, &m_controller);
            // One composite plane and two alpha planes are asked for on purpose: an accepted view
            // must hold the full planes of its mode and no alpha, whatever the request said.
            ChannelSelection request = Composite(0b1, transparency);
            request.mask[kChannelListAlpha] = 3;
            int16_t result = 0;
            // Passing the result pointer keeps PrepareView from failing on the refusals expected
            // here.
            const int32_t id = PrepareView(stage, VRect{0, 0, 64, 64}, request, c.mode, &result);
            EXPECT_EQ(result, c.result);
            const CPILayerView& view = ViewOf(stage, id);
            if (c.result != 0) {
                EXPECT_EQ(view.GetLayerPort(), nullptr); // refused before the view was touched
                continue;
            }
            EXPECT_EQ(view.GetMode(), c.mode);
            EXPECT_EQ(view.GetSelection()->mask[kChannelListComposite], c.mask);
            EXPECT_EQ(view.GetSelection()->mask[kChannelListTransparency], transparency != 0 ? 1u : 0u);
            EXPECT_EQ(view.GetSelection()->mask[kChannelListAlpha], 0u);
        }
}

TEST_F(ColorStagesTest, ProfileStageSettingsAndTheirParameterBlock)
{
    CPILayerConvertColorProfile stage(m_suite, &m_controller);
    // The text is non-empty before each getter runs, so an empty name afterwards shows that the
    // getter replaced it.
    NString name("x");
    EXPECT_EQ(stage.GetOutputColorType(), 0);
    EXPECT_EQ(stage.GetRenderingIntent(), -1);
    EXPECT_EQ(stage.GetBlackPointCompensation(), 255);
    EXPECT_EQ(stage.GetSourceColorType(), 0);
    EXPECT_TRUE(stage.GetDestinationProfileName(name));
    EXPECT_TRUE(name.IsEmpty());
    name = "x";
    EXPECT_TRUE(stage.GetSourceProfileName(name));
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_NE(stage.GetImageFilter(), nullptr);

    // The new values differ from the defaults checked above, and source and destination get
    // different types and names, so a setter that did nothing or a swapped pair would be noticed.
    stage.SetDestinationColorType(3);
    stage.SetRenderingIntent(2);
    stage.SetBlackPointCompensation(0);
    stage.SetSourceColorType(4);
    stage.SetDestinationProfileName(NString("Generic Lab Profile"));
    stage.SetSourceProfileName(NString("Generic Gray Profile"));
    EXPECT_EQ(stage.GetOutputColorType(), 3);
    EXPECT_EQ(stage.GetRenderingIntent(), 2);
    EXPECT_EQ(stage.GetBlackPointCompensation(), 0);
    EXPECT_EQ(stage.GetSourceColorType(), 4);
    stage.GetDestinationProfileName(name);
    EXPECT_EQ(name.GetStdString(), "Generic Lab Profile");
    stage.GetSourceProfileName(name);
    EXPECT_EQ(name.GetStdString(), "Generic Gray Profile");

    // The parameter block the filter is handed.
    CConvertColorProfileIF::Parameters block;
    // Filling the block with a non-zero byte first exposes a field that FillParameterBlock leaves
    // unwritten, the reserved one included.
    std::memset(static_cast<void*>(&block), 0xAB, sizeof block);
    ASSERT_TRUE(stage.FillParameterBlock(block));
    EXPECT_EQ(block.m_sourceSpace, 4);
    EXPECT_EQ(block.m_destinationSpace, 3);
    EXPECT_STREQ(block.m_sourceProfile, "Generic Gray Profile");
    EXPECT_STREQ(block.m_destinationProfile, "Generic Lab Profile");
    EXPECT_EQ(block.m_intent, 2);
    EXPECT_EQ(block.m_blackPoint, 0);
    EXPECT_EQ(block.m_reserved, 0);
    EXPECT_EQ(stage.ApplyParameters(m_rgb, 0), 0);

    // Both settings return to the values a new stage starts with, -1 and 255.
    stage.ResetRenderingIntent();
    stage.ResetBlackPointCompensation();
    EXPECT_EQ(stage.GetRenderingIntent(), -1);
    EXPECT_EQ(stage.GetBlackPointCompensation(), 255);
}

TEST_F(ColorStagesTest, ProfileNamesThatDoNotFitAreRefused)
{
    CPILayerConvertColorProfile stage(m_suite, &m_controller);
    CConvertColorProfileIF::Parameters block;
    // The fields hold 255 bytes and the terminator; a longer name is refused, not cut.
    struct Case
    {
        size_t sourceLength, destinationLength;
        bool fits;
    };
    // Lengths 255 and 256 sit on either side of the limit, and each name is tried over it alone,
    // so checking just one of the two would not pass.
    const Case cases[] = {
        {255, 0, true}, {0, 255, true}, {256, 0, false}, {0, 256, false}, {300, 300, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sourceLength << " and " << c.destinationLength << " bytes");
        stage.SetSourceProfileName(NString(std::string(c.sourceLength, 's')));
        stage.SetDestinationProfileName(NString(std::string(c.destinationLength, 'd')));
        EXPECT_EQ(stage.FillParameterBlock(block), c.fits);
        // The same limit reaches the render path as an error: ApplyParameters returns -108 when
        // the block cannot be filled.
        EXPECT_EQ(stage.ApplyParameters(m_rgb, 0), c.fits ? 0 : -108);
        // The names in the block are compared after a successful fill; after a refusal their
        // content is not relied on.
        if (c.fits) {
            EXPECT_EQ(std::string(block.m_sourceProfile), std::string(c.sourceLength, 's'));
            EXPECT_EQ(std::string(block.m_destinationProfile), std::string(c.destinationLength, 'd'));
        }
    }
}

// Through the converter the plug-ins install, over the colour-management library.
class ColorStagesConversionTest : public ColorStagesTest
{
protected:
    void SetUp() override
    {
        ColorStagesTest::SetUp();
        InitColorSettingsDefaults();
    }
    // GoogleTest constructs these members before SetUp runs and destroys them after the test body.
    // The tests below do not name them, they just need them alive while converting.
    CStPrefColorSettings m_settings;
    CStProfileList m_lists{false};
    CPSCMMConvertColor m_converter{nullptr};
};

TEST_F(ColorStagesConversionTest, GreysOfSRGBBecomeNeutralLab)
{
    // The greys rise from black to white, which lets the test demand a strictly rising lightness
    // from column to column.
    const std::vector<Pixel> greys = {
        {0, 0, 0}, {64, 64, 64}, {128, 128, 128}, {200, 200, 200}, {255, 255, 255}};
    PixelRowFilter filter(greys);
    InPlaceSourceStage source(m_suite, &m_controller, &filter);
    CPILayerConvertColorProfile convert(m_suite, &m_controller);
    convert.SetSourceColorType(0);
    convert.SetSourceProfileName(NString("Generic sRGB Profile"));
    convert.SetDestinationColorType(3);
    convert.SetDestinationProfileName(NString("Generic Lab Profile"));
    CPILayerFilterCTNR chain(m_suite, &m_controller, &m_rgb);
    chain.AddStage(&source);
    chain.AddStage(&convert);
    const int32_t id = chain.AddView(nullptr, -2);
    const VRect document{0, 0, 3, int32_t(greys.size())};
    // Mode 9 is the view mode that belongs with destination type 3, set above.
    ASSERT_EQ(Render(chain, id, document, 9), 0);
    EXPECT_EQ(chain.GetOutputColorType(), 3);
    const CPILayerPort& port = *chain.GetViewPort(id);
    // Starts below the lowest sample, so a black of exactly 0 still counts as rising.
    int previous = -1;
    for (int32_t x = 0; x < document.right; ++x) {
        const int lightness = Sample(port, x, 1, 0);
        EXPECT_GT(lightness, previous) << x;
        previous = lightness;
        // A neutral colour has 128 in both colour planes; one step either way is allowed for
        // rounding.
        EXPECT_NEAR(Sample(port, x, 1, 1), 128, 1) << x;
        EXPECT_NEAR(Sample(port, x, 1, 2), 128, 1) << x;
    }
    EXPECT_LE(Sample(port, 0, 0, 0), 2);
    EXPECT_GE(Sample(port, 4, 0, 0), 253);

    // A name that does not fit stops the chain before anything is converted.
    convert.SetDestinationProfileName(NString(std::string(256, 'd')));
    // Marks the tiles dirty again. The earlier render left them valid, and a valid view could be
    // returned without applying the parameters.
    convert.InvalidateViews(true, nullptr);
    EXPECT_EQ(Render(chain, id, document, 9), -108);
    // The failed render must also release the chain's busy state, or the chain would still look
    // occupied afterwards.
    EXPECT_FALSE(chain.IsBusy());
}

// Both stages compute the dirty tiles of a row at once, a whole tile a task, and give byte
// for byte what one worker gives: a document of 3 x 2 tiles with a short last row and
// column, on 1, 2, 8 and 16 workers. With several workers the profile conversion is seen
// converting two whole tiles at the same time, not the bands of one.
TEST_F(ColorStagesConversionTest, TilesConvertedAtOnceAreTheTilesOneWorkerConverts)
{
    // 200 rows by 300 columns gives tile widths of 128, 128 and 44 and heights of 128 and 72, six
    // tiles of which two are whole.
    constexpr VRect kDocument{0, 0, 200, 300};
    constexpr int32_t kTilePixels = 128 * 128;
    // The conversion calls the profile stage makes: each waits, two seconds at most in
    // all, for a second one to be in flight; the most pixels of one call and the most
    // calls in flight at once are kept.
    static std::atomic<int32_t> inFlight{0}, most{0}, largest{0};
    // The deadline is set before a render starts and is merely read by the calls, so it needs no
    // atomic.
    static std::chrono::steady_clock::time_point until;
    static CMMLibrary real;
    real = CMMLibrary::Calls();
    // The library's call table is shared by the process, so it is put back on every way out,
    // including the return an ASSERT makes.
    struct Restore
    {
        ~Restore() { CMMLibrary::Calls() = real; }
    } restore;
    // The replacement captures nothing and reaches its counters through static storage, so it can
    // stand in the table as a plain function.
    CMMLibrary::Calls().m_convertColors = [](jovCMMTransform transform, const void* source, int from,
                                             void* destination, int to, int count, const void* gamut) {
        const int32_t now = ++inFlight;
        // Raises the maximum without a lock: a failed exchange reloads seen, and the loop ends
        // once the stored value is at least now or the exchange succeeds.
        for (int32_t seen = most.load(); seen < now && !most.compare_exchange_weak(seen, now);)
            ;
        for (int32_t seen = largest.load(); seen < count && !largest.compare_exchange_weak(seen, count);)
            ;
        // The first call waits here until a second arrives or the deadline passes. Since most does
        // not fall during a render, calls made after two have met go straight through.
        while (most.load() < 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Goes through the saved table. Calling through CMMLibrary::Calls() would enter this
        // replacement again.
        const int status = real.m_convertColors(transform, source, from, destination, to, count, gamut);
        --inFlight;
        return status;
    };

    struct Case
    {
        const char* name;
        // A factory, because each render needs a new stage with no valid tiles left from the
        // previous worker count.
        std::function<std::unique_ptr<CPILayerFilterItem>()> make;
        bool converts; // through the colour-management library
    };
    const Case cases[] = {
        {"profile conversion RGB to CMYK",
         [this] {
             auto stage = std::make_unique<CPILayerConvertColorProfile>(m_suite, &m_controller);
             stage->SetSourceColorType(0);
             stage->SetSourceProfileName(NString("Generic sRGB Profile"));
             stage->SetDestinationColorType(2);
             stage->SetRenderingIntent(0);
             return stage;
         },
         true},
        {"HSLB", [this] { return std::make_unique<CPILayerCConvertHSLBColorSpace>(m_suite, &m_controller); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto render = [&](int32_t workers) {
            const Workers fixed(workers);
            // Reset for each render, so the figures read afterwards describe the last one alone.
            inFlight = 0, most = 0, largest = 0;
            // One worker could not produce a second call while the first waits, so its deadline is
            // already over and it does not sleep.
            until = std::chrono::steady_clock::now() + std::chrono::seconds(workers > 1 ? 2 : 0);
            // The product term makes the tiles differ from each other, so a result stored in the
            // wrong tile shows. At x = 100, y = 50 it contributes 5,000 >> 5 = 156; the cast keeps
            // the low eight bits.
            PlaceFilter pattern(
                [](int32_t x, int32_t y, int32_t k) { return uint8_t(Pattern(x, y, k, 0) ^ (x * y >> 5)); });
            InPlaceSourceStage source(m_suite, &m_controller, &pattern);
            const auto stage = c.make();
            CPILayerFilterCTNR chain(m_suite, &m_controller, &m_rgb);
            chain.AddStage(&source);
            chain.AddStage(stage.get());
            const int32_t id = chain.AddView(nullptr, -2);
            // An EXPECT, since this lambda returns a value and a GoogleTest ASSERT needs a
            // function returning void.
            EXPECT_EQ(Render(chain, id, kDocument, 4), 0);
            // The samples are copied out before the chain and its port go out of scope.
            return Dump(*chain.GetViewPort(id), Composite(0xF), kDocument);
        };
        const auto one = render(1);
        // Four bytes for each of 60,000 pixels. Without this check, two equally empty dumps would
        // compare as equal.
        ASSERT_EQ(one.size(), size_t(200 * 300 * 4));
        // Eight and sixteen workers outnumber the six tiles, which covers the case of idle
        // workers.
        for (int32_t workers : {2, 8, 16}) {
            EXPECT_EQ(render(workers), one) << workers << " workers";
            if (c.converts) {
                EXPECT_GE(most.load(), 2) << workers << " workers: two tiles converted at once";
                // Whole tiles give calls of 16,384 pixels, the short ones at most 128 x 72 =
                // 9,216. Splitting a tile into bands would bring the largest call below a tile,
                // and joining tiles would push it above.
                EXPECT_EQ(largest.load(), kTilePixels) << workers << " workers: a whole tile a call";
            }
        }
    }
}

} // namespace
} // namespace tvrk::porttest
