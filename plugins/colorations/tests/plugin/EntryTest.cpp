// The plug-in as the host sees it: its listing, a run of the command that changes and
// records nothing, the files of "Reload" and "Unload", and a module without its dialog
// resource refusing "Reload".
#include "framework/cms/CStPrefFileXML.h"
#include "platform/host/doc/Document.h"
#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using colorationstest::ColorationsHost;
using colorationstest::MakerFolder;
using colorationstest::ReadFile;
using tvrk::host::Document;
namespace fs = std::filesystem;

// Both files are looked for in the maker folder, and the names differ in their first word alone.
const std::string kPreferences = "Cv Rodovarerov.xprf";
const std::string kLegacyPreferences = "jov Rodovarerov.xprf";

// The maker folder is removed before each test, so a test starts without preferences or a profile
// list unless it writes them itself.
class ColorationsEntry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::error_code ec;
        // With the error code overload a folder that does not exist yet, or one that cannot be
        // removed, does not throw out of the set-up.
        fs::remove_all(MakerFolder(), ec);
    }
    // Some tests stop the host themselves to look at the files it leaves, so Stop has to bear a
    // second call here.
    void TearDown() override { m_host.Stop(); }
    ColorationsHost m_host;
};

TEST_F(ColorationsEntry, ListedWithItsPropertyList)
{
    ASSERT_NO_FATAL_FAILURE(m_host.Start());
    const auto& info = m_host.Module()->Info();
    EXPECT_TRUE(m_host.Module()->IsAutomation());
    EXPECT_EQ(info.name, "Cv Rodovarerov...");
    EXPECT_EQ(info.category, "Tvrk Coloration");
    EXPECT_EQ(info.eventClass, FourCC("Tvrk"));
    EXPECT_EQ(info.eventId, FourCC("Rdvr"));
    EXPECT_EQ(info.uniqueString, "Tvrk Cv Rodovarerov");
    EXPECT_TRUE(m_host.Host().PluginMessages().empty());
}

TEST_F(ColorationsEntry, ARunRecordsNothingAndKeepsTheImage)
{
    ASSERT_NO_FATAL_FAILURE(m_host.Start());
    for (const int16_t mode : {Document::kRGB, Document::kCMYK, Document::kLab, Document::kGrayscale}) {
        SCOPED_TRACE(mode);
        const int32_t id = m_host.Host().NewDocument(mode, 8, 8, 8, 72.0, "motif.psd");
        // This is a copy by value. The run works on the host's own document, so a reference would
        // show the same state before and after.
        const Document before = *m_host.Host().FindDocument(id)->doc;
        const auto played = m_host.Play(0);
        EXPECT_EQ(played.result, 0);
        EXPECT_TRUE(!played.answer || played.answer->GetCount() == 0) << "the command records no parameters";
        const Document& after = *m_host.Host().FindDocument(id)->doc;
        EXPECT_EQ(after.Channels().size(), before.Channels().size());
        // A count of exactly one fails both when a resource was not written and when a second one
        // was put beside the first.
        EXPECT_EQ(after.Mode(), before.Mode());
        // What a run writes back: the (empty) set, the information data and the rectangle.
        for (const uint32_t type : {FourCC("XCM "), FourCC("IDuD"), FourCC("cocf")})
            EXPECT_EQ(after.Resources().Count(type), 1) << type;
        m_host.Host().CloseDocument(id);
    }
    // The alerts are taken once after the loop, so an alert from any of the four modes fails the
    // test.
    EXPECT_EQ(m_host.TakeAlerts(), "");
}

TEST_F(ColorationsEntry, FirstStartWithoutPreferencesWritesTheProfileListWhereItIsRead)
{
    ASSERT_NO_FATAL_FAILURE(m_host.Start());
    m_host.Host().NewDocument(Document::kRGB, 8, 8, 8, 72.0, "first.psd");
    EXPECT_EQ(m_host.Play(0).result, 0) << "\"Reload\" comes with the first command";
    EXPECT_TRUE(fs::exists(MakerFolder() + "/TvrkProfiles_8.5.xml"))
        << "a missing list is written at start-up";
    m_host.Stop();
    EXPECT_FALSE(fs::exists(MakerFolder() + "/" + kLegacyPreferences));
    // The list goes back where start-up reads it, not into a folder named after the product.
    EXPECT_TRUE(fs::exists(MakerFolder() + "/TvrkProfiles_8.5.xml"));
    EXPECT_FALSE(fs::exists(colorationstest::ConfigHome() + "/Cv Rodovarerov"));
    // No file or folder name carries the text's encoding mark.
    for (const auto& entry : fs::recursive_directory_iterator(colorationstest::ConfigHome()))
        EXPECT_EQ(entry.path().filename().string().find("\xEF\xBB\xBF"), std::string::npos) << entry.path();
}

// The first start finds the legacy file alone and copies its 15. Before the second start the
// legacy value becomes 17, which must not reach the current file because that file now exists.
TEST_F(ColorationsEntry, OnlyTheLegacyPreferencesAreCopiedOnce)
{
    // The set-up has removed the folder, so it must be made before a preference file can be
    // written into it.
    fs::create_directories(MakerFolder());
    {
        // PrefSetULong names no file and relies on the preference file opened here. The inner
        // block ends that object's life before the host starts and looks for the file.
        CStPrefFileXML legacy(NPath(MakerFolder() + "/" + kLegacyPreferences));
        PrefSetULong("Rodovarerov.Test.Value", 15);
    }
    ASSERT_NO_FATAL_FAILURE(m_host.Start());
    m_host.Host().NewDocument(Document::kRGB, 8, 8, 8, 72.0, "legacy.psd");
    EXPECT_EQ(m_host.Play(0).result, 0);
    m_host.Stop();
    ASSERT_TRUE(fs::exists(MakerFolder() + "/" + kPreferences));
    EXPECT_NE(ReadFile(MakerFolder() + "/" + kPreferences).find("15"), std::string::npos);
    EXPECT_TRUE(fs::exists(MakerFolder() + "/" + kLegacyPreferences)) << "the legacy file stays";

    {
        CStPrefFileXML legacy(NPath(MakerFolder() + "/" + kLegacyPreferences));
        PrefSetULong("Rodovarerov.Test.Value", 17);
    }
    ASSERT_NO_FATAL_FAILURE(m_host.Start());
    m_host.Host().NewDocument(Document::kRGB, 8, 8, 8, 72.0, "legacy.psd");
    EXPECT_EQ(m_host.Play(0).result, 0);
    m_host.Stop();
    // The search goes over the raw text, so a 17 anywhere in the current file would count as a
    // second copy.
    EXPECT_EQ(ReadFile(MakerFolder() + "/" + kPreferences).find("17"), std::string::npos);
}

TEST_F(ColorationsEntry, AModuleWithoutItsDialogResourceFailsReload)
{
    // Starting this module must succeed. The refusal is expected later, from the first Play, which
    // is where "Reload" comes.
    ASSERT_NO_FATAL_FAILURE(m_host.Start(COLORATIONS_NOUI_MODULE, "Tvrk Cv Rodovarerov without dialogs"));
    m_host.Host().NewDocument(Document::kRGB, 8, 8, 8, 72.0, "noui.psd");
    // The resource's load result is the selector's, and the command does not run.
    EXPECT_EQ(m_host.Play(0).result, -2);
}

} // namespace
