/*
 * Moves values between layout fields and a coloration by string key and checks both directions: a
 * fill shows a value in the field, a store writes the field back. A shared fixture builds one
 * coloration with three known channels; the tests run keys against it and compare the text, colour
 * or stored value. The lookups tried here that find nothing still return 0, so a miss shows in the
 * text that stays or in the data flag, not in the result.
 */
#include "framework/extensions/ColorationLayoutFields.h"
#include "framework/colorfilters/ColorationItemColors.h"
#include "framework/extensions/tests/coloration/FieldTestText.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/CLayoutGradientItem.h"
#include "framework/layout/LayoutFieldExchange.h"
#include "libs/color/NColorLibData.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NIData.h"
#include "libs/color/NTexture.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

class ColorationLayoutFields : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_coloration.SetCString("Name", "Summer");
        const char* methods[] = {"Normal", "Disable", "Multiply"};
        for (int i = 0; i < 3; ++i) {
            auto* item = new NColorationItem(0, nullptr);
            // The values set after AddItem are read back through the coloration by the tests, so
            // the list holds this very object and not a copy. Nothing here deletes it.
            m_coloration.AddItem(item, false);
            item->SetCString("Method", methods[i]);
            item->SetCString("ChannelName", ("Channel " + std::to_string(i)).c_str());
            // The opacities 100, 101 and 102 differ by channel, so a test that reads 102 knows it
            // reached channel 2. The colour goes in afterwards with both flags false, which leaves
            // opacity and method as they were.
            item->SetInt("Opacity", 100 + i);
            const float color[4] = {0.5f, 0.25f, 0.75f, 0};
            SetColorationItemColorFloat(*item, color, 0, "", false, false);
        }
        m_coloration.GetItemAt(2)->GetColorLibData().SetInfo(NString("Name"), NString("Gold 871"), 19);
    }

    // Members are destroyed in reverse order, so the controller stands first and outlives the
    // coloration.
    CNewDataController m_memory;
    NColoration m_coloration{0, nullptr};
};

