// The separation editor's two previews on the items of the module's dialog 16000: the
// modes each preview starts in and keeps between runs, what the options menu tells the
// chain's stages, the simulation switch and its key, the display flag of the preview
// pane and the options button following the group.
#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListMenu.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMMenuEntry.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/utilities/CCommander.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/suites/HostSuites.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/KalidorPreferences.h"
#include "plugins/kalidor/SeparationPreviewGroup.h"
#include "plugins/kalidor/SeparationPrewOptionsPane.h"
#include "plugins/kalidor/tests/EditorDialog.h"

#include <gtest/gtest.h>

#include <wx/control.h>
#include <wx/dialog.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace panetest;
using M = KalidorMessages;

// Runs the two preview groups on one editor dialog and checks the messages, menu checks, flags and
// item positions that follow from a user's choices. OpenRun builds the dialog and groups and
// starts their options panes, Choose picks a menu entry, Take hands over and empties what a
// recorder heard, and CloseRun ends the run. Both groups share one chain, one view selection and
// one preferences file, but keep their modes under separate keys. A test that stores a mode does
// so before OpenRun, because the panes take their starting mode from the file.
constexpr VRect kDocument{0, 0, 300, 400};
const char kProfile[] = "Fabric RGB";

// Owns all that a run needs. The groups are given raw pointers to the chain and to the dialog's
// items, and the chain one to the stage, so the order of destruction matters in CloseRun and
// TearDown.
class PreviewGroups : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The process id keeps test processes running side by side out of each other's
        // preferences.
        folder =
            std::filesystem::temp_directory_path() / ("tvrk-kalidor-previews-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        OpenPreferences();
        const PSChannelPortsSuite3* ports = tvrk::host::suites::GetChannelPortsSuite();
        chain = std::make_unique<CPILayerFilterCTNR>(ports, &controller, &viewData);
        // One stage gives each preview its own view id.
        stage = std::make_unique<CPILayerFilterItem>(ports, &controller, nullptr);
        ASSERT_GE(chain->AddStage(stage.get()), 0);
    }
    void TearDown() override
    {
        // The groups go before the chain they point to, the chain before the stage added to it,
        // and the preferences before their folder is deleted.
        CloseRun();
        chain.reset();
        stage.reset();
        prefs.reset();
        // With an error code given, a folder that cannot be removed does not throw out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        DialogTest::TearDown();
    }
    void OpenPreferences()
    {
        prefs = std::make_unique<CStPrefFileXML>(NPath((folder / "Previews.xprf").string()));
    }

    // A run of the editor: dialog 16000 with both previews, their options panes started
    // (as the first draw would) with a recorder listening to each.
    void OpenRun()
    {
        // The dialog comes first, since the groups are built on its items.
        main = std::make_unique<TestDialog>();
        ASSERT_TRUE(kalidortest::OpenEditorDialog(*main));
        for (int32_t index : {0, 1}) {
            // Each preview takes seven consecutive items: 5 to 11 for index 0, 12 to 18 for index
            // 1. The options items, 56 and 35, lie outside these ranges.
            const int32_t first = index == 0 ? 5 : 12;
            const PreviewSPRGroup::Items items{Item(first),     Item(first + 1), Item(first + 2),
                                               Item(first + 3), Item(first + 4), Item(first + 5),
                                               Item(first + 6)};
            groups[index] = std::make_unique<SeparationPreviewGroup>(
                items, Item(index == 0 ? 56 : 35), index, kDocument, viewData, 3, kProfile, 400, 300, 72.0,
                viewData, nullptr, 0, chain.get(), nullptr);
            // The recorders outlive a run, so messages left over from the last one are dropped
            // before the new pane can speak.
            heard[index].heard.clear();
            groups[index]->GetOptions()->AddListener(&heard[index]);
        }
        // Init announces the starting mode, so it waits until the recorders listen; started
        // earlier, the first message would be missed.
        for (auto& group : groups)
            group->GetOptions()->Init();
    }
    // Ends the run as the dialog's destruction does: the groups first.
    void CloseRun()
    {
        for (auto& group : groups)
            group.reset();
        // The dialog owns the items that the groups were using, so it goes after them.
        main.reset();
    }
    wxControl* Item(int32_t id) const { return main->Item(id); }
    SeparationPrewOptionsPane& Options(int index) { return *groups[index]->GetOptions(); }
    PreviewPane& Preview(int index) { return *groups[index]->GetPreviewPane(); }
    int32_t Id(int index) { return Preview(index).GetClientID(); }
    // The user picks a menu entry.
    void Choose(int index, int32_t entry)
    {
        wxControl* item = Options(index).GetItem();
        auto* menu = dynamic_cast<jovADMListMenu*>(sADMItem.GetList(item));
        ASSERT_NE(menu, nullptr);
        // This sets the menu's state; the notifier sent below is what tells the pane that a user
        // changed it.
        menu->SetActiveEntry(dynamic_cast<jovADMMenuEntry*>(jovADMListSuite().IndexEntry(menu, entry)));
        sADMItem.SendNotify(item, kADMUserChangedNotifier);
    }
    // The indices of the checked entries in ascending order, so a mode and the simulation together
    // read as {4, 9}.
    std::vector<int32_t> Checked(int index)
    {
        std::vector<int32_t> checked;
        jovADMList* list = sADMItem.GetList(Options(index).GetItem());
        for (int32_t i = 0; i < jovADMListSuite().NumberOfEntries(list); ++i)
            if (jovADMEntrySuite().IsChecked(jovADMListSuite().IndexEntry(list, i)))
                checked.push_back(i);
        return checked;
    }
    using Heard = std::vector<std::pair<int32_t, int32_t>>;
    // Leaves the recorder empty, so the next Take answers with later messages only.
    Heard Take(int index) { return std::exchange(heard[index].heard, {}); }

    std::filesystem::path folder;
    std::unique_ptr<CStPrefFileXML> prefs;
    CNewDataController controller;
    ChannelSelection viewData = EmptyChannelSelection();
    std::unique_ptr<CPILayerFilterCTNR> chain;
    std::unique_ptr<CPILayerFilterItem> stage;
    std::unique_ptr<TestDialog> main;
    std::unique_ptr<SeparationPreviewGroup> groups[2];
    Recorder heard[2];
};

