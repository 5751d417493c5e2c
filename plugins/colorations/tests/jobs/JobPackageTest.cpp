// Job packages of a card page: the job document against a golden file (attribute orders,
// lengths, clamping, identifiers of first use, optional attributes), the data folder, the
// zipped form read back with minizip, the name rules of jobs with a dot, a failing save,
// the document copy rules, the clash of two files under one name, and the runs: the
// question before a job, the monitor's one argument, the jobs folder.
#include "plugins/colorations/jobs/CardJobRuns.h"
#include "plugins/colorations/jobs/JobTexts.h"
#include "plugins/colorations/jobs/UXmlCardJob.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/cms/CStRipSettings.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NWPath.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"
#include "platform/base/AtomicFile.h"
#include "plugins/colorations/cards/CCard.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The fixtures are Page.crd, its golden Page.xml and Sobre.lyt; tests that need a changed file
// copy it under m_root first.
const std::string kData = std::string(TVRK_TEST_DATA) + "/jobs";

// A file that cannot be opened gives an empty string and no exception, so the polling loops below
// can read a file that another process has yet to finish.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Saves a small stand-in file where the host would save the document copy.
class RecordingHost : public JobHost
{
public:
    // The path is recorded even when the call is set to fail, but the file is written only on
    // success, so the tests can tell a refused save from one that was never tried.
    int16_t SaveDocumentCopy(const std::string& path, const JobDocumentInfo&) override
    {
        saved.push_back(path);
        if (result == 0)
            std::ofstream(path, std::ios::binary) << "copy of the document";
        return result;
    }
    bool AskSaveDocument(const std::string& question) override
    {
        questions.push_back(question);
        return answer;
    }
    std::vector<std::string> saved, questions;
    int16_t result = 0;
    bool answer = false;
};

// What the archive's directory says of one entry; the method starts at -1 so that an unfilled
// entry matches no real compression method.
struct Entry
{
    int method = -1;
    unsigned long flag = 0;
    unsigned long extra = 0;
};

std::map<std::string, Entry> ReadArchive(const std::string& path)
{
    std::map<std::string, Entry> entries;
    unzFile zip = unzOpen64(path.c_str());
    // This is EXPECT with a plain return because the ASSERT macros work only in functions that
    // return void; the caller then gets an empty map.
    EXPECT_NE(zip, nullptr) << path;
    if (zip == nullptr)
        return entries;
    // The loop stops on the end-of-list code as on any other error. Entries land in a sorted map,
    // so callers compare names in byte order and not in archive order.
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
        unz_file_info64 info = {};
        char name[512] = {};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        entries[name] = Entry{static_cast<int>(info.compression_method), info.flag, info.size_file_extra};
    }
    unzClose(zip);
    return entries;
}

