// Saving one coloration into a storage folder: the file it lands in, names that would
// leave the folder, the folder made when missing, the old file removed only as a regular
// file, and the formats that write nothing.
#include "plugins/colorations/core/ColorationFolderSave.h"

#include "libs/color/NColoration.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder, a coloration named "Verano" and a holder that
// SaveColorationToFolder uses to write it. The saves go into subfolders that do not exist at
// first, and the results are judged by the return code, by the files then found on disk and by
// their contents. The holder is used again for save after save, so what one save leaves in it
// would show in the next.
class ColorationFolderSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tvrk-folder-save-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_coloration.SetString("Name", NString("Verano"));
    }
    void TearDown() override
    {
        // The overload with an error code does not throw when the removal fails, so cleaning up
        // cannot hide a test's own result.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string m_dir;
    NColoration m_coloration{0, nullptr};
    NColorations m_holder;
};

TEST_F(ColorationFolderSave, NamesStayInTheirFolder)
{
    const struct
    {
        const char* name;
        // A separator or a question mark becomes an underscore and the name is still used; an
        // empty name, "." and ".." are refused outright.
        const char* file; // null: refused
    } cases[] = {
        {"Verano", "Verano.XCM"}, {"Verano 2", "Verano 2.XCM"},
        {"../x", ".._x.XCM"},     {"a/b", "a_b.XCM"},
        {"what?", "what_.XCM"},   {"..", nullptr},
        {".", nullptr},           {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t result =
            SaveColorationToFolder(m_holder, m_dir + "/local", c.name, m_coloration, 1, "", 16);
        if (!c.file) {
            EXPECT_EQ(result, kSaveNameRefused);
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(fs::is_regular_file(fs::path(m_dir) / "local" / c.file));
        // Still 1 after several saves with the same holder: a save replaces the copy of the one
        // before and does not add to it.
        EXPECT_EQ(m_holder.GetColorationCount(), 1u) << "the holder keeps the copy alone";
    }
    // Nothing but the folder's own files was made.
    for (const auto& entry : fs::recursive_directory_iterator(m_dir))
        EXPECT_TRUE(entry.path().parent_path() == fs::path(m_dir) ||
                    entry.path().parent_path() == fs::path(m_dir) / "local")
            << entry.path();
    EXPECT_NE(Read(fs::path(m_dir) / "local" / "Verano.XCM").find("Verano"), std::string::npos);
}

TEST_F(ColorationFolderSave, OldFilesFormatsAndFolders)
{
    const fs::path folder = fs::path(m_dir) / "remote" / "deep";
    fs::create_directories(m_dir + "/elsewhere");
    const std::string kept = m_dir + "/elsewhere/keep.XCM";
    std::ofstream(kept) << "keep";
    const std::string old = m_dir + "/old.XCM";
    std::ofstream(old) << "old";
    // The link ends in the same extension as a real old file and points at one, so only its being
    // a link sets it apart.
    fs::create_symlink(kept, m_dir + "/link.XCM");

    // The 0 passed here and the 1 passed below both write the .XCM file; the 2 further down
    // returns 0 as well but leaves no file.
    EXPECT_EQ(SaveColorationToFolder(m_holder, folder.string(), "Verano", m_coloration, 0, old, 16), 0);
    EXPECT_TRUE(fs::exists(folder / "Verano.XCM")) << "the folder is made with its parents";
    EXPECT_FALSE(fs::exists(old));
    EXPECT_EQ(
        SaveColorationToFolder(m_holder, folder.string(), "Otro", m_coloration, 1, m_dir + "/link.XCM", 16),
        0);
    EXPECT_EQ(Read(kept), "keep") << "a link is not followed";
    EXPECT_EQ(SaveColorationToFolder(m_holder, folder.string(), "Binario", m_coloration, 2, "", 16), 0);
    EXPECT_FALSE(fs::exists(folder / "Binario.XCM")) << "other formats write nothing";
    // A folder that cannot be made: a file stands where it would be.
    std::ofstream(m_dir + "/blocked") << "x";
    // No directory can be made beneath a regular file, so the save stops with the folder's code.
    // An empty folder path gives the same code.
    EXPECT_EQ(SaveColorationToFolder(m_holder, m_dir + "/blocked/sub", "Verano", m_coloration, 1, "", 16),
              kSaveFolderMissing);
    EXPECT_EQ(SaveColorationToFolder(m_holder, "", "Verano", m_coloration, 1, "", 16), kSaveFolderMissing);
}

} // namespace
