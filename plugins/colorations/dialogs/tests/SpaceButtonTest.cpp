// The colour mode button of a library view over real library files: the checks and the
// enabled entries it shows for the library's fields, ink set and lock, and the requests
// it sends after its question.
#include "plugins/colorations/dialogs/ColorLibrarySpaceBtnPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/utilities/CBroadcaster.h"
#include "platform/base/Utf.h"
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBFields.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace panetest;

namespace {

using B = ColorLibrarySpaceBtnPane;

// Both lists hold positions in the ADM list. Separators are skipped but still counted, so the
// numbers can be compared directly with the positions the tests expect.
struct MenuState
{
    std::vector<int32_t> checked;
    std::vector<int32_t> enabled; // of the entries that are not separators
};

class SpaceButton : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tvrk-spacebutton-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        // The global folder points at a member of this fixture. It is set before the button is
        // built and cleared in TearDown, before that member is destroyed.
        NInkSchemeFolder::SetGlobal(&schemes);
        pane = std::make_unique<B>(dialog->Item(kMenuButtonID), 31, 32, 33);
        pane->AddListener(&heard);
        pane->Init();
    }
    void TearDown() override
    {
        // The order matters: the button was handed the raw records pointer, so it goes before the
        // records, and the records go before the database they were built on.
        pane.reset();
        records.reset();
        // The ink set test hangs a record made with new on the database, and it has to be fetched
        // and deleted while the database is still there. Tests that close their library themselves
        // arrive here with a null db.
        if (db)
            delete VDBGetForeignPluginObject(db);
        table.reset();
        db.reset();
        NInkSchemeFolder::SetGlobal(nullptr);
        std::filesystem::remove_all(folder);
        DialogTest::TearDown();
    }

    // A library of the fields, told to the button with 17435.
    void Open(const std::vector<int32_t>& types, const char* password = nullptr)
    {
        // The path is the same for each call, so a test that opens several libraries must first
        // release records, table and db and delete the file, as the loops below do.
        db = fbl::CreateDatabase(1, false);
        db->put_Location(fbl::CreateDiskLocation(tvrk::base::Utf::Utf8ToUtf16(folder + "/library.vdb")));
        db->Create();
        table = db->CreateTable(fbl::String("VDBMS ColorLib"), 0, 0, 1);
        VDBInitDescriptorRecord(db);
        // Numbers the field names from the second one on, which keeps them distinct: types {100,
        // 107} give "Color" and "Gradient2", because n is already 2 when it is appended.
        int n = 0;
        for (int32_t type : types)
            VDBCreateField(table,
                           (std::string(GradientTypeSpaceIndex(type) >= 0 ? "Gradient" : "Color") +
                            (n++ > 0 ? std::to_string(n) : std::string()))
                               .c_str(),
                           type, fbl::fNullable, 0);
        VDBCreateField(table, "Name", 19, 0, 64);
        VDBEnsureSystemFields(table);
        if (password)
            VDBSetPassword(db, password);
        // The fixture keeps ownership and the button gets a plain pointer, so the records must
        // live as long as the button may use them.
        records = std::make_unique<CVDBMarked>(db);
        pane->ListenToMessage(kLibraryChangedMessage, records.get());
    }

    // Reads the marks back from the ADM list and not from the button's own fields, so the tests
    // compare what the user would see.
    MenuState State()
    {
        jovADMListSuite lists;
        jovADMEntrySuite entries;
        jovADMList* list = sADMItem.GetList(pane->GetItem());
        MenuState state;
        for (int32_t i = 0; i < lists.NumberOfEntries(list); ++i) {
            jovADMEntry* entry = lists.IndexEntry(list, i);
            if (entries.IsSeparator(entry))
                continue;
            if (entries.IsChecked(entry))
                state.checked.push_back(i);
            if (entries.IsEnabled(entry))
                state.enabled.push_back(i);
        }
        return state;
    }

    std::string folder;
    NInkSchemeFolder schemes;
    std::unique_ptr<B> pane;
    Recorder heard;
    fbl::smart_ptr<fbl::I_Database> db;
    fbl::smart_ptr<fbl::I_Table> table;
    std::unique_ptr<CVDBMarked> records;
};

