// The channels and the coloration of the result documents, worked out from the
// separation alone.
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NXML.h"
#include "plugins/kalidor/results/KalidorResultColoration.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks what KalidorResultColoration derives from separation items built in memory, with no
// document opened. ChannelSpec and OpacityByte are tried on single items and values, Build on a
// small separation with a disabled item in the middle. The last test writes a built coloration to
// XML, reads it back and compares the two. Code turns four-character names into the numbers that
// the specs hold, and Attr reads an attribute as text for the comparisons.
uint32_t Code(const char* text)
{
    // The first character lands in the top byte, so "Rd  " becomes 0x52642020 and its blanks
    // count. The text must hold four characters. The uint8_t casts keep a negative char from
    // spreading into the other bytes.
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

std::string Attr(const NColorBaseXML& record, const char* key)
{
    NString value;
    return record.GetString(key, value) ? value.GetStdString() : std::string("<none>");
}

TEST(ResultColoration, ChannelColourFollowsTheItemsColourType)
{
    CNewDataController controller;
    CSeparationItem item(&controller, nullptr);
    item.SetName("Tinta");
    item.SetOpacity(65);
    struct Case
    {
        int16_t type;
        const char* colorClass; // null: no colour
        std::vector<const char*> keys;
    };
    const Case cases[] = {
        {0, "RGBC", {"Rd  ", "Grn ", "Bl  "}},
        {1, "HSBC", {"H   ", "Strt", "Brgh"}},
        {2, "CMYC", {"Cyn ", "Mgnt", "Ylw ", "Blck"}},
        {3, "LbCl", {"Lmnc", "A   ", "B   "}},
        {4, "Grsc", {"Gry "}},
        {5, nullptr, {}},
        {6, nullptr, {}},
    };
    // Four bytes are set for every type, but just as many are compared as the type has keys: the
    // last, 255, counts for "CMYC" alone.
    const uint8_t color[4] = {10, 200, 0, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // One item serves all cases: the type is changed around its present data first, then the
        // colour is set under that same type.
        item.SetColorData(item.GetColorData(), c.type);
        item.SetColor(color, c.type);
        const KalidorChannelSpec spec = KalidorResultColoration::ChannelSpec(item);
        EXPECT_EQ(spec.name, "Tinta");
        EXPECT_EQ(spec.opacity, 65);
        // Types 5 and 6 have no colour, yet the name and opacity above must still be filled in.
        if (!c.colorClass) {
            EXPECT_EQ(spec.colorClass, 0u);
            EXPECT_TRUE(spec.components.empty());
            continue;
        }
        EXPECT_EQ(spec.colorClass, Code(c.colorClass));
        ASSERT_EQ(spec.components.size(), c.keys.size());
        for (size_t i = 0; i < c.keys.size(); ++i) {
            EXPECT_EQ(spec.components[i].key, Code(c.keys[i]));
            EXPECT_EQ(spec.components[i].unit, 0u);
            EXPECT_EQ(spec.components[i].value, double(color[i])) << "bytes pass as 0..255";
        }
    }
}

TEST(ResultColoration, OpacityOnTheByteScaleRoundsHalvesAwayFromZero)
{
    // A separation file may hold any opacity: past 100 % is full, below 0 % none.
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 0},     {1, 3},     {10, 26},   {30, 77},         {50, 128}, {70, 179},     {99, 252},
        {100, 255}, {101, 255}, {200, 255}, {INT32_MAX, 255}, {-1, 0},   {INT32_MIN, 0}};
    // Halves arise at 10, 30, 50 and 70 %: 10 * 255 / 100 = 25.5 gives 26, and 70 % is 178.5 and
    // gives 179. Other values go to the nearest, as 99 % is 252.45 and gives 252. INT32_MAX times
    // 255 does not fit 32 bits, so the bounds must hold for it as well.
    for (const auto& [percent, byte] : cases)
        EXPECT_EQ(KalidorResultColoration::OpacityByte(percent), byte) << percent << " %";
    // The channel the host makes takes the same bounds (it refuses others).
    CNewDataController controller;
    CSeparationItem item(&controller, nullptr);
    for (const auto& [stored, percent] :
         {std::pair{65, 65}, {100, 100}, {150, 100}, {INT32_MAX, 100}, {-5, 0}, {INT32_MIN, 0}}) {
        // The item takes the value as stored; the limits of 0 and 100 show in the spec made from
        // it.
        item.SetOpacity(stored);
        EXPECT_EQ(KalidorResultColoration::ChannelSpec(item).opacity, percent) << stored << " %";
    }
}

