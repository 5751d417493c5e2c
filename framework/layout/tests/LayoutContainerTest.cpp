// Containers: child parsing with blanking, automatic sizes, section keys, ORDER,
// hit tests and lookups, child values and the nesting limit.
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutGradientItem.h"
#include "framework/layout/CLayoutHeader.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// "Separacion.lyt": a colour chip and the separation's name.
const char kSeparacion[] =
    "<TITLE STRING=\"Separacion\">"
    "<BODY WIDTH=\"136\" HEIGHT=\"31\""
    "  <FILTERCOLOR NAME=\"Color\" TOP=\"5\" LEFT=\"4\" WIDTH=\"22\" HEIGHT=\"22\" BORDER_WIDTH=\"1\">"
    "  <FIELD NAME=\"Name\" TYPE=\"19\" TOP=\"9\" LEFT=\"32\" WIDTH=\"100\" HEIGHT=\"14\" "
    "FONT_NAME=\"Geneva\">"
    ">";

// Tests keep their layouts in local variables, which are gone before the fixture's controller is
// destroyed.
class LayoutContainer : public ::testing::Test
{
protected:
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. After a failed parse the test goes on with whatever the layout
    // holds.
    std::unique_ptr<CLayout> Parse(const std::string& text)
    {
        auto layout = std::make_unique<CLayout>(&controller, nullptr);
        EXPECT_EQ(layout->ParseTemplate(text, nullptr), 0);
        return layout;
    }
    CNewDataController controller;
};

} // namespace

TEST_F(LayoutContainer, ChildrenAreTakenFirstSoTheBodysKeysNeverMatchInsideThem)
{
    auto layout = Parse(kSeparacion);
    CLayoutBody* body = layout->GetBody();
    EXPECT_EQ(body->GetWidth(1), 136);
    EXPECT_EQ(body->GetHeight(1), 31);
    // BODY has no TOP of its own. A search through the raw text would find the chip's TOP of 5 and
    // take it for the body's.
    EXPECT_TRUE(body->IsTopAuto()) << "the children's TOP was blanked before BODY's keys were searched";
    ASSERT_EQ(body->GetChildCount(), 2);
    EXPECT_EQ(body->GetChild(0)->GetKind(), kLayoutKindFilterColor);
    auto* name = static_cast<CLayoutFieldItem*>(body->GetChild(1));
    EXPECT_EQ(name->GetTop(1), 9);
    EXPECT_STREQ(name->GetFontName(), "Arial") << "Geneva draws in Arial";
}

TEST_F(LayoutContainer, AutomaticSizeCountsTheFirstChildsOffsetTwice)
{
    // The size is the child's far edge plus twice the first child's offset: 5 + 20 + 2 x 5 = 35
    // wide and 2 + 3 + 2 x 2 = 9 high.
    auto layout = Parse("<BODY <ITEM LEFT=\"5\" WIDTH=\"20\" TOP=\"2\" HEIGHT=\"3\">>");
    EXPECT_EQ(layout->GetBody()->GetWidth(1), 35);
    EXPECT_EQ(layout->GetBody()->GetHeight(1), 9);
    // Without children there is no first child to measure from, and the width is 0.
    CLayoutBody empty(&controller, nullptr);
    EXPECT_EQ(empty.GetWidth(1), 0);
}

TEST_F(LayoutContainer, HeaderMarginsAreWholeNumbers)
{
    // The whole value must be one integer, with blanks allowed around it but not after the sign.
    // Numbers too large are held at 2147483647 and do not wrap round to negative ones.
    const struct
    {
        const char* value;
        int32_t margin;
    } cases[] = {
        {" 12 ", 12},
        {"-7", -7},
        {"123456789", 123456789},
        {"2147483648", 2147483647},
        {"9999999999", 2147483647},
        {"1.5", 99},
        {"12a", 99},
        {"", 99},
        {"-", 99},
        {"- 3", 99},
    };
    for (const auto& c : cases) {
        auto layout = Parse(std::string("<HEADER MARGIN_TOP=\"") + c.value + "\" <TEXT>>");
        CLayoutHeader* header = layout->GetHeader();
        // 99 marks the values that must be refused; no accepted row uses it. A refused value
        // leaves the margin at its initial 0.
        if (c.margin == 99) {
            EXPECT_EQ(header->GetMarginTop(1), 0) << "'" << c.value << "' leaves the margin unchanged";
        } else {
            EXPECT_EQ(header->GetMarginTop(1), c.margin) << c.value;
        }
    }
    auto layout = Parse("<BODY MARGIN_LEFT=\"4\" <TEXT>>");
    EXPECT_EQ(layout->GetBody()->GetMarginLeft(1), 4);
}

