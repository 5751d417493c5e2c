#pragma once
// The coverage report: a plain-text table (UTF-8, "\r\n" line ends, one zero byte after
// the last line) or an XML document, one row per channel in document order.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct InkovarReportRow
{
    std::string name;
    double inkAmount;
    double areaCoverage;
};

// The texts of the table's column titles and its first line.
struct InkovarReportTitles
{
    std::string channel = "Canal";
    std::string amount = "Gris";
    std::string coverage = "Inkovar";
    std::string plugin = "Cv Inkovar";
};

// day/month/year (the year unpadded) and hours:minutes:seconds of a local time.
std::string FormatReportDate(const std::tm& local);
std::string FormatReportTime(const std::tm& local);
// n dashes; max(0, width - bytes of text) blanks; both at most 255.
std::string MakeDashes(int64_t n);
std::string MakePadding(const std::string& text, int64_t width);

// The file's bytes, the zero byte included.
std::string FormatInkovarTextReport(const std::vector<InkovarReportRow>& rows, const std::string& date,
                                    const std::string& time, const InkovarReportTitles& titles = {});
// The XML document's text: declaration, two-blank indentation, CR LF line ends.
// channelCount: the document's channel count.
std::string FormatInkovarXmlReport(const std::vector<InkovarReportRow>& rows, const std::string& documentName,
                                   int32_t channelCount, const std::string& date, const std::string& time);

enum class InkovarExportMode : int32_t { Text = 0, Xml = 1, None = 2 };

// Writes the report of that mode to basePath with the extension "txt" or "xml" put in
// place of the path's own (a whole new file, put over the old one only when complete).
// 0; -43 when the file cannot be written, -36 on any other failure; mode None writes
// nothing and answers 0. writtenPath receives the file's path.
int16_t WriteInkovarReport(const std::string& basePath, InkovarExportMode mode,
                           const std::vector<InkovarReportRow>& rows, const std::string& documentName,
                           int32_t channelCount, const std::string& date, const std::string& time,
                           std::string* writtenPath = nullptr);

// A path with its extension replaced (or added).
std::string ReportPathFor(const std::string& basePath, const char* extension);
