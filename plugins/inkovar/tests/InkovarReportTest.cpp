// The coverage report's text table against a committed file, its widths and caps, the
// XML form with its attribute order, the date and time forms, and which file an export
// mode writes.
#include "plugins/inkovar/InkovarReport.h"

#include "libs/utilities/Boundary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so callers check for emptiness. Binary
// mode keeps CR LF and zero bytes as they are on disk.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The second name has 20 letters, more than the title "Canal", so in this table the longest entry
// sets the width of the first column.
const std::vector<InkovarReportRow> kTwo = {{"Cyan", 12.5, 40.0}, {"ABCDEFGHIJKLMNOPQRST", 100.0, 100.0}};

TEST(InkovarReport, TextTableMatchesTheCommittedFile)
{
    // Date and time are passed in as text, which keeps the output the same on every run.
    const std::string text = FormatInkovarTextReport(kTwo, "03/07/2026", "09:05:01");
    const std::string golden =
        ReadFile(fs::path(TVRK_SOURCE_DIR) / "plugins/inkovar/tests/golden/two-channels.txt");
    // Stops at a missing or empty committed file instead of comparing the table with nothing.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(text, golden);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\0');
    EXPECT_EQ(text.find('\0'), text.size() - 1) << "one zero byte, at the end";
}

TEST(InkovarReport, ColumnWidthsComeFromTitlesOrTheLongestEntry)
{
    // Short names: the titles set the widths, "Canal" padded to 5 + 4.
    const std::string text = FormatInkovarTextReport({{"K", 1.0, 2.0}}, "d", "t");
    // "Canal" and 4 blanks make 9 characters, as do "Gris" and 5; the row's "K" is filled up to
    // the same 9 with 8 blanks.
    EXPECT_NE(text.find("Canal    Gris     Inkovar\t\r\n"), std::string::npos);
    // The amount cell: "1.00%" then 9 - 4 blanks, one wider than "Gris" and its padding.
    EXPECT_NE(text.find("K        1.00%     2.00%\t\r\n"), std::string::npos);
    // Every line ends in CR LF.
    size_t lines = 0;
    // The search goes on 2 characters past each match, so each CR LF is counted once.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 6u);
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);

    // A name of 300 characters asks for a rule longer than the cap. The line ends searched for on
    // both sides prove exactly 255 dashes, not merely at least that many.
    const std::string wide(300, 'x');
    const std::string table = FormatInkovarTextReport({{wide, 0.0, 0.0}}, "d", "t");
    EXPECT_NE(table.find("\r\n" + std::string(255, '-') + "\r\n"), std::string::npos)
        << "dashes capped at 255";
    // 10 less the 3 letters leaves 7 blanks. A text longer than its width, or a negative count,
    // gives an empty string and not a huge length.
    EXPECT_EQ(MakePadding("abc", 10), std::string(7, ' '));
    EXPECT_EQ(MakePadding("abcdef", 3), "");
    EXPECT_EQ(MakeDashes(-4), "");
}

TEST(InkovarReport, DateAndTimeForms)
{
    // In std::tm months count from 0 and years from 1900, so 6 is July and 2026 is stored as 126.
    // The form is day, month, year.
    std::tm t{};
    t.tm_mday = 3;
    t.tm_mon = 6;
    t.tm_year = 2026 - 1900;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 1;
    EXPECT_EQ(FormatReportDate(t), "03/07/2026");
    EXPECT_EQ(FormatReportTime(t), "09:05:01");
    t.tm_year = 5 - 1900;
    EXPECT_EQ(FormatReportDate(t), "03/07/5") << "the year is not padded";
}