TEST_F(LayoutContainer, OrderMapsEntriesItNamesAndLeavesTheRest)
{
    // The list replaces the start of an identity map: entry 0 becomes 3, entry 1 stays 1, and
    // later entries keep their own number. An index outside the map comes back as it is, also when
    // negative.
    auto layout = Parse("<BODY ORDER=\"3,1\" <TEXT>>");
    CLayoutBody* body = layout->GetBody();
    EXPECT_EQ(body->MapIndex(0), 3);
    EXPECT_EQ(body->MapIndex(1), 1);
    EXPECT_EQ(body->MapIndex(2), 2);
    EXPECT_EQ(body->MapIndex(55), 55);
    EXPECT_EQ(body->MapIndex(56), 56);
    EXPECT_EQ(body->MapIndex(-1), -1);
    std::string many = "<BODY ORDER=\"";
    // The numbers run from 100 to 159. Entry 55 takes the 56th, 155, while index 56 returns itself
    // and not 156.
    for (int i = 0; i < 60; ++i)
        many += std::to_string(100 + i) + ",";
    many += "\" <TEXT>>";
    auto longer = Parse(many);
    EXPECT_EQ(longer->GetBody()->MapIndex(55), 155);
    EXPECT_EQ(longer->GetBody()->MapIndex(56), 56) << "numbers past the 56th are ignored";
    // Empty tokens are passed over and use no entry, but "x" does use one. The three tokens left
    // are 2, x and 5, which fill entries 0 to 2.
    auto gaps = Parse("<BODY ORDER=\",2,,x,5\" <TEXT>>");
    EXPECT_EQ(gaps->GetBody()->MapIndex(0), 2);
    EXPECT_EQ(gaps->GetBody()->MapIndex(1), 0) << "a token that is no number reads 0";
    EXPECT_EQ(gaps->GetBody()->MapIndex(2), 5);
}

TEST_F(LayoutContainer, HitsExcludeTheRightEdgeAndNamesIgnoreCase)
{
    auto layout = Parse("<BODY <FIELD NAME=\"Name\" LEFT=\"10\" TOP=\"0\" WIDTH=\"20\" HEIGHT=\"10\">"
                        "<ITEM LEFT=\"30\" TOP=\"0\" WIDTH=\"5\" HEIGHT=\"10\">>");
    CLayoutBody* body = layout->GetBody();
    LayoutChildInfo info;
    // The vertical position comes first, then the horizontal one. The field covers 10 to 29
    // across, so 10 is a hit, and 30 already belongs to the item that starts there.
    EXPECT_EQ(body->FindChildAt(5, 10, info), 0);
    EXPECT_EQ(info.kind, kLayoutKindField);
    EXPECT_STREQ(info.dataName, "Name");
    // The tag names no TYPE, so 19 is what a field has by default.
    EXPECT_EQ(info.fieldType, 19);
    EXPECT_EQ(body->FindChildAt(5, 29, info), 0);
    EXPECT_EQ(body->FindChildAt(5, 30, info), 1) << "the field's right edge belongs to the next child";
    EXPECT_EQ(body->FindChildAt(10, 12, info), -1) << "the bottom edge too";
    EXPECT_EQ(body->FindChildByName("name", info, nullptr), 0);
    EXPECT_EQ(body->FindChildByName("other", info, nullptr), -1);
}

TEST_F(LayoutContainer, AShownCaptionMovesTheReportedRectangleBehindIt)
{
    auto layout = Parse("<BODY <FIELD NAME=\"Name\" CAPTION=\"Nombre\" LEFT=\"10\" TOP=\"0\" WIDTH=\"120\" "
                        "HEIGHT=\"14\">>");
    CLayoutBody* body = layout->GetBody();
    // The drawer is borrowed from the offscreen and must be given back with ReleaseDrawer.
    NOffscreen offscreen(200, 40);
    NDrawer* drawer = offscreen.GetDrawer();
    layout->Draw(drawer, 1.0); // the first draw measures the caption
    offscreen.ReleaseDrawer(drawer);
    auto* field = static_cast<CLayoutFieldItem*>(body->GetChild(0));
    const int32_t caption = field->GetCaptionWidth(1.0);
    // A caption width of 0 would let the next check pass without any shift, so the test stops
    // here.
    ASSERT_GT(caption, 0);
    LayoutChildInfo info;
    // Only the reported rectangle moves behind the caption. The hit test still uses the field's
    // full area, which starts at 10, so a click on the caption finds the field.
    body->GetChildInfo(0, info, nullptr);
    EXPECT_EQ(info.left, 10 + caption);
    EXPECT_EQ(body->FindChildAt(5, 11, info), 0) << "hit on the caption as well";
}

