/*
 * Turns a printout job into page documents, one pass of a loop per page, while the host does the
 * work on pixels, documents and files. The mode class, base name, content rectangle and write
 * rectangle are worked out once, before the loop, and shared by all passes. A pass renders, makes
 * the document, checks the profile, writes and, if asked, saves and closes. The first step that
 * fails ends the run, and the result still carries the names gathered up to then.
 */
#include "plugins/colorations/browser/ColorLibraryPageRun.h"

#include "platform/psapi/PSCodes.h"
#include "plugins/colorations/dialogs/CardOutputRun.h"
#include "plugins/colorations/library/DatabaseName.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The array of five admits a literal of exactly four characters and its terminator. The first
// character lands in the top byte, so "RGBM" gives 0x5247424D. Going through uint8_t keeps a
// negative char from spreading its sign over the other bytes.
constexpr uint32_t Code(const char (&c)[5])
{
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
           uint32_t(uint8_t(c[3]));
}

// Halves round away from zero: a measure of 75 at scale 0.5 is 37.5 and becomes 38.
int64_t Scaled(int32_t measure, double scale)
{
    return static_cast<int64_t>(std::round(measure * scale));
}

int32_t Clamped(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, INT32_MAX));
}

} // namespace

uint32_t LibraryDocumentModeClass(int16_t colorSpace)
{
    switch (colorSpace) {
    case 0:
        return Code("RGBM");
    case 2:
        return Code("CMYM");
    case 3:
        return Code("LbCM");
    default:
        return 0;
    }
}

std::string LibraryPageBaseName(const std::string& libraryName)
{
    // The library's own normal form, so that the pages of one library share one name
    // however its file name was composed.
    std::string name = CopyDatabaseName(libraryName);
    // The folder goes before the extension, or a point in a folder name would be taken for the
    // extension: "My.lib/Reds" must give "Reds", not "My". Only the last point counts, so
    // "Warm.v2.acb" gives "Warm.v2".
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t point = name.rfind('.');
    if (point != std::string::npos)
        name.erase(point);
    return name;
}

// One cell is rounded first and then multiplied, so that all rows have the same whole height:
// three rows of 75 at scale 0.5 take 3 * 38 = 114 pixels, not 113. The products are 64-bit and are
// cut to the int32_t range only at the end. The width is that of the header or of the row of
// cells, whichever is larger.
LibraryPageRect LibraryPageContent(const ColorLibraryExportSettings& s, const LibraryCellMeasures& cell)
{
    const int64_t header = Scaled(cell.headerHeight, s.scale), rules = Scaled(cell.rulesHeight, s.scale);
    const int64_t width = Scaled(cell.cellWidth, s.scale), height = Scaled(cell.cellHeight, s.scale);
    LibraryPageRect r;
    r.bottom = Clamped(s.samplesV * height + rules + header);
    r.right = Clamped(std::max(Scaled(cell.headerWidth, s.scale), s.samplesH * width));
    return r;
}

std::string LibraryPagePath(const std::string& folder, const std::string& name, const char* extension)
{
    return CardFilePath(folder, name, extension);
}

bool LibraryRunStatusShown(int32_t status)
{
    return status != 0 && status != psapi::kPSUserCanceledErr && status != -1 && status != 20304;
}

LibraryPageRunResult MakeLibraryPages(const LibraryPageJob& job, LibraryPageHost& host)
{
    LibraryPageRunResult result;
    const ColorLibraryExportSettings& s = job.settings;
    const uint32_t modeClass = LibraryDocumentModeClass(job.colorSpace);
    if (modeClass == 0) {
        // A colour type without a mode class ends the run before the host is asked for anything.
        result.status = static_cast<int32_t>(Code("Parm"));
        return result;
    }
    const std::string base = LibraryPageBaseName(job.libraryName);
    const std::string pages = std::to_string(int64_t(s.docEnd) - s.docStart + 1);
    const LibraryPageRect content = LibraryPageContent(s, job.cell);
    const LibraryPageRect page{0, 0, s.PageHeight(), s.PageWidth()};
    // The part of the content that lies on the page; cells reaching past the page edge are
    // rendered but not written.
    const LibraryPageRect write{std::max(content.top, page.top), std::max(content.left, page.left),
                                std::min(content.bottom, page.bottom), std::min(content.right, page.right)};
    const bool checkProfile = !job.profileName.empty() && job.colorSpace != 3;
    // The first page is made even when the range is empty (a library without records).
    for (int64_t p = s.docStart;; ++p) {
        if (host.Aborted()) {
            result.status = psapi::kPSUserCanceledErr;
            return result;
        }
        // The name carries the page number and the progress text the position in the run: for
        // pages 3 to 5 the first pass makes "_3" and shows "1 - 3".
        const std::string name = base + "_" + std::to_string(p);
        host.SetProgressText(job.filteringText + " " + std::to_string(p - s.docStart + 1) + " - " + pages);
        // Rendering comes before the document is made, so a failed render leaves no empty document
        // behind.
        if (const int32_t e = host.RenderContent(static_cast<int32_t>(p), content)) {
            result.status = e;
            return result;
        }
        host.SetProgressText(job.writingText);
        if (const int32_t e = host.MakeDocument(name, page.right, page.bottom, modeClass)) {
            result.status = e;
            return result;
        }
        int32_t failed = 0;
        // A missing profile is turned into the cancel code, which LibraryRunStatusShown keeps from
        // raising a second alert.
        if (checkProfile && host.CheckProfile() != 0)
            failed = psapi::kPSUserCanceledErr;
        if (failed == 0)
            failed = host.WritePage(write);
        if (failed != 0) {
            host.CloseDocument();
            result.status = failed;
            return result;
        }
        // Listed as soon as it is written, so a page whose save is declined or fails is still
        // among the names made.
        result.made.push_back(name);
        if (s.saveToDisk) {
            const std::string path = LibraryPagePath(
                job.folder, name, SavedDocumentExtension(page.right, page.bottom, job.largestSide));
            // A name that makes no file of the folder: the page stays open and the run says why.
            if (path.empty()) {
                result.status = kCardBadName;
                return result;
            }
            // A file already there is replaced only when the user says so; the page stays open.
            if (host.FileExists(path) && !host.AskReplace(path)) {
                result.status = psapi::kPSUserCanceledErr;
                return result;
            }
            // Saved before it is closed: a page that could not be saved stays open.
            if (const int32_t e =
                    host.SaveDocument(path, SavedAsLargeDocument(page.right, page.bottom, job.largestSide))) {
                result.status = e;
                return result;
            }
            if (const int32_t e = host.CloseDocument()) {
                result.status = e;
                return result;
            }
        }
        if (p + 1 > s.docEnd)
            break;
    }
    return result;
}