// With nothing stored, preview 0 starts in mode 0 and preview 1 in mode 4. The second run differs
// from the first just by what the first one left in the file.
TEST_F(PreviewGroups, AFirstRunShowsTheOriginalAndTheColoursAndAChosenModeIsKeptForTheNextRun)
{
    OpenRun();
    ASSERT_NE(Id(0), Id(1)) << "the stages tell the previews apart by the id";
    EXPECT_EQ(Take(0), (Heard{{M::kViewOriginal, Id(0)}}));
    EXPECT_EQ(Take(1), (Heard{{M::kViewColor, Id(1)}}));
    EXPECT_EQ(Checked(0), std::vector<int32_t>{0});
    EXPECT_EQ(Checked(1), std::vector<int32_t>{4});
    EXPECT_TRUE(sADMItem.IsEnabled(Options(1).GetItem()));
    char name[256] = {};
    EXPECT_STREQ(Preview(0).GetProfileName(name, sizeof name), kProfile) << "the original keeps the profile";
    EXPECT_STREQ(Preview(1).GetProfileName(name, sizeof name), "") << "the separated colours have none";

    Choose(1, 5); // "Grises"
    EXPECT_EQ(Take(1), (Heard{{M::kViewGray, Id(1)}}));
    EXPECT_EQ(Checked(1), std::vector<int32_t>{5});
    // A choice in one preview's menu is not announced by the other.
    EXPECT_TRUE(Take(0).empty());
    CloseRun();

    // Starts at a value that neither mode has, so a read that left it alone would show.
    int32_t stored = -1;
    EXPECT_TRUE(PrefGetLong(kalidor_prefs::kSeparationPreviewMode, &stored));
    EXPECT_EQ(stored, 5);
    // Preview 0 was not switched in this run, yet its mode is found under its key too.
    EXPECT_TRUE(PrefGetLong(kalidor_prefs::kOriginalPreviewMode, &stored));
    EXPECT_EQ(stored, 0);

    OpenRun();
    // The kept mode is announced at the start in place of the colours, so the stages learn of it
    // without a choice by the user.
    EXPECT_EQ(Take(1), (Heard{{M::kViewGray, Id(1)}}));
    EXPECT_EQ(Checked(1), std::vector<int32_t>{5});
    EXPECT_EQ(Options(0).GetMode(), 0);
}

