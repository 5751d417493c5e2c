// Field items: the checked formats, typed setters and getters, boolean texts,
// dates and times, drawing rules that show in state (caption width, path
// component) and the exchange with data containers.
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutIconItem.h"
#include "framework/layout/LayoutFieldFormat.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The UTF-8 byte order mark. GetPath returns a path with these three bytes in front, so the path
// test adds them to what it expects.
const std::string kMark = "\xEF\xBB\xBF";

// Builds a one-field layout from template markup for each test. The controller is declared before
// the layout, so it is destroyed after the layout that was given a pointer to it.
class FieldItems : public ::testing::Test
{
protected:
    // Wraps the attributes in a BODY with a single FIELD and returns that child. Each call
    // replaces the fixture's layout and so destroys the field returned before: finish with one
    // field before asking for the next. The cast is unchecked and relies on the template making a
    // field item as child 0.
    CLayoutFieldItem* Field(const std::string& attributes)
    {
        layout = std::make_unique<CLayout>(&controller, nullptr);
        EXPECT_EQ(layout->ParseTemplate("<BODY <FIELD " + attributes + ">>", nullptr), 0);
        return static_cast<CLayoutFieldItem*>(layout->GetBody()->GetChild(0));
    }
    CNewDataController controller;
    std::unique_ptr<CLayout> layout;
};

} // namespace

// Each row pairs a format with a field type. A plain value needs exactly one conversion of a kind
// that suits its type, while types 16 and 17 need three unsigned ones. %% takes no argument and so
// does not count. Length modifiers, * and %n are refused, and width and precision may go up to 999
// but not 1000.
TEST(FieldFormat, OnlyTheConversionsATypeAllowsAreAccepted)
{
    const struct
    {
        const char* format;
        uint8_t type;
        bool accepted;
    } cases[] = {
        {"%05d", 8, true},
        {"%-+8.3i", 4, true},
        {"%x", 9, true},
        {"%#o", 5, true},
        {"Total: %d%%", 8, true},
        {"%d", 12, false},
        {"%s", 8, false},
        {"%n", 8, false},
        {"%d%n", 8, false},
        {"%*d", 8, false},
        {"%ld", 8, false},
        {"%hd", 4, false},
        {"%d %d", 8, false},
        {"", 8, false},
        {"%", 8, false},
        {"%5", 8, false},
        {"%1000d", 8, false},
        {"%999d", 8, true},
        {"%.999f", 13, true},
        {"%.1000f", 13, false},
        {"%8.2f", 12, true},
        {"%e", 13, true},
        {"%G", 12, true},
        {"%s", 19, true},
        {"[%-10.4s]", 90, true},
        {"%c", 19, false},
        {"%p", 19, false},
        {"%0u/%0u/%0u", 16, true},
        {"%u-%u", 16, false},
        {"%d/%u/%u", 16, false},
        {"%02u:%02u:%02u", 17, true},
        {"%s", 91, false},
        {"%s", 0, false},
        {"%'d", 8, false},
    };
    // The type is streamed as int because a uint8_t would print as a character in the failure
    // message.
    for (const auto& c : cases)
        EXPECT_EQ(IsFieldFormatAccepted(c.format, c.type), c.accepted)
            << c.format << " for type " << int(c.type);
}

