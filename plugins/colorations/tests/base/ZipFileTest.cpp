// The zip writer of job packages, read back with minizip's reader: entry names, methods,
// flags, times, appends, refused names, link cycles and missing folders.

#include "plugins/colorations/base/NZipFile.h"

#include "libs/utilities/NErrorHandler.h"
#include "libs/utilities/NException.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One archive member as minizip's reader hands it back. The method starts at -1, a value that
// stands neither for stored (0) nor for deflated (8), so a member whose header was not read cannot
// pass a method check by accident.
struct Entry
{
    std::string data;
    int method = -1;
    unsigned long flag = 0;
    tm_unz time = {};
};

// Unpacks the whole archive into memory, keyed by entry name. Two members of the same name fall
// together into one map element, so size() counts distinct names. Trouble is noted with EXPECT and
// the members read so far are still returned, so callers check the size with ASSERT before they
// rely on at().
std::map<std::string, Entry> ReadArchive(const std::string& path)
{
    std::map<std::string, Entry> entries;
    // An archive without entries is its end record alone, which minizip's reader refuses.
    std::error_code ec;
    // 22 bytes is the length of a zip end record without a comment. For a missing file the
    // error-code form of file_size returns the largest value of its type instead of throwing, so
    // the test falls through to unzOpen64 and the failure is reported there.
    if (fs::file_size(path, ec) == 22)
        return entries;
    unzFile zip = unzOpen64(path.c_str());
    EXPECT_NE(zip, nullptr) << path;
    if (zip == nullptr)
        return entries;
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
        unz_file_info64 info = {};
        char name[512] = {};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        Entry e;
        e.method = static_cast<int>(info.compression_method);
        e.flag = info.flag;
        e.time = info.tmu_date;
        EXPECT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
        char buffer[4096];
        // The reader returns the number of bytes unpacked, 0 at the end and a negative value on an
        // error, and the last two both end the loop. A motif of 50000 bytes needs at least 13
        // passes through the 4096-byte buffer.
        for (int n; (n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;)
            e.data.append(buffer, static_cast<size_t>(n));
        // minizip compares the checksum on closing, and only when the member was read to its end,
        // so the loop above has to drain it first.
        EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK) << name << ": CRC";
        entries[name] = e;
    }
    unzClose(zip);
    return entries;
}

// Keeps the text of each reported exception, so that a test can check how many reports came and
// their exact wording.
class Recorder : public NErrorHandler
{
public:
    void OnException(const NException& e) override { messages.push_back(e.GetMessage()); }
    std::vector<std::string> messages;
};

class ZipFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tvrk-zip-XXXXXX";
        // mkdtemp writes the chosen name over the six X's, which is why the pattern is a local
        // array and not a string literal.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // Set hands back the handler that was in place. TearDown must restore it, because m_errors
        // is a member and dies with the fixture.
        m_previous = NErrorHandler::Set(&m_errors);
    }
    void TearDown() override
    {
        NErrorHandler::Set(m_previous);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    void Write(const std::string& name, const std::string& data)
    {
        fs::create_directories(fs::path(Path(name)).parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and is complete before a test adds it to an archive.
        std::ofstream(Path(name), std::ios::binary) << data;
    }

    std::string m_dir;
    Recorder m_errors;
    NErrorHandler* m_previous = nullptr;
};

TEST_F(ZipFileTest, AFolderIsAddedUnderItsOwnNameWithItsSubFolders)
{
    Write("jobs/J1/job.xml", "<job/>");
    Write("jobs/J1/images/motif.psd", std::string(50000, 'x'));
    Write("jobs/J1/Café.txt", "é");
    fs::create_directories(Path("jobs/J1/empty"));
    const std::string cwd = fs::current_path();
    {
        // The inner block matters: the archive is put in place when the NZipFile is destroyed, so
        // it can be read only after the closing brace.
        NZipFile zip(Path("job.xjb"), false);
        EXPECT_EQ(zip.Add(Path("jobs/J1"), -1), 0);
        EXPECT_FALSE(fs::exists(Path("job.xjb"))) << "in place only when closed";
    }
    EXPECT_EQ(fs::current_path(), cwd) << "the working directory is never changed";
    const auto entries = ReadArchive(Path("job.xjb"));
    // Three files give three entries. The folder named empty leaves no entry of its own.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.at("J1/job.xml").data, "<job/>");
    EXPECT_EQ(entries.at("J1/images/motif.psd").data, std::string(50000, 'x'));
    EXPECT_EQ(entries.at("J1/images/motif.psd").method, 8);
    EXPECT_EQ(entries.at("J1/Café.txt").data, "é");
    // Bit 11 of the flags (0x800) says that the name is UTF-8. It is expected on plain ASCII names
    // such as J1/job.xml as well.
    for (const auto& [name, e] : entries)
        EXPECT_NE(e.flag & 0x800, 0u) << name << ": names in UTF-8";
}

TEST_F(ZipFileTest, LevelsStoreOrDeflateAndFilesOfOneBufferAreWhole)
{
    // Both sides of the copy loop's boundary: block fills one buffer exactly, so the next read
    // finds nothing, and more leaves a single byte for a second read.
    const std::string block(NZipFile::kCopyBufferSize, 'a');
    const std::string more = block + "b";
    Write("in/block.bin", block);
    Write("in/more.bin", more);
    {
        NZipFile zip(Path("stored.zip"), false);
        EXPECT_EQ(zip.Add(Path("in/block.bin"), 0), 0);
        EXPECT_EQ(zip.Add(Path("in/more.bin"), 0), 0);
    }
    {
        NZipFile zip(Path("deflated.zip"), false);
        EXPECT_EQ(zip.Add(Path("in/block.bin"), -1), 0);
    }
    const auto stored = ReadArchive(Path("stored.zip"));
    EXPECT_EQ(stored.at("block.bin").method, 0);
    EXPECT_EQ(stored.at("block.bin").data, block);
    EXPECT_EQ(stored.at("more.bin").data, more);
    const auto deflated = ReadArchive(Path("deflated.zip"));
    EXPECT_EQ(deflated.at("block.bin").method, 8);
    EXPECT_EQ(deflated.at("block.bin").data, block);
}

TEST_F(ZipFileTest, EntryTimesAreTheFilesLocalModificationTime)
{
    Write("in/a.txt", "a");
    std::tm when = {};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 6;
    when.tm_mday = 14;
    when.tm_hour = 13;
    when.tm_min = 37;
    when.tm_sec = 42;
    // With -1 the C library works out daylight saving itself, so the local time survives the round
    // trip in whatever zone the test runs.
    when.tm_isdst = -1;
    const time_t t = std::mktime(&when);
    const timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path("in/a.txt").c_str(), times, 0), 0);
    {
        NZipFile zip(Path("t.zip"), false);
        EXPECT_EQ(zip.Add(Path("in/a.txt"), -1), 0);
    }
    const tm_unz got = ReadArchive(Path("t.zip")).at("a.txt").time;
    // minizip's reader gives the full year, while std::tm counts from 1900. Months count from 0 in
    // both, so 6 is July.
    EXPECT_EQ(got.tm_year, 2024u);
    EXPECT_EQ(got.tm_mon, 6u);
    EXPECT_EQ(got.tm_mday, 14u);
    EXPECT_EQ(got.tm_hour, 13u);
    EXPECT_EQ(got.tm_min, 37u);
    // DOS times count in steps of two seconds: 42 is stored as 21 and comes back whole, where 43
    // could not.
    EXPECT_EQ(got.tm_sec, 42u) << "DOS time keeps even seconds";
}

TEST_F(ZipFileTest, AppendKeepsEarlierEntriesAndANewArchiveDropsThem)
{
    Write("in/a.txt", "a");
    Write("in/b.txt", "b");
    {
        // Asking to append when there is no archive yet starts a new one.
        NZipFile zip(Path("p.zip"), true);
        EXPECT_EQ(zip.Add(Path("in/a.txt"), -1), 0);
    }
    {
        NZipFile zip(Path("p.zip"), true);
        EXPECT_EQ(zip.Add(Path("in/b.txt"), -1), 0);
    }
    EXPECT_EQ(ReadArchive(Path("p.zip")).size(), 2u);
    {
        NZipFile zip(Path("p.zip"), false);
        EXPECT_EQ(zip.Add(Path("in/b.txt"), -1), 0);
    }
    const auto entries = ReadArchive(Path("p.zip"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.count("b.txt"), 1u);
}

TEST_F(ZipFileTest, FailuresReportAndLeaveNoArchive)
{
    fs::create_directories(Path("empty"));
    Write("good/a.txt", "a");
    {
        NZipFile zip(Path("e.zip"), false);
        EXPECT_EQ(zip.Add(Path("empty"), -1), 0) << "an empty folder adds nothing";
    }
    EXPECT_TRUE(ReadArchive(Path("e.zip")).empty());

    // A previous good package stays when the new one fails.
    {
        NZipFile zip(Path("keep.zip"), false);
        ASSERT_EQ(zip.Add(Path("good/a.txt"), -1), 0);
    }
    {
        NZipFile zip(Path("keep.zip"), false);
        EXPECT_EQ(zip.Add(Path("nowhere/J1"), -1), -36);
    }
    ASSERT_EQ(m_errors.messages.size(), 1u);
    // The message names the parent folder that was looked for, not the item J1 below it.
    EXPECT_EQ(m_errors.messages[0], "NZipFile: Unable to locate the directory: " + Path("nowhere") + "\n");
    EXPECT_EQ(ReadArchive(Path("keep.zip")).size(), 1u);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"e.zip", "empty", "good", "keep.zip"}))
        << "no temporary file left";

    // This comes after the messages were counted, so a report from here cannot disturb that check.
    NZipFile missing(Path("no/such/folder/x.zip"), false);
    EXPECT_EQ(missing.Add(Path("good/a.txt"), -1), ZIP_PARAMERROR);
}

