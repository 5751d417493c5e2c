// Field exchange: name scopes and prefixes, the document, coloration, system and
// user-value fields, REPEAT counts from the data, and storing values back.
#include "framework/layout/LayoutFieldExchange.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/colorfilters/CColoration.h"
#include "framework/colorfilters/CColorationItem.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldDocument.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/CLayoutGradientItem.h"
#include "framework/layout/CLayoutRepeat.h"
#include "framework/layout/CLayoutTextItem.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A document with fixed answers. Its public numbers let a test change the size, the resolution,
// the repeat or the result of GetHeight between two fills, without another fake.
class FakeDocument : public CLayoutFieldDocument
{
public:
    int16_t GetName(char name[256]) const override
    {
        std::strcpy(name, "/designs/Flores.psd");
        return 0;
    }
    int16_t GetWidth(double& pixels) const override
    {
        pixels = width;
        return 0;
    }
    int16_t GetHeight(double& pixels) const override
    {
        pixels = 300;
        // The height is written even when an error code is returned, so a fill that ignored the
        // code would still find a plausible value and the error test would notice.
        return failHeight;
    }
    int16_t GetResolution(double& ppi) const override
    {
        ppi = resolution;
        return 0;
    }
    int16_t GetRepeat(uint8_t& direction, double& offset, int32_t& denominator) const override
    {
        direction = 1;
        offset = repeatOffset;
        denominator = repeatDenominator;
        return 0;
    }
    int16_t GetProperty(const char* name, char value[256]) const override
    {
        // Only one property exists. The -1 for other names lets a test see that a field with an
        // unknown name keeps its own text.
        if (std::strcmp(name, "Client") != 0)
            return -1;
        std::strcpy(value, "Textil Sur");
        return 0;
    }
    // 600 pixels at 300 per inch make 2 inches, or 50.8 mm, and the height of 300 makes 1 inch, or
    // 72 points. An offset of 1 with a denominator of 3 stands for one third of the repeat.
    double width = 600, resolution = 300, repeatOffset = 1, failHeight = 0;
    int32_t repeatDenominator = 3;
};

// Gives 18 December 2026, 3:20:05 in local time; months count from 0, so 11 is December. Building
// it with mktime makes the local date and hour the same in whichever time zone the tests run, and
// -1 leaves daylight saving time for the library to decide.
std::time_t FixedClock()
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 18;
    t.tm_hour = 3;
    t.tm_min = 20;
    t.tm_sec = 5;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Gives each test a document, a coloration of five items and three stores for user values, all
// reached through one set of sources. The sources hold plain pointers to the other members, so a
// test can change a member or put null in a source and fill again.
class LayoutFieldExchange : public ::testing::Test
{
protected:
    LayoutFieldExchange() : coloration(&controller, nullptr, 0, "", NPath())
    {
        // The clock is set outside the fixture object and would stay in place for later tests, so
        // the destructor puts the default back by passing null.
        SetLayoutFieldClock(FixedClock);
        // Five items give the valid indexes 0 to 4; the tests use 5 as the first index that has no
        // item.
        for (int i = 0; i < 5; ++i)
            coloration.AddItem(nullptr);
        sources.document = &document;
        sources.coloration = &coloration;
        sources.documentValues = &documentValues;
        sources.colorationValues = &colorationValues;
        sources.systemValues = &systemValues;
    }
    ~LayoutFieldExchange() override { SetLayoutFieldClock(nullptr); }
    // Each call replaces the layout and destroys the one before, so a body returned earlier, and
    // the children taken from it, must not be used after another call to this or to Filled.
    CLayoutBody* Body(const std::string& children)
    {
        m_layout = std::make_unique<CLayout>(&controller, nullptr);
        EXPECT_EQ(m_layout->ParseTemplate("<BODY " + children + ">", nullptr), 0);
        return m_layout->GetBody();
    }
    // The text one item shows after a fill.
    std::string Filled(const std::string& tag)
    {
        CLayoutBody* body = Body(tag);
        EXPECT_EQ(FillLayoutFields(body, sources), 0) << tag;
        // The cast is unchecked: the tag must produce a field item or a type derived from it, such
        // as FILTERCOLOR, as the first child.
        return static_cast<CLayoutFieldItem*>(body->GetChild(0))->GetTextUTF8();
    }
    // User values are stored with their length in the first byte: "Ana" becomes 3, 'A', 'n', 'a'
    // and is recorded with a size of 4. The text may be at most 255 bytes, since both the length
    // byte and the buffer end there.
    static void PutUserValue(CDataContainer& store, uint32_t type, const char* name, const char* text)
    {
        unsigned char value[256] = {static_cast<unsigned char>(std::strlen(text))};
        std::memcpy(value + 1, text, std::strlen(text));
        store.AddRecord(type, 1, name, value, static_cast<uint32_t>(1 + std::strlen(text)));
    }
    static std::string UserValue(CDataContainer& store, uint32_t type, const char* name)
    {
        unsigned char value[256] = {};
        // The length carries the size of the buffer in to the store, so it has to be set before
        // each call.
        uint32_t length = sizeof value;
        // A missing record gives a marker text, so a test can tell it from a record whose text is
        // empty.
        if (store.GetRecordDataByName(type, 1, name, value, &length) != 0)
            return "<none>";
        return std::string(reinterpret_cast<const char*>(value) + 1, value[0]);
    }
    CNewDataController controller;
    FakeDocument document;
    CColoration coloration;
    CDataContainer documentValues{&controller}, colorationValues{&controller}, systemValues{&controller};
    LayoutFieldSources sources;
    std::unique_ptr<CLayout> m_layout;
};

} // namespace

