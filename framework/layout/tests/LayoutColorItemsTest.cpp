// FILTERCOLOR and GRADIENT items: their keys, colours in and out at every depth, what
// they draw (through a recording global drawer), and their drag exchange through a
// data container.
#include "framework/cms/CStConvertColor.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/CLayoutGradientItem.h"
#include "framework/layout/tests/LayoutTestSupport.h"
#include "libs/color/NInkLevels.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The parameter is an array of exactly five chars, so only a literal of four characters and its
// terminator compiles. A type code of the wrong length fails at build time instead of matching no
// record.
constexpr uint32_t Code(const char (&c)[5])
{
    return LayoutKind(c[0], c[1], c[2], c[3]);
}

// Each test gets a new fixture, so settings and recorded swatches never carry over from one test
// to the next.
class LayoutColorItems : public ::testing::Test
{
protected:
    // The helper fills the layout member, which owns the element; callers get a plain pointer and
    // must not delete it. Use an item before the next parse replaces the layout, as the tests here
    // do.
    CLayoutElement* ParseOne(const std::string& childTag)
    {
        return ParseOneChild(&controller, layout, childTag);
    }
    CLayoutFilterColorItem* Color(const std::string& attributes)
    {
        // The cast is unchecked. It holds because the tag name is written here and the argument
        // adds only attributes.
        return static_cast<CLayoutFilterColorItem*>(ParseOne("<FILTERCOLOR " + attributes + ">"));
    }
    CLayoutGradientItem* Gradient(const std::string& attributes)
    {
        return static_cast<CLayoutGradientItem*>(ParseOne("<GRADIENT " + attributes + ">"));
    }

    // Declared before the layout, so it is destroyed after it: members go in reverse order, and
    // the layout is built with this controller's address.
    CNewDataController controller;
    std::unique_ptr<CLayout> layout;
    // Swatches pile up over successive draws, so a test that draws more than once clears the list
    // before it counts again.
    CapturingDraw draw;
    CStConvertColor converter;
};

TEST_F(LayoutColorItems, CompositionKeys)
{
    // The value is matched without regard to case. Space -1 has two meanings: with the mode on it
    // stands for "Native", with the mode off for an unknown value. Callers must therefore ask for
    // the mode before they use the space.
    const struct
    {
        const char* value;
        bool on;
        int16_t space;
    } cases[] = {{"cmyk", true, 2}, {"CMYK", true, 2},  {"Native", true, -1}, {"lab", true, 3},
                 {"xyz", true, 6},  {"ABC", false, -1}, {"CMY", false, -1}};
    for (const auto& c : cases) {
        CLayoutFilterColorItem* item = Color(std::string("COMPOSITION=\"") + c.value + "\"");
        EXPECT_EQ(item->IsCompositionMode(), c.on) << c.value;
        EXPECT_EQ(item->GetCompositionSpace(), c.space) << c.value;
    }
    // The switches accept "y" in either case, and the separator keeps its outer blanks.
    CLayoutFilterColorItem* item =
        Color("COMPSEP=\" | \" COMPPRECISION=\"2\" COMPCOMPACT=\"y\" COMPPERCENT=\"Y\" "
              "ARRANGE=\"h\" GAP_WIDTH=\"2.5\" GAP_DELTA=\"7\"");
    EXPECT_EQ(item->GetCompositionSeparator(), " | ");
    EXPECT_EQ(item->GetCompositionPrecision(), 2);
    EXPECT_TRUE(item->IsCompositionCompact());
    EXPECT_TRUE(item->IsCompositionPercent());
    EXPECT_EQ(item->GetArrangement(), 1);
    EXPECT_DOUBLE_EQ(item->GetGapWidth(1.0), 2.5);
    EXPECT_EQ(item->GetGapDelta(), 7);
    EXPECT_TRUE(item->HasGaps());
    // Unknown words are no error: "maybe" leaves the switch off, and "x" gives arrangement 2 where
    // "h" gave 1.
    item = Color("COMPCOMPACT=\"maybe\" ARRANGE=\"x\" GAP_WIDTH=\"0.9\"");
    EXPECT_FALSE(item->IsCompositionCompact());
    EXPECT_EQ(item->GetArrangement(), 2);
    EXPECT_FALSE(item->HasGaps()) << "gaps under a point truncate to 0";
}

