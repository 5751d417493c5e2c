// The stand-in engine, loaded by name like the monitor loads it.
#include "platform/rip/jovRipApi.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <jpeglib.h>
#include <minizip/zip.h>
#include <signal.h>
#include <sys/resource.h>
#include <tiffio.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Entry points of the loaded library, found by name. They stay null if loading fails, which SetUp
// turns into a fatal failure before a test body can call one.
struct Engine
{
    void* library = nullptr;
    jovRE_InitLibraryWithCache_fn init = nullptr;
    jovRE_CreateJob_fn createJob = nullptr;
    jovRE_SetProgressCB_fn setProgress = nullptr;
    jovRE_SetPageProgressCB_fn setPage = nullptr;
    jovRE_ExportToDisk_fn exportToDisk = nullptr;
    jovRE_CloseJob_fn closeJob = nullptr;
    jovRE_Abort_fn abort = nullptr;
    jovRE_GetJobOutputFileName_fn outputName = nullptr;
    jovRE_GetJobFormat_fn jobFormat = nullptr;
    jovRE_PreviewToDiskEx_fn preview = nullptr;
    jovRE_VersionLibrary_fn version = nullptr;
};

// Returns void because ASSERT_NE needs a void function. A missing symbol ends only this call, so
// TheEngine goes on to look up the rest and one run names each symbol that is absent.
template <typename Fn> void Look(void* library, const char* name, Fn& slot)
{
    slot = reinterpret_cast<Fn>(dlsym(library, name));
    ASSERT_NE(slot, nullptr) << name;
}

// Loads the library on first use and keeps it for the whole process; it is never unloaded, so the
// function pointers stay valid for every test.
const Engine& TheEngine()
{
    static Engine engine = [] {
        Engine e;
        // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test;
        // RTLD_LOCAL keeps the library's symbols from satisfying lookups by libraries loaded
        // later.
        e.library = dlopen(JOVRE_STANDIN_FILE, RTLD_NOW | RTLD_LOCAL);
        if (!e.library) {
            ADD_FAILURE() << dlerror();
            return e;
        }
        Look(e.library, "jovRE_InitLibraryWithCache", e.init);
        Look(e.library, "jovRE_CreateJob", e.createJob);
        Look(e.library, "jovRE_SetProgressCB", e.setProgress);
        Look(e.library, "jovRE_SetPageProgressCB", e.setPage);
        Look(e.library, "jovRE_ExportToDisk", e.exportToDisk);
        Look(e.library, "jovRE_CloseJob", e.closeJob);
        Look(e.library, "jovRE_Abort", e.abort);
        Look(e.library, "jovRE_GetJobOutputFileName", e.outputName);
        Look(e.library, "jovRE_GetJobFormat", e.jobFormat);
        Look(e.library, "jovRE_PreviewToDiskEx", e.preview);
        Look(e.library, "jovRE_VersionLibrary", e.version);
        return e;
    }();
    return engine;
}

// Puts the UTF-8 byte order mark before the path. Most calls below pass paths in this form, and
// some tests pass the plain form to show that both are accepted.
std::string Marked(const fs::path& path)
{
    return "\xEF\xBB\xBF" + path.string();
}

// What the callbacks saw, with the thread they came on.
struct Recorder
{
    std::mutex mutex;
    std::vector<std::string> events;
    // Filled together with events under the same lock, so entry i is the thread that delivered
    // event i.
    std::vector<std::thread::id> threads;
    // Atomic so that a test can poll it while an export is running, without taking the lock.
    std::atomic<int> progressCount{0};

    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
        threads.push_back(std::this_thread::get_id());
    }
};

int OnError(int code, const char* text, void* user)
{
    static_cast<Recorder*>(user)->Add("error " + std::to_string(code) + " " + text);
    return 0;
}

int OnProgress(double percent, void* user)
{
    auto* recorder = static_cast<Recorder*>(user);
    recorder->Add("progress " + std::to_string(static_cast<int>(percent)));
    // Raised only after the event is stored, so whoever sees a count of n knows that at least n
    // progress events are already in the list.
    ++recorder->progressCount;
    return 0;
}