TEST(LayoutFieldNames, ScopesAndPrefixes)
{
    // Scope 255 means that the name has no leading double underscore and is no data field. An
    // unknown scope such as XYZ gives 0, as does a name with no scope at all, and then only the
    // two underscores are stripped, leaving "XYZ_Thing".
    const struct
    {
        const char* name;
        int32_t scope;
        const char* stripped;
    } cases[] = {
        {"__DocumentName", 0, "DocumentName"},
        {"__DOC_MmWidth", 1, "MmWidth"},
        {"__CLR_ITM_3_Color", 2, "ITM_3_Color"},
        {"__SYS_Date", 3, "Date"},
        {"__USR_DOC_Note", 4, "Note"},
        {"__USR_CLR_Note", 5, "Note"},
        {"__USR_SYS_Note", 6, "Note"},
        {"__XYZ_Thing", 0, "XYZ_Thing"},
        {"Name", 255, "Name"},
        {"_DOC_Name", 255, "_DOC_Name"},
        {"__", 0, ""},
    };
    for (const auto& c : cases) {
        // Each name is parsed twice, once for looking and once for stripping. The scope must be
        // the same both times, and the first call must leave the string untouched.
        std::string kept = c.name, stripped = c.name;
        EXPECT_EQ(ParseNameScopePrefix(kept, false), c.scope) << c.name;
        EXPECT_EQ(kept, c.name);
        EXPECT_EQ(ParseNameScopePrefix(stripped, true), c.scope) << c.name;
        EXPECT_EQ(stripped, c.stripped);
    }

    std::string item = "ITM_12_Color";
    // The result is 0 when the prefix is there and -1 when it is not, so it works as a status and
    // not as an index; the number behind the prefix is left for the next parser.
    EXPECT_EQ(StripItemPrefix(item, false), 0);
    EXPECT_EQ(item, "ITM_12_Color");
    EXPECT_EQ(StripItemPrefix(item, true), 0);
    EXPECT_EQ(item, "12_Color");
    std::string other = "Name";
    EXPECT_EQ(StripItemPrefix(other, true), -1);

    // The number must be followed by an underscore and fit in 32 signed bits. 2147483647 is the
    // largest that does; one more gives -1 and leaves the name whole instead of wrapping round. An
    // underscore with no digits before it counts as 0, so "_x" gives 0 and "x".
    const struct
    {
        const char* name;
        int32_t index;
        const char* rest;
    } splits[] = {{"12_Color", 12, "Color"},
                  {"0_A_B", 0, "A_B"},
                  {"Color", -1, "Color"},
                  {"_x", 0, "x"},
                  {"12_Name", 12, "Name"},
                  {"_Name", 0, "Name"},
                  {"Name", -1, "Name"},
                  {"x1_y", -1, "x1_y"},
                  {"2147483647_a", 2147483647, "a"},
                  {"2147483648_a", -1, "2147483648_a"},
                  {"99999999999999999999_a", -1, "99999999999999999999_a"}};
    // Both parsers are held to the same table, so a change in the behaviour of one alone makes
    // this loop fail.
    for (auto* parse : {&SplitIndexPrefix, &ParseNumberPrefix}) {
        for (const auto& s : splits) {
            std::string kept = s.name, stripped = s.name;
            EXPECT_EQ(parse(kept, false), s.index) << s.name;
            EXPECT_EQ(kept, s.name);
            EXPECT_EQ(parse(stripped, true), s.index) << s.name;
            EXPECT_EQ(stripped, s.rest) << s.name;
        }
    }

    // An element name of a coloration row read with the three parsers in turn: what
    // each strips leaves the next its part, and the remainder is the field name.
    const struct
    {
        const char* name;
        int32_t scope, itemPrefix, index;
        const char* rest;
    } elements[] = {{"__CLR_ITM_3_Swatch", 2, 0, 3, "Swatch"},
                    {"__CLR_ITM_0_", 2, 0, 0, ""},
                    {"__CLR_ITM_x_Swatch", 2, 0, -1, "x_Swatch"},
                    {"__CLR_ITM_7", 2, 0, -1, "7"},
                    {"__CLR_Name", 2, -1, -1, "Name"},
                    {"__DOC_ITM_3_Swatch", 1, 0, 3, "Swatch"}};
    // "__CLR_ITM_3_Swatch" goes to "ITM_3_Swatch" with scope 2, then to "3_Swatch", then to
    // "Swatch" with index 3. In "__CLR_ITM_7" no underscore follows the number, so the last step
    // gives -1 and leaves "7" in place.
    for (const auto& e : elements) {
        std::string name = e.name;
        EXPECT_EQ(ParseNameScopePrefix(name, true), e.scope) << e.name;
        EXPECT_EQ(StripItemPrefix(name, true), e.itemPrefix) << e.name;
        EXPECT_EQ(ParseNumberPrefix(name, true), e.index) << e.name;
        EXPECT_EQ(name, e.rest) << e.name;
    }

    uint8_t text[256] = {3, 'a', 'b', 'c'};
    // The length byte has to grow along with the text: 3 + 2 = 5.
    AppendCStringToLengthPrefixed(text, "de");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text) + 1, text[0]), "abcde");
    AppendCStringToLengthPrefixed(text, std::string(300, 'z').c_str());
    // 5 + 300 characters do not fit, so the text is cut at 255, the most that the length byte can
    // state and the last position in the array of 256.
    EXPECT_EQ(text[0], 255);
}

