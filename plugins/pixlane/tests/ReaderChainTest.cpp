// Chains that show a document, end to end: the framework's reader stage reads an RGB
// document of the host through Pixlane's 'Read', and the HSLB stage after it turns the
// pixels into hue, saturation, lightness and brightness planes, or the pre-combination
// stage into its analysis planes.
#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/stages/CPILayerCConvertHSLBColorSpace.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerPreKalidor.h"
#include "framework/host/stages/CPILayerReader.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "plugins/helperframe/tests/HelperProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

using tvrk::host::Document;

// The last column and row here, 39 and 29, are also the position of one entry of kKnown, so
// changing either size means moving that entry.
constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 30;

struct KnownPixel
{
    int32_t x, y;
    std::array<uint8_t, 3> rgb;
    // In the order of the stage's planes, 0 to 3: hue, saturation, lightness, brightness, each on
    // a scale of 0 to 255.
    std::array<uint8_t, 4> hslb;
};

// For {240, 200, 40} brightness is the largest sample, 240, and lightness is (240 + 40) / 2 = 140.
// Saturation is 200 / 230 of 255, cut to 221, and the hue of 48 degrees is 48 / 360 of 255, which
// is 34. The grey entry covers equal samples, where hue and saturation are both 0.
const KnownPixel kKnown[] = {
    {3, 4, {0, 200, 100}, {106, 255, 100, 200}},
    {10, 5, {240, 200, 40}, {34, 221, 140, 240}},
    {39, 29, {255, 0, 0}, {0, 255, 127, 255}},
    {20, 20, {90, 90, 90}, {0, 0, 90, 90}},
};

// SetUp paints the document and fetches the host's channel ports, Show runs a two-stage chain over
// it once, and Sample then reads single pixels back from the ports the stages filled.
class ReaderChain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(m_probe.Start({PIXLANE_MODULE}, Document::kRGB, kWidth, kHeight));
        // The probe must be running before this, and the suite below is acquired through this
        // shared pointer. TearDown clears it again.
        sSPBasic = m_probe.Host().BasicSuite();
        auto& channels = m_probe.Doc().MutableChannels();
        // A slanted pattern, 60 apart from plane to plane and cut to 8 bits: at (39, 29) plane 2
        // would reach 382 and holds 126.
        for (size_t k = 0; k < 3; ++k)
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                    channels[k].plane.Set(x, y, uint32_t(x * 3 + y * 5 + int32_t(k) * 60) & 0xFF);
        // This comes after the pattern, which would otherwise paint over the known pixels.
        for (const KnownPixel& p : kKnown)
            for (size_t k = 0; k < 3; ++k)
                channels[k].plane.Set(p.x, p.y, p.rgb[k]);
        const void* suite = nullptr;
        ASSERT_EQ(sSPBasic->AcquireSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion, &suite), 0);
        m_ports = static_cast<const PSChannelPortsSuite3*>(suite);
    }
    void TearDown() override
    {
        // The tile buffers go while the host still runs. The suite is released through sSPBasic,
        // so that pointer is cleared only afterwards, and the probe stops last.
        CPSLayerProcs::FreeStaticTileBuffers();
        sSPBasic->ReleaseSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion);
        ReleaseShellSuites();
        sSPBasic = nullptr;
        m_probe.Stop();
    }

    // The checks in here are EXPECT, because ASSERT needs a function that returns void. If the
    // read fails without storing anything, the result is 0.
    uint8_t Sample(const CPILayerPort& port, int32_t x, int32_t y, int32_t plane)
    {
        ChannelSelection one = EmptyChannelSelection();
        // One bit selects one plane, 3 giving 0x8, so exactly one host port is expected back and
        // the array needs room for no more.
        one.mask[kChannelListComposite] = uint64_t(1) << plane;
        PIChannelPort host[1] = {};
        int32_t count = 0, transparencyAt = -1;
        EXPECT_EQ(port.CollectHostPorts(one, host, 1, &count, &transparencyAt), 0);
        EXPECT_EQ(count, 1);
        uint8_t value = 0;
        // Top and left come first: x 39, y 29 gives {29, 39, 30, 40}, a single pixel.
        VRect r{y, x, y + 1, x + 1};
        PixelMemoryDesc d{&value, 8, 8, 0, 8};
        EXPECT_EQ(m_ports->ReadPixelsFromLevel(host[0], 0, &r, &d), 0);
        return value;
    }

    // The reader (the whole document as its repeat tile), then the stage, and one pass
    // over the whole document asking for the composite planes with the defaults.
    void Show(CPILayerReader& reader, CPILayerFilter& stage, CPILayerFilterCTNR& chain,
              const ChannelSelection& defaults, uint64_t composite, int32_t* id)
    {
        VRapport repeat{};
        // The repeat starts zeroed, and the offset is a fraction, so its denominator has to be set
        // even when nothing is shifted.
        repeat.offsetDen = 1;
        repeat.tileBottom = kHeight;
        repeat.tileRight = kWidth;
        reader.SetRepeatInfo(repeat);
        // The value returned is the stage's place in the chain. The reader has to be 0, because
        // the stage after it works on the reader's pixels.
        ASSERT_EQ(chain.AddStage(&reader), 0);
        ASSERT_EQ(chain.AddStage(&stage), 1);
        *id = chain.AddView(nullptr, -2);
        ASSERT_GE(*id, 0);
        const VRect document{0, 0, kHeight, kWidth};
        ChannelSelection request = EmptyChannelSelection();
        request.mask[kChannelListComposite] = composite;
        bool changed = false, computed = false;
        // The pull comes first and tells the chain what the view wants. ProcessViewRect then does
        // the work for the same rectangle and id.
        ASSERT_EQ(chain.PullPixels(document, document, request, psapi::kImageModeRGB, 1.0, &defaults, 8,
                                   &changed, *id),
                  0);
        ASSERT_EQ(chain.ProcessViewRect(nullptr, document, &defaults, &computed, nullptr, nullptr, *id), 0);
        EXPECT_TRUE(computed);
    }

    helpertest::HelperProbe m_probe;
    // Borrowed from the host between SetUp and TearDown.
    const PSChannelPortsSuite3* m_ports = nullptr;
    CNewDataController m_controller;
};