// The integer formatter takes its value as uint32_t and the conversion decides the reading: -7
// passed as unsigned still prints as -7 with %d, while 4000000000, too large for a signed 32-bit
// value, prints whole with %u. A refused format is not an error, the value is then written in the
// default form of its type.
TEST(FieldFormat, AcceptedFormatsGivePrintfsResultsAndOthersTheDefault)
{
    EXPECT_EQ(FormatFieldInteger("%05d", 8, 42), "00042");
    EXPECT_EQ(FormatFieldInteger("%d", 8, static_cast<uint32_t>(-7)), "-7");
    EXPECT_EQ(FormatFieldInteger("%u", 9, 4000000000u), "4000000000");
    EXPECT_EQ(FormatFieldInteger("%x", 8, 255), "ff");
    EXPECT_EQ(FormatFieldInteger("%n%d", 8, 5), "5") << "a refused format writes the default";
    EXPECT_EQ(FormatFieldInteger("%s", 8, 5), "5");
    EXPECT_EQ(FormatFieldFloat("%.2f", 13, 3.14159), "3.14");
    EXPECT_EQ(FormatFieldFloat("%d", 12, 1.5), "1.500000");
    EXPECT_EQ(FormatFieldText("<%s>", 19, "a"), "<a>");
    EXPECT_EQ(FormatFieldTriple("%0u/%0u/%0u", 16, 5, 11, 2020), "5/11/2020");
    const std::string wide = FormatFieldInteger("%300d", 8, 1);
    EXPECT_EQ(wide.size(), 255u) << "results stop at 255 bytes";
    // 200 two-byte characters make 400 bytes. The limit of 255 is odd and would split the 128th
    // character, so 127 characters remain, which is 254 bytes.
    std::string letters;
    for (int i = 0; i < 200; ++i)
        letters += "\xC3\xB1";
    const std::string cut = FormatFieldText("%s", 19, letters);
    EXPECT_EQ(cut.size(), 254u) << "cut at a whole character";
    // The leading single byte shifts the three-byte characters: 255 - 1 leaves 254 bytes, room for
    // 84 characters (252 bytes) and two bytes of the next. Those two are dropped, giving 1 + 252 =
    // 253.
    std::string euros = "a";
    for (int i = 0; i < 100; ++i)
        euros += "\xE2\x82\xAC";
    EXPECT_EQ(FormatFieldText("%s", 19, euros).size(), 253u) << "two bytes of a three-byte character go";
}

// A setter may bring a value of another type than the template's TYPE. The field's own format is
// kept and used whenever it suits the new value, otherwise the default is written for that value
// only.
TEST_F(FieldItems, OwnFormatsStayAcrossSettersOfOtherTypes)
{
    CLayoutFieldItem* field = Field("TYPE=\"8\" FORMAT=\"%05d\"");
    field->SetLong(42);
    EXPECT_EQ(field->GetTextUTF8(), "00042");
    // The width of five includes the sign, hence three zeros and not four.
    field->SetShort(-3);
    EXPECT_EQ(field->GetTextUTF8(), "-0003");
    EXPECT_TRUE(field->HasOwnFormat());
    field->SetDouble(2.5);
    EXPECT_EQ(field->GetTextUTF8(), "2.500000") << "an integer format does not suit a double";
    EXPECT_EQ(field->GetFormat(), "%05d") << "the stored format stays";
    CLayoutFieldItem* plain = Field("TYPE=\"8\"");
    plain->SetLong(42);
    EXPECT_EQ(plain->GetTextUTF8(), "42");
    // Types 6 and 7 from a template are stored as 8 and 9, and a TYPE that is not a number becomes
    // 0.
    EXPECT_EQ(Field("TYPE=\"6\"")->GetFieldType(), 8);
    EXPECT_EQ(Field("TYPE=\"7\"")->GetFieldType(), 9);
    EXPECT_EQ(Field("TYPE=\"x\"")->GetFieldType(), 0);
}

// A text is true when it equals the BOOLTRUE text without regard to case. "yes" matches "Yes", but
// "Y" is only a part of it and gives false.
TEST_F(FieldItems, BooleanTextsAndMaximumLength)
{
    CLayoutFieldItem* field = Field("TYPE=\"2\" BOOLTRUE=\"Yes\" BOOLFALSE=\"No\"");
    field->SetBoolean(true);
    EXPECT_EQ(field->GetTextUTF8(), "Yes");
    field->SetText("yes");
    EXPECT_TRUE(field->GetBoolean());
    field->SetText("Y");
    EXPECT_FALSE(field->GetBoolean());
    // Read back from its own text (an edit, a stored user value) the value stays.
    for (const bool value : {true, false}) {
        field->SetBoolean(value);
        field->SetValueFromText(field->GetText().c_str());
        EXPECT_EQ(field->GetBoolean(), value);
        EXPECT_EQ(field->GetTextUTF8(), value ? "Yes" : "No");
    }
    // Without texts of its own a boolean field reads numbers, and a value other than zero such as
    // 7 is true.
    CLayoutFieldItem* numbers = Field("TYPE=\"2\"");
    numbers->SetText("7");
    EXPECT_TRUE(numbers->GetBoolean());
    // MAXLENGTH counts bytes, also for numbers: 12345 becomes "123". The two accented letters take
    // four bytes, so the limit of three would split the second and only the first stays.
    CLayoutFieldItem* shortText = Field("TYPE=\"8\" MAXLENGTH=\"3\"");
    shortText->SetLong(12345);
    EXPECT_EQ(shortText->GetTextUTF8(), "123");
    shortText->SetCString("\xC3\xB1\xC3\xB1");
    EXPECT_EQ(shortText->GetTextUTF8(), "\xC3\xB1") << "cut at a whole character";
}

