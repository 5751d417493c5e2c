// Text colour books: the space a header names, cells and numbers, import into colour
// and gradient libraries, and export byte for byte.
#include "plugins/colorations/library/TextColorBook.h"
#include "plugins/colorations/library/ImportNotes.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBFields.h"
#include "plugins/colorations/library/VDBLibraryInfo.h"
#include "plugins/colorations/tests/LibraryTestSupport.h"

#include "libs/color/InkSchemeTable.h"
#include "platform/base/AtomicFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using BookTest = colorlibtest::LibraryTest;

// Takes text colour books through detection, decoding, import and export, comparing exact bytes
// and exact refusal messages. The smaller tests call the helpers for numbers, encodings and cells
// directly; the import tests first lay out a table with MakeFields, write or pick a book, import
// it and look at the result through Records. CountingTable stands between the import and the real
// table to count flushes. The last part runs the command line tool, first within the test and then
// in forked processes that work on one library at the same time, to check that a failed or
// competing import loses no rows.
std::string Data(const std::string& name)
{
    return std::string(TVRK_TEST_DATA) + "/books/" + name;
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before the next call opens it.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path)
{
    const std::vector<uint8_t> bytes = tvrk::base::AtomicFile::ReadAll(path);
    return std::string(bytes.begin(), bytes.end());
}

struct Record
{
    int32_t code = 0;
    // Starts at a value the tests do not expect, so a status of 0 must have come from the table
    // and not from a read that did nothing.
    uint8_t status = 9;
    std::string name;
    std::vector<uint8_t> color;
};

// Every record in id order: its system code and status, "Name", and the colour field's
// buffer (4 bytes at 8 bits, 8 at 16, 16 at 32, the whole table of a gradient).
std::vector<Record> Records(const VDBTableRef& table)
{
    std::vector<int32_t> fields;
    // The list starts with the colour field, negative for a gradient, followed by the name field.
    // The code below relies on that order.
    ListLibraryExportFields(table.get(), fields, nullptr);
    const uint16_t color = static_cast<uint16_t>(std::abs(fields[0]));
    const int32_t type = VDBGetFieldType(table, color);
    // GradientValueSize is above 0 for gradient types. For plain colours the size is four channels
    // of depth / 8 bytes, that is depth / 2.
    const int32_t size =
        GradientValueSize(type) > 0 ? GradientValueSize(type) : ColorFieldTypeBitDepth(type) / 2;
    std::vector<Record> out;
    for (const fbl::REC_ID id : table->SelectAllRecords()->Ids()) {
        EXPECT_TRUE(table->put_RecID(id));
        Record r;
        VDBReadField(table, VDBGetCodeFieldIndex(table), &r.code, 0);
        VDBReadField(table, VDBGetStatusFieldIndex(table), &r.status, 0);
        char name[300] = {};
        VDBReadField(table, static_cast<uint16_t>(fields[1]), name, sizeof name);
        r.name = std::strncmp(name, "\xEF\xBB\xBF", 3) == 0 ? name + 3 : name;
        // The buffer is at least 16 bytes during the read, even for a 4 byte colour, and is then
        // cut so that tests compare the value's own bytes.
        r.color.resize(static_cast<size_t>(std::max(size, 16)));
        EXPECT_EQ(VDBReadField(table, color, r.color.data(), static_cast<uint32_t>(size)), 1);
        r.color.resize(static_cast<size_t>(size));
        out.push_back(r);
    }
    return out;
}

// Makes "Color" (RGB at the depth), "Name" and "Code" as a new library of that depth has.
void MakeFields(const VDBTableRef& table, int32_t depth, int32_t space = 0)
{
    // Receives the indexes of the fields made; the first is the colour field, which is the one
    // retyped below.
    int32_t indexes[3] = {};
    ASSERT_EQ(EnsureTextBookFields(table.get(), indexes, depth), 0);
    unsigned char base[256];
    // The base name is read and handed back unchanged, so the second call changes just the type
    // code to the wanted space and depth. A failed ASSERT here leaves this helper, not the test
    // that called it.
    ASSERT_TRUE(VDBGetFieldBaseName(table, static_cast<uint16_t>(indexes[0]), base));
    ASSERT_TRUE(
        VDBSetFieldNameAndKind(table, static_cast<uint16_t>(indexes[0]), base, ColorTypeCode(space, depth)));
}