// Gives each test its own root folder, scheme list, two named colorations and a loaded page. The
// job host, the last source copy path and TMPDIR are process-wide, so SetUp sets them and TearDown
// puts them back. The card is declared after the data controller it points to and is therefore
// destroyed first.
class JobPackages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time apart, and the removal
        // clears what an earlier process with the same id left. The root is worked out before
        // TMPDIR changes, because temp_directory_path reads that variable.
        m_root = fs::temp_directory_path() / ("tvrk-jobs-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "schemes");
        fs::create_directories(m_root / "out");
        m_tmp = m_root / "tmp";
        fs::create_directories(m_tmp);
        // An unset and an empty TMPDIR are both kept as an empty string, and TearDown unsets the
        // variable in either case.
        m_oldTmp = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
        ::setenv("TMPDIR", m_tmp.c_str(), 1);
        // The schemes folder is empty here, so the "Local settings" scheme looked up next does not
        // depend on any scheme file of the user.
        ASSERT_EQ(CStRipSettings::LoadLocalHostSchemes(NString((m_root / "schemes").string())), 0);
        m_local = CStRipSettings::FindHostScheme(NString("Local settings"));
        ASSERT_NE(m_local, nullptr);
        SetJobHost(&m_host);
        LastSourceCopyPath().clear();

        // Primavera gets index 0 in the set and Otono index 1. The page uses Otono first, so the
        // order in the set and the order in a written package differ on purpose.
        auto* spring = new NColoration(kSpaceRGB, &m_set);
        spring->SetCString("Name", "Primavera");
        spring->GetInkSetting().SetCString("Name", "Inks");
        auto* autumn = new NColoration(kSpaceRGB, &m_set);
        autumn->SetCString("Name", "Otono");
        for (NColoration* coloration : {spring, autumn}) {
            for (const char* method : {"Normal", "Disable"}) {
                auto* item = new NColorationItem(kSpaceRGB, coloration);
                item->SetCString("Method", method);
                coloration->AddItem(item, false);
            }
            m_set.AddColoration(coloration, false);
        }
        // The file's content does not matter to the tests; its name does, since it reappears in
        // the data folder.
        m_systemInfo = (m_root / "TvrkIDataSys.prf").string();
        std::ofstream(m_systemInfo) << "system information";
        ASSERT_EQ(m_card.LoadTemplate(NPath(kData + "/Page.crd")), 0);
    }
    void TearDown() override
    {
        // The host is a member of the fixture, so the global pointer to it must be cleared before
        // the fixture is destroyed.
        SetJobHost(nullptr);
        LastSourceCopyPath().clear();
        if (m_oldTmp.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", m_oldTmp.c_str(), 1);
        fs::remove_all(m_root);
    }
    // The path goes in as the wanted job file and comes back as the file really written: the XML
    // document in the folder form, the archive in the zipped form. Callers that save twice must
    // therefore set it again.
    int16_t Save(std::string& path, const std::string& document = "/designs/Spring.psd")
    {
        return UXmlCardJob::SaveCard(path, m_local, m_card, 0, "", 150.0, 8, m_info, document, m_systemInfo,
                                     "", m_set);
    }
    void Zipped(bool on) { SetJobOption(m_local, "CreateXJB", on); }
    // Maps a variable such as $SourcesFolder to a real folder in the scheme; job documents then
    // write the variable in place of the folder.
    void AddWorkingPath(const char* variable, const std::string& url)
    {
        auto* entry = new NWPath();
        entry->SetCString("var", variable);
        entry->SetCString("URL", url.c_str());
        m_local->GetJobSettingsPtr()->GetWorkingPaths().Add(entry);
    }

    fs::path m_root, m_tmp;
    std::string m_oldTmp, m_systemInfo;
    CStPrefColorSettings m_settings;
    CStProfileList m_profiles{false};
    CStRipSettings m_list;
    NInkScheme* m_local = nullptr;
    RecordingHost m_host;
    CNewDataController m_memory;
    NColorations m_set{kSpaceRGB};
    CCard m_card{&m_memory, nullptr};
    JobDocumentInfo m_info{800, 600, 150.0};
};

TEST(JobTexts, NumbersNamesAndPaths)
{
    EXPECT_EQ(JobLengthText(200), "200 point");
    EXPECT_EQ(JobLengthText(0.1), "0.1 point") << "the shortest form that reads back";
    EXPECT_EQ(JobLengthText(1.0 / 3.0), "0.3333333333333333 point");
    // The double nearest to 2.005 lies slightly below it, so two decimals give 2.00 and not 2.01.
    EXPECT_EQ(JobOffsetText(2.005), "2.00 point");
    EXPECT_EQ(JobOffsetText(-7.5), "-7.50 point");
    EXPECT_EQ(MakeNumberedName(NString("Blue"), 3).GetUtf8(), "Blue-3");
    // Zero is a number like the others and still gets its suffix.
    EXPECT_EQ(MakeNumberedName(NString("Blue"), 0).GetUtf8(), "Blue-0");
    // Only the last extension is cut here. The next call replaces whatever follows the last dot,
    // so a job called A.B loses its ".B"; this is why the package tests below see both "Spring.B"
    // and "Spring".
    EXPECT_EQ(JobBaseName("/jobs/A.B.xjb"), "A.B");
    EXPECT_EQ(JobWithExtension("/jobs/A.B", "xjb"), "/jobs/A.xjb");
    // A dot in a folder's name does not count as the start of an extension.
    EXPECT_EQ(JobWithExtension("/jobs.d/A", "xml"), "/jobs.d/A.xml");
    EXPECT_EQ(JobReference("A Data", "Sobre.lyt"), "A Data\\Sobre.lyt");
    // From 15 October 1582 to 1970 there are 141427 days; times 86400 seconds and 10000000 units a
    // second, that makes 122192928000000000.
    EXPECT_EQ(JobTimestamp(0), 122192928000000000ull) << "1 January 1970 in 100-ns units since 1582";
}

