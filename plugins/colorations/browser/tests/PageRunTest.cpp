// Making the pages of a library printout over a recording host: names, progress texts,
// the empty library, failures that keep the earlier pages, saving before closing, the
// replace question and the large-document format.
#include "plugins/colorations/browser/ColorLibraryPageRun.h"

#include "platform/psapi/PSCodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFbar = 0x66626172; // what a failed write raises

class RecordingHost : public LibraryPageHost
{
public:
    void SetProgressText(const std::string& text) override { progress.push_back(text); }
    bool Aborted() override { return abortAt >= 0 && int32_t(made.size()) >= abortAt; }
    int32_t RenderContent(int32_t page, const LibraryPageRect& c) override
    {
        rendered.push_back(page);
        content = c;
        return page == failRenderAt ? -43 : 0;
    }
    int32_t MakeDocument(const std::string& name, int32_t width, int32_t height, uint32_t mode) override
    {
        made.push_back(name);
        open.insert(name);
        current = name;
        sizes.push_back({width, height});
        modeClass = mode;
        return 0;
    }
    int32_t CheckProfile() override
    {
        ++profileChecks;
        return profileMissing ? 1 : 0;
    }
    int32_t WritePage(const LibraryPageRect& w) override
    {
        written = w;
        return current == failWriteOn ? kFbar : 0;
    }
    bool FileExists(const std::string& path) override { return existing.count(path) != 0; }
    bool AskReplace(const std::string& path) override
    {
        asked.push_back(path);
        return replace;
    }
    int32_t SaveDocument(const std::string& path, bool large) override
    {
        saved.push_back(path);
        largeSaves.push_back(large);
        return current == failSaveOn ? -34 : 0;
    }
    int32_t CloseDocument() override
    {
        open.erase(current);
        closed.push_back(current);
        return 0;
    }

    std::vector<std::string> progress, made, saved, closed, asked;
    std::vector<int32_t> rendered;
    std::vector<std::pair<int32_t, int32_t>> sizes;
    std::vector<bool> largeSaves;
    std::set<std::string> open, existing;
    std::string current, failWriteOn, failSaveOn;
    LibraryPageRect content, written;
    uint32_t modeClass = 0;
    int32_t failRenderAt = -1, abortAt = -1, profileChecks = 0;
    bool profileMissing = false, replace = false;
};

// 10 cells of 100 x 50 at 3 x 3 a page on a 400 x 300 page.
LibraryPageJob Job(int32_t start, int32_t end)
{
    LibraryPageJob job;
    job.libraryName = "Library";
    job.cell = {0, 0, 0, 100, 50};
    job.settings.samplesH = 3;
    job.settings.samplesV = 3;
    job.settings.docWidthPixels = 400;
    job.settings.docHeightPixels = 300;
    job.settings.docAll = false;
    job.settings.docStart = start;
    job.settings.docEnd = end;
    job.folder = "/pages";
    job.writingText = "Escribiendo...";
    return job;
}

TEST(LibraryPageRun, PagesTwoToThreeAreNamedAndCountedInTheirOwnRange)
{
    RecordingHost host;
    const LibraryPageRunResult r = MakeLibraryPages(Job(2, 3), host);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.made, (std::vector<std::string>{"Library_2", "Library_3"}));
    EXPECT_EQ(host.rendered, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(host.progress, (std::vector<std::string>{"Filtrando... 1 - 2", "Escribiendo...",
                                                       "Filtrando... 2 - 2", "Escribiendo..."}));
    // Without saving the pages stay open.
    EXPECT_EQ(host.open, (std::set<std::string>{"Library_2", "Library_3"}));
    EXPECT_TRUE(host.saved.empty());
    EXPECT_EQ(host.modeClass, 0x5247424Du);
    EXPECT_EQ(host.sizes[0], (std::pair<int32_t, int32_t>{400, 300}));
    // Three rows of 50 under three columns of 100; written where it meets the page.
    EXPECT_EQ(host.content, (LibraryPageRect{0, 0, 150, 300}));
    EXPECT_EQ(host.written, (LibraryPageRect{0, 0, 150, 300}));
}

TEST(LibraryPageRun, BaseNamesAreNormalisedDropOnlyTheLastExtensionAndNeverLeaveTheFolder)
{
    struct Case
    {
        const char* library;
        const char* base;
    };
    const Case cases[] = {
        {"My.Lib.vdb", "My.Lib"},
        {"Library", "Library"},
        {"/libs/Muestras.vdb", "Muestras"},
        {".vdb", ""},
        {"", ""},
        // The library's normal form: composed, and compatibility letters spelled out.
        {"Mu\u0301estras.vdb", "M\u00FAestras"},
        {"/libs/\uFB01.vdb", "fi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        EXPECT_EQ(LibraryPageBaseName(c.library), c.base);
    }
    RecordingHost host;
    LibraryPageJob job = Job(1, 1);
    job.libraryName = "My.Lib.vdb";
    EXPECT_EQ(MakeLibraryPages(job, host).made, (std::vector<std::string>{"My.Lib_1"}));
    // Whatever the name holds, the file stays in the folder.
    for (const char* name : {"../../etc/x_1", "a/b_1", "..", ".", "q?*:_1"}) {
        SCOPED_TRACE(name);
        const std::string path = LibraryPagePath("/pages", name, "psd");
        if (path.empty())
            continue; // refused
        EXPECT_EQ(path.rfind("/pages/", 0), 0u) << path;
        EXPECT_EQ(path.find('/', 7), std::string::npos) << path;
    }
}

TEST(LibraryPageRun, ALibraryNameThatMakesNoFileKeepsThePageOpenAndSaysWhy)
{
    RecordingHost host;
    LibraryPageJob job = Job(1, 1);
    job.settings.saveToDisk = true;
    job.folder = "";
    const LibraryPageRunResult r = MakeLibraryPages(job, host);
    EXPECT_TRUE(host.saved.empty());
    EXPECT_EQ(host.open.size(), 1u);
    EXPECT_TRUE(LibraryRunStatusShown(r.status));
}

TEST(LibraryPageRun, AnEmptyLibraryWithAllPagesMakesExactlyOnePage)
{
    LibraryPageJob job = Job(0, 0);
    job.settings.docAll = true;
    job.settings.UpdatePageCount(0);
    RecordingHost host;
    const LibraryPageRunResult r = MakeLibraryPages(job, host);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.made, (std::vector<std::string>{"Library_1"}));
}

