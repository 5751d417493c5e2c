// Channel look-ups, the Documents folders, and the marked panel list.
#include "libs/geometric/CDrapescopeData.h"
#include "plugins/drapescope/CDrapescopeDataMarked.h"
#include "plugins/drapescope/DrapescopeChannels.h"
#include "plugins/drapescope/DrapescopeModel.h"
#include "plugins/drapescope/tests/ChannelRecords.h"
#include "plugins/drapescope/tests/DrapescopeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

using namespace drapescope;

namespace {

// The name gets the three-byte UTF-8 mark in front, which is why the expected strings below begin
// with it.
PSChannelInfo Channel(const char* name, bool alpha)
{
    return MarkedChannel(name, alpha);
}

} // namespace

// With the alpha flag set, the number counts alpha channels only: 0 is "Sombra", though it is
// channel 3 of the list. The search by name works the other way and gives the place in the whole
// list.
TEST(DrapescopeChannels, NamesByPositionAndByName)
{
    const std::vector<PSChannelInfo> channels = {Channel("Red", false), Channel("Green", false),
                                                 Channel("Blue", false), Channel("Sombra", true),
                                                 Channel("M\xC3\xA1scara", true)};
    // Starts with other text so that a call which leaves the buffer untouched is noticed.
    char buffer[64] = "old";
    EXPECT_TRUE(GetChannelName(0, true, channels, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "\xEF\xBB\xBFSombra");
    EXPECT_TRUE(GetChannelName(1, false, channels, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "\xEF\xBB\xBFGreen");
    EXPECT_TRUE(GetChannelName(1, true, channels, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "\xEF\xBB\xBFM\xC3\xA1scara");
    // No such channel, an empty list, a name that does not fit: false and empty.
    for (const auto& [n, alpha, size, list] :
         std::vector<std::tuple<int32_t, bool, int32_t, std::span<const PSChannelInfo>>>{
             {2, true, 64, channels},
             {5, false, 64, channels},
             {-1, false, 64, channels},
             {0, false, 64, {}},
             {2, false, 7, channels}}) {
        // Put back for each case, because the call itself has to empty the buffer when it fails.
        std::strcpy(buffer, "old");
        EXPECT_FALSE(GetChannelName(n, alpha, list, buffer, size)) << n;
        EXPECT_STREQ(buffer, "");
    }
    std::strcpy(buffer, "old");
    // Three bytes of mark, four of "Blue" and the closing zero make exactly 8. With size 7, in the
    // table above, the call fails instead of cutting the name.
    EXPECT_TRUE(GetChannelName(2, false, channels, buffer, 8)); // 7 bytes fit in 8
    // The mark may be there or not in the name looked for, but upper and lower case must match. A
    // name that is not found, or an empty list, gives -1.
    EXPECT_EQ(FindChannelByName("Sombra", channels), 3);
    EXPECT_EQ(FindChannelByName("\xEF\xBB\xBFM\xC3\xA1scara", channels), 4);
    EXPECT_EQ(FindChannelByName("sombra", channels), -1);
    EXPECT_EQ(FindChannelByName("Nothing", channels), -1);
    EXPECT_EQ(FindChannelByName("Red", {}), -1);
}

TEST(DrapescopeFolders, SubfolderIsCreatedUnderDocuments)
{
    // The process number in the name keeps test runs going on at the same time out of each other's
    // folders.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("drapescope-home-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    // The value is copied into a string because setenv may make the pointer from getenv invalid.
    // Afterwards the pointer is only compared with null, to tell an unset variable from an empty
    // one.
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    // Redirected along with HOME, since under the XDG rules the settings in this folder can name
    // another Documents folder.
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = oldConfig ? oldConfig : "";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);

    // Neither the Documents folder nor ours exists yet.
    const std::string documents = (home / "Documents").string();
    // Without the create flag the path is still composed, closing slash included, but nothing is
    // made on disk.
    EXPECT_EQ(DocumentsSubfolderPath("Cv Drapescope", "Autosave", false),
              (std::filesystem::path(documents) / "Cv Drapescope" / "Autosave").string() + "/");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(documents) / "Cv Drapescope"));
    // Has to create the missing levels above the subfolder as well. The repeated call below finds
    // them there and must give the same path.
    const std::string path = DocumentsSubfolderPath("Cv Drapescope", "Autosave", true);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(DocumentsSubfolderPath("Cv Drapescope", "Autosave", true), path);
    // A name has to be a single plain folder name. "..", one with a slash and an empty one give an
    // empty path, even when creating is asked for.
    EXPECT_EQ(DocumentsFolderPath("..", true), "");
    EXPECT_EQ(DocumentsSubfolderPath("Cv Drapescope", "a/b", true), "");
    EXPECT_EQ(DocumentsFolderPath("", false), "");

    // A variable that was not set before is removed again, not set to an empty string.
    const auto restore = [](const char* name, const char* old, const std::string& saved) {
        if (old)
            ::setenv(name, saved.c_str(), 1);
        else
            ::unsetenv(name);
    };
    // The environment belongs to the whole process, so tests that run later would otherwise look
    // for their files in the folder removed below.
    restore("HOME", oldHome, savedHome);
    restore("XDG_CONFIG_HOME", oldConfig, savedConfig);
    std::filesystem::remove_all(home);
}

