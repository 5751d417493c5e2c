// Text export and import: fixed-width values between begin and end characters,
// the character keys, inheritance by REPEATs, bounded searches over unterminated
// bytes, and the file save that keeps the old file when it fails.
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutRepeat.h"
#include "framework/layout/CLayoutTextItem.h"
#include "framework/layout/LayoutTextFile.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Exports the texts of parsed BODYs to bytes, overwrites them and imports the bytes again. A value
// is written as the begin characters, the text padded to its width, the end characters and the
// separator; import looks for the same marks in child order and leaves a text alone when its value
// is incomplete. Body keeps the current layout in m_layout, so each call invalidates the body
// returned before.
class LayoutTextExport : public ::testing::Test
{
protected:
    CLayoutBody* Body(const std::string& text)
    {
        m_layout = std::make_unique<CLayout>(&controller, nullptr);
        EXPECT_EQ(m_layout->ParseTemplate(text, nullptr), 0);
        return m_layout->GetBody();
    }
    static std::string Export(const CLayoutContainer& c)
    {
        // GetTextLength gives the exact size the export needs. Use this helper only where that
        // length is valid: -1 would turn into an enormous size.
        std::string out(static_cast<size_t>(c.GetTextLength()), '\0');
        EXPECT_EQ(c.ExportText(reinterpret_cast<uint8_t*>(out.data()), static_cast<int32_t>(out.size())), 0);
        return out;
    }
    static int16_t Import(CLayoutContainer& c, const std::string& bytes)
    {
        // An exact-size heap copy: reading one byte past it trips the sanitizer.
        auto copy = std::make_unique<uint8_t[]>(bytes.size());
        // For empty input this is a zero-length array whose pointer is not null, so that case
        // differs from the null buffer tested separately.
        std::memcpy(copy.get(), bytes.data(), bytes.size());
        return c.ImportText(copy.get(), static_cast<int32_t>(bytes.size()));
    }
    static std::string Text(const CLayoutContainer& c, int i)
    {
        // The cast is unchecked: child i must be a TEXT.
        return static_cast<const CLayoutTextItem*>(c.GetChild(i))->GetTextUTF8();
    }
    // Must outlive the layout built with its address, so it stands before m_layout.
    CNewDataController controller;
    std::unique_ptr<CLayout> m_layout;
};

// The keys hold decimal character codes: 39 is the apostrophe, 59 the semicolon and 46 the dot.
// The values take 1 + 4 + 1 + 1 and 1 + 6 + 1 + 1 bytes, 16 together.
const char kTwoTexts[] = "<BODY BEGINCHAR=\"39\" ENDCHAR=\"39\" SEPARATORCHAR=\"59\" "
                         "<TEXT STRING=\"ab\" MAXLENGTH=\"4\" FILLCHAR=\"46\">"
                         "<TEXT STRING=\"xyz\" MAXLENGTH=\"6\" FILLCHAR=\"46\">>";

} // namespace

TEST_F(LayoutTextExport, FixedWidthValuesRoundTrip)
{
    CLayoutBody* body = Body(kTwoTexts);
    EXPECT_EQ(body->GetTextLength(), 16);
    EXPECT_EQ(Export(*body), "'ab..';'xyz...';");
    uint8_t shortBuffer[15];
    EXPECT_EQ(body->ExportText(shortBuffer, 15), -50) << "one byte short";
    // Both texts are overwritten so that only the import can bring them back, without the dots
    // that padded them.
    static_cast<CLayoutTextItem*>(body->GetChild(0))->SetText("--");
    static_cast<CLayoutTextItem*>(body->GetChild(1))->SetText("--");
    EXPECT_EQ(Import(*body, "'ab..';'xyz...';"), 0);
    EXPECT_EQ(Text(*body, 0), "ab");
    EXPECT_EQ(Text(*body, 1), "xyz");
}