// Colour chips and gradients give and take their values (at the depth of their field
// type, with the colour name and, while they show inks, the ink data) as the list
// views' colour editor reads and answers them; a gradient reports the level under the
// point.
TEST_F(LayoutContainer, ColourAndGradientValuesGoThroughTheirItems)
{
    auto layout = Parse("<BODY <FILTERCOLOR NAME=\"Chip\" LEFT=\"0\" TOP=\"0\" WIDTH=\"20\" HEIGHT=\"20\">"
                        "<GRADIENT NAME=\"Ramp\" LEFT=\"30\" TOP=\"0\" WIDTH=\"64\" HEIGHT=\"20\">>");
    CLayoutBody* body = layout->GetBody();
    auto* chip = static_cast<CLayoutFilterColorItem*>(body->GetChild(0));
    auto* ramp = static_cast<CLayoutGradientItem*>(body->GetChild(1));

    // Bytes (RGB), 16-bit channels (RGB) and floats (Lab).
    const uint8_t bytes[4] = {10, 20, 30, 0};
    // Sets the byte type 100, so the first bytes of value.color are the channels. The same buffer
    // holds 16-bit or float channels for other types, and a caller must know the field type to
    // read it.
    chip->SetColor8(bytes, 0, "sRGB", nullptr, nullptr);
    LayoutChildValue value;
    body->GetChildValue(0, value);
    EXPECT_EQ(std::vector<uint8_t>(value.color, value.color + 3), (std::vector<uint8_t>{10, 20, 30}));
    EXPECT_STREQ(value.colorName, "sRGB");
    EXPECT_EQ(value.extraPresent, 0);
    const uint8_t edited[4] = {200, 100, 50, 0};
    std::memcpy(value.color, edited, 4);
    std::strcpy(value.colorName, "Otro");
    body->SetChildValue(0, value);
    uint8_t back8[4] = {};
    int16_t space = -1;
    char name[256] = {};
    chip->GetColor8(back8, space, name, sizeof name);
    EXPECT_EQ(std::vector<uint8_t>(back8, back8 + 3), (std::vector<uint8_t>{200, 100, 50}));
    // The edit names no space; the chip keeps its own while the colour and its name change.
    EXPECT_EQ(space, 0);
    EXPECT_STREQ(name, "Otro");

    // Changing the type changes only the depth of the exchange, not the colour: the byte 200 now
    // reads as 200 x 257 = 51400. Writing back with one channel at 0 leaves green at 100.
    chip->SetFieldType(114);
    body->GetChildValue(0, value);
    uint16_t wide[4];
    std::memcpy(wide, value.color, sizeof wide);
    EXPECT_EQ(wide[0], 200 * 257);
    wide[0] = 0;
    std::memcpy(value.color, wide, sizeof wide);
    body->SetChildValue(0, value);
    chip->GetColor8(back8, space, name, sizeof name);
    EXPECT_EQ(back8[0], 0);
    EXPECT_EQ(back8[1], 100);

    const float lab[4] = {50, 10, -20, 0};
    // The float setter also moves the type to float Lab, so the next value holds floats without a
    // call to SetFieldType.
    chip->SetColor(lab, 3, "", nullptr, nullptr);
    body->GetChildValue(0, value);
    float floats[4];
    std::memcpy(floats, value.color, sizeof floats);
    EXPECT_EQ(std::vector<float>(floats, floats + 3), (std::vector<float>{50, 10, -20}));
    floats[0] = 75;
    std::memcpy(value.color, floats, sizeof floats);
    body->SetChildValue(0, value);
    float backFloats[4];
    chip->GetColor(backFloats, space, name, sizeof name);
    EXPECT_EQ(backFloats[0], 75);
    EXPECT_EQ(space, 3);

    // Ink data only while the chip shows inks; the source index is not read.
    chip->SetShowInksA(true);
    chip->SetShowInksB(true);
    chip->SetSourceInfo(7, 3, "Fuente", "Segunda");
    // Writes into the chip's raw selection; the 2 comes back as the count of the selection.
    chip->InkSelection()[0] = 2;
    // A cleared value, so that nothing left from the calls above can satisfy the checks.
    value = LayoutChildValue{};
    // A mark that reading must leave alone: the chip's index is 3, yet -5 stays. Callers who need
    // the index must ask the item, although writing a value back does set it, as the 4 below
    // shows.
    value.sourceIndex = -5;
    body->GetChildValue(0, value);
    EXPECT_EQ(value.extraPresent, 1);
    EXPECT_EQ(value.secondInks, 1);
    EXPECT_EQ(value.inkSelection.count, 2);
    EXPECT_EQ(value.sourceNumber, 7);
    EXPECT_EQ(value.sourceIndex, -5);
    EXPECT_STREQ(value.sourceText, "Fuente");
    EXPECT_STREQ(value.secondSourceText, "Segunda");
    value.secondInks = 0;
    value.sourceIndex = 4;
    body->SetChildValue(0, value);
    EXPECT_FALSE(chip->GetShowInksB());
    EXPECT_EQ(chip->GetSourceIndex(), 4);
    // The flag decides for the ink data as a whole. With it at 0 the number 99 is ignored and the
    // chip keeps 7.
    value.extraPresent = 0;
    value.sourceNumber = 99;
    body->SetChildValue(0, value);
    EXPECT_EQ(chip->GetSourceNumber(), 7) << "no ink data without its flag";

    // The gradient: the level under the point, then its table at each depth.
    LayoutChildInfo info;
    // The point lies 8 into a ramp 64 wide, so the entry is 8 x 256 / 64 = 32. Its label is the
    // fallback, 255 - 32 = 223, stored behind a length byte.
    EXPECT_EQ(body->FindChildAt(5, 30 + 8, info), 1);
    EXPECT_EQ(info.kind, kLayoutKindGradient);
    EXPECT_STREQ(info.dataName, "Ramp");
    EXPECT_EQ(info.fieldType, 135);
    EXPECT_EQ(info.gradientColumn, 32) << "64 points show 256 columns";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info.gradientLabel) + 1, info.gradientLabel[0]), "223");
    // Asked for by index there is no point to measure from, and the column is 0.
    body->GetChildInfo(1, info, nullptr);
    EXPECT_EQ(info.gradientColumn, 0);

    body->GetChildValue(1, value);
    uint8_t record[kLayoutGradientBytes];
    ramp->GetGradient(record, space, name, sizeof name);
    // Compares the colours and stop flags only, the first 4352 bytes, and leaves out the rest of
    // the record.
    EXPECT_EQ(std::memcmp(value.gradient, record, 4096 + 256), 0);
    const float red[4] = {1, 0, 0, 0};
    // Entry 32 starts at 32 x 16 = 512, and its stop flag is the 32nd byte after offset 4096.
    std::memcpy(value.gradient + 32 * 16, red, sizeof red);
    value.gradient[4096 + 32] = 255;
    body->SetChildValue(1, value);
    ramp->GetGradient(record, space, name, sizeof name);
    EXPECT_EQ(std::memcmp(record + 32 * 16, red, sizeof red), 0);
    EXPECT_EQ(record[4096 + 32], 255);

    uint8_t table8[kLayoutGradient8Bytes];
    ramp->GetGradient8(table8, space, name, sizeof name);
    // Writing the ramp's own table back as bytes leaves the colours alone but changes the type, so
    // the value now carries the byte table, with four bytes per entry.
    ramp->SetGradient8(table8, 0, "");
    body->GetChildValue(1, value);
    EXPECT_EQ(std::memcmp(value.gradient, table8, sizeof table8), 0);
    value.gradient[33 * 4 + 1] = 128;
    body->SetChildValue(1, value);
    ramp->GetGradient8(table8, space, name, sizeof name);
    EXPECT_EQ(table8[33 * 4 + 1], 128);
}