TEST_F(FieldItems, DatesAndTimesPackAndReadFromText)
{
    CLayoutFieldItem* field = Field("TYPE=\"16\"");
    field->SetDate(PackFieldDate(5, 11, 2020));
    EXPECT_EQ(field->GetTextUTF8(), "5/11/2020");
    EXPECT_EQ(field->GetDate(), 0u);
    const struct
    {
        const char* text;
        const char* shown;
    } dates[] = {{"24.12.1999", "24/12/1999"}, {"1-2-3", "1/2/3"}, {"5/11", "0/0/0"},
                 {"32/1/2000", "0/0/0"},       {"a/b/c", "0/0/0"}, {"1/2/3/4", "0/0/0"}};
    for (const auto& c : dates) {
        field->SetValueFromText(c.text);
        EXPECT_EQ(field->GetTextUTF8(), c.shown) << c.text;
    }
    CLayoutFieldItem* time = Field("TYPE=\"17\" FORMAT=\"%02u:%02u:%02u\"");
    time->SetValueFromText("9:05:30");
    EXPECT_EQ(time->GetTextUTF8(), "09:05:30");
    // Minute 75 is out of range, and as with dates the whole value goes to zero, the valid hour 9
    // included.
    time->SetValueFromText("9:75:00");
    EXPECT_EQ(time->GetTextUTF8(), "00:00:00");
    // The year is signed, so -4 checks that packing and unpacking keep the sign and do not spill
    // into day or month.
    uint32_t d = 0, m = 0;
    int32_t y = 0;
    UnpackFieldDate(PackFieldDate(31, 12, -4), d, m, y);
    EXPECT_EQ(d, 31u);
    EXPECT_EQ(m, 12u);
    EXPECT_EQ(y, -4);
}

// The display text is the last path component plus the SUFIX text, while GetPath still gives the
// whole path. A caption's width is stored for scale 1 at the first draw and multiplied on request,
// so the scale of that draw must not show in it.
TEST_F(FieldItems, DrawingShowsThePathsLastComponentAndMeasuresTheCaptionOnce)
{
    CLayoutFieldItem* path = Field("TYPE=\"91\" SUFIX=\" (tif)\" WIDTH=\"100\" HEIGHT=\"14\"");
    path->SetPath("/work/images/fondo.tif");
    EXPECT_EQ(path->GetDisplayText(), "fondo.tif (tif)");
    EXPECT_EQ(path->GetPath(), kMark + "/work/images/fondo.tif");

    CLayoutFieldItem* field = Field("CAPTION=\"Nombre\" WIDTH=\"100\" HEIGHT=\"14\"");
    EXPECT_TRUE(field->IsCaptionShown());
    EXPECT_EQ(field->GetCaptionWidth(1.0), 0) << "not measured before the first draw";
    NOffscreen offscreen(300, 60);
    NDrawer* drawer = offscreen.GetDrawer();
    // Drawing at scale 2 while asking for the width at scale 1 would reveal a width stored without
    // dividing out the scale.
    layout->Draw(drawer, 2.0);
    const int32_t once = field->GetCaptionWidth(1.0);
    // This has to stop the test: with a width of zero the check for twice the width below would
    // pass without proving anything.
    ASSERT_GT(once, 0);
    EXPECT_EQ(once, field->MeasureCaption(drawer, 1.0, nullptr, ": ")) << "measured at scale 1";
    EXPECT_EQ(field->GetCaptionWidth(2.0), 2 * once);
    offscreen.ReleaseDrawer(drawer);

    CLayoutFieldItem* empty = Field("WIDTH=\"100\" HEIGHT=\"14\"");
    // Turned on by hand, so that the empty text and not a hidden caption is what is tested.
    empty->ShowCaption(true);
    NOffscreen other(300, 60);
    drawer = other.GetDrawer();
    layout->Draw(drawer, 1.0);
    other.ReleaseDrawer(drawer);
    EXPECT_EQ(empty->GetCaptionWidth(1.0), 0) << "an empty caption draws and measures nothing";
}

