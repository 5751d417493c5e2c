// Type codes, kind codes, whites, date and time texts, name swaps and ink-level text.
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBInkLevels.h"
#include "plugins/colorations/tests/LibraryTestSupport.h"

#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NGradient.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

using colorlibtest::P;
using colorlibtest::Pascal;

// Two passes: a table of picked codes with the answers written out, then a sweep that builds each
// code from its space and depth and takes it apart again.
TEST(FieldTypes, CodesDepthsSpacesAndSizes)
{
    struct Case
    {
        int32_t type, depth, colorSpace, gradientSpace, valueSize, toOther;
    };
    // A code is a base (100, 114 or 128 for 8, 16 or 32 bits) plus the space, with gradients 7
    // above colours: 131 is 128 + 3, 141 is 128 + 7 + 6. A query that does not apply answers -1, a
    // conversion 0. The value sizes are 256 levels of four channels at 1, 2 or 4 bytes, each plus
    // 480.
    const std::vector<Case> cases = {
        {100, 8, 0, -1, -1, 107},   {106, 8, 6, -1, -1, 113},    {107, 8, -1, 0, 1504, 100},
        {110, 8, -1, 3, 1504, 103}, {116, 16, 2, -1, -1, 123},   {123, 16, -1, 2, 2528, 116},
        {131, 32, 3, -1, -1, 138},  {141, 32, -1, 6, 4576, 134}, {99, -1, -1, -1, -1, 0},
        {142, -1, -1, -1, -1, 0},   {92, -1, -1, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(ColorFieldTypeBitDepth(c.type), c.depth);
        EXPECT_EQ(ColorTypeSpaceIndex(c.type), c.colorSpace);
        EXPECT_EQ(GradientTypeSpaceIndex(c.type), c.gradientSpace);
        // At least one of the two indices is -1 in each row, so the larger one is the field's
        // space, or -1 for a code that is neither colour nor gradient.
        EXPECT_EQ(VDBFieldSpaceIndex(c.type), std::max(c.colorSpace, c.gradientSpace));
        EXPECT_EQ(GradientValueSize(c.type), c.valueSize);
        EXPECT_EQ(c.colorSpace >= 0 ? ColorToGradientType(c.type) : GradientToColorType(c.type), c.toOther);
    }
    // Every colour and gradient code is its space and depth, and its kind code names it.
    for (int32_t space = 0; space < 7; ++space)
        for (int32_t depth : {8, 16, 32}) {
            for (const int32_t code : {ColorTypeCode(space, depth), GradientTypeCode(space, depth)}) {
                EXPECT_EQ(VDBFieldSpaceIndex(code), space);
                EXPECT_EQ(ColorFieldTypeBitDepth(code), depth);
                // Kind codes are padded with blanks to five characters and the padding counts:
                // "Color|RGB" without its two blanks is refused below.
                EXPECT_EQ(FieldKindCode(code).size(), 5u);
                EXPECT_EQ(FieldTypeFromName("Color|" + std::string(FieldKindCode(code))), code);
            }
        }
    EXPECT_EQ(ColorTypeCode(2, 24), 0);
    EXPECT_EQ(GradientTypeCode(7, 8), 0);
    EXPECT_EQ(FieldKindCode(109), "gCMYK");
    EXPECT_EQ(FieldKindCode(127), "gXYZ1");
    EXPECT_EQ(FieldTypeFromName("Levels|InkL "), 92);
    EXPECT_EQ(FieldTypeFromName("NameRGB  "), 0) << "no | before the code";
    EXPECT_EQ(FieldTypeFromName("Color|RGB"), 0);
}

TEST(FieldTypes, WhitesDatesAndNameSwaps)
{
    uint32_t white = 7;
    SpaceWhite8(3, &white);
    // Low byte first this is 255, 128, 128, the bytes the drop test expects for white in an 8-bit
    // Lab field.
    EXPECT_EQ(white, 0x8080FFu);
    SpaceWhite8(1, &white);
    EXPECT_EQ(white, 0xFF0000u);
    SpaceWhite8(7, &white);
    EXPECT_EQ(white, 0xFF0000u) << "untouched outside 0..6";

    char text[16];
    EXPECT_EQ(FormatDateText(2019, 5, 21, text, sizeof text), 0);
    EXPECT_STREQ(text, "2019/5/21");
    EXPECT_EQ(FormatDateText(2019, 5, 21, text, 9), 148) << "no room for the NUL";
    EXPECT_EQ(FormatTimeText(7, 5, 9, text, sizeof text), 0);
    EXPECT_STREQ(text, "7:5:9");
    int32_t a, b, c;
    EXPECT_TRUE(ParseDateText("2019/05/021", a, b, c));
    // The day takes bits 0 to 4, the month bits 5 to 8 and the year the rest: 1033728 + 160 + 21 =
    // 1033909.
    EXPECT_EQ(PackDate(a, b, c), (2019u << 9) | (5u << 5) | 21u);
    EXPECT_FALSE(ParseTimeText("12:30", a, b, c));

    unsigned char out[256];
    ASSERT_TRUE(SwapColorGradientName(P(Pascal("PrinterColor")), out));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), "PrinterGradient");
    // Source and destination are the same buffer here, so the swap must not overwrite name bytes
    // it still has to read.
    ASSERT_TRUE(SwapColorGradientName(out, out));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), "PrinterColor");
    EXPECT_FALSE(SwapColorGradientName(P(Pascal("Name")), out));
}