TEST_F(LayoutFieldExchange, DocumentFields)
{
    // 600 / 300 * 25.4 = 50.8, shown with two decimals because the field brings no format of its
    // own.
    EXPECT_EQ(Filled("<FIELD NAME=\"__DOC_MmWidth\">"), "50.80");
    EXPECT_EQ(Filled("<FIELD NAME=\"__DOC_MmWidth\" FORMAT=\"%.1f\">"), "50.8") << "its own format stays";
    EXPECT_EQ(Filled("<FIELD NAME=\"__DOC_InchWidth\">"), "2.00");
    EXPECT_EQ(Filled("<FIELD NAME=\"__DOC_PtHeight\">"), "72.00");
    EXPECT_EQ(Filled("<FIELD NAME=\"__DOC_PixWidth\">"), "600");
    // 300 pixels per inch divided by 2.54 are 118.110 per centimetre; resolutions show three
    // decimals where lengths show two.
    EXPECT_EQ(Filled("<FIELD NAME=\"__DOC_CmHRes\">"), "118.110");
    EXPECT_EQ(Filled("<FIELD NAME=\"__DOC_Name\">"), "/designs/Flores.psd");
    // The base name drops both the folder and the extension of the path.
    EXPECT_EQ(Filled("<FIELD NAME=\"__DOC_BaseName\">"), "Flores");
    EXPECT_EQ(Filled("<FIELD NAME=\"__DocumentName\">"), "/designs/Flores.psd");
    EXPECT_EQ(Filled("<FIELD NAME=\"__Client\">"), "Textil Sur") << "a named property of the document";
    EXPECT_EQ(Filled("<FIELD NAME=\"__Unknown\" STRING=\"as is\">"), "as is");
    EXPECT_EQ(Filled("<FIELD NAME=\"Plain\" STRING=\"as is\">"), "as is") << "no \"__\": no data field";

    CLayoutBody* body = Body("<FIELD NAME=\"__DOC_RappOffset\" SUFIX=\"cm\">");
    ASSERT_EQ(FillLayoutFields(body, sources), 0);
    auto* offset = static_cast<CLayoutFieldItem*>(body->GetChild(0));
    EXPECT_EQ(offset->GetTextUTF8(), "1/3");
    // A fraction of the repeat has no unit, so the suffix is hidden although the tag gives one.
    EXPECT_FALSE(offset->IsSuffixShown());
    // With a denominator of 0 the offset is a length in pixels: 1181 / 300 * 2.54 = 9.999, shown
    // as 10.00. The same body is filled again on purpose, since the suffix hidden by the first
    // fill has to come back.
    document.repeatDenominator = 0;
    document.repeatOffset = 1181;
    ASSERT_EQ(FillLayoutFields(body, sources), 0);
    EXPECT_EQ(offset->GetTextUTF8(), "10.00");
    EXPECT_TRUE(offset->IsSuffixShown());

    document.failHeight = -30;
    // The code of the failing document call has to come out of the fill unchanged, so that the
    // caller sees the real cause.
    EXPECT_EQ(FillLayoutFields(Body("<FIELD NAME=\"__DOC_MmHeight\" STRING=\"x\">"), sources), -30);
    EXPECT_EQ(FillLayoutFields(nullptr, sources), -109);
    EXPECT_EQ(FillLayoutItem(nullptr, sources), -109);
    EXPECT_EQ(StoreLayoutFields(nullptr, sources), -109);
    EXPECT_EQ(StoreLayoutItem(nullptr, sources), -109);
}