TEST(InkovarReport, XmlElementsAndAttributesInOrder)
{
    std::vector<InkovarReportRow> rows = kTwo;
    // Repeats the first name on purpose; the two elements are told apart by index, 0 and 2.
    rows.push_back({"Cyan", 0.0, 0.0});
    const std::string xml = FormatInkovarXmlReport(rows, "Design <1>.psd", 3, "03/07/2026", "09:05:01");
    ASSERT_FALSE(xml.empty());
    // The angle brackets of the title must come out escaped inside the attribute. Whole tags are
    // searched for, which also fixes the order of their attributes.
    const size_t document = xml.find("<Document name=\"Design &lt;1&gt;.psd\">");
    const size_t stamp = xml.find("<DateTime date=\"03/07/2026\" time=\"09:05:01\"/>");
    const size_t coverage = xml.find("<Coverage numChannels=\"3\">");
    const size_t first = xml.find("<Channel name=\"Cyan\" index=\"0\" gray=\"12.50%\" coverage=\"40.00%\"/>");
    const size_t second = xml.find(
        "<Channel name=\"ABCDEFGHIJKLMNOPQRST\" index=\"1\" gray=\"100.00%\" coverage=\"100.00%\"/>");
    const size_t same = xml.find("<Channel name=\"Cyan\" index=\"2\" gray=\"0.00%\" coverage=\"0.00%\"/>");
    // These checks must come before the comparisons: npos is the largest size_t, so a missing
    // later element would still count as "after" the one before it.
    ASSERT_NE(document, std::string::npos) << xml;
    ASSERT_NE(stamp, std::string::npos) << xml;
    ASSERT_NE(coverage, std::string::npos) << xml;
    ASSERT_NE(first, std::string::npos) << xml;
    ASSERT_NE(second, std::string::npos) << xml;
    ASSERT_NE(same, std::string::npos) << "two channels of one name both appear" << xml;
    EXPECT_LT(document, stamp);
    EXPECT_LT(stamp, coverage);
    EXPECT_LT(coverage, first);
    EXPECT_LT(first, second);
    EXPECT_LT(second, same);
}

struct ExportCase
{
    InkovarExportMode mode;
    const char* written; // extension, or null for nothing
};

TEST(InkovarReport, ExportModeChoosesTheFileBesideTheDocument)
{
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const fs::path folder = fs::temp_directory_path() / ("inkovar-report-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string document = (folder / "Design.psd").string();
    const ExportCase cases[] = {
        {InkovarExportMode::Text, "txt"},
        {InkovarExportMode::Xml, "xml"},
        {InkovarExportMode::None, nullptr},
    };
    for (const auto& c : cases) {
        // Emptied before each case, so the files found afterwards come from this mode alone.
        for (const auto& entry : fs::directory_iterator(folder))
            fs::remove(entry.path());
        std::string path;
        // The mode that writes nothing also answers 0, so the folder's content is what tells the
        // modes apart.
        EXPECT_EQ(WriteInkovarReport(document, c.mode, kTwo, "Design.psd", 2, "d", "t", &path), 0);
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder))
            files.push_back(entry.path());
        if (!c.written) {
            EXPECT_TRUE(files.empty());
            // With no file there is no first entry for the checks below to read.
            continue;
        }
        ASSERT_EQ(files.size(), 1u) << "no temporary file left";
        // The document's extension is replaced, not added to: "Design.psd" gives "Design.txt" or
        // "Design.xml".
        EXPECT_EQ(files[0], folder / (std::string("Design.") + c.written));
        EXPECT_EQ(path, files[0].string());
        EXPECT_FALSE(ReadFile(files[0]).empty());
    }
    // A document without a file, or a folder that cannot take one: -43, nothing written;
    // the refused write is told once, naming the report's file.
    std::vector<std::string> heard;
    {
        // Lives for this block alone and collects into heard, which is declared outside so that it
        // can still be read afterwards.
        const tvrk::BoundaryListener listener([&](const std::string& text) { heard.push_back(text); });
        EXPECT_EQ(WriteInkovarReport("", InkovarExportMode::Text, kTwo, "x", 2, "d", "t"), -43);
        EXPECT_TRUE(heard.empty()) << "no file to write is an answer, not a failure";
        // The folder "missing" is never created, so the report has a name, "D.xml", but no place
        // to be written.
        EXPECT_EQ(WriteInkovarReport((folder / "missing" / "D.psd").string(), InkovarExportMode::Xml, kTwo,
                                     "x", 2, "d", "t"),
                  -43);
    }
    // An assertion and not an expectation, because the next lines read the first element.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NE(heard[0].find("WriteInkovarReport: "), std::string::npos) << heard[0];
    EXPECT_NE(heard[0].find((folder / "missing" / "D.xml").string()), std::string::npos) << heard[0];
    fs::remove_all(folder);
}

} // namespace
