/*
 * Pins down the plan that NColorationFilter::Setup derives from a coloration for colour output
 * without an ink scheme. The tests build items through the fixtures, put curves or a host callback
 * in place first, since Setup reads them, and then check the status and the getters. They follow
 * Setup's decisions in turn: output type, mixing space and depth, item order, tables, curves, and
 * the source and result conversions. The last two cover copies, which either share the prepared
 * channel filters and transforms or hold duplicates, on one thread and on several.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "framework/colorfilters/NColorationFilter.h"
#include "framework/colorfilters/tests/ColorationFixtures.h"
#include "libs/color/ColorCMM.h"
#include "libs/color/NColorCurve.h"
#include "platform/cmm/jovCMM.h"

using namespace colorationtest;

namespace {

constexpr int32_t kAll = 0x7;

// A host that answers no question; the coloration keeps it as its callback.
int HostCallbackStub(int, void*, void*)
{
    return -1;
}

std::vector<int32_t> Channels(const NColorationFilter& filter)
{
    std::vector<int32_t> channels;
    for (const auto& f : filter.GetChannelFilters())
        channels.push_back(f->GetChannelNo());
    return channels;
}

// A coloration of three RGB items: light yellow on 0, dark blue on 1, mid red on 2.
std::unique_ptr<NColoration> ThreeItems(const Attributes& attributes = {})
{
    auto coloration = Coloration(kSpaceRGB, attributes);
    coloration->AddItem(Item(0, "Multiply", {250, 240, 120}), false);
    coloration->AddItem(Item(1, "Multiply", {20, 30, 110}), false);
    coloration->AddItem(Item(2, "Add", {200, 40, 40}), false);
    return coloration;
}

// The points sit in the element itself, so no resolver is needed. They run from 0 to 255 on both
// axes; Setup stretches them to a table of 65,536 entries.
NColorCurve CurveOf(const std::string& element)
{
    NColorCurve curve;
    curve.SetXMLWithResolver(ParseXML(element), nullptr, nullptr);
    return curve;
}

} // namespace

TEST(NColorationFilter, NewFilterHoldsTheResetValues)
{
    const NColorationFilter filter;
    // 0xFFFF is not an output type that enables anything, and -1 marks an operation not yet
    // chosen, so a filter that was never set up can be told from a ready one.
    EXPECT_EQ(filter.GetOutputType(), 0xFFFF);
    EXPECT_EQ(filter.GetFlags(), 0);
    EXPECT_EQ(filter.GetChannelFilterCount(), 0);
    EXPECT_EQ(filter.GetBaseOpCode(), -1);
    EXPECT_EQ(filter.GetFinishOpCode(), -1);
    EXPECT_EQ(filter.GetBackgroundOpCode(), -1);
    EXPECT_EQ(filter.GetMaxInk(), 255);
    EXPECT_EQ(filter.GetSupportDensity(), 255);
    EXPECT_EQ(filter.GetDarkPredominance(), 255);
    EXPECT_EQ(filter.GetSourceFormat(), 8);
    EXPECT_EQ(filter.GetWorkFormat(), 8);
    EXPECT_EQ(filter.GetResultFormatIn(), 8);
    EXPECT_EQ(filter.GetInkEngineIndex(0), -1);
    // Index 31 is the last of the 32 inks the filter accepts; -1 means that the ink has no engine
    // position.
    EXPECT_EQ(filter.GetInkEngineIndex(31), -1);
    EXPECT_TRUE(filter.GetOpsOwned());
}

TEST(NColorationFilter, OutputTypesEnableTheirParts)
{
    struct Row
    {
        int32_t type;
        int32_t flags;
        int16_t channels;
    };
    // Types 1, 3 and 4 give 3, 3 and 4 channels. The two higher ones give their number less 5: 10
    // gives 5 and 17 gives 12. Types 5 and 18 enable nothing.
    const Row rows[] = {{1, 0x1, 3}, {3, 0x1, 3}, {4, 0x1, 4}, {10, 0x1, 5}, {17, 0x1, 12},
                        {2, 0, 0},   {0, 0, 0},   {5, 0, 0},   {18, 0, 0},   {0xFFFF, 0, 0}};
    for (const Row& row : rows) {
        auto coloration = ThreeItems();
        NColorationFilter filter;
        // Only the quality bits of the request are kept as flags.
        const int32_t status = filter.Setup(*coloration, nullptr, row.type, 8, 0, 0x20000);
        if (row.flags == 0) {
            // An output type that enables nothing is not an error: the status is 0 and the quality
            // bits are kept, but the base operation stays at -1. A caller has to look at the flags
            // as well as the status to know whether there is a plan.
            EXPECT_EQ(status, 0) << row.type;
            EXPECT_EQ(filter.GetFlags(), 0x20000) << row.type;
            EXPECT_EQ(filter.GetChannelFilterCount(), 0) << row.type;
            EXPECT_EQ(filter.GetOutputChannels(), 0) << row.type;
            EXPECT_EQ(filter.GetBaseOpCode(), -1) << row.type;
        } else {
            EXPECT_EQ(filter.GetFlags(), 0x20000 | row.flags) << row.type;
            EXPECT_EQ(filter.GetOutputChannels(), row.channels) << row.type;
            EXPECT_EQ(filter.GetChannelFilterCount(), 0) << "colour path not requested";
        }
        EXPECT_EQ(filter.GetOutputType(), row.type);
    }
}

TEST(NColorationFilter, PreparesTheColourPathOfAnRGBColoration)
{
    auto coloration = ThreeItems({{"MaxInk", "200"}, {"SupportDensity", "128"}, {"DarkPredominance", "60"}});
    NColorationFilter filter;
    ASSERT_EQ(filter.Setup(*coloration, nullptr, 1, 8, 0, kAll), 0);
    EXPECT_EQ(filter.GetFlags(), 0x1);
    EXPECT_EQ(Channels(filter), (std::vector<int32_t>{0, 1, 2})) << "no SortMethod keeps the item order";
    // Without a SimulationType the filter mixes in the coloration's own space at the requested
    // depth. For RGB that selects base operation 1 at depth 8 and 7 at depth 16.
    EXPECT_EQ(filter.GetWorkDepth(), 8);
    EXPECT_EQ(filter.GetWorkSpace(), kSpaceRGB);
    EXPECT_EQ(filter.GetWorkChannels(), 3);
    EXPECT_EQ(filter.GetBaseOpCode(), 1);
    EXPECT_EQ(filter.GetFinishOpCode(), 0);
    EXPECT_EQ(filter.GetBackgroundOpCode(), 0);
    EXPECT_EQ(filter.GetMaxInk(), 200);
    EXPECT_EQ(filter.GetSupportDensity(), 128);
    EXPECT_EQ(filter.GetDarkPredominance(), 60);
    EXPECT_EQ(filter.GetCurveMap(), nullptr);
    for (const auto& channel : filter.GetChannelFilters()) {
        EXPECT_EQ(channel->GetTableDepth(), 8);
        EXPECT_EQ(channel->GetTableSpace(), kSpaceRGB);
        EXPECT_EQ(channel->GetTableChannels(), 3);
        // 256 levels of 3 one-byte channels make 768 bytes. At depth 16 the table grows to 65536 *
        // 3 * 2 = 393,216 bytes for each item.
        EXPECT_EQ(channel->GetTableSize(), 256 * 3);
        EXPECT_EQ(channel->GetKernelTable(), channel->GetTable());
        EXPECT_EQ(channel->GetCurveLut(), nullptr) << "no curve anywhere: samples pass unchanged";
        EXPECT_EQ(channel->GetReadCode8(), 0);
        EXPECT_EQ(channel->GetReadCode16(), 2);
        // The last level is paper.
        const uint8_t* table = static_cast<const uint8_t*>(channel->GetTable());
        EXPECT_EQ(table[255 * 3], 255);
        EXPECT_EQ(table[255 * 3 + 2], 255);
    }
    EXPECT_EQ(filter.GetChannelFilters()[0]->GetMethodCode(), 3);
    EXPECT_EQ(filter.GetChannelFilters()[2]->GetMethodCode(), 4);

    // Depth 16: 65,536-level tables, the limits scaled by 257.
    auto deep = ThreeItems({{"MaxInk", "2295"}});
    NColorationFilter filter16;
    ASSERT_EQ(filter16.Setup(*deep, nullptr, 1, 16, 0, kAll), 0);
    // MaxInk may exceed one full ink: 2295 is 9 * 255 and scales to 2295 * 257 = 589815. That is
    // far beyond 16 bits, so the limit needs a wider type than the samples.
    EXPECT_EQ(filter16.GetMaxInk(), 589815);
    EXPECT_EQ(filter16.GetSupportDensity(), 255 * 257);
    EXPECT_EQ(filter16.GetBaseOpCode(), 7);
    for (const auto& channel : filter16.GetChannelFilters()) {
        EXPECT_EQ(channel->GetTableSize(), 65536 * 3 * 2);
        EXPECT_EQ(channel->GetFullValue(), 65535);
        EXPECT_EQ(channel->GetInkCode16(), 8);
        EXPECT_EQ(static_cast<const uint16_t*>(channel->GetTable())[65535 * 3 + 1], 65535);
    }
}

TEST(NColorationFilter, SimulationTypes)
{
    struct Row
    {
        const char* type;
        int32_t mode;
        int32_t productionMode;
        bool darken;
        int32_t darkPredominance;
        int32_t order;
        int32_t finish;
    };
    // Names match without regard to case, and an unknown one behaves like "Methods".
    // "ProductionDarken" differs from "Production" only in the darken flag. "ProductionPigment"
    // gets sort order 1, light to dark, without a SortMethod.
    const Row rows[] = {
        {"Methods", 0, 0, false, 255, 0, 0},           {"Production", 1, 1, false, 102, 0, 2},
        {"production", 1, 1, false, 102, 0, 2},        {"ProductionDarken", 1, 1, true, 102, 0, 2},
        {"ProductionPigment", 2, 2, false, 255, 1, 6}, {"Something", 0, 0, false, 255, 0, 0},
    };
    for (const Row& row : rows) {
        // 255 is also the default, and Production treats it as not set: it becomes 102 even though
        // the attribute is present. Another value, such as the 80 below, survives.
        auto coloration = ThreeItems({{"SimulationType", row.type}, {"DarkPredominance", "255"}});
        NColorationFilter filter;
        ASSERT_EQ(filter.Setup(*coloration, nullptr, 1, 8, 0, kAll), 0) << row.type;
        EXPECT_EQ(filter.GetSimulationMode(), row.mode) << row.type;
        EXPECT_EQ(filter.GetProductionMode(), row.productionMode) << row.type;
        EXPECT_EQ(filter.GetProductionDarken(), row.darken) << row.type;
        EXPECT_EQ(filter.GetDarkPredominance(), row.darkPredominance) << row.type;
        EXPECT_EQ(filter.GetSortOrder(), row.order) << row.type;
        EXPECT_EQ(filter.GetFinishOpCode(), row.finish) << row.type;
    }
    // A dark predominance the coloration sets stays in Production.
    auto set = ThreeItems({{"SimulationType", "Production"}, {"DarkPredominance", "80"}});
    NColorationFilter filter;
    ASSERT_EQ(filter.Setup(*set, nullptr, 1, 8, 0, kAll), 0);
    EXPECT_EQ(filter.GetDarkPredominance(), 80);
}

// Items 2 and 4 have the same colour and stay 2 before 4 in both directions, so equal keys keep
// the item order. Pigment item 3 is nearly white yet comes last either way. Light2Dark therefore
// gives yellow 0, reds 2 and 4, blue 1, then 3. ProductionPigment sorts light to dark even when
// SortMethod asks for the reverse.
TEST(NColorationFilter, SortsLightToDarkOrDarkToLightWithPigmentLast)
{
    struct Row
    {
        Attributes attributes;
        std::vector<int32_t> order;
    };
    // Lightness: channel 0 light yellow, 1 dark blue, 2 mid red, 3 pigment (light), 4 equal to 2.
    const Row rows[] = {
        {{}, {0, 1, 2, 3, 4}},
        {{{"SortMethod", "Light2Dark"}}, {0, 2, 4, 1, 3}},
        {{{"SortMethod", "light2dark"}}, {0, 2, 4, 1, 3}},
        {{{"SortMethod", "Dark2Light"}}, {1, 2, 4, 0, 3}},
        {{{"SortMethod", "DARK2LIGHT"}}, {1, 2, 4, 0, 3}},
        {{{"SortMethod", "Random"}}, {0, 1, 2, 3, 4}},
        {{{"SimulationType", "ProductionPigment"}}, {0, 2, 4, 1, 3}},
        {{{"SimulationType", "ProductionPigment"}, {"SortMethod", "Dark2Light"}}, {0, 2, 4, 1, 3}},
    };
    for (const Row& row : rows) {
        auto coloration = Coloration(kSpaceRGB, row.attributes);
        coloration->AddItem(Item(0, "Multiply", {250, 240, 120}), false);
        coloration->AddItem(Item(1, "Multiply", {20, 30, 110}), false);
        coloration->AddItem(Item(2, "Multiply", {200, 40, 40}), false);
        coloration->AddItem(Item(3, "Pigment", {255, 255, 250}), false);
        coloration->AddItem(Item(4, "Add", {200, 40, 40}), false);
        NColorationFilter filter;
        ASSERT_EQ(filter.Setup(*coloration, nullptr, 1, 8, 0, kAll), 0);
        EXPECT_EQ(Channels(filter), row.order) << (row.attributes.empty() ? "" : row.attributes[0].second);
    }

    // The key: lightness and chroma of the full-ink colour in 8-bit units.
    auto coloration = Coloration(kSpaceRGB);
    coloration->AddItem(Item(0, "Multiply", {0, 0, 0}), false);
    coloration->AddItem(Item(1, "Multiply", {255, 255, 255}), false);
    NColorationFilter filter;
    ASSERT_EQ(filter.Setup(*coloration, nullptr, 1, 8, 0, kAll), 0);
    // No SortMethod is set, so index 0 is the black item and index 1 the white one. Lightness runs
    // from 0 to 255, not 0 to 100, and the tolerances absorb the colour conversion.
    EXPECT_NEAR(filter.GetChannelFilters()[0]->GetMixState().lightness, 0, 1);
    EXPECT_NEAR(filter.GetChannelFilters()[1]->GetMixState().lightness, 255, 1);
    EXPECT_NEAR(filter.GetChannelFilters()[1]->GetMixState().chroma, 0, 2);
}

TEST(NColorationFilter, ChannelFiltersFollowTheItems)
{
    auto coloration = Coloration(kSpaceRGB);
    coloration->AddItem(Item(0, "Normal", {100, 50, 25}), false);
    coloration->AddItem(Item(1, "Unknown", {100, 50, 25}), false);
    coloration->AddItem(Item(2, "Multiply", {100, 50, 25}, {{"Visible", "N"}}), false);
    coloration->AddItem(Item(3, "Texture", {100, 50, 25}), false);
    coloration->AddItem(Item(4, "Disable", {100, 50, 25}), false);
    coloration->AddItem(Item(5, "Pigment", {100, 50, 25}, {{"Transparency", "128"}}), false);
    coloration->AddItem(Item(6, "Multiply", {100, 50, 25}, {{"Transparency", "128"}}), false);
    NColorationFilter filter;
    ASSERT_EQ(filter.Setup(*coloration, nullptr, 1, 8, 0, kAll), 0);
    // Items 1, 2 and 4 are gone: an unknown method, an invisible item and "Disable" produce
    // neither a filter nor an error. Channel numbers keep their gaps, so an index in the list is
    // not a channel number.
    ASSERT_EQ(Channels(filter), (std::vector<int32_t>{0, 3, 5, 6}));
    const auto& normal = *filter.GetChannelFilters()[0];
    EXPECT_EQ(normal.GetMethodKind(), 3);
    EXPECT_EQ(normal.GetMethodCode(), 3);
    const auto& texture = *filter.GetChannelFilters()[1];
    EXPECT_EQ(texture.GetMethodKind(), 6);
    // A Texture filter has no colour table but still gets its read, method and ink codes. A null
    // table is thus a valid state here and not a sign of a failed set-up.
    EXPECT_EQ(texture.GetTable(), nullptr);
    EXPECT_EQ(texture.GetKernelTable(), nullptr);
    EXPECT_EQ(texture.GetMethodCode(), 0);
    EXPECT_EQ(texture.GetReadCode8(), 0);
    EXPECT_EQ(texture.GetReadCode16(), 2);
    EXPECT_EQ(texture.GetInkCode8(), 1);
    EXPECT_EQ(texture.GetInkCode16(), 6);
    // Opacity is not baked into a Pigment table; it is into the others.
    const auto& pigment = *filter.GetChannelFilters()[2];
    const auto& multiply = *filter.GetChannelFilters()[3];
    EXPECT_NEAR(pigment.GetOpacity(), 128 / 255.0, 1e-12);
    const uint8_t* full = static_cast<const uint8_t*>(pigment.GetTable());
    const uint8_t* faded = static_cast<const uint8_t*>(multiply.GetTable());
    EXPECT_NEAR(full[0], 100, 2);
    EXPECT_NEAR(full[1], 50, 2);
    // The margin of 40 asks only for a clearly lighter colour, not an exact blend. At opacity 128
    // / 255, about 0.5, a plain mix of 100 with white would give about 177, well over the 140
    // needed.
    EXPECT_GT(faded[0], full[0] + 40);
    EXPECT_GT(faded[2], full[2] + 40);
}

TEST(NColorationFilter, CurvesOfTheColorationAndItems)
{
    const NColorCurve halve = CurveOf("<Curve>0,0;255,128</Curve>");
    ASSERT_TRUE(halve.HasCurves());
    auto coloration = ThreeItems();
    coloration->SetCurve(halve);
    auto* own = Item(3, "Multiply", {10, 10, 10});
    // This inverted curve sends 0 to 255, hence the 65535 expected in entry 0 of the item's own
    // table.
    own->SetCurve(CurveOf("<Curve>0,255;255,0</Curve>"));
    coloration->AddItem(own, false);
    auto* off = Item(4, "Multiply", {10, 10, 10});
    off->SetCurve(CurveOf("<Curve Active=\"N\">0,255;255,0</Curve>"));
    coloration->AddItem(off, false);

    NColorationFilter filter;
    ASSERT_EQ(filter.Setup(*coloration, nullptr, 1, 8, 0, kAll), 0);
    ASSERT_NE(filter.GetCurveMap(), nullptr);
    const int32_t* shared = filter.GetCurveMap()->GetInt32();
    EXPECT_EQ(shared[0], 0);
    // The curve maps 255 to 128, and 128 * 257 = 32896 at the last of the 65,536 entries.
    EXPECT_NEAR(shared[65535], 32896, 300);
    ASSERT_EQ(filter.GetChannelFilterCount(), 5);
    // Filters without an active curve of their own point into the table made from the coloration's
    // curve and do not copy it, so that table has to live as long as they do. Having a curve also
    // moves the 8-bit read code from 0 to 1.
    EXPECT_EQ(filter.GetChannelFilters()[0]->GetCurveLut(), shared);
    EXPECT_EQ(filter.GetChannelFilters()[0]->GetReadCode8(), 1);
    EXPECT_EQ(filter.GetChannelFilters()[0]->GetInkCode16(), 3);
    const auto& item = *filter.GetChannelFilters()[3];
    EXPECT_TRUE(item.OwnsCurve());
    EXPECT_EQ(item.GetCurveLut()[0], 65535);
    EXPECT_EQ(filter.GetChannelFilters()[4]->GetCurveLut(), shared) << "an inactive item curve";

    // A curve the table cannot be made from.
    auto broken = ThreeItems();
    broken->SetCurve(CurveOf("<Curve index=\"5\">0,0;255,128</Curve>"));
    NColorationFilter refused;
    EXPECT_EQ(refused.Setup(*broken, nullptr, 1, 8, 0, kAll), -400);
    // The coloration's curve is made before the channel filters, so its failure leaves none
    // behind.
    EXPECT_EQ(refused.GetChannelFilterCount(), 0);
    auto brokenItem = ThreeItems();
    auto* bad = Item(3, "Multiply", {10, 10, 10});
    bad->SetCurve(CurveOf("<Curve index=\"2\">0,0;255,128</Curve>"));
    brokenItem->AddItem(bad, false);
    // The same filter may be set up again after a failure. The bad curve is on the fourth item, so
    // three filters exist by the time it fails, and a caller must not take a non-zero count for
    // success.
    EXPECT_EQ(refused.Setup(*brokenItem, nullptr, 1, 8, 0, kAll), -400);
    EXPECT_EQ(refused.GetChannelFilterCount(), 3) << "filters built before the failure stay";
}

TEST(NColorationFilter, ExtraItemWhenNothingMixes)
{
    auto coloration = Coloration(kSpaceRGB);
    // The only item is invisible, so no filter would remain. Setup then supplies one itself,
    // numbered -2 and reading source channel 0.
    coloration->AddItem(Item(0, "Multiply", {10, 20, 30}, {{"Visible", "N"}}), false);
    NColorationFilter filter;
    ASSERT_EQ(filter.Setup(*coloration, nullptr, 1, 8, 0, kAll), 0);
    ASSERT_EQ(filter.GetChannelFilterCount(), 1);
    EXPECT_EQ(filter.GetChannelFilters()[0]->GetChannelNo(), -2);
    EXPECT_EQ(filter.GetChannelFilters()[0]->GetSourceChannel(), 0);
    EXPECT_EQ(filter.GetChannelFilters()[0]->GetInkCode8(), 2);
    EXPECT_EQ(filter.GetBackgroundOpCode(), 0);

    // With a copy source no extra item is made.
    auto copying = Coloration(kSpaceRGB, {{"CopySource", "Y"}});
    NColorationFilter copy;
    // There is no item at all here, and an empty filter list is still accepted. Base operation 4
    // takes the place of the 1 that 8-bit RGB gets without a copy source.
    ASSERT_EQ(copy.Setup(*copying, nullptr, 1, 8, 0, kAll), 0);
    EXPECT_EQ(copy.GetChannelFilterCount(), 0);
    EXPECT_EQ(copy.GetBaseOpCode(), 4);

    // A Pigment or Corrosion extra item selects the background operation.
    for (const auto& [method, background] : {std::pair{"Pigment", 1}, std::pair{"Corrosion", 2}}) {
        auto withExtra = ThreeItems();
        withExtra->AddItem(Item(-2, method, {90, 90, 200}), false);
        NColorationFilter f;
        ASSERT_EQ(f.Setup(*withExtra, nullptr, 1, 8, 0, kAll), 0);
        EXPECT_EQ(f.GetBackgroundOpCode(), background) << method;
        // The method is a plain character pointer, so it is wrapped in std::string to compare the
        // text and not the addresses.
        EXPECT_EQ(f.GetExtraMethodKind(), std::string(method) == "Pigment" ? 4 : 5);
        // The extra item's filter stands at the end of the list, after the three ordinary ones.
        // Its method code is 1 for both methods; the difference between them shows in the
        // background operation and the extra method kind.
        const auto& extra = *f.GetChannelFilters().back();
        EXPECT_EQ(extra.GetChannelNo(), -2);
        EXPECT_EQ(extra.GetMethodCode(), 1);
        EXPECT_EQ(extra.GetInkCode8(), 4);
        EXPECT_EQ(extra.GetInkCode16(), 9);
    }
}

TEST(NColorationFilter, CopySourceDecisions)
{
    struct Row
    {
        int32_t space;
        const char* useSourceProfile;
        bool callback;
        int16_t depth;
        int32_t flag;
        int32_t sourceFormat;
    };
    // In these rows flag 0x40 needs UseSourceProfile "Y", in either case, and no host callback;
    // otherwise 0x20 is set. A source format is recorded only for Lab with 0x40: 26 at depth 8 and
    // 29 at depth 16. The others get 0, not the reset value 8.
    const Row rows[] = {
        {kSpaceRGB, "Y", false, 8, 0x40, 0},   {kSpaceRGB, "Y", true, 8, 0x20, 0},
        {kSpaceRGB, "N", false, 8, 0x20, 0},   {kSpaceLab, "Y", false, 8, 0x40, 26},
        {kSpaceLab, "y", false, 16, 0x40, 29}, {kSpaceLab, "Y", true, 16, 0x20, 0},
    };
    for (const Row& row : rows) {
        auto coloration =
            Coloration(row.space, {{"CopySource", "Y"}, {"UseSourceProfile", row.useSourceProfile}});
        coloration->AddItem(Item(0, "Multiply", {10, 20, 30}), false);
        // The callback has to be in place before Setup, whose choice between 0x20 and 0x40 depends
        // on it. The assertion that follows catches a fixture that did not keep it.
        if (row.callback)
            coloration->ResolveWithHost(HostCallbackStub, nullptr);
        ASSERT_EQ(coloration->GetHostCallback() != nullptr, row.callback) << "fixture";
        NColorationFilter filter;
        // The space constant doubles as the output type, so output and coloration agree. The 5 is
        // the CMM option, expected back unchanged below.
        ASSERT_EQ(filter.Setup(*coloration, nullptr, row.space, row.depth, 5, kAll), 0);
        EXPECT_EQ(filter.GetFlags() & 0x60, row.flag) << row.space << row.useSourceProfile << row.callback;
        EXPECT_EQ(filter.GetSourceFormat(), row.sourceFormat) << row.space << row.depth;
        EXPECT_TRUE(filter.GetCopySource());
        EXPECT_EQ(filter.GetConvertedDepth(), row.depth);
        EXPECT_EQ(filter.GetWorkColorChannels(), 3);
        EXPECT_EQ(filter.GetWorkFormat(), FormatOfSpace(row.space, row.depth));
        EXPECT_EQ(filter.GetCmmOption(), 5);
        EXPECT_EQ(filter.GetSourceTransform(), nullptr);
        EXPECT_EQ(filter.GetHostCallback() != nullptr, row.callback);
    }
}

TEST(NColorationFilter, ResultConversionOfTheSimulationModes)
{
    // Production with a Lab coloration mixes in RGB and converts back.
    for (const int16_t depth : {int16_t{8}, int16_t{16}}) {
        auto lab = Coloration(kSpaceLab, {{"SimulationType", "Production"}});
        lab->AddItem(Item(0, "Multiply", {10, 20, 30}), false);
        NColorationFilter filter;
        ASSERT_EQ(filter.Setup(*lab, nullptr, 3, depth, 0, kAll), 0);
        // Flag 0x10 says that the mixed result still needs a conversion; it goes with a non-null
        // result transform and its in and out formats.
        EXPECT_EQ(filter.GetFlags() & 0x10, 0x10);
        EXPECT_NE(filter.GetResultTransform(), nullptr);
        EXPECT_EQ(filter.GetMixSpace(), kSpaceRGB);
        EXPECT_EQ(filter.GetWorkSpace(), kSpaceRGB);
        EXPECT_EQ(filter.GetResultFormatIn(), depth == 8 ? 8 : 9);
        // 16-bit Lab is format 27 on the result side but 29 as a copy source, so the two cannot be
        // interchanged.
        EXPECT_EQ(filter.GetResultFormatOut(), depth == 8 ? 26 : 27);
        EXPECT_EQ(filter.GetResultInDepth(), depth);
        EXPECT_EQ(filter.GetResultOutDepth(), depth);
        EXPECT_EQ(filter.GetResultOutChannels(), 3);
        EXPECT_EQ(filter.GetChannelFilters()[0]->GetTableSpace(), kSpaceRGB);
        // The mixing space picks the operation, so a Lab coloration gets the same base codes, 1
        // and 7, as an RGB one.
        EXPECT_EQ(filter.GetBaseOpCode(), depth == 8 ? 1 : 7);
        EXPECT_EQ(filter.GetFinishOpCode(), depth == 8 ? 2 : 11);
    }
    // What the result transform is made from: ProPhoto RGB into the coloration's Lab
    // profile, absolute colorimetric (intent 3). Transforms made from the same profiles,
    // intents and option have the same checksum, so one made here from those pins them;
    // a wrong intent or source profile gives another checksum.
    {
        auto lab = Coloration(kSpaceLab, {{"SimulationType", "Production"}});
        lab->AddItem(Item(0, "Multiply", {10, 20, 30}), false);
        NColorationFilter filter;
        ASSERT_EQ(filter.Setup(*lab, nullptr, 3, 8, 0, kAll), 0);
        ASSERT_NE(filter.GetResultTransform(), nullptr);
        // OwnedProfile holds the target across all calls of the lambda below. The lambda closes
        // only what it opens itself: the source profile and the transform.
        colorcmm::OwnedProfile target(lab->GetProfile().GetHandle(true));
        const auto made = [&](const char* source, int intent) {
            jovCMMProfile from = jovCMM_LoadProfileFromFile(source);
            const jovCMMProfile chain[2] = {from, target.Get()};
            jovCMMTransform transform =
                jovCMM_CreateProfileColorTransEx(chain, &intent, 2, 0, 0.0, filter.GetCmmOption());
            const uint32_t checksum = jovCMM_ChecksumTransform(transform);
            jovCMM_CloseTransform(&transform, nullptr);
            jovCMM_CloseProfile(&from);
            return checksum;
        };
        const uint32_t result = jovCMM_ChecksumTransform(filter.GetResultTransform());
        EXPECT_EQ(result, made("@ProPhotoRGB", 3));
        // The inequalities give the equality above its weight: if the checksum ignored the intent
        // or the source profile, that equality would hold for a wrong transform too.
        EXPECT_NE(result, made("@ProPhotoRGB", 0)) << "the intent is pinned";
        EXPECT_NE(result, made("@ProPhotoRGB", 1));
        EXPECT_NE(result, made("@sRGB", 3)) << "the mixing profile is pinned";
    }
    // Production with RGB: no conversion.
    auto rgb = ThreeItems({{"SimulationType", "Production"}});
    NColorationFilter plain;
    ASSERT_EQ(plain.Setup(*rgb, nullptr, 1, 8, 0, kAll), 0);
    // The coloration is already in the mixing space, so the transform stays null. Code that
    // converts the result has to go by the flag first.
    EXPECT_EQ(plain.GetFlags() & 0x10, 0);
    EXPECT_EQ(plain.GetResultTransform(), nullptr);

    // Abstract mixes in XYZ floating point for RGB and Lab colorations.
    for (const int32_t space : {kSpaceRGB, kSpaceLab}) {
        for (const int16_t depth : {int16_t{8}, int16_t{16}}) {
            auto coloration = Coloration(space, {{"SimulationType", "Abstract"}, {"MaxInk", "100"}});
            coloration->AddItem(Item(0, "Multiply", {10, 20, 30}), false);
            coloration->AddItem(Item(1, "Add", {200, 200, 30}), false);
            NColorationFilter filter;
            ASSERT_EQ(filter.Setup(*coloration, nullptr, space, depth, 0, kAll), 0) << space;
            EXPECT_EQ(filter.GetWorkDepth(), 32);
            EXPECT_EQ(filter.GetWorkSpace(), kSpaceXYZ);
            // The ink limit scales by 257 even when the output depth is 8, because the mixing
            // depth is 32 in both cases: 100 * 257 = 25700.
            EXPECT_EQ(filter.GetMaxInk(), 100 * 257);
            EXPECT_EQ(filter.GetFlags() & 0x10, 0x10);
            EXPECT_EQ(filter.GetResultFormatIn(), 38);
            EXPECT_EQ(filter.GetResultFormatOut(),
                      space == kSpaceRGB ? (depth == 8 ? 8 : 9) : (depth == 8 ? 26 : 27));
            EXPECT_EQ(filter.GetResultInDepth(), 32);
            EXPECT_EQ(filter.GetResultOutDepth(), depth);
            EXPECT_EQ(filter.GetBaseOpCode(), 15);
            EXPECT_EQ(filter.GetFinishOpCode(), 20);
            ASSERT_EQ(filter.GetChannelFilterCount(), 2);
            const auto& channel = *filter.GetChannelFilters()[0];
            EXPECT_EQ(channel.GetTableSpace(), kSpaceXYZ);
            EXPECT_EQ(channel.GetTableDepth(), 32);
            // Method codes depend on the table's space and depth as well as on the method:
            // "Multiply" is 39 here but 3 for 8-bit RGB, and "Add" is 40 here but 4 there.
            EXPECT_EQ(channel.GetMethodCode(), 39);
            EXPECT_EQ(filter.GetChannelFilters()[1]->GetMethodCode(), 40);
            // Paper is white: 1.0 in each channel once divided by D50.
            const float* table = static_cast<const float*>(channel.GetTable());
            EXPECT_NEAR(table[65535 * 3 + 0], 1.0f, 0.02f);
            EXPECT_NEAR(table[65535 * 3 + 1], 1.0f, 0.02f);
            EXPECT_NEAR(table[65535 * 3 + 2], 1.0f, 0.02f);
        }
    }
    auto cmyk = Coloration(kSpaceCMYK, {{"SimulationType", "Abstract"}});
    cmyk->AddItem(Item(0, "Multiply", {10, 20, 30}), false);
    NColorationFilter refused;
    // Abstract takes RGB and Lab colorations; CMYK is refused with -100 before any channel filter
    // is built.
    EXPECT_EQ(refused.Setup(*cmyk, nullptr, 4, 8, 0, kAll), -100);
    EXPECT_EQ(refused.GetChannelFilterCount(), 0);
}

TEST(NColorationFilter, StatusCodesOfTheColourPath)
{
    auto lost = Coloration(kSpaceRGB, {}, "No Such Profile Anywhere");
    lost->AddItem(Item(0, "Multiply", {10, 20, 30}), false);
    NColorationFilter filter;
    // A profile that cannot be found ends Setup with -38 before a channel filter is made. The same
    // filter is then reused for the failures below.
    EXPECT_EQ(filter.Setup(*lost, nullptr, 1, 8, 0, kAll), -38);
    EXPECT_EQ(filter.GetChannelFilterCount(), 0);

    // Depths the filter cannot work at; floating point only in Abstract (XYZ tables).
    for (const auto& [depth, status] : {std::pair<int16_t, int32_t>{0, -103}, {12, -103}, {32, -100}}) {
        auto coloration = ThreeItems();
        // -103 rejects the depth itself. Depth 32 gets -100 instead, the code a CMYK coloration
        // gets in Abstract: the filter can work at that depth, but not in this mixing space.
        EXPECT_EQ(filter.Setup(*coloration, nullptr, 1, depth, 0, kAll), status) << depth;
    }
}

TEST(NColorationFilter, CopiesShareOrDuplicateTheChannelFilters)
{
    auto coloration = ThreeItems({{"SimulationType", "Production"}});
    coloration->SetCurve(CurveOf("<Curve>0,0;255,128</Curve>"));
    auto lab = Coloration(kSpaceLab, {{"SimulationType", "Production"}});
    lab->AddItem(Item(0, "Multiply", {10, 20, 30}), false);
    // Held by pointer so that the test can destroy it while the copies made from it are still
    // alive.
    auto original = std::make_unique<NColorationFilter>();
    ASSERT_EQ(original->Setup(*lab, nullptr, 3, 8, 0, kAll), 0);

    const NColorationFilter shared(*original, true);
    const NColorationFilter owned(*original, false);
    EXPECT_TRUE(shared.SharesChannelFilters());
    EXPECT_FALSE(owned.SharesChannelFilters());
    EXPECT_EQ(shared.GetChannelFilters()[0], original->GetChannelFilters()[0]);
    EXPECT_NE(owned.GetChannelFilters()[0], original->GetChannelFilters()[0]);
    EXPECT_NE(owned.GetChannelFilters()[0]->GetTable(), original->GetChannelFilters()[0]->GetTable());
    // A duplicate's kernel pointer must be aimed at its own table. Copied as it stood, it would
    // still point into the original's table and dangle once that filter is gone.
    EXPECT_EQ(owned.GetChannelFilters()[0]->GetKernelTable(), owned.GetChannelFilters()[0]->GetTable());
    // The shared plan's transforms are the original's; a plan of its own holds duplicates.
    EXPECT_EQ(shared.GetResultTransform(), original->GetResultTransform());
    EXPECT_NE(owned.GetResultTransform(), original->GetResultTransform());
    for (const NColorationFilter* copy : {&shared, &owned}) {
        EXPECT_NE(copy->GetResultTransform(), nullptr);
        EXPECT_EQ(copy->GetBaseOpCode(), original->GetBaseOpCode());
        EXPECT_EQ(copy->GetFinishOpCode(), original->GetFinishOpCode());
        EXPECT_EQ(copy->GetResultFormatOut(), 26);
        EXPECT_EQ(copy->GetDarkPredominance(), 102);
    }

    // A copy that shares cannot be set up again; it keeps what it holds.
    NColorationFilter again(*original, true);
    // A new set-up would replace filters that another plan still holds, so Setup refuses a sharing
    // copy with -500.
    EXPECT_EQ(again.Setup(*coloration, nullptr, 1, 8, 0, kAll), -500);

    // The copies keep the filters (and their curve) alive after the original goes.
    NColorationFilter curved;
    ASSERT_EQ(curved.Setup(*coloration, nullptr, 1, 8, 0, kAll), 0);
    auto sharing = std::make_unique<NColorationFilter>(curved, true);
    original.reset();
    // Releasing the source's transforms must not take the shared channel filters or the curve
    // table along. The lut below is a bare pointer into that table, valid only while the copy also
    // holds the curve map, which the last check confirms.
    curved.ReleaseTransforms();
    ASSERT_EQ(sharing->GetChannelFilterCount(), 3);
    const int32_t* lut = sharing->GetChannelFilters()[0]->GetCurveLut();
    ASSERT_NE(lut, nullptr);
    EXPECT_EQ(lut[0], 0);
    EXPECT_EQ(lut, sharing->GetCurveMap()->GetInt32());
}

TEST(NColorationFilter, BandThreadsCopyAndSetUpAtOnce)
{
    // Every band copies the prepared filter (sharing its plan) while other filters set
    // up their own colorations on other threads.
    auto lab = Coloration(kSpaceLab, {{"SimulationType", "Production"}, {"SortMethod", "Light2Dark"}});
    lab->AddItem(Item(0, "Multiply", {10, 20, 30}), false);
    lab->AddItem(Item(1, "Add", {200, 20, 30}), false);
    NColorationFilter prepared;
    ASSERT_EQ(prepared.Setup(*lab, nullptr, 3, 8, 0, kAll), 0);
    const std::vector<int32_t> expected = Channels(prepared);

    constexpr int kThreads = 8;
    // Each thread gets a coloration of its own, made before the threads start, so the prepared
    // filter is the only one they share. Half sort light to dark and half dark to light.
    std::vector<std::unique_ptr<NColoration>> own;
    for (int i = 0; i < kThreads; ++i)
        own.push_back(ThreeItems({{"SortMethod", i % 2 == 0 ? "Light2Dark" : "Dark2Light"}}));
    // Workers count failures in an atomic, and the main thread asserts once after the joins, which
    // keeps gtest assertions out of the workers.
    std::atomic<int> failures{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop changes it while the threads run. The
        // rest is captured by reference and outlives the threads thanks to the joins.
        threads.emplace_back([&, i] {
            // Threads wait here until go is set, so that copies and set-ups overlap. If each began
            // as soon as it was made, the first could finish before the last started.
            while (!go.load())
                std::this_thread::yield();
            for (int round = 0; round < 4; ++round) {
                // The copy is made and destroyed in each round, so the shared plan is taken and
                // dropped concurrently, 8 * 4 = 32 times in all. The prepared filter must still
                // hold its 2 channel filters afterwards.
                NColorationFilter band(prepared, true);
                if (band.GetResultTransform() == nullptr || Channels(band) != expected)
                    ++failures;
                NColorationFilter mine;
                if (mine.Setup(*own[static_cast<size_t>(i)], nullptr, 1, 8, 0, kAll) != 0 ||
                    mine.GetChannelFilterCount() != 3)
                    ++failures;
            }
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(prepared.GetChannelFilterCount(), 2);
}
