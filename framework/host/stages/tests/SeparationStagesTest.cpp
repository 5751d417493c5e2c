// The separation preview stages over the host's channel ports: what they ask of the stage
// before them, the parameter records they hand their filters (levels, channels, ramps,
// the record limits), the per-view display messages and their invalidation, the curve
// stage's per-view flags and curve files, and a separation rendered through the
// coloration filter.

#include "framework/host/stages/CPILayerSepColorSampler.h"
#include "framework/host/stages/CPILayerSepColoration.h"
#include "framework/host/stages/CPILayerSepCurve.h"
#include "framework/host/stages/CPILayerSepNColoration.h"
#include "framework/host/stages/tests/SeparationStageSupport.h"
#include "libs/color/ColorCMM.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NGradient.h"
#include "platform/psapi/ImageModes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <unistd.h>
#include <vector>

namespace tvrk::porttest {
namespace {

// Both sides run a little past the fixture's 128-pixel tiles, by 2 and 12 pixels, so a render over
// this rectangle crosses a tile edge in each direction and has to handle narrow remainders.
constexpr VRect kDocument{0, 0, 130, 140};

class SeparationStagesTest : public SeparationStageFixture
{
protected:
    // A profile record over one of the colour-management library's built-in profiles.
    struct Profile
    {
        explicit Profile(const char* alias)
            : handle(colorcmm::LoadProfileFromFile(alias)), record(handle, 0, nullptr)
        {
        }
        ~Profile() { colorcmm::CloseProfile(&handle); }
        // Stays declared before record: members are initialised in declaration order, and record
        // is built from this handle.
        ProfileHandle handle;
        NProfile record;
    };

    // A failed lookup is reported with its key but does not stop the test. The number starts at
    // -1, so the caller still gets a defined value to compare.
    static int ItemInt(const NColoration& coloration, int32_t index, const char* key)
    {
        int value = -1;
        EXPECT_TRUE(coloration.GetItemAt(index)->GetInt(key, value)) << key;
        return value;
    }
    // The lookup itself is not checked here, so a missing key shows up in the caller's text
    // comparison and not as a failure of its own.
    static std::string ItemText(const NColoration& coloration, int32_t index, const char* key)
    {
        NString value;
        coloration.GetItemAt(index)->GetString(key, value);
        return value.GetStdString(NString::kEncodingUTF8);
    }

    // A lone stage inside a chain, with a plain stage after it, both with one view.
    struct InChain
    {
        // The plain stage behind the tested one is the witness: a test cleans the views, sends a
        // message to the stage, then asks the witness whether its view became dirty. The chain
        // keeps working with the caller's stage, so declare the stage before the InChain and let
        // it be destroyed after it. The id must be one the chain accepts as given, because AddView
        // has to return the same number.
        InChain(SeparationStagesTest& t, CPILayerFilter& stage, int32_t id)
            : after(t.m_suite, &t.m_controller, nullptr), chain(t.m_suite, &t.m_controller, nullptr),
              viewId(id)
        {
            EXPECT_EQ(chain.AddStage(&stage), 0);
            EXPECT_EQ(chain.AddStage(&after), 1);
            EXPECT_EQ(chain.AddView(nullptr, id), id);
            const ChannelSelection defaults = Composite(0b111);
            bool changed = false;
            // Passes an 8 x 8 request through the chain without computing pixels. No test that
            // uses InChain renders, so what ViewNeedsRect says later depends on dirty marks alone.
            EXPECT_EQ(chain.PullPixels(VRect{0, 0, 8, 8}, VRect{0, 0, 8, 8}, Composite(0b111), kRgb, 1.0,
                                       &defaults, 8, &changed, id),
                      0);
        }
        void Clean()
        {
            // The chain's view and the last stage's own view are both cleared. Without this, dirt
            // left by the setup or by an earlier case would pass for the effect of the message
            // being tested.
            chain.SetViewRectDirty(false, viewId, nullptr), after.SetViewRectDirty(false, viewId, nullptr);
        }
        CPILayerFilterItem after;
        CPILayerFilterCTNR chain;
        int32_t viewId;
    };