TEST(LibraryPageRun, ProfileIsCheckedExceptForLabAndAMissingOneClosesThePage)
{
    struct Case
    {
        int16_t space;
        const char* profile;
        bool missing;
        int32_t checks, status;
        size_t open;
    };
    const Case cases[] = {
        {0, "sRGB", false, 2, 0, 2},
        {0, "", false, 0, 0, 2},
        {3, "Lab D50", true, 0, 0, 2},
        {2, "Coated", true, 1, psapi::kPSUserCanceledErr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.space) + " " + c.profile);
        RecordingHost host;
        host.profileMissing = c.missing;
        LibraryPageJob job = Job(1, 2);
        job.colorSpace = c.space;
        job.profileName = c.profile;
        const LibraryPageRunResult r = MakeLibraryPages(job, host);
        EXPECT_EQ(host.profileChecks, c.checks);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(host.open.size(), c.open);
        EXPECT_FALSE(LibraryRunStatusShown(r.status));
    }
    // A colour type without a document mode makes nothing.
    RecordingHost host;
    LibraryPageJob job = Job(1, 2);
    job.colorSpace = 1;
    const LibraryPageRunResult r = MakeLibraryPages(job, host);
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(host.made.empty());
    EXPECT_TRUE(LibraryRunStatusShown(r.status));
}

// A failure on a page closes that page's document, keeps the earlier ones and is reported
// with its own code; a save failure keeps the page open.
TEST(LibraryPageRun, FailuresKeepTheEarlierPagesAndReportTheirCode)
{
    {
        RecordingHost host;
        host.failWriteOn = "Library_2";
        const LibraryPageRunResult r = MakeLibraryPages(Job(1, 3), host);
        EXPECT_EQ(r.status, kFbar);
        EXPECT_TRUE(LibraryRunStatusShown(r.status));
        EXPECT_EQ(host.open, (std::set<std::string>{"Library_1"}));
        EXPECT_EQ(host.closed, (std::vector<std::string>{"Library_2"}));
    }
    {
        RecordingHost host;
        host.failRenderAt = 3;
        const LibraryPageRunResult r = MakeLibraryPages(Job(1, 3), host);
        EXPECT_EQ(r.status, -43);
        EXPECT_EQ(r.made, (std::vector<std::string>{"Library_1", "Library_2"}));
    }
    {
        RecordingHost host;
        host.failSaveOn = "Library_2";
        LibraryPageJob job = Job(1, 3);
        job.settings.saveToDisk = true;
        const LibraryPageRunResult r = MakeLibraryPages(job, host);
        EXPECT_EQ(r.status, -34);
        EXPECT_EQ(host.closed, (std::vector<std::string>{"Library_1"}));
        EXPECT_EQ(host.open, (std::set<std::string>{"Library_2"}));
    }
    {
        // The user's abort stops silently after the pages made.
        RecordingHost host;
        host.abortAt = 1;
        const LibraryPageRunResult r = MakeLibraryPages(Job(1, 3), host);
        EXPECT_EQ(r.status, psapi::kPSUserCanceledErr);
        EXPECT_FALSE(LibraryRunStatusShown(r.status));
        EXPECT_EQ(r.made.size(), 1u);
    }
}

TEST(LibraryPageRun, SavingAsksBeforeReplacingAndPicksTheFormatBySize)
{
    struct Case
    {
        int32_t width, height;
        bool exists, replace;
        const char* path;
        bool saved, large;
    };
    // The limit is lowered to 300 pixels so that the pages stay small.
    const Case cases[] = {
        {300, 300, false, false, "/pages/Library_1.psd", true, false},
        {400, 200, false, false, "/pages/Library_1.psb", true, true},
        {200, 301, false, false, "/pages/Library_1.psb", true, true},
        {300, 300, true, true, "/pages/Library_1.psd", true, false},
        {300, 300, true, false, "/pages/Library_1.psd", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        RecordingHost host;
        if (c.exists)
            host.existing.insert(c.path);
        host.replace = c.replace;
        LibraryPageJob job = Job(1, 1);
        job.settings.saveToDisk = true;
        job.settings.docWidthPixels = c.width;
        job.settings.docHeightPixels = c.height;
        job.largestSide = 300;
        const LibraryPageRunResult r = MakeLibraryPages(job, host);
        EXPECT_EQ(host.asked.size(), c.exists ? 1u : 0u);
        ASSERT_EQ(host.saved.size(), c.saved ? 1u : 0u);
        if (c.saved) {
            EXPECT_EQ(host.saved[0], c.path);
            EXPECT_EQ(host.largeSaves[0], c.large);
            EXPECT_TRUE(host.open.empty());
            EXPECT_EQ(r.status, 0);
        } else {
            // Declined: nothing replaced, the page stays open, no message.
            EXPECT_EQ(host.open.size(), 1u);
            EXPECT_EQ(r.status, psapi::kPSUserCanceledErr);
        }
    }
}

} // namespace
