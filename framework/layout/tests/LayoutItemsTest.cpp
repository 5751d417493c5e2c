// Plain and text items: colours, frames read back from an offscreen (never
// glyphs), alignment and style words, font names, fixed-width texts, contrast and
// scaling.
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutTextItem.h"
#include "framework/layout/tests/LayoutTestSupport.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <gtest/gtest.h>

#include <cstring>

// fontconfig keeps its font cache for the life of the process; LeakSanitizer
// would report it after the text tests.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer looks this function up by its exact C name, so it stays outside the anonymous
    // namespace. The pattern drops leaks whose allocation stack passes through that library.
    return "leak:libfontconfig.so\n";
}

namespace {

// Text getters such as GetText and GetCutText return this mark in front of the text; GetTextUTF8
// returns the text without it.
const std::string kMark = "\xEF\xBB\xBF";

// Each test parses one tag into the shared layout, then draws the body or calls the item directly.
// Pixel reads whichever offscreen was made last, so drawing must come first.
class LayoutItems : public ::testing::Test
{
protected:
    CLayoutElement* ParseOne(const std::string& childTag)
    {
        return ParseOneChild(&controller, layout, childTag);
    }
    // The cast is unchecked, so the attributes must not turn the tag into another kind of item.
    CLayoutTextItem* Text(const std::string& attributes)
    {
        return static_cast<CLayoutTextItem*>(ParseOne("<TEXT " + attributes + ">"));
    }
    // The body drawn on a white offscreen; the pixel (x, y) as 0xAARRGGBB.
    uint32_t DrawAndRead(int32_t x, int32_t y)
    {
        // A new offscreen for each call keeps pixels of an earlier drawing out of the result.
        offscreen = std::make_unique<NOffscreen>(40, 20);
        uint8_t* p = offscreen->LockPixels();
        // Setting every byte to 0xFF gives opaque white. The 20 has to match the offscreen's
        // height, and using the row size covers any padding.
        std::memset(p, 0xFF, static_cast<size_t>(offscreen->GetRowBytes()) * 20);
        offscreen->UnlockPixels();
        NDrawer* drawer = offscreen->GetDrawer();
        layout->Draw(drawer, 1.0);
        // The state is copied before the drawer is released, so tests can inspect it afterwards.
        lastDrawer = drawer->GetState();
        offscreen->ReleaseDrawer(drawer);
        return Pixel(x, y);
    }
    // Needs an offscreen from an earlier DrawAndRead and a point inside it, as neither is checked.
    // Copying four bytes avoids an unaligned read; on a little-endian machine blue, green, red,
    // alpha read back as 0xAARRGGBB.
    uint32_t Pixel(int32_t x, int32_t y)
    {
        uint32_t v;
        std::memcpy(&v, offscreen->LockPixels() + y * offscreen->GetRowBytes() + x * 4, 4);
        offscreen->UnlockPixels();
        return v;
    }

    CNewDataController controller;
    std::unique_ptr<CLayout> layout;
    std::unique_ptr<NOffscreen> offscreen;
    NDrawerState lastDrawer;
};

} // namespace

TEST_F(LayoutItems, ColoursAreBytesTimes256InEitherCase)
{
    // Two hex digits make a byte, which is multiplied by 256: 0xFF becomes 65280. A character that
    // is no hex digit counts as 0, so "1G" is 0x10 and gives 0x1000. Missing channels are 0, and
    // without '#' the item keeps its white default and no background.
    const struct
    {
        const char* value;
        NRGBColor color;
        bool set;
    } cases[] = {
        {"#FF0000", {65280, 0, 0}, true},         {"#ff0000", {65280, 0, 0}, true},
        {"#FFFFFF", {65280, 65280, 65280}, true}, {"#1G2x3Z", {0x1000, 0x2000, 0x3000}, true},
        {"FF0000", {65535, 65535, 65535}, false}, {"#12", {0x1200, 0, 0}, true},
    };
    for (const auto& c : cases) {
        auto* item =
            static_cast<CLayoutItem*>(ParseOne(std::string("<ITEM BACKGROUND=\"") + c.value + "\">"));
        EXPECT_EQ(item->HasBackground(), c.set) << c.value;
        EXPECT_EQ(item->GetBackground(), c.color) << c.value;
    }
}