TEST_F(LayoutContainer, ChildValuesAndDataContainersGoThroughTheFields)
{
    auto layout = Parse("<BODY <FIELD NAME=\"Count\" TYPE=\"8\"><ITEM><FIELD NAME=\"File\" TYPE=\"91\">>");
    CLayoutBody* body = layout->GetBody();
    LayoutChildValue value;
    // The text starts with the UTF-8 byte order mark. The literal is split because a hex escape
    // takes every hex digit that follows, and "42" would become part of the last byte.
    std::strcpy(value.text, "\xEF\xBB\xBF"
                            "42");
    body->SetChildValue(0, value);
    body->SetChildValue(1, value); // a plain item has no value
    std::strcpy(value.text, "/tmp/a/b.tif");
    body->SetChildValue(2, value);
    LayoutChildValue read;
    body->GetChildValue(0, read);
    EXPECT_STREQ(read.text, "\xEF\xBB\xBF"
                            "42");
    body->GetChildValue(2, read);
    // The path was set without the mark but is read with it. The mark is optional on the way in
    // and added on the way out.
    EXPECT_STREQ(read.text, "\xEF\xBB\xBF/tmp/a/b.tif");
    body->GetChildValue(7, read); // no such child: nothing

    CDataContainer data(&controller);
    EXPECT_EQ(body->PutChildToContainer(0, &data, 0), 0);
    // An item without a value reports success when asked to put one, so 0 does not prove that a
    // record was written.
    EXPECT_EQ(body->PutChildToContainer(1, &data, 0), 0);
    EXPECT_TRUE(body->CanChildTakeFromContainer(0, &data, 0, 0));
    EXPECT_FALSE(body->CanChildTakeFromContainer(1, &data, 0, 0));
    EXPECT_FALSE(body->CanChildTakeFromContainer(2, &data, 0, 0)) << "no path in the container";
    // Wiped first, so the 42 can come only from the container.
    static_cast<CLayoutFieldItem*>(body->GetChild(0))->SetLong(0);
    EXPECT_EQ(body->ChildTakeFromContainer(0, &data, 0, 0, 1), 0);
    EXPECT_EQ(static_cast<CLayoutFieldItem*>(body->GetChild(0))->GetLong(), 42);
}