TEST_F(LayoutFieldExchange, DateTimeAndWorkingProfiles)
{
    EXPECT_EQ(Filled("<FIELD NAME=\"__SYS_Date\">"), "18/12/2026");
    // Hours, minutes and seconds are written without leading zeros, so 5 seconds show as "5". The
    // name also works without its SYS scope.
    EXPECT_EQ(Filled("<FIELD NAME=\"__Time\">"), "3:20:5");
    // The profile name is not part of the fixture, so it is read first and put back at the end.
    // The check in between is an EXPECT, which does not leave the function when it fails, so the
    // old name is restored in that case too.
    NString before;
    GetWorkingProfileName(3, before);
    SetLabProfileName("Lab D50 prueba");
    EXPECT_EQ(Filled("<FIELD NAME=\"__SYS_LabProfile\">"), "Lab D50 prueba");
    SetLabProfileName(before);
}

TEST_F(LayoutFieldExchange, ColorationFields)
{
    // The first byte is the length, 6. The hex escape takes in every hex digit that follows it, so
    // this form works only because the name begins with a letter outside A to F.
    const unsigned char name[] = "\x06Otono1";
    coloration.SetName(name);
    CColorationItem* third = coloration.GetItemAt(3);
    const char colorName[] = "\x05Rubi!";
    // The size of 6 counts the length byte and the five characters of the name.
    third->SetInfoRecord(colorName, 6, "Name", 19);
    // Switching off item 1 leaves 5 - 1 = 4 active items. The count without background is one
    // lower still, 3, because one of the active items counts as background.
    coloration.GetItemAt(1)->SetMethod(CColorationItem::kMethodNone);
    EXPECT_EQ(Filled("<FIELD NAME=\"__CLR_Name\">"), "Otono1");
    EXPECT_EQ(Filled("<FIELD NAME=\"__ColorationName\">"), "Otono1");
    EXPECT_EQ(Filled("<FIELD NAME=\"__CLR_CountItems\">"), "5");
    EXPECT_EQ(Filled("<FIELD NAME=\"__CLR_CountActiveItems\">"), "4");
    EXPECT_EQ(Filled("<FIELD NAME=\"__CLR_CountActiveNoBackgItems\">"), "3");
    EXPECT_EQ(Filled("<FIELD NAME=\"__CLR_ColorSpace\">"), "RGB");
    EXPECT_EQ(Filled("<FILTERCOLOR NAME=\"__CLR_ITM_3_ColorName\">"), "Rubi!");
    EXPECT_EQ(Filled("<FIELD NAME=\"__CLR_ITM_1_Active\">"), "0");
    EXPECT_EQ(Filled("<FIELD NAME=\"__CLR_ITM_4_Index\">"), "4");
    EXPECT_EQ(Filled("<FIELD NAME=\"__CLR_ITM_5_Index\" STRING=\"kept\">"), "kept") << "no item 5";
    // The number is too large to be read as an index, so the name leads to no item and the field
    // keeps its text, with no error from the fill.
    EXPECT_EQ(Filled("<FIELD NAME=\"__CLR_ITM_99999999999_Index\" STRING=\"kept\">"), "kept");

    uint8_t color[4] = {10, 20, 30, 0}, atOpacity[4];
    third->SetColor(color, 0, "", false);
    third->SetOpacity(100);
    third->GetOpacityColor(atOpacity);
    // If both colours were equal, the checks below could not tell the Color field from the
    // FullColor field, so the test stops here.
    ASSERT_NE(std::memcmp(atOpacity, color, 4), 0)
        << "the fixture needs a colour that differs at its opacity";
    CLayoutBody* body =
        Body("<FILTERCOLOR NAME=\"__CLR_ITM_3_Color\"><FILTERCOLOR NAME=\"__CLR_ITM_3_FullColor\">"
             "<GRADIENT NAME=\"__CLR_ITM_3_FullGradient\">");
    ASSERT_EQ(FillLayoutFields(body, sources), 0);
    // Starts at a value that is no valid answer here, so the later check for 0 proves that the
    // call wrote it.
    int16_t space = -1;
    char profile[256];
    uint8_t shown[4];
    static_cast<CLayoutFilterColorItem*>(body->GetChild(0))->GetColor8(shown, space, profile, sizeof profile);
    EXPECT_EQ(std::memcmp(shown, atOpacity, 4), 0) << "Color is the item at its opacity";
    EXPECT_EQ(space, 0);
    static_cast<CLayoutFilterColorItem*>(body->GetChild(1))->GetColor8(shown, space, profile, sizeof profile);
    EXPECT_EQ(std::memcmp(shown, color, 4), 0) << "FullColor is the full-ink colour";
    std::vector<uint8_t> gradient(kLayoutGradient8Bytes);
    static_cast<CLayoutGradientItem*>(body->GetChild(2))
        ->GetGradient8(gradient.data(), space, profile, sizeof profile);
    EXPECT_EQ(std::memcmp(gradient.data(), third->GetGradient(), gradient.size()), 0);

    // Storing the full colour keeps the opacity; storing the colour makes it opaque.
    const uint8_t blue[4] = {0, 0, 200, 0};
    static_cast<CLayoutFilterColorItem*>(body->GetChild(1))->SetColor8(blue, 0, nullptr, nullptr, nullptr);
    // A name without the double underscore takes an item out of the exchange. Otherwise the Color
    // item would be stored too, and that alone sets the opacity to 255 and hides what storing
    // FullColor does.
    static_cast<CLayoutFilterColorItem*>(body->GetChild(0))->SetName("Other");
    static_cast<CLayoutFilterColorItem*>(body->GetChild(2))->SetName("Other");
    ASSERT_EQ(StoreLayoutFields(body, sources), 0);
    third->GetColor(shown);
    EXPECT_EQ(std::memcmp(shown, blue, 4), 0);
    EXPECT_EQ(third->GetOpacity(), 100);
    // The roles are now exchanged: only the Color item takes part, so the change of opacity from
    // 100 to 255 can come from it alone.
    static_cast<CLayoutFilterColorItem*>(body->GetChild(0))->SetName("__CLR_ITM_3_Color");
    static_cast<CLayoutFilterColorItem*>(body->GetChild(1))->SetName("Other");
    ASSERT_EQ(StoreLayoutFields(body, sources), 0);
    EXPECT_EQ(third->GetOpacity(), 255);

    // A missing source is no error: the fill still returns 0 and the field shows the text from its
    // tag.
    sources.coloration = nullptr;
    EXPECT_EQ(Filled("<FIELD NAME=\"__CLR_Name\" STRING=\"no source\">"), "no source");
}