    // As a fixture member the profile outlives the stages declared in a test body, which are built
    // from its record.
    Profile m_srgb{"@sRGB"};
};

// Both stages turn the item count into a run of low bits in the alpha list: 3 items give 0b111 and
// 40 give 2^40 - 1, which is why the masks need 64-bit shifts. With no separation, or one without
// items, the request is still for one channel and not for an empty selection.
TEST_F(SeparationStagesTest, ColourStagesAskForOneExtraChannelPerItem)
{
    const auto empty = MakeSeparation(0);
    const auto three = MakeSeparation(3);
    const auto forty = MakeSeparation(40);
    const auto sixty = MakeSeparation(60);
    struct Case
    {
        CSeparation* separation;
        uint64_t mask;
    };
    const Case cases[] = {{nullptr, 1},
                          {empty.get(), 1},
                          {three.get(), 0b111},
                          {forty.get(), (uint64_t{1} << 40) - 1},
                          // An alpha list holds 56 channels.
                          {sixty.get(), (uint64_t{1} << 56) - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mask);
        CPILayerSepColoration coloration(m_suite, &m_controller, c.separation);
        CPILayerSepColorSampler sampler(m_suite, &m_controller, c.separation);
        for (CPILayerFilter* stage :
             {static_cast<CPILayerFilter*>(&coloration), static_cast<CPILayerFilter*>(&sampler)}) {
            VRect sourceRect{};
            // Starts with composite channels selected, so the loop below also proves that the
            // stage replaces the selection it is given and does not add to it.
            ChannelSelection sourceSelection = Composite(5, 5);
            int32_t sourceMode = 0;
            double scale = 0, pixels = 0;
            ASSERT_EQ(stage->DescribeSource(&sourceRect, &sourceSelection, &sourceMode, &scale, &pixels,
                                            VRect{10, 10, 20, 30}, Composite(1), 3, 0.5, Composite(0b111),
                                            42),
                      0);
            EXPECT_TRUE(VRectEquals(sourceRect, VRect{10, 10, 20, 30}));
            // The rectangle measures 10 by 20, which gives 200. The scale of 0.5 is handed on but
            // does not reduce the pixel count.
            EXPECT_EQ(pixels, 200.0);
            EXPECT_EQ(scale, 0.5);
            // The request came in with mode 3. The stage asks for mode 7 all the same, as it reads
            // separate channels and not the composite.
            EXPECT_EQ(sourceMode, 7);
            EXPECT_EQ(sourceSelection.mode, -1);
            for (int32_t k = 0; k < kChannelListCount; ++k)
                EXPECT_EQ(sourceSelection.mask[k], k == kChannelListAlpha ? c.mask : 0u) << k;
        }
    }
}

// The same percentage gives two different levels: 30 % of 255 is 76.5, so the coloration record
// holds 76 while the sampler and the N-coloration stage hold 77. At 99 % the product is 252.45 and
// both ways give 252. Making the three stages share one conversion would change these results.
TEST_F(SeparationStagesTest, LevelsAreTruncatedInTheColorationRecordAndRoundedInTheSampler)
{
    struct Case
    {
        int32_t percentage;
        int32_t truncated;
        int32_t rounded;
    };
    // A separation file may hold any opacity: one past 100 % is full, one below 0 none,
    // also where the percentage times 255 leaves 32 bits.
    const Case cases[] = {{0, 0, 0},        {30, 76, 77},    {50, 127, 128},        {99, 252, 252},
                          {100, 255, 255},  {150, 255, 255}, {INT32_MAX, 255, 255}, {-20, 0, 0},
                          {INT32_MIN, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percentage);
        const auto separation = MakeSeparation(1);
        separation->GetSepItem(0)->SetOpacity(c.percentage);
        CPILayerSepColoration coloration(m_suite, &m_controller, separation.get());
        EXPECT_EQ(coloration.BuildParameters(0).opacity[0], c.truncated);
        CPILayerSepColorSampler sampler(m_suite, &m_controller, separation.get());
        // BuildParameters above hands its record straight back. This stage and the next one fill a
        // record they keep, so the parameters must be applied for the view before that record is
        // read.
        ASSERT_EQ(sampler.ApplyParameters(Composite(0b111), 0), 0);
        EXPECT_EQ(sampler.GetParameters().opacities[0], c.rounded);
        CPILayerSepNColoration coloration2(m_suite, &m_controller, separation.get(), m_srgb.record);
        coloration2.ApplyParameters(Composite(0b111), 0);
        ASSERT_EQ(coloration2.GetOwnColoration().GetItemCount(), 1u);
        EXPECT_EQ(ItemInt(coloration2.GetOwnColoration(), 0, "Opacity"), c.rounded);
    }
}

// In this record slot i belongs to item i, enabled or not. A disabled item changes its method and
// not the count, so three items give a count of 3 and the third item still reads the third
// channel. The sampler's record, tested next, closes such gaps instead.
TEST_F(SeparationStagesTest, TheColorationRecordKeepsChannelNumbersAndItsLimit)
{
    CPILayerSepColoration none(m_suite, &m_controller, nullptr);
    EXPECT_EQ(none.BuildParameters(0).channelCount, 0);

    const auto separation = MakeSeparation(3);
    separation->GetSepItem(1)->SetEnabled(false);
    const uint8_t cmyk[4] = {10, 20, 30, 40};
    separation->GetSepItem(2)->SetColor(cmyk, 2);
    CPILayerSepColoration stage(m_suite, &m_controller, separation.get());
    int32_t id = 7;
    // Display messages carry a pointer to the view's id. This one puts view 7 into display mode 2,
    // while view 0 never gets a message and keeps the default, so one stage must answer
    // differently for the two views.
    stage.ListenToMessage(16130, &id);
    for (const int32_t view : {0, 7}) {
        SCOPED_TRACE(view);
        const TColorationFilterParams p = stage.BuildParameters(view);
        EXPECT_EQ(p.mode, 1);
        EXPECT_EQ(p.channelCount, 3);
        EXPECT_EQ(p.fixedBase, 1);
        EXPECT_EQ(p.baseColor[0], 255);
        EXPECT_EQ(p.baseColor[2], 255);
        EXPECT_EQ(p.method[0], 3);
        EXPECT_EQ(p.method[1], 1) << "a disabled item keeps its channel and mixes nothing";
        EXPECT_EQ(p.method[2], 3);
        if (view == 0) {
            // By default the record points at the item's own ramp and passes on the colour space
            // given to SetColor, here 2. In mode 2 the shared monochrome ramp takes its place, and
            // the colour space has to change to 0 with it, or the ramp's bytes would be read in
            // the item's space.
            EXPECT_EQ(p.ramp[2], separation->GetSepItem(2)->GetColorData());
            EXPECT_EQ(p.rampColorSpace[2], 2);
        } else {
            EXPECT_EQ(p.ramp[2], stage.GetState().MonochromeRamp());
            EXPECT_EQ(p.rampColorSpace[2], 0);
        }
    }
    // Black to white, marked at both ends (the entries between are the ramp builder's).
    const uint8_t* ramp = stage.GetState().MonochromeRamp();
    EXPECT_EQ(std::vector<uint8_t>(ramp, ramp + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    // An entry takes four bytes, so the last of the 256 starts at 255 * 4 = 1020. The fourth byte
    // is 0 at both ends.
    EXPECT_EQ(std::vector<uint8_t>(ramp + 1020, ramp + 1024), (std::vector<uint8_t>{255, 255, 255, 0}));
    EXPECT_EQ(stage.GetState().MonochromeMarks()[0], 255);
    // A mark is 255 at a key entry and 0 elsewhere; the middle of the ramp stands for the entries
    // that are not keys.
    EXPECT_EQ(stage.GetState().MonochromeMarks()[128], 0);

    const auto sixty = MakeSeparation(60);
    CPILayerSepColoration many(m_suite, &m_controller, sixty.get());
    EXPECT_EQ(many.BuildParameters(0).channelCount, psapi::kMaxDocumentChannels)
        << "the record holds 56 channels";
}

// This record is packed: disabled items take no slot, and planes says which channel a slot reads.
// With item 1 of four disabled, slots 0, 1 and 2 read channels 0, 2 and 3, so a slot number must
// not be used as an item number.
TEST_F(SeparationStagesTest, TheSamplerRecordListsEnabledItemsWithTheirChannels)
{
    CPILayerSepColorSampler none(m_suite, &m_controller, nullptr);
    // A missing separation is an error here, unlike in the coloration stage, which answers with a
    // record of no channels. A separation that exists but has no items is accepted and gives a
    // count of 0.
    EXPECT_EQ(none.ApplyParameters(Composite(0b111), 0), -108);

    const auto empty = MakeSeparation(0);
    CPILayerSepColorSampler nothing(m_suite, &m_controller, empty.get());
    ASSERT_EQ(nothing.ApplyParameters(Composite(0b111), 0), 0);
    EXPECT_EQ(nothing.GetParameters().channelCount, 0);

    const auto separation = MakeSeparation(4);
    separation->GetSepItem(1)->SetEnabled(false);
    CPILayerSepColorSampler stage(m_suite, &m_controller, separation.get());
    int32_t id = 3;
    stage.ListenToMessage(16131, &id);
    for (const int32_t view : {0, 3}) {
        SCOPED_TRACE(view);
        ASSERT_EQ(stage.ApplyParameters(Composite(0b111), view), 0);
        const TColorSamplerParams& p = stage.GetParameters();
        EXPECT_EQ(p.version, 2);
        EXPECT_EQ(p.colorSpace, 0);
        EXPECT_EQ(p.channelCount, 3);
        EXPECT_EQ(p.planes[0], 0);
        EXPECT_EQ(p.planes[1], 2) << "the next enabled item still reads its own channel";
        EXPECT_EQ(p.planes[2], 3);
        EXPECT_EQ(p.methods[1], 3);
        EXPECT_EQ(p.textureAlphaPlanes[1], -1);
        EXPECT_EQ(p.textureImages[1], nullptr);
        EXPECT_EQ(p.curves[1], nullptr);
        EXPECT_EQ(p.globalCurve, nullptr);
        EXPECT_EQ(p.productionMode, 0);
        EXPECT_EQ(p.backPredominance, 255);
        EXPECT_EQ(p.supportDensity, 255);
        EXPECT_EQ(p.maxInk, 2295);
        // Slot 1 holds item 2, because item 1 is disabled. Its ramp is the item's own in view 0
        // and the monochrome one in view 3, which message 16131 put into display mode 2.
        EXPECT_EQ(p.ramps[1],
                  view == 0 ? separation->GetSepItem(2)->GetColorData() : stage.GetState().MonochromeRamp());
    }
    const auto sixty = MakeSeparation(60);
    CPILayerSepColorSampler many(m_suite, &m_controller, sixty.get());
    ASSERT_EQ(many.ApplyParameters(Composite(0b111), 0), 0);
    EXPECT_EQ(many.GetParameters().channelCount, kColorSamplerChannels) << "the record holds 57 channels";
    // With no item disabled the channels stay in step with the slots, so the last of the 57 slots,
    // number 56, reads channel 56. The coloration record stops one slot earlier.
    EXPECT_EQ(many.GetParameters().planes[56], 56);
}

// Messages 16128 to 16131 show the stage in a view and choose its mode; 16125 to 16127 take it out
// of that view and leave the mode alone, written as -1 in the table. Both kinds must make the view
// dirty, since the picture changes either way.
TEST_F(SeparationStagesTest, DisplayMessagesSetModesAndEnableAndInvalidateTheView)
{
    const auto separation = MakeSeparation(1);
    struct Case
    {
        int32_t message;
        int32_t mode;
        bool active;
    };
    const Case cases[] = {{16128, 0, true},   {16129, 1, true},   {16130, 2, true},  {16131, 2, true},
                          {16125, -1, false}, {16126, -1, false}, {16127, -1, false}};
    // 1024 is the last id with a stored mode and 1025 the first without one. Past the limit the
    // mode is lost, but switching the stage on and off and invalidating the view must still work.
    for (const int32_t id : {5, 1024, 1025}) {
        CPILayerSepColoration stage(m_suite, &m_controller, separation.get());
        InChain c(*this, stage, id);
        for (const Case& k : cases) {
            SCOPED_TRACE(::testing::Message() << "view " << id << ", message " << k.message);
            // Gives the mode a known value before each message, so that a message which must not
            // touch it can be seen to leave 1 in place.
            stage.GetState().SetMode(id, 1);
            c.Clean();
            int32_t view = id;
            stage.ListenToMessage(k.message, &view);
            EXPECT_EQ(stage.IsViewActive(id), k.active);
            // Ids past 1024 store nothing and read as mode 0.
            const int32_t expected = id > 1024 ? 0 : k.mode < 0 ? 1 : k.mode;
            EXPECT_EQ(stage.GetState().GetMode(id), expected);
            EXPECT_TRUE(stage.ViewNeedsRect(id, nullptr));
            EXPECT_TRUE(c.after.ViewNeedsRect(id, nullptr)) << "the view is invalidated after the stage";
        }
        // The invalidation messages reach every view from the stage on.
        for (const int32_t message : {16115, 16119, 16122}) {
            c.Clean();
            // These messages name no view, hence the null argument.
            stage.ListenToMessage(message, nullptr);
            EXPECT_TRUE(c.after.ViewNeedsRect(id, nullptr)) << message;
        }
        c.Clean();
        stage.ListenToMessage(16120, nullptr);
        // A display message without a view id has no view to act on, so it must do nothing,
        // although the same number with an id makes the view dirty.
        stage.ListenToMessage(16128, nullptr);
        EXPECT_FALSE(c.after.ViewNeedsRect(id, nullptr)) << "ignored";
    }
}

// Two separate flags decide whether the curve is applied: the view is shown, set by the display
// messages, and the curve is on, flipped by 16132. The stage is active when both hold. Turning the
// curve on in a view that is not shown therefore changes no pixels and must not invalidate
// anything.
TEST_F(SeparationStagesTest, TheCurveFollowsTheViewAndItsCurveFlag)
{
    CPILayerSepCurve stage(m_suite, &m_controller);
    const int32_t id = 9;
    InChain c(*this, stage, id);
    // The id is taken by value and the address of that copy is sent, so the calls below can pass
    // plain numbers although the message wants a pointer.
    auto send = [&](int32_t message, int32_t view) { stage.ListenToMessage(message, &view); };

    // Never shown: the toggle flips the flag twice and marks nothing.
    c.Clean();
    send(16132, id);
    EXPECT_TRUE(stage.IsCurveOn(id));
    send(16132, id);
    EXPECT_FALSE(stage.IsCurveOn(id));
    EXPECT_FALSE(c.after.ViewNeedsRect(id, nullptr));

    send(16128, id); // shown, curve off
    EXPECT_TRUE(stage.IsViewEnabled(id));
    EXPECT_FALSE(stage.IsViewActive(id));
    c.Clean();
    send(16132, id); // curve on
    EXPECT_TRUE(stage.IsViewActive(id));
    EXPECT_TRUE(c.after.ViewNeedsRect(id, nullptr));
    send(16125, id); // no longer shown
    EXPECT_FALSE(stage.IsViewActive(id));
    EXPECT_FALSE(stage.IsViewEnabled(id));
    // Hiding the view left the curve flag set, so showing it again makes the stage active at once,
    // without another 16132.
    send(16131, id); // shown again with the curve on
    EXPECT_TRUE(stage.IsViewActive(id));
    // Ids past 1024 have no flags.
    send(16132, 1025);
    EXPECT_FALSE(stage.IsCurveOn(1025));

    std::vector<uint8_t> table(stage.GetCurveTable(), stage.GetCurveTable() + 256);
    std::vector<uint8_t> identity(256);
    std::iota(identity.begin(), identity.end(), uint8_t{0});
    EXPECT_EQ(table, identity);
    table.assign(256, 0);
    stage.GetCurveTable()[0] = 200;
    ASSERT_EQ(stage.ApplyParameters(Composite(0b111), id), 0);
    // Once applied, the filter's parameter block begins with the curve table, so its first byte is
    // the value just written to entry 0.
    EXPECT_EQ(static_cast<uint8_t*>(stage.GetImageFilter()->GetParameters())[0], 200);
}

// The curve over a row's dirty tiles runs at once on several workers, each sample the one
// a single worker gives, after the first render and after a new curve.
TEST_F(SeparationStagesTest, CurveTilesMappedAtOnceGiveWhatOneWorkerGives)
{
    constexpr VRect kLarge{0, 0, 600, 700}; // 5 x 6 tiles of 128, the last row and column short
    const auto render = [&](int32_t workers) {
        Workers fixed(workers);
        CPILayerSepCurve stage(m_suite, &m_controller);
        PatternChain c(m_suite, &m_controller, stage, 3);
        auto& [pattern, source, chain, id] = c;
        EXPECT_EQ(id, 3);
        int32_t view = id;
        stage.ListenToMessage(16128, &view); // shown
        stage.ListenToMessage(16132, &view); // the curve on
        std::vector<std::vector<uint8_t>> results;
        for (const int32_t step : {7, 3}) {
            // The values wrap at 256: with step 7, entry 37 is 255 - 259 = -4, stored as 252. As
            // both steps are odd, no two entries share a value, so mixed-up samples cannot hide
            // behind equal outputs. Neither curve maps a value to itself, which backs the
            // comparison with the source below.
            for (int32_t i = 0; i < 256; ++i)
                stage.GetCurveTable()[i] = static_cast<uint8_t>(255 - i * step);
            // The table is written through its pointer, which sends no message, so the view has to
            // be marked dirty by hand. Otherwise the second round could keep the pixels of the
            // first curve.
            stage.SetViewRectDirty(true, id, nullptr);
            EXPECT_EQ(Render(chain, id, kLarge, Composite(0b111)), 0);
            results.push_back(Dump(*stage.GetViewPort(id), Composite(0b111), kLarge));
            EXPECT_NE(results.back(), Dump(*source.GetViewPort(id), Composite(0b111), kLarge));
        }
        return results;
    };
    const auto one = render(1);
    ASSERT_EQ(one.size(), 2u);
    // Shows that the second curve really reached the pixels. Two equal rounds would make the
    // comparisons below prove less than they seem to.
    EXPECT_NE(one[0], one[1]);
    for (const int32_t workers : {2, 8})
        EXPECT_EQ(render(workers), one) << workers << " workers";
}

// The order of the cases matters. The first one loads a table starting at 10, and the later ones
// check that this table survives a file that is missing, unnamed or too short.
TEST_F(SeparationStagesTest, CurveFilesLoadTheirFirstMapAndUnreadableOnesAreIgnored)
{
    // The process id in the folder's name keeps test runs that go on at the same time from
    // overwriting or deleting each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tvrk-sepcurve-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto write = [&](const char* name, size_t bytes, uint8_t first) {
        std::ofstream out(folder / name, std::ios::binary);
        // The first 256 bytes count up from first and wrap; bytes after them are all 7. A stage
        // that took the second map of two.amp would thus show 7 in entry 0 and not 10. The stream
        // closes when the lambda returns, so the file is complete before the stage opens it.
        for (size_t i = 0; i < bytes; ++i)
            out.put(char(i < 256 ? uint8_t(first + i) : 7));
        return (folder / name).string();
    };
    const std::string twoMaps = write("two.amp", 512, 10);
    const std::string shortFile = write("short.amp", 100, 0);
    const std::string missing = (folder / "missing.amp").string();

    CPILayerSepCurve stage(m_suite, &m_controller);
    const int32_t id = 4;
    InChain c(*this, stage, id);
    struct Case
    {
        const char* what;
        const char* path;
        uint8_t entry0;
        bool invalidated;
    };
    const Case cases[] = {
        {"the first of two maps", twoMaps.c_str(), 10, true},
        {"a missing file", missing.c_str(), 10, false},
        {"an empty text", "", 10, false},
        {"no text", nullptr, 10, false},
        {"a file shorter than one map: no map, table kept", shortFile.c_str(), 10, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c.Clean();
        // For this message the argument is the path text and not a view id. The cast is needed
        // because the message takes a non-const pointer.
        stage.ListenToMessage(16601, const_cast<char*>(k.path));
        EXPECT_EQ(stage.GetCurveTable()[0], k.entry0);
        // The map starts at 10 and wraps, so its last entry is 265 - 256 = 9.
        EXPECT_EQ(stage.GetCurveTable()[255], uint8_t(10 + 255));
        // A short file can be opened, so the views are invalidated although the table stays as it
        // was. A path that cannot be opened leaves both alone.
        EXPECT_EQ(c.after.ViewNeedsRect(id, nullptr), k.invalidated);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(SeparationStagesTest, ASeparationIsRenderedThroughItsItemRamps)
{
    const auto separation = MakeSeparation(2);
    separation->GetSepItem(1)->SetEnabled(false);
    PatternFilter pattern;
    InPlaceSourceStage source(m_suite, &m_controller, &pattern);
    CPILayerSepColoration stage(m_suite, &m_controller, separation.get());
    CPILayerFilterCTNR chain(m_suite, &m_controller, nullptr);
    ASSERT_EQ(chain.AddStage(&source), 0);
    ASSERT_EQ(chain.AddStage(&stage), 1);
    // The stages go in before the view is added, and -2 lets the chain choose the id, which then
    // names the view in the source and in the tested stage alike.
    const int32_t id = chain.AddView(nullptr, -2);
    ASSERT_EQ(Render(chain, id, kDocument, Composite(0b111)), 0);
    // Item 0 (full strength) multiplied onto white: its ramp entry for the channel's value;
    // item 1 is disabled.
    const uint8_t* ramp = separation->GetSepItem(0)->GetColorData();
    const std::vector<uint8_t> plane0 = Plane(*source.GetViewPort(id), kChannelListAlpha, 0, kDocument);
    const std::vector<uint8_t> out = Dump(*stage.GetViewPort(id), Composite(0b111), kDocument);
    const size_t n = plane0.size();
    // The dump holds three whole planes one after another, so plane k of pixel i is at k * n + i.
    // The ramp has four bytes per entry: a channel value of 10 is looked up at bytes 40, 41 and
    // 42. A stride of 37 checks 492 of the 18200 pixels.
    for (size_t i = 0; i < n; i += 37)
        for (size_t k = 0; k < 3; ++k)
            ASSERT_EQ(out[k * n + i], ramp[plane0[i] * 4 + k]) << "pixel " << i << " plane " << k;
}

// One stage goes through all the cases, so the count of two items each time also shows that
// applying replaces the old coloration items and does not append to them. In display mode 1 an
// item's channel is the number of the document's colour channels plus the item's index: in mode 4,
// items 0 and 2 get 4 + 0 = 4 and 4 + 2 = 6. In the other display modes it is the index alone.
TEST_F(SeparationStagesTest, TheColorationStageRebuildsItsColorationFromTheSeparation)
{
    CPILayerSepNColoration none(m_suite, &m_controller, nullptr, m_srgb.record);
    EXPECT_EQ(none.ApplyParameters(Composite(0b111), 0), -108);

    const auto separation = MakeSeparation(3);
    separation->GetSepItem(1)->SetEnabled(false);
    CPILayerSepNColoration stage(m_suite, &m_controller, separation.get(), m_srgb.record);
    EXPECT_EQ(stage.GetColoration(), &stage.GetOwnColoration());
    struct Case
    {
        int32_t message;
        int32_t documentMode;
        std::array<int, 2> channels;
        const char* method;
        const char* copySource;
    };
    const Case cases[] = {
        {16128, 3, {0, 2}, "Multiply", "N"},
        // Over the composite of a CMYK document: the channels follow its four.
        {16129, 4, {4, 6}, "Pigment", "Y"},
        {16129, 3, {3, 5}, "Pigment", "Y"},
        {16129, 7, {0, 2}, "Pigment", "Y"},
        // A bitmap document has one colour channel, 16-bit Lab and CMYK as many as at 8 bits.
        {16129, 0, {1, 3}, "Pigment", "Y"},
        {16129, 12, {3, 5}, "Pigment", "Y"},
        {16129, 13, {4, 6}, "Pigment", "Y"},
        {16130, 4, {0, 2}, "Multiply", "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.message << " in mode " << c.documentMode);
        int32_t id = 12;
        stage.ListenToMessage(c.message, &id);
        // The mask has four channels in every case, even for three-channel modes. The expected
        // numbers still follow the document's mode, so the offset must not be taken from the mask.
        ChannelSelection defaults = Composite(0b1111);
        defaults.mode = c.documentMode;
        stage.ApplyParameters(defaults, id);
        const NColoration& coloration = stage.GetOwnColoration();
        ASSERT_EQ(coloration.GetItemCount(), 2u) << "the disabled item has no coloration item";
        for (int32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(ItemInt(coloration, i, "ChannelNo"), c.channels[size_t(i)]);
            EXPECT_EQ(ItemText(coloration, i, "Method"), c.method);
            EXPECT_EQ(ItemInt(coloration, i, "Opacity"), 255);
        }
        NString copy;
        coloration.GetString("CopySource", copy);
        EXPECT_EQ(copy.GetStdString(NString::kEncodingUTF8), c.copySource);
        if (c.message == 16130) {
            EXPECT_TRUE(coloration.GetItemAt(0)->GetGradient().IsEqual(stage.GetBlackGradient()));
        }

        // Display mode 1 asks for the defaults' colour channels in RGB mode.
        VRect sourceRect{};
        ChannelSelection sourceSelection{};
        int32_t sourceMode = 0;
        double scale = 0, pixels = 0;
        ASSERT_EQ(stage.DescribeSource(&sourceRect, &sourceSelection, &sourceMode, &scale, &pixels,
                                       VRect{0, 0, 4, 4}, Composite(1), 3, 1.0, defaults, id),
                  0);
        const bool over = c.message == 16129;
        EXPECT_EQ(sourceMode, over ? 3 : 7);
        EXPECT_EQ(sourceSelection.mask[kChannelListComposite], over ? 0b1111u : 0u);
        // All three items are counted, the disabled one too. Item 2 reads channel 2, so asking for
        // as many channels as there are enabled items would leave its channel out.
        EXPECT_EQ(sourceSelection.mask[kChannelListAlpha], 0b111u);
    }
    // The item's gradient has a stop at each key entry of its ramp.
    stage.GetState().SetMode(0, 0);
    stage.ApplyParameters(Composite(0b111), 0);
    EXPECT_EQ(stage.GetOwnColoration().GetItemAt(0)->GetGradient().GetStops().size(), 2u);
}

TEST_F(SeparationStagesTest, SeparationsRenderThroughTheColorationStage)
{
    for (const int32_t items : {1, 0}) {
        SCOPED_TRACE(::testing::Message() << items << " items");
        const auto separation = MakeSeparation(items);
        PatternFilter pattern;
        InPlaceSourceStage source(m_suite, &m_controller, &pattern);
        CPILayerSepNColoration stage(m_suite, &m_controller, separation.get(), m_srgb.record);
        CPILayerFilterCTNR chain(m_suite, &m_controller, nullptr);
        ASSERT_EQ(chain.AddStage(&source), 0);
        ASSERT_EQ(chain.AddStage(&stage), 1);
        const int32_t id = chain.AddView(nullptr, -2);
        ASSERT_EQ(Render(chain, id, kDocument, Composite(0b111)), 0);
        // Nothing here applies parameters by hand, so the count shows that rendering the chain
        // rebuilds the coloration by itself.
        EXPECT_EQ(stage.GetOwnColoration().GetItemCount(), size_t(items));
        EXPECT_FALSE(stage.ViewNeedsRect(id, nullptr));
        // Where the item's channel holds no ink (255) the paper stays white; the red item's
        // full ink takes the green and blue away. Without items every pixel is the
        // coloration filter's background of an empty coloration, whatever the channel holds.
        const std::vector<uint8_t> ink = Plane(*source.GetViewPort(id), kChannelListAlpha, 0, kDocument);
        const std::vector<uint8_t> out = Dump(*stage.GetViewPort(id), Composite(0b111), kDocument);
        const size_t n = ink.size();
        bool sawInk = false;
        for (size_t i = 0; i < n; ++i) {
            if (items == 0) {
                ASSERT_EQ(out[i], out[0]) << i;
                ASSERT_EQ(out[n + i], out[n]) << i;
                ASSERT_EQ(out[2 * n + i], out[2 * n]) << i;
            } else if (ink[i] == 255) {
                ASSERT_EQ(out[i], 255) << i;
                ASSERT_EQ(out[n + i], 255) << i;
                ASSERT_EQ(out[2 * n + i], 255) << i;
            } else if (ink[i] == 0) {
                sawInk = true;
                // Wide bounds are used because the colour comes out of the profile's conversion
                // and need not be a pure 255 or 0. Ink values between 0 and 255 are not compared.
                EXPECT_GT(out[i], 200) << i;
                EXPECT_LT(out[n + i], 60) << i;
            }
        }
        // Makes sure the full-ink branch really ran for the one-item case; a pattern without a 0
        // would otherwise skip its checks unnoticed. Without items the first branch takes each
        // pixel, so the flag must stay false.
        EXPECT_EQ(sawInk, items == 1);
    }
}

} // namespace
} // namespace tvrk::porttest