TEST(TextColorBook, HeaderNamesTheSpace)
{
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/tvrk-book-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/book.csv";
    // The expected numbers are 0 for RGB, 2 for CMYK, 3 for Lab, 1024 for ink levels and -1 for
    // none. The order and case of the columns do not matter. Where a header would fit two answers,
    // ink levels win over R, G and B, and a full CMYK set wins although an L column is there too.
    const struct
    {
        std::string header;
        int16_t space;
        bool utf16 = false;
    } cases[] = {
        {"INKLEVELS;R;G;B", 1024},
        {"L;A;B", 3},
        {"B;G;R", 0},
        {"C;M;Y;K;L", 2},
        {"code;name;r;g;b", 0},
        {"NAME;Notes", -1},
        {"\xEF\xBB\xBFR;G;B", 0},
        // A UTF-16 book is read as text, not as bytes.
        {"L;A;B", 3, true},
        // Bytes that are no UTF-8 name no space.
        {"R;G;B;Caf\xE9", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        const std::string book = c.header + "\r\n1;2;3;4;5\r\n";
        std::string bytes = c.utf16 ? "\xFF\xFE" : "";
        // Adding a zero byte after each character gives UTF-16 with the low byte first, matching
        // the mark FF FE. This holds for ASCII alone, so a case with utf16 set must have a plain
        // header.
        for (const char ch : book)
            bytes += c.utf16 ? std::string{ch, '\0'} : std::string(1, ch);
        WriteFile(path, bytes);
        EXPECT_EQ(DetectTextColorBookSpace(NPath(path)), c.space);
    }
    // The file still holds the book of the last case, the one with the byte E9, so this changes
    // nothing but the encoding.
    EXPECT_EQ(DetectTextColorBookSpace(NPath(path), "latin1"), 0) << "the same book read as Latin-1";
    EXPECT_EQ(DetectTextColorBookSpace(NPath(std::string(pattern) + "/missing.csv")), -1);
    std::filesystem::remove_all(pattern);
}

TEST(TextColorBook, NumbersOfCellsAndDecimalsOfExport)
{
    // A comma and a point both separate decimals, and the last separator found is the one that
    // counts. A ten-digit integer part reads as 2147483647, the largest 32-bit integer, although
    // 1234567890 is smaller. Cells that hold no number give no value at all, which is different
    // from 0.
    const struct
    {
        const char* cell;
        std::optional<double> value;
    } numbers[] = {
        {"12,5", 12.5},
        {"12.5", 12.5},
        {"-0,5", -0.5},
        {" 7 ", 7.0},
        {",25", 0.25},
        {"1.2.5", 0.5}, // "1.2" is no integer part
        {"1234567890", 2147483647.0},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"3x", std::nullopt},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.cell);
        EXPECT_EQ(ReadBookNumber(n.cell), n.value);
    }
    // Values are rounded to three decimals and lose their trailing zeros: 12.3456 gives 12.346 and
    // 99.9999 gives 100. A small negative value that rounds to zero must not keep its sign, and
    // 128.0 / 257 * 257 must show no trace of floating point error.
    const struct
    {
        double value;
        const char* text;
    } decimals[] = {{255, "255"},        {0.5, "0.5"},          {128.0 / 257 * 257, "128"},
                    {12.3456, "12.346"}, {-12.3455, "-12.346"}, {0.0004, "0"},
                    {-0.0004, "0"},      {99.9999, "100"}};
    for (const auto& d : decimals)
        EXPECT_EQ(FormatBookDecimal(d.value), d.text) << d.value;
}

// A book's bytes are text of one encoding, by its mark or the one named, or the book is
// refused where they stop being so: never read with replacement characters.
TEST(TextColorBook, BooksAreTextOfTheirEncoding)
{
    // The UTF-16 cases pass a length because their text contains zero bytes, which would end the
    // string early. Their literals are split because C, A and B are hexadecimal digits: written
    // directly after \xFE they would become part of that escape.
    const struct
    {
        std::string bytes;
        std::string encoding;
        std::string text;   // when it reads
        std::string reason; // when it does not
    } cases[] = {
        {"R;G\r\nCaf\xC3\xA9", "", "R;G\r\nCaf\xC3\xA9", ""},
        {"\xEF\xBB\xBFR;G", "", "R;G", ""},
        {std::string("\xFF\xFE"
                     "C\0\xE9\0",
                     6),
         "", "C\xC3\xA9", ""},
        {std::string("\xFE\xFF\0C\0\xE9", 6), "", "C\xC3\xA9", ""},
        // A mark wins over the encoding named.
        {std::string("\xFF\xFE"
                     "C\0\xE9\0",
                     6),
         "latin1", "C\xC3\xA9", ""},
        {"R;G;B;NAME\r\n1;2;3;Caf\xE9\r\n", "latin1", "R;G;B;NAME\r\n1;2;3;Caf\xC3\xA9\r\n", ""},
        {"\x80 \x9C", "cp1252", "\xE2\x82\xAC \xC5\x93", ""},
        // Single-byte text read as UTF-8: the first byte that begins no character, by line
        // (LF, CR LF and a lone CR end lines) and byte in it.
        {"R;G;B;NAME\r\n1;2;3;Caf\xE9\r\n", "", "", "line 2, byte 10 (0xE9) is not UTF-8"},
        {"a\rb\nc\r\n\xE9", "", "", "line 4, byte 1 (0xE9) is not UTF-8"},
        {"ok\r\n\xC3\xA9\xC3", "", "", "line 2, byte 3 (0xC3) is not UTF-8"},
        {"\xEF\xBB\xBF\xE9", "", "", "line 1, byte 4 (0xE9) is not UTF-8"},
        {"\x81", "cp1252", "", "line 1, byte 1 (0x81) is not cp1252 text"},
        {"abc", "no-such-encoding", "", "no text encoding \"no-such-encoding\" is known"},
        // A surrogate without its pair, and an odd last byte, are no UTF-16.
        {std::string("\xFF\xFE"
                     "A\0\n\0\x00\xD8"
                     "B\0",
                     10),
         "", "", "line 2, unit 1 (0xD800) is half of a UTF-16 surrogate pair"},
        {std::string("\xFF\xFE"
                     "A\0"
                     "B",
                     5),
         "", "", "the UTF-16 text ends in half a unit (an odd last byte)"},
    };
    for (const auto& c : cases) {
        // The bytes are printed in escaped form, as several cases hold zeros or bytes that are no
        // valid text.
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        std::string text, reason;
        EXPECT_EQ(BookBytesToUtf8(c.bytes, c.encoding, text, reason), c.reason.empty());
        EXPECT_EQ(reason, c.reason);
        if (c.reason.empty()) {
            EXPECT_EQ(text, c.text);
        }
    }
    EXPECT_TRUE(IsTextBookEncoding(""));
    EXPECT_TRUE(IsTextBookEncoding("latin1"));
    EXPECT_FALSE(IsTextBookEncoding("no-such-encoding"));
}