// A texture item (method 6) hands the text form of its colour, its texture's absolute
// path, to each of the four colour fields in place of a colour: a chip shows the picture.
TEST_F(LayoutFieldExchange, TextureItemsHandOverTheirTexture)
{
    // Item 2 has a texture with a path and item 4, below, has the same method without one, so the
    // table can show that an empty path comes out as empty text while the chip still counts as a
    // picture.
    CColorationItem* textured = coloration.GetItemAt(2);
    textured->SetMethod(colorationops::kMethodTexture);
    textured->SetTexturePath(NPath(std::string("/textures/lana.png")), false);
    coloration.GetItemAt(4)->SetMethod(colorationops::kMethodTexture); // no texture
    const struct
    {
        const char* tag;
        bool chip;
        const char* path;
    } cases[] = {
        {"<FILTERCOLOR NAME=\"__CLR_ITM_2_Color\">", true, "/textures/lana.png"},
        {"<FILTERCOLOR NAME=\"__CLR_ITM_2_FullColor\">", true, "/textures/lana.png"},
        {"<GRADIENT NAME=\"__CLR_ITM_2_Gradient\">", false, "/textures/lana.png"},
        {"<GRADIENT NAME=\"__CLR_ITM_2_FullGradient\">", false, "/textures/lana.png"},
        {"<FILTERCOLOR NAME=\"__CLR_ITM_4_Color\">", true, ""},
    };
    for (const auto& c : cases) {
        CLayoutBody* body = Body(c.tag);
        ASSERT_EQ(FillLayoutFields(body, sources), 0) << c.tag;
        auto* field = static_cast<CLayoutFieldItem*>(body->GetChild(0));
        EXPECT_EQ(LayoutTextFromMarked(field->GetPath().c_str()), c.path) << c.tag;
        // Only a FILTERCOLOR may be cast to the colour item and asked for its content kind; the
        // gradient rows are checked by their path alone.
        if (c.chip) {
            EXPECT_EQ(static_cast<CLayoutFilterColorItem*>(field)->GetContentKind(), 1)
                << c.tag << ": a picture";
        }
    }
    // An item of another method still hands over its colour.
    CLayoutBody* body = Body("<FILTERCOLOR NAME=\"__CLR_ITM_3_Color\">");
    ASSERT_EQ(FillLayoutFields(body, sources), 0);
    // The counterpart to the table: without it, a fill that turned every chip into a picture would
    // pass.
    EXPECT_NE(static_cast<CLayoutFilterColorItem*>(body->GetChild(0))->GetContentKind(), 1);
    EXPECT_EQ(LayoutTextFromMarked(static_cast<CLayoutFieldItem*>(body->GetChild(0))->GetPath().c_str()), "");
}