TEST(DrapescopeMarked, SelectionAndUndoOfSelectedPanels)
{
    CNewDataController controller;
    CDrapescopeData model(&controller, 100, 100, 72.0);
    // The brightness doubles as the panel's number, 0, 1 or 2, so the checks after the undo can
    // tell whose value came back.
    for (int i = 0; i < 3; ++i)
        model.AddPanel(nullptr)->SetBrightness(int16_t(i));
    CDrapescopeDataMarked marked(&model);
    EXPECT_EQ(marked.Mark(1, 1), 1);
    EXPECT_TRUE(marked.IsMarked(1, 1));
    EXPECT_FALSE(marked.IsMarked(0, 1));
    EXPECT_FALSE(marked.IsMarked(7, 1));
    // The results count entries whose state changed. Panel 1 is marked already, so marking the
    // three gives 2 and unmarking them gives 3.
    EXPECT_EQ(marked.Mark(CContainerMarked::kAllEntries, 1), 2);
    EXPECT_EQ(marked.Unmark(CContainerMarked::kAllEntries, 1), 3);
    marked.Mark(0, 1);
    marked.Mark(2, 1);

    // Saves a state for the marked panels 0 and 2 only. Here 0 means success, not a number of
    // panels.
    EXPECT_EQ(marked.SaveUndoStates(), 0);
    // The unmarked panel is changed too. It has to keep 50 through the undo, while the other two
    // go back to 0 and 2.
    for (int i = 0; i < 3; ++i)
        model.GetPanel(i)->SetBrightness(50);
    EXPECT_EQ(marked.UndoSelected(), 0);
    EXPECT_EQ(model.GetPanel(0)->GetBrightness(), 0);
    EXPECT_EQ(model.GetPanel(1)->GetBrightness(), 50);
    EXPECT_EQ(model.GetPanel(2)->GetBrightness(), 2);
    EXPECT_EQ(marked.RedoSelected(), 0);
    EXPECT_EQ(model.GetPanel(2)->GetBrightness(), 50);
    EXPECT_EQ(marked.RedoSelected(), 1); // nothing left to redo

    EXPECT_EQ(marked.SaveUndoStates(), 0);
    model.GetPanel(0)->SetBrightness(9);
    // Gives up the saved states but not the edit: the brightness stays at 9.
    marked.DropUndoStates();
    EXPECT_EQ(model.GetPanel(0)->GetBrightness(), 9);

    // A null model is allowed. Saving reports success as there is nothing to save, undo and redo
    // report 1, and marking changes no entry.
    CDrapescopeDataMarked none(nullptr);
    EXPECT_EQ(none.SaveUndoStates(), 0);
    EXPECT_EQ(none.UndoSelected(), 1);
    EXPECT_EQ(none.RedoSelected(), 1);
    EXPECT_FALSE(none.IsMarked(0, 1));
    EXPECT_EQ(none.Mark(0, 1), 0);
}
