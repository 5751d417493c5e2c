/*
 * Settles where a card job is written, saves it as a package and, when the scheme asks for it,
 * starts the monitor program on the result. ChooseJobFilePath yields the path; RunCardJobs takes
 * it, saves through UXmlCardJob::SaveCard and passes the package and output paths to
 * LaunchRipMonitor. The clock and the two dialogs sit in file-wide slots, so a replacement stays
 * in force until it is set again. Results are 0 for success, -43 when no path or folder could be
 * had and -600 when the monitor was not started.
 */
#include "plugins/colorations/jobs/CardJobRuns.h"

#include "framework/cms/CStPrefFileXML.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/gui/FileDialogs.h"
#include "platform/base/PrivateTemp.h"
#include "platform/process/ProcessStart.h"
#include "plugins/colorations/core/ColorationsLog.h"
#include "plugins/colorations/jobs/JobTexts.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::time_t (*g_clock)() = nullptr;
// The system's dialogs: a run without a user has them answered with Cancel. They hand
// back a chosen path marked as UTF-8 by a leading byte-order mark; the jobs, cards and
// pages take it as a plain path, so the mark goes (left on, the path would name a folder
// beginning with it, below the working folder).
int16_t PlainChosenPath(int16_t result, std::string& path)
{
    // Only a successful result rewrites the path; after a cancel it is left as the dialog returned
    // it.
    if (result == 0)
        path = NPath(path).GetUtf8();
    return result;
}
int16_t SystemSaveDialog(std::string& path)
{
    return PlainChosenPath(RunSaveFileDialog(nullptr, nullptr, path, nullptr, 0, 1, nullptr), path);
}
int16_t SystemFolderDialog(std::string& folder)
{
    return PlainChosenPath(RunFolderDialog(nullptr, nullptr, folder, nullptr), folder);
}

JobSaveDialog g_saveDialog = SystemSaveDialog;
JobFolderDialog g_folderDialog = SystemFolderDialog;

std::time_t Now()
{
    return g_clock != nullptr ? g_clock() : std::time(nullptr);
}

// Days from 15 October 1582 to 1 January 1970.
constexpr uint64_t kGregorianToUnixSeconds = 12219292800ull;

} // namespace

// Times at or before 1970 count as second 0, which gives 122192928000000000; each later second
// adds 10,000,000. The input has whole seconds, so two calls within one second give the same
// number.
uint64_t JobTimestamp(std::time_t when)
{
    const uint64_t seconds = when > 0 ? static_cast<uint64_t>(when) : 0;
    return (seconds + kGregorianToUnixSeconds) * 10000000ull;
}

void SetJobClock(std::time_t (*clock)())
{
    g_clock = clock;
}

std::string RipMonitorArgument(const std::string& job, const std::string& output)
{
    return job + (output.empty() ? std::string() : "|-o|" + output) + "|-f|d";
}

int16_t LaunchRipMonitor(const NPath& job, const NPath& output, const NPath& monitor)
{
    const std::string jobText = job.GetUtf8(), outputText = output.GetUtf8(), program = monitor.GetUtf8();
    // The bar separates the fields of the monitor's argument, so a path holding one would be split
    // in the wrong place. The program path is not part of that argument and is not checked.
    for (const std::string* path : {&jobText, &outputText})
        if (path->find('|') != std::string::npos) {
            LogLine(
                NString("RIP monitor not started: the path " + *path + " holds '|'", NString::kEncodingUTF8));
            return -600;
        }
    const std::string argument = RipMonitorArgument(jobText, outputText);
    // An empty program path ends the test before any start is tried. The monitor runs detached, so
    // the 0 below says that it was started, not that the job was finished.
    if (program.empty() || !process::ProcessStart::StartDetached(program, {argument})) {
        LogLine(NString("RIP monitor not started: " + program, NString::kEncodingUTF8));
        return -600;
    }
    return 0;
}