TEST_F(PreviewGroups, EveryEntrySendsItsCodeOnceAndTheCheckedModeNothing)
{
    OpenRun();
    // Drops the message of the start, which would otherwise be counted with the first choice.
    Take(0);
    // Entry 0 comes last because the run starts in mode 0: chosen first, it would be the checked
    // mode and announce nothing. Entries 3 and 8 are separators and 9 is the simulation, which is
    // no mode.
    const std::vector<std::pair<int32_t, int32_t>> entries = {
        {1, M::kViewSeparatedColors},
        {2, M::kViewUnseparatedColors},
        {4, M::kViewColor},
        {5, M::kViewGray},
        {6, M::kViewMask},
        {7, M::kViewPlainMask},
        {0, M::kViewOriginal},
    };
    for (const auto& [entry, code] : entries) {
        SCOPED_TRACE("entry " + std::to_string(entry));
        Choose(0, entry);
        EXPECT_EQ(Take(0), (Heard{{code, Id(0)}}));
        EXPECT_EQ(Options(0).GetMode(), entry);
        EXPECT_EQ(Checked(0), std::vector<int32_t>{entry});
        // The same entry again: the mode, its check and the stages' view all stay as they are.
        Choose(0, entry);
        EXPECT_TRUE(Take(0).empty()) << "the checked mode again announces nothing";
        EXPECT_EQ(Checked(0), std::vector<int32_t>{entry}) << "and stays checked";
    }
}

TEST_F(PreviewGroups, TheSimulationTogglesItsCheckWithoutTheModeAndCtrlYSwitchesBothPreviews)
{
    OpenRun();
    Take(0);
    Take(1);
    // The simulation has a check of its own beside the mode's: entry 9 is added while 4 stays
    // checked and GetMode still answers 4.
    Choose(1, SeparationPrewOptionsPane::kSimulateEntry);
    EXPECT_EQ(Take(1), (Heard{{M::kViewSimulate, Id(1)}}));
    EXPECT_TRUE(Options(1).IsSimulating());
    EXPECT_EQ(Options(1).GetMode(), 4);
    EXPECT_EQ(Checked(1), (std::vector<int32_t>{4, 9}));
    Choose(1, SeparationPrewOptionsPane::kSimulateEntry);
    EXPECT_FALSE(Options(1).IsSimulating());
    EXPECT_EQ(Checked(1), std::vector<int32_t>{4});
    // Switching off was announced as well; that message is dropped before the key is tried.
    Take(1);

    // Ctrl+Y (either case, other modifiers too) is never claimed, so both previews switch.
    EXPECT_FALSE(CCommander::DispatchCommand(uint32_t('Y') << 16 | 0x40, nullptr));
    // The key sits above the low 16 bits and 0x40 is Ctrl, so 'Y' (0x59) makes 0x590040. The
    // answer false lets the command go on to the second group after the first has switched.
    EXPECT_TRUE(Options(0).IsSimulating());
    EXPECT_TRUE(Options(1).IsSimulating());
    EXPECT_EQ(Take(0), (Heard{{M::kViewSimulate, Id(0)}}));
    EXPECT_EQ(Take(1), (Heard{{M::kViewSimulate, Id(1)}}));
    EXPECT_EQ(Checked(0), (std::vector<int32_t>{0, 9}));
    // The lower-case key with a further modifier bit, 0x790060, has to do the same and so switches
    // both off again.
    EXPECT_FALSE(CCommander::DispatchCommand(uint32_t('y') << 16 | 0x40 | 0x20, nullptr));
    EXPECT_FALSE(Options(0).IsSimulating());
    EXPECT_FALSE(Options(1).IsSimulating());
    // Y without Ctrl does nothing.
    EXPECT_FALSE(CCommander::DispatchCommand(uint32_t('Y') << 16, nullptr));
    EXPECT_FALSE(Options(0).IsSimulating());
    // The key leaves the mode alone, as the menu entry does.
    EXPECT_EQ(Options(0).GetMode(), 0);
}