TEST_F(LayoutColorItems, RateKeys)
{
    // RATE takes either a letter, which picks a mode and leaves the scale at 1, or a number, which
    // is a percentage and gives mode 0.
    CLayoutFilterColorItem* item = Color("RATE=\"z\"");
    EXPECT_EQ(item->GetRateMode(), 4);
    EXPECT_DOUBLE_EQ(item->GetScale(), 1.0);
    // 50 percent gives a scale of 0.5, and the width is reported with it applied: 40 x 0.5 = 20.
    item = Color("WIDTH=\"40\" RATE=\"50\"");
    EXPECT_EQ(item->GetRateMode(), 0);
    EXPECT_DOUBLE_EQ(item->GetScale(), 0.5);
    EXPECT_DOUBLE_EQ(item->GetImageFactor(), 0.5);
    EXPECT_DOUBLE_EQ(item->GetWidth(1.0), 20.0);
    EXPECT_EQ(Color("")->GetRateMode(), 3) << "fit by default";
}

TEST_F(LayoutColorItems, RateThatIsNoScaleLeavesTheScale)
{
    // Every later zoom divides by the item's scale: a scale of 0 gave NaN geometry
    // and font sizes.
    for (const char* rate : {"0", "-50", "abc", "1e999"}) {
        CLayoutFilterColorItem* item =
            Color(std::string("WIDTH=\"40\" FONT_SIZE=\"10\" RATE=\"") + rate + "\"");
        EXPECT_EQ(item->GetRateMode(), 0) << rate;
        EXPECT_DOUBLE_EQ(item->GetScale(), 1.0) << rate;
        // The layout's scale works on top of the item's. With the item at 1, the width becomes 40
        // x 2 = 80 and the font size 10 x 2 = 20; a wrong item scale would show in both.
        layout->SetScale(2.0);
        EXPECT_DOUBLE_EQ(item->GetWidth(1.0), 80.0) << rate;
        EXPECT_EQ(item->GetFontSize(1.0), 20) << rate;
    }
    // The number is a percentage even below 1, so 0.5 means 0.5 / 100 = 0.005 and not one half.
    EXPECT_DOUBLE_EQ(Color("RATE=\"0.5\"")->GetScale(), 0.005) << "a small positive rate still counts";
}

TEST_F(LayoutColorItems, ColoursInAndOut)
{
    CLayoutFilterColorItem* item = Color("");
    // A new item is float RGB, type 128. Types count up from a base by space: 100 for bytes, 114
    // for 16-bit channels, 128 for floats.
    EXPECT_EQ(item->GetFieldType(), 128);
    // 65535 is full lightness and reads back as 100. 32896 is 128 x 257, the neutral value of an
    // 8-bit Lab axis widened to 16 bits.
    const uint16_t lab16[4] = {65535, 32896, 0, 0};
    // The setter's depth does not decide the field type: 16-bit Lab gives the byte type 100 + 3 =
    // 103. An item that must exchange 16-bit values needs SetFieldType afterwards.
    item->SetColor16(lab16, 3, "Lab D50", nullptr, nullptr);
    EXPECT_EQ(item->GetFieldType(), 103) << "100 + space, not 114 + space";
    float c[4];
    int16_t space = -1;
    char name[16];
    item->GetColor(c, space, name, sizeof name);
    EXPECT_EQ(space, 3);
    EXPECT_FLOAT_EQ(c[0], 100.0f);
    EXPECT_STREQ(name, "Lab D50");
    // "Lab D50" needs eight bytes with its terminator and the buffer has four. The old text makes
    // it visible that the buffer is emptied, neither left alone nor filled with a cut name.
    char small[4] = "xyz";
    item->GetColor(c, space, small, sizeof small);
    EXPECT_STREQ(small, "") << "a name that does not fit comes out empty";
    uint16_t back[4];
    // A null name with size 0 means the caller does not want the name.
    item->GetColor16(back, space, nullptr, 0);
    EXPECT_EQ(back[0], 65535);
    EXPECT_EQ(back[1], 32896);
    EXPECT_EQ(back[2], 0);

    const uint8_t cmyk[4] = {10, 20, 30, 40};
    // The longest name that is kept has 256 characters. One more and the whole name is dropped,
    // not shortened.
    item->SetColor8(cmyk, 2, std::string(256, 'n').c_str(), nullptr, nullptr);
    EXPECT_EQ(item->GetFieldType(), 102);
    EXPECT_EQ(item->GetColorName().size(), 256u);
    uint8_t bytes[4];
    item->GetColor8(bytes, space, nullptr, 0);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), std::vector<uint8_t>(cmyk, cmyk + 4));
    item->SetColor8(cmyk, 2, std::string(257, 'n').c_str(), nullptr, nullptr);
    EXPECT_EQ(item->GetColorName(), "") << "257 characters are stored empty";

    const float rgb[4] = {0.25f, 0.5f, 0.75f, 0};
    // Space 9 lies outside the seven known ones, so the item falls back to space 0 and type 128 +
    // 0.
    item->SetColor(rgb, 9, nullptr, nullptr, nullptr);
    EXPECT_EQ(item->GetFieldType(), 128) << "a space outside 0 to 6 is RGB";
}

