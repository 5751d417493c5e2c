#pragma once
// Making a multicoloration sheet as print jobs through a RIP setting: one job per page,
// the selected colorations placed page by page into the sheet's cells (cells past the
// end empty). The first job takes the name given; with automatic naming every later one
// the name the sheet builds for its page, otherwise the first name with "-2", "-3", ...
//
// The run stops at the first page whose export fails and answers its code; the jobs made
// before it stay (every failure is reported, not only the last page's). Names come from
// coloration names and document titles: the bare name has its reserved characters
// replaced (NPath::HasValidFileName) before it is joined with the jobs folder, and "",
// "." and ".." are refused.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr int16_t kSheetJobBadName = -37;

struct SheetJobRun
{
    std::string jobFolder;         // where the jobs go (the RIP setting's jobs folder)
    std::string firstName;         // the sheet's output name
    int32_t cellsPerPage = 1;      // samplesH x samplesV
    std::vector<int32_t> selected; // the colorations selected in the main window
    bool useSelectedColorations = false;
    bool autoName = true;
    bool multicoloration = false; // the page counter grows from page to page
    int32_t pageCounter = 0;
};

struct SheetJobCalls
{
    // The colorations of the page's cells in cell order (-1: an empty cell).
    std::function<void(const std::vector<int32_t>& cells)> placeCells;
    // The card as a job at that path (RunCardJobs): 0 or its code.
    std::function<int16_t(const std::string& jobPath)> exportPage;
    // The automatic name of the page with that counter.
    std::function<std::string(int32_t pageCounter)> buildDocumentName;
};

// The bare name made safe to join with a folder; empty when it is refused.
std::string SheetJobFileName(const std::string& name);

// 0, kSheetJobBadName for a refused name (nothing exported), or the code of the first
// export that fails. jobPaths, when given, receives the path of every export tried.
int16_t RunSheetJobs(const SheetJobRun& run, const SheetJobCalls& calls,
                     std::vector<std::string>* jobPaths = nullptr);