TEST(TextColorBook, RowCellsAgainstTheirHeader)
{
    // Empty cells count when a filled one follows them, so "1;2;;;Red" has 5. Blank cells after
    // the last filled one do not, so a row may end in separators without being too long for its
    // header. The row of 40 separators and an x shows that counting goes on past the number of
    // columns an import keeps.
    const std::pair<std::string, size_t> rows[] = {
        {"1;2;3;Red", 4}, {"1;2;3;Red;", 4}, {"1;2;3;Red; \t;;", 4},           {"1;2;;;Red", 5}, {";;;", 0},
        {"", 0},          {" ", 1},          {std::string(40, ';') + "x", 41},
    };
    for (const auto& [row, cells] : rows)
        EXPECT_EQ(TextColorBookRowCellCount(row), cells) << row;
}

TEST_F(BookTest, CellsAreClampedAndLineEndsAreAll)
{
    // Space 2 is CMYK. It is stored inverted, so 255 stands for no ink and 0 for full ink.
    MakeFields(m_table, 8, 2);
    const std::string path = Data("cmyk-cells.csv");
    // Null and 0 for the field list leave it to the import to find its fields, and false replaces
    // the records already there.
    ASSERT_EQ(ImportTextColorBook(m_table.get(), NPath(path), false, nullptr, 0, nullptr, nullptr), 0);
    auto records = Records(m_table);
    ASSERT_EQ(records.size(), 2u);
    // 150 % clamps to 100 (no ink left: 0), -3 % to 0 (255); 12,5 and 12.5 both round to
    // 13 % (222); -0,5 is 0 %; "abc" leaves K at its start value.
    EXPECT_EQ(records[0].color, (std::vector<uint8_t>{0, 255, 255, 255}));
    // 13 % of ink leaves 0.87 x 255 = 221.85, stored as 222.
    EXPECT_EQ(records[1].color, (std::vector<uint8_t>{222, 222, 255, 255}));
    EXPECT_EQ(records[1].name, "Cells");

    // The same rows with CR, LF and CR LF line ends, blank lines and short rows between.
    const std::string rows[] = {"R;G;B;NAME", "-3;300;12,5;A", "1;2;3;B", "x;y", ";;;", "4;5;6;C"};
    // The last of the four puts a blank line after each row. Whatever the line end, the result
    // must be the same three records.
    for (const char* end : {"\r", "\n", "\r\n", "\r\n\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        std::string book;
        for (const std::string& row : rows)
            book += row + end;
        WriteFile(Path("ends.csv"), book);
        ASSERT_EQ(
            ImportTextColorBook(m_table.get(), NPath(Path("ends.csv")), false, nullptr, 0, nullptr, nullptr),
            0);
        records = Records(m_table);
        // Of the five rows after the header, "x;y" and ";;;" make no record, which leaves A, B and
        // C.
        ASSERT_EQ(records.size(), 3u);
        // -3 is raised to 0, 300 lowered to 255 and 12,5 rounded to 13. The fourth byte is not in
        // the book and comes out as 255.
        EXPECT_EQ(records[0].color, (std::vector<uint8_t>{0, 255, 13, 255}));
        EXPECT_EQ(records[2].name, "C");
        // C stands in the fifth row but has code 3, as the two rows without a record use up no
        // code.
        EXPECT_EQ(records[2].code, 3);
    }
    WriteFile(Path("empty.csv"), "");
    // An empty book is no error. It still replaces the library's records, so the table is empty
    // afterwards, whereas a missing file is reported as -43.
    EXPECT_EQ(
        ImportTextColorBook(m_table.get(), NPath(Path("empty.csv")), false, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(m_table->get_RecordCount(), 0u);
    EXPECT_EQ(
        ImportTextColorBook(m_table.get(), NPath(Path("none.csv")), false, nullptr, 0, nullptr, nullptr),
        -43);
}

TEST_F(BookTest, NamesUpdateTheirRecordAndAppendingContinuesTheCodes)
{
    MakeFields(m_table, 8);
    ASSERT_EQ(
        ImportTextColorBook(m_table.get(), NPath(Data("red-twice.csv")), false, nullptr, 0, nullptr, nullptr),
        0);
    auto records = Records(m_table);
    ASSERT_EQ(records.size(), 1u) << "RED updates the record of Red";
    EXPECT_EQ(records[0].name, "Red");
    // The later row wins for the colour, while the name keeps the spelling of the first row.
    EXPECT_EQ(records[0].color, (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(records[0].status, 0);

    WriteFile(Path("more.csv"), "R;G;B;NAME;Notes\r\n1;2;3;Blue;deep\r\n4;5;6;Red;again\r\n");
    // An append is given the fields that the library already has, so the new rows go into the same
    // colour and name fields as the first import.
    std::vector<int32_t> fields;
    ListLibraryExportFields(m_table.get(), fields, nullptr);
    ASSERT_EQ(ImportTextColorBook(m_table.get(), NPath(Path("more.csv")), true, fields.data(),
                                  static_cast<int32_t>(fields.size()), nullptr, nullptr),
              0);
    records = Records(m_table);
    // The row "Red" in the second book finds the record made by the first import, so matching by
    // name reaches beyond the book being read. "Blue" is the one record added.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].name, "Blue");
    EXPECT_EQ(records[1].code, 2) << "the running code continues after the existing records";
    EXPECT_EQ(records[1].status, 0);
    EXPECT_NE(VDBFindFieldByName(m_table, "Notes", false), 0) << "a text column makes its field";

    // Names beyond ASCII match without regard to case too, and ASCII ones still do after them.
    WriteFile(Path("accents.csv"),
              "R;G;B;NAME\n1;1;1;Blue\n2;2;2;Caf\xC3\xA9\n3;3;3;CAF\xC3\x89\n4;4;4;BLUE\n");
    ASSERT_EQ(
        ImportTextColorBook(m_table.get(), NPath(Path("accents.csv")), false, nullptr, 0, nullptr, nullptr),
        0);
    records = Records(m_table);
    ASSERT_EQ(records.size(), 2u);
    // Rows 1 and 4 share a record and so do rows 2 and 3, each pair ending with the colour of its
    // later row. The accented letters differ in their bytes, C3 A9 and C3 89, so comparing bytes
    // or folding ASCII letters alone would give three records.
    EXPECT_EQ(records[0].color, (std::vector<uint8_t>{4, 4, 4, 255}));
    EXPECT_EQ(records[1].name, "Caf\xC3\xA9");
    EXPECT_EQ(records[1].color, (std::vector<uint8_t>{3, 3, 3, 255}));
}

// A book in a single-byte encoding is refused as it stands, naming where, and read
// through its encoding when it is named; rows with a cell too many are skipped, each
// named by its line, and the rows around them keep their cells in their columns.
TEST_F(BookTest, SingleByteBooksAndRowsWithACellTooMany)
{
    MakeFields(m_table, 8);
    WriteFile(Path("latin.csv"), "R;G;B;NAME\r\n1;2;3;Caf\xE9\r\n4;5;6;Cr\xE8me\r\n");
    // Collects the reason for a refusal, which the return value of -36 alone does not tell.
    ImportNotes refused;
    EXPECT_EQ(ImportTextColorBook(m_table.get(), NPath(Path("latin.csv")), false, nullptr, 0, nullptr,
                                  nullptr, {}, &refused),
              -36);
    EXPECT_EQ(refused.reason, "line 2, byte 10 (0xE9) is not UTF-8");
    EXPECT_TRUE(refused.notText);
    EXPECT_EQ(m_table->get_RecordCount(), 0u);
    ImportNotes read;
    ASSERT_EQ(ImportTextColorBook(m_table.get(), NPath(Path("latin.csv")), false, nullptr, 0, nullptr,
                                  nullptr, "latin1", &read),
              0);
    auto records = Records(m_table);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "Caf\xC3\xA9");
    EXPECT_EQ(records[1].name, "Cr\xC3\xA8me");

    // The header has 5 columns. The blank third line makes no record but still counts as a line.
    // "Green" ends in a separator whose empty sixth cell is not counted, so its row stays, while
    // the rows with 6 and 7 cells must go.
    WriteFile(Path("extra.csv"), "R;G;B;NAME;Notes\n"
                                 "1;2;3;Red;warm\n"
                                 "\n"
                                 "4;5;6;;Lost;shifted\n"
                                 "7;8;9;Green;fresh;\n"
                                 "9;9;9;Grey;x;y;z\n");
    ImportNotes notes;
    ASSERT_EQ(ImportTextColorBook(m_table.get(), NPath(Path("extra.csv")), false, nullptr, 0, nullptr,
                                  nullptr, {}, &notes),
              0);
    EXPECT_EQ(notes.skipped,
              (std::vector<std::string>{"line 4 has 6 cells, more than the header's 5: row skipped",
                                        "line 6 has 7 cells, more than the header's 5: row skipped"}));
    EXPECT_EQ(notes.skippedCount, 2u);
    records = Records(m_table);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "Red");
    EXPECT_EQ(records[1].name, "Green");
    // The row between the two skipped ones keeps its own cells: nothing of the shifted row before
    // it is carried over.
    EXPECT_EQ(records[1].color, (std::vector<uint8_t>{7, 8, 9, 255}));
    EXPECT_EQ(records[1].code, 2) << "a skipped row takes no code";
}

TEST_F(BookTest, AnInkRampBecomesOneGradientRecord)
{
    MakeFields(m_table, 8);
    ASSERT_EQ(
        ImportTextColorBook(m_table.get(), NPath(Data("ink-ramp.csv")), false, nullptr, 0, nullptr, nullptr),
        0);
    // The import swaps the plain colour field made by MakeFields for a gradient field of the same
    // space and depth.
    EXPECT_EQ(VDBFindFieldByName(m_table, "Color", false), 0);
    const uint16_t gradient = VDBFindFieldByName(m_table, "Gradient", false);
    ASSERT_NE(gradient, 0);
    EXPECT_EQ(VDBGetFieldType(m_table, gradient), GradientTypeCode(0, 8));
    const auto records = Records(m_table);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "Ink");
    std::vector<int> marked;
    // The colours take 256 x 4 = 1024 bytes, and a non-zero byte after them marks a stop at that
    // position.
    for (int i = 0; i < 256; ++i)
        if (records[0].color[1024 + static_cast<size_t>(i)] != 0)
            marked.push_back(i);
    // The stops at the ends of the table are 0 and 255, and the one at half way is 255 / 2 =
    // 127.5, cut to 127.
    EXPECT_EQ(marked, (std::vector<int>{0, 127, 255}));

    const std::string out = Path("ramp.csv");
    ASSERT_EQ(ExportTextColorBook(m_table.get(), NPath(out), nullptr, 0, nullptr), 0);
    // One gradient becomes one row for each stop. The code stands in the first row alone, and the
    // percentage after the name falls from 100 to 0 along the table.
    EXPECT_EQ(ReadFile(out), "CODE;R;G;B;NAME\r\n1;0;0;255;Ink%100\r\n;0;0;255;Ink%50\r\n;0;0;255;Ink%0\r\n");
}

TEST_F(BookTest, ExportWritesTheBookOrNothing)
{
    MakeFields(m_table, 8);
    // The record is built by hand, so this test depends on the export and not on an import having
    // worked.
    m_table->SetBlank(2);
    const int32_t code = 7;
    const uint8_t status = 0, orange[4] = {255, 128, 0, 0};
    ASSERT_EQ(VDBWriteField(m_table, VDBGetCodeFieldIndex(m_table), 1, &code, 0), 1);
    ASSERT_EQ(VDBWriteField(m_table, VDBGetStatusFieldIndex(m_table), 1, &status, 0), 1);
    ASSERT_EQ(VDBWriteField(m_table, VDBFindFieldByName(m_table, "Color", false), 1, orange, 0), 1);
    // The name is stored with its UTF-8 mark, and the expected book shows that the export leaves
    // the mark out.
    ASSERT_EQ(VDBWriteField(m_table, VDBFindFieldByName(m_table, "Name", false), 1, "\xEF\xBB\xBFOrange", 0),
              1);
    // "Code" is a field of its own beside the system code field written above. Both get 7 here.
    ASSERT_EQ(VDBWriteField(m_table, VDBFindFieldByName(m_table, "Code", false), 1, &code, 0), 1);
    m_table->AddRecord();
    const std::string out = Path("out.csv");
    ASSERT_EQ(ExportTextColorBook(m_table.get(), NPath(out), nullptr, 0, nullptr), 0);
    EXPECT_EQ(ReadFile(out), "CODE;R;G;B;NAME\r\n7;255;128;0;Orange\r\n");

    // Spaces without a text form give -1 and leave the file that was there.
    for (const int32_t space : {1, 4, 5, 6}) {
        unsigned char base[256];
        const uint16_t color = VDBFindFieldByName(m_table, "Color", false);
        VDBGetFieldBaseName(m_table, color, base);
        // Just the type code of the field changes, not the stored record, so the space is the one
        // reason for the export to fail.
        VDBSetFieldNameAndKind(m_table, color, base, ColorTypeCode(space, 8));
        EXPECT_EQ(ExportTextColorBook(m_table.get(), NPath(out), nullptr, 0, nullptr), -1) << space;
        EXPECT_EQ(ReadFile(out), "CODE;R;G;B;NAME\r\n7;255;128;0;Orange\r\n");
    }
    // The field goes back to RGB first. Otherwise the next export could fail because of its space
    // before the missing folder came into play.
    unsigned char base[256];
    const uint16_t color = VDBFindFieldByName(m_table, "Color", false);
    VDBGetFieldBaseName(m_table, color, base);
    VDBSetFieldNameAndKind(m_table, color, base, ColorTypeCode(0, 8));
    EXPECT_EQ(ExportTextColorBook(m_table.get(), NPath(Path("no/such/folder.csv")), nullptr, 0, nullptr),
              -43);
}

TEST_F(BookTest, DeeperLibrariesKeepThreeDecimals)
{
    // Space 2 at 16 bits. At 8 bits the cell 12,5 would be rounded to 13 %, as the test of clamped
    // cells shows.
    MakeFields(m_table, 16, 2);
    WriteFile(Path("cmyk.csv"), "CODE;C;M;Y;K;NAME\r\n5;12,5;0;100;33.3333;Deep\r\n");
    ASSERT_EQ(
        ImportTextColorBook(m_table.get(), NPath(Path("cmyk.csv")), false, nullptr, 0, nullptr, nullptr), 0);
    ASSERT_EQ(ExportTextColorBook(m_table.get(), NPath(Path("back.csv")), nullptr, 0, nullptr), 0);
    // 12.5 % of 65535 is 8191.875, stored to the nearest step, which reads back as about 12.5002
    // and is written as 12.5. The export uses a point where the book had a comma.
    EXPECT_EQ(ReadFile(Path("back.csv")), "CODE;C;M;Y;K;NAME\r\n5;12.5;0;100;33.333;Deep\r\n");
}

TEST_F(BookTest, OutsizeRowsAreCutNotFollowed)
{
    MakeFields(m_table, 8);
    std::string header = "R;G;B;NAME", row = "1;2;3;" + std::string(300, 'x');
    // Together with the first four columns this makes 40. T0 is column 5, so T27 is column 32, the
    // last one kept, and T28 is column 33. The row has as many cells as the header, so it is not
    // skipped for having too many.
    for (int i = 0; i < 36; ++i) {
        header += ";T" + std::to_string(i);
        row += ";v" + std::to_string(i);
    }
    WriteFile(Path("wide.csv"), header + "\n" + row + "\n");
    ASSERT_EQ(
        ImportTextColorBook(m_table.get(), NPath(Path("wide.csv")), false, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_NE(VDBFindFieldByName(m_table, "T27", false), 0);
    EXPECT_EQ(VDBFindFieldByName(m_table, "T28", false), 0) << "columns after the 32nd are left out";
    const auto records = Records(m_table);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, std::string(63, 'x')) << "the name is cut to its field";
}

TEST_F(BookTest, InkLevelsGiveAPreviewColour)
{
    MakeFields(m_table, 16);
    InkSchemeTable inks;
    // The reset comes before the entries are filled in, so the count, names and colours set below
    // are what the import sees.
    ResetInkTable(inks, InkSchemeTable::kKindRGB);
    inks.count = 2;
    // These short names are what the book's "C=100%" and "M=100%" refer to.
    std::strcpy(inks.shortNames[0], "C");
    std::strcpy(inks.shortNames[1], "M");
    const uint8_t cyan[4] = {0, 255, 255, 0}, magenta[4] = {255, 0, 255, 0};
    std::memcpy(inks.colors[0], cyan, 4);
    std::memcpy(inks.colors[1], magenta, 4);
    inks.ids[0] = 1;
    inks.ids[1] = 2;
    WriteFile(Path("inks.csv"), "NAME;INKLEVELS\r\nBlue;C=100%|M=100%\r\nHalf;C=50%\r\n");
    // The book has no R, G or B column, so any colour in the records must have been mixed from the
    // ink levels.
    ASSERT_EQ(ImportTextColorBook(m_table.get(), NPath(Path("inks.csv")), false, nullptr, 0, nullptr, &inks),
              0);
    const auto records = Records(m_table);
    ASSERT_EQ(records.size(), 2u);
    // (255 x 0 + 255) / 256 = 0 for the channels an ink covers; 16 bits: x 257.
    const uint16_t blue[4] = {0, 0, 255 * 257, 0};
    EXPECT_EQ(std::memcmp(records[0].color.data(), blue, 8), 0);
    // Copied out of the byte vector to be read as 16-bit values. The red of this colour is (255 x
    // 127 + 255) / 256 = 127.5, cut to 127, and 127 x 257 = 32639 at 16 bits.
    uint16_t half[4];
    std::memcpy(half, records[1].color.data(), 8);
    // C=50% is level 128: the ink's red at that level is 255 - 128.
    EXPECT_EQ(half[0], ((255 * 127 + 255) / 256) * 257);
    const uint16_t inkLevels = VDBFindFieldByName(m_table, "InkLevels", false);
    ASSERT_NE(inkLevels, 0);
    EXPECT_EQ(VDBGetFieldType(m_table, inkLevels), kFieldTypeInkLevels);
}

// A table that counts its flushes and passes everything else on.
class CountingTable : public fbl::I_Table
{
public:
    // Keeps a counted reference to the inner table, so the wrapper and the fixture's table work on
    // the same records and the test can check the result through either.
    explicit CountingTable(VDBTableRef inner) : m_inner(std::move(inner)) {}
    int flushes = 0;

    fbl::smart_ptr<fbl::I_Database> get_Database() const override { return m_inner->get_Database(); }
    fbl::String get_Name() const override { return m_inner->get_Name(); }
    uint16_t get_FieldCount() const override { return m_inner->get_FieldCount(); }
    fbl::smart_ptr<fbl::I_Field> get_Field(uint16_t i) const override { return m_inner->get_Field(i); }
    fbl::smart_ptr<fbl::I_Field> CreateField(const fbl::String& n, fbl::VALUE_TYPE t, uint16_t f,
                                             fbl::PropertyContainer* p) override
    {
        return m_inner->CreateField(n, t, f, p);
    }
    void DropField(const fbl::smart_ptr<fbl::I_Field>& f) override { m_inner->DropField(f); }
    uint64_t get_RecordCount() const override { return m_inner->get_RecordCount(); }
    fbl::REC_ID get_RecID() const override { return m_inner->get_RecID(); }
    bool put_RecID(fbl::REC_ID id) override { return m_inner->put_RecID(id); }
    void SetBlank(int how) override { m_inner->SetBlank(how); }
    fbl::REC_ID AddRecord() override { return m_inner->AddRecord(); }
    void UpdateRecord() override { m_inner->UpdateRecord(); }
    void DeleteAllRecords() override { m_inner->DeleteAllRecords(); }
    void DeleteRecords(const fbl::Set& s) override { m_inner->DeleteRecords(s); }
    void Flush() override
    {
        // The call is counted and still passed on, so the import behaves as it would on the inner
        // table.
        ++flushes;
        m_inner->Flush();
    }
    fbl::smart_ptr<fbl::BitSet> SelectAllRecords() override { return m_inner->SelectAllRecords(); }
    fbl::smart_ptr<fbl::ArraySet> Sort(const fbl::Set* s, const fbl::smart_ptr<fbl::I_Field>& f,
                                       bool a) override
    {
        return m_inner->Sort(s, f, a);
    }

private:
    VDBTableRef m_inner;
};

TEST_F(BookTest, TheTableIsFlushedEveryTwentySixRows)
{
    MakeFields(m_table, 8);
    std::string book = "R;G;B;NAME\n";
    // The names differ because rows with the same name would update one record, and the count of
    // 60 at the end would not hold.
    for (int i = 0; i < 60; ++i)
        book += "1;2;3;Colour " + std::to_string(i) + "\n";
    WriteFile(Path("sixty.csv"), book);
    // The smart pointer owns the wrapper; the import gets a raw pointer that is valid while this
    // variable lives.
    fbl::smart_ptr<CountingTable> counting(new CountingTable(m_table));
    std::vector<int32_t> fields;
    ListLibraryExportFields(m_table.get(), fields, nullptr);
    ASSERT_EQ(ImportTextColorBook(counting.get(), NPath(Path("sixty.csv")), true, fields.data(),
                                  static_cast<int32_t>(fields.size()), nullptr, nullptr),
              0);
    // 60 rows hold two full groups of 26, and the flush at the end covers the remaining 8.
    EXPECT_EQ(counting->flushes, 3) << "after rows 26 and 52, and at the end";
    EXPECT_EQ(m_table->get_RecordCount(), 60u);
}

} // namespace

namespace {

using ToolTest = colorlibtest::FolderTest;

// Runs the command within this process. The arguments are taken by value because argv points into
// their characters, which must stay writable and alive during the call. The first argument is the
// command itself, not a program name. Error text is dropped, so tests see the standard output and
// the status.
int RunTool(std::vector<std::string> args, std::string& out)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    std::string err;
    out.clear();
    return RunColorLibCommand(static_cast<int>(argv.size()), argv.data(), out, err);
}

TEST_F(ToolTest, FailedImportsLeaveTheLibraryAsItWas)
{
    std::string out;
    const std::string library = Path("lib.vdb");
    // The library does not exist yet, so this import also creates it.
    ASSERT_EQ(RunTool({"import", Data("red-twice.csv"), library}, out), 0) << out;
    EXPECT_EQ(out, "import: 0\n");
    // The whole file is kept, so the comparison further down would notice any changed byte and not
    // just a different number of records.
    const std::vector<uint8_t> before = tvrk::base::AtomicFile::ReadAll(library);
    EXPECT_EQ(RunTool({"import", Path("missing.csv"), library, "--append"}, out), 1);
    EXPECT_EQ(out, "import: -43\n");
    EXPECT_EQ(RunTool({"import", Path("missing.csv"), library}, out), 1) << "not even the records go";
    // Past the size limit: found only after the import removed the records it replaces.
    WriteFile(Path("huge.csv"), "R;G;B;NAME\n");
    // Growing the file is enough to pass 256 MiB by one byte; its content need not be written out.
    std::filesystem::resize_file(Path("huge.csv"), (256u << 20) + 1);
    EXPECT_EQ(RunTool({"import", Path("huge.csv"), library}, out), 1);
    EXPECT_EQ(out, "import: -108\n");
    // Removed before the folder is listed below, where nothing but the library is expected.
    std::filesystem::remove(Path("huge.csv"));
    EXPECT_EQ(tvrk::base::AtomicFile::ReadAll(library), before);

    const std::string swatches = std::string(TVRK_TEST_DATA) + "/swatches/space3-first.aco";
    // The import is refused, and the listing that follows shows that new.vdb was not left behind.
    EXPECT_EQ(RunTool({"swatch", swatches, Path("new.vdb")}, out), 1);
    EXPECT_EQ(out, "swatch: -150\n");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"lib.vdb"}) << "no half-made library, no working copy";
    // An unknown space gives status 2, which tells a wrong command line from an import that failed
    // with 1.
    EXPECT_EQ(RunTool({"import", Data("red-twice.csv"), library, "--space", "cmyx"}, out), 2);
}