TEST_F(LayoutItems, FramesAreOnePixelWhateverTheBorderWidth)
{
    const struct
    {
        const char* border;
        bool framed;
    } cases[] = {{"BORDER_WIDTH=\"1\"", true},
                 {"BORDER_WIDTH=\"3\"", true},
                 {"BORDER_HEIGHT=\"1\"", true},
                 {"", false}};
    for (const auto& c : cases) {
        // The border comes last on purpose: WIDTH= is found as a substring, so a BORDER_WIDTH=
        // ahead of it would set the item's width.
        ParseOne(std::string("<ITEM TOP=\"2\" LEFT=\"2\" WIDTH=\"10\" HEIGHT=\"8\" BACKGROUND=\"#FF0000\" ") +
                 c.border + ">");
        // The item covers columns 2 to 11 and rows 2 to 9. Column 11 is thus the last one inside
        // (2 + 10 - 1), and column 12 must stay white.
        const uint32_t corner = DrawAndRead(2, 2);
        EXPECT_EQ(corner, c.framed ? 0xFF000000u : 0xFFFF0000u) << c.border;
        // With BORDER_WIDTH 3 a frame of that thickness would cover this pixel.
        EXPECT_EQ(Pixel(3, 3), 0xFFFF0000u) << "one pixel in: the background";
        EXPECT_EQ(Pixel(11, 5), c.framed ? 0xFF000000u : 0xFFFF0000u) << "right edge, inside";
        EXPECT_EQ(Pixel(12, 5), 0xFFFFFFFFu) << "outside";
    }
    // A text item draws no background.
    ParseOne(
        "<TEXT TOP=\"2\" LEFT=\"2\" WIDTH=\"10\" HEIGHT=\"8\" BACKGROUND=\"#FF0000\" BORDER_WIDTH=\"1\">");
    EXPECT_EQ(DrawAndRead(5, 5), 0xFFFFFFFFu);
}

TEST_F(LayoutItems, AlignmentStyleAndFontName)
{
    // Either case of R gives -1. A letter that is not known centres just like C, while an empty
    // value leaves 0.
    const struct
    {
        const char* value;
        int16_t justification;
    } just[] = {{"R", -1}, {"r", -1}, {"L", 0}, {"C", 1}, {"x", 1}, {"", 0}};
    for (const auto& c : just)
        EXPECT_EQ(Text(std::string("TEJUST=\"") + c.value + "\"")->GetJustification(), c.justification)
            << c.value;
    const struct
    {
        // The whole value must be one known word in either case; two words together match nothing
        // and give 0.
        const char* value;
        uint8_t style;
    } styles[] = {{"italic", 2}, {"BOLD", 1}, {"Extend", 64}, {"BOLD ITALIC", 0}, {"heavy", 0}};
    for (const auto& c : styles)
        EXPECT_EQ(Text(std::string("FONT_STYLE=\"") + c.value + "\"")->GetStyle(), c.style) << c.value;
    const std::string forty(40, 'F');
    // Names are cut to 32 bytes.
    EXPECT_EQ(std::string(Text("FONT_NAME=\"" + forty + "\"")->GetFontName()), forty.substr(0, 32));
    // 31 ASCII bytes and a two-byte letter: the letter does not fit whole.
    const std::string cut = std::string(31, 'a') + "\xC3\xB1";
    EXPECT_EQ(std::string(Text("FONT_NAME=\"" + cut + "\"")->GetFontName()), std::string(31, 'a'));
    // This name is replaced by another font when it is set.
    EXPECT_STREQ(Text("FONT_NAME=\"Geneva\"")->GetFontName(), "Arial");
}

TEST_F(LayoutItems, FixedWidthTextsEndAtWholeCharacters)
{
    // FILLCHAR is a decimal character code: 46 is '.', and three of them pad "abc" to six bytes.
    CLayoutTextItem* item = Text("STRING=\"abc\" MAXLENGTH=\"6\" FILLCHAR=\"46\"");
    EXPECT_EQ(item->GetFilledText(), kMark + "abc...");
    // The reverse of the padding: the mark and the trailing fill characters are removed before the
    // text is stored.
    item->SetTrimmedText((kMark + "abc...").c_str());
    EXPECT_EQ(item->GetTextUTF8(), "abc");
    item->SetText("0123456789");
    item->SetMaxLength(4);
    // The limit is applied when the text is read out, so lowering it loses nothing.
    EXPECT_EQ(item->GetCutText(), kMark + "0123");
    EXPECT_EQ(item->GetText(), kMark + "0123456789") << "SetText keeps the whole text";
    // "ññ" is four bytes: three bytes keep only the first letter, padded by the fill character.
    item->SetText("\xC3\xB1\xC3\xB1");
    item->SetMaxLength(3);
    EXPECT_EQ(item->GetCutText(), kMark + "\xC3\xB1");
    EXPECT_EQ(item->GetFilledText(), kMark + "\xC3\xB1.");
    // Unlike SetText, this stores the cut and padded form, and SetCutText below stores the cut
    // form without padding. Both change the text itself.
    item->SetFilledText("\xC3\xB1\xC3\xB1");
    EXPECT_EQ(item->GetTextUTF8(), "\xC3\xB1.");
    item->SetCutText("\xC3\xB1\xC3\xB1");
    EXPECT_EQ(item->GetTextUTF8(), "\xC3\xB1");
    // A negative limit acts as zero: only the mark is left.
    item->SetMaxLength(-5);
    EXPECT_EQ(item->GetCutText(), kMark);
    EXPECT_EQ(Text("FILLCHAR=\"x\"")->GetFillChar(), 0) << "not a number";
}