TEST_F(LayoutColorItems, DrawShowsChipOrBorderOnlyWhenSkipped)
{
    CLayoutFilterColorItem* item =
        Color("TOP=\"0\" LEFT=\"0\" WIDTH=\"40\" HEIGHT=\"20\" BORDER_WIDTH=\"1\" BORDER_COLOR=\"#FF0000\"");
    const uint8_t red[4] = {255, 0, 0, 0};
    item->SetColor8(red, 0, "sRGB", nullptr, nullptr);
    TestCanvas canvas(40, 20);
    // The skip lasts for one draw: the first call leaves the chip out but still paints the border,
    // and the second draws the chip again without any reset.
    item->SkipNextDraw();
    item->Draw(canvas.Drawer(), 1.0);
    EXPECT_TRUE(draw.swatches.empty());
    // Byte 2 of a pixel holds red, and the border colour is pure red. The pixels must be unlocked
    // again before the next draw.
    uint8_t* p = canvas.Offscreen()->LockPixels();
    EXPECT_EQ(p[2], 255) << "the border is drawn";
    canvas.Offscreen()->UnlockPixels();
    item->Draw(canvas.Drawer(), 1.0);
    ASSERT_EQ(draw.swatches.size(), 1u);
    // Rect16 lists top, left, bottom, right, so a chip 40 wide and 20 high ends in 20, 40.
    EXPECT_TRUE(draw.swatches[0].rect == (Rect16{0, 0, 20, 40}));
    EXPECT_EQ(draw.swatches[0].profile, "sRGB");

    draw.swatches.clear();
    // A marked chip adds a second swatch inset by a quarter on each side: 20 / 4 = 5 from top and
    // bottom, 40 / 4 = 10 from left and right, which leaves 5, 10, 15, 30.
    item->SetMarked(true);
    item->Draw(canvas.Drawer(), 1.0);
    ASSERT_EQ(draw.swatches.size(), 2u) << "the marked state reaches the chip";
    EXPECT_TRUE(draw.swatches[1].rect == (Rect16{5, 10, 15, 30}));
}

