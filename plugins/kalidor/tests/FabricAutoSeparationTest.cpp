// The automatic separation of the bundled example, end to end in process: the host opens
// examples/kalidor/fabric.psd, the analysis reads its histograms through a chain as the
// combination run does, and AutoSeparate runs its masked histograms through the
// separation list's chain with the default options.
#include "framework/filters/CHistogramHSLBIF.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/stages/CPILayerReader.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationFilter.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/modules/PluginHost.h"
#include "plugins/kalidor/AutoSeparator.h"
#include "plugins/kalidor/ChainHistogramRun.h"
#include "plugins/kalidor/tests/FabricAnalysis.h"
#include "plugins/kalidor/tests/FabricExample.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

// Opens the example in a host of its own and keeps the channel-ports suite for the test. The
// controller is a member, so it outlives the chains and separations that a test body builds on it.
class FabricAutoSeparation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = std::make_unique<tvrk::host::Host>();
        ASSERT_TRUE(m_host->Modules().LoadModule(PIXLANE_MODULE));
        m_host->OpenDocument(KALIDOR_EXAMPLES "/fabric.psd");
        // This global pointer leads into the host. It has to be set before the suite is acquired
        // and cleared before the host goes.
        sSPBasic = m_host->BasicSuite();
        const void* suite = nullptr;
        ASSERT_EQ(sSPBasic->AcquireSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion, &suite), 0);
        m_ports = static_cast<const PSChannelPortsSuite3*>(suite);
        m_pixels = kalidortest::FabricPixels();
        m_repeat = kalidortest::FabricRepeat();
    }
    void TearDown() override
    {
        // The order matters: the static tile buffers are freed and the suite is released while the
        // host still exists, then the global pointer is cleared, and the host is destroyed last.
        CPSLayerProcs::FreeStaticTileBuffers();
        sSPBasic->ReleaseSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion);
        sSPBasic = nullptr;
        m_host.reset();
    }

    THistogramHSLB Analyse() { return kalidortest::AnalyseFabric(m_ports, m_controller); }

    std::unique_ptr<tvrk::host::Host> m_host;
    const PSChannelPortsSuite3* m_ports = nullptr;
    CNewDataController m_controller;
    ChannelSelection m_pixels{};
    VRapport m_repeat{};
};

// The expected colours and shares are counted from the design itself, pixel by pixel, and then
// looked for among the items that the automatic separation makes.
TEST_F(FabricAutoSeparation, EveryFlatAreaGivesAnItemOfItsColourAndShare)
{
    // The flat areas of the example and their shares in per cent.
    std::map<std::array<int, 3>, int> counts;
    for (int32_t y = 0; y < kalidortest::kFabricSize; ++y)
        for (int32_t x = 0; x < kalidortest::kFabricSize; ++x) {
            uint8_t rgb[3];
            kalidortest::FabricPixel(x, y, rgb);
            ++counts[{rgb[0], rgb[1], rgb[2]}];
        }
    // An area counts from more than one twentieth of the image, that is from 13108 of 262144
    // pixels. Each flat quarter has 256 x 192 = 49152 pixels, or 18.75 per cent. A gradient column
    // has only 128, so its colours drop out.
    std::map<std::array<int, 3>, double> areas;
    for (const auto& [colour, n] : counts)
        if (n * 20 > kalidortest::kFabricSize * kalidortest::kFabricSize)
            areas[colour] = 100.0 * n / (kalidortest::kFabricSize * kalidortest::kFabricSize);
    ASSERT_EQ(areas.size(), 4u);

    ChainHistogramRun run(m_ports, &m_controller, m_pixels, kalidortest::kFabricSize,
                          kalidortest::kFabricSize);
    // The reader of this run needs the same repeat as the one in AnalyseFabric, so that the masked
    // histograms and the first analysis see the same tile.
    run.Reader().SetRepeatInfo(m_repeat);
    CSeparation separation(&m_controller);
    AutoSeparationNames names;
    names.autoPrefix = "Auto";
    names.kindNames = {"HSL", "HSB", "CMY", "K", "W", "Chn", "Sep", "Indx", "Med"};
    AutoSeparator separator(&separation, &run, Analyse(), kalidortest::kFabricSize, kalidortest::kFabricSize,
                            names);
    const AutoSeparationOptions defaults;
    ASSERT_EQ(separator.AutoSeparate(defaults.tolerance), 0);
    // More than four is allowed, because the gradient may give items of its own.
    ASSERT_GE(separation.GetCount(), 4);

    // All item names in one line, shown only when a colour is not found.
    std::string made;
    for (int32_t i = 0; i < separation.GetCount(); ++i)
        made += separation.GetSepItem(i)->Name() + "; ";
    for (const auto& [colour, share] : areas) {
        SCOPED_TRACE(::testing::Message()
                     << colour[0] << "," << colour[1] << "," << colour[2] << " in " << made);
        bool found = false;
        for (int32_t i = 0; i < separation.GetCount() && !found; ++i) {
            const CSeparationItem* item = separation.GetSepItem(i);
            uint8_t c[4];
            item->GetColor(c);
            const std::string& name = item->Name();
            // The share is the number after the last space of the name. Without a space, rfind
            // answers npos, adding 1 wraps to 0, and the whole name is parsed; atoi gives 0 for
            // text that does not start with a number.
            const int itemShare = std::atoi(name.substr(name.rfind(' ') + 1).c_str());
            // One item has to match in colour and share together: within 4 in each channel and
            // within 2 points. For a share of 18.75 that accepts the whole numbers 17 to 20.
            found = std::abs(c[0] - colour[0]) <= 4 && std::abs(c[1] - colour[1]) <= 4 &&
                    std::abs(c[2] - colour[2]) <= 4 && std::abs(itemShare - share) <= 2;
        }
        EXPECT_TRUE(found);
    }

    // The rebuild keeps the automatic items and their filters.
    std::map<std::string, uint32_t> before;
    // The names are the keys. Two items of the same name would collapse into one entry, and the
    // count check after the rebuild would fail.
    for (int32_t i = 0; i < separation.GetCount(); ++i)
        before[separation.GetSepItem(i)->Name()] = separation.GetSepItem(i)->GetFilter(0)->GetFilterType();
    separator.RebuildSeparations();
    ASSERT_EQ(separation.GetCount(), int32_t(before.size()));
    for (int32_t i = 0; i < separation.GetCount(); ++i) {
        // Items are fetched anew after the rebuild; no pointer from before it is used again.
        const CSeparationItem* item = separation.GetSepItem(i);
        ASSERT_EQ(item->GetCount(), 1) << item->Name();
        // A name that was not there before would be inserted with type 0 and compared with that.
        EXPECT_EQ(item->GetFilter(0)->GetFilterType(), before[item->Name()]) << item->Name();
    }
}

} // namespace