TEST_F(LayoutContainer, CopiesCloneTheChildren)
{
    auto layout = Parse(std::string(kSeparacion) + "<HEADER MARGIN_LEFT=\"3\" <TEXT STRING=\"h\">>");
    CLayout copy(*layout, nullptr);
    ASSERT_EQ(copy.GetBody()->GetChildCount(), 2);
    // The copy has its own children, and their parent is the copied body. A parent pointer left at
    // the source would dangle once the source is cleared.
    EXPECT_NE(copy.GetBody()->GetChild(0), layout->GetBody()->GetChild(0));
    EXPECT_EQ(copy.GetBody()->GetChild(0)->GetParent(), copy.GetBody());
    EXPECT_EQ(copy.GetHeader()->GetMarginLeft(1), 3);
    EXPECT_EQ(copy.GetTitle(), layout->GetTitle());
    // Emptying the source must leave the copy whole, as the two share no elements.
    layout->Clear();
    EXPECT_FALSE(layout->HasBody());
    EXPECT_TRUE(copy.HasBody());
}

TEST_F(LayoutContainer, NestingStopsAtItsLimit)
{
    // Containers nest only through repeated cells, which come later; a chain built
    // by program shows the limit.
    std::vector<std::unique_ptr<CLayoutContainer>> chain;
    CLayoutElement* parent = nullptr;
    for (int32_t depth = 1; depth <= kLayoutMaxNesting + 1; ++depth) {
        chain.push_back(std::make_unique<CLayoutContainer>(&controller, parent));
        parent = chain.back().get();
    }
    std::string text = "WIDTH=\"4\" <TEXT STRING=\"a\">";
    EXPECT_EQ(chain[kLayoutMaxNesting - 1]->GetNestingDepth(), kLayoutMaxNesting);
    EXPECT_EQ(chain[kLayoutMaxNesting - 1]->Parse(text.data(), static_cast<int32_t>(text.size()), nullptr),
              0);
    EXPECT_EQ(chain[kLayoutMaxNesting - 1]->GetChildCount(), 1) << "the last level accepted";
    // Rebuilt because parsing works in the caller's buffer and blanks the children it has taken.
    text = "WIDTH=\"4\" <TEXT STRING=\"a\">";
    // Past the limit the children are refused with -50, but the container still reads its own
    // keys. A caller that ignores the result gets a sized container without content.
    EXPECT_EQ(chain[kLayoutMaxNesting]->Parse(text.data(), static_cast<int32_t>(text.size()), nullptr), -50);
    EXPECT_EQ(chain[kLayoutMaxNesting]->GetChildCount(), 0) << "the first level refused";
    EXPECT_EQ(chain[kLayoutMaxNesting]->GetWidth(1), 4) << "its own keys still apply";
}