TEST_F(LayoutTextExport, DefaultWidthValueIsFoundAtTheLastStartPosition)
{
    CLayoutBody* body = Body("<BODY SEPARATORCHAR=\"13,10\" <TEXT STRING=\"a\"><TEXT STRING=\"bc\">>");
    // A TEXT without MAXLENGTH is 255 bytes wide, and the separator here is two bytes, CR and LF.
    EXPECT_EQ(body->GetTextLength(), 2 * (1 + 255 + 1 + 2));
    const std::string exported = Export(*body);
    EXPECT_EQ(exported.substr(0, 3), "\"a ");
    // The first text fills bytes 1 to 255, so its end quote is byte 256, CR and LF follow, and the
    // second value begins at 259.
    EXPECT_EQ(exported.substr(256, 4), "\"\r\n\"");
    static_cast<CLayoutTextItem*>(body->GetChild(0))->SetText("");
    static_cast<CLayoutTextItem*>(body->GetChild(1))->SetText("");
    // Counted from the byte after the begin quote, the terminator starts at 255, the last offset
    // where it is still found.
    EXPECT_EQ(Import(*body, exported), 0);
    EXPECT_EQ(Text(*body, 0), "a");
    EXPECT_EQ(Text(*body, 1), "bc");

    // One byte wider: the terminator starts at position 256 and is not found.
    CLayoutBody* wide = Body("<BODY <TEXT MAXLENGTH=\"256\" STRING=\"w\">>");
    const std::string longer = Export(*wide);
    // "old" differs from the exported "w", which shows whether the import replaced the text.
    static_cast<CLayoutTextItem*>(wide->GetChild(0))->SetText("old");
    Import(*wide, longer);
    EXPECT_EQ(Text(*wide, 0), "old");
}

TEST_F(LayoutTextExport, CharacterKeys)
{
    // Codes are separated by commas. An empty part is skipped, a part that is no number gives code
    // 0, 321 wraps to 321 - 256 = 65, which is "A", and of sixteen codes the first fifteen are
    // kept.
    const struct
    {
        const char* value;
        std::string chars;
    } cases[] = {
        {"34,,34", "\"\""},
        {"x", std::string(1, '\0')},
        {"", ""},
        {"321", "A"},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16",
         "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"},
    };
    for (const auto& c : cases) {
        CLayoutBody* body = Body(std::string("<BODY BEGINCHAR=\"") + c.value + "\">");
        const LayoutCharSet set = body->GetBeginChars();
        // Byte 0 of the set holds the count and the characters follow. The length is passed
        // explicitly because code 0 may be one of them.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(set.data()) + 1, set[0]), c.chars) << c.value;
    }
}

TEST_F(LayoutTextExport, RepeatsInheritTheBodysCharactersAndExportInline)
{
    CLayoutBody* body =
        Body("<BODY BEGINCHAR=\"60\" ENDCHAR=\"62\" SEPARATORCHAR=\"\" <TEXT STRING=\"A\" MAXLENGTH=\"1\">"
             "<REPEAT COUNT=\"2\" BEGINCHAR=\"33\" <TEXT STRING=\"r\" MAXLENGTH=\"1\">>"
             "<FILTERCOLOR NAME=\"c\"><TEXT STRING=\"Z\" MAXLENGTH=\"1\">>");
    // The FILTERCOLOR is child 2, which makes the last TEXT child 3.
    ASSERT_EQ(body->GetChildCount(), 4);
    auto* repeat = static_cast<CLayoutRepeat*>(body->GetChild(1));
    EXPECT_EQ(repeat->GetBeginChars()[1], '<') << "BEGINCHAR on a REPEAT is ignored";
    // The REPEAT's instances are written at its place among the children; neither it nor the
    // FILTERCOLOR adds bytes of its own.
    EXPECT_EQ(Export(*body), "<A><r><r><Z>");
    // The read position runs on through the REPEAT, so its instances take the second and third
    // values and the last TEXT the fourth.
    EXPECT_EQ(Import(*body, "<1><2><3><4>"), 0);
    EXPECT_EQ(Text(*body, 0), "1");
    EXPECT_EQ(Text(*repeat, 0), "2");
    EXPECT_EQ(Text(*repeat, 1), "3");
    EXPECT_EQ(Text(*body, 3), "4");
}