TEST_F(ZipFileTest, LinkCyclesAreWalkedOnceAndNamesStayInside)
{
    Write("tree/a.txt", "a");
    Write("tree/sub/b.txt", "b");
    // The link leads from tree/sub back to tree, so a walk that did not remember visited folders
    // would find a.txt again below loop.
    fs::create_directory_symlink(Path("tree"), Path("tree/sub/loop"));
    {
        NZipFile zip(Path("c.zip"), false);
        EXPECT_EQ(zip.Add(Path("tree"), -1), 0);
    }
    const auto entries = ReadArchive(Path("c.zip"));
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.count("tree/a.txt"), 1u);
    EXPECT_EQ(entries.count("tree/sub/b.txt"), 1u);

    // ".." as the item's own name would leave the folder when unpacked.
    {
        NZipFile zip(Path("d.zip"), false);
        EXPECT_EQ(zip.Add(Path("tree/sub/.."), -1), 0) << "a path is made plain before it is named";
    }
    EXPECT_EQ(ReadArchive(Path("d.zip")).count("tree/a.txt"), 1u);
    {
        NZipFile zip(Path("r.zip"), false);
        // The root has no last component to name entries by, so it is refused and no archive
        // appears.
        EXPECT_EQ(zip.Add("/", -1), -50);
    }
    EXPECT_FALSE(fs::exists(Path("r.zip")));
}

TEST_F(ZipFileTest, PythonsZipfileReadsTheArchive)
{
    if (std::system("python3 -c 'import zipfile' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no python3 here";
    Write("jobs/J1/job.xml", "<job/>");
    Write("jobs/J1/Café/motif.psd", std::string(40000, 'm'));
    fs::create_directories(Path("empty"));
    {
        NZipFile zip(Path("job.xjb"), false);
        ASSERT_EQ(zip.Add(Path("jobs/J1"), -1), 0);
        // The same file a second time, now on its own and stored: its entry is job.xml beside
        // J1/job.xml, which gives the script three names and both methods to check.
        ASSERT_EQ(zip.Add(Path("jobs/J1/job.xml"), 0), 0);
    }
    {
        NZipFile zip(Path("empty.zip"), false);
        ASSERT_EQ(zip.Add(Path("empty"), -1), 0);
    }
    // A failed assert ends Python with a non-zero status, which is what the last check sees. The
    // names sort by code point, so the capital C of Café comes before job.xml and the J1 entries
    // before the lower-case one.
    const std::string script = "import sys, zipfile\n"
                               "z = zipfile.ZipFile(sys.argv[1])\n"
                               "assert z.testzip() is None\n"
                               "names = sorted(i.filename for i in z.infolist())\n"
                               "assert names == ['J1/Caf\\u00e9/motif.psd', 'J1/job.xml', 'job.xml'], names\n"
                               "assert all(i.flag_bits & 0x800 for i in z.infolist())\n"
                               "assert z.getinfo('job.xml').compress_type == 0\n"
                               "assert z.getinfo('J1/job.xml').compress_type == 8\n"
                               "assert z.read('J1/Caf\\u00e9/motif.psd') == b'm' * 40000\n"
                               "assert zipfile.ZipFile(sys.argv[2]).infolist() == []\n";
    std::ofstream(Path("check.py")) << script;
    EXPECT_EQ(std::system(
                  ("python3 " + Path("check.py") + " " + Path("job.xjb") + " " + Path("empty.zip")).c_str()),
              0);
}

} // namespace