TEST_F(LayoutFieldExchange, RepeatCountsComeFromTheData)
{
    // The first repeat takes its count from the five items of the coloration, whatever COUNT says.
    // The second has a plain name and ends with 1 instead of 4. The third has a user value name
    // with no record in the store and keeps its 3.
    CLayoutBody* body = Body("<REPEAT NAME=\"__CLR_Inks\" COUNT=\"2\" <FIELD NAME=\"__CLR_ITM_0_Index\">>"
                             "<REPEAT NAME=\"Plain\" COUNT=\"4\" <TEXT>>"
                             "<REPEAT NAME=\"__USR_DOC_Rows\" COUNT=\"3\" <TEXT>>");
    ASSERT_EQ(FillLayoutFields(body, sources), 0);
    auto repeat = [&](int i) { return static_cast<CLayoutRepeat*>(body->GetChild(i)); };
    EXPECT_EQ(repeat(0)->GetCount(), 5);
    EXPECT_EQ(repeat(1)->GetCount(), 1);
    EXPECT_EQ(repeat(2)->GetCount(), 3);
    // The instances' numbered names are not coloration names, so they stay as set.
    EXPECT_EQ(static_cast<CLayoutFieldItem*>(repeat(0)->GetChild(4))->GetNameUTF8(),
              "__CLR_Inks4___CLR_ITM_0_Index");
}