TEST_F(LayoutColorItems, GradientKeysMapAndRelabelColumns)
{
    // The empty value between the commas uses up no column, so 50 goes to column 1 and 0 to column
    // 2. A percentage p maps to entry 255 - p x 2.55: 100 gives 0, 0 gives 255, and 50 gives 255 -
    // 128 = 127.
    CLayoutGradientItem* item = Gradient("PERCENTAGES=\"100,,50,0\"");
    uint8_t map[256];
    item->GetColumnMap(map);
    EXPECT_EQ(map[0], 0);
    EXPECT_EQ(map[1], 127) << "50 x 2.55 = 127.5 rounds to 128";
    EXPECT_EQ(map[2], 255);
    EXPECT_EQ(map[3], 3) << "later columns keep their entries";
    EXPECT_EQ(item->GetColumns(), 256);

    // A label is a length byte followed by its text with no terminator, so the 16-byte buffer has
    // room for 15 bytes of text.
    auto label = [](CLayoutGradientItem* g, int entry) {
        uint8_t l[16];
        g->GetLabel(entry, l);
        return std::string(reinterpret_cast<char*>(l + 1), l[0]);
    };
    // Without PERCENTAGES the parts go to entries 0, 1 and so on. An entry without a part shows
    // 255 minus its number, here 255 - 2 = 253.
    item = Gradient("LPARTS=\"a,b\"");
    EXPECT_EQ(label(item, 0), "a");
    EXPECT_EQ(label(item, 1), "b");
    EXPECT_EQ(label(item, 2), "253");
    // With PERCENTAGES each part labels the entry its percentage maps to: 100 is entry 0 and 0 is
    // entry 255. Entry 1 has no part and falls back to 255 - 1 = 254.
    item = Gradient("PERCENTAGES=\"100,0\" LPARTS=\"a,b\"");
    EXPECT_EQ(label(item, 0), "a");
    EXPECT_EQ(label(item, 255), "b");
    EXPECT_EQ(label(item, 1), "254");

    // Labels keep 15 bytes at most, cut before a character that would not fit.
    item = Gradient("LPARTS=\"" + std::string(14, 'x') + "\xC3\xA9,ok\"");
    EXPECT_EQ(label(item, 0), std::string(14, 'x'));
    EXPECT_EQ(label(item, 1), "ok");

    // More than 256 values: the rest is ignored.
    std::string many;
    for (int k = 0; k < 300; ++k)
        many += "0,";
    item = Gradient("PERCENTAGES=\"" + many + "\"");
    item->GetColumnMap(map);
    EXPECT_EQ(map[255], 255);

    // A number in COLUMNSIZE turns automatic sizing off. "dmp" selects display mode 2, while the
    // unknown "dmx" below gives mode 0.
    item = Gradient("COLUMNSIZE=\"3\" DMODE=\"dmp\"");
    EXPECT_FALSE(item->IsAutoColumnSize());
    EXPECT_DOUBLE_EQ(item->GetColumnWidth(1.0), 3.0);
    EXPECT_EQ(item->GetDisplayMode(), 2);
    EXPECT_EQ(Gradient("DMODE=\"dmx\"")->GetDisplayMode(), 0);
}

TEST_F(LayoutColorItems, GradientColumnsAndStopMarks)
{
    CLayoutGradientItem* item = Gradient("TOP=\"0\" LEFT=\"0\" WIDTH=\"30\" HEIGHT=\"10\" COLUMNS=\"4\"");
    // The byte table holds 256 colours of four bytes, then one stop flag per entry from offset
    // 1024. The first channel of each colour is its own entry number, so a recorded swatch tells
    // which entry it came from.
    uint8_t data[kLayoutGradient8Bytes] = {};
    for (int e = 0; e < 256; ++e)
        data[e * 4] = static_cast<uint8_t>(e);
    data[1024 + 0] = 255;
    data[1024 + 2] = 255;
    item->SetGradient8(data, 0, nullptr);
    TestCanvas canvas(30, 10);
    item->Draw(canvas.Drawer(), 1.0);
    ASSERT_EQ(draw.swatches.size(), 4u);
    // 30 / 4 = 7.5: ends truncated.
    const int16_t edges[5] = {0, 7, 15, 22, 30};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(draw.swatches[k].rect.left, edges[k]) << k;
        EXPECT_EQ(draw.swatches[k].rect.right, edges[k + 1]) << k;
        EXPECT_EQ(draw.swatches[k].color[0], k) << "column k shows entry k";
    }

    // The value is passed with its length, 3 characters. Changing the mode after the gradient was
    // set keeps its colours and stops.
    item->SetAttribute("DMODE=", "dmc", 3, nullptr);
    draw.swatches.clear();
    item->Draw(canvas.Drawer(), 1.0);
    EXPECT_TRUE(draw.swatches.empty());
    // In this mode the columns are painted straight into the canvas and not as swatches. The
    // samples at x = 3, 10 and 18 lie inside columns 0 to 7, 7 to 15 and 15 to 22. Rows are
    // stepped by GetRowBytes, as a row may be padded beyond its pixels.
    const uint8_t* p = canvas.Offscreen()->LockPixels();
    const int32_t row = canvas.Offscreen()->GetRowBytes();
    EXPECT_EQ(p[5 * row + 3 * 4], 0) << "entry 0 is a stop: black";
    EXPECT_EQ(p[5 * row + 10 * 4], 255) << "entry 1 is not: white";
    EXPECT_EQ(p[5 * row + 18 * 4], 0) << "entry 2 is a stop";
    canvas.Offscreen()->UnlockPixels();
}

