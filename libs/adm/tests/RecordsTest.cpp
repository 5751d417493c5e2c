/*
 * Checks the conversions between the ADM records, the toolkit's types and the drawer's types for
 * colours, rectangles and points, along with the sizes of a few records.
 */
#include "libs/adm/ADMConversions.h"
#include "libs/adm/ADMTypes.h"

#include <gtest/gtest.h>

TEST(Records, SizesAndColourChannels)
{
    static_assert(sizeof(SPPlatformFileSpecification) == 300);
    static_assert(sizeof(ADMAction) == 4 && sizeof(ADMFont) == 4 && sizeof(jovADMFontInfo::Type) == 4);

    struct Case
    {
        uint8_t toolkit;
        uint16_t adm;
    };
    // Widening repeats the byte in both halves, the same as multiplying by 257: 0x80 becomes
    // 0x8080 and 255 reaches the full 65535.
    for (const Case& k : {Case{255, 65535}, Case{0, 0}, Case{0x80, 0x8080}, Case{1, 257}})
        EXPECT_EQ(ADMChannelFromToolkit(k.toolkit), k.adm);
    // Narrowing keeps the high byte and doesn't round, so 0x00FF becomes 0.
    EXPECT_EQ(ToolkitChannelFromADM(0x80FF), 0x80);
    EXPECT_EQ(ToolkitChannelFromADM(0xFFFF), 0xFF);
    EXPECT_EQ(ToolkitChannelFromADM(0x00FF), 0x00);

    const _t_ADMRGBColor white = ADMColorFromWxColour(wxColour(255, 128, 0));
    EXPECT_EQ(white.red, 65535);
    EXPECT_EQ(white.green, 0x8080);
    EXPECT_EQ(white.blue, 0);
    const wxColour shown = WxColourFromADMColor(_t_ADMRGBColor{0x80FF, 0xFF00, 0x00FF});
    EXPECT_EQ(shown.Red(), 0x80);
    EXPECT_EQ(shown.Green(), 0xFF);
    EXPECT_EQ(shown.Blue(), 0x00);
    const NRGBColor drawn = NRGBColorFromADMColor(_t_ADMRGBColor{1, 2, 3});
    EXPECT_EQ(drawn, (NRGBColor{1, 2, 3}));
}

TEST(Records, RectanglesAndPoints)
{
    // Width and height turn into edges: 10 + 30 gives right 40, and 20 + 40 gives bottom 60.
    const _t_ADMRect rect = WxRectToADMRect(wxRect(10, 20, 30, 40));
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right, 40);
    EXPECT_EQ(rect.bottom, 60);
    EXPECT_EQ(ADMRectToWxRect(rect), wxRect(10, 20, 30, 40));

    const NDrawerRect drawer = DrawerRectFromADMRect(_t_ADMRect{1, 2, 3, 4});
    // The drawer's records put the vertical value first, so each pair changes places: left 1, top
    // 2 becomes 2, 1.
    EXPECT_EQ(drawer, (NDrawerRect{2, 1, 4, 3}));
    const _t_ADMRect back = ADMRectFromDrawerRect(drawer);
    EXPECT_EQ(back.left, 1);
    EXPECT_EQ(back.bottom, 4);
    EXPECT_EQ(DrawerPointFromADMPoint(_t_ADMPoint{5, 6}), (NDrawerPoint{6, 5}));
    EXPECT_EQ(ADMPointFromDrawerPoint(NDrawerPoint{6, 5}).h, 5);
}
