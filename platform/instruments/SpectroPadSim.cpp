// The simulated SpectroPad library: the instrument prints what was queued (or scripted),
// one character per read, and a job measures as many patches as its target file names.

#include "platform/instruments/SimScript.h"
#include "platform/instruments/SpectroPadLibrary.h"
#include "platform/instruments/SpectroPadSimControl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

// Keeps the symbols visible to dlsym even when the library is built with hidden visibility.
#define SPECLIBSIM_EXPORT __attribute__((visibility("default")))

namespace {

using tvrk::instruments::SimReading;

// A target file may ask for no more patches than this, nor be longer than kMaxTargetBytes.
constexpr int32_t kMaxPatches = 10000;
constexpr size_t kMaxTargetBytes = 1 << 16;

// One item of what the instrument prints: characters, or a failure that puts the library
// into its error state when the reading reaches it.
struct Printed
{
    // For a failure this is the message text, which is never read out as characters.
    std::string text;
    // Index of the next character to deliver. An item leaves the queue as soon as this reaches the
    // text's size, so a queued text item has at least one character left.
    size_t next = 0;
    bool fail = false;
    int32_t code = 0;
};

// The whole state of the simulation, shared by the library calls and the test control. The control
// functions set answers and queues here, and the library calls consume them and record what the
// caller did.
struct World
{
    std::string folder;
    bool open = false;
    int32_t openAnswer = 1;
    int32_t confirmAnswer = 1;
    int32_t runAnswer = 1;
    std::deque<Printed> received;
    std::vector<double> patchLab;
    int32_t forcedError = 0; // set by the test control
    int32_t errorState = 0;  // of the last operation
    std::string message;     // waits for a message procedure
    int32_t abortFlag = 0;
    SpeclibAbortProc abortProc = nullptr;
    SpeclibIdleProc idleProc = nullptr;
    SpeclibMessageProc messageProc = nullptr;
    std::string commandLog;
    std::string targetCopy;
    std::string targetPath;
    // Set only by a successful load. A run measures this many patches, whichever job it is given.
    int32_t targetPatches = 0;
    // The one result buffer. A job's results pointer points into it, so only the latest run's
    // records exist.
    std::vector<double> results;
    const SpeclibJob* lastJob = nullptr;
    std::string handedOut;
};

World& TheWorld()
{
    // The script is read once, on the first call of any function that needs the state. For "50
    // 1.234 -2" the queue gets "LAB= 50.00 1.23 -2.00 SPECTRAL" with a carriage return, while the
    // patch list keeps the unrounded 1.234.
    static World world = [] {
        World w;
        // Room for three doubles of any size, so that the line always keeps its end.
        char line[1024];
        for (const SimReading& reading : tvrk::instruments::ReadSimScript("JOVSP_SIM_SCRIPT")) {
            Printed item;
            if (reading.fail) {
                item.fail = true;
                item.code = reading.code;
                item.text = reading.text;
                w.received.push_back(item);
                continue;
            }
            // Each reading is printed as the instrument does in auto-print, and it is also
            // the next patch a scan measures.
            std::snprintf(line, sizeof line, "LAB= %.2f %.2f %.2f SPECTRAL\r", reading.values[0],
                          reading.values[1], reading.values[2]);
            item.text = line;
            w.received.push_back(item);
            // Only the first sample of a reading counts: a line of six numbers still gives one
            // printed line and one patch.
            w.patchLab.insert(w.patchLab.end(), reading.values.begin(), reading.values.begin() + 3);
        }
        return w;
    }();
    return world;
}

// A copy of text that stays valid until the next control call.
const char* HandOut(const std::string& text)
{
    World& world = TheWorld();
    // The text queries share this buffer, so a second query replaces the text of the first. The
    // copy keeps a handed-out log unaffected by commands sent later.
    world.handedOut = text;
    return world.handedOut.c_str();
}

void DeliverMessage(World& world)
{
    if (!world.message.empty() && world.messageProc) {
        // The message is taken out and cleared before the call, so it is delivered once, and a
        // message the procedure sets itself is kept for the next delivery. Without a procedure the
        // message stays waiting.
        const std::string text = std::move(world.message);
        world.message.clear();
        world.messageProc(text.c_str());
    }
}

// Empties the shared buffer and clears the job's pointer and count with it, so that this job does
// not keep pointing at freed records.
void FreeResults(World& world, SpeclibJob* job)
{
    world.results.clear();
    world.results.shrink_to_fit();
    if (job) {
        job->results = nullptr;
        job->patchCount = 0;
    }
}

// The number after "Number_of_Patches=" in a target file, or -1.
int32_t PatchCount(const std::string& target)
{
    const char* key = "Number_of_Patches=";
    const size_t at = target.find(key);
    if (at == std::string::npos)
        return -1;
    int32_t count = 0;
    bool digits = false;
    for (size_t i = at + std::strlen(key); i < target.size() && target[i] >= '0' && target[i] <= '9'; ++i) {
        count = count * 10 + (target[i] - '0');
        digits = true;
        // Checking after each digit keeps the sum small: count is at most 10000 before the next
        // step, so it cannot pass 100009 and overflow. "24" goes 0, 2, 24; a key with no digit
        // after it gives -1, while "0" is a valid count.
        if (count > kMaxPatches)
            return -1;
    }
    return digits ? count : -1;
}

} // namespace