TEST_F(PreviewGroups, TheColourSelectionModesSwitchThePreviewsDisplayFlagOnTheOthersOff)
{
    OpenRun();
    ASSERT_FALSE(Preview(1).GetOverrideFlag());
    // Entries that switch the flag on alternate with ones that switch it off, so the flag has to
    // change at every step; one that merely kept its last value would fail at once.
    const std::vector<std::pair<int32_t, bool>> entries = {{1, true}, {4, false}, {2, true}, {0, false},
                                                           {2, true}, {5, false}, {1, true}, {6, false},
                                                           {1, true}, {7, false}};
    for (const auto& [entry, on] : entries) {
        Choose(1, entry);
        EXPECT_EQ(Preview(1).GetOverrideFlag(), on) << "entry " << entry;
    }
    // Raises the flag first, since the loop ended with it off and the simulation could not be seen
    // to leave it alone.
    Choose(1, 1);
    Choose(1, SeparationPrewOptionsPane::kSimulateEntry);
    EXPECT_TRUE(Preview(1).GetOverrideFlag()) << "the simulation leaves the flag";
    EXPECT_FALSE(Preview(0).GetOverrideFlag()) << "each group hears its own options only";

    char name[256] = {};
    // The profile name follows the mode within a run too: entry 0 brings it back, the greys in
    // entry 5 clear it.
    Choose(1, 0);
    EXPECT_STREQ(Preview(1).GetProfileName(name, sizeof name), kProfile);
    Choose(1, 5);
    EXPECT_STREQ(Preview(1).GetProfileName(name, sizeof name), "");
}

TEST_F(PreviewGroups, AStoredModeOutsideTheMenuChecksNothingAndTellsNothing)
{
    // Last accepted and first refused around the menu: the separators (3, 8), the
    // simulation (9) and beyond.
    const std::vector<std::pair<int32_t, int32_t>> cases = {{0, 0},  {2, 2},  {3, -1},  {4, 4},  {7, 7},
                                                            {8, -1}, {9, -1}, {10, -1}, {-1, -1}};
    // The second number is the mode expected after the start; -1 means no mode at all, not a
    // fallback to the default 4.
    for (const auto& [stored, mode] : cases) {
        SCOPED_TRACE("stored " + std::to_string(stored));
        // Stored before the run opens, since the pane reads its mode when it starts.
        ASSERT_TRUE(PrefSetLong(kalidor_prefs::kSeparationPreviewMode, stored));
        OpenRun();
        EXPECT_EQ(Options(1).GetMode(), mode);
        if (mode < 0) {
            EXPECT_TRUE(Take(1).empty());
            EXPECT_TRUE(Checked(1).empty());
        } else {
            EXPECT_EQ(Take(1), (Heard{{SeparationPrewOptionsPane::MessageOfEntry(mode), Id(1)}}));
            EXPECT_EQ(Checked(1), std::vector<int32_t>{mode});
        }
        // Ends the run before the next value is stored, because a run leaves its own mode in the
        // preferences.
        CloseRun();
    }
    // A preview without a mode takes one when the user chooses.
    ASSERT_TRUE(PrefSetLong(kalidor_prefs::kSeparationPreviewMode, 3));
    OpenRun();
    // From the state without a mode, a choice works as usual: it is announced once and, as read
    // below, kept as 6 in place of the stored 3.
    Choose(1, 6);
    EXPECT_EQ(Take(1), (Heard{{M::kViewMask, Id(1)}}));
    CloseRun();
    int32_t stored = 0;
    EXPECT_TRUE(PrefGetLong(kalidor_prefs::kSeparationPreviewMode, &stored));
    EXPECT_EQ(stored, 6);
}

