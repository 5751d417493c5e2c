// The layout layer without a host: its messages (a value that is already the current one
// marks nothing, the mode always marks), its profile-name rule around the buffer size
// (unlike the card layer's), the conversion it sets up before a render, and the fill
// values of each mode and depth.
#include "libs/utilities/CNewDataController.h"
#include "plugins/colorations/core/CPILayerLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Drives CPILayerLayout directly, with a null first constructor argument and a local
// CNewDataController. The subclass counts calls of the virtual InvalidateViews and still forwards
// them, so a test can send a message through ListenToMessage and read from the count whether the
// layer took it as a change. Other tests use the setters, call ApplyParameters where the
// conversion record has to be filled, and read the outcome from GetConversion and ConvertsTiles.
// The fill colours and the inversion rule need no layer: one is a free function, the other a
// static one.
class CountingLayoutLayer : public CPILayerLayout
{
public:
    using CPILayerLayout::CPILayerLayout;
    void InvalidateViews(bool dirty, const VRect* rect) override
    {
        ++invalidations;
        CPILayerLayout::InvalidateViews(dirty, rect);
    }
    int invalidations = 0;
};

TEST(LayoutLayer, AMessageWithTheCurrentValueMarksNothing)
{
    namespace m = layout_messages;
    CNewDataController controller;
    CountingLayoutLayer layer(nullptr, &controller);
    // A new layer must already hold these values, or the first message of a case would count as a
    // change. Messages carry an address, so each value sits in a variable of the type passed for
    // that message: int32_t, uint8_t or double.
    int32_t columns = 1, rows = -1, page = 1, three = 3;
    uint8_t off = 0, on = 1;
    double rate = 1.0, half = 0.5;
    int dataSet = 0; // any address
    const struct
    {
        int32_t message;
        void* current;
        void* other;
    } cases[] = {
        {m::kColumns, &columns, &three}, {m::kRows, &rows, &three},        {m::kPage, &page, &three},
        {m::kByRows, &off, &on},         {m::kCompact, &off, &on},         {m::kHideBack, &off, &on},
        {m::kRate, &rate, &half},        {m::kDataSet, nullptr, &dataSet}, {m::kEnvelope, nullptr, &dataSet},
        {m::kFiller, nullptr, &dataSet},
    };
    for (const auto& c : cases) {
        // The layer is shared by the cases, so the count is read afresh each time. The current
        // value has to go first: once the other one is sent, it is no longer current.
        const int before = layer.invalidations;
        layer.ListenToMessage(c.message, c.current);
        EXPECT_EQ(layer.invalidations, before) << c.message << " with the current value";
        layer.ListenToMessage(c.message, c.other);
        EXPECT_EQ(layer.invalidations, before + 1) << c.message << " with another";
    }
    // The page case sent 3, so the message must also have stored its value, not just marked the
    // views.
    EXPECT_EQ(layer.GetPage(), 3);
    int16_t rgb = 0;
    const int before = layer.invalidations;
    layer.ListenToMessage(m::kSetMode, &rgb);
    EXPECT_EQ(layer.invalidations, before + 1) << "the mode marks the views always";
}

TEST(LayoutLayer, TheProfileNameIsGivenWhenShorterThanTheBuffer)
{
    CNewDataController controller;
    CPILayerLayout layer(nullptr, &controller);
    layer.SetProfileName(NString("0123456789"));
    char buffer[32];
    const struct
    {
        int32_t capacity;
        bool given;
    } cases[] = {{10, false}, {11, true}, {32, true}, {0, false}};
    for (const auto& c : cases) {
        // Refilled for each case, so a name left by an earlier one cannot satisfy the comparison.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(layer.GetOutputProfileName(buffer, c.capacity), c.given) << c.capacity;
        if (c.given) {
            EXPECT_STREQ(buffer, "0123456789");
        }
    }
    EXPECT_FALSE(layer.GetOutputProfileName(nullptr, 32));
}

TEST(LayoutLayer, TheConversionRunsOnlyForAnotherModeOrAProfile)
{
    CNewDataController controller;
    CPILayerLayout layer(nullptr, &controller);
    ASSERT_EQ(layer.ApplyParameters(EmptyChannelSelection(), 0), 0);
    EXPECT_FALSE(layer.ConvertsTiles()) << "RGB without a profile";
    EXPECT_STREQ(layer.GetConversion().m_sourceProfile, "");
    EXPECT_STREQ(layer.GetConversion().m_destinationProfile, "");
    layer.SetMode(2);
    layer.SetProfileName(NString("Generic CMYK Profile"));
    layer.SetRenderingIntent(1);
    layer.SetBlackPoint(0);
    ASSERT_EQ(layer.ApplyParameters(EmptyChannelSelection(), 0), 0);
    // Mode 2 becomes the destination space, while the source space stays 0.
    EXPECT_TRUE(layer.ConvertsTiles());
    EXPECT_EQ(layer.GetConversion().m_sourceSpace, 0);
    EXPECT_EQ(layer.GetConversion().m_destinationSpace, 2);
    EXPECT_STREQ(layer.GetConversion().m_destinationProfile, "Generic CMYK Profile");
    EXPECT_EQ(layer.GetConversion().m_intent, 1);
    EXPECT_EQ(layer.GetConversion().m_blackPoint, 0);
    layer.SetMode(0);
    layer.SetProfileName(NString());
    // No ApplyParameters call comes between: ConvertsTiles follows the current mode and profile
    // name at once.
    EXPECT_FALSE(layer.ConvertsTiles());
}

TEST(LayoutLayer, FillValuesOfEachModeAndDepth)
{
    // The last value follows the flag: 0 when it is false, the same as the others when it is true.
    // The others are 255 at 8 bits and 32768 at 16. Modes 0 and 3 give five values, mode 2 gives
    // six, and mode 1 gives an empty list.
    EXPECT_EQ(LayoutFillColor(0, 8, false), (std::vector<uint16_t>{255, 255, 255, 255, 0}));
    EXPECT_EQ(LayoutFillColor(3, 8, true), (std::vector<uint16_t>{255, 255, 255, 255, 255}));
    EXPECT_EQ(LayoutFillColor(2, 16, false), (std::vector<uint16_t>{32768, 32768, 32768, 32768, 32768, 0}));
    EXPECT_EQ(LayoutFillColor(2, 16, true), (std::vector<uint16_t>(6, 32768)));
    EXPECT_TRUE(LayoutFillColor(1, 8, true).empty());
    const struct
    {
        int16_t mode;
        int32_t depth;
        // The first row is the one that inverts; the others change either its depth or its mode,
        // so both conditions are needed.
        bool inverted;
    } inversions[] = {{2, 16, true}, {2, 8, false}, {0, 16, false}, {3, 16, false}};
    for (const auto& i : inversions)
        EXPECT_EQ(CPILayerLayout::InvertsTiles(i.mode, i.depth), i.inverted) << i.mode << " at " << i.depth;
}

} // namespace