TEST_F(LayoutItems, ContrastInvertsOnlyNearTheTextColour)
{
    const NRGBColor black{0, 0, 0};
    // The second argument packs red, green and blue into the upper three bytes. White against
    // black gives 10 x 255 = 2550.
    EXPECT_FALSE(CLayoutTextItem::InvertsOn(black, 0xFFFFFF00u)) << "d = 2550";
    EXPECT_TRUE(CLayoutTextItem::InvertsOn(black, 0x00000000u));
    const NRGBColor gray{0x8000, 0x8000, 0x8000};
    EXPECT_TRUE(CLayoutTextItem::InvertsOn(gray, 0x80808000u));
    // |d| = 1274 inverts, 1275 does not: 10 x 127 + 4 and 10 x 127 + 5.
    EXPECT_TRUE(CLayoutTextItem::InvertsOn(black, 0x7F7F8300u));
    EXPECT_FALSE(CLayoutTextItem::InvertsOn(black, 0x7F7F8400u));
    CLayoutTextItem* item = Text("STRING=\"x\" WIDTH=\"30\" HEIGHT=\"10\" FORECOLOR=\"#000000\"");
    DrawAndRead(0, 0);
    offscreen = std::make_unique<NOffscreen>(40, 20);
    NDrawer* drawer = offscreen->GetDrawer();
    // Black text on a black ground, so the drawer must receive white.
    item->DrawOnColor(drawer, 0x00000000u, 1.0);
    EXPECT_EQ(drawer->GetState().foreColor, (NRGBColor{0xFFFF, 0xFFFF, 0xFFFF})) << "drawn inverted";
    offscreen->ReleaseDrawer(drawer);
    // The inverted colour is for this one drawing; a later draw on another ground starts from the
    // item's own colour again.
    EXPECT_EQ(item->GetForeColor(), black) << "restored";
}

TEST_F(LayoutItems, AHiddenAutomaticItemKeepsItsPlaceInTheFlow)
{
    // LEFT is given: an automatic LEFT would move the next item right as well.
    ParseOne("<ITEM HEIGHT=\"5\" WIDTH=\"40\" LEFT=\"0\">");
    auto* hidden = layout->GetBody()->GetChild(0);
    // Built by hand instead of parsed; the test does not delete it after adding it to the body.
    auto* next = new CLayoutItem(&controller, layout->GetBody());
    next->SetHeight(5, 1);
    next->SetWidth(40, 1);
    next->SetLeft(0, 1);
    next->SetBackground(NRGBColor{0, 0, 65280});
    // Setting the colour alone is not enough: the flag is what a parsed BACKGROUND= would also
    // have set.
    next->SetHasBackground(true);
    layout->GetBody()->AddChild(next);
    // The hidden item still takes rows 0 to 4, so the next one covers rows 5 to 9. Row 7 is
    // therefore blue and row 2 stays white.
    hidden->Hide();
    EXPECT_EQ(DrawAndRead(10, 7), 0xFF0000FFu) << "the second item stays below the hidden one";
    EXPECT_EQ(Pixel(10, 2), 0xFFFFFFFFu);
}

TEST_F(LayoutItems, FontSizeFollowsScaleAndResolution)
{
    CLayoutTextItem* item = Text("STRING=\"x\" FONT_SIZE=\"10\" WIDTH=\"30\" HEIGHT=\"10\"");
    DrawAndRead(0, 0);
    EXPECT_EQ(lastDrawer.fontSize, 10);
    offscreen = std::make_unique<NOffscreen>(80, 40);
    NDrawer* drawer = offscreen->GetDrawer();
    // The scale passed to Draw enlarges the font for this drawing: 10 x 2 = 20.
    item->Draw(drawer, 2.0);
    EXPECT_EQ(drawer->GetState().fontSize, 20);
    offscreen->ReleaseDrawer(drawer);
    layout->SetScale(2);
    EXPECT_EQ(item->GetFontSize(1), 20) << "scaling the layout scales the font";
    // The scale is absolute, so 1 brings back the original 10 instead of keeping 20.
    layout->SetScale(1);
    EXPECT_EQ(item->GetFontSize(1), 10);
    // 10 x 1000000 does not fit in 16 bits, and the size in force is kept instead of a wrapped
    // number.
    layout->SetScale(1e6);
    EXPECT_EQ(item->GetFontSize(1), 10) << "a size past 16 bits keeps the old one";
}
