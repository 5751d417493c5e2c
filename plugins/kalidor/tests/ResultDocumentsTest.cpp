// The three result documents made in process from the example document, through the
// real helpers: their mode, channels, coloration and repeat resources, their pixels
// against the same chain rendered here, and what a failure while writing leaves.
#include "framework/host/ports/CPILayerPort.h"
#include "framework/separation/CSepFilterMedian.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"
#include "platform/host/doc/Document.h"
#include "platform/host/doc/ImageResourceBlock.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/kalidor/tests/FabricExample.h"
#include "plugins/kalidor/tests/GenerationHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tvrk::host::Document;
using tvrk::host::HostDocument;

// Pixels of the red, green, blue and yellow areas of the example and of its gradient.
struct Probe
{
    int32_t x, y;
};
constexpr Probe kProbes[] = {{100, 100}, {400, 100}, {100, 300}, {400, 300}, {30, 480}, {480, 480}};

std::string Attr(const NColorBaseXML& record, const char* key)
{
    NString value;
    return record.GetString(key, value) ? value.GetStdString() : std::string("<none>");
}

class ResultDocuments : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(
            m_harness.Start([](tvrk::host::Host& host) { return kalidortest::MakeFabricDocument(host); }), 0);
    }

    HostDocument* Find(const std::string& title)
    {
        for (size_t i = 0; i < m_harness.Host().DocumentCount(); ++i)
            if (HostDocument* d = m_harness.Host().DocumentAt(i); d->doc->Title() == title)
                return d;
        return nullptr;
    }
    KalidorGenerationInput Input(const std::string& mode)
    {
        const uint32_t code = mode == "MCol"   ? FourCC("MCol")
                              : mode == "MHyb" ? FourCC("MHyb")
                                               : FourCC("MSep");
        KalidorGenerationInput in = m_harness.Input(code);
        in.text = [this](int32_t key) {
            if (key == m_failAt)
                throw NException("the text cannot be had", m_failure);
            return "text " + std::to_string(key);
        };
        in.errorAlert = [this](int32_t key, int32_t number) { m_alerts.push_back({key, number}); };
        return in;
    }
    // The coloration stored in a document as 'XCM ', parsed back.
    std::unique_ptr<NColorations> Coloration(const Document& doc)
    {
        const auto* r = doc.Resources().Find(FourCC("XCM "), 1);
        if (!r)
            return nullptr;
        const std::vector<uint8_t> bytes = tvrk::host::ImageResourceBlock::PayloadOf(*r);
        auto set = std::make_unique<NColorations>(kSpaceRGB);
        if (set->LoadBuffer(reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size()),
                            NColorations::kLoadAll, nullptr, nullptr, kSpaceRGB) != 0 ||
            set->GetColorationCount() != 1)
            return nullptr;
        return set;
    }
    uint8_t Sample(const CPILayerPort& port, int32_t list, int32_t position, int32_t x, int32_t y)
    {
        return kalidortest::GenerationHarness::Sample(port, list, position, x, y);
    }
    void Render(bool combination, bool coloration, const std::function<void(const CPILayerPort&)>& check)
    {
        ASSERT_EQ(m_harness.Render(combination, coloration, check), 0);
    }
    void ExpectSourceSelectedAlone(size_t documents)
    {
        EXPECT_EQ(m_harness.Host().DocumentCount(), documents);
        ASSERT_NE(m_harness.Host().TargetDocument(), nullptr);
        EXPECT_EQ(m_harness.Host().TargetDocument()->doc->Title(), "fabric.psd");
    }

    // The result document of mode holds, from its channel firstChannel on, the planes a
    // pass over the whole document keeps in list: three enabled items, three colours.
    void ExpectTheSamplesOfAWholePass(const std::string& mode, int32_t size, int32_t firstChannel,
                                      int32_t list)
    {
        HostDocument* made = Find(mode.substr(1, 1) + "-fabric.psd");
        ASSERT_NE(made, nullptr);
        const Document& doc = *made->doc;
        constexpr int32_t planes = 3;
        ASSERT_EQ(int32_t(doc.Channels().size()), firstChannel + planes);
        Render(true, mode == "MCol", [&](const CPILayerPort& port) {
            for (int32_t k = 0; k < planes; ++k) {
                const std::vector<uint8_t> whole =
                    kalidortest::GenerationHarness::Plane(port, list, k, size, size);
                ASSERT_EQ(whole.size(), size_t(size) * size_t(size));
                std::vector<uint8_t> written(whole.size());
                for (int32_t y = 0; y < size; ++y)
                    doc.Channels()[size_t(firstChannel + k)].plane.ReadRow(
                        y, 0, size, written.data() + size_t(y) * size_t(size));
                EXPECT_TRUE(written == whole) << "plane " << k;
            }
        });
    }

    kalidortest::GenerationHarness m_harness;
    std::vector<std::pair<int32_t, int32_t>> m_alerts;
    int32_t m_failAt = 0;
    int32_t m_failure = 0;
};

