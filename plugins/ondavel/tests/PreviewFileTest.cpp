// Where repeat previews go: this user's private folder, names taken exclusively, planted
// names and folders refused, the picture written whole.
#include "plugins/ondavel/PreviewFile.h"

#include "platform/base/AtomicFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The private folder is settled at the process's first use: the test program takes a
// temporary base of its own for TMPDIR once, before that, and removes it at exit.
struct TestBase
{
    TestBase()
    {
        std::string pattern = (fs::temp_directory_path() / "preview-file-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
            setenv("TMPDIR", path.c_str(), 1);
        }
    }
    ~TestBase()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

const fs::path& Base()
{
    static TestBase base;
    return base.path;
}

class PreviewFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(Base().empty()); }
    // Each test leaves the preview folder as it found it or absent.
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(fs::path(m_folder), ignored);
    }

    std::string m_folder;
    const fs::path& m_base = Base();
};

TEST(PreviewStampTest, HundredNanosecondsSinceTheGregorianReform)
{
    using std::chrono::system_clock;
    EXPECT_EQ(RepeatPreviewStamp(system_clock::time_point{}), 122192928000000000ull);
    EXPECT_EQ(RepeatPreviewStamp(system_clock::time_point{std::chrono::seconds(1)}), 122192928010000000ull);
}

TEST_F(PreviewFileTest, NamesAreTakenExclusivelyInAPrivateFolder)
{
    const std::string first = ReserveRepeatPreviewFile(42);
    const std::string second = ReserveRepeatPreviewFile(42);
    EXPECT_EQ(fs::path(first).filename(), "jovRepeatPreview_42.png");
    EXPECT_EQ(fs::path(second).filename(), "jovRepeatPreview_42-2.png");
    const fs::path folder = fs::path(first).parent_path();
    m_folder = folder.string();
    EXPECT_EQ(folder.filename(), "Cv Ondavel");
    EXPECT_EQ(folder.parent_path().filename(), "Corvana");
    struct stat info
    {
    };
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::is_regular_file(first));

    // A name planted as a link is passed over and its target left alone.
    const fs::path target = m_base / "target";
    std::ofstream(target) << "kept";
    fs::create_symlink(target, folder / "jovRepeatPreview_7.png");
    const std::string planted = ReserveRepeatPreviewFile(7);
    EXPECT_EQ(fs::path(planted).filename(), "jovRepeatPreview_7-2.png");
    std::ifstream in(target);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "kept");

    // The picture replaces the reserved empty file whole.
    WriteRepeatPreviewFile(first, {0x89, 'P', 'N', 'G'});
    EXPECT_EQ(tvrk::base::AtomicFile::ReadAll(first), (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
}

TEST_F(PreviewFileTest, APlantedOrOpenFolderIsRefused)
{
    const std::string folder = RepeatPreviewFolder();
    m_folder = folder;
    fs::remove(folder);
    const fs::path elsewhere = m_base / "elsewhere";
    fs::create_directory(elsewhere);
    fs::create_symlink(elsewhere, folder);
    EXPECT_THROW(ReserveRepeatPreviewFile(1), std::system_error);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    fs::remove(folder);
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::others_write, fs::perm_options::add);
    EXPECT_THROW(ReserveRepeatPreviewFile(1), std::system_error);
}

} // namespace