// The tool in processes of their own, started together.
class ToolProcesses
{
public:
    // This pipe is the starting signal. No data is sent through it: the processes wait for its
    // write end to be closed.
    ToolProcesses()
    {
        if (::pipe(m_start) != 0)
            throw std::runtime_error("no pipe");
    }
    // Releases the waiting processes even when a test leaves early, since they would otherwise
    // stay blocked in their read.
    ~ToolProcesses() { Start(); }

    // A process waiting for Start to run the tool with args.
    void Add(std::vector<std::string> args)
    {
        // A pipe for this process's output. The parent closes its copy of the write end after the
        // fork, because Finish reads until the last writer is gone.
        int output[2];
        if (::pipe(output) != 0)
            throw std::runtime_error("no pipe");
        const pid_t pid = ::fork();
        // The child gives up its copy of the starting pipe's write end at once. If it kept one,
        // the read below would not end when the parent closes its own.
        if (pid == 0) {
            ::close(m_start[1]);
            ::close(output[0]);
            char c;
            (void)::read(m_start[0], &c, 1); // the end of the file: all start at once
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            std::string out, err;
            // The child leaves through _exit right after writing its output, so it does not run
            // the test's destructors or carry on with the remaining tests as a second copy of the
            // program.
            const int status = RunColorLibCommand(static_cast<int>(argv.size()), argv.data(), out, err);
            out += err;
            (void)::write(output[1], out.data(), out.size());
            ::_exit(status);
        }
        ::close(output[1]);
        m_children.push_back({pid, output[0]});
    }
    void Start()
    {
        // The -1 makes a second call do nothing. Finish and the destructor both call Start, and
        // closing the same number twice could hit a descriptor opened since.
        if (m_start[1] >= 0)
            ::close(std::exchange(m_start[1], -1));
    }
    // The output (stdout, then stderr) and exit status of each process, in order.
    std::vector<std::pair<std::string, int>> Finish()
    {
        Start();
        std::vector<std::pair<std::string, int>> results;
        for (const Child& child : m_children) {
            std::string text;
            char buffer[4096];
            // The output is read to its end before waitpid. A child with more output than the pipe
            // holds would block in its write, and waiting for it first would never end.
            for (ssize_t n; (n = ::read(child.output, buffer, sizeof buffer)) > 0;)
                text.append(buffer, static_cast<size_t>(n));
            ::close(child.output);
            int status = 0;
            ::waitpid(child.pid, &status, 0);
            // A process ended by a signal has no exit status and is given 100, so it cannot pass
            // for a successful import.
            results.emplace_back(text, WIFEXITED(status) ? WEXITSTATUS(status) : 100);
        }
        m_children.clear();
        return results;
    }

private:
    struct Child
    {
        pid_t pid;
        int output;
    };
    // Read end and write end; -1 in the second place means that the start has been given.
    int m_start[2] = {-1, -1};
    std::vector<Child> m_children;
};