TEST(InkLevels, NormaliseAndReadAgainstAnInkTable)
{
    EXPECT_EQ(NormalizeInkLevelText("C = 50 %|M=20", '|'), "C=50|%M=20");
    EXPECT_EQ(NormalizeInkLevelText("c=50%|m=128", '|'), "c=50%|m=128");
    // The byte order mark and the hyphen are dropped. The literal is split because "C" is a hex
    // digit and would otherwise be read as part of the escape before it.
    EXPECT_EQ(NormalizeInkLevelText("\xEF\xBB\xBF"
                                    "Cyan=1.5%|Bl-ack=2",
                                    '|'),
              "Cyan=1.5%|Black=2");

    InkSchemeTable table;
    ResetInkTable(table, 0);
    table.count = 3;
    const char* names[] = {"C", "M", "Bk"};
    for (int i = 0; i < 3; ++i) {
        table.ids[i] = static_cast<uint8_t>(10 + i);
        std::strcpy(table.shortNames[i], names[i]);
    }
    TInkLevelBlock record;
    // The fill makes any slot that is left unwritten show up; the zero expected in levels[3]
    // proves that slots past the count are cleared.
    std::memset(&record, 0xAA, sizeof record);
    // Names match whatever their case, a number without "%" is the level itself, and X, which the
    // table lacks, is passed over.
    ReadInkLevelText(record, table, "c=50%|m=128|bk=400|X=3", '|');
    EXPECT_EQ(record.count, 3);
    EXPECT_EQ(record.ids[1], 11);
    EXPECT_EQ(record.levels[0], 128) << "50 x 2.55 = 127.5 rounds up";
    EXPECT_EQ(record.levels[1], 128);
    EXPECT_EQ(record.levels[2], 255) << "kept within a byte";
    EXPECT_EQ(record.levels[3], 0);

    // The record still holds 128, 128 and 255 from the first read, so the zeros prove that inks
    // the text does not name are reset.
    ReadInkLevelText(record, table, "Y=50%", '|');
    EXPECT_EQ(std::vector<uint8_t>(record.levels, record.levels + 3), (std::vector<uint8_t>{0, 0, 0}));
}

TEST(InkLevels, GradientTablesComeCmykInvertedAt256Levels)
{
    // The tables hold 256 levels whatever the ramp has, so with 1024 levels the stop at 1023 must
    // land on entry 255.
    for (const uint32_t levels : {256u, 1024u}) {
        SCOPED_TRACE(levels);
        const uint8_t fullInk[4] = {255, 255, 255, 255}, noInk[4] = {0, 0, 0, 0};
        NGradient ramp(levels, kSpaceCMYK, false, nullptr);
        ramp.SetColorAt(0, NColor(kSpaceCMYK, 4, fullInk), 0);
        ramp.SetColorAt(levels - 1, NColor(kSpaceCMYK, 4, noInk), 0);
        std::array<uint8_t, 1504> table8{};
        ASSERT_EQ(ramp.GetTable8CMYKInverted(table8.data()), 0);
        EXPECT_EQ(std::vector<uint8_t>(table8.begin(), table8.begin() + 4),
                  (std::vector<uint8_t>{0, 0, 0, 0}));
        EXPECT_EQ(std::vector<uint8_t>(table8.begin() + 1020, table8.begin() + 1024),
                  (std::vector<uint8_t>{255, 255, 255, 255}));
        // After 1024 bytes of colour comes one byte per level, 255 where the level is a stop.
        EXPECT_EQ(table8[1024], 255);
        if (levels == 256) {
            EXPECT_EQ(table8[1024 + 255], 255);
        }
        std::array<uint16_t, 2528 / 2> table16{};
        ASSERT_EQ(ramp.GetTable16CMYKInverted(table16.data()), 0);
        EXPECT_EQ(table16[255 * 4], 65535);
        std::array<float, 4576 / 4> tableF{};
        ASSERT_EQ(ramp.GetTableFloatCMYKInverted(tableF.data()), 0);
        EXPECT_FLOAT_EQ(tableF[0], 0.0f);
        EXPECT_EQ(ramp.GetLevels(), levels) << "read through a copy";
    }
}

} // namespace