int OnPage(int page, int count, void* user)
{
    static_cast<Recorder*>(user)->Add("page " + std::to_string(page) + "/" + std::to_string(count));
    return 0;
}

class RipEngineStandin : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can use the entry points
    // without checking the library again.
    void SetUp() override
    {
        ASSERT_NE(TheEngine().library, nullptr);
        // Process id and test name together keep test processes running at the same time out of
        // each other's folders. A folder left by an earlier process with the same id is removed
        // first.
        m_folder =
            fs::temp_directory_path() / ("jovre-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        // Done here as well as in the logging test, which may stop at a failed assertion before
        // its own unsetenv and would otherwise leave logging on for the tests after it.
        unsetenv("JOVRE_STANDIN_LOG");
        fs::remove_all(m_folder);
    }

    // The attributes go into the XML as they are, so the caller must escape them, as in "Ink &amp;
    // paper". The temporary stream closes at the end of its statement, so the file is complete
    // before the path is returned.
    fs::path WriteJob(const std::string& name, const std::string& attributes)
    {
        const fs::path path = m_folder / name;
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Job " << attributes << "/>\n";
        return path;
    }

    // Without a recorder both the error callback and its user pointer are null, which the call log
    // test relies on. The settings path names a file that no test creates, so opening a job must
    // not depend on it. The path strings live only until this returns.
    void* Open(const fs::path& job, Recorder* recorder = nullptr)
    {
        const std::string path = Marked(job);
        const std::string settings = Marked(m_folder / "settings.xml");
        return TheEngine().createJob(path.c_str(), settings.c_str(), 0, 0, recorder ? OnError : nullptr,
                                     nullptr, nullptr, recorder);
    }

    const Engine& e = TheEngine();
    fs::path m_folder;
};

// A file that cannot be opened gives an empty string, so the checks on the content fail and
// nothing is thrown.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

