// The shared colour-library synchronisation with a scripted web service, in a temporary
// home with its own preference file: the hash cases, the user's own library entries kept
// and the shared ones dropped, downloads that fail or answer something else changing
// nothing, a data file that cannot be saved, and folders that are never emptied.
#include "plugins/colorations/core/SharedLibrarySync.h"

#include "libs/utilities/NXML.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace P = ColorationsPrefs;

// Stands in for the web service: each call is logged in order and answered from the public fields,
// which a test sets before the sync. Left alone, both calls succeed, and the hash and the reply
// agree on 7.
class FakeService : public SharedLibraryService
{
public:
    int32_t GetHash(const std::string& address, int32_t timeout, ProgressUI*, uint32_t& hash,
                    std::string& message) override
    {
        // The address is logged as it arrives, so the log also shows that the placeholder was
        // expanded and the timeout of 12 passed on.
        calls.push_back("hash " + address + " " + std::to_string(timeout));
        hash = serviceHash;
        message = hashMessage;
        return hashStatus;
    }
    int32_t GetLibraries(const std::string& address, int32_t, ProgressUI*, NXML& reply, std::string&) override
    {
        calls.push_back("download " + address);
        // The reply is parsed only when the scripted status is 0, so a scripted failure keeps its
        // own code even with an empty text. A text that does not parse answers -3600.
        if (downloadStatus == 0 && !reply.FromString(replyText))
            return -3600;
        return downloadStatus;
    }

    uint32_t serviceHash = 7;
    int32_t hashStatus = 0;
    std::string hashMessage;
    int32_t downloadStatus = 0;
    std::string replyText = "<ColorLibraries><Hash>7</Hash><Library Name=\"Estudio\"/></ColorLibraries>";
    std::vector<std::string> calls;
};

// One numbered library entry of the preferences. Its three texts are stored under separate keys
// that share the index, so they have to be written and compared together.
struct Entry
{
    std::string file;
    std::string layout;
    std::string shared; // "Y", "N"
    bool operator==(const Entry&) const = default;
};

class SharedLibrarySyncTest : public colorationstest::PrefTest
{
protected:
    // The base fixture is set up first and the home scope is laid over it; TearDown releases them
    // in the reverse order.
    void SetUp() override
    {
        PrefTest::SetUp();
        m_home = std::make_unique<colorationstest::HomeScope>(Path("home"), Path("config"));
        // The closing slash matters: file names are appended to this string directly.
        m_folder = Path("home/Documents/Corvana/SharedColorLibraries/");
        fs::create_directories(m_folder);
        m_settings.folder = m_folder;
        m_settings.hashAddress =
            "https://studio/api/DownloadColorLibrary?desiredContentType=hash&d=[__DOC_Name]";
        m_settings.downloadAddress = "https://studio/api/DownloadColorLibrary?d=[__DOC_Name]";
        m_settings.timeout = 12;
        // The placeholder is 12 characters long. An address without it would make replace throw,
        // as find then returns npos, so each address given here has to contain it.
        m_settings.expand = [](std::string& address) {
            address.replace(address.find("[__DOC_Name]"), 12, "design");
            return 0;
        };
        m_settings.report = [this](int32_t code, const std::string&, const std::string& address) {
            reports.push_back(std::to_string(code) + " " + address);
        };
    }
    void TearDown() override
    {
        m_home.reset();
        PrefTest::TearDown();
    }
    static void PutEntry(int32_t n, const Entry& e)
    {
        P::WriteText(P::LibraryEntryKey("FilePath", n), e.file);
        P::WriteText(P::LibraryEntryKey("LayoutPath", n), e.layout);
        P::WriteText(P::LibraryEntryKey("SharedFlag", n), e.shared);
    }
    // Reads indexes 0 to 24, beyond the 20 entries a sync keeps, so that leftovers at 20 and 21
    // would show. An entry counts as present when its FilePath exists, whatever the other two
    // texts hold.
    static std::map<int32_t, Entry> Entries()
    {
        std::map<int32_t, Entry> entries;
        for (int32_t n = 0; n < 25; ++n)
            if (const auto file = P::FindText(P::LibraryEntryKey("FilePath", n)))
                entries[n] = {*file, P::ReadText(P::LibraryEntryKey("LayoutPath", n)),
                              P::ReadText(P::LibraryEntryKey("SharedFlag", n))};
        return entries;
    }
    void PutHashFile(const std::string& text) const
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the sync reads it.
        std::ofstream(m_folder + kSharedLibrariesHashFile) << text;
    }
    std::string HashFile() const
    {
        return colorationstest::ReadTextFile(m_folder + kSharedLibrariesHashFile);
    }

    std::string m_folder;
    SharedLibrarySyncSettings m_settings;
    std::vector<std::string> reports;
    std::unique_ptr<colorationstest::HomeScope> m_home;
};

const char kHashCall[] = "hash https://studio/api/DownloadColorLibrary?desiredContentType=hash&d=design 12";
const char kDownloadCall[] = "download https://studio/api/DownloadColorLibrary?d=design";