TEST_F(LayoutFieldExchange, UserValuesFillAndStoreBack)
{
    // Two of the values are recorded under the bare name and one under the full name with its
    // prefix, since the lookup has to find both forms and the store has to write back to the form
    // it found.
    PutUserValue(documentValues, kLayoutUserDocumentStore, "Cliente", "Ana");
    PutUserValue(colorationValues, kLayoutUserColorationStore, "__USR_CLR_Nota", "antigua");
    PutUserValue(systemValues, kLayoutUserSystemStore, "Taller", "Norte");
    CLayoutBody* body =
        Body("<FIELD NAME=\"__USR_DOC_Cliente\"><FIELD NAME=\"__USR_CLR_Nota\">"
             "<FIELD NAME=\"__USR_SYS_Taller\"><FIELD NAME=\"__USR_SYS_Nuevo\" STRING=\"stays\">"
             "<FIELD NAME=\"__DOC_Name\"><FIELD NAME=\"__SYS_Date\">");
    ASSERT_EQ(FillLayoutFields(body, sources), 0);
    auto field = [&](int i) { return static_cast<CLayoutFieldItem*>(body->GetChild(i)); };
    EXPECT_EQ(field(0)->GetTextUTF8(), "Ana");
    EXPECT_EQ(field(1)->GetTextUTF8(), "antigua") << "found under the full name";
    EXPECT_EQ(field(2)->GetTextUTF8(), "Norte");
    EXPECT_EQ(field(3)->GetTextUTF8(), "stays") << "not found is no error";

    field(0)->SetCString("Luis");
    field(1)->SetCString("nueva");
    // 300 characters are more than a length byte can state, so the new record has to hold the
    // first 255 of them.
    field(3)->SetCString(std::string(300, 'n').c_str());
    ASSERT_EQ(StoreLayoutFields(body, sources), 0);
    EXPECT_EQ(UserValue(documentValues, kLayoutUserDocumentStore, "Cliente"), "Luis");
    EXPECT_EQ(UserValue(colorationValues, kLayoutUserColorationStore, "__USR_CLR_Nota"), "nueva")
        << "replaced where it was found";
    // A second record under the short name would leave two values for one field, so the store must
    // replace the old one and add nothing.
    EXPECT_EQ(UserValue(colorationValues, kLayoutUserColorationStore, "Nota"), "<none>");
    EXPECT_EQ(UserValue(systemValues, kLayoutUserSystemStore, "Nuevo"), std::string(255, 'n'))
        << "added, cut";
    // The body also holds __DOC_Name and __SYS_Date, and both have text to store. The count
    // staying at 1 shows that neither reached the document store.
    EXPECT_EQ(documentValues.CountRecords(kLayoutUserDocumentStore, 1), 1)
        << "document fields are never stored";
    // The two are the record put in at the start and the one added for the field that had none.
    EXPECT_EQ(systemValues.CountRecords(kLayoutUserSystemStore, 1), 2);
}