TEST_F(JobPackages, TheFolderFormAgainstTheGoldenDocument)
{
    Zipped(false);
    // The two dots show which name goes where: the package folder keeps "Spring.B", while the
    // document and the data folder drop the second part and become "Spring.xml" and "Spring Data".
    std::string path = (m_root / "out" / "Spring.B.xjb").string();
    ASSERT_EQ(Save(path), 0);
    const fs::path package = m_root / "out" / "Spring.B";
    EXPECT_EQ(path, (package / "Spring.xml").string()) << "the job document is the job file";
    const std::string document = Read(path);
    // With TVRK_WRITE_GOLDEN set the golden file is rewritten just before it is compared, so such
    // a run passes by construction; check the new file by eye and run again without the variable.
    const std::string golden = kData + "/Page.xml";
    if (std::getenv("TVRK_WRITE_GOLDEN") != nullptr)
        std::ofstream(golden, std::ios::binary) << document;
    EXPECT_EQ(document, Read(golden));

    const fs::path data = package / "Spring Data";
    for (const char* file : {"Rodovarerov.xcm", "TvrkIDataSys.prf", "Sobre.lyt"})
        EXPECT_TRUE(fs::is_regular_file(data / file)) << file;
    EXPECT_TRUE(m_host.saved.empty()) << "the scheme does not copy a saved document";
    // Reads the written colorations back from the package, where Otono has moved from index 1 to
    // index 0.
    NColorations written(NPath((data / "Rodovarerov.xcm").string()), -1, nullptr, nullptr, kSpaceRGB);
    ASSERT_EQ(written.GetColorationCount(), 2u);
    NString name;
    written.GetColorationAt(0)->GetString("Name", name);
    EXPECT_EQ(name.GetUtf8(), "Otono") << "colorations in the order the page first uses them";
    // The renumbering for the package must stay out of the caller's card, which still refers to
    // the set by index 1.
    EXPECT_EQ(m_card.GetFilterItems()[0]->GetDataIndex(), 1) << "the caller's card keeps its indices";

    // A page that shows no item still has its "Objects".
    m_card.SetShowFilterItems(false);
    m_card.SetShowEnvelopeItems(false);
    // This job path has no extension, and the package must come out all the same.
    std::string empty = (m_root / "out" / "Empty").string();
    ASSERT_EQ(Save(empty), 0);
    const std::string text = Read(empty);
    EXPECT_NE(text.find("<Page Id=\"0\" width=\"600 point\" height=\"400 point\">\n\t\t\t<Objects/>\n"),
              std::string::npos)
        << text;
}

TEST_F(JobPackages, TheZippedFormAndItsNames)
{
    Zipped(true);
    // For "Spring.B.xjb" the archive is called "Spring.xjb", so the older file of that name is the
    // one the save has to replace.
    const std::string existing = (m_root / "out" / "Spring.xjb").string();
    std::ofstream(existing) << "an older archive";
    std::string path = (m_root / "out" / "Spring.B.xjb").string();
    ASSERT_EQ(Save(path), 0);
    EXPECT_EQ(path, existing);
    const std::map<std::string, Entry> entries = ReadArchive(path);
    std::vector<std::string> names;
    for (const auto& [name, entry] : entries) {
        names.push_back(name);
        // Method 8 is deflate, flag bit 0x0800 marks names as UTF-8, and no entry may carry an
        // extra field.
        EXPECT_EQ(entry.method, 8) << name;
        EXPECT_EQ(entry.flag & 0x0800u, 0x0800u) << name;
        EXPECT_EQ(entry.extra, 0u) << name;
    }
    // The folder inside the archive keeps the full "Spring.B". The data files sort before the
    // document because a space comes before a dot.
    const std::vector<std::string> expected = {
        "Spring.B/Spring Data/Rodovarerov.xcm", "Spring.B/Spring Data/Sobre.lyt",
        "Spring.B/Spring Data/TvrkIDataSys.prf", "Spring.B/Spring.xml"};
    EXPECT_EQ(names, expected);
    EXPECT_FALSE(fs::exists(m_root / "out" / "Spring.B")) << "nothing is built beside the archive";
    // Only regular files are counted, so empty folders left in the temporary folder do not fail
    // the test.
    size_t left = 0;
    for (const auto& entry : fs::recursive_directory_iterator(m_tmp))
        left += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(left, 0u) << "the private package folder is gone";
}