TEST_F(PreviewGroups, TheOptionsButtonFollowsTheGroup)
{
    OpenRun();
    SeparationPreviewGroup& group = *groups[0];
    auto bounds = [](wxControl* item) {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(item, &r);
        return r;
    };
    // The item pointers stay the same throughout; just their bounds are read anew after each step.
    wxControl* options = Options(0).GetItem();
    wxControl* preview = Preview(0).GetItem();
    const _t_ADMRect start = bounds(options);

    group.MoveBy(10, 20);
    EXPECT_EQ(bounds(options).left, start.left + 10);
    EXPECT_EQ(bounds(options).top, start.top + 20);

    // Growing keeps it under the preview's bottom edge, at the same left.
    const int32_t gap = bounds(options).top - bounds(preview).bottom;
    // The gap was measured after the move and is relative to the preview, so it holds whatever
    // height the resizing leaves.
    group.ResizeBy(50, -100);
    EXPECT_EQ(bounds(options).left, start.left + 10);
    EXPECT_EQ(bounds(options).top - bounds(preview).bottom, gap);
    // Two 16-bit halves in one number: 0 above and 40 below make 40. The cast to uint16_t keeps a
    // negative lower half from filling the upper one with ones.
    int32_t value = int32_t(uint32_t(uint16_t(0)) << 16 | uint16_t(int16_t(40)));
    group.ListenToMessage(M::kResizeBy, &value);
    EXPECT_EQ(bounds(options).top - bounds(preview).bottom, gap);

    // MoveTo moves it as far as the preview moved.
    const _t_ADMRect before = bounds(options), previewBefore = bounds(preview);
    // The target is meant for the preview's corner, not the button's. Seven to the right and three
    // up for the preview must shift the button by the same amounts from its own place.
    group.MoveTo(previewBefore.left + 7, previewBefore.top - 3);
    EXPECT_EQ(bounds(options).left, before.left + 7);
    EXPECT_EQ(bounds(options).top, before.top - 3);
    // The target equals the present corner, so the distance is zero and the button keeps the
    // earlier shift of 7 instead of adding another.
    group.MoveTo(bounds(preview).left, bounds(preview).top);
    EXPECT_EQ(bounds(options).left, before.left + 7) << "a move to where it is moves nothing";

    group.Hide();
    EXPECT_FALSE(sADMItem.IsVisible(options));
    group.Show(true);
    EXPECT_TRUE(sADMItem.IsVisible(options));
    // Show(false) has to hide the button just as Hide does.
    group.Show(false);
    EXPECT_FALSE(sADMItem.IsVisible(options));
}

TEST_F(PreviewGroups, AProfileNameThatDoesNotFitCountsAsNone)
{
    // The two lengths on either side of the limit: 255 characters are kept whole, while 256 give
    // an empty name rather than a cut one.
    const std::string fits(255, 'p'), tooLong(256, 'p');
    // Opens the dialog without the groups, because the panes here are built directly with names of
    // their own.
    main = std::make_unique<TestDialog>();
    ASSERT_TRUE(kalidortest::OpenEditorDialog(*main));
    // The pane is a temporary that lives to the end of the statement, so its name can still be
    // read during the comparison.
    EXPECT_EQ(SeparationPrewOptionsPane(Item(56), 0, nullptr, fits.c_str()).GetProfileName(), fits);
    EXPECT_STREQ(SeparationPrewOptionsPane(Item(56), 0, nullptr, tooLong.c_str()).GetProfileName(), "");
    EXPECT_STREQ(SeparationPrewOptionsPane(Item(56), 0, nullptr, nullptr).GetProfileName(), "");
}

} // namespace