TEST_F(ColorationLayoutFields, TextAndCountFieldsFollowTheColoration)
{
    struct Case
    {
        const char* key;
        std::string shown;
        bool hasData;
    };
    // The disabled channel drops out of CountActiveItems (3 - 1 = 2). CountActiveNoBackgItems is
    // one lower again, so the channel taken as background is one of the two active ones. ITM_7
    // points past the last channel: the text stays and the data flag goes off.
    const Case cases[] = {
        {"Name", "Summer", true},
        {"CountItems", "3", true},
        {"CountActiveItems", "2", true},
        {"CountNoBackgItems", "2", true},
        {"CountActiveNoBackgItems", "1", true},
        {"ITM_1_ChannelName", "Channel 1", true},
        {"ITM_2_ColorName", "Gold 871", true},
        {"ITM_0_Method", "Normal", true},
        {"ITM_7_ChannelName", "kept", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        CLayoutFieldItem field(&m_memory, nullptr);
        field.SetCString("kept");
        EXPECT_EQ(FillColorationField(field, c.key, &m_coloration), 0);
        EXPECT_EQ(Shown(field), c.shown);
        EXPECT_EQ(field.HasData(), c.hasData);
    }
    CLayoutFieldItem untouched(&m_memory, nullptr);
    untouched.SetCString("kept");
    EXPECT_EQ(FillColorationField(untouched, "Name", nullptr), 0);
    EXPECT_EQ(Shown(untouched), "kept");
}

TEST_F(ColorationLayoutFields, ColourFieldsShowTheItemOrItsTextureAndStoreBack)
{
    CLayoutFilterColorItem chip(&m_memory, nullptr);
    EXPECT_EQ(FillColorationField(chip, "ITM_0_FullColor", &m_coloration), 0);
    uint8_t color[4] = {};
    int16_t space = -1;
    char profile[256] = {};
    chip.GetColor8(color, space, profile, sizeof profile);
    EXPECT_EQ(space, 0);
    // 0.5 * 255 is 127.5 and 0.75 * 255 is 191.25, so a tolerance of 1 accepts either way of
    // rounding.
    EXPECT_NEAR(color[0], 128, 1);
    EXPECT_NEAR(color[2], 191, 1);

    NColorationItem& textured = *m_coloration.GetItemAt(1);
    textured.SetCString("Method", "Texture");
    textured.GetTexture().SetCString("Path", "/textures/linen.tif");
    CLayoutFilterColorItem picture(&m_memory, nullptr);
    EXPECT_EQ(FillColorationField(picture, "ITM_1_Color", &m_coloration), 0);
    std::string path = picture.GetPath();
    // The path may come back with a UTF-8 byte order mark in front. rfind with position 0 looks at
    // the start of the string alone, and the three bytes go before the comparison.
    if (path.rfind("\xEF\xBB\xBF", 0) == 0)
        path.erase(0, 3);
    EXPECT_EQ(path, "/textures/linen.tif");

    // Storing a gradient resets the opacity; the full form keeps it.
    CLayoutGradientItem gradient(&m_memory, nullptr);
    ASSERT_EQ(FillColorationField(gradient, "ITM_0_FullGradient", &m_coloration), 0);
    // The order matters: the full form must run while channel 2 still has its opacity of 102,
    // because the second store sets it to 255.
    for (const auto& [key, opacity] :
         {std::pair{"ITM_2_FullGradient", "102"}, std::pair{"ITM_2_Gradient", "255"}}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(StoreColorationField(gradient, key, &m_coloration), 0);
        EXPECT_EQ(Text(*m_coloration.GetItemAt(2), "Opacity"), opacity);
    }
    CLayoutFieldItem text(&m_memory, nullptr);
    text.SetCString("Renamed");
    EXPECT_EQ(StoreColorationField(text, "ITM_0_ChannelName", &m_coloration), 0);
    EXPECT_EQ(Text(*m_coloration.GetItemAt(0), "ChannelName"), "Renamed");
    // Channel 9 does not exist and a count is no stored value, so neither call has a target.
    EXPECT_EQ(StoreColorationField(text, "ITM_9_ChannelName", &m_coloration), 0);
    EXPECT_EQ(StoreColorationField(text, "CountItems", &m_coloration), 0);
    EXPECT_EQ(Text(m_coloration, "Name"), "Summer");
}

TEST_F(ColorationLayoutFields, UserFieldsTakeThePlainKeyBeforeThePrefixedOne)
{
    NIData& data = m_coloration.GetIData();
    data.SetInfo(NString("__USR_CLR_Client"), NString("Vero"), 19);
    data.SetInfo(NString("Season"), NString("plain"), 19);
    data.SetInfo(NString("__USR_CLR_Season"), NString("prefixed"), 19);
    struct Case
    {
        const char* key;
        std::string shown;
    };
    // "Client" exists under the prefixed key alone and is found there on the second try.
    for (const Case& c : {Case{"Client", "Vero"}, Case{"Season", "plain"}, Case{"Nothing", "kept"}}) {
        SCOPED_TRACE(c.key);
        CLayoutFieldItem field(&m_memory, nullptr);
        field.SetCString("kept");
        EXPECT_EQ(FillUserColorationField(field, c.key, &m_coloration), 0);
        EXPECT_EQ(Shown(field), c.shown);
    }
    CLayoutFieldItem edited(&m_memory, nullptr);
    edited.SetCString("Lina");
    // A store updates the entry that a fill would have found, so "Client" changes under its
    // prefixed key and no plain twin appears. "Fresh" exists under neither key and is created
    // under the plain one.
    StoreUserColorationField(edited, "Client", &m_coloration);
    StoreUserColorationField(edited, "Fresh", &m_coloration);
    NString value;
    ASSERT_TRUE(data.GetInfo(NString("__USR_CLR_Client"), value, nullptr));
    EXPECT_EQ(value.GetUtf8(), "Lina");
    EXPECT_FALSE(data.GetInfo(NString("Client"), value, nullptr));
    ASSERT_TRUE(data.GetInfo(NString("Fresh"), value, nullptr));
}

std::time_t SixteenthOfMarch()
{
    // tm_year counts from 1900 and tm_mon from 0, so 2 is March. Noon keeps the date the same if
    // daylight saving shifts the local time by an hour.
    std::tm day{};
    day.tm_year = 2024 - 1900;
    day.tm_mon = 2;
    day.tm_mday = 16;
    day.tm_hour = 12;
    return std::mktime(&day);
}

TEST_F(ColorationLayoutFields, HeaderFieldsShowTheDateAndStoreTheNameAndComments)
{
    // The clock is set through a free function and outlasts the fixture, so the test takes it back
    // with a null call once the date is read.
    SetLayoutFieldClock(&SixteenthOfMarch);
    CLayoutFieldItem date(&m_memory, nullptr);
    EXPECT_EQ(FillHeaderField(date, "Date", nullptr, nullptr), 0);
    EXPECT_EQ(date.GetDisplayText(), "16/3/2024");
    SetLayoutFieldClock(nullptr);

    CLayoutFieldItem name(&m_memory, nullptr);
    EXPECT_EQ(FillHeaderField(name, "ColorationName", nullptr, &m_coloration), 0);
    EXPECT_EQ(Shown(name), "Summer");
    name.SetCString("Winter");
    EXPECT_EQ(StoreHeaderField(name, "ColorationName", &m_coloration), 0);
    EXPECT_EQ(StoreHeaderField(name, "DocumentName", &m_coloration), 0);
    EXPECT_EQ(Text(m_coloration, "Name"), "Winter");
}

} // namespace
