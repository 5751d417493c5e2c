// The simulated instrument libraries as the drivers and a scripting user meet them: each
// file opened with dlopen, its functions looked up by name and called.

#include "platform/instruments/I1Sdk.h"
#include "platform/instruments/I1SimControl.h"
#include "platform/instruments/SpectroPadLibrary.h"
#include "platform/instruments/SpectroPadSimControl.h"
#include "tests/support/ExportedSymbols.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

// C linkage gives the name the C compiler emits. The callee writes eight slots through a bare
// pointer, seven field offsets and then the record's size, so the array passed in must hold at
// least eight.
extern "C" void JobLayoutInC(size_t layout[8]);

namespace {

namespace fs = std::filesystem;

// The name carries no prefix or ending: "i1Pro64" becomes lib followed by i1Pro64.so in the
// instruments folder.
std::string LibraryPath(const std::string& name)
{
    return std::string(TVRK_INSTRUMENTS_FOLDER) + "/lib" + name + ".so";
}

// The export test compares this set for equality, so a function added to or dropped from the
// library's exports needs the same change here.
const std::set<std::string> kI1Names = {"I1_GetDevices",
                                        "I1_OpenDevice",
                                        "I1_CloseDevice",
                                        "I1_RegisterDeviceEventHandler",
                                        "I1_SetOption",
                                        "I1_GetOption",
                                        "I1_SetGlobalOption",
                                        "I1_GetGlobalOption",
                                        "I1_Calibrate",
                                        "I1_TriggerMeasurement",
                                        "I1_GetSpectrum",
                                        "I1_GetTriStimulus",
                                        "I1_GetNumberOfAvailableSamples",
                                        "I1_SetSubstrate",
                                        "jovI1Sim_Reset",
                                        "jovI1Sim_SetDeviceCount",
                                        "jovI1Sim_SetOption",
                                        "jovI1Sim_QueueSpot",
                                        "jovI1Sim_QueueScan",
                                        "jovI1Sim_PressButton",
                                        "jovI1Sim_FailNext",
                                        "jovI1Sim_OptionLog",
                                        "jovI1Sim_CallLog",
                                        "jovI1Sim_Substrate"};

// Held to the same equality as the set above; the calls a program uses and the controls of the
// simulation come out of one file, so both stand in one set.
const std::set<std::string> kSpeclibNames = {"Speclib_SetWorkingFolder",
                                             "Speclib_Open",
                                             "Speclib_Close",
                                             "Speclib_SendCommand",
                                             "Speclib_ConfirmSettings",
                                             "Speclib_ReadChar",
                                             "Speclib_SetAbortProc",
                                             "Speclib_SetIdleProc",
                                             "Speclib_SetMessageProc",
                                             "Speclib_GetErrorState",
                                             "Speclib_SetAbortFlag",
                                             "Speclib_LoadTarget",
                                             "Speclib_RunJob",
                                             "Speclib_ReleaseJob",
                                             "jovSPSim_Reset",
                                             "jovSPSim_QueueReceived",
                                             "jovSPSim_SetAnswers",
                                             "jovSPSim_SetPatchResults",
                                             "jovSPSim_SetErrorState",
                                             "jovSPSim_SendMessage",
                                             "jovSPSim_CommandLog",
                                             "jovSPSim_TargetFileCopy",
                                             "jovSPSim_TargetPath",
                                             "jovSPSim_WorkingFolder",
                                             "jovSPSim_LastJob",
                                             "jovSPSim_IsOpen"};

// One library file opened for the whole test program (or a private copy of it, which
// starts a world of its own).
class Library
{
public:
    // RTLD_NOW resolves the library's function references while loading, so a missing one fails
    // here and not in the middle of a test. RTLD_LOCAL keeps its names out of the global scope,
    // where a copy exporting the same names could bind to them. A failed load leaves a null
    // handle, which Loaded reports.
    explicit Library(const std::string& path) : m_handle(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Library()
    {
        // This gives back one reference. A file that another Library object also has open stays
        // loaded, with its state.
        if (m_handle)
            ::dlclose(m_handle);
    }
    // A copy would close the same handle a second time.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Proc must be the pointer type of the function named, as nothing checks the cast. The answer
    // is null for an unknown name or a library that did not load, and the tests call it unchecked,
    // so they assert Loaded first.
    template <typename Proc> Proc Get(const char* name) const
    {
        return reinterpret_cast<Proc>(m_handle ? ::dlsym(m_handle, name) : nullptr);
    }
    bool Loaded() const { return m_handle != nullptr; }

private:
    void* m_handle;
};

// Opened at the first call and kept until the program ends, so the tests that use it share one
// simulation and its state. That is why they begin with a reset.
const Library& I1()
{
    static Library library(LibraryPath("i1Pro64"));
    return library;
}

const Library& Speclib()
{
    static Library library(LibraryPath("Speclib64"));
    return library;
}

// The type comes from the header's declaration and the text from the same token, so the two cannot
// drift apart. decltype does not evaluate its operand, so the test needs no link against the
// library: I1_CALL(I1_Calibrate)(device) looks up "I1_Calibrate" and calls what it finds.
#define I1_CALL(name) I1().Get<decltype(&name)>(#name)
#define SP_CALL(name) Speclib().Get<decltype(&name)>(#name)

// A scratch folder removed at the end.
struct Scratch
{
    Scratch()
    {
        // mkdtemp writes the unique name over the six X's in place, so it needs a string of its
        // own to change.
        std::string pattern = (fs::temp_directory_path() / "tvrk-instruments-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~Scratch() { fs::remove_all(path); }
    // Empty when the folder could not be made; removing an empty path then removes nothing.
    fs::path path;
};

TEST(InstrumentLibraries, ExportExactlyTheirInterfaceAndCompileAsC)
{
    for (const auto& [name, expected] :
         {std::pair{std::string("i1Pro64"), kI1Names}, std::pair{std::string("Speclib64"), kSpeclibNames}}) {
        SCOPED_TRACE(name);
        // Equality of sets fails for a symbol too many as well as for one missing, so a helper
        // that leaks out of the library is caught too.
        EXPECT_EQ(tvrk::test::DefinedDynamicSymbols(LibraryPath(name)), expected);
        const Library library(LibraryPath(name));
        // The message is built when the assertion fails, and dlerror then tells why dlopen refused
        // the file.
        ASSERT_TRUE(library.Loaded()) << ::dlerror();
        for (const std::string& function : expected)
            EXPECT_NE(library.Get<void*>(function.c_str()), nullptr) << function;
    }
    size_t c[8] = {};
    JobLayoutInC(c);
    // The order must be that of JobLayoutInC, since the slots are compared by index. A failure
    // prints the index: 3 is the offset of results, 7 the size of the whole record.
    const size_t cxx[8] = {offsetof(SpeclibJob, patchCount),  offsetof(SpeclibJob, measureReady),
                           offsetof(SpeclibJob, outputReady), offsetof(SpeclibJob, results),
                           offsetof(SpeclibJob, illuminant),  offsetof(SpeclibJob, observer),
                           offsetof(SpeclibJob, condition),   sizeof(SpeclibJob)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c[i], cxx[i]) << i;
}

// The steps build on each other: the device opened near the start stays open through the errors
// and the scan, until the global reset at the end closes it.
TEST(I1Simulation, DevicesOptionsErrorsAndSamples)
{
    ASSERT_TRUE(I1().Loaded());
    I1_CALL(jovI1Sim_Reset)();
    I1_CALL(jovI1Sim_SetDeviceCount)(2);
    // The call points this at a list of handles, which the test reads by index and does not free.
    I1_DeviceHandle* devices = nullptr;
    int32_t count = 0;
    ASSERT_EQ(I1_CALL(I1_GetDevices)(&devices, &count), 0);
    ASSERT_EQ(count, 2);
    char buffer[8];
    // The size goes in as the room in the buffer and comes back as a length, so it is set again
    // before the next call that uses it.
    uint32_t size = sizeof buffer;
    // Options of a device that is not open are refused.
    EXPECT_NE(I1_CALL(I1_GetOption)(devices[0], "HWRevision", buffer, &size), 0);
    ASSERT_EQ(I1_CALL(I1_OpenDevice)(devices[0]), 0);
    size = sizeof buffer;
    ASSERT_EQ(I1_CALL(I1_GetOption)(devices[0], "HWRevision", buffer, &size), 0);
    EXPECT_STREQ(buffer, "E");

    // A value longer than the buffer is cut, zero-terminated, and the call fails.
    I1_CALL(jovI1Sim_SetOption)("SerialNumber", "0123456789");
    size = sizeof buffer;
    // Eight bytes hold seven characters and the zero, hence "0123456". The size comes back as 10,
    // the full length without the zero, so a caller can tell that 11 bytes are needed.
    EXPECT_NE(I1_CALL(I1_GetOption)(devices[0], "SerialNumber", buffer, &size), 0);
    EXPECT_STREQ(buffer, "0123456");
    EXPECT_EQ(size, 10u);

    // An armed failure answers its code once and becomes the last error.
    I1_CALL(jovI1Sim_FailNext)("I1_Calibrate", 77, "Lamp failure");
    EXPECT_EQ(I1_CALL(I1_Calibrate)(devices[0]), 77);
    EXPECT_EQ(I1_CALL(I1_Calibrate)(devices[0]), 0);
    char text[256];
    uint32_t textSize = sizeof text;
    // The calibration that succeeded in between has not cleared the error: text and number still
    // describe the failed call. The number too is delivered as text.
    ASSERT_EQ(I1_CALL(I1_GetGlobalOption)("LastErrorText", text, &textSize), 0);
    EXPECT_STREQ(text, "Lamp failure");
    textSize = sizeof text;
    ASSERT_EQ(I1_CALL(I1_GetGlobalOption)("LastErrorNumber", text, &textSize), 0);
    EXPECT_STREQ(text, "77");

    // A queued scan delivers its samples by index; past the last there is none.
    const float scan[6] = {10, 1, 2, 20, 3, 4};
    // The count is in samples, not floats: six floats make the samples (10, 1, 2) and (20, 3, 4).
    I1_CALL(jovI1Sim_QueueScan)(scan, 2);
    ASSERT_EQ(I1_CALL(I1_TriggerMeasurement)(devices[0]), 0);
    int32_t samples = 0;
    ASSERT_EQ(I1_CALL(I1_GetNumberOfAvailableSamples)(devices[0], &samples), 0);
    EXPECT_EQ(samples, 2);
    float values[3] = {};
    // Index 1 is the second sample. Its small whole numbers are exact in a float, so they can be
    // compared for equality.
    ASSERT_EQ(I1_CALL(I1_GetTriStimulus)(devices[0], values, 1), 0);
    EXPECT_EQ(values[0], 20.0f);
    EXPECT_EQ(values[2], 4.0f);
    EXPECT_NE(I1_CALL(I1_GetTriStimulus)(devices[0], values, 2), 0);

    I1_CALL(I1_SetOption)(devices[0], "MeasurementMode", "ReflectanceSpot");
    I1_CALL(I1_SetGlobalOption)("Reset", "All");
    // The log holds what came through I1_SetOption and I1_SetGlobalOption, in call order. The
    // serial number set through jovI1Sim_SetOption is not in it, and the reset has not emptied it.
    EXPECT_STREQ(I1_CALL(jovI1Sim_OptionLog)(), "MeasurementMode=ReflectanceSpot\nglobal Reset=All\n");
    // The reset closed the device.
    EXPECT_NE(I1_CALL(I1_Calibrate)(devices[0]), 0);
}

// Atomic because the handler writes them on the library's thread while the test reads them on its
// own.
std::atomic<int> g_events{0};
std::atomic<bool> g_otherThread{false};
// A plain variable will do, as it is set before the press that leads the handler to read it.
std::thread::id g_testThread;

void CountEvent(I1_DeviceHandle, int32_t event, void* context)
{
    g_otherThread = std::this_thread::get_id() != g_testThread;
    // Multiplying proves two arguments at once: event 1 with a context pointing at 5 adds 5, and a
    // wrong event or a lost context would give another sum.
    g_events += event * *static_cast<int*>(context);
}

TEST(I1Simulation, ButtonCallsTheHandlerOnAnotherThreadUntilTheResetDropsIt)
{
    ASSERT_TRUE(I1().Loaded());
    I1_CALL(jovI1Sim_Reset)();
    g_testThread = std::this_thread::get_id();
    // The library is given the address of this local, so the handler must be dropped before the
    // test returns; the reset below does that.
    int weight = 5;
    ASSERT_EQ(I1_CALL(I1_RegisterDeviceEventHandler)(CountEvent, &weight), 0);
    I1_CALL(jovI1Sim_PressButton)();
    // Read straight after the press with no wait, so the press must not return before the handler
    // has finished.
    EXPECT_EQ(g_events.load(), 5);
    EXPECT_TRUE(g_otherThread.load());
    I1_CALL(I1_SetGlobalOption)("Reset", "All");
    I1_CALL(jovI1Sim_PressButton)();
    // Still 5: a handler that had survived the reset would have made it 10.
    EXPECT_EQ(g_events.load(), 5);
}

std::string g_messages;
int32_t g_idleAnswer = 1;

int32_t Idle()
{
    return g_idleAnswer;
}

int32_t Message(const char* text)
{
    // The bar ends a message, so that neighbouring ones do not run together.
    g_messages += std::string(text) + "|";
    return 1;
}

TEST(SpeclibSimulation, PrintsOneCharacterPerReadAndMeasuresTheTargetsPatches)
{
    ASSERT_TRUE(Speclib().Loaded());
    SP_CALL(jovSPSim_Reset)();
    const char printed[] = "AB\r";
    // The length is 3, which leaves out the array's closing zero.
    SP_CALL(jovSPSim_QueueReceived)(printed, 3);
    std::string line;
    char c = 0;
    // Starts at -1, so that the 0 expected after the loop must have come from the library.
    int32_t waiting = -1;
    // A read answers 0 when nothing is left, which ends the loop without adding a character.
    while (SP_CALL(Speclib_ReadChar)(&c, &waiting))
        line += c;
    EXPECT_EQ(line, "AB\r");
    EXPECT_EQ(waiting, 0);

    Scratch scratch;
    const fs::path target = scratch.path / "t.tdef";
    // The unnamed stream closes at the end of the statement, so the text is in the file before the
    // library opens it.
    std::ofstream(target) << "<Job>\nPatches_X=3\nNumber_of_Patches=3\n</Job>\n";
    // Static storage starts the record as zeros, so the first load does not meet stray pointers.
    static SpeclibJob job;
    // These calls answer nonzero for success, the reverse of the I1 functions, where 0 is success.
    ASSERT_NE(SP_CALL(Speclib_Open)(0, 0), 0);
    ASSERT_NE(SP_CALL(Speclib_LoadTarget)(&job, target.c_str()), 0);
    EXPECT_EQ(std::string(SP_CALL(jovSPSim_TargetFileCopy)()),
              "<Job>\nPatches_X=3\nNumber_of_Patches=3\n</Job>\n");
    // Values for two patches while the target names three, so that the third shows what a patch
    // without a value gets.
    const double lab[6] = {50, -3, 12, 60, 4, -5};
    SP_CALL(jovSPSim_SetPatchResults)(lab, 2);
    g_messages.clear();
    SP_CALL(Speclib_SetMessageProc)(Message);
    ASSERT_NE(SP_CALL(Speclib_RunJob)(&job, 0), 0);
    ASSERT_EQ(job.patchCount, 3);
    ASSERT_NE(job.results, nullptr);
    // The results are one flat array with SPECLIB_RESULT_DOUBLES numbers a patch, so this is the L
    // of patch 1, the second one. Patch 2 was given nothing and reads 0.
    EXPECT_EQ(job.results[SPECLIB_RESULT_DOUBLES + SPECLIB_RESULT_L], 60.0);
    EXPECT_EQ(job.results[SPECLIB_RESULT_DOUBLES + SPECLIB_RESULT_B], -5.0);
    EXPECT_EQ(job.results[2 * SPECLIB_RESULT_DOUBLES + SPECLIB_RESULT_L], 0.0);
    EXPECT_FALSE(g_messages.empty());
    SP_CALL(Speclib_ReleaseJob)(&job);
    EXPECT_EQ(job.results, nullptr);

    // An idle procedure that answers 0 stops the job: the error state says so.
    g_idleAnswer = 0;
    SP_CALL(Speclib_SetIdleProc)(Idle);
    EXPECT_EQ(SP_CALL(Speclib_RunJob)(&job, 0), 0);
    EXPECT_NE(SP_CALL(Speclib_GetErrorState)(), 0);
    EXPECT_NE(g_messages.find("stopped"), std::string::npos);
    // The library stays loaded after this test, so the procedures are taken back and the answer
    // restored for whatever runs next.
    SP_CALL(Speclib_SetIdleProc)(nullptr);
    SP_CALL(Speclib_SetMessageProc)(nullptr);
    g_idleAnswer = 1;

    // A target without a patch count, or naming a file that is not there, does not load.
    std::ofstream(target) << "<Job></Job>\n";
    EXPECT_EQ(SP_CALL(Speclib_LoadTarget)(&job, target.c_str()), 0);
    EXPECT_EQ(SP_CALL(Speclib_LoadTarget)(&job, (scratch.path / "none").c_str()), 0);
}

// A copy of a library file starts a world of its own, which reads the script variable.
TEST(SimulationScripts, ReadingsAndFailuresComeInScriptOrder)
{
    Scratch scratch;
    const fs::path script = scratch.path / "script.txt";
    std::ofstream(script) << "# a comment\n50 -3 12\n\nfail 42 Lamp failure\nnot a reading\n"
                          << "10 1 2 20 3 4\n1e300 -1e300 0\n";
    ::setenv("JOVI1_SIM_SCRIPT", script.c_str(), 1);
    ::setenv("JOVSP_SIM_SCRIPT", script.c_str(), 1);
    // dlopen knows a loaded library by its file, so opening the original again would return the
    // one already in use. A copy is loaded afresh with its own variables, and the script variables
    // are set before that happens.
    fs::copy_file(LibraryPath("i1Pro64"), scratch.path / "libi1copy.so");
    fs::copy_file(LibraryPath("Speclib64"), scratch.path / "libspcopy.so");
    {
        const Library i1((scratch.path / "libi1copy.so").string());
        ASSERT_TRUE(i1.Loaded());
        I1_DeviceHandle* devices = nullptr;
        int32_t count = 0;
        ASSERT_EQ(i1.Get<I1_GetDevicesProc>("I1_GetDevices")(&devices, &count), 0);
        ASSERT_EQ(i1.Get<I1_OpenDeviceProc>("I1_OpenDevice")(devices[0]), 0);
        auto trigger = i1.Get<I1_TriggerMeasurementProc>("I1_TriggerMeasurement");
        auto get = i1.Get<I1_GetTriStimulusProc>("I1_GetTriStimulus");
        float values[3] = {};
        // A trigger takes the next entry of the script, so the order of the calls below follows
        // the order of its lines.
        ASSERT_EQ(trigger(devices[0]), 0);
        ASSERT_EQ(get(devices[0], values, 0), 0);
        EXPECT_EQ(values[1], -3.0f);
        EXPECT_EQ(trigger(devices[0]), 42);
        char text[64];
        uint32_t size = sizeof text;
        i1.Get<I1_GetGlobalOptionProc>("I1_GetGlobalOption")("LastErrorText", text, &size);
        EXPECT_STREQ(text, "Lamp failure");
        // The line "not a reading" took no turn: the trigger after the failure already gets the
        // six numbers, as two samples of three.
        ASSERT_EQ(trigger(devices[0]), 0);
        int32_t samples = 0;
        i1.Get<I1_GetNumberOfAvailableSamplesProc>("I1_GetNumberOfAvailableSamples")(devices[0], &samples);
        EXPECT_EQ(samples, 2);
        // Numbers past a float's range are held to it.
        ASSERT_EQ(trigger(devices[0]), 0);
        ASSERT_EQ(get(devices[0], values, 0), 0);
        // 1e300 is far above the largest float, about 3.4e38, and a plain conversion could not
        // hold it.
        EXPECT_EQ(values[0], FLT_MAX);
        EXPECT_EQ(values[1], -FLT_MAX);
        // Past the script: a mid grey.
        ASSERT_EQ(trigger(devices[0]), 0);
        ASSERT_EQ(get(devices[0], values, 0), 0);
        EXPECT_EQ(values[0], 50.0f);
    }
    {
        const Library sp((scratch.path / "libspcopy.so").string());
        ASSERT_TRUE(sp.Loaded());
        auto read = sp.Get<Speclib_ReadCharProc>("Speclib_ReadChar");
        std::string printed;
        char c = 0;
        int32_t waiting = 0;
        // The reading of a character stops at the scripted failure, so this loop collects the
        // first reading alone and the failure's code then shows in the error state.
        while (read(&c, &waiting))
            printed += c;
        EXPECT_EQ(printed, "LAB= 50.00 -3.00 12.00 SPECTRAL\r");
        EXPECT_EQ(sp.Get<Speclib_GetErrorStateProc>("Speclib_GetErrorState")(), 42);
        printed.clear();
        // Reading goes on past the failure and drains the rest of the script.
        while (read(&c, &waiting))
            printed += c;
        // However long its numbers, a printed reading keeps its end.
        const std::string first = "LAB= 10.00 1.00 2.00 SPECTRAL\r";
        EXPECT_EQ(printed.substr(0, first.size()), first);
        // The last reading takes 5 characters for its start, 304 for 1e300 with two decimals, 305
        // for the negative, 4 for 0.00, 2 spaces between them and 10 for the end: 630. That leaves
        // no room for the second sample of the six numbers, so it is not printed.
        EXPECT_EQ(printed.size(), first.size() + 630);
        EXPECT_EQ(printed.substr(printed.size() - 10), " SPECTRAL\r");
    }
    ::unsetenv("JOVI1_SIM_SCRIPT");
    ::unsetenv("JOVSP_SIM_SCRIPT");
}

} // namespace
