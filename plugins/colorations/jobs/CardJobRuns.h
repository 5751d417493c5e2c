#pragma once
// Card jobs: where a job is written (ChooseJobFilePath), one page written as a package
// and, when the print scheme says "RunEngine", handed to the RIP monitor (RunCardJobs,
// LaunchRipMonitor).
//
// With "RunEngine" the package goes into a fresh folder of this user's private
// temporary folder, named "<job base name>_<100-ns count since 15 Oct 1582>", and the
// monitor's output beside the chosen job path ("<job path>.<OutputFormat>"). The monitor
// takes one argument, "job|-o|out|-f|d" (or "job|-f|d" without an output), so a path
// holding "|" cannot be handed over and fails the launch.

#include "libs/utilities/NString.h"
#include "plugins/colorations/jobs/UXmlCardJob.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

class CCard;
class NColorations;
class NInkScheme;
class NPath;

// The question asked once per process before a job of a saved document whose copy the
// scheme does not make (string 16941).
inline constexpr char kSaveBeforeJobQuestion[] = "El trabajo utilizará el documento guardado en disco en "
                                                 "este momento. ¿Desea guardar el documento ahora?.";

// 100-nanosecond units since 15 October 1582 (UTC) at a time.
uint64_t JobTimestamp(std::time_t when);
// The clock of the job names (the system's by default; null restores it).
void SetJobClock(std::time_t (*clock)());

// The monitor's one argument: "job|-o|out|-f|d", or "job|-f|d" without an output.
std::string RipMonitorArgument(const std::string& job, const std::string& output);
// Starts the monitor detached with the one argument above: 0, or -600 (a path with "|",
// no program, a start that fails; logged).
int16_t LaunchRipMonitor(const NPath& job, const NPath& output, const NPath& monitor);

int16_t RunCardJobs(std::string& jobPath, NInkScheme* scheme, const CCard& card, int32_t colorType,
                    const std::string& outputProfileName, const JobDocumentInfo& info,
                    const std::string& documentPath, const std::string& systemInfoPath,
                    const std::string& layoutInfoPath, NColorations& colorations, int32_t bitsPerComponent,
                    const std::string& monitorPath);

// The save-file and folder choosers (the system dialogs by default, and again when null
// is given; tests install their own). Each answers 0 with the path set, or -43 when
// cancelled.
using JobSaveDialog = std::function<int16_t(std::string& path)>;
using JobFolderDialog = std::function<int16_t(std::string& folder)>;
void SetJobDialogs(JobSaveDialog save, JobFolderDialog folder);
// The path starts as folder/name (with the extension when given); the extension is
// forced onto the chosen path.
int16_t RunJobSaveDialog(std::string& path, const std::string& defaultName, const std::string& extension);
int16_t BrowseForFolderDialog(std::string& folder);

// The job path for a name: with the scheme's "$JobsFolder" that folder (made when
// missing) and the name, no dialog; else the save dialog from
// "Rodovarerov.DefaultFolders.Jobs" (or the desktop), the chosen folder stored there.
int16_t ChooseJobFilePath(std::string& jobPath, NInkScheme* scheme, const std::string& jobName);