TEST_F(ReaderChain, ReaderAndHSLBStageShowTheDocumentsPlanes)
{
    ChannelSelection rgb = EmptyChannelSelection();
    rgb.mode = psapi::kImageModeRGB;
    rgb.mask[kChannelListComposite] = 0x7;
    CPILayerReader reader(m_ports, &m_controller);
    CPILayerCConvertHSLBColorSpace hslb(m_ports, &m_controller);
    // Declared after both stages, so it is destroyed before them: it was given their addresses.
    CPILayerFilterCTNR chain(m_ports, &m_controller, &rgb);
    int32_t id = -1;
    ASSERT_NO_FATAL_FAILURE(Show(reader, hslb, chain, rgb, InheritMask, &id));
    // After the one pass the reader must have nothing left to fetch for this view.
    EXPECT_FALSE(reader.ViewNeedsRect(id, nullptr));

    // The same view id gives the reader's port, with the RGB it read, and the chain's port, with
    // what the last stage made of it. Checking both tells a wrong read from a wrong conversion.
    const CPILayerPort& read = *reader.GetViewPort(id);
    const CPILayerPort& planes = *chain.GetViewPort(id);
    for (const KnownPixel& p : kKnown) {
        SCOPED_TRACE(::testing::Message() << "pixel at " << p.x << "," << p.y);
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(Sample(read, p.x, p.y, k), p.rgb[size_t(k)]) << "read plane " << k;
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(Sample(planes, p.x, p.y, k), p.hslb[size_t(k)]) << "HSLB plane " << k;
    }
    // A pixel of the pattern: brightness is the largest of its three samples.
    const int32_t x = 7, y = 11;
    // At (7, 11) the samples are 76, 136 and 196, so 196 is expected.
    const uint8_t most = uint8_t(
        std::max({(x * 3 + y * 5) & 0xFF, (x * 3 + y * 5 + 60) & 0xFF, (x * 3 + y * 5 + 120) & 0xFF}));
    EXPECT_EQ(Sample(planes, x, y, 3), most);
}

TEST_F(ReaderChain, ThePreCombinationStageAnalysesAnRgbDocumentAsRgb)
{
    // The chain's defaults are the document's information record, as the combination
    // run has it from the helper: its mode is the host's image mode.
    ChannelSelection info = EmptyChannelSelection();
    ASSERT_EQ(TvrkRdWrChnlPixCaller::CallHelper(TvrkRdWrChnlPixCaller::kInfo, &info), 0);
    ASSERT_EQ(info.mode, psapi::kImageModeRGB);
    CPILayerReader reader(m_ports, &m_controller);
    CPILayerPreKalidor analysis(m_ports, &m_controller);
    CPILayerFilterCTNR chain(m_ports, &m_controller, &info);
    int32_t id = -1;
    ASSERT_NO_FATAL_FAILURE(Show(reader, analysis, chain, info, 0x7, &id));
    // What the stage asks of the reader: the document's three RGB planes.
    VRect sourceRect{};
    ChannelSelection source = EmptyChannelSelection();
    int32_t sourceMode = 0;
    double sourceScale = 0, count = 0;
    const VRect document{0, 0, kHeight, kWidth};
    // Asked directly, with the rectangle, scale and id of the pass that has just run.
    ASSERT_EQ(analysis.DescribeSource(&sourceRect, &source, &sourceMode, &sourceScale, &count, document, info,
                                      psapi::kImageModeRGB, 1.0, info, id),
              0);
    EXPECT_EQ(source.mode, psapi::kImageModeRGB);
    // Bits 0 to 2, one for each colour plane.
    EXPECT_EQ(source.mask[kChannelListComposite], 0x7u);
    EXPECT_EQ(sourceMode, psapi::kImageModeRGB);
    const CPILayerPort& planes = *chain.GetViewPort(id);
    for (const KnownPixel& p : kKnown) {
        SCOPED_TRACE(::testing::Message() << "pixel at " << p.x << "," << p.y);
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(Sample(planes, p.x, p.y, k), p.rgb[size_t(k)]) << "plane " << k;
        // Brightness and lightness planes follow the document's RGB.
        EXPECT_EQ(Sample(planes, p.x, p.y, 8), p.hslb[3]);
        // The view was asked for planes 0 to 2, yet 8 and 9 are filled as well: for the pixel at
        // (3, 4) they hold 200 and 100.
        EXPECT_EQ(Sample(planes, p.x, p.y, 9), p.hslb[2]);
    }
}

} // namespace