// With the check on, a download follows when the service's hash is not 0 and differs from the
// stored one, or when no stored hash can be read. A hash call that fails stops the sync. With the
// check off, the download runs even though the hashes are equal.
TEST_F(SharedLibrarySyncTest, TheHashDecidesWhetherToDownload)
{
    struct Case
    {
        const char* what;
        bool check;
        const char* hashFile; // null: none
        uint32_t serviceHash;
        int32_t hashStatus;
        bool downloads;
    };
    const Case cases[] = {
        {"a new hash", true, "<Hash>6</Hash>", 7, 0, true},
        {"the same hash", true, "<Hash>7</Hash>", 7, 0, false},
        {"no hash file", true, nullptr, 7, 0, true},
        {"an unreadable hash file", true, "<Hash>7", 7, 0, true},
        {"a hash file of another kind", true, "<Other>7</Other>", 7, 0, true},
        {"the service's hash 0", true, "<Hash>6</Hash>", 0, 0, false},
        {"the hash call fails", true, "<Hash>6</Hash>", 7, 28, false},
        {"no hash check", false, "<Hash>7</Hash>", 7, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty folder; a data or hash file from the case before would
        // otherwise decide the outcome.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        if (c.hashFile)
            PutHashFile(c.hashFile);
        reports.clear();
        FakeService service;
        service.serviceHash = c.serviceHash;
        service.hashStatus = c.hashStatus;
        const std::string path = SyncSharedColorLibraries(m_settings, service, c.check);
        std::vector<std::string> calls;
        // The expected log is built in calling order, so the comparison also fails on a download
        // that comes before the hash call or on a repeated call.
        if (c.check)
            calls.push_back(kHashCall);
        if (c.downloads)
            calls.push_back(kDownloadCall);
        EXPECT_EQ(service.calls, calls);
        if (c.downloads) {
            EXPECT_EQ(path, m_folder + kSharedLibrariesDataFile);
            NXML saved;
            ASSERT_TRUE(saved.LoadFile(path, true));
            EXPECT_EQ(saved.GetRootName(), "ColorLibraries");
            NXML hash;
            // The hash file must load as XML with the root Hash, because the next sync reads it
            // back; text like "<Hash>7" counts as unreadable and causes another download.
            ASSERT_TRUE(hash.LoadFile(m_folder + kSharedLibrariesHashFile, true)) << HashFile();
            EXPECT_EQ(hash.GetRootName(), "Hash");
            EXPECT_EQ(hash.GetRootValue(), "7");
            EXPECT_EQ(reports.back(), "0 https://studio/api/DownloadColorLibrary?d=design");
        } else {
            // An empty path tells the caller there is no new data file, both when nothing has
            // changed and when the hash call failed.
            EXPECT_EQ(path, "");
            EXPECT_FALSE(fs::exists(m_folder + kSharedLibrariesDataFile));
        }
        if (c.check) {
            // The hash call is reported first and with its own code, success included: "0 ..." in
            // the plain cases and "28 ..." in the failing one.
            EXPECT_EQ(reports.front(),
                      std::to_string(c.hashStatus) +
                          " https://studio/api/DownloadColorLibrary?desiredContentType=hash&d=design");
        }
    }
}

// Own entries are moved down to close the places of removed shared ones: a at 1 and b at 3 among
// five become 0 and 1. The walk ends at the first missing index, so an own entry beyond a gap is
// dropped too.
TEST_F(SharedLibrarySyncTest, OwnLibrariesStayFromIndexZeroAndSharedOnesGo)
{
    struct Case
    {
        const char* what;
        std::map<int32_t, Entry> before;
        std::map<int32_t, Entry> after;
    };
    const Entry a{"/libs/a.vdb", "/lyt/a.lyt", "N"}, b{"/libs/b.vdb", "", "N"}, s{"/shared/s.vdb", "", "Y"};
    std::map<int32_t, Entry> many;
    // Twenty-two own entries, 0 to 21, are two more than are kept; 20 and 21 must be gone
    // afterwards.
    for (int32_t n = 0; n < 22; ++n)
        many[n] = {"/libs/" + std::to_string(n) + ".vdb", "", "N"};
    std::map<int32_t, Entry> first20;
    for (int32_t n = 0; n < 20; ++n)
        first20[n] = many[n];
    const Case cases[] = {
        {"two own and three shared", {{0, s}, {1, a}, {2, s}, {3, b}, {4, s}}, {{0, a}, {1, b}}},
        {"a gap: entries past it are not looked at", {{0, a}, {1, b}, {3, a}}, {{0, a}, {1, b}}},
        {"only shared ones", {{0, s}, {1, s}}, {}},
        {"entries from 20 on are lost", many, first20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The three keys are removed whole before each case, because entries left from a longer
        // case would fill the gap that the second case depends on.
        P::Remove("ColorLib.Library.FilePath");
        P::Remove("ColorLib.Library.LayoutPath");
        P::Remove("ColorLib.Library.SharedFlag");
        for (const auto& [n, e] : c.before)
            PutEntry(n, e);
        FakeService service;
        EXPECT_EQ(SyncSharedColorLibraries(m_settings, service, false), m_folder + kSharedLibrariesDataFile);
        // The reply names a library, yet the entries equal the kept ones exactly: the sync itself
        // adds no entry for what it downloaded.
        EXPECT_EQ(Entries(), c.after);
    }
}

// The reply has to be accepted before anything is removed, so the files, the stored hash and the
// shared entries all survive a failure. Had the hash become 7 here, the next check would find it
// equal and skip the download.
TEST_F(SharedLibrarySyncTest, AFailedOrUnexpectedDownloadChangesNothing)
{
    struct Case
    {
        const char* what;
        int32_t status;
        const char* reply;
        int32_t reported;
    };
    // The service's codes are reported unchanged. The last case transfers without error but has
    // the wrong root element, so its code comes from the sync.
    const Case cases[] = {
        {"a transfer error", 28, "", 28},
        {"the service's error message", -3603, "", -3603},
        {"a reply of another kind", 0, "<Rodovarerov/>", kSharedLibrariesUnexpectedReply},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        PutHashFile("<Hash>6</Hash>");
        std::ofstream(m_folder + "kept.vdb") << "library";
        PutEntry(0, {"/shared/s.vdb", "", "Y"});
        FakeService service;
        service.downloadStatus = c.status;
        service.replyText = c.reply;
        EXPECT_EQ(SyncSharedColorLibraries(m_settings, service, false), "");
        EXPECT_EQ(colorationstest::ReadTextFile(m_folder + "kept.vdb"), "library");
        EXPECT_EQ(HashFile(), "<Hash>6</Hash>");
        EXPECT_EQ(Entries().at(0).file, "/shared/s.vdb");
        // Comparing the whole list also shows that a failure is reported once, with no success
        // report beside it.
        EXPECT_EQ(reports, (std::vector<std::string>{std::to_string(c.reported) +
                                                     " https://studio/api/DownloadColorLibrary?d=design"}));
    }
}

TEST_F(SharedLibrarySyncTest, ADataFileThatCannotBeSavedGivesNoPath)
{
    // The folder's parent is missing: emptied, the folder cannot be made again, and the
    // reply cannot be saved.
    m_settings.folder = Path("home/Documents/Gone/SharedColorLibraries/");
    FakeService service;
    EXPECT_EQ(SyncSharedColorLibraries(m_settings, service, false), "");
    // The transfer itself succeeded with 0, but the single report carries the failed save.
    EXPECT_EQ(reports, (std::vector<std::string>{"-36 https://studio/api/DownloadColorLibrary?d=design"}));
}

TEST_F(SharedLibrarySyncTest, OnlyTheSharedFolderIsEverEmptied)
{
    const std::string outside = Path("outside/");
    fs::create_directories(outside);
    std::ofstream(outside + "precious.txt") << "keep";
    fs::create_directory_symlink(outside, Path("home/Documents/Corvana/Linked"));
    // Refused are an empty path, the root, an absolute folder elsewhere, a relative path, a link
    // inside the expected place that leads out of it, and a path with a step upwards. A comparison
    // of the path's beginning alone would let the last two through.
    for (const std::string& folder :
         {std::string(), std::string("/"), outside, std::string("relative/folder/"),
          Path("home/Documents/Corvana/Linked/"), Path("home/Documents/../outside/")}) {
        SCOPED_TRACE(folder);
        EXPECT_FALSE(IsSharedLibraryFolderSafe(folder));
        m_settings.folder = folder;
        FakeService service;
        EXPECT_EQ(SyncSharedColorLibraries(m_settings, service, true), "");
        // The folder is checked before the service is used, so a refused folder causes neither a
        // hash call nor a download.
        EXPECT_TRUE(service.calls.empty()) << "nothing is asked";
    }
    EXPECT_EQ(colorationstest::ReadTextFile(outside + "precious.txt"), "keep");

    // Folders and files inside the shared folder go; a link there is left, and what it
    // points to is never touched.
    EXPECT_TRUE(IsSharedLibraryFolderSafe(m_folder));
    // The nested folder shows that emptying goes down into subfolders, while the link beside it
    // must not be followed to the file outside.
    fs::create_directories(m_folder + "old/deeper");
    std::ofstream(m_folder + "old/deeper/a.vdb") << "old";
    fs::create_symlink(outside + "precious.txt", m_folder + "link.txt");
    m_settings.folder = m_folder;
    FakeService service;
    EXPECT_EQ(SyncSharedColorLibraries(m_settings, service, false), m_folder + kSharedLibrariesDataFile);
    EXPECT_FALSE(fs::exists(m_folder + "old"));
    EXPECT_EQ(colorationstest::ReadTextFile(outside + "precious.txt"), "keep");
}

} // namespace