// A user value is kept as the text its field showed, FORMAT applied; filling the field
// again takes the value out of that text, so the unit does not pile up (or turn a
// number into 0) at every store and fill. A value kept without the FORMAT's text, as
// typed elsewhere, is read as it is.
TEST_F(LayoutFieldExchange, UserValuesComeBackThroughTheirFormat)
{
    const struct
    {
        const char* tag;
        const char* kept;  // the text in the store, as the store writes it
        const char* shown; // the field after a fill
    } cases[] = {
        {"TYPE=\"19\" FORMAT=\"%s mm\"", "12 mm", "12 mm"},
        {"TYPE=\"19\" FORMAT=\"%s mm\"", "12", "12 mm"},
        {"TYPE=\"19\" FORMAT=\"%s mm\"", "12 mm mm", "12 mm mm"},
        {"TYPE=\"8\" FORMAT=\"%d mm\"", "12 mm", "12 mm"},
        {"TYPE=\"8\" FORMAT=\"Ancho: %d mm\"", "Ancho: -7 mm", "Ancho: -7 mm"},
        {"TYPE=\"8\" FORMAT=\"%d mm\"", "12", "12 mm"},
        {"TYPE=\"13\" FORMAT=\"%.1f %%\"", "2.5 %", "2.5 %"},
        {"TYPE=\"16\" FORMAT=\"el %u/%u/%u\"", "el 5/11/2020", "el 5/11/2020"},
    };
    for (const auto& c : cases) {
        // Each case gets an empty store of its own, so a text stored by one format cannot be found
        // by the next.
        CDataContainer values(&controller);
        PutUserValue(values, kLayoutUserDocumentStore, "Ancho", c.kept);
        // A copy of the sources with one pointer changed; the fixture's own sources must not be
        // left pointing to a store that ends with this pass of the loop.
        LayoutFieldSources own = sources;
        own.documentValues = &values;
        const std::string tag = std::string("<FIELD NAME=\"__USR_DOC_Ancho\" ") + c.tag + ">";
        CLayoutBody* body = Body(tag);
        // The first round reads the text as it was put in, the later ones read what the store
        // wrote. For "12" the first round shows and stores "12 mm", and the second has to get 12
        // out of that and not arrive at "12 mm mm".
        for (int round = 0; round < 3; ++round) {
            ASSERT_EQ(FillLayoutFields(body, own), 0);
            EXPECT_EQ(static_cast<CLayoutFieldItem*>(body->GetChild(0))->GetTextUTF8(), c.shown)
                << tag << " kept as " << c.kept << ", round " << round;
            ASSERT_EQ(StoreLayoutFields(body, own), 0);
            EXPECT_EQ(UserValue(values, kLayoutUserDocumentStore, "Ancho"), c.shown) << "stored as shown";
        }
    }
}

TEST_F(LayoutFieldExchange, StoringIntoTheColoration)
{
    CLayoutBody* body =
        Body("<FIELD NAME=\"__CLR_Comments\"><FIELD NAME=\"__CLR_ITM_2_Opacity\" TYPE=\"4\">"
             "<FIELD NAME=\"__CLR_ITM_2_ColorCode\"><FIELD NAME=\"__CLR_ITM_0_Active\" TYPE=\"2\">"
             "<FIELD NAME=\"__CLR_ITM_1_Active\" TYPE=\"2\"><FIELD NAME=\"__CLR_ITM_3_Active\" TYPE=\"2\">");
    auto field = [&](int i) { return static_cast<CLayoutFieldItem*>(body->GetChild(i)); };
    // The three Active fields start from different states: item 0 as created, item 1 off, and item
    // 3 with a method other than Multiply. That separates switching off, bringing back and leaving
    // alone.
    coloration.GetItemAt(1)->SetMethod(CColorationItem::kMethodNone);
    coloration.GetItemAt(3)->SetMethod(5);
    field(0)->SetCString("para la muestra");
    field(1)->SetShort(128);
    field(2)->SetCString("R-12");
    field(3)->SetBoolean(false);
    field(4)->SetBoolean(true);
    field(5)->SetBoolean(true);
    ASSERT_EQ(StoreLayoutFields(body, sources), 0);
    unsigned char comments[256];
    coloration.GetComments(comments);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(comments) + 1, comments[0]), "para la muestra");
    EXPECT_EQ(coloration.GetItemAt(2)->GetOpacity(), 128);
    uint32_t length = 0;
    uint8_t type = 0;
    // The field is called ColorCode but its text is kept in the item's record "Code", again with
    // the length in the first byte. The pointer is checked before it is read because an item
    // without the record gives null.
    const uint8_t* code = coloration.GetItemAt(2)->FindInfoRecord("Code", length, type);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(code) + 1, code[0]), "R-12");
    EXPECT_EQ(coloration.GetItemAt(0)->GetMethod(), 1) << "false switches the item off";
    EXPECT_EQ(coloration.GetItemAt(1)->GetMethod(), 3) << "true brings an item that was off back as Multiply";
    EXPECT_EQ(coloration.GetItemAt(3)->GetMethod(), 5) << "true keeps a method that shows";
}