TEST_F(RipEngineStandin, ExportDeliversPagesAndProgressOnTheCallingThreadAndWritesATiff)
{
    Recorder recorder;
    void* job = Open(WriteJob("three.xml", "pages=\"3\" stepsPerPage=\"2\" stepDelayMs=\"1\""), &recorder);
    ASSERT_NE(job, nullptr);
    e.setProgress(job, OnProgress, &recorder);
    e.setPage(job, OnPage, &recorder);
    const fs::path output = m_folder / "out.tif";
    const std::string outputPath = Marked(output);
    // A value the engine is not expected to return, so a call that never stored its result cannot
    // pass for success.
    int result = -99;
    std::thread::id exportThread;
    std::thread runner([&] {
        exportThread = std::this_thread::get_id();
        result = e.exportToDisk(job, outputPath.c_str(), -1, 0);
    });
    runner.join();
    EXPECT_EQ(result, 0);
    // Each page is announced with an index from 0, then reports progress at both ends of its
    // steps: 2 steps give 0, 50 and 100. Three pages make 3 * (1 + 3) = 12 events, and the
    // comparison checks their order too.
    const std::vector<std::string> expected = {"page 0/3", "progress 0", "progress 50", "progress 100",
                                               "page 1/3", "progress 0", "progress 50", "progress 100",
                                               "page 2/3", "progress 0", "progress 50", "progress 100"};
    EXPECT_EQ(recorder.events, expected);
    for (const std::thread::id& id : recorder.threads)
        EXPECT_EQ(id, exportThread);

    TIFF* tiff = TIFFOpen(output.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    uint32_t width = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    EXPECT_EQ(width, 16u);
    TIFFClose(tiff);
    // Closing takes the address of the handle because it also sets the handle to null.
    EXPECT_EQ(e.closeJob(&job), 0);
    EXPECT_EQ(job, nullptr);
}

TEST_F(RipEngineStandin, TwoJobsExportAtOnceEachWithItsOwnCallbacks)
{
    // Each job gets its own recorder as user pointer, so a callback that reached the wrong job
    // would upset both counts below.
    Recorder first, second;
    void* a = Open(WriteJob("a.xml", "pages=\"2\" stepsPerPage=\"5\" stepDelayMs=\"2\""), &first);
    void* b = Open(WriteJob("b.xml", "pages=\"1\" stepsPerPage=\"5\" stepDelayMs=\"2\""), &second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    e.setPage(a, OnPage, &first);
    e.setPage(b, OnPage, &second);
    e.setProgress(a, OnProgress, &first);
    e.setProgress(b, OnProgress, &second);
    const std::string outA = Marked(m_folder / "a.txt"), outB = Marked(m_folder / "b.txt");
    int resultA = -99, resultB = -99;
    std::thread ta([&] { resultA = e.exportToDisk(a, outA.c_str(), -1, 0); });
    std::thread tb([&] { resultB = e.exportToDisk(b, outB.c_str(), -1, 0); });
    ta.join();
    tb.join();
    EXPECT_EQ(resultA, 0);
    EXPECT_EQ(resultB, 0);
    // A page of 5 steps reports 6 times, both ends counted: 2 pages give 12 and 1 page gives 6.
    EXPECT_EQ(first.progressCount, 12);
    EXPECT_EQ(second.progressCount, 6);
    // The .txt output is text that contains the name of its job file, which shows that the two
    // exports did not swap their outputs.
    EXPECT_NE(ReadFile(m_folder / "a.txt").find("a.xml"), std::string::npos);
    e.closeJob(&a);
    e.closeJob(&b);
}

// The export ends at the abort, or, for an engine scripted to be slow, once the abort's
// delay has passed, the export going on until then.
TEST_F(RipEngineStandin, AbortFromAnotherThreadEndsTheExportWithAnError)
{
    struct Case
    {
        const char* attributes;
        bool runsOnAfterTheAbort;
    };
    const Case cases[] = {
        // Without the abort this export would run for days.
        {"pages=\"100\" stepsPerPage=\"10000\" stepDelayMs=\"60000\"", false},
        {"stepsPerPage=\"10000\" stepDelayMs=\"1\" abortDelayMs=\"500\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        Recorder recorder;
        void* job = Open(WriteJob("long.xml", c.attributes), &recorder);
        ASSERT_NE(job, nullptr);
        e.setProgress(job, OnProgress, &recorder);
        const std::string output = Marked(m_folder / "never.tif");
        int result = 0;
        std::thread runner([&] { result = e.exportToDisk(job, output.c_str(), -1, 0); });
        // Should no progress come, the abort below still ends the export.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Waits until the export is really under way, so that the abort hits a running job and not
        // one that has yet to start.
        while (recorder.progressCount == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GT(recorder.progressCount.load(), 0);
        EXPECT_EQ(e.abort(job), 0);
        // Read after abort has returned, so any higher count seen later comes from steps taken
        // while the abort was pending.
        const int atAbort = recorder.progressCount.load();
        runner.join();
        EXPECT_EQ(result, 2);
        // Reading the list without its lock is fine here, as the thread that filled it has been
        // joined. The error must be the last event: no progress may follow it.
        EXPECT_EQ(recorder.events.back(), "error 2 aborted");
        if (c.runsOnAfterTheAbort) {
            EXPECT_GT(recorder.progressCount.load(), atAbort);
        }
        // A page of 10000 steps that ran to its end would report 10001 times, so a lower count
        // means that the export was cut short.
        EXPECT_LT(recorder.progressCount.load(), 10001);
        EXPECT_FALSE(fs::exists(m_folder / "never.tif"));
        e.closeJob(&job);
        // closeJob has set job to null, so this passes a null handle.
        EXPECT_EQ(e.abort(job), -1); // a closed job is not reached
    }
}

TEST_F(RipEngineStandin, ScriptedExportFailureReportsItsTextAndCode)
{
    Recorder recorder;
    void* job = Open(WriteJob("bad.xml", "exportResult=\"42\" exportError=\"Ink &amp; paper\""), &recorder);
    ASSERT_NE(job, nullptr);
    const std::string output = Marked(m_folder / "bad.tif");
    EXPECT_EQ(e.exportToDisk(job, output.c_str(), -1, 0), 42);
    // The text arrives with its XML entity decoded. No page or progress callback was set, so the
    // error is the only event.
    EXPECT_EQ(recorder.events, std::vector<std::string>{"error 42 Ink & paper"});
    EXPECT_FALSE(fs::exists(m_folder / "bad.tif"));
    e.closeJob(&job);

    // An output that cannot be written is an error, not a success.
    Recorder unwritable;
    void* good = Open(WriteJob("good.xml", "stepDelayMs=\"0\""), &unwritable);
    ASSERT_NE(good, nullptr);
    const std::string nowhere = Marked(m_folder / "no-such-folder" / "out.tif");
    EXPECT_EQ(e.exportToDisk(good, nowhere.c_str(), -1, 0), 3);
    ASSERT_EQ(unwritable.events.size(), 1u);
    // rfind with position 0 matches only at the start, so this tests a prefix; the rest of the
    // message is left open.
    EXPECT_EQ(unwritable.events[0].rfind("error 3 Cannot write output file", 0), 0u);
    e.closeJob(&good);
    EXPECT_EQ(e.exportToDisk(good, nowhere.c_str(), -1, 0), -1); // closed: null handle
}

// A disk that fills while the TIFF is flushed must fail the export, not leave a
// truncated image in place reported as written.
TEST_F(RipEngineStandin, TiffThatCannotBeFlushedIsAnError)
{
    Recorder recorder;
    void* job = Open(WriteJob("full.xml", "stepDelayMs=\"0\""), &recorder);
    ASSERT_NE(job, nullptr);
    const fs::path output = m_folder / "full.tif";
    const std::string outputPath = Marked(output);
    int result = -99;
    // The file size limit stands for the full disk: writes past it fail with EFBIG.
    std::thread runner([&] {
        struct sigaction ignore
        {
        };
        ignore.sa_handler = SIG_IGN;
        struct sigaction previous
        {
        };
        // Going over the limit raises SIGXFSZ, whose default action ends the process. It must be
        // ignored before the limit drops, so that the write returns an error instead.
        sigaction(SIGXFSZ, &ignore, &previous);
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit small = before;
        // Far less than the 16 * 16 = 256 bytes of pixels, so the image cannot be written in full.
        // Only the soft limit is lowered, because raising it again then needs no privilege.
        small.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &small);
        result = e.exportToDisk(job, outputPath.c_str(), -1, 0);
        // Limit and signal action belong to the whole process, not to this thread, so both are put
        // back. The limit goes first: while it is low, the signal must stay ignored.
        setrlimit(RLIMIT_FSIZE, &before);
        sigaction(SIGXFSZ, &previous, nullptr);
    });
    runner.join();
    EXPECT_EQ(result, 3);
    EXPECT_FALSE(fs::exists(output));
    e.closeJob(&job);
}

// The error callback must come before CreateJob returns null.
struct OpenProbe
{
    // Set by the test right after createJob returns; the callback reads it to tell whether it ran
    // inside the call or after it.
    bool returned = false;
    bool calledBeforeReturn = false;
    int code = 0;
    std::string text;
};

int OnOpenError(int code, const char* text, void* user)
{
    auto* probe = static_cast<OpenProbe*>(user);
    probe->calledBeforeReturn = !probe->returned;
    probe->code = code;
    // Copied into a string, so the probe does not depend on how long the engine keeps the text.
    probe->text = text;
    return 0;
}

TEST_F(RipEngineStandin, CreateJobFailuresCallTheErrorCallbackBeforeReturningNull)
{
    struct Case
    {
        const char* name;
        fs::path job;
        int code;
        std::string textPart;
    };
    // Code 1 stands for a file that is not there and 4 for one that cannot be read as a job
    // script; a scripted openError brings its own code before the colon and its text after it. The
    // text must also name the file or the attribute at fault.
    const std::vector<Case> cases = {
        {"missing file", m_folder / "gone.xml", 1, "gone.xml"},
        {"scripted", WriteJob("offline.xml", "openError=\"7:Printer offline\""), 7, "Printer offline"},
        {"not xml",
         [&] {
             std::ofstream(m_folder / "junk.xml") << "<Job";
             return m_folder / "junk.xml";
         }(),
         4, "junk.xml"},
        {"bad attribute", WriteJob("pages.xml", "pages=\"many\""), 4, "pages"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenProbe probe;
        const std::string path = Marked(c.job);
        void* job = e.createJob(path.c_str(), "", 0, 0, OnOpenError, nullptr, nullptr, &probe);
        probe.returned = true;
        EXPECT_EQ(job, nullptr);
        EXPECT_TRUE(probe.calledBeforeReturn);
        EXPECT_EQ(probe.code, c.code);
        EXPECT_NE(probe.text.find(c.textPart), std::string::npos) << probe.text;
    }
}

TEST_F(RipEngineStandin, OutputFileNameInEachEncodingStaysInsideTheBuffers)
{
    // Longer than the 512-byte name buffer in each encoding, so the engine has to cut it.
    const std::string longName(600, 'n');
    struct Case
    {
        const char* encoding;
        std::string prefix;
    };
    const std::vector<Case> cases = {{"plain", ""}, {"utf8-bom", "\xEF\xBB\xBF"}, {"utf16le", "\xFF\xFE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        void* job = Open(
            WriteJob("name.xml", "outputName=\"" + longName +
                                     "\" outputFolder=\"/d/\xC3\x9C\" "
                                     "outputExtension=\"tiff-with-a-long-extension-text\" outputEncoding=\"" +
                                     c.encoding + "\""));
        ASSERT_NE(job, nullptr);
        // Canaries behind each buffer.
        std::vector<char> name(520, '\x55'), folder(520, '\x55'), extension(40, '\x55');
        EXPECT_EQ(e.outputName(job, name.data(), folder.data(), extension.data()), 0);
        for (std::size_t i = 512; i < 520; ++i) {
            EXPECT_EQ(name[i], '\x55');
            EXPECT_EQ(folder[i], '\x55');
        }
        for (std::size_t i = 32; i < 40; ++i)
            EXPECT_EQ(extension[i], '\x55');
        EXPECT_EQ(std::string(name.data(), c.prefix.size()), c.prefix);
        if (c.prefix == "\xFF\xFE") {
            // The mark takes 2 bytes, the four characters 2 each and the terminator 2, which makes
            // 12. The length is given explicitly because the text contains zero bytes.
            EXPECT_EQ(std::string(folder.data(), 12), std::string("\xFF\xFE/\0d\0/\0\xDC\0\0\0", 12));
            // The mark fills bytes 0 and 1, and 254 two-byte units follow. The last one begins at
            // 2 + 2 * 253 = 508, which leaves 510 and 511 for the terminator: the cut falls
            // between units.
            EXPECT_EQ(name[508], 'n');
            EXPECT_EQ(name[510], 0);
            EXPECT_EQ(name[511], 0);
        } else {
            EXPECT_EQ(std::string(folder.data()), c.prefix + "/d/\xC3\x9C");
            // 512 bytes less the terminator. With the 3-byte mark in front, only 508 letters of
            // the name are left, so the mark counts towards the limit.
            EXPECT_EQ(std::string(name.data()).size(), 511u);
            // The extension is exactly 31 characters long: in plain form it just fits, and behind
            // the 3-byte mark it loses its last 3.
            EXPECT_EQ(std::string(extension.data()).size(), 31u);
        }
        e.closeJob(&job);
    }

    void* failing = Open(WriteJob("fails.xml", "outputNameResult=\"9\" outputName=\"x\""));
    char name[512] = "", folder[512] = "", extension[32] = "";
    EXPECT_EQ(e.outputName(failing, name, folder, extension), 9);
    // On a scripted failure the name buffer must stay empty although the job has an output name.
    EXPECT_EQ(name[0], 0);
    e.closeJob(&failing);
}

// Creates an archive with a single compressed member. It returns void so that the ASSERT macros
// can be used; a failed one leaves only this function, and the calling test goes on.
void WriteZip(const fs::path& path, const char* memberName, const std::string& content)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip64(zip, memberName, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0),
              ZIP_OK);
    zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
}

TEST_F(RipEngineStandin, JobFormatByKindScriptAndReadability)
{
    WriteZip(m_folder / "package.xjb", "ticket.xml", "<Job pages=\"2\"/>");
    WriteZip(m_folder / "scripted.xjb", "ticket.xml", "<Job format=\"5\"/>");
    WriteZip(m_folder / "bare.xjb", "image.bin", "data");
    std::ofstream(m_folder / "notzip.xjb") << "plain text";
    std::ofstream(m_folder / "broken.xml") << "<Job";
    struct Case
    {
        fs::path path;
        int expected;
    };
    // A readable XML job answers 0 and a package 1, even one without an XML member; a format
    // attribute in the script overrides either. The extension is matched without regard to case.
    // What is missing, malformed or a folder answers -1.
    const std::vector<Case> cases = {
        {WriteJob("plain.xml", ""), 0}, {WriteJob("upper.XML", "pages=\"2\""), 0},
        {m_folder / "package.xjb", 1},  {m_folder / "bare.xjb", 1},
        {m_folder / "scripted.xjb", 5}, {WriteJob("answer.xml", "format=\"3\""), 3},
        {m_folder / "missing.xml", -1}, {m_folder / "broken.xml", -1},
        {m_folder / "notzip.xjb", -1},  {m_folder, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(e.jobFormat(Marked(c.path).c_str()), c.expected);
        EXPECT_EQ(e.jobFormat(c.path.c_str()), c.expected); // plain UTF-8 too
    }
}

// Job files arrive in the hot folder from anywhere: one far larger than any script
// is refused before it is read, as a plain file and as a package member alike.
TEST_F(RipEngineStandin, JobScriptsUpToTheSizeLimitAreReadLargerOnesRefused)
{
    // 16 * 1048576 = 16777216 bytes. A script of exactly this size is still accepted, and one byte
    // more is refused.
    constexpr std::size_t kLimit = 16u << 20;
    // Spaces after the root element are still well-formed XML, so the size alone decides whether
    // the script is accepted.
    const auto padded = [](std::size_t size) {
        std::string text = "<Job/>";
        text.resize(size, ' ');
        return text;
    };
    std::ofstream(m_folder / "fits.xml", std::ios::binary) << padded(kLimit);
    std::ofstream(m_folder / "over.xml", std::ios::binary) << padded(kLimit + 1);
    // The spaces compress to a small fraction, so both archives are far below the limit on disk.
    // The limit therefore has to apply to the unpacked size of the member.
    WriteZip(m_folder / "fits.xjb", "ticket.xml", padded(kLimit));
    WriteZip(m_folder / "over.xjb", "ticket.xml", padded(kLimit + 1));
    struct Case
    {
        const char* name;
        int format;
    };
    for (const Case& c :
         std::vector<Case>{{"fits.xml", 0}, {"over.xml", -1}, {"fits.xjb", 1}, {"over.xjb", -1}}) {
        SCOPED_TRACE(c.name);
        const std::string path = Marked(m_folder / c.name);
        EXPECT_EQ(e.jobFormat(path.c_str()), c.format);
        OpenProbe probe;
        void* job = e.createJob(path.c_str(), "", 0, 0, OnOpenError, nullptr, nullptr, &probe);
        // createJob and jobFormat must agree: whatever has a format can be opened, and whatever
        // answers -1 is refused with code 4.
        EXPECT_EQ(job != nullptr, c.format >= 0);
        if (job)
            e.closeJob(&job);
        else
            EXPECT_EQ(probe.code, 4) << probe.text;
    }
}

TEST_F(RipEngineStandin, PackageJobRunsFromItsXmlMember)
{
    WriteZip(m_folder / "job.xjb", "ticket.xml", "<Job pages=\"2\" stepsPerPage=\"1\" stepDelayMs=\"0\"/>");
    Recorder recorder;
    void* job = Open(m_folder / "job.xjb", &recorder);
    ASSERT_NE(job, nullptr);
    e.setPage(job, OnPage, &recorder);
    EXPECT_EQ(e.exportToDisk(job, Marked(m_folder / "job.prn").c_str(), -1, 0), 0);
    // Two pages can only come from the script inside the package. No progress callback was set, so
    // the steps leave no events.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"page 0/2", "page 1/2"}));
    e.closeJob(&job);
}

// A job member that cannot be read is a broken package, not a package without
// a job that runs with the defaults.
TEST_F(RipEngineStandin, PackageWithAnUnreadableJobMemberIsNoJob)
{
    const fs::path package = m_folder / "odd.xjb";
    WriteZip(package, "ticket.xml", "<Job pages=\"2\"/>");
    {
        // The directory still lists the member; its local header is spoilt.
        std::fstream file(package, std::ios::in | std::ios::out | std::ios::binary);
        // The local header of the first member starts at offset 0 and opens with a 4-byte
        // signature, which is overwritten here. The central directory lies at the end of the file
        // and stays intact.
        file.seekp(0);
        file.write("XXXX", 4);
    }
    EXPECT_EQ(e.jobFormat(package.c_str()), -1);
    Recorder recorder;
    void* job = Open(package, &recorder);
    EXPECT_EQ(job, nullptr);
    // Fatal, because the next line reads the first event.
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].rfind("error 4 ", 0), 0u) << recorder.events[0];
    e.closeJob(&job);
}

TEST_F(RipEngineStandin, PreviewIsABaselineJpegOfTheGivenSize)
{
    void* job = Open(WriteJob("pic.xml", ""));
    ASSERT_NE(job, nullptr);
    const fs::path image = m_folder / "pic_128x128.jpg";
    e.preview(job, 128, 128, Marked(image).c_str(), 1048577, -1);
    e.closeJob(&job);

    std::FILE* file = std::fopen(image.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    // Only the header is read: it already holds the size and the coding mode, so no pixels need
    // decoding.
    ASSERT_EQ(jpeg_read_header(&cinfo, TRUE), JPEG_HEADER_OK);
    EXPECT_EQ(cinfo.image_width, 128u);
    EXPECT_EQ(cinfo.image_height, 128u);
    EXPECT_FALSE(cinfo.progressive_mode);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);

    void* none = Open(WriteJob("nopic.xml", "preview=\"no\""));
    // A job scripted without a preview must return an error and create no image.
    EXPECT_NE(e.preview(none, 128, 128, Marked(m_folder / "nopic_128x128.jpg").c_str(), 1048577, -1), 0);
    EXPECT_FALSE(fs::exists(m_folder / "nopic_128x128.jpg"));
    e.closeJob(&none);
}

TEST_F(RipEngineStandin, CallLogRecordsTheValuesReceived)
{
    const fs::path log = m_folder / "calls.log";
    // Set before the first call that should be logged. The engine must look at the variable on
    // later calls too, since clearing it further down has to stop the log.
    setenv("JOVRE_STANDIN_LOG", log.c_str(), 1);
    e.init(nullptr, nullptr, 0, 1024);
    const fs::path jobPath = WriteJob("log.xml", "");
    void* job = Open(jobPath);
    // Passed without the byte order mark on purpose, so that the log shows imageMark=0 here and
    // jobMark=1 for the job path.
    const std::string plainImage = (m_folder / "log_128x128.jpg").string();
    e.preview(job, 128, 128, plainImage.c_str(), 1048577, -1);
    e.closeJob(&job);
    EXPECT_STREQ(e.version(), "1.0.0 (Linux stand-in)");
    unsetenv("JOVRE_STANDIN_LOG");
    e.jobFormat(Marked(jobPath).c_str()); // not logged any more

    std::vector<std::string> lines;
    std::istringstream in(ReadFile(log));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Init, create, preview, close and version make five lines; a sixth would mean that the
    // jobFormat call after unsetenv was still logged. Fatal, because the checks below index into
    // the list.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0],
              "jovRE_InitLibraryWithCache reserved1=null reserved2=null reserved3=0 cacheMegabytes=1024");
    // The log gives the path without its mark and notes the mark separately. The line is checked
    // in two parts, its start here and its remaining arguments below, which leaves the settings
    // path between them unchecked.
    EXPECT_EQ(lines[1].rfind("jovRE_CreateJob job=\"" + jobPath.string() + "\" jobMark=1 settings=\"", 0), 0u)
        << lines[1];
    EXPECT_NE(lines[1].find("settingsMark=1 arg3=0 arg4=0 errorCallback=null arg6=null arg7=null user=null"),
              std::string::npos)
        << lines[1];
    EXPECT_NE(
        lines[2].find(" width=128 height=128 image=\"" + plainImage + "\" imageMark=0 arg5=1048577 arg6=-1"),
        std::string::npos)
        << lines[2];
    EXPECT_EQ(lines[3].rfind("jovRE_CloseJob job=", 0), 0u);
    EXPECT_EQ(lines[4], "jovRE_VersionLibrary");
}

} // namespace