TEST_F(ResultDocuments, SeparationDocumentHoldsOneChannelPerEnabledItem)
{
    KalidorResultDocuments generation(Input("MSep"));
    generation.GenerateSeparationDocument(false);
    EXPECT_TRUE(m_alerts.empty());
    ExpectSourceSelectedAlone(2);
    HostDocument* made = Find("S-fabric.psd");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(generation.ResultDocumentIndex(), 2);
    const Document& doc = *made->doc;
    EXPECT_EQ(doc.Mode(), Document::kMultichannel);
    EXPECT_EQ(doc.Depth(), 8);
    ASSERT_EQ(doc.Channels().size(), 3u);
    const auto& inks = kalidortest::FabricInks(); // the first three
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(inks[i].name);
        const auto& channel = doc.Channels()[i];
        EXPECT_EQ(channel.name, inks[i].name);
        EXPECT_EQ(channel.opacity, inks[i].opacity);
        EXPECT_EQ(channel.color.space, 0) << "an RGB channel colour";
    }
    // The channels and resources are written in one history state named after the product.
    ASSERT_GE(made->history.StateCount(), 1u);
    EXPECT_EQ(made->history.StateName(made->history.StateCount() - 1), "Cv Kalidor");

    const auto set = Coloration(doc);
    ASSERT_NE(set, nullptr);
    const NColoration& coloration = *set->GetColorationAt(0);
    ASSERT_EQ(coloration.GetItemCount(), 4u);
    EXPECT_EQ(Attr(*coloration.GetItemAt(0), "Method"), "Disable");
    for (int32_t i = 1; i < 4; ++i) {
        EXPECT_EQ(Attr(*coloration.GetItemAt(i), "ChannelName"), inks[size_t(i - 1)].name);
        EXPECT_EQ(Attr(*coloration.GetItemAt(i), "ChannelNo"), std::to_string(i - 1));
        EXPECT_EQ(Attr(*coloration.GetItemAt(i), "Method"), "Multiply");
    }
    EXPECT_NE(doc.Resources().Find(FourCC("VRap"), 1), nullptr) << "the repeat description";

    // Each channel holds its item's plane as the chain renders it.
    Render(true, false, [&](const CPILayerPort& port) {
        for (int32_t k = 0; k < 3; ++k)
            for (const Probe& p : kProbes)
                EXPECT_EQ(doc.Channels()[size_t(k)].plane.Get(p.x, p.y),
                          Sample(port, kChannelListAlpha, k, p.x, p.y))
                    << "item " << k << " at " << p.x << ", " << p.y;
    });
    // Each ink lies on its own area and on no other colour's (255 is no ink).
    for (size_t k = 0; k < 3; ++k)
        for (size_t area = 0; area < 3; ++area) {
            const uint32_t value = doc.Channels()[k].plane.Get(kProbes[area].x, kProbes[area].y);
            if (area == k)
                EXPECT_LT(value, 160u) << inks[k].name << " on its own area";
            else
                EXPECT_EQ(value, 255u) << inks[k].name << " on area " << area;
        }
}