// The two structure entries, 9 and 10, are left out because they depend on the fields: 9 is
// enabled for colours alone, 10 for gradients alone, and neither when the library has both.
const std::vector<int32_t> kAllButStructure = {0, 1, 2, 3, 4, 6, 7, 12, 13};

// Takes its list by value, so the shared constant stays as it is. Sorting is needed because
// State() collects positions in rising order and the vectors are compared in order: adding 9 gives
// 0, 1, 2, 3, 4, 6, 7, 9, 12, 13.
std::vector<int32_t> With(std::vector<int32_t> entries, int32_t extra)
{
    entries.push_back(extra);
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST_F(SpaceButton, TheMenuShowsTheModeDepthAndStructureOfTheLibrary)
{
    // Each case expects two checks, one for the mode and one for the depth: type 131 checks entry
    // 2 for Lab and entry 7 for 32 bits. There is no entry for 16 bits, so type 114 falls to entry
    // 6.
    struct Case
    {
        const char* what;
        std::vector<int32_t> fields;
        std::vector<int32_t> checked;
        std::vector<int32_t> enabled;
    } cases[] = {
        {"RGB 8-bit colours", {100}, {0, 6}, With(kAllButStructure, 9)},
        {"CMYK gradients", {109}, {1, 6}, With(kAllButStructure, 10)},
        {"Lab 32-bit colours", {131}, {2, 7}, With(kAllButStructure, 9)},
        {"16 bits checks the 8-bit entry", {114}, {0, 6}, With(kAllButStructure, 9)},
        {"colours and gradients", {100, 107}, {0, 6}, kAllButStructure},
    };
    for (const Case& c : cases) {
        Open(c.fields);
        const MenuState state = State();
        EXPECT_EQ(state.checked, c.checked) << c.what;
        EXPECT_EQ(state.enabled, c.enabled) << c.what;
        EXPECT_TRUE(sADMItem.IsEnabled(pane->GetItem())) << c.what;
        // Released from the dependent object down to the database, then the file is deleted so
        // that the next case can create it under the same name.
        records.reset();
        table.reset();
        db.reset();
        std::filesystem::remove_all(folder + "/library.vdb");
    }
    // Without a library the button itself is disabled, unlike with a locked library, where only
    // its entries are.
    pane->ListenToMessage(kLibraryChangedMessage, nullptr);
    EXPECT_FALSE(sADMItem.IsEnabled(pane->GetItem())) << "no library";
}

TEST_F(SpaceButton, AnActiveInkSetOfTheModeChecksItsSpotEntry)
{
    const std::string text =
        "<PrintScheme Name=\"Studio CMYK\"><Chromux InputColorspace=\"CMYK\"/><InkSet "
        "NumChannels=\"1\"><Ink Id=\"1\" LongName=\"Black\" ShortName=\"K\" RGB=\"0,0,0\" "
        "ChromuxPosition=\"0\"/></InkSet></PrintScheme>";
    schemes.Add(new NInkScheme(text.c_str(), static_cast<int>(text.size()), nullptr, 0));
    Open({102});
    // Handed to the database as its foreign object; TearDown deletes it from there.
    auto* record = new CVDBColorManagementInfo(nullptr, nullptr, 0);
    VDBSetForeignPluginObject(db, record);
    // This name has to equal the Name attribute of the scheme added above, since the name is what
    // ties the library to its ink set.
    record->SetRipSettingsName("Studio CMYK");
    record->SetRipSettingsEnable(0);
    pane->ListenToMessage(kLibraryChangedMessage, records.get());
    EXPECT_EQ(State().checked, (std::vector<int32_t>{1, 6})) << "an ink set that is off";
    record->SetRipSettingsEnable(1);
    // The record was changed directly, so the library is announced again before the menu is read.
    // The mode check then moves from entry 1 to entry 4, while the depth check stays on 6.
    pane->ListenToMessage(kLibraryChangedMessage, records.get());
    EXPECT_EQ(State().checked, (std::vector<int32_t>{4, 6}));
    EXPECT_EQ(pane->CurrentModeCode(), 0x4002);
}

TEST_F(SpaceButton, ALockedLibraryDisablesEveryEntry)
{
    Open({100}, "secret");
    EXPECT_EQ(State().enabled, std::vector<int32_t>{});
    EXPECT_TRUE(sADMItem.IsEnabled(pane->GetItem())) << "the button itself still opens";
}

TEST_F(SpaceButton, ChoicesAskAndSendTheirRequests)
{
    // For a profile conversion the sent value holds the target mode in its high half and the
    // present one in its low half: 0x00030000 goes from RGB (0) to Lab (3), and 0x40020002 from
    // CMYK (2) to CMYK with spot colours (0x4002). Assign sends just the present mode, 3 for Lab.
    struct Case
    {
        const char* what;
        std::vector<int32_t> fields;
        int32_t entry;
        int answer;
        int questions;
        std::vector<std::pair<int32_t, int32_t>> sent;
        // The checks right after the choice, with no new library message. A mode check stays where
        // it was even when confirmed, but the depth check moves at once, from 6 to 7 in the 32-bit
        // case.
        std::vector<int32_t> checked;
    } cases[] = {
        {"Lab confirmed", {100}, B::kLab, wxID_OK, 1, {{kLibraryConvertProfile, 0x00030000}}, {0, 6}},
        {"Lab declined", {100}, B::kLab, wxID_CANCEL, 1, {}, {0, 6}},
        {"the checked mode asks nothing", {100}, B::kRGB, wxID_OK, 0, {}, {0, 6}},
        {"CMYK plus spot colours from CMYK",
         {102},
         B::kCMYKInkset,
         wxID_OK,
         1,
         {{kLibraryConvertProfile, 0x40020002}},
         {1, 6}},
        {"32 bits", {100}, B::kDepth32, wxID_OK, 1, {{kLibraryChangeBitDepth, 32}}, {0, 7}},
        {"the checked depth asks nothing", {100}, B::kDepth8, wxID_OK, 0, {}, {0, 6}},
        {"colours to gradients",
         {100},
         B::kColorsToGradients,
         wxID_OK,
         1,
         {{kLibraryColorsToGradients, -1}},
         {0, 6}},
        {"gradients to colours",
         {121},
         B::kGradientsToColors,
         wxID_OK,
         1,
         {{kLibraryGradientsToColors, -1}},
         {0, 6}},
        {"assign", {103}, B::kAssign, wxID_OK, 0, {{kLibraryAssignProfile, 3}}, {2, 6}},
        {"convert in the same mode",
         {102},
         B::kConvert,
         wxID_OK,
         0,
         {{kLibraryConvertProfile, 0x00020002}},
         {1, 6}},
    };
    for (const Case& c : cases) {
        Open(c.fields);
        // Cleared after Open, so that the comparison covers just what this choice sends.
        heard.Clear();
        // Has to exist before the entry is chosen, since it answers the question and records its
        // text; a fresh one per case starts the count at zero.
        MessageBoxAnswers boxes;
        boxes.answer = c.answer;
        pane->Broadcast(c.entry);
        EXPECT_EQ(static_cast<int>(boxes.messages.size()), c.questions) << c.what;
        EXPECT_EQ(heard.heard, c.sent) << c.what;
        EXPECT_EQ(State().checked, c.checked)
            << c.what << ": the marks move only when the library comes back";
        records.reset();
        table.reset();
        db.reset();
        std::filesystem::remove_all(folder + "/library.vdb");
    }
}

TEST_F(SpaceButton, TheStructureEntriesSwapAfterAConversion)
{
    Open({100});
    MessageBoxAnswers boxes;
    boxes.answer = wxID_OK;
    // No library message follows, so the button itself must switch its structure on sending the
    // request: entry 9 gives way to entry 10.
    pane->Broadcast(B::kColorsToGradients);
    EXPECT_EQ(pane->fieldStructure, 2);
    EXPECT_EQ(State().enabled, With(kAllButStructure, 10));
    // at() throws when no question was asked, which fails the test instead of reading past the
    // end.
    EXPECT_EQ(boxes.messages.at(0), "¿Desea cambiar la estructura de los colores de la librería?");
}

} // namespace
