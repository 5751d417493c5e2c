// A sheet made as RIP jobs: one job per page of the selected colorations, the names of
// the later jobs, the run stopping at the first export that fails, and names from
// colorations and titles made safe before they become paths.
#include "plugins/colorations/dialogs/MulticolorationSheetJobs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Recorder
{
    std::vector<std::vector<int32_t>> pages;
    std::vector<std::string> exported;
    int failAt = -1; // export number that fails, -1 none
    SheetJobCalls Calls()
    {
        SheetJobCalls calls;
        calls.placeCells = [this](const std::vector<int32_t>& cells) { pages.push_back(cells); };
        calls.exportPage = [this](const std::string& path) {
            exported.push_back(path);
            return static_cast<int16_t>(static_cast<int>(exported.size()) - 1 == failAt ? -5001 : 0);
        };
        calls.buildDocumentName = [](int32_t counter) { return "Spring " + std::to_string(counter); };
        return calls;
    }
};

SheetJobRun TenOnFourCells(bool autoName)
{
    SheetJobRun run;
    run.jobFolder = "/jobs";
    run.firstName = "Spring";
    run.cellsPerPage = 4;
    run.useSelectedColorations = true;
    run.autoName = autoName;
    run.multicoloration = true;
    run.pageCounter = 1;
    for (int32_t i = 0; i < 10; ++i)
        run.selected.push_back(i);
    return run;
}

TEST(SheetJobs, TenSelectedColorationsOnFourCellsMakeThreeJobs)
{
    struct Case
    {
        const char* what;
        bool autoName;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"names numbered after the first", false, {"/jobs/Spring", "/jobs/Spring-2", "/jobs/Spring-3"}},
        {"automatic names per page", true, {"/jobs/Spring", "/jobs/Spring 2", "/jobs/Spring 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder recorder;
        ASSERT_EQ(RunSheetJobs(TenOnFourCells(c.autoName), recorder.Calls()), 0);
        const std::vector<std::vector<int32_t>> pages = {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, -1, -1}};
        EXPECT_EQ(recorder.pages, pages);
        EXPECT_EQ(recorder.exported, c.paths);
    }
    // Without the selected colorations one job of the cells as they are.
    SheetJobRun single = TenOnFourCells(false);
    single.useSelectedColorations = false;
    Recorder recorder;
    ASSERT_EQ(RunSheetJobs(single, recorder.Calls()), 0);
    EXPECT_TRUE(recorder.pages.empty());
    EXPECT_EQ(recorder.exported, std::vector<std::string>{"/jobs/Spring"});
}

TEST(SheetJobs, TheFirstFailingExportEndsTheRun)
{
    Recorder recorder;
    recorder.failAt = 1;
    EXPECT_EQ(RunSheetJobs(TenOnFourCells(false), recorder.Calls()), -5001);
    EXPECT_EQ(recorder.exported.size(), 2u) << "the third page is not made after the second failed";
}

TEST(SheetJobs, NamesAreMadeSafeBeforeTheyBecomePaths)
{
    struct Case
    {
        std::string name;
        std::string file; // empty: refused
    };
    const Case cases[] = {
        {"Spring/Summer", "Spring_Summer"},
        {"a\\b:c", "a_b_c"},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"Blue", "Blue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SheetJobFileName(c.name), c.file);
        SheetJobRun run = TenOnFourCells(false);
        run.firstName = c.name;
        Recorder recorder;
        const int16_t result = RunSheetJobs(run, recorder.Calls());
        if (c.file.empty()) {
            EXPECT_EQ(result, kSheetJobBadName);
            EXPECT_TRUE(recorder.exported.empty());
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(recorder.exported.front(), "/jobs/" + c.file);
        }
    }
    // A page name the sheet builds from a coloration's name is made safe as well.
    Recorder recorder;
    SheetJobCalls calls = recorder.Calls();
    calls.buildDocumentName = [](int32_t) { return std::string("../up"); };
    ASSERT_EQ(RunSheetJobs(TenOnFourCells(true), calls), 0);
    EXPECT_EQ(recorder.exported[1], "/jobs/.._up");
}

} // namespace