TEST_F(ResultDocuments, HybridCopyKeepsTheColourChannelsAndLosesItsAlphaChannels)
{
    m_harness.Stop();
    ASSERT_EQ(m_harness.Start([](tvrk::host::Host& host) {
        const int32_t id = kalidortest::MakeFabricDocument(host);
        host.FindDocument(id)->doc->AddChannel("Mascara", FourCC("MskA"), tvrk::host::DocColor{}, 50, 0);
        return id;
    }),
              0);
    KalidorResultDocuments generation(Input("MHyb"));
    generation.GenerateSeparationDocument(true);
    EXPECT_TRUE(m_alerts.empty());
    ExpectSourceSelectedAlone(2);
    HostDocument* made = Find("H-fabric.psd");
    ASSERT_NE(made, nullptr);
    const Document& doc = *made->doc;
    const Document& source = *Find("fabric.psd")->doc;
    EXPECT_EQ(doc.Mode(), Document::kRGB);
    std::vector<std::string> names;
    for (const auto& c : doc.Channels())
        names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Red", "Green", "Blue", "Rojo", "Verde", "Azul"}));
    for (size_t c = 0; c < 3; ++c)
        EXPECT_TRUE(doc.Channels()[c].plane.SameSamples(source.Channels()[c].plane))
            << "colour channel " << c;

    const auto set = Coloration(doc);
    ASSERT_NE(set, nullptr);
    const NColoration& coloration = *set->GetColorationAt(0);
    ASSERT_EQ(coloration.GetItemCount(), 4u);
    EXPECT_EQ(Attr(coloration, "CopySource"), "Y");
    for (int32_t i = 1; i < 4; ++i) {
        EXPECT_EQ(Attr(*coloration.GetItemAt(i), "ChannelNo"), std::to_string(i + 2)) << "after R, G and B";
        EXPECT_EQ(Attr(*coloration.GetItemAt(i), "Method"), "Pigment");
    }
    Render(true, false, [&](const CPILayerPort& port) {
        for (int32_t k = 0; k < 3; ++k)
            for (const Probe& p : kProbes)
                EXPECT_EQ(doc.Channels()[size_t(3 + k)].plane.Get(p.x, p.y),
                          Sample(port, kChannelListAlpha, k, p.x, p.y));
    });
}

TEST_F(ResultDocuments, ColorationDocumentIsTheChainsOutput)
{
    KalidorResultDocuments generation(Input("MCol"));
    generation.GenerateColorationDocument();
    EXPECT_TRUE(m_alerts.empty());
    ExpectSourceSelectedAlone(2);
    HostDocument* made = Find("C-fabric.psd");
    ASSERT_NE(made, nullptr);
    const Document& doc = *made->doc;
    EXPECT_EQ(doc.Mode(), Document::kRGB);
    ASSERT_EQ(doc.Channels().size(), 3u);
    ASSERT_NE(Coloration(doc), nullptr);
    Render(true, true, [&](const CPILayerPort& port) {
        for (int32_t c = 0; c < 3; ++c)
            for (const Probe& p : kProbes)
                EXPECT_EQ(doc.Channels()[size_t(c)].plane.Get(p.x, p.y),
                          Sample(port, kChannelListComposite, c, p.x, p.y))
                    << "channel " << c << " at " << p.x << ", " << p.y;
    });
}

// The generation makes its output one row of tiles after the other and drops each row's
// analysis planes, the reader's rows and (for a coloration) the item planes' rows once
// they are read: every result sample is the one a pass over the whole document makes,
// whether the rows divide the document evenly or not, wherever the tile grid starts and
// however far above its row a median's window reads the item planes.
TEST_F(ResultDocuments, RowByRowGenerationGivesTheSamplesOfAWholePass)
{
    using tvrk::host::ChannelPorts;
    struct Case
    {
        const char* mode;
        int32_t size;
        VPoint gridOrigin, gridSize; // a size of 0: the host's own grid
        int32_t firstChannel;        // of the result document's item or colour channels
        int32_t list;                // where the whole pass keeps them
        int32_t medianRadius;        // of a median on the first item, 0: none
    };
    const Case cases[] = {
        {"MSep", 600, {}, {}, 0, kChannelListAlpha, 0}, // two whole rows of tiles and a part
        {"MCol", 600, {}, {}, 0, kChannelListComposite, 0},
        {"MHyb", 600, {100, 40}, {96, 128}, 3, kChannelListAlpha, 0}, // a grid starting inside
        {"MSep", 200, {150, 0}, {64, 64}, 0, kChannelListAlpha, 0},
        {"MCol", 200, {30, 7}, {48, 80}, 0, kChannelListComposite, 0},
        {"MCol", 120, {5, 7}, {16, 32}, 0, kChannelListComposite, 3},
        {"MCol", 120, {0, 0}, {16, 32}, 0, kChannelListComposite, 20}, // past a row of tiles
        {"MSep", 120, {0, 0}, {16, 32}, 0, kChannelListAlpha, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.size) + " grid " +
                     std::to_string(c.gridSize.v));
        m_harness.Stop();
        ChannelPorts::ResetTestControls();
        if (c.gridSize.v > 0)
            ChannelPorts::SetTestTileGrid(c.gridOrigin, c.gridSize);
        const int32_t size = c.size;
        ASSERT_EQ(m_harness.Start(
                      [size](tvrk::host::Host& host) { return kalidortest::MakeFabricDocument(host, size); }),
                  0);
        if (c.medianRadius > 0) {
            // The second item's window over the first item's plane.
            auto* median = static_cast<CSepFilterMedian*>(
                m_harness.Separation().GetSepItem(1)->AddNewFilter(CSepFilterMedian::kType));
            ASSERT_NE(median, nullptr);
            median->SetPlane(0);
            median->SetRadius(c.medianRadius);
        }
        const std::string mode = c.mode;
        KalidorResultDocuments generation(Input(mode));
        if (mode == "MCol")
            generation.GenerateColorationDocument();
        else
            generation.GenerateSeparationDocument(mode == "MHyb");
        EXPECT_TRUE(m_alerts.empty());
        ExpectTheSamplesOfAWholePass(mode, size, c.firstChannel, c.list);
    }
    ChannelPorts::ResetTestControls();
}