extern "C" {

SPECLIBSIM_EXPORT void Speclib_SetWorkingFolder(const char* folder)
{
    TheWorld().folder = folder ? folder : "";
}

SPECLIBSIM_EXPORT int32_t Speclib_Open(int32_t, int32_t)
{
    World& world = TheWorld();
    // A refused opening also marks the instrument closed, and a run fails while it is closed.
    world.open = world.openAnswer != 0;
    return world.openAnswer;
}

SPECLIBSIM_EXPORT void Speclib_Close(void)
{
    TheWorld().open = false;
}

SPECLIBSIM_EXPORT void Speclib_SendCommand(const char* command)
{
    if (command)
        TheWorld().commandLog += command;
}

SPECLIBSIM_EXPORT int32_t Speclib_ConfirmSettings(void)
{
    return TheWorld().confirmAnswer;
}

SPECLIBSIM_EXPORT int32_t Speclib_ReadChar(char* character, int32_t* waiting)
{
    World& world = TheWorld();
    if (waiting)
        *waiting = 0;
    if (world.received.empty() || !character)
        return 0;
    Printed& item = world.received.front();
    // A failure delivers no character: it is taken off the queue, and its code and message show up
    // at the next question for the error state. A further read goes on with the item behind it.
    if (item.fail) {
        world.errorState = item.code;
        world.message = item.text;
        world.received.pop_front();
        return 0;
    }
    *character = item.text[item.next++];
    // The item reference is not used after this, since removing the front destroys it. With "AB"
    // alone in the queue, the first read gives A with 1 waiting and the second gives B with 0.
    if (item.next == item.text.size())
        world.received.pop_front();
    if (waiting) {
        size_t count = 0;
        for (const Printed& rest : world.received)
            count += rest.text.size() - rest.next;
        *waiting = static_cast<int32_t>(std::min<size_t>(count, INT32_MAX));
    }
    return 1;
}

SPECLIBSIM_EXPORT void Speclib_SetAbortProc(SpeclibAbortProc procedure)
{
    TheWorld().abortProc = procedure;
}

SPECLIBSIM_EXPORT void Speclib_SetIdleProc(SpeclibIdleProc procedure)
{
    TheWorld().idleProc = procedure;
}

SPECLIBSIM_EXPORT void Speclib_SetMessageProc(SpeclibMessageProc procedure)
{
    TheWorld().messageProc = procedure;
}

SPECLIBSIM_EXPORT int32_t Speclib_GetErrorState(void)
{
    World& world = TheWorld();
    // Asking for the error state is also what hands over a waiting message, including one from a
    // failed read. A state forced by the test control wins over the last operation's own.
    DeliverMessage(world);
    return world.forcedError != 0 ? world.forcedError : world.errorState;
}

SPECLIBSIM_EXPORT void Speclib_SetAbortFlag(int32_t abort)
{
    TheWorld().abortFlag = abort;
}

SPECLIBSIM_EXPORT int32_t Speclib_LoadTarget(SpeclibJob* job, const char* path)
{
    World& world = TheWorld();
    // The records of the load are reset or set before any check, so a failed load leaves its path
    // and job visible and, if the file was not read, an empty copy.
    world.targetCopy.clear();
    world.targetPath = path ? path : "";
    world.lastJob = job;
    world.errorState = 0;
    if (!job || !path)
        return 0;
    std::string full = path;
    // Relative paths are taken from the working folder: "chart.txt" with folder "/tmp/job" opens
    // "/tmp/job/chart.txt". The recorded path stays as the caller gave it.
    if (!full.empty() && full[0] != '/' && !world.folder.empty())
        full = world.folder + "/" + full;
    std::ifstream file(full, std::ios::binary);
    if (!file)
        return 0;
    std::string text(kMaxTargetBytes, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    world.targetCopy = text.substr(0, text.find('\0'));
    const int32_t patches = PatchCount(world.targetCopy);
    if (patches < 0)
        return 0;
    // Reached only when the file names a usable count, so a failed load keeps the earlier patch
    // count and results.
    FreeResults(world, job);
    world.targetPatches = patches;
    return 1;
}

SPECLIBSIM_EXPORT int32_t Speclib_RunJob(SpeclibJob* job, int32_t)
{
    World& world = TheWorld();
    if (!job)
        return 0;
    world.lastJob = job;
    world.errorState = 0;
    world.message = "Please measure the strip";
    // The prompt goes out before the stop checks, so an abort flag set from within the message
    // procedure still stops this run.
    DeliverMessage(world);
    // A 0 from the idle procedure settles it, and the abort procedure is then not asked. The flag
    // is not cleared here; it stops later runs too until the caller sets it to 0.
    const bool stop = (world.idleProc && !world.idleProc()) || (world.abortProc && !world.abortProc()) ||
                      world.abortFlag != 0;
    if (stop || !world.runAnswer || !world.open) {
        world.errorState = 1;
        world.message = stop ? "Measurement stopped" : "The job could not be measured";
        DeliverMessage(world);
        return 0;
    }
    // The zero fill gives patches without a queued result their 0, 0, 0. It may also move the
    // buffer, so pointers from an earlier run must not be used afterwards.
    world.results.assign(static_cast<size_t>(world.targetPatches) * SPECLIB_RESULT_DOUBLES, 0.0);
    for (int32_t i = 0; i < world.targetPatches; ++i) {
        const size_t patch = static_cast<size_t>(i);
        // With six values, patches 0 and 1 pass (indexes 2 and 5), and patch 2 would need index 8,
        // so the loop ends.
        if (patch * 3 + 2 >= world.patchLab.size())
            break;
        // Records lie end to end: patch 1 starts at double 987, so its L is at 993, its a at 996
        // and its b at 997.
        double* record = world.results.data() + patch * SPECLIB_RESULT_DOUBLES;
        record[SPECLIB_RESULT_L] = world.patchLab[patch * 3];
        record[SPECLIB_RESULT_A] = world.patchLab[patch * 3 + 1];
        record[SPECLIB_RESULT_B] = world.patchLab[patch * 3 + 2];
    }
    job->results = world.results.empty() ? nullptr : world.results.data();
    job->patchCount = world.targetPatches;
    return 1;
}

SPECLIBSIM_EXPORT void Speclib_ReleaseJob(SpeclibJob* job)
{
    FreeResults(TheWorld(), job);
}

SPECLIBSIM_EXPORT void jovSPSim_Reset(void)
{
    World& world = TheWorld();
    // Fetching the state first runs the script reading if nothing has yet, so this discards the
    // script's readings for good. The result buffer goes too, and a job's results pointer from an
    // earlier run is no longer valid.
    world = World();
}

SPECLIBSIM_EXPORT void jovSPSim_QueueReceived(const char* bytes, int32_t count)
{
    // Refusing empty input keeps the rule that a queued text has a character to deliver, which the
    // read relies on when it indexes the text.
    if (!bytes || count <= 0)
        return;
    Printed item;
    item.text.assign(bytes, static_cast<size_t>(count));
    TheWorld().received.push_back(std::move(item));
}

SPECLIBSIM_EXPORT void jovSPSim_SetAnswers(int32_t open, int32_t confirm, int32_t runJob)
{
    World& world = TheWorld();
    world.openAnswer = open;
    world.confirmAnswer = confirm;
    world.runAnswer = runJob;
}

SPECLIBSIM_EXPORT void jovSPSim_SetPatchResults(const double* lab, int32_t count)
{
    World& world = TheWorld();
    world.patchLab.clear();
    // The values are copied, so the caller may free lab afterwards. A null lab or a count of 0 or
    // less leaves no results, and patches then measure zeros.
    if (lab && count > 0)
        world.patchLab.assign(lab, lab + static_cast<size_t>(count) * 3);
}

SPECLIBSIM_EXPORT void jovSPSim_SetErrorState(int32_t state)
{
    TheWorld().forcedError = state;
}

SPECLIBSIM_EXPORT void jovSPSim_SendMessage(const char* text)
{
    TheWorld().message = text ? text : "";
}

SPECLIBSIM_EXPORT const char* jovSPSim_CommandLog(void)
{
    return HandOut(TheWorld().commandLog);
}

SPECLIBSIM_EXPORT const char* jovSPSim_TargetFileCopy(void)
{
    return HandOut(TheWorld().targetCopy);
}

SPECLIBSIM_EXPORT const char* jovSPSim_TargetPath(void)
{
    return HandOut(TheWorld().targetPath);
}

SPECLIBSIM_EXPORT const char* jovSPSim_WorkingFolder(void)
{
    return HandOut(TheWorld().folder);
}

SPECLIBSIM_EXPORT const SpeclibJob* jovSPSim_LastJob(void)
{
    return TheWorld().lastJob;
}

SPECLIBSIM_EXPORT int32_t jovSPSim_IsOpen(void)
{
    return TheWorld().open ? 1 : 0;
}

} // extern "C"