// On entry jobPath is the chosen path, on return the path of the package that was saved. It
// changes only once SaveCard has succeeded, so a launch failing with -600 still leaves the new
// package path in it.
int16_t RunCardJobs(std::string& jobPath, NInkScheme* scheme, const CCard& card, int32_t colorType,
                    const std::string& outputProfileName, const JobDocumentInfo& info,
                    const std::string& documentPath, const std::string& systemInfoPath,
                    const std::string& layoutInfoPath, NColorations& colorations, int32_t bitsPerComponent,
                    const std::string& monitorPath)
{
    scheme = JobSchemeOrFirst(scheme);
    const bool runEngine = JobOption(scheme, "RunEngine", true);
    const bool copySource = JobOption(scheme, "CopySource", true);
    // The question comes up only if the source is not copied, no path is remembered and the
    // document has a name. Yes switches CopySource on for this run; no stores documentPath, which
    // keeps the question from coming back.
    if (!copySource && LastSourceCopyPath().empty() && !JobBaseName(documentPath).empty()) {
        if (GetJobHost().AskSaveDocument(kSaveBeforeJobQuestion))
            SetJobOption(scheme, "CopySource", true);
        else
            LastSourceCopyPath() = documentPath;
    }

    std::string path = jobPath;
    std::string outputPath;
    if (runEngine) {
        try {
            const std::string folder = tvrk::base::PrivateTemp::MakeUniqueFolder("run-");
            // The timestamp alone could repeat within a second; the fresh folder keeps such
            // packages apart. A base name "Card" at second 0 becomes "Card_122192928000000000"
            // inside it.
            path = (fs::path(folder) / (JobBaseName(jobPath) + "_" + std::to_string(JobTimestamp(Now()))))
                       .string();
        } catch (const std::exception& e) {
            LogLine(NString(std::string("No private temporary folder for the job: ") + e.what(),
                            NString::kEncodingUTF8));
            // CopySource may have been switched on above for this run only, so it is put back
            // before this early return as well.
            SetJobOption(scheme, "CopySource", copySource);
            return -43;
        }
        // Built from jobPath before that is replaced below, so the output lands beside the chosen
        // path and not in the temporary folder.
        outputPath = jobPath + "." + JobOptionText(scheme, "OutputFormat");
    }
    int16_t result = UXmlCardJob::SaveCard(path, scheme, card, static_cast<int16_t>(colorType),
                                           outputProfileName, info.resolution, bitsPerComponent, info,
                                           documentPath, systemInfoPath, layoutInfoPath, colorations);
    if (result == 0) {
        jobPath = path;
        if (runEngine)
            result = LaunchRipMonitor(NPath(path, NString::kEncodingUTF8),
                                      NPath(outputPath, NString::kEncodingUTF8),
                                      NPath(monitorPath, NString::kEncodingUTF8));
    }
    SetJobOption(scheme, "CopySource", copySource);
    return result;
}

void SetJobDialogs(JobSaveDialog save, JobFolderDialog folder)
{
    g_saveDialog = save ? std::move(save) : JobSaveDialog(SystemSaveDialog);
    g_folderDialog = folder ? std::move(folder) : JobFolderDialog(SystemFolderDialog);
}

// On entry path is the folder to start in, on success the chosen file. The work is done on a copy,
// so a cancel leaves path untouched.
int16_t RunJobSaveDialog(std::string& path, const std::string& defaultName, const std::string& extension)
{
    std::string chosen = (fs::path(path) / defaultName).string();
    if (!extension.empty())
        chosen = JobWithExtension(chosen, extension);
    if (!g_saveDialog || g_saveDialog(chosen) != 0)
        return -43;
    // The extension is applied a second time because the user may have typed another name in the
    // dialog.
    if (!extension.empty())
        chosen = JobWithExtension(chosen, extension);
    path = chosen;
    return 0;
}

int16_t BrowseForFolderDialog(std::string& folder)
{
    std::string chosen = folder;
    if (!g_folderDialog || g_folderDialog(chosen) != 0)
        return -43;
    folder = chosen;
    return 0;
}

int16_t ChooseJobFilePath(std::string& jobPath, NInkScheme* scheme, const std::string& jobName)
{
    std::error_code ec;
    std::string start;
    // The stored folder counts only while it still exists; otherwise the dialog starts on the
    // desktop, or with no folder when HOME is not set.
    if (!PrefGetString("Rodovarerov.DefaultFolders.Jobs", &start) || !fs::is_directory(start, ec)) {
        const char* home = std::getenv("HOME");
        start = home != nullptr ? (fs::path(home) / "Desktop").string() : std::string();
    }
    scheme = JobSchemeOrFirst(scheme);
    std::string jobs;
    if (JobWorkingPath(scheme, "$JobsFolder", jobs)) {
        fs::create_directories(jobs, ec);
        // The error code of the creation is not looked at; whether the folder exists now decides,
        // which also covers one that was there before.
        if (!fs::is_directory(jobs, ec))
            return -43;
        jobPath = (fs::path(jobs) / jobName).string();
        return 0;
    }
    std::string path = start;
    const int16_t result = RunJobSaveDialog(path, jobName, "");
    if (result == 0) {
        // Stored only after a choice, so a cancelled dialog keeps the earlier start folder.
        PrefSetText("Rodovarerov.DefaultFolders.Jobs", fs::path(path).parent_path().string().c_str());
        jobPath = path;
    }
    return result;
}