// A write that fails after the first plane (or colour channel) was written and gave its
// memory back: one alert, the half-made document closed, the source selected again, and
// the next generation makes every sample again. Each plane's write makes the helper's
// port and then the released plane's storage, the last ports a generation makes: the
// third port from the end of a generation that goes through is the second plane's.
TEST_F(ResultDocuments, AFailureAfterAPlaneWasGivenBackLeavesNoHalfMadeDocument)
{
    using tvrk::host::ChannelPorts;
    constexpr int32_t size = 300;
    for (const std::string mode : {"MSep", "MHyb", "MCol"}) {
        SCOPED_TRACE(mode);
        const auto generate = [&] {
            KalidorResultDocuments generation(Input(mode));
            if (mode == "MCol")
                generation.GenerateColorationDocument();
            else
                generation.GenerateSeparationDocument(mode == "MHyb");
            return generation.Failure();
        };
        const auto restart = [&] {
            m_harness.Stop();
            m_alerts.clear();
            ChannelPorts::ResetTestControls();
            ASSERT_EQ(m_harness.Start(
                          [](tvrk::host::Host& host) { return kalidortest::MakeFabricDocument(host, size); }),
                      0);
        };
        ASSERT_NO_FATAL_FAILURE(restart());
        ASSERT_EQ(generate(), 0);
        const int made = ChannelPorts::CallCount("New");
        ASSERT_NO_FATAL_FAILURE(restart());
        ChannelPorts::FailCall("New", made - 3, -108);
        EXPECT_EQ(generate(), -108);
        const int32_t alertKey = mode == "MCol" ? KalidorResultDocuments::kAlertColoration
                                                : KalidorResultDocuments::kAlertSeparation;
        EXPECT_EQ(m_alerts, (std::vector<std::pair<int32_t, int32_t>>{{alertKey, -108}}));
        ExpectSourceSelectedAlone(1);

        m_alerts.clear();
        EXPECT_EQ(generate(), 0);
        EXPECT_TRUE(m_alerts.empty());
        ExpectTheSamplesOfAWholePass(mode, size, mode == "MHyb" ? 3 : 0,
                                     mode == "MCol" ? kChannelListComposite : kChannelListAlpha);
    }
    ChannelPorts::ResetTestControls();
}

TEST_F(ResultDocuments, NoEnabledItemGivesOneDefaultChannelAndTheBackgroundItem)
{
    for (int32_t i = 0; i < m_harness.Separation().GetCount(); ++i)
        m_harness.Separation().GetSepItem(i)->SetEnabled(false);
    KalidorResultDocuments generation(Input("MSep"));
    generation.GenerateSeparationDocument(false);
    EXPECT_TRUE(m_alerts.empty());
    HostDocument* made = Find("S-fabric.psd");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->doc->Mode(), Document::kMultichannel);
    EXPECT_EQ(made->doc->Channels().size(), 1u);
    const auto set = Coloration(*made->doc);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetColorationAt(0)->GetItemCount(), 1u);
}

