// The template markup and the element tree: the quirks that are contract (keys
// found as substrings, tags classified by a keyword anywhere, brackets inside
// quotes, case-sensitive keywords, no escapes, keys in registration order),
// geometry at scales and resolutions, bounds, and template files.
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutHeader.h"
#include "framework/layout/CLayoutRules.h"
#include "framework/layout/LoadLayoutFile.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace {

// Titles and paths come back with this mark in front, even when the text is empty.
const char kMark[] = "\xEF\xBB\xBF";

class LayoutMarkup : public ::testing::Test
{
protected:
    // Parses into a new layout and checks the return code, 0 unless the test says otherwise. A
    // wrong code does not stop the test; the layout is returned either way. It points to the
    // fixture's controller, which outlives it.
    std::unique_ptr<CLayout> Parse(const std::string& text, int16_t expected = 0)
    {
        auto layout = std::make_unique<CLayout>(&controller, nullptr);
        EXPECT_EQ(layout->ParseTemplate(text, nullptr), expected) << text;
        return layout;
    }
    CNewDataController controller;
};

} // namespace

TEST_F(LayoutMarkup, TheIndexedColorTemplate)
{
    // Tabs and runs of blanks between attributes are part of the test, as is the body's '>'
    // directly after the child's.
    auto layout =
        Parse("<TITLE\tSTRING=\"Indexed Color\"><BODY\tWIDTH= \"15\"\tHEIGHT=\"15\"\t<FILTERCOLOR\t\tNAME="
              "\"ColorBase\"\t\tTOP=\"2\"\t\tLEFT=\"2\"\t\tWIDTH=\"11\"\t\tHEIGHT=\"11\"\t>>");
    EXPECT_EQ(layout->GetTitle(), std::string(kMark) + "Indexed Color");
    EXPECT_EQ(layout->GetBody()->GetWidth(1), 15) << "a space between '=' and the quote";
    EXPECT_EQ(layout->GetBody()->GetHeight(1), 15);
    // The colour item's tag is blanked and does not leak its WIDTH into the body's.
    ASSERT_EQ(layout->GetBody()->GetChildCount(), 1);
    EXPECT_EQ(layout->GetBody()->GetChild(0)->GetKind(), kLayoutKindFilterColor);
    EXPECT_EQ(layout->GetBody()->GetChild(0)->GetWidth(1), 11);
}