TEST_F(LayoutColorItems, GradientEntriesAndDepths)
{
    CLayoutGradientItem* item = Gradient("");
    EXPECT_EQ(item->GetFieldType(), 135);
    const uint8_t grey[4] = {128, 128, 128, 0};
    // The stop flag passed here is false, yet entry 0 reads back as a stop: setting a single entry
    // cannot take the stop from the start of the ramp.
    item->SetEntryColor8(0, grey, 0, false, nullptr);
    item->SetEntryColor8(7, grey, 0, true, nullptr);
    // 256 is one past the last entry; the call must not disturb the entries read below.
    item->SetEntryColor8(256, grey, 0, true, nullptr);
    uint8_t out[4];
    uint8_t stop = 0;
    int16_t space = -1;
    item->GetEntryColor8(0, out, stop, space, nullptr, 0);
    EXPECT_EQ(stop, 255) << "entry 0 stays a stop";
    EXPECT_EQ(out[0], 128);
    item->GetEntryColor8(7, out, stop, space, nullptr, 0);
    EXPECT_EQ(stop, 255);
    item->SetEntryColor8(7, grey, 0, false, nullptr);
    item->GetEntryColor8(7, out, stop, space, nullptr, 0);
    EXPECT_EQ(stop, 0);

    uint8_t lab8[kLayoutGradient8Bytes];
    // The first two channels run in opposite directions and every third entry is a stop, so
    // swapped channels, shifted entries or misplaced flags would all show in the comparison.
    for (int e = 0; e < 256; ++e) {
        lab8[e * 4] = static_cast<uint8_t>(e);
        lab8[e * 4 + 1] = static_cast<uint8_t>(255 - e);
        lab8[e * 4 + 2] = 128;
        lab8[e * 4 + 3] = 0;
        lab8[1024 + e] = e % 3 == 0 ? 255 : 0;
    }
    item->SetGradient8(lab8, 3, "Lab");
    // Byte gradients have types from 107 up by space: 107 + 3 = 110. As with single colours, the
    // 16-bit setter below also gives a byte type, 107 + 2 = 109.
    EXPECT_EQ(item->GetFieldType(), 110);
    uint8_t again[kLayoutGradient8Bytes];
    item->GetGradient8(again, space, nullptr, 0);
    EXPECT_EQ(std::vector<uint8_t>(again, again + sizeof again),
              std::vector<uint8_t>(lab8, lab8 + sizeof lab8));

    uint8_t cmyk16[kLayoutGradient16Bytes];
    // Entries are eight bytes here and the flags start at 256 x 8 = 2048. Values such as e x 100
    // are mostly no multiples of 257, so they would not survive a detour through bytes: the stored
    // table is finer than the field type suggests.
    for (int e = 0; e < 256; ++e) {
        const uint16_t v[4] = {static_cast<uint16_t>(e * 257), 0, 65535, static_cast<uint16_t>(e * 100)};
        std::memcpy(cmyk16 + e * 8, v, 8);
        // Entry 0 is no stop in this table and comes back that way. Setting a whole table keeps
        // the flags as given, unlike setting a single entry.
        cmyk16[2048 + e] = e == 9 ? 255 : 0;
    }
    item->SetGradient16(cmyk16, 2, nullptr);
    EXPECT_EQ(item->GetFieldType(), 109);
    uint8_t back16[kLayoutGradient16Bytes];
    item->GetGradient16(back16, space, nullptr, 0);
    EXPECT_EQ(space, 2);
    EXPECT_EQ(std::vector<uint8_t>(back16, back16 + sizeof back16),
              std::vector<uint8_t>(cmyk16, cmyk16 + sizeof cmyk16));
}