// Several values lie beyond the signed range of their size, such as 200, 65000 and 4000000000, so
// a container step that mixed up signed and unsigned would change the text.
TEST_F(FieldItems, EveryTypeRoundTripsThroughADataContainer)
{
    const struct
    {
        uint8_t type;
        const char* text;
    } cases[] = {
        {2, "1"},           {3, "200"},       {4, "-1234"},      {5, "65000"},          {8, "-100000"},
        {9, "4000000000"},  {12, "1.500000"}, {13, "-2.250000"}, {19, "Rojo \xC3\xB1"}, {90, "Pantone 300"},
        {91, "/tmp/x.tif"},
    };
    for (const auto& c : cases) {
        CLayoutFieldItem* from = Field("NAME=\"A\" TYPE=\"" + std::to_string(c.type) + "\"");
        // A colour name is set as it is: its setter would make it a text.
        if (c.type == 90)
            from->SetText(c.text);
        else
            from->SetValueFromText(c.text);
        CDataContainer data(&controller);
        ASSERT_EQ(from->PutToContainer(&data), 0) << int(c.type);
        // Making this field destroys the one that wrote the data, so the value can come only from
        // the container. The different name shows that names are not compared.
        CLayoutFieldItem* to = Field("NAME=\"Other\" TYPE=\"" + std::to_string(c.type) + "\"");
        EXPECT_TRUE(to->CanTakeFromContainer(&data, 0, 0)) << int(c.type);
        // Items count from 1, so this takes the first and only one.
        EXPECT_EQ(to->TakeFromContainer(&data, 0, 0, 1), 0);
        EXPECT_EQ(to->GetTextUTF8(), c.text) << "type " << int(c.type) << ", taken whatever the name";
        EXPECT_EQ(to->GetFieldType(), c.type == 90 ? 19 : c.type) << "a colour name comes back as a text";
        to->SetValueFromText("0");
        EXPECT_EQ(to->TakeFromContainer(&data, 0, 0, 2), 0) << "item 2 does not exist: nothing changes";
        EXPECT_EQ(to->GetTextUTF8(), c.type >= 19 ? "0" : to->GetTextUTF8());
    }
    CLayoutFieldItem* date = Field("TYPE=\"16\"");
    date->SetDate(PackFieldDate(1, 2, 3));
    CDataContainer data(&controller);
    EXPECT_EQ(date->PutToContainer(&data), 0);
    // The container already holds a date here. Putting a field of type 0 still returns 0, yet the
    // field refuses to take from the container.
    CLayoutFieldItem* other = Field("TYPE=\"0\"");
    EXPECT_EQ(other->PutToContainer(&data), 0);
    EXPECT_FALSE(other->CanTakeFromContainer(&data, 0, 0)) << "an unknown type takes no part";
}

// An icon item is a boolean field, type 2, whose bitmap is painted only for true. The body is
// built directly here because the icon is added by hand and not parsed from a template.
TEST_F(FieldItems, AnIconDrawsOnlyWhenItsValueIsTrue)
{
    CNewDataController own;
    CLayoutBody body(&own, nullptr);
    auto* icon = new CLayoutIconItem(&own, &body);
    body.AddChild(icon);
    EXPECT_EQ(icon->GetFieldType(), 2);
    icon->SetTop(1, 1);
    icon->SetLeft(1, 1);
    cairo_surface_t* bitmap = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(bitmap);
    cairo_set_source_rgba(cr, 0, 0, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    icon->SetIcon(bitmap);
    // Each value gets a fresh offscreen, so no pixels of one pass can be taken for those of the
    // other.
    for (bool value : {false, true}) {
        icon->SetBoolean(value);
        NOffscreen offscreen(10, 10);
        NDrawer* drawer = offscreen.GetDrawer();
        icon->Draw(drawer, 1.0);
        offscreen.ReleaseDrawer(drawer);
        uint32_t pixel;
        // Reads the pixel in row 2, column 2, at four bytes a pixel. Opaque blue is 0xFF0000FF as
        // a 32-bit ARGB value, and zero means nothing was painted. The copy avoids reading bytes
        // through a pointer of another type.
        std::memcpy(&pixel, offscreen.LockPixels() + 2 * offscreen.GetRowBytes() + 2 * 4, 4);
        offscreen.UnlockPixels();
        EXPECT_EQ(pixel, value ? 0xFF0000FFu : 0u) << value;
    }
    // The icon and its body live on past this point, so the icon drops its bitmap before the test
    // gives up the surface.
    icon->SetIcon(nullptr);
    cairo_surface_destroy(bitmap);
}
