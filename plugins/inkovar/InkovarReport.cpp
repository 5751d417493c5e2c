/*
 * Turns per-channel ink figures into a text table or an XML document and puts it on disk.
 * WriteInkovarReport picks the formatter by mode, builds the whole report in memory, derives the
 * path from the base path and hands both to WriteFileReplacing. The formatters depend on nothing
 * but their arguments, so a caller may use them without writing a file. Date and time arrive as
 * finished strings, so whoever wants the layouts of FormatReportDate and FormatReportTime calls
 * those first.
 */
#include "plugins/inkovar/InkovarReport.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NXML.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// Upper bound on a run of fill characters, shared by the dashes and the padding.
constexpr int64_t kMostFill = 255;

// Two decimals without the "%", which callers add themselves: 49.8 gives "49.80". Text that would
// overflow the buffer is cut by snprintf.
std::string Percent(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Markup characters as entities; control characters XML 1.0 cannot carry become blanks.
std::string EscapeXmlAttribute(std::string text)
{
    // Works on the by-value copy, so the caller's text stays as it was. The unsigned cast matters
    // where char is signed: UTF-8 bytes from 0x80 up would be negative there and turn into blanks.
    // Tab, CR and LF are blanked as well.
    for (char& ch : text)
        if (static_cast<unsigned char>(ch) < 0x20)
            ch = ' ';
    std::string out;
    EscapeXMLText(text, out);
    return out;
}

} // namespace

// std::tm counts months from 0 and years from 1900, hence the two additions: mday 5, mon 0, year
// 124 gives "05/01/2024".
std::string FormatReportDate(const std::tm& local)
{
    char text[48];
    std::snprintf(text, sizeof text, "%02u/%02u/%0u", static_cast<unsigned>(local.tm_mday),
                  static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_year + 1900));
    return text;
}

std::string FormatReportTime(const std::tm& local)
{
    char text[48];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", static_cast<unsigned>(local.tm_hour),
                  static_cast<unsigned>(local.tm_min), static_cast<unsigned>(local.tm_sec));
    return text;
}

std::string MakeDashes(int64_t n)
{
    // The clamp has to come before the cast: a negative count turned into size_t would ask for an
    // enormous string.
    return std::string(static_cast<size_t>(std::clamp<int64_t>(n, 0, kMostFill)), '-');
}

std::string MakePadding(const std::string& text, int64_t width)
{
    // Text as wide as the column or wider gets no blanks and is not cut.
    const int64_t n = width - static_cast<int64_t>(text.size());
    return std::string(static_cast<size_t>(std::clamp<int64_t>(n, 0, kMostFill)), ' ');
}

std::string FormatInkovarTextReport(const std::vector<InkovarReportRow>& rows, const std::string& date,
                                    const std::string& time, const InkovarReportTitles& titles)
{
    // Each column starts as wide as its title and grows to its widest cell; the + 1 below is the
    // "%" sign. A row "Magenta", 49.8, 100 under the default titles gives 7, 6 and 7.
    int64_t w0 = static_cast<int64_t>(titles.channel.size());
    int64_t w1 = static_cast<int64_t>(titles.amount.size());
    int64_t w2 = static_cast<int64_t>(titles.coverage.size());
    for (const auto& row : rows) {
        w0 = std::max<int64_t>(w0, static_cast<int64_t>(row.name.size()));
        w1 = std::max<int64_t>(w1, static_cast<int64_t>(Percent(row.inkAmount).size() + 1));
        w2 = std::max<int64_t>(w2, static_cast<int64_t>(Percent(row.areaCoverage).size() + 1));
    }
    const std::string end = "\r\n";
    std::string text = titles.plugin + end + date + " " + time + end + end;
    text += titles.channel + MakePadding(titles.channel, w0 + 4) + titles.amount +
            MakePadding(titles.amount, w1 + 4) + titles.coverage + "\t" + end;
    // The 8 is the two gaps of 4 between the three columns: widths 7, 6 and 7 give 28 dashes.
    text += MakeDashes(w0 + w1 + w2 + 8) + end;
    for (const auto& row : rows) {
        const std::string amount = Percent(row.inkAmount);
        // The "%" stays out of the padding, so the amount cell is one wider than its title's.
        text += row.name + MakePadding(row.name, w0 + 4) + amount + "%" + MakePadding(amount, w1 + 4) +
                Percent(row.areaCoverage) + "%\t" + end;
    }
    // Appended as a real character, so it counts in size() and reaches the file, unlike the
    // string's own terminator.
    text.push_back('\0');
    return text;
}

std::string FormatInkovarXmlReport(const std::vector<InkovarReportRow>& rows, const std::string& documentName,
                                   int32_t channelCount, const std::string& date, const std::string& time)
{
    // Written here rather than through the DOM, whose writer sorts attributes: readers
    // of the report rely on name, index, gray, coverage in that order.
    const std::string end = "\r\n";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + end;
    xml += "<Document name=\"" + EscapeXmlAttribute(documentName) + "\">" + end;
    xml += "  <DateTime date=\"" + EscapeXmlAttribute(date) + "\" time=\"" + EscapeXmlAttribute(time) +
           "\"/>" + end;
    // The count is written as given and is not checked against the rows; index below is the row's
    // position in the vector. With no rows the Coverage element is still opened and closed.
    xml += "  <Coverage numChannels=\"" + std::to_string(channelCount) + "\">" + end;
    for (size_t i = 0; i < rows.size(); ++i)
        xml += "    <Channel name=\"" + EscapeXmlAttribute(rows[i].name) + "\" index=\"" + std::to_string(i) +
               "\" gray=\"" + Percent(rows[i].inkAmount) + "%\" coverage=\"" + Percent(rows[i].areaCoverage) +
               "%\"/>" + end;
    xml += "  </Coverage>" + end + "</Document>" + end;
    return xml;
}

std::string ReportPathFor(const std::string& basePath, const char* extension)
{
    // Replaces the last extension and supplies the dot: "a.b.psd" with "txt" becomes "a.b.txt",
    // and "doc" becomes "doc.txt".
    std::filesystem::path path(basePath);
    path.replace_extension(extension);
    return path.string();
}

int16_t WriteInkovarReport(const std::string& basePath, InkovarExportMode mode,
                           const std::vector<InkovarReportRow>& rows, const std::string& documentName,
                           int32_t channelCount, const std::string& date, const std::string& time,
                           std::string* writtenPath)
{
    // Tested before the path, so a mode that writes nothing answers 0 even with an empty base
    // path. Any value other than Text and Xml ends here, not just None.
    if (mode != InkovarExportMode::Text && mode != InkovarExportMode::Xml)
        return 0;
    if (basePath.empty())
        return -43;
    // Two nested handlers separate the error codes: a std::exception from writing gives -43, while
    // anything thrown during formatting or path building reaches the outer one and gives -36.
    try {
        const bool text = mode == InkovarExportMode::Text;
        const std::string bytes = text ? FormatInkovarTextReport(rows, date, time)
                                       : FormatInkovarXmlReport(rows, documentName, channelCount, date, time);
        if (bytes.empty())
            return -36;
        const std::string path = ReportPathFor(basePath, text ? "txt" : "xml");
        try {
            WriteFileReplacing(path, bytes);
        } catch (const std::exception&) {
            tvrk::TellCurrentFailure(__func__);
            return -43;
        }
        // Set after the write has succeeded; on the error returns above the caller's string keeps
        // its old value.
        if (writtenPath)
            *writtenPath = path;
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -36;
    }
}