// The colour of each family and space, put by one item and taken by another.
TEST_F(LayoutColorItems, DragExchangeRoundTrips)
{
    for (int16_t space = 0; space < 7; ++space) {
        SCOPED_TRACE(space);
        CDataContainer data(&controller);
        CLayoutFilterColorItem* from = Color("NAME=\"chip\"");
        const float color[4] = {0.1f * space, 0.2f, 0.3f, 0.4f};
        from->SetColor(color, space, "Profile", nullptr, nullptr);
        ASSERT_EQ(from->PutToContainer(&data), 0);
        // The colour travels in a record whose type names both the family and the space; the
        // profile or ink name goes in a separate 'fvPf' record.
        EXPECT_EQ(data.CountRecords(LayoutColorDataType('f', space), 0), 1);
        EXPECT_EQ(data.CountRecords(Code("fvPf"), 0), 1);

        CLayoutFilterColorItem to(&controller, nullptr);
        ASSERT_TRUE(to.CanTakeFromContainer(&data, 0, 0));
        to.TakeFromContainer(&data, 0, 0, 1);
        float got[4];
        int16_t gotSpace = -1;
        char name[32];
        to.GetColor(got, gotSpace, name, sizeof name);
        EXPECT_EQ(gotSpace, space);
        // Exact comparison of floats is right here, because the values are carried over unchanged
        // in their own space.
        EXPECT_EQ(std::vector<float>(got, got + 4), std::vector<float>(color, color + 4));
        EXPECT_STREQ(name, "Profile");

        // Gradients of both families, the first colour of which a colour item takes.
        CLayoutGradientItem* gradient = Gradient("NAME=\"g\"");
        // A full gradient record holds 256 colours of four floats, 4096 bytes, then 256 stop flags
        // up to byte 4351. The mark at 4575 lies beyond both and shows that the tail of the record
        // travels too.
        uint8_t record[kLayoutGradientBytes] = {};
        std::memcpy(record, color, 16);
        record[4096] = 255;
        record[4575] = 0x5A;
        gradient->SetGradient(record, space, "G");
        CDataContainer g(&controller);
        ASSERT_EQ(gradient->PutToContainer(&g), 0);
        ASSERT_EQ(g.CountRecords(LayoutColorDataType('g', space), 0), 1);
        CLayoutGradientItem taker(&controller, nullptr);
        taker.TakeFromContainer(&g, 0, 0, 1);
        uint8_t taken[kLayoutGradientBytes];
        taker.GetGradient(taken, gotSpace, name, sizeof name);
        EXPECT_EQ(gotSpace, space);
        EXPECT_EQ(std::vector<uint8_t>(taken, taken + sizeof taken),
                  std::vector<uint8_t>(record, record + sizeof record));

        CDataContainer r(&controller);
        // An 'r' record has the same bytes as a 'g' record but is taken only on request. Without
        // the flag the taker keeps its initial type 135; with it the type becomes 135 + space.
        ASSERT_EQ(r.AddRecord(LayoutColorDataType('r', space), 0, "r", record, kLayoutGradientBytes), 0);
        CLayoutGradientItem rTaker(&controller, nullptr);
        rTaker.TakeFromContainer(&r, 0, 0, 1);
        EXPECT_EQ(rTaker.GetFieldType(), 135) << "'r' only with flag 0x80";
        rTaker.TakeFromContainer(&r, 0x80, 0, 1);
        EXPECT_EQ(rTaker.GetFieldType(), 135 + space);
        // A colour item given a whole gradient uses the first 16 bytes, the colour of entry 0.
        CLayoutFilterColorItem rColor(&controller, nullptr);
        rColor.TakeFromContainer(&r, 0x80, 0, 1);
        rColor.GetColor(got, gotSpace, nullptr, 0);
        EXPECT_EQ(gotSpace, space);
        EXPECT_EQ(std::vector<float>(got, got + 4), std::vector<float>(color, color + 4));
    }
}

