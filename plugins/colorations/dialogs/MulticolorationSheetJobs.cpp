/*
 * Drives a series of exports through callbacks: for each page a name is cleaned, the cells are
 * filled and the joined path goes to the exporter. The name is cleaned before it meets the folder,
 * so its separators cannot add a folder level. Cells are placed before the export they belong to,
 * and the first non-zero code ends the loop.
 */
#include "plugins/colorations/dialogs/MulticolorationSheetJobs.h"

#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"

#include <algorithm>
#include <filesystem>

std::string SheetJobFileName(const std::string& name)
{
    // The separators would make folders of the name (the path class reads '\' as one
    // too): they go first, the path class then replaces the other reserved characters.
    std::string single = name;
    std::replace(single.begin(), single.end(), '/', '_');
    std::replace(single.begin(), single.end(), '\\', '_');
    NPath path(single, NString::kEncodingUTF8);
    path.HasValidFileName();
    const std::string safe = path.GetUtf8();
    if (safe.empty() || safe == "." || safe == "..")
        return {};
    return safe;
}

int16_t RunSheetJobs(const SheetJobRun& run, const SheetJobCalls& calls, std::vector<std::string>* jobPaths)
{
    const std::string first = SheetJobFileName(run.firstName);
    if (first.empty())
        return kSheetJobBadName;
    const int32_t cells = run.cellsPerPage > 0 ? run.cellsPerPage : 1;
    // Rounded up so that a part-filled last page counts: 7 selected with 3 cells a page give (7 +
    // 2) / 3 = 3 pages.
    const size_t pages =
        run.useSelectedColorations && !run.selected.empty()
            ? (run.selected.size() + static_cast<size_t>(cells) - 1) / static_cast<size_t>(cells)
            : 1;
    int32_t counter = run.pageCounter;
    std::string name = first;
    for (size_t page = 0; page < pages; ++page) {
        if (page > 0) {
            if (run.multicoloration)
                ++counter;
            name = run.autoName && calls.buildDocumentName
                       ? SheetJobFileName(calls.buildDocumentName(counter))
                       : SheetJobFileName(first + "-" + std::to_string(page + 1));
            if (name.empty())
                return kSheetJobBadName;
        }
        if (run.useSelectedColorations && calls.placeCells) {
            // Filled with -1 first, so a short last page also empties cells: with 7 selected and 3
            // cells, the third page places the seventh coloration, then -1 and -1.
            std::vector<int32_t> placed(static_cast<size_t>(cells), -1);
            for (size_t i = 0; i < placed.size(); ++i)
                if (const size_t at = page * static_cast<size_t>(cells) + i; at < run.selected.size())
                    placed[i] = run.selected[at];
            calls.placeCells(placed);
        }
        const std::string path = (std::filesystem::path(run.jobFolder) / name).string();
        if (jobPaths != nullptr)
            jobPaths->push_back(path);
        // Without an exporter the result is -1, which ends the run at its first page; the path is
        // already in the list by then.
        if (const int16_t result = calls.exportPage ? calls.exportPage(path) : int16_t(-1); result != 0)
            return result;
    }
    return 0;
}