// Each case pairs a text with a check on the layout parsed from it. Existing templates may rely on
// these results, so a parser change that breaks a case changes what they mean.
TEST_F(LayoutMarkup, QuirksThatAreContract)
{
    using Check = std::function<void(CLayout&)>;
    // Keys are looked up as plain substrings and the first hit wins. In BORDER_WIDTH="3"
    // WIDTH="40" the first WIDTH= sits inside BORDER_WIDTH=, so the width is 3; with the two
    // swapped it is 40.
    const struct
    {
        const char* what;
        // Brackets are counted without regard to quotes. In the case with "a<b" there are four '<'
        // but three '>', so the body's bracket stays open and its section is not parsed.
        std::string text;
        Check check;
    } cases[] = {
        {"keys apply in list order: INDEX= before TOP= still after TOP=",
         "<BODY <FIELD INDEX=\"4\" TOP=\"7\">>",
         [](CLayout& l) {
             // INDEX= stands ahead of TOP= in the text, and both values still arrive.
             auto* f = l.GetBody()->GetChild(0);
             EXPECT_EQ(f->GetDataIndex(), 4);
             EXPECT_EQ(f->GetTop(1), 7);
         }},
        {"BORDER_WIDTH before WIDTH gives WIDTH= the border's value",
         "<BODY <ITEM BORDER_WIDTH=\"3\" WIDTH=\"40\">>",
         [](CLayout& l) { EXPECT_EQ(l.GetBody()->GetChild(0)->GetWidth(1), 3); }},
        {"WIDTH first takes its own value", "<BODY <ITEM WIDTH=\"40\" BORDER_WIDTH=\"3\">>",
         [](CLayout& l) { EXPECT_EQ(l.GetBody()->GetChild(0)->GetWidth(1), 40); }},
        {"FONT_NAME= before NAME= gives NAME= the font name",
         "<BODY <FIELD FONT_NAME=\"Courier\" NAME=\"Amount\">>",
         [](CLayout& l) {
             // NAME= is first found inside FONT_NAME=, so "Amount" is not used.
             auto* f = static_cast<CLayoutFieldItem*>(l.GetBody()->GetChild(0));
             EXPECT_EQ(f->GetNameUTF8(), "Courier");
         }},
        {"a BODY holding the word HEADER is the HEADER section",
         "<BODY WIDTH=\"9\" <TEXT STRING=\"HEADER\">>",
         [](CLayout& l) {
             // The word stands in a child's quoted text, yet it moves the whole section, child
             // included, into the header.
             EXPECT_EQ(l.GetHeader()->GetChildCount(), 1);
             EXPECT_EQ(l.GetBody()->GetChildCount(), 0);
         }},
        {"a stray '>' before the first '<' parses nothing", "> <BODY <TEXT STRING=\"a\">>",
         [](CLayout& l) { EXPECT_EQ(l.GetBody()->GetChildCount(), 0); }},
        {"a '<' inside a quoted value unbalances its pair",
         "<BODY <TEXT STRING=\"a<b\"> <TEXT STRING=\"c\">>",
         [](CLayout& l) { EXPECT_EQ(l.GetBody()->GetChildCount(), 0) << "the body's pair never closes"; }},
        {"keywords are case-sensitive", "<body <TEXT STRING=\"a\">>",
         [](CLayout& l) { EXPECT_FALSE(l.HasBody()); }},
        {"values need quotes: TOP=5 stays automatic", "<BODY <TEXT TOP=5>>",
         [](CLayout& l) { EXPECT_TRUE(l.GetBody()->GetChild(0)->IsTopAuto()); }},
        {"a TITLE without STRING= leaves the title empty", "<TITLE NAME=\"x\">",
         [](CLayout& l) { EXPECT_EQ(l.GetTitle(), kMark); }},
        {"sections add up when repeated", "<BODY <TEXT>><BODY HEIGHT=\"5\" <ITEM>>",
         [](CLayout& l) {
             // Both sections fill the same body: the TEXT comes from the first, the ITEM and the
             // height from the second.
             EXPECT_EQ(l.GetBody()->GetChildCount(), 2);
             EXPECT_EQ(l.GetBody()->GetHeight(1), 5);
         }},
        {"an ITEM keyword inside a FIELD tag makes an ITEM", "<BODY <FIELD STRING=\"ITEM\">>",
         [](CLayout& l) { EXPECT_EQ(l.GetBody()->GetChild(0)->GetKind(), kLayoutKindItem); }},
        {"numbers that do not parse read as 0", "<BODY <ITEM TOP=\"abc\" LEFT=\"1,000.5\">>",
         [](CLayout& l) {
             EXPECT_EQ(l.GetBody()->GetChild(0)->GetTop(1), 0);
             // The comma is skipped as a thousands separator, so this value does parse, unlike
             // "abc" above.
             EXPECT_EQ(l.GetBody()->GetChild(0)->GetLeft(1), 1000.5);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets its own layout, so sections from one cannot add up with those of the
        // next.
        auto layout = Parse(c.text);
        c.check(*layout);
    }
}

TEST_F(LayoutMarkup, HostileTextsParseWithoutHarm)
{
    // Nesting this deep would exhaust the stack if the parser called itself once per bracket.
    const std::string deep(100000, '<');
    const char* const texts[] = {
        "",
        "<",
        ">",
        "<<<>",
        "\"",
        "<BODY",
        "<BODY <FIELD",
        "<BODY <FIELD NAME=\">>",
        "<BODY ORDER=\",,,\">",
        "<TITLE STRING=\">",
        "<HEADER MARGIN_TOP=\"",
        "<BODY <TEXT MAXLENGTH=\"-5\" FILLCHAR=\"999\">>",
    };
    // Each text must return 0: broken markup is not reported as an error. The layout is dropped at
    // once, so its destruction is exercised too.
    for (const char* text : texts)
        Parse(text);
    Parse(deep);
    // The length is given because the string holds a zero byte; built from the pointer alone it
    // would end after the 'a'.
    Parse(std::string("<BODY <TEXT STRING=\"a\0b\">>", 25));
}

TEST_F(LayoutMarkup, GeometryBeyondTheCellRecordsIsHeldToThem)
{
    // Geometry ends up in 16-bit cell records and 32-bit pixels; a template value past
    // them must not overflow those conversions.
    const struct
    {
        // The range is symmetric: -32768 would fit in 16 bits but is held to -32767 as well.
        // Values inside the range keep their fraction, as 12.5 shows.
        std::string value;
        double expected;
    } cases[] = {
        {"32767", 32767},      {"32768", 32767}, {"-32767", -32767}, {"-32768", -32767},
        {"3000000000", 32767}, {"1e300", 32767}, {"-1e300", -32767}, {"12.5", 12.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string& v = c.value;
        // BORDER_WIDTH= goes last so that WIDTH= finds its own value first. LEFT stays at 10 to
        // show that one clamped value does not affect another.
        auto layout = Parse("<BODY WIDTH=\"" + v + "\" HEIGHT=\"" + v + "\" <ITEM LEFT=\"10\" TOP=\"" + v +
                            "\" WIDTH=\"" + v + "\" HEIGHT=\"" + v + "\" BORDER_WIDTH=\"" + v + "\">>");
        CLayoutElement* item = layout->GetBody()->GetChild(0);
        EXPECT_EQ(item->GetTop(1), c.expected);
        EXPECT_EQ(item->GetHeight(1), c.expected);
        EXPECT_EQ(item->GetLeft(1), 10);
        // The results are not compared; the calls only run the conversions with large values.
        // 32767 units at 300 ppi and scale 4 are about 546117 pixels, which fits in 32 bits.
        item->GetWidthPixels(72, 1, 0);
        item->GetHeightPixels(300, 4, 0);
        LayoutChildInfo info;
        layout->GetBody()->GetChildInfo(0, info, nullptr);
        // The record holds whole units, so 12.5 is expected as 12.
        EXPECT_EQ(info.top, static_cast<int16_t>(c.expected));
        layout->GetBody()->FindChildAt(0, 0, info);
        LayoutPixelBounds bounds;
        // Three rows and two columns multiply the body's size again, the largest product in this
        // test.
        layout->GetBoundsPixels(bounds, true, 3, 2, 300, 4);
    }
}

TEST_F(LayoutMarkup, ResolutionComesFromTheRoot)
{
    auto layout = Parse("<BODY <ITEM LEFT=\"72\" WIDTH=\"72\">>");
    CLayoutElement* item = layout->GetBody()->GetChild(0);
    EXPECT_EQ(item->GetResolution(), 72);
    EXPECT_EQ(item->GetLeftPixels(item->GetResolution(), 1), 72);
    // Set on the layout alone; the item has no resolution of its own and takes the new one at the
    // next call.
    layout->SetResolution(144);
    EXPECT_EQ(item->GetResolution(), 144);
    // 72 units at 144 ppi: 72 x 144 / 72 = 144 pixels.
    EXPECT_EQ(item->GetWidthPixels(item->GetResolution(), 1, 0), 144);
}

TEST_F(LayoutMarkup, EdgesAreRoundedSoNeighboursShareThem)
{
    CLayoutBody body(&controller, nullptr);
    // The width in pixels is the rounded right edge minus the rounded left edge, with halves going
    // up. For 0.5 + 1 that is 2 - 1 = 1, where rounding the width alone would ignore the position.
    // 0 + 0.49 rounds to no pixel at all.
    const struct
    {
        double left, width;
        int32_t pixels;
    } cases[] = {{0.5, 1, 1}, {0.4, 10, 10}, {1.5, 1, 1}, {0, 0.5, 1}, {0, 0.49, 0}};
    for (const auto& c : cases) {
        CLayoutElement* item = new CLayoutItem(&controller, &body);
        body.AddChild(item);
        item->SetLeft(c.left, 1);
        item->SetWidth(c.width, 1);
        EXPECT_EQ(item->GetWidthPixels(72, 1, 0), c.pixels) << c.left << " + " << c.width;
    }
    // Two neighbours: the right edge of one is the left edge of the next.
    CLayoutItem a(&controller, &body), b(&controller, &body);
    a.SetLeft(0.5, 1);
    a.SetWidth(1, 1);
    b.SetLeft(1.5, 1);
    b.SetWidth(1, 1);
    // 1 + 1 on the left and 2 on the right: no gap and no overlap between the two.
    EXPECT_EQ(a.GetLeftPixels(72, 1) + a.GetWidthPixels(72, 1, 0), b.GetLeftPixels(72, 1));
}

TEST_F(LayoutMarkup, PlacementWithoutAContainerGivesZero)
{
    CLayoutItem orphan(&controller, nullptr);
    orphan.SetHeight(10, 1);
    // Without a container there are no earlier items to stack below, so the answer is 0 whatever
    // the item's height.
    EXPECT_EQ(orphan.PlaceTop(1), 0);
    EXPECT_EQ(orphan.GetTop(1), 0) << "the flow top is left as it was";
    CLayoutBody body(&controller, nullptr);
    auto* first = new CLayoutItem(&controller, &body);
    auto* second = new CLayoutItem(&controller, &body);
    body.AddChild(first);
    body.AddChild(second);
    first->SetHeight(10, 1);
    second->SetHeight(4, 1);
    // Tops are placed in child order: the second item's top is the first one's top plus its
    // height, 0 + 10.
    EXPECT_EQ(first->PlaceTop(1), 0);
    EXPECT_EQ(second->PlaceTop(1), 10);
    // PlaceTop also stores what it returns, so GetTop gives the placed value from now on.
    EXPECT_EQ(second->GetTop(1), 10);
}

TEST_F(LayoutMarkup, ScalingThereAndBackRestoresExplicitValues)
{
    auto layout = Parse("<BODY <ITEM TOP=\"3\" LEFT=\"5\" WIDTH=\"7\" HEIGHT=\"11\"><ITEM WIDTH=\"2\">>");
    CLayoutElement* item = layout->GetBody()->GetChild(0);
    CLayoutElement* automatic = layout->GetBody()->GetChild(1);
    layout->SetScale(2);
    EXPECT_DOUBLE_EQ(item->GetTop(1), 6);
    EXPECT_DOUBLE_EQ(item->GetWidth(1), 14);
    // An automatic top must stay automatic; turning it into a number here would freeze the item's
    // place in the flow.
    EXPECT_TRUE(automatic->IsTopAuto());
    // The scale is absolute, not a further factor: applying 2 twice gives 6, not 12.
    layout->SetScale(2);
    EXPECT_DOUBLE_EQ(item->GetTop(1), 6) << "the same scale changes nothing";
    // Going back divides by the scale in force, so the template's numbers return.
    layout->SetScale(1);
    EXPECT_DOUBLE_EQ(item->GetTop(1), 3);
    EXPECT_DOUBLE_EQ(item->GetLeft(1), 5);
    EXPECT_DOUBLE_EQ(item->GetWidth(1), 7);
    EXPECT_DOUBLE_EQ(item->GetHeight(1), 11);
}

TEST_F(LayoutMarkup, BoundsOfAGridOfCells)
{
    auto layout = Parse("<HEADER HEIGHT=\"10\" WIDTH=\"50\" <TEXT>><BODY WIDTH=\"20\" HEIGHT=\"8\" <TEXT>>");
    LayoutBounds all, header, rules, body;
    // Three rows by two columns of body cells, with the header counted once. The last three
    // arguments receive the parts and may be left out, as in the call below.
    layout->GetBounds(all, true, 3, 2, 1, &header, &rules, &body);
    EXPECT_EQ(header.bottom, 10);
    EXPECT_EQ(body.top, 10);
    EXPECT_EQ(body.bottom, 10 + 3 * 8);
    EXPECT_EQ(body.right, 2 * 20);
    // The header's 10 plus three rows of 8.
    EXPECT_EQ(all.bottom, 34);
    EXPECT_EQ(all.right, 50) << "the header is wider than two cells";
    layout->GetBounds(all, false, 3, 2, 1);
    EXPECT_EQ(all.top, 0) << "without the header an automatic body starts at the top";
    // 3 x 8 = 24, and the width falls to the two cells, 2 x 20 = 40.
    EXPECT_EQ(all.bottom, 24);
    EXPECT_EQ(all.right, 40);
    LayoutPixelBounds pixels;
    // One cell at 144 ppi doubles the units: (10 + 8) x 2 = 36 down and 50 x 2 = 100 across.
    layout->GetBoundsPixels(pixels, true, 1, 1, 144, 1);
    EXPECT_EQ(pixels.bottom, 36);
    EXPECT_EQ(pixels.right, 100);
    // The body and rules take their automatic places below the header.
    EXPECT_EQ(layout->GetBody()->GetTop(1), 10);
    EXPECT_EQ(layout->GetRules()->GetTop(1), 10);
    // The template gives the rules no width, and they report that of a single body cell.
    EXPECT_EQ(layout->GetRules()->GetWidth(1), 20);
}

TEST_F(LayoutMarkup, DataIndexesFollowLinksWithoutLooping)
{
    CLayoutItem a(&controller, nullptr), b(&controller, nullptr);
    // The two items point at each other, so passing an index along would go round for ever without
    // the updating flag.
    a.AddLinkedElement(&b);
    b.AddLinkedElement(&a);
    a.SetDataIndex(7);
    EXPECT_EQ(b.GetDataIndex(), 7);
    // The flag must be cleared afterwards, or the item would ignore the next index.
    EXPECT_FALSE(a.IsUpdatingIndex());
}

TEST_F(LayoutMarkup, TheOutputOriginConvertsBetweenPixelsAndUnits)
{
    // The origin is given in pixels at 144 ppi: 20 across is 20 x 72 / 144 = 10 units. Read back
    // at 72 ppi and scale 2, those 10 units are 20 pixels.
    SetOutputOrigin(144, 20, 10, 1);
    EXPECT_DOUBLE_EQ(GetOutputOriginHUnits(1), 10);
    EXPECT_EQ(GetOutputOriginV(144, 1), 10);
    EXPECT_EQ(GetOutputOriginH(72, 2), 20);
    // The origin is shared by the whole process, so it is put back to zero for the tests that
    // follow.
    SetOutputOriginUnits(0, 0, 1);
}

TEST_F(LayoutMarkup, TemplateFilesAreReadWholeOrNotAtAll)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("tvrk-layout-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path good = folder / "Separacion.lyt";
    // The temporary stream closes with this statement, so the file is complete before it is
    // loaded.
    std::ofstream(good) << "<TITLE STRING=\"Sep\"><BODY WIDTH=\"136\" <TEXT>>";
    CLayout layout(&controller, nullptr);
    ASSERT_EQ(layout.SetPath(NPath(good.string()), true), 0);
    EXPECT_EQ(layout.GetPath(), std::string(kMark) + good.string());
    EXPECT_EQ(layout.GetBody()->GetWidth(1), 136);

    // The layout still holds the file loaded above. A failed load must not leave that old content
    // behind.
    EXPECT_NE(LoadLayoutFile(&controller, &layout, NPath((folder / "missing.lyt").string())), 0);
    EXPECT_FALSE(layout.HasBody()) << "the layout was cleared";

    const fs::path big = folder / "big.lyt";
    {
        std::ofstream out(big, std::ios::binary);
        // The valid tag comes first and blanks fill the rest, so the file is the limit plus the
        // tag's 23 bytes. The enclosing block closes the stream before the load.
        out << "<BODY WIDTH=\"7\" <TEXT>>";
        out << std::string(kLayoutFileLimit, ' ');
    }
    EXPECT_EQ(LoadLayoutFile(&controller, &layout, NPath(big.string())), -50);
    // Even though the start of the file would parse, nothing is taken from it.
    EXPECT_FALSE(layout.HasBody());
    // Cutting to the exact limit removes only trailing blanks, so the body tag is intact and its
    // width of 7 can be checked.
    fs::resize_file(big, kLayoutFileLimit);
    EXPECT_EQ(LoadLayoutFile(&controller, &layout, NPath(big.string())), 0) << "16 MiB is the last size read";
    EXPECT_EQ(layout.GetBody()->GetWidth(1), 7);
    fs::remove_all(folder);
}