TEST_F(LayoutColorItems, TakeOrderAndTypes)
{
    CDataContainer data(&controller);
    const float rgb[4] = {1, 0, 0, 0}, hsb[4] = {0.5f, 1, 1, 0};
    uint8_t record[kLayoutGradientBytes] = {};
    const float lab[4] = {50, 0, 0, 0};
    std::memcpy(record, lab, 16);
    // The records are added in the reverse of the order in which they are looked for. The item
    // still ends with RGB, so its own search order decides, not the order in the container.
    ASSERT_EQ(data.AddRecord(LayoutColorDataType('g', 3), 0, "x", record, kLayoutGradientBytes), 0);
    ASSERT_EQ(data.AddRecord(LayoutColorDataType('f', 1), 0, "x", hsb, 16), 0);
    ASSERT_EQ(data.AddRecord(LayoutColorDataType('f', 0), 0, "x", rgb, 16), 0);
    CLayoutFilterColorItem item(&controller, nullptr);
    float got[4];
    int16_t space = -1;
    item.TakeFromContainer(&data, 0, 0, 1);
    item.GetColor(got, space, nullptr, 0);
    EXPECT_EQ(space, 0) << "'f' types in the order RGB, HSB, ...";

    // A 16-bit item puts its colour but takes none.
    const uint16_t c16[4] = {1, 2, 3, 4};
    item.SetColor16(c16, 1, nullptr, nullptr, nullptr);
    // SetColor16 alone would leave type 101; 115 = 114 + 1 makes it a 16-bit item. Putting still
    // writes the float record of space 1.
    item.SetFieldType(115);
    CDataContainer put(&controller);
    item.SetName("n");
    ASSERT_EQ(item.PutToContainer(&put), 0);
    EXPECT_EQ(put.CountRecords(LayoutColorDataType('f', 1), 0), 1);
    // The container does hold colours that a float item would take, so the unchanged type comes
    // from the refusal alone.
    item.TakeFromContainer(&data, 0, 0, 1);
    EXPECT_EQ(item.GetFieldType(), 115);

    // A path, found first, makes picture content; the name is read up to its first zero.
    CDataContainer path(&controller);
    char bytes[512] = {};
    // The path is 15 bytes long, with zeros up to byte 19 and then filler. A reader that used the
    // record's full length would pick up the filler.
    std::strcpy(bytes, "/pictures/a.png");
    std::memset(bytes + 20, 'x', 100);
    ASSERT_EQ(path.AddRecord(Code("path"), 0, "p", bytes, 512), 0);
    ASSERT_EQ(path.AddRecord(LayoutColorDataType('f', 0), 0, "p", rgb, 16), 0);
    CLayoutFilterColorItem picture(&controller, nullptr);
    picture.TakeFromContainer(&path, 0, 0, 1);
    EXPECT_EQ(picture.GetContentKind(), 1);
    EXPECT_EQ(picture.GetImagePath().GetUtf8(), "/pictures/a.png");
    CDataContainer pathOut(&controller);
    picture.SetName("p");
    ASSERT_EQ(picture.PutToContainer(&pathOut), 0);
    // One byte more than the record's 512, so the text is terminated even if the record fills its
    // whole length. The length goes in as the buffer's capacity.
    char round[513] = {};
    uint32_t length = 512;
    ASSERT_EQ(pathOut.GetRecordData(Code("path"), 0, 1, round, &length), 0);
    EXPECT_STREQ(round, "/pictures/a.png");
}

TEST_F(LayoutColorItems, DroppedColourBecomesALibraryGradient)
{
    CLayoutGradientItem* item = Gradient("");
    CDataContainer data(&controller);
    const float cmyk[4] = {0.0f, 0.5f, 1.0f, 1.0f};
    ASSERT_EQ(data.AddRecord(LayoutColorDataType('f', 2), 0, "c", cmyk, 16), 0);
    char name[256] = "Spot 12";
    ASSERT_EQ(data.AddRecord(Code("fvPf"), 0, "c", name, 256), 0);
    ASSERT_TRUE(item->CanTakeFromContainer(&data, 0, 0));
    // One colour is spread into a whole ramp: entry 0 takes the dropped colour, entry 255 the
    // colour without ink, and only these two are stops. The type becomes 135 + 2 = 137.
    item->TakeFromContainer(&data, 0, 0, 1);
    EXPECT_EQ(item->GetFieldType(), 137) << "stored with space 2";
    uint8_t record[kLayoutGradientBytes];
    int16_t space = -1;
    char got[32];
    item->GetGradient(record, space, got, sizeof got);
    EXPECT_EQ(space, 2);
    EXPECT_STREQ(got, "Spot 12");
    // Copied out, since the byte buffer need not be aligned for floats. The last entry starts at
    // 255 x 16 = 4080. CMYK floats run backwards, with 1 as no ink.
    float first[4], last[4];
    std::memcpy(first, record, 16);
    std::memcpy(last, record + 255 * 16, 16);
    EXPECT_EQ(std::vector<float>(first, first + 4), std::vector<float>(cmyk, cmyk + 4));
    EXPECT_EQ(std::vector<float>(last, last + 4), (std::vector<float>{1, 1, 1, 1})) << "no ink at the end";
    EXPECT_EQ(record[4096], 255);
    EXPECT_EQ(record[4096 + 1], 0);
    EXPECT_EQ(record[4096 + 255], 255);

    // A 16-bit gradient item takes nothing.
    item->SetFieldType(123);
    item->TakeFromContainer(&data, 0, 0, 1);
    EXPECT_EQ(item->GetFieldType(), 123);
}