TEST_F(LayoutTextExport, NonAsciiTravelsAsUtf8)
{
    CLayoutBody* body = Body("<BODY <TEXT MAXLENGTH=\"6\" STRING=\"a\xC3\xB1o\">>");
    // MAXLENGTH counts bytes, not characters: the three letters take four bytes, so two spaces
    // fill the six.
    EXPECT_EQ(Export(*body), "\"a\xC3\xB1o  \"\n");
    // An imported value may be shorter than its width; the terminator ends it.
    EXPECT_EQ(Import(*body, "\"\xC3\xA9t\xC3\xA9\"\n"), 0);
    EXPECT_EQ(Text(*body, 0), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(Import(*body, "\"\xC3\"\n"), -50) << "not UTF-8";
    EXPECT_EQ(Text(*body, 0), "\xC3\xA9t\xC3\xA9");

    // A value refused in a REPEAT is reported also when a later REPEAT reads well.
    CLayoutBody* repeats =
        Body("<BODY <REPEAT COUNT=\"1\" <TEXT STRING=\"a\">><REPEAT COUNT=\"1\" <TEXT STRING=\"b\">>>");
    // Reading goes on after the refused value, and the later success must not overwrite the -50.
    EXPECT_EQ(Import(*repeats, "\"\xC3\"\n\"ok\"\n"), -50);
    EXPECT_EQ(Text(*static_cast<CLayoutContainer*>(repeats->GetChild(0)), 0), "a");
    EXPECT_EQ(Text(*static_cast<CLayoutContainer*>(repeats->GetChild(1)), 0), "ok");
}

TEST_F(LayoutTextExport, FillCodesAbove127ComeBackOff)
{
    // Such a fill code pads as a bare byte, no UTF-8 character alone; a character of
    // the text whose last byte it equals stays whole.
    CLayoutBody* body = Body("<BODY <TEXT STRING=\"ab\" MAXLENGTH=\"6\" FILLCHAR=\"160\">"
                             "<TEXT STRING=\"x\xC2\xA0\" MAXLENGTH=\"5\" FILLCHAR=\"160\">>");
    const std::string exported = Export(*body);
    // The first text takes two bytes and four of fill, the second three bytes and two of fill.
    EXPECT_EQ(exported, "\"ab\xA0\xA0\xA0\xA0\"\n\"x\xC2\xA0\xA0\xA0\"\n");
    static_cast<CLayoutTextItem*>(body->GetChild(0))->SetText("--");
    static_cast<CLayoutTextItem*>(body->GetChild(1))->SetText("--");
    EXPECT_EQ(Import(*body, exported), 0);
    EXPECT_EQ(Text(*body, 0), "ab");
    // Stripping every trailing A0 byte would also cut the last character in half and leave a lone
    // C2, which is not UTF-8.
    EXPECT_EQ(Text(*body, 1), "x\xC2\xA0");
}

TEST_F(LayoutTextExport, ImportNeverReadsPastItsBytes)
{
    CLayoutBody* body = Body("<BODY <TEXT STRING=\"keep\"><TEXT STRING=\"two\">>");
    // A value counts only with its begin, end and separator all present. Anything less keeps the
    // old text and still returns 0.
    const struct
    {
        const char* what;
        std::string bytes;
        const char* first;
        const char* second;
    } cases[] = {
        {"empty", "", "keep", "two"},
        {"begin only", "\"", "keep", "two"},
        {"value without terminator", "\"abc", "keep", "two"},
        {"end without separator", "\"abc\"", "keep", "two"},
        {"one whole value", "\"x\"\n", "x", "two"},
        {"one value", "\"q\"\n\"r", "q", "two"},
    };
    for (const auto& c : cases) {
        // The cases share one body, so both texts are set again before each import.
        static_cast<CLayoutTextItem*>(body->GetChild(0))->SetText("keep");
        static_cast<CLayoutTextItem*>(body->GetChild(1))->SetText("two");
        EXPECT_EQ(Import(*body, c.bytes), 0) << c.what;
        EXPECT_EQ(Text(*body, 0), c.first) << c.what;
        EXPECT_EQ(Text(*body, 1), c.second) << c.what;
    }
    // A null buffer counts as nothing to import, whatever length comes with it.
    EXPECT_EQ(body->ImportText(nullptr, 5), 0);

    // Empty sets: the begin matches at the read position, and without a
    // terminator a value takes MAXLENGTH bytes.
    CLayoutBody* bare = Body(
        "<BODY BEGINCHAR=\"\" ENDCHAR=\"\" SEPARATORCHAR=\"\" <TEXT MAXLENGTH=\"2\"><TEXT MAXLENGTH=\"3\">>");
    // The values take two and three bytes; the remaining "fg" is no error.
    EXPECT_EQ(Import(*bare, "abcdefg"), 0);
    EXPECT_EQ(Text(*bare, 0), "ab");
    EXPECT_EQ(Text(*bare, 1), "cde");
}

TEST_F(LayoutTextExport, TextsLongerThanThirtyTwoBitsCountAreRefused)
{
    // The process id keeps test programs running at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("layout-long-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "values.txt").string();
    // The temporary stream closes at the end of this statement, so "old" is on disk before any
    // export.
    std::ofstream(path, std::ios::binary) << "old";
    // One value as wide as 2^31 - 1 bytes, or many instances of a wide one: the
    // quotes and separators take the text past what 32 bits count.
    for (const char* text : {"<BODY <TEXT STRING=\"x\" MAXLENGTH=\"2147483647\">>",
                             "<BODY <REPEAT COUNT=\"65535\" <TEXT STRING=\"x\" MAXLENGTH=\"40000\">>>"}) {
        CLayoutBody* body = Body(text);
        // The first text needs 2147483647 + 3 bytes, the second 65535 * 40003 = 2621596605; both
        // exceed 2147483647, the largest signed 32-bit value.
        EXPECT_EQ(body->GetTextLength(), -1) << text;
        uint8_t buffer[8] = {};
        // The length -1 is less than 8, so a size comparison alone would let this export through;
        // it has to count as a failure.
        EXPECT_EQ(body->ExportText(buffer, sizeof buffer), -50) << text;
        EXPECT_EQ(ExportLayoutTextFile(*body, path), -50) << text;
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old") << text;
    }
    std::filesystem::remove_all(dir);
}

TEST_F(LayoutTextExport, FilesAreWrittenWholeOrNotAtAll)
{
    const auto dir = std::filesystem::temp_directory_path() / ("layout-text-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "values.txt").string();
    CLayoutBody* body = Body(kTwoTexts);
    // The rest of the test reads this file, so a failed export ends it here.
    ASSERT_EQ(ExportLayoutTextFile(*body, path), 0);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "'ab..';'xyz...';");
    static_cast<CLayoutTextItem*>(body->GetChild(0))->SetText("");
    EXPECT_EQ(ImportLayoutTextFile(*body, path), 0);
    EXPECT_EQ(Text(*body, 0), "ab");
    EXPECT_NE(ImportLayoutTextFile(*body, (dir / "missing.txt").string()), 0);
    // The folder "no" does not exist, and the export fails instead of creating it.
    EXPECT_NE(ExportLayoutTextFile(*body, (dir / "no" / "such.txt").string()), 0);
    std::filesystem::remove_all(dir);
}