// Fills a separation with two enabled items around a disabled one, so that an item wrongly kept or
// counted shifts the numbers of those after it.
class ResultColorationBuild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const struct
        {
            const char* name;
            uint8_t rgb[3];
            int32_t opacity;
            bool enabled;
        } inks[] = {{"Rojo", {200, 20, 20}, 100, true},
                    {"Oculto", {0, 0, 0}, 100, false},
                    {"Azul", {20, 20, 200}, 50, true}};
        for (const auto& ink : inks) {
            CSeparationItem* item = separation.AddItem(nullptr);
            // The fourth byte is filler, since type 0 has three components.
            const uint8_t color[4] = {ink.rgb[0], ink.rgb[1], ink.rgb[2], 0};
            item->SetColor(color, 0);
            item->SetName(ink.name);
            item->SetOpacity(ink.opacity);
            item->SetEnabled(ink.enabled);
        }
    }
    std::unique_ptr<NColoration> Build(bool hybrid, int32_t mode)
    {
        // "Colorido" comes back as the coloration's name and "Ninguno" as the channel name of its
        // background item.
        return KalidorResultColoration::Build(separation, hybrid, mode, "", 1, {"Colorido", "Ninguno"});
    }

    // Declared before the separation, which is given its address, and so destroyed after it.
    CNewDataController controller;
    CSeparation separation{&controller};
};

TEST_F(ResultColorationBuild, SeparationAndHybridItems)
{
    struct Case
    {
        bool hybrid;
        int32_t mode;
        const char* method;
        const char* firstChannel;
        const char* copySource;
    };
    // With hybrid set, the mode is the number of the first ink channel: 3 starts at 3 and 1 at 1.
    // Without it, mode 3 still starts at 0.
    const Case cases[] = {
        {false, 3, "Multiply", "0", "N"}, {true, 3, "Pigment", "3", "Y"}, {true, 1, "Pigment", "1", "Y"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hybrid ? "hybrid" : "separation");
        const auto coloration = Build(c.hybrid, c.mode);
        EXPECT_EQ(Attr(*coloration, "Name"), "Colorido");
        EXPECT_EQ(Attr(*coloration, "CopySource"), c.copySource);
        ASSERT_EQ(coloration->GetItemCount(), 3u) << "the background and the two enabled items";
        // The background comes first, and its -2 stays out of the ink channels' numbering.
        const NColorationItem& background = *coloration->GetItemAt(0);
        EXPECT_EQ(Attr(background, "Method"), "Disable");
        EXPECT_EQ(Attr(background, "ChannelName"), "Ninguno");
        EXPECT_EQ(Attr(background, "ChannelNo"), "-2");
        EXPECT_EQ(Attr(background, "Opacity"), "255");
        const NColorationItem& red = *coloration->GetItemAt(1);
        const NColorationItem& blue = *coloration->GetItemAt(2);
        EXPECT_EQ(Attr(red, "ChannelName"), "Rojo");
        EXPECT_EQ(Attr(red, "Method"), c.method);
        EXPECT_EQ(Attr(red, "ChannelNo"), c.firstChannel);
        EXPECT_EQ(Attr(red, "Opacity"), "255");
        EXPECT_EQ(Attr(blue, "ChannelName"), "Azul");
        // "Azul" is the third item of the separation but the second enabled one, so from a first
        // channel of 3 it gets 4, not 5.
        EXPECT_EQ(Attr(blue, "ChannelNo"), std::to_string(std::stoi(c.firstChannel) + 1))
            << "numbered among the enabled items only";
        // 50 % is 127.5 on the byte scale and rounds up to 128.
        EXPECT_EQ(Attr(blue, "Opacity"), "128");
    }
}

TEST_F(ResultColorationBuild, WrittenSetParsesBackToTheColoration)
{
    NColorations set(kSpaceRGB);
    // The coloration is released from its unique_ptr and passed on to the set, where the
    // comparison below reads it again.
    set.AddColoration(Build(false, 3).release(), false);
    NXML document = set.GetXMLDocument(NColorations::kSaveAll, 0);
    std::ostringstream text;
    ASSERT_TRUE(document.SaveStream(text, uint32_t(-1)));
    const std::string xml = text.str();
    NColorations back(kSpaceRGB);
    // An answer of 0 means the text was read; otherwise the whole XML is printed with the failure.
    ASSERT_EQ(back.LoadBuffer(xml.data(), uint32_t(xml.size()), NColorations::kLoadAll, nullptr, nullptr,
                              kSpaceRGB),
              0)
        << xml;
    ASSERT_EQ(back.GetColorationCount(), 1u);
    const NColoration& read = *back.GetColorationAt(0);
    ASSERT_EQ(read.GetItemCount(), 3u);
    // Compares item by item in order with the set that was written, so a changed sequence fails as
    // well as a changed value.
    for (size_t i = 0; i < 3; ++i)
        for (const char* key : {"ChannelName", "ChannelNo", "Method", "Opacity"})
            EXPECT_EQ(Attr(*read.GetItemAt(int32_t(i)), key),
                      Attr(*set.GetColorationAt(0)->GetItemAt(int32_t(i)), key))
                << key;
    EXPECT_EQ(Attr(read, "Name"), "Colorido");
    EXPECT_EQ(Attr(read, "CopySource"), "N");
}

} // namespace