TEST_F(LayoutColorItems, CopiesKeepSettingsButNotInksOrSourceInfo)
{
    CLayoutFilterColorItem* item = Color("COMPOSITION=\"LAB\" COMPSEP=\";\" GAP_DELTA=\"3\" RATE=\"R\"");
    item->SetSourceInfo(4, 2, "text", nullptr);
    item->SetShowInksA(true);
    // The clone has no parent, so the caller owns it and must delete it.
    std::unique_ptr<CLayoutElement> copy(item->Clone(nullptr));
    auto* c = static_cast<CLayoutFilterColorItem*>(copy.get());
    EXPECT_EQ(c->GetCompositionSpace(), 3);
    EXPECT_EQ(c->GetCompositionSeparator(), ";");
    EXPECT_EQ(c->GetGapDelta(), 3);
    EXPECT_EQ(c->GetRateMode(), 2);
    // Zero and false are the values of an item never given any source or inks, so the copy starts
    // afresh in these parts.
    EXPECT_EQ(c->GetSourceNumber(), 0);
    EXPECT_FALSE(c->GetShowInksA());
}

} // namespace

// The chip joins two tables by identifier: the scheme gives the names, the selection the
// identifiers and levels. The result follows the order of the selection.
TEST_F(LayoutColorItems, AChipShowsTheInksItsInkLevelsName)
{
    CLayoutFilterColorItem chip(&controller, nullptr);
    InkSchemeTable table{};
    // Cleared first, and the copy below stops one byte short of each name field, so every name
    // ends in a zero.
    table.count = 3;
    const uint8_t ids[3] = {4, 9, 2};
    const char* names[3] = {"Cyan", "Magenta", "Yellow"};
    for (int k = 0; k < 3; ++k) {
        table.ids[k] = ids[k];
        std::strncpy(table.longNames[k], names[k], sizeof table.longNames[k] - 1);
    }
    chip.SetInkTable(table);
    struct Case
    {
        const char* what;
        InkLevelTable levels;
        bool shown;
        std::vector<std::string> inks;
        std::vector<uint8_t> wantLevels;
    };
    // Unused places get identifier 255, which the scheme does not contain. The count is set apart
    // from the entries, so a case can hold more entries than it counts.
    auto levels = [](int16_t count, std::vector<std::pair<uint8_t, uint8_t>> entries) {
        InkLevelTable t{};
        std::fill(std::begin(t.ids), std::end(t.ids), uint8_t{255});
        t.count = count;
        for (size_t k = 0; k < entries.size(); ++k) {
            t.ids[k] = entries[k].first;
            t.levels[k] = entries[k].second;
        }
        return t;
    };
    // In the first case 2 is Yellow and 4 is Cyan, although the scheme lists Cyan first. In the
    // second, level 10 goes together with the unknown identifier 7, so names and levels stay
    // paired.
    const Case cases[] = {
        {"two inks in the table's other order",
         levels(2, {{2, 40}, {4, 200}}),
         true,
         {"Yellow", "Cyan"},
         {40, 200}},
        {"an identifier the table lacks is left out", levels(2, {{7, 10}, {9, 90}}), true, {"Magenta"}, {90}},
        {"entries past the count are not read", levels(1, {{4, 1}, {9, 2}}), true, {"Cyan"}, {1}},
        {"inks not shown", levels(2, {{2, 40}, {4, 200}}), false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chip.SetShowInksA(c.shown);
        chip.SetShowInksB(true);
        // The selection is handed over as bare bytes without a size, so the pointer must lead to a
        // complete InkLevelTable.
        chip.SetInkSelection(reinterpret_cast<const uint8_t*>(&c.levels));
        const ItemMultichannel inks = chip.SelectedInks(0);
        EXPECT_EQ(inks.names, c.inks);
        EXPECT_EQ(inks.levels, c.wantLevels);
    }
    // Both displays are on and the scheme is set, so the empty result can come only from the empty
    // selection.
    CLayoutFilterColorItem fresh(&controller, nullptr);
    fresh.SetInkTable(table);
    fresh.SetShowInksA(true);
    fresh.SetShowInksB(true);
    EXPECT_TRUE(fresh.SelectedInks(0).names.empty()) << "a new chip selects no ink";
}
