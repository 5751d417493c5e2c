// Finding the separation engine: only the given folder is looked in, and anything but
// a provider of this version there gives no table and a reason.
#include "platform/colorengine/ProviderLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace tvrk::colorengine {
namespace {

// Gives a test a new, empty folder, so nothing installed on the machine can be found in place of
// what the test puts there.
class ProviderFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "provider-XXXXXX").string();
        // mkdtemp fills in the X's inside the string's own buffer, so pattern holds the real name
        // afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string m_folder;
};

TEST_F(ProviderFolder, AnEmptyFolderHasNoEngine)
{
    std::string reason;
    EXPECT_EQ(ProviderLoader::Load(m_folder, reason), nullptr);
    EXPECT_NE(reason.find(m_folder + "/" CHROMUX_PROVIDER_FILE), std::string::npos) << reason;
    EXPECT_NE(reason.find("cannot load"), std::string::npos) << reason;
    // Emptied so that the next check cannot pass on the text of the first call.
    reason.clear();
    EXPECT_EQ(ProviderLoader::Load("", reason), nullptr);
    EXPECT_NE(reason.find("unknown"), std::string::npos) << reason;
}

TEST_F(ProviderFolder, AFileThatIsNoLibraryIsRefused)
{
    // The temporary stream closes at the end of this statement, so Load sees the complete file.
    std::ofstream(m_folder + "/" CHROMUX_PROVIDER_FILE) << "not a library";
    std::string reason;
    EXPECT_EQ(ProviderLoader::Load(m_folder, reason), nullptr);
    EXPECT_NE(reason.find("cannot load"), std::string::npos) << reason;
}

// Needs no fixture: the folder is fixed by the OTHER_PROVIDER_FOLDER macro.
TEST(ProviderLoader, AnotherVersionIsRefused)
{
    std::string reason;
    EXPECT_EQ(ProviderLoader::Load(OTHER_PROVIDER_FOLDER, reason), nullptr);
    EXPECT_NE(reason.find("another version"), std::string::npos) << reason;
}

} // namespace
} // namespace tvrk::colorengine