// A failure while the result document is written: one alert with its number (none for
// a pass the user stopped), the half-made document closed, the source selected again,
// and the generation ends normally. An earlier result of the same title stays as it is.
TEST_F(ResultDocuments, FailureWhileWritingClosesTheHalfMadeDocument)
{
    KalidorResultDocuments made(Input("MSep"));
    made.GenerateSeparationDocument(false);
    ASSERT_NE(Find("S-fabric.psd"), nullptr);
    EXPECT_EQ(made.Failure(), 0);
    const Document& earlier = *Find("S-fabric.psd")->doc;
    struct Case
    {
        const char* mode;
        int32_t failAt;
        int32_t failure;
        int32_t alertKey; // 0: no alert
    };
    const Case cases[] = {
        {"MSep", KalidorResultDocuments::kTextChannel, -36, KalidorResultDocuments::kAlertSeparation},
        {"MHyb", KalidorResultDocuments::kTextWriting, -108, KalidorResultDocuments::kAlertSeparation},
        {"MCol", KalidorResultDocuments::kTextWriting, -36, KalidorResultDocuments::kAlertColoration},
        {"MCol", KalidorResultDocuments::kTextColorationName, int32_t(FourCC("Parm")),
         KalidorResultDocuments::kAlertColoration},
        {"MSep", KalidorResultDocuments::kTextWriting, KalidorResultDocuments::kStoppedByUser, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " failing at " + std::to_string(c.failAt));
        m_alerts.clear();
        m_failAt = c.failAt;
        m_failure = c.failure;
        KalidorResultDocuments generation(Input(c.mode));
        std::vector<std::string> reasons;
        {
            const tvrk::BoundaryListener listener([&](const std::string& text) { reasons.push_back(text); });
            if (std::string(c.mode) == "MCol")
                generation.GenerateColorationDocument();
            else
                generation.GenerateSeparationDocument(std::string(c.mode) == "MHyb");
        }
        // Why the write failed is logged once, where it was caught.
        EXPECT_EQ(reasons,
                  std::vector<std::string>{"result documents: NException:the text cannot be had Code:" +
                                           std::to_string(c.failure)});
        EXPECT_EQ(generation.WriteResult(), c.failure);
        EXPECT_EQ(generation.ResultDocumentIndex(), 0);
        // The caller learns what failed, and whether it was shown already.
        EXPECT_EQ(generation.Failure(), c.failure);
        EXPECT_EQ(generation.FailureShown(), c.alertKey != 0);
        if (c.alertKey)
            EXPECT_EQ(m_alerts, (std::vector<std::pair<int32_t, int32_t>>{{c.alertKey, c.failure}}));
        else
            EXPECT_TRUE(m_alerts.empty());
        ExpectSourceSelectedAlone(2);
        EXPECT_EQ(earlier.Channels().size(), 3u);
        EXPECT_EQ(earlier.Channels()[0].name, "Rojo");
    }
}

// The wrap offsets of the document's repeat description are what the file holds: one that
// would move the channels' repeat area past 32-bit coordinates refuses the document with
// one alert instead of computing the area.
TEST_F(ResultDocuments, AWrapBeyondReachRefusesTheSeparationDocument)
{
    const struct
    {
        int32_t down, right;
    } cases[] = {{INT32_MAX, 0}, {0, INT32_MAX - 100}, {0, INT32_MIN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.down) + ", " + std::to_string(c.right));
        m_alerts.clear();
        KalidorGenerationInput in = Input("MSep");
        in.repeatInfo.originV = c.down;
        in.repeatInfo.originH = c.right;
        KalidorResultDocuments generation(in);
        generation.GenerateSeparationDocument(false);
        EXPECT_EQ(generation.WriteResult(), psapi::kPSParamErr);
        EXPECT_EQ(generation.Failure(), psapi::kPSParamErr);
        EXPECT_EQ(m_alerts, (std::vector<std::pair<int32_t, int32_t>>{
                                {KalidorResultDocuments::kAlertSeparation, psapi::kPSParamErr}}));
        EXPECT_EQ(generation.ResultDocumentIndex(), 0);
        ExpectSourceSelectedAlone(1);
    }
}

} // namespace
