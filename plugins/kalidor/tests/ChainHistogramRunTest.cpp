// The automatic separation over a document of the host: the masked histogram run as a
// chain that reads the document through the channel-pixels helper, and AutoSeparate on
// top of it with the list's default options.
#include "plugins/kalidor/ChainHistogramRun.h"
#include "framework/host/AutomationWXPlugin.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/color/HueArithmetic.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/helperframe/tests/HelperProbe.h"
#include "plugins/kalidor/AutoSeparator.h"
#include "plugins/kalidor/tests/AreaHistogramRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <numeric>
#include <string>

// This program calls no plug-in of its own.
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

using tvrk::host::Document;

// Four vertical stripes of flat colour: 20, 10, 15 and 15 columns of 60.
struct Stripe
{
    int32_t columns;
    std::array<uint8_t, 3> rgb;
};
const Stripe kStripes[] = {{20, {3, 3, 3}}, {10, {252, 252, 252}}, {15, {200, 40, 40}}, {15, {40, 60, 200}}};
constexpr int32_t kWidth = 60;
constexpr int32_t kHeight = 40;
// The document is analysed at 40 x 27: a stripe of 15 columns is 10 x 27 pixels there.
constexpr double kAnalysedShare = 40.0 * 27.0 / (kWidth * kHeight);
constexpr double kColourPixels = 10 * 27;

class ChainHistogramRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(m_probe.Start({PIXLANE_MODULE}, Document::kRGB, kWidth, kHeight));
        sSPBasic = m_probe.Host().BasicSuite();
        auto& channels = m_probe.Doc().MutableChannels();
        int32_t x0 = 0;
        for (const Stripe& s : kStripes) {
            for (int32_t x = x0; x < x0 + s.columns; ++x)
                for (int32_t y = 0; y < kHeight; ++y)
                    for (size_t k = 0; k < 3; ++k)
                        channels[k].plane.Set(x, y, s.rgb[k]);
            x0 += s.columns;
        }
        const void* suite = nullptr;
        ASSERT_EQ(sSPBasic->AcquireSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion, &suite), 0);
        m_ports = static_cast<const PSChannelPortsSuite3*>(suite);
        m_pixels = EmptyChannelSelection();
        m_pixels.mode = psapi::kImageModeRGB;
        m_pixels.mask[kChannelListComposite] = 0x7;
    }
    void TearDown() override
    {
        CPSLayerProcs::FreeStaticTileBuffers();
        sSPBasic->ReleaseSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion);
        sSPBasic = nullptr;
        m_probe.Stop();
    }

    std::unique_ptr<ChainHistogramRun> MakeRun(double width = kWidth, double height = kHeight)
    {
        auto run = std::make_unique<ChainHistogramRun>(m_ports, &m_controller, m_pixels, width, height);
        VRapport repeat{};
        repeat.offsetDen = 1;
        repeat.tileBottom = kHeight;
        repeat.tileRight = kWidth;
        run->Reader().SetRepeatInfo(repeat);
        return run;
    }

    // The document's histogram as the combination run keeps it, smoothed.
    static THistogramHSLB ImageHistogram()
    {
        std::vector<kalidortest::Area> areas;
        for (const Stripe& s : kStripes) {
            uint8_t h, sat, l;
            RGBToHSL8(s.rgb[0], s.rgb[1], s.rgb[2], h, sat, l);
            areas.push_back({h, sat, l, std::max({s.rgb[0], s.rgb[1], s.rgb[2]}),
                             int(s.columns * kHeight * kAnalysedShare)});
        }
        return kalidortest::ImageHistogram(areas);
    }

    helpertest::HelperProbe m_probe;
    const PSChannelPortsSuite3* m_ports = nullptr;
    CNewDataController m_controller;
    ChannelSelection m_pixels{};
};