// Names of the colour table's records, by the tag before their space.
std::map<std::string, size_t> NamesByTag(const VDBTableRef& table)
{
    // "first 12" is counted under "first". A name without a space is its own tag, as find then
    // returns npos and substr takes the whole name.
    std::map<std::string, size_t> tags;
    for (const Record& r : Records(table))
        ++tags[r.name.substr(0, r.name.find(' '))];
    return tags;
}

TEST_F(ToolTest, ImportsAtOnceKeepEveryRowTheyReportAsImported)
{
    // Each name appears once across both books, so no row updates another and a lost row shows in
    // the count.
    constexpr size_t kRows = 2000;
    for (const char* tag : {"first", "second"}) {
        std::string book = "R;G;B;NAME\n";
        for (size_t i = 0; i < kRows; ++i)
            book += std::to_string(i % 256) + ";7;9;" + tag + " " + std::to_string(i) + "\n";
        WriteFile(Path(std::string(tag) + ".csv"), book);
    }
    WriteFile(Path("seed.csv"), "R;G;B;NAME\n1;2;3;seed 1\n");
    const std::string library = Path("lib.vdb");
    // The round with an existing library runs first, and the library is removed before each round,
    // so the second round really starts without one.
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "appending to a library" : "making a new library");
        std::filesystem::remove(library);
        std::string out;
        if (exists) {
            ASSERT_EQ(RunTool({"import", Path("seed.csv"), library}, out), 0) << out;
        }
        ToolProcesses tools;
        for (const char* tag : {"first", "second"})
            tools.Add({"import", Path(std::string(tag) + ".csv"), library, "--append"});
        // Held open here all along (opened once the processes are forked: a connection
        // must not cross a fork), the library must show what the imports did.
        VDBDatabaseRef held = exists ? VDBOpenDatabaseAt(NString(library, NString::kEncodingUTF8)) : nullptr;
        // Starts both imports and waits for them. The results come in the order of the Add calls,
        // so index 0 belongs to "first" and index 1 to "second".
        const auto results = tools.Finish();

        // Filled from what each process reported, so the comparison asks that rows reported as
        // imported are there in full and that a refused import left none.
        std::map<std::string, size_t> expected;
        if (exists)
            expected["seed"] = 1;
        for (size_t i = 0; i < results.size(); ++i) {
            const auto& [text, status] = results[i];
            // Both imports into an existing library must succeed. When the library is new, either
            // both succeed or one is refused with -48, depending on timing, and both outcomes are
            // accepted.
            if (status == 0) {
                EXPECT_EQ(text, "import: 0\n");
                expected[i == 0 ? "first" : "second"] = kRows;
            } else {
                // Only a new library may be refused, when the other import made it first.
                EXPECT_FALSE(exists) << text;
                EXPECT_EQ(text, "import: -48\ntvrk-colorlib: " + library +
                                    " was made by another program during the import; nothing was changed\n");
            }
        }
        if (exists) {
            // This connection was opened before the imports could start, so it must see rows that
            // other processes wrote in the meantime.
            EXPECT_EQ(NamesByTag(VDBGetOrCreateColorLibTable(held)), expected) << "in the library held open";
            VDBCloseDatabase(held);
        }
        // A fresh connection reads what is in the file, independently of what the connection held
        // open had in memory.
        VDBDatabaseRef reopened = VDBOpenDatabaseAt(NString(library, NString::kEncodingUTF8));
        ASSERT_TRUE(reopened);
        EXPECT_EQ(NamesByTag(VDBGetOrCreateColorLibTable(reopened)), expected);
        VDBCloseDatabase(reopened);
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            left.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted before the
        // comparison.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"first.csv", "lib.vdb", "second.csv", "seed.csv"}))
            << "no working copy, no journal left";
    }
}

} // namespace