TEST_F(JobPackages, AFailingSaveOfTheDocumentLeavesTheFolders)
{
    Zipped(false);
    const fs::path package = m_root / "out" / "Broken";
    // A folder cannot be overwritten by a file, so writing the document fails after the data
    // folder has been filled. The expectations below pin that order: what was written before the
    // failure stays.
    fs::create_directories(package / "Broken.xml"); // a folder where the document goes
    std::string path = (m_root / "out" / "Broken.xjb").string();
    EXPECT_EQ(Save(path), -43);
    EXPECT_TRUE(fs::is_directory(package / "Broken Data"));
    EXPECT_TRUE(fs::is_regular_file(package / "Broken Data" / "Rodovarerov.xcm"));
}

TEST_F(JobPackages, DocumentCopies)
{
    Zipped(false);
    struct Case
    {
        const char* what;
        bool copySource;
        std::string document;
        int32_t width;
        const char* savedAs; // file name of the copy, null for none
    };
    // The large format starts above 30000 pixels, so 30000 still gives a .psd and 30001 a .psb.
    // The first case has no document path, which forces a copy even with CopySource off.
    const Case cases[] = {
        {"an unsaved document is always copied", false, "", 800, "Untitled.psd"},
        {"30001 pixels make a large document", true, "/designs/Big.psd", 30001, "Big.psb"},
        {"30000 pixels do not", true, "/designs/Big.psd", 30000, "Big.psd"},
        {"a saved document without CopySource", false, "/designs/Spring.psd", 800, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_host.saved.clear();
        SetJobOption(m_local, "CopySource", c.copySource);
        m_info.width = c.width;
        // The cases share one job name, so the path is set afresh and the previous package
        // removed; otherwise a case could read what the one before it left.
        std::string path = (m_root / "out" / "Copies.xjb").string();
        fs::remove_all(m_root / "out" / "Copies");
        ASSERT_EQ(Save(path, c.document), 0);
        if (c.savedAs == nullptr) {
            EXPECT_TRUE(m_host.saved.empty());
            EXPECT_NE(Read(path).find("URL=\"/designs/Spring.psd\""), std::string::npos);
        } else {
            ASSERT_EQ(m_host.saved.size(), 1u);
            EXPECT_EQ(fs::path(m_host.saved[0]).filename(), c.savedAs);
            // The document refers to the copy relative to the package, with a backslash between
            // the data folder and the file name.
            EXPECT_NE(Read(path).find(std::string("URL=\"Copies Data\\") + c.savedAs + "\""),
                      std::string::npos);
        }
    }

    // With a sources folder, the second job of the same document saves nothing.
    const std::string sources = (m_root / "sources").string();
    AddWorkingPath("$SourcesFolder", sources);
    SetJobOption(m_local, "CopySource", true);
    m_info.width = 800;
    m_host.saved.clear();
    // Both runs use the same document, so the second finds the copy already made, yet its job
    // document must still refer to it through the variable.
    for (int run = 0; run < 2; ++run) {
        std::string path = (m_root / "out" / ("Run" + std::to_string(run) + ".xjb")).string();
        ASSERT_EQ(Save(path), 0);
        EXPECT_NE(Read(path).find("URL=\"$SourcesFolder\\Spring.psd\""), std::string::npos);
    }
    EXPECT_EQ(m_host.saved.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(fs::path(sources) / "Spring.psd"));

    // The remembered copy is cleared because, as the second run above shows, a known document is
    // not saved again and the host's error would never be returned.
    m_host.result = -5000;
    LastSourceCopyPath().clear();
    std::string path = (m_root / "out" / "Refused.xjb").string();
    EXPECT_EQ(Save(path), -5000) << "the host's save result ends the job";
}

TEST_F(JobPackages, TwoFilesUnderOneNameAreAClash)
{
    Zipped(false);
    const fs::path other = m_root / "other";
    fs::create_directories(other);
    // The second file starts as a copy and gets an extra line, so the two share a name but not
    // their bytes.
    fs::copy_file(kData + "/Sobre.lyt", other / "Sobre.lyt");
    std::ofstream(other / "Sobre.lyt", std::ios::app) << "\n<RULES>\n";
    CCard card(&m_memory, nullptr);
    // Both files are named by full path in one filter, and both would land in the data folder as
    // Sobre.lyt.
    const std::string text = "<FILTER INDEX=\"0\"><LFILE PATH=\"" + kData +
                             "/Sobre.lyt\" INDEX=\"0\"><LFILE PATH=\"" + (other / "Sobre.lyt").string() +
                             "\" INDEX=\"1\">";
    ASSERT_EQ(card.LoadTemplateText(text), 0);
    std::string path = (m_root / "out" / "Clash.xjb").string();
    EXPECT_EQ(UXmlCardJob::SaveCard(path, m_local, card, 0, "", 150.0, 8, m_info, "/d/S.psd", "", "", m_set),
              -36);

    // The same bytes under one name are one file.
    fs::copy_file(kData + "/Sobre.lyt", other / "Sobre.lyt", fs::copy_options::overwrite_existing);
    std::string again = (m_root / "out" / "Same.xjb").string();
    ASSERT_EQ(UXmlCardJob::SaveCard(again, m_local, card, 0, "", 150.0, 8, m_info, "/d/S.psd", "", "", m_set),
              0);
}

TEST_F(JobPackages, RunsAskOnceAndHandTheMonitorOneArgument)
{
    // The script writes the number of its arguments and then each one on its own line, so a
    // leading 1 proves that the whole command came as a single argument.
    const fs::path monitor = m_root / "monitor.sh";
    const fs::path argv = m_root / "argv.txt";
    std::ofstream(monitor) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << argv.string() << "'\n";
    fs::permissions(monitor, fs::perms::owner_all);
    // A saved document with CopySource off is the case that raises the question; answering No has
    // to be remembered for the second run.
    SetJobOption(m_local, "CopySource", false);
    m_host.answer = false;
    for (int run = 0; run < 2; ++run) {
        std::string path = (m_root / "out" / "Run").string();
        ASSERT_EQ(RunCardJobs(path, m_local, m_card, 0, "", m_info, "/designs/Spring.psd", "", "", m_set, 8,
                              monitor.string()),
                  0);
        // Going up twice passes the package's own folder and reaches the per-user folder, which is
        // named after the effective user id.
        EXPECT_EQ(fs::path(path).parent_path().parent_path(),
                  fs::path(m_tmp) / ("tvrk-" + std::to_string(geteuid())))
            << "the package sits in a folder of its own in the private temporary folder";
        EXPECT_EQ(fs::path(path).filename().string().rfind("Run_", 0), 0u) << path;
        EXPECT_EQ(fs::path(path).extension(), ".xjb");
        // The monitor runs on its own, so the test polls for up to 100 times 20 ms, or two
        // seconds. The shell creates the file before printf fills it, hence the further 50 ms.
        for (int wait = 0; wait < 100 && !fs::exists(argv); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The output is built from the path as it was passed in, with .tif added, while the job is
        // the path that came back.
        EXPECT_EQ(Read(argv), "1\n" + path + "|-o|" + (m_root / "out" / "Run").string() + ".tif|-f|d\n");
        // Without this the next wait would end at once on the old file.
        fs::remove(argv);
    }
    EXPECT_EQ(m_host.questions.size(), 1u) << "after No the question is not asked again";
    EXPECT_EQ(LastSourceCopyPath(), "/designs/Spring.psd");
    // The default passed is true, so a missing option would fail here; only a stored false passes.
    EXPECT_TRUE(JobOption(m_local, "CopySource", true) == false) << "the scheme's option is written back";

    // A '|' in the job's or the output's path would split the monitor's one argument.
    EXPECT_EQ(LaunchRipMonitor(NPath("/a|b.xjb"), NPath(""), NPath(monitor.string())), -600);
    EXPECT_EQ(LaunchRipMonitor(NPath("/a.xjb"), NPath("/out|b.tif"), NPath(monitor.string())), -600);
    // A monitor program that does not exist gives the same code as a refused path.
    EXPECT_EQ(LaunchRipMonitor(NPath("/a.xjb"), NPath(""), NPath((m_root / "none").string())), -600);
    // With an empty output the "-o" part is left out altogether. The file was removed at the end
    // of the last run, so waiting for it works again.
    ASSERT_EQ(LaunchRipMonitor(NPath("/a.xjb"), NPath(""), NPath(monitor.string())), 0);
    for (int wait = 0; wait < 100 && !fs::exists(argv); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Read(argv), "1\n/a.xjb|-f|d\n");
}

TEST_F(JobPackages, TheJobsFolderNeedsNoDialog)
{
    bool asked = false;
    // No $JobsFolder is set yet, so the first call has to ask. The callback holds references to
    // this test's locals and is taken out again at the end.
    SetJobDialogs(
        [&](std::string& path) {
            asked = true;
            path = (m_root / "chosen" / "Picked").string();
            return int16_t(0);
        },
        nullptr);
    std::string path;
    ASSERT_EQ(ChooseJobFilePath(path, m_local, "Spring"), 0);
    EXPECT_TRUE(asked);
    EXPECT_EQ(path, (m_root / "chosen" / "Picked").string());

    asked = false;
    // Neither level of this folder exists, so the whole chain has to be created, and the job name
    // comes from the third argument alone.
    const fs::path jobs = m_root / "jobs" / "deep";
    AddWorkingPath("$JobsFolder", jobs.string());
    ASSERT_EQ(ChooseJobFilePath(path, m_local, "Spring"), 0);
    EXPECT_FALSE(asked);
    EXPECT_EQ(path, (jobs / "Spring").string());
    EXPECT_TRUE(fs::is_directory(jobs)) << "made when missing";
    SetJobDialogs(nullptr, nullptr);
}

#ifdef JOVRIPMONITOR_PROGRAM
// The package of a card job run by the built RIP monitor (offscreen, over its stand-in
// engine, with a home and a temporary folder of its own) ends Completed in its queue.
TEST_F(JobPackages, TheRipMonitorCompletesThePackage)
{
    Zipped(true);
    std::string job = (m_root / "out" / "Monitored.xjb").string();
    ASSERT_EQ(Save(job), 0);
    const fs::path home = m_root / "monitor-home", temp = m_root / "monitor-tmp";
    fs::create_directories(home);
    fs::create_directories(temp);
    // Replacing the permissions removes any group and other rights that the umask left on the new
    // folder.
    fs::permissions(temp, fs::perms::owner_all, fs::perm_options::replace);
    const std::string output = (m_root / "out" / "Monitored.tif").string();

    std::vector<std::string> environment;
    // The four variables set below are dropped first, because with two entries of one name it is
    // not defined which one the child would see.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("HOME=", 0) != 0 && text.rfind("TMPDIR=", 0) != 0 &&
            text.rfind("QT_QPA_PLATFORM=", 0) != 0 && text.rfind("ASAN_OPTIONS=", 0) != 0)
            environment.push_back(text);
    }
    environment.push_back("HOME=" + home.string());
    environment.push_back("TMPDIR=" + temp.string());
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back("ASAN_OPTIONS=detect_leaks=0"); // Qt keeps allocations for the process's life
    // These pointers refer into the strings of the environment vector, so that vector must not
    // change until the spawn; the list has to end with a null.
    std::vector<char*> envp;
    for (std::string& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string program = JOVRIPMONITOR_PROGRAM;
    std::string argument = RipMonitorArgument(job, output);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself and does not set errno.
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    // The monitor keeps its queue in its temporary folder, which is the TMPDIR handed to it above.
    const fs::path queue = temp / "rm00.xml";
    bool completed = false;
    // Waits up to 600 times 50 ms, or 30 seconds. A queue file read while half written just fails
    // the search and is read again.
    for (int wait = 0; wait < 600 && !completed; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        completed = fs::exists(queue) && Read(queue).find("<Status>Completed</Status>") != std::string::npos;
    }
    // The monitor goes on running after its job, so it is told to end; waiting for it reaps the
    // process and makes sure the queue is read below in its final state.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string saved = Read(queue);
    EXPECT_NE(saved.find("<Status>Completed</Status>"), std::string::npos) << saved;
    EXPECT_NE(saved.find(job), std::string::npos) << saved;
    EXPECT_TRUE(fs::is_regular_file(output)) << "the engine's output beside the job";
    EXPECT_FALSE(fs::exists(job)) << "-f d: the monitor deletes the package after the run";
}
#endif

} // namespace