TEST_F(ChainHistogramRunTest, CountsThePixelsThatPassTheMask)
{
    auto run = MakeRun();
    MaskedHistogramRequest all;
    std::fill(std::begin(all.hueMask), std::end(all.hueMask), uint8_t(255));
    THistogramHSLB out;
    EXPECT_EQ(run->RunHistogram(all, out), -108) << "no run reserved";
    ASSERT_TRUE(run->ReserveRun());
    ASSERT_EQ(run->RunHistogram(all, out), 0);
    // Grey pixels (saturation 0) never pass the minimum saturation; the two colours do,
    // each pixel counting 1 in its bins.
    uint8_t h, s, l;
    RGBToHSL8(200, 40, 40, h, s, l);
    EXPECT_DOUBLE_EQ(out.hue[h], kColourPixels);
    EXPECT_DOUBLE_EQ(out.lightness[l], 2 * kColourPixels) << "red and blue share their lightness";
    EXPECT_EQ(out.count, 2 * kColourPixels);
    // Only the red hue, and then a saturation range without it.
    MaskedHistogramRequest red = all;
    std::fill(std::begin(red.hueMask), std::end(red.hueMask), uint8_t(0));
    red.hueMask[h] = 255;
    ASSERT_EQ(run->RunHistogram(red, out), 0);
    EXPECT_DOUBLE_EQ(out.saturation[s], kColourPixels);
    EXPECT_EQ(std::accumulate(std::begin(out.hue), std::end(out.hue), 0.0), kColourPixels);
    red.saturationLow = s + 1;
    ASSERT_EQ(run->RunHistogram(red, out), 0);
    EXPECT_EQ(std::accumulate(std::begin(out.hue), std::end(out.hue), 0.0), 0.0);
    run->ReleaseRun();
    EXPECT_EQ(run->RunHistogram(all, out), -108);

    auto empty = MakeRun(0, kHeight);
    ASSERT_TRUE(empty->ReserveRun());
    EXPECT_EQ(empty->RunHistogram(all, out), -1) << "a document without pixels";
}

TEST_F(ChainHistogramRunTest, AutomaticSeparationFindsEveryFlatArea)
{
    auto run = MakeRun();
    CSeparation separation(&m_controller);
    const AutoSeparationNames names = kalidortest::TestAutoNames();
    AutoSeparator separator(&separation, run.get(), ImageHistogram(), kWidth, kHeight, names);
    const AutoSeparationOptions defaults;
    ASSERT_EQ(separator.AutoSeparate(defaults.tolerance), 0);
    ASSERT_EQ(separation.GetCount(), 4);

    // Per stripe: the item's share and its colour near the stripe's. Black and white
    // take hue 0 at full saturation, so only their lightness is near.
    for (int32_t i = 0; i < 4; ++i) {
        const CSeparationItem* item = separation.GetSepItem(i);
        SCOPED_TRACE(item->Name());
        const Stripe& stripe = kStripes[i];
        const int32_t share = std::atoi(item->Name().substr(item->Name().rfind(' ') + 1).c_str());
        EXPECT_NEAR(share, stripe.columns * 100 / kWidth, i < 2 ? 3 : 0);
        uint8_t c[4];
        item->GetColor(c);
        uint8_t h, s, l, eh, es, el;
        RGBToHSL8(c[0], c[1], c[2], h, s, l);
        RGBToHSL8(stripe.rgb[0], stripe.rgb[1], stripe.rgb[2], eh, es, el);
        EXPECT_NEAR(l, el, 3);
        if (i >= 2) {
            for (int32_t k = 0; k < 3; ++k)
                EXPECT_NEAR(c[k], stripe.rgb[size_t(k)], 3) << k;
        }
    }
    EXPECT_EQ(separation.GetSepItem(0)->Name(), "Auto-Black 36%");
    EXPECT_EQ(separation.GetSepItem(1)->Name(), "Auto-White 18%");

    // The rebuild keeps the automatic items and their filters.
    separator.RebuildSeparations();
    ASSERT_EQ(separation.GetCount(), 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(separation.GetSepItem(i)->GetCount(), 1);
}

} // namespace
