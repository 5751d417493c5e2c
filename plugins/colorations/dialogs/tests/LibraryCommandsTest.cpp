// The swatch grid's colour commands on a real library file: the assign and convert
// dialogs answered as a user would, and what each command leaves in the library.
#include "plugins/colorations/dialogs/LibraryProfileCommands.h"

#include "framework/cms/CStProfileList.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "platform/base/Utf.h"
#include "plugins/colorations/dialogs/ColorLibraryAssingProfileDialog.h"
#include "plugins/colorations/dialogs/ColorLibraryConvertToProfileDialog.h"
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/VDBFields.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace panetest;

namespace {

// Gives each test a new library on disk with one table, whose Color field starts as type 100, and
// with no foreign plugin object attached. The commands then run against real storage, and their
// effect is read back through the VDB functions.
class LibraryCommands : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("colorations", COLORATIONS_XRC));
        // mkdtemp writes the generated name into this buffer, so it has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/tvrk-librarycommands-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        db = fbl::CreateDatabase(1, false);
        // The location is set before Create, which needs to know where the library goes.
        db->put_Location(fbl::CreateDiskLocation(tvrk::base::Utf::Utf8ToUtf16(folder + "/library.vdb")));
        db->Create();
        table = db->CreateTable(fbl::String("VDBMS ColorLib"), 0, 0, 1);
        VDBInitDescriptorRecord(db);
        VDBCreateField(table, "Color", 100, fbl::fNullable, 0);
        VDBEnsureSystemFields(table);
    }
    void TearDown() override
    {
        // The object is reached through the database, so it is deleted while the database is still
        // open. Where no command made one the pointer is null and delete does nothing. The table
        // reference is dropped next, ahead of closing the database.
        delete VDBGetForeignPluginObject(db);
        table.reset();
        VDBCloseDatabase(db);
        std::filesystem::remove_all(folder);
        DialogTest::TearDown();
    }
    // Looks the field up by name on each call, so the answer stays right even if a conversion has
    // replaced the field.
    int32_t ColourType() { return VDBGetFieldType(table, VDBFindFieldByName(table, "Color", false)); }
    std::string StoredProfileName()
    {
        char name[256] = {};
        int32_t length = 0;
        VDBGetProfileName(db, name, &length);
        const std::string text = name;
        // A leading UTF-8 byte order mark is dropped so that the stored name can be compared with
        // the plain name from the profile list.
        return text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
    }

    PrefsScope prefs{"library-commands"};
    CStProfileList lists{false};
    std::string folder;
    fbl::smart_ptr<fbl::I_Database> db;
    fbl::smart_ptr<fbl::I_Table> table;
};

TEST_F(LibraryCommands, AssignTakesTheChosenProfileAndCancelNothing)
{
    // The answer is set up before the command runs, because the command does not return until its
    // modal dialog has been closed.
    WhenModal([](wxDialog* d) { Click(d, ColorLibraryAssingProfileDialog::kCancel); });
    EXPECT_FALSE(RunLibraryAssignProfile(TestPlugin(), db, 0, nullptr));
    EXPECT_EQ(VDBGetForeignPluginObject(db), nullptr) << "nothing made";

    // Taking the last RGB profile needs a list that is not empty. The popup entry is then found by
    // its text, since its index there need not match the index in this list.
    const std::string chosen = CStProfileList::GetList(kProfileListRGB).back().m_name;
    WhenModal([&](wxDialog* d) {
        const PopupEntries profiles = ReadPopup(d, ColorLibraryAssingProfileDialog::kProfile);
        for (size_t i = 0; i < profiles.texts.size(); ++i)
            if (profiles.texts[i] == chosen)
                ChooseEntry(d, ColorLibraryAssingProfileDialog::kProfile, static_cast<int32_t>(i));
        Click(d, ColorLibraryAssingProfileDialog::kOk);
    });
    EXPECT_TRUE(RunLibraryAssignProfile(TestPlugin(), db, 0, nullptr));
    EXPECT_EQ(StoredProfileName(), chosen);
    // Assigning changes which profile the library names and leaves the colour field as it was,
    // unlike the convert command, which changes the field type.
    EXPECT_EQ(ColourType(), 100) << "no colour converted";
    ASSERT_NE(VDBGetForeignPluginObject(db), nullptr);
    EXPECT_EQ(VDBGetForeignPluginObject(db)->GetMode(), 0);

    // The dialog opens on the library's profile now.
    std::string active;
    WhenModal([&](wxDialog* d) {
        const PopupEntries profiles = ReadPopup(d, ColorLibraryAssingProfileDialog::kProfile);
        // The checked at() turns a negative active index into an exception instead of a read
        // outside the list.
        active = profiles.texts.at(size_t(profiles.active));
        Click(d, ColorLibraryAssingProfileDialog::kOk);
    });
    EXPECT_FALSE(RunLibraryAssignProfile(TestPlugin(), db, 0, nullptr)) << "Ok without a change is a cancel";
    EXPECT_EQ(active, chosen);
}

TEST_F(LibraryCommands, ConvertToProfileConvertsTheFieldsToTheChosenSpace)
{
    WhenModal([](wxDialog* d) { Click(d, ColorLibraryConvertToProfileDialog::kCancel); });
    // The high word, 2, is the requested space and the low word is 0. Space 2 shows as popup entry
    // 1 and ends as field type 102.
    EXPECT_FALSE(RunLibraryConvertToProfile(TestPlugin(), db, table, (2 << 16) | 0, nullptr));
    EXPECT_EQ(ColourType(), 100);

    // Starting at -1 tells a dialog that was not answered apart from one that opened on entry 0.
    int32_t shownSpace = -1;
    WhenModal([&](wxDialog* d) {
        shownSpace = ReadPopup(d, ColorLibraryConvertToProfileDialog::kDestinationSpace).active;
        Click(d, ColorLibraryConvertToProfileDialog::kOk);
    });
    EXPECT_TRUE(RunLibraryConvertToProfile(TestPlugin(), db, table, (2 << 16) | 0, nullptr));
    EXPECT_EQ(shownSpace, 1) << "the requested CMYK";
    EXPECT_EQ(ColourType(), 102);
    ASSERT_NE(VDBGetForeignPluginObject(db), nullptr);
    EXPECT_EQ(VDBGetForeignPluginObject(db)->GetMode(), 1) << "the default profile: the working profile";
}

TEST_F(LibraryCommands, SpaceDepthAndStructureCommands)
{
    // The low byte of 0x4002 is 2, a space code by itself, so the higher bit is what makes the
    // command refuse.
    EXPECT_FALSE(RunLibrarySpaceConversion(db, table, 0x4002)) << "an ink-set code converts nothing";
    EXPECT_EQ(ColourType(), 100);
    // The steps build on one another: space 3 turns type 100 into 103, and going to 32 bits then
    // turns 103 into 131. Reordering them changes the expected types.
    EXPECT_TRUE(RunLibrarySpaceConversion(db, table, 3));
    EXPECT_EQ(ColourType(), 103);
    EXPECT_FALSE(RunLibraryBitDepth(table, 8)) << "the library's own depth";
    EXPECT_TRUE(RunLibraryBitDepth(table, 32));
    EXPECT_EQ(ColourType(), 131);
    EXPECT_TRUE(RunLibraryFieldToggle(table, true));
    EXPECT_EQ(VDBGetFieldType(table, VDBFindFieldByName(table, "Gradient", false)), 138);
}

} // namespace
