// The code tables of the colour spaces, both ways, as tables.
#include <gtest/gtest.h>

#include "libs/color/ColorSpaces.h"

// Rows of expected codes are run through the lookups between spaces, names, profile classes, pixel
// formats and colour modes. Where a row has a real code, the reverse lookup must lead back to the
// same space; cases that work in one direction only are checked apart from the rows. Unknown input
// is answered with a marker: 0xFFFF for a space or class, 0 for a format, bit depth or channel
// count, -1 for a mode and an empty string for a name.
TEST(ColorSpaces, SpaceTable)
{
    struct Row
    {
        int32_t space;
        const char* name;
        int32_t channels, profileClass, format8, format16, format32, mode;
    };
    const Row rows[] = {
        {1, "RGB", 3, 0, 8, 9, 7, 0},           {2, "GRAY", 1, 1, 2, 3, 1, 4},
        {3, "LAB", 3, 2, 26, 27, 25, 3},        {4, "CMYK", 4, 4, 11, 12, 10, 2},
        {5, "HSL", 3, 10, 34, 35, 33, 5},       {6, "HSB", 3, 9, 31, 32, 30, -1},
        {7, "XYZ", 3, 11, 0, 0, 38, 6},         {8, "LCH", 3, 12, 37, 0, 36, -1},
        {9, "", 0, 0xFFFF, 0, 0, 0, -1},        {10, "NCHA5", 5, 5, 14, 15, 13, -1},
        {11, "NCHA6", 6, 6, 17, 18, 16, -1},    {12, "NCHA7", 7, 7, 20, 21, 19, -1},
        {13, "NCHA8", 8, 8, 23, 24, 22, -1},    {14, "NCHA9", 9, 13, 44, 45, 43, -1},
        {15, "NCHA10", 10, 14, 47, 48, 46, -1}, {16, "NCHA11", 11, 15, 50, 51, 49, -1},
        {17, "NCHA12", 12, 16, 53, 54, 52, -1}, {0, "", 0, 0xFFFF, 0, 0, 0, -1},
        {18, "", 0, 0xFFFF, 0, 0, 0, -1},       {0xFFFF, "", 0, 0xFFFF, 0, 0, 0, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.space);
        EXPECT_EQ(ChannelCountOfSpace(r.space), r.channels);
        EXPECT_EQ(SpaceName(r.space), r.name);
        EXPECT_EQ(SpaceToProfileClass(r.space), r.profileClass);
        EXPECT_EQ(FormatOfSpace(r.space, 8), r.format8);
        EXPECT_EQ(FormatOfSpace(r.space, 16), r.format16);
        EXPECT_EQ(FormatOfSpace(r.space, 32), r.format32);
        EXPECT_EQ(FormatOfSpace(r.space, 24), 0);
        EXPECT_EQ(SpaceToColorMode(r.space), r.mode);
        // Compared with 0xFFFF and not with 0, because class 0 is RGB. The rows without a class
        // share one marker, which could not lead back to a single space.
        if (r.profileClass != 0xFFFF) {
            EXPECT_EQ(SpaceFromProfileClass(r.profileClass), r.space);
        }
        if (r.mode >= 0) {
            EXPECT_EQ(ColorModeToSpace(r.mode), r.space);
        }
        // A space may lack some depths: XYZ has only the 32-bit format 38, and LCH has no 16-bit
        // one.
        for (int32_t format : {r.format8, r.format16, r.format32}) {
            if (format != 0) {
                EXPECT_EQ(SpaceOfFormat(format), r.space) << format;
            }
        }
    }
    // Class 3 also leads to RGB, although RGB itself gives class 0, so this direction cannot be
    // had by inverting the rows.
    EXPECT_EQ(SpaceFromProfileClass(3), 1);
    EXPECT_EQ(SpaceFromProfileClass(17), 0xFFFF);
    EXPECT_EQ(SpaceFromProfileClass(-1), 0xFFFF);
    // Mode 1 is a gap between the modes in use, and 7 lies just past the last one.
    EXPECT_EQ(ColorModeToSpace(1), 0xFFFF);
    EXPECT_EQ(ColorModeToSpace(7), 0xFFFF);
}

TEST(ColorSpaces, SpaceFromName)
{
    struct Case
    {
        const char* name;
        int32_t space;
    };
    // Case is ignored. The suffixes 16 and 32 are taken after RGB, CMYK, LAB and MULTICHANNEL, but
    // 16 is refused after GRAY and 8 after RGB. NCHA takes 5 to 12 and gives that number plus 5,
    // so NCHA8 is 13.
    const Case cases[] = {
        {"GRAY", 2},
        {"gray", 2},
        {"GRAY16", 0xFFFF},
        {"RGB", 1},
        {"rgb16", 1},
        {"Rgb32", 1},
        {"RGB8", 0xFFFF},
        {"CMYK", 4},
        {"cmyk16", 4},
        {"CMYK32", 4},
        {"LAB", 3},
        {"lab16", 3},
        {"LAB32", 3},
        {"MULTICHANNEL", 9},
        {"multichannel16", 9},
        {"MULTICHANNEL32", 9},
        {"NCHA5", 10},
        {"ncha8", 13},
        {"NCHA12", 17},
        {"NCHA4", 0xFFFF},
        {"NCHA13", 0xFFFF},
        {"XYZ", 7},
        {"HSL", 0xFFFF},
        {"HSB", 0xFFFF},
        {"LCH", 0xFFFF},
        {"", 0xFFFF},
        {" RGB", 0xFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpaceFromName(c.name), c.space) << c.name;
    // HSB has a name to give out, yet the same name is refused as input above.
    EXPECT_EQ(SpaceName(6), "HSB");
}

TEST(ColorSpaces, BitsAndSpaceOfEveryFormat)
{
    // 0 for the reserved and host formats and outside 1..54.
    for (int32_t format = -1; format <= 56; ++format) {
        // Starts at 32 and is corrected by the steps below, so a format listed in none of them is
        // expected to be a float one. Format 25 stays at 32, while 26 becomes 8 and 27 becomes 16.
        int32_t bits = 32;
        if (format < 1 || format > 54 || format == 4 || format == 5 || format == 6 || format == 28 ||
            format == 29 || (format >= 39 && format <= 42))
            bits = 0;
        for (int32_t eight : {2, 8, 11, 14, 17, 20, 23, 26, 31, 34, 37, 44, 47, 50, 53})
            if (format == eight)
                bits = 8;
        for (int32_t sixteen : {3, 9, 12, 15, 18, 21, 24, 27, 32, 35, 45, 48, 51, 54})
            if (format == sixteen)
                bits = 16;
        EXPECT_EQ(BitsOfFormat(format), bits) << format;
    }
    EXPECT_EQ(BitsOfFormat(25), 32);
    for (int32_t format : {0, 4, 5, 6, 28, 29, 39, 40, 41, 42, 55})
        EXPECT_EQ(SpaceOfFormat(format), 0xFFFF) << format;
}
