// The main window over a run in process: it fills the workspace, keeps Return and Escape
// from closing it, asks before a Cancel drops changes, writes its arrangement at close,
// loads channel layouts, switches proofing with Ctrl+Y and auto-saves on its timer; and
// the list of colorations in it: selection, keys, rename in place and the edit guard of
// locked colorations.
#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CPSCMMDraw.h"
#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/PluginStartup.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CLayout.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/CommanderDialog.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/DragRegistry.h"
#include "framework/panes/EditLayoutTextPane.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneMessages.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/SlashVPane.h"
#include "framework/panes/StdContextualPopup.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/separation/CContainerMarked.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"
#include "libs/utilities/CCommander.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CListener.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/cmm/jovCMM.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/doc/ImageResourceBlock.h"
#include "plugins/colorations/ColorationsButtons.h"
#include "plugins/colorations/ColorationsDialog.h"
#include "plugins/colorations/ColorationsGroups.h"
#include "plugins/colorations/ColorationsViewContainerPane.h"
#include "plugins/colorations/browser/ColorLibraryFindBtnPane.h"
#include "plugins/colorations/browser/ColorLibrarySuperViewGroup.h"
#include "plugins/colorations/core/ColorationUndo.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/core/ColorationsWindowLayout.h"
#include "plugins/colorations/core/NColorationSettings.h"
#include "plugins/colorations/core/NColorationSettingsFolder.h"
#include "plugins/colorations/dialogs/ChannelChangeColor.h"
#include "plugins/colorations/dialogs/ChannelOptionsDialog.h"
#include "plugins/colorations/dialogs/ColorationInfoDialog.h"
#include "plugins/colorations/dialogs/ColorationPreviewGroup.h"
#include "plugins/colorations/dialogs/ColorationViewContainerPane.h"
#include "plugins/colorations/dialogs/tests/ChannelColors.h"
#include "plugins/colorations/dialogs/tests/DialogPicture.h"
#include "plugins/colorations/panes/ColorPaneDD.h"
#include "plugins/colorations/panes/ColorationsPreviewOptionsPane.h"
#include "plugins/colorations/panes/ColorationsSyncBtnPane.h"
#include "plugins/colorations/panes/ColorationsTextColorValuePane.h"
#include "plugins/colorations/preferences/ColorationsPreferencesDialog.h"
#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"
#include "plugins/colorations/web/CServerActions.h"
#include "plugins/colorations/web/CStServerActions.h"

#include "plugins/colorations/dialogs/ColorationOptionsDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <wx/msgdlg.h>
#include <wx/timer.h>

namespace {

namespace fs = std::filesystem;
using tvrk::host::Document;

using panetest::ModalWatchdog;

// What the list and the window broadcast (the params read as one byte: some are flags).
class Heard : public panetest::Recorder
{
public:
    Heard() { valueBytes = 1; }
};

// The workspace that the placement code gets to see. A test may change it before it opens the
// window, and SetUp puts it back to 1600 by 1000, so a narrow screen from one test does not reach
// the next.
_t_ADMRect g_workspace{0, 0, 1600, 1000};

// Answers the placement code with g_workspace, so the window's size does not depend on the display
// the tests run on. The rectangle is read at the moment of the call: a test that sets g_workspace
// just before RunWindow gets the new size without installing the query again.
int32_t TestWorkspace(_t_ADMRect* rect)
{
    *rect = g_workspace;
    return 1;
}

// Says that there is no second monitor and leaves the rectangle untouched, which keeps the preview
// and the library panel in one window. RightMonitor further down is the opposite case.
bool NoMonitor(Rect16&)
{
    return false;
}

// The preference key of an item stored under the main dialog. Tests read and write the window's
// arrangement through it, so they follow if the way the key is composed changes.
std::string Key(const char* item)
{
    return ColorationsPrefs::Composite(ColorationsKeys::kMainDialog, item);
}

// The fixture of the window tests. A test gets a run in process over an RGB document, an empty
// preference file and three unlocked colorations, Verano, Invierno and Otoño, in rows 0 to 2. What
// a test adds therefore starts at row 3, and many of the row numbers below rest on that. The
// window itself is opened by RunWindow, as often as the test needs it.
class ColorationsWindow : public colorationstest::InProcess
{
protected:
    // Set in the constructor because InProcess::SetUp runs later and has to find the flag already
    // in place.
    ColorationsWindow() { m_dialogs = true; }
    void SetUp() override
    {
        // A fatal assertion inside a called function only returns from that function. The wrapper
        // stops this SetUp too, so nothing below works on a run that was not built.
        ASSERT_NO_FATAL_FAILURE(InProcess::SetUp());
        ASSERT_TRUE(panetest::LoadResourceFile("ColorationsUI", COLORATIONS_XRC));
        g_workspace = {0, 0, 1600, 1000};
        // Must come before a window opens, since the queries decide its bounds. TearDown takes
        // them out again.
        SetPlacementScreenQueries(&TestWorkspace, &NoMonitor);
        const std::string dir = colorationstest::ConfigHome() + "/window";
        fs::create_directories(dir);
        // The file goes before the preferences object is made on it. Otherwise a width or a flag
        // stored by an earlier test would be read back, and the checks that a key was never
        // written would fail.
        fs::remove(dir + "/Cv Rodovarerov.xprf");
        m_prefs = std::make_unique<CStPrefFileXML>(NPath(dir + "/Cv Rodovarerov.xprf"));
        ASSERT_NO_FATAL_FAILURE(MakeTargetDocument(Document::kRGB, "design.psd", {"Grana"}));
        m_plugin->Run().documentTitle = "design.psd";
        // The icons and layouts loaded from here on are held by the run state and are given back
        // by hand in TearDown.
        m_plugin->LoadRowIcons();
        ASSERT_EQ(m_plugin->BuildColorationRowLayout(), 0);
        m_plugin->BuildChannelLayouts();
        // The order is the row order that the tests count on: Verano is row 0, Invierno row 1 and
        // Otoño row 2.
        for (const char* name : {"Verano", "Invierno", "Otoño"})
            AddColoration(name, false);
        // Both sets start with the same colorations. A test that adds one before opening the
        // window and needs the two in step has to repeat this copy.
        m_plugin->Run().all.CopyFrom(m_plugin->Run().current);
    }
    void TearDown() override
    {
        // Everything that is reached through m_plugin is released first and InProcess::TearDown
        // comes last. The preferences object goes before the base class as well, since it was
        // opened on top of the run.
        ColorationsRunState& run = m_plugin->Run();
        for (NColorations* set : {&run.current, &run.all})
            set->ClearColorations();
        run.rowLayout.reset();
        run.channelLayout.reset();
        run.channelViewLayout.reset();
        m_plugin->ReleaseRowIcons();
        m_prefs.reset();
        SetPlacementScreenQueries(nullptr, nullptr);
        InProcess::TearDown();
    }

    NColoration* AddColoration(const char* name, bool locked)
    {
        // The raw pointer is handed to the set and never deleted here. The tests keep the returned
        // pointers for as long as the coloration stays in the set and compare them to tell whether
        // a row still holds the same object.
        auto* coloration = new NColoration(0, nullptr);
        // The source text is UTF-8, and saying so keeps the two-byte letter of a name such as
        // Otoño whole.
        coloration->SetString("Name", NString(name, NString::kEncodingUTF8));
        coloration->SetCString("LockEdit", locked ? "Y" : "N");
        m_plugin->Run().current.AddColoration(coloration, false);
        // The coloration is fetched back from the set by its last index instead of returning the
        // local pointer. With three colorations present, a fourth is found at index 4 - 1 = 3.
        return m_plugin->Run().current.GetColorationAt(int32_t(m_plugin->Run().current.GetColorationCount()) -
                                                       1);
    }

    // Runs the window; the steps run once it is open, and it is ended with Ok when they
    // left it open. The window's result.
    int32_t RunWindow(std::function<void(wxDialog*, ColorationsDialog&)> steps)
    {
        ModalWatchdog watchdog;
        // Reset on each call, because several tests open the window in a loop and an earlier
        // opening must not count for a later one.
        m_opened = false;
        // The steps are registered before the window is opened, since RunColorationsDialog does
        // not return until the window has ended. For the same reason the steps may capture the
        // locals of a test by reference: the test is still waiting inside RunWindow while they
        // run.
        panetest::WhenModal([this, steps](wxDialog* d) {
            auto* window = panetest::DialogObject<ColorationsDialog>(d);
            // If some other dialog came up first, the failure is recorded and that dialog is
            // ended, so that the run does not stay waiting in it.
            if (!window) {
                ADD_FAILURE() << "the modal dialog is not the main window";
                d->EndModal(wxID_CANCEL);
                return;
            }
            m_opened = true;
            steps(d, *window);
            // The steps may have closed the window themselves, and then their result has to stand.
            // A fatal assertion inside the steps returns from the steps alone, so this line still
            // closes the window after one and the test goes on behind RunWindow.
            if (d->IsModal())
                sADMDialog.EndModal(d, ColorationsDialog::kOK, 1);
        });
        // The window's own result: 1 for Ok and 2 for Cancel. A 1 can also come from the ending
        // just above, so a test that means the Ok button clicks it inside its steps.
        return RunColorationsDialog(*m_plugin);
    }

    std::string Names() const
    {
        // Joins the names of the run's current set in row order, with a comma between them and no
        // space: the fixture's own set gives "Verano,Invierno,Otoño". An empty set gives an empty
        // string. One comparison with this text thus checks the count, the order and the names
        // together.
        std::string names;
        const NColorations& set = m_plugin->Run().current;
        for (auto it = set.ColorationsBegin(); it != set.ColorationsEnd(); ++it) {
            NString name;
            (*it)->GetString("Name", name);
            names += (names.empty() ? "" : ",") + name.GetUtf8();
        }
        return names;
    }

    static size_t UndoSteps(const NColoration* coloration)
    {
        // The answer is 0 for an empty history and also when no registry exists, so a 0 alone does
        // not show that undo was working. The tests pair it with a 1 for the same kind of action
        // elsewhere.
        ColorationUndoRegistry* registry = ColorationUndoRegistry::GetCurrent();
        return registry ? registry->GetUndo(*coloration).UndoCount() : 0;
    }

    // The colorations the run wrote into the document's 'XCM '.
    void LoadDocumentColorations(NColorations& stored)
    {
        // The function returns nothing and fills a parameter because the fatal assertions need a
        // void function; callers wrap the call so that a failure stops them too. It is only useful
        // after SaveRunColorations, which puts the resource into the document.
        const Document& doc = *m_host.Host().TargetDocument()->doc;
        const auto* resource = doc.Resources().Find(FourCC("XCM "), 1);
        ASSERT_NE(resource, nullptr);
        const std::vector<uint8_t> xcm = tvrk::host::ImageResourceBlock::PayloadOf(*resource);
        ASSERT_EQ(stored.LoadBuffer(reinterpret_cast<const char*>(xcm.data()), uint32_t(xcm.size()),
                                    NColorations::kLoadAll, nullptr, nullptr, 0),
                  0);
    }

    std::unique_ptr<CStPrefFileXML> m_prefs;
    // Answers the message boxes with its "answer" and keeps their texts in "messages". A test that
    // opens the window several times clears the texts before each opening, so that the count
    // belongs to that opening alone.
    panetest::MessageBoxAnswers m_boxes;
    bool m_opened = false;
};

// The arrangement is written when the window closes, so the preference checks stand behind
// RunWindow while the checks of size and texts stand inside the steps.
TEST_F(ColorationsWindow, OkKeepsTheColorationsAndTheWindowFillsTheWorkspace)
{
    // Starts at a value that fails the later check for a width above 0, in case the steps never
    // got as far as asking the window.
    int32_t preferred = -1;
    const int32_t result = RunWindow([&](wxDialog* d, ColorationsDialog& window) {
        preferred = window.LibraryPreferredWidth();
        _t_ADMRect bounds{};
        sADMDialog.GetBoundsRect(d, &bounds);
        EXPECT_EQ(bounds.right - bounds.left, 1600);
        EXPECT_EQ(bounds.bottom - bounds.top, 1000);
        EXPECT_EQ(panetest::ItemText(d, ColorationsDialog::kVersionText), "v8.5");
        EXPECT_EQ(panetest::ItemText(d, ColorationsDialog::kTitle), "design.psd");
        // Return and Escape do not close it.
        EXPECT_EQ(sADMDialog.GetDefaultItemID(d), 0);
        EXPECT_EQ(sADMDialog.GetCancelItemID(d), 0);
        ASSERT_NE(window.List(), nullptr);
        EXPECT_EQ(window.Current(), m_plugin->Run().current.GetColorationAt(0))
            << "the first row is selected";
        // Ends the window from the button, before RunWindow would do it. The result of 1 checked
        // below is therefore the button's own.
        panetest::Click(d, ColorationsDialog::kOK);
        EXPECT_FALSE(d->IsModal());
    });
    EXPECT_TRUE(m_opened);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(m_boxes.messages.empty());
    // The library was shown at its preferred width; the main screen is not the window's.
    EXPECT_TRUE(ColorationsPrefs::ReadFlag(Key(ColorationsKeys::kLibraryShow), false));
    EXPECT_GT(preferred, 0);
    EXPECT_EQ(ColorationsPrefs::ReadInt(Key(ColorationsKeys::kLibraryWidth), 0), preferred);
    // -7 is passed as the default for a missing key. Getting it back shows that closing the window
    // wrote nothing under this key.
    EXPECT_EQ(ColorationsPrefs::ReadInt(Key(ColorationsKeys::kMainScreen), -7), -7);
    // The default is false, so the true that is read here can only have been stored.
    EXPECT_TRUE(ColorationsPrefs::ReadFlag(Key(ColorationsKeys::kCollapsed), false));
}

// The library has no width in both cases, but for different reasons: the screen has no room for
// it, or the preference hides it. Either way the stored width survives, so a later opening on a
// wider screen or with the library shown can use it again.
TEST_F(ColorationsWindow, AHiddenLibraryIsStoredAsHiddenAndItsWidthKept)
{
    struct Case
    {
        const char* what;
        _t_ADMRect workspace;
        int32_t storedWidth;
        bool showPreference;
    };
    // In the first case the preference still says "show" and 9999 is stored. The 700-pixel
    // workspace has no room for the panel beside the preview, so "hidden" is what gets stored at
    // close while 9999 stays as it was.
    const Case cases[] = {
        {"too narrow a screen for the preview beside the library", {0, 0, 700, 600}, 9999, true},
        {"stored hidden", {0, 0, 1600, 1000}, 250, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_workspace = c.workspace;
        ColorationsPrefs::WriteInt(Key(ColorationsKeys::kLibraryWidth), c.storedWidth);
        ColorationsPrefs::WriteFlag(Key(ColorationsKeys::kLibraryShow), c.showPreference);
        RunWindow([&](wxDialog*, ColorationsDialog& window) {
            EXPECT_EQ(window.LibraryRect().right - window.LibraryRect().left, 0);
        });
        // The default is true here, so a missing key would fail the check: the window has to store
        // the false itself.
        EXPECT_FALSE(ColorationsPrefs::ReadFlag(Key(ColorationsKeys::kLibraryShow), true));
        EXPECT_EQ(ColorationsPrefs::ReadInt(Key(ColorationsKeys::kLibraryWidth), 0), c.storedWidth);
    }
}

// Runs the same four cases twice, once through the Cancel button and once through closing the
// window, since both have to end in the same question. That makes eight openings.
TEST_F(ColorationsWindow, CancelAsksOnlyAfterAChange)
{
    struct Case
    {
        const char* what;
        bool change;
        int answer;
        int32_t result;
        int asked;
        bool stayedOpen;
    };
    // The results are 2 for discarded and 1 for kept. The 1 of the last case is not an answer of
    // the window: the question's Cancel leaves it open, and RunWindow then ends it with Ok.
    const Case cases[] = {
        {"unchanged: closes at once", false, wxID_YES, 2, 0, false},
        {"changed, No: discarded", true, wxID_NO, 2, 1, false},
        {"changed, Yes: kept", true, wxID_YES, 1, 1, false},
        {"changed, Cancel: the window stays open", true, wxID_CANCEL, 1, 1, true},
    };
    const std::function<void(wxDialog*)> closers[] = {
        [](wxDialog* d) { panetest::Click(d, ColorationsDialog::kCancel); },
        [](wxDialog* d) { d->Close(); },
    };
    for (const auto& close : closers)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            m_boxes.answer = c.answer;
            m_boxes.messages.clear();
            bool stayedOpen = false;
            const int32_t result = RunWindow([&](wxDialog* d, ColorationsDialog&) {
                // The change is made while the window is open, after the window has had its chance
                // to note the state it started from.
                if (c.change)
                    AddColoration("Nuevo", false);
                close(d);
                // Read directly after the attempt to close. Once the steps return, RunWindow ends
                // a window that is still open, and the difference would be lost.
                stayedOpen = d->IsModal();
            });
            // The set still holds the added coloration whatever was answered, even after the
            // window returned 2. Taking out the last row brings the count from 4 back to 3 for the
            // next case.
            if (c.change)
                m_plugin->Run().current.RemoveColorationAt(
                    int32_t(m_plugin->Run().current.GetColorationCount()) - 1);
            EXPECT_EQ(result, c.result);
            // Fatal, because the text of the first message is read below and would not exist if
            // nothing had been asked.
            ASSERT_EQ(int(m_boxes.messages.size()), c.asked);
            if (c.asked) {
                EXPECT_NE(m_boxes.messages[0].find("guardar los cambios"), std::string::npos)
                    << m_boxes.messages[0];
            }
            EXPECT_EQ(stayedOpen, c.stayedOpen);
        }
}

// Both paths handed over here fail to load, and the checks are that the layout object is still the
// same one and that no listener is told about a new layout. Comparing the pointer is enough, since
// a replaced layout would be another object.
TEST_F(ColorationsWindow, AChannelLayoutFileReplacesTheLayoutOnlyWhenItLoads)
{
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        Heard heard;
        window.AddListener(&heard);
        CLayout* before = m_plugin->Run().channelLayout.get();
        // A folder where the file should be cannot be read as one.
        const std::string bad = colorationstest::ConfigHome() + "/window/folder.lyt";
        fs::create_directories(bad);
        // The message carries a plain pointer to characters that may be written to, so the path is
        // copied into a string that is not const.
        std::string path = bad;
        window.ListenToMessage(ColorationsDialog::kLayoutFile, path.data());
        EXPECT_EQ(m_plugin->Run().channelLayout.get(), before);
        EXPECT_EQ(heard.Count(ColorationsDialog::kChannelLayout), 0);
        std::string missing = colorationstest::ConfigHome() + "/window/missing.lyt";
        window.ListenToMessage(ColorationsDialog::kLayoutFile, missing.data());
        EXPECT_EQ(m_plugin->Run().channelLayout.get(), before);
        EXPECT_EQ(heard.Count(ColorationsDialog::kChannelLayout), 0);
        window.RemoveListener(&heard);
    });
}

TEST_F(ColorationsWindow, CtrlYSwitchesTheProofingOfTheCurrentColoration)
{
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        Heard heard;
        window.AddListener(&heard);
        // A command holds the key in its upper 16 bits and the modifier bits in the lower ones.
        // Ctrl+Y is thus 'Y' shifted up by 16 with the Ctrl bit added.
        const uint32_t ctrlY = (uint32_t('Y') << 16) | ColorationsDialog::kCtrlKey;
        NColoration* current = window.Current();
        ASSERT_NE(current, nullptr);
        // Reads the value from the coloration on each call, so the same helper serves before and
        // after a key press.
        const auto active = [&] {
            NString value;
            current->GetProofing().GetString("Active", value);
            return value.GetUtf8();
        };
        const std::string before = active();
        EXPECT_TRUE(window.ObeyCommand(ctrlY, nullptr));
        // Anything other than "Y" counts as off. A coloration that starts without a value goes to
        // "Y" on the first press and to "N" on the second, which is why the second check does not
        // simply expect the value it started with.
        EXPECT_EQ(active(), before == "Y" ? "N" : "Y");
        EXPECT_EQ(heard.Last(ColorationsDialog::kColorationChanged), current);
        EXPECT_EQ(
            heard.Count(before == "Y" ? ColorationsDialog::kProofingOff : ColorationsDialog::kProofingOn), 1);
        EXPECT_TRUE(window.ObeyCommand(ctrlY, nullptr));
        EXPECT_EQ(active(), before == "Y" ? "Y" : "N");
        // Without a current coloration the key is used and nothing changes.
        window.ListenToMessage(ColorationsDialog::kCurrentColoration, nullptr);
        // Making no coloration current may itself be broadcast. Clearing first leaves only what
        // the key press sends.
        heard.Clear();
        EXPECT_TRUE(window.ObeyCommand(ctrlY, nullptr));
        EXPECT_TRUE(heard.heard.empty());
        // A key that is not the window's own returns false, in contrast to Ctrl+Y without a
        // coloration, which returns true although it had nothing to do.
        EXPECT_FALSE(window.ObeyCommand(uint32_t('Q') << 16 | ColorationsDialog::kCtrlKey, nullptr));
        window.RemoveListener(&heard);
    });
}

// The timer procedure is called directly instead of waiting for the timer. The timer object is
// only asked for its interval and whether it runs, so the test stays fast and does not depend on
// timing.
TEST_F(ColorationsWindow, TheAutoSaveRunsOnItsTimerAndAFailedOneIsTriedAgain)
{
    ColorationsRunState& run = m_plugin->Run();
    const std::string folder = colorationstest::ConfigHome() + "/window/autosave/";
    fs::remove_all(folder);
    RunWindow([&](wxDialog* d, ColorationsDialog& window) {
        ASSERT_NE(window.AutoSaveTimer(), nullptr);
        // wxTimer counts in milliseconds, so this is half a minute between two saves.
        EXPECT_EQ(window.AutoSaveTimer()->GetInterval(), 30000);
        EXPECT_TRUE(window.AutoSaveTimer()->IsRunning());
        // The folder is gone: the tick fails quietly and the window stays.
        run.autoSavePath = folder + "design.XCM";
        EXPECT_EQ(ColorationsDialog::AutoSaveTimerProc(d, window.AutoSaveTimer()), 1);
        EXPECT_FALSE(fs::exists(run.autoSavePath));
        EXPECT_TRUE(d->IsModal());
        // The busy flag has to be down again after a failed save. If it stayed up, the following
        // ticks would take the save for still running and write nothing, as the last part of the
        // test shows.
        EXPECT_FALSE(run.autoSaveBusy);
        // Back again: the next tick saves.
        fs::create_directories(folder);
        EXPECT_EQ(ColorationsDialog::AutoSaveTimerProc(d, window.AutoSaveTimer()), 1);
        ASSERT_TRUE(fs::exists(run.autoSavePath));
        // The file is read back into a set of its own, so the count of 3 comes from what was
        // written and not from the run.
        NColorations read;
        EXPECT_EQ(read.LoadFile(NPath(run.autoSavePath), NColorations::kLoadAll, nullptr, nullptr, 0), 0);
        EXPECT_EQ(read.GetColorationCount(), 3u);
        // A tick while a save runs writes nothing.
        fs::remove(run.autoSavePath);
        // The flag is raised by hand to imitate a tick that arrives during a save. The file was
        // removed just before, so its absence afterwards shows that this tick wrote nothing.
        run.autoSaveBusy = true;
        EXPECT_EQ(ColorationsDialog::AutoSaveTimerProc(d, window.AutoSaveTimer()), 1);
        EXPECT_FALSE(fs::exists(run.autoSavePath));
        run.autoSaveBusy = false;
    });
    // Leaves the run without an auto-save path before the folder it points into is removed.
    run.autoSavePath.clear();
    fs::remove_all(folder);
}

// --- The list ---------------------------------------------------------------------

// A point of the list inside row (item-local), or below every row.
int32_t RowPoint(ColorationsViewContainerPane& list, int32_t row)
{
    // The body origin gives the left edge and the top of row 0. A row's point lies 20 pixels in
    // from the left and half a cell down: with cells 20 high, row 2 is at the origin plus 40 plus
    // 10. The row is not checked against the count, so with three rows a 4 gives a point in the
    // empty space below them.
    int32_t h = 0, v = 0;
    list.GetBodyOrigin(h, v);
    return PackPanePoint(h + 20, v + row * list.GetCellHeight() + list.GetCellHeight() / 2);
}

void Release(ColorationsViewContainerPane& list, int32_t row, uint32_t modifiers = 0)
{
    // Only the button-up action is sent, which is enough to make the list select. The point is
    // unpacked again because the tracker takes the two coordinates apart. For the modifiers, 0x40
    // is Ctrl and 0x20 is Shift, as the tests below use them.
    const int32_t point = RowPoint(list, row);
    int32_t h = 0, v = 0;
    ReadPanePoint(&point, h, v);
    panetest::TrackAt(list, kADMButtonUpAction, h, v, modifiers);
}

std::vector<int32_t> Selected(ColorationsViewContainerPane& list)
{
    // Reads the marks from the list's model in ascending row order. Rows marked in the order 2, 0
    // come back as 0, 2, so an expected list has to be written in ascending order.
    std::vector<int32_t> rows;
    for (int32_t row = 0; row < list.GetModel()->GetCount(); ++row)
        if (list.GetModel()->IsMarked(row, CContainerMarked::kSelected))
            rows.push_back(row);
    return rows;
}

// The selection and the current coloration are two different things: several rows can be selected,
// but one coloration is current. The three clicks build on each other, and the recorder is cleared
// between them so that each count belongs to one click.
TEST_F(ColorationsWindow, TheCurrentColorationFollowsTheSelection)
{
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorationsViewContainerPane& list = *window.List();
        NColorations& set = m_plugin->Run().current;
        Heard heard;
        list.AddListener(&heard);
        ASSERT_GT(list.GetCellHeight(), 0);
        // The list as tall as the window makes it, every row and room below them in view.
        list.ResizeBy(0, 6 * list.GetCellHeight());
        // Row 1 alone: it is current.
        Release(list, 1);
        EXPECT_EQ(Selected(list), std::vector<int32_t>{1});
        EXPECT_EQ(window.Current(), set.GetColorationAt(1));
        EXPECT_EQ(heard.Last(ColorationsViewContainerPane::kCurrentColoration), set.GetColorationAt(1));
        // A click below the rows keeps the selection and tells the current one again.
        heard.Clear();
        Release(list, 4);
        EXPECT_EQ(Selected(list), std::vector<int32_t>{1});
        EXPECT_EQ(heard.Count(ColorationsViewContainerPane::kCurrentColoration), 1);
        EXPECT_EQ(heard.Last(ColorationsViewContainerPane::kCurrentColoration), set.GetColorationAt(1));
        // A second row with Ctrl: only the count changes, the current one stays.
        heard.Clear();
        Release(list, 2, 0x40);
        EXPECT_EQ(Selected(list), (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(heard.Count(ColorationsViewContainerPane::kCurrentColoration), 0);
        EXPECT_EQ(heard.Count(ColorationsViewContainerPane::kSelectionCount), 1);
        EXPECT_EQ(window.Current(), set.GetColorationAt(1));
        list.RemoveListener(&heard);
    });
}

TEST_F(ColorationsWindow, UpAndDownMoveTheSelectionAndStopAtTheEnds)
{
    // The list's key handler is called directly, so what it returns is the list's own answer and
    // not that of another pane further up the chain.
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorationsViewContainerPane& list = *window.List();
        const auto key = [&](uint16_t code, uint32_t modifiers) {
            return list.ObeyCommand(uint32_t(code) << 16 | modifiers, nullptr);
        };
        struct Step
        {
            const char* what;
            uint16_t key;
            uint32_t modifiers;
            std::vector<int32_t> selected;
        };
        // The steps build on each other. From row 0, Down selects row 1 and Down with Shift adds
        // row 2. A plain Down then has nowhere to go, as row 2 is the last, and both rows stay
        // selected; Up leaves from row 1, the first selected, and selects row 0 alone.
        const Step steps[] = {
            {"Up on the first row: nothing", 30, 0, {0}},  {"Down", 31, 0, {1}},
            {"Down with Shift extends", 31, 0x20, {1, 2}}, {"Down on the last row: nothing", 31, 0, {1, 2}},
            {"Up from the first selected", 30, 0, {0}},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            // The key counts as used even where nothing moves, so at either end of the list it is
            // not offered to anyone else.
            EXPECT_TRUE(key(s.key, s.modifiers));
            EXPECT_EQ(Selected(list), s.selected);
        }
        EXPECT_FALSE(key(31, 0x80)) << "Alt+Down is not the list's";
        EXPECT_FALSE(key('A', 0)) << "other keys are not the list's";
    });
}

// A rename takes two calls: BroadcastItemEdit stands for the double-click and records an undo step
// before anything changes, and the kEdited message brings the typed text. The list then keeps the
// name and the step, or puts both back. A refusal shows one message box, while an unchanged name
// drops the step silently.
TEST_F(ColorationsWindow, RenamingInPlaceKeepsOnlyValidNewNames)
{
    struct Case
    {
        const char* what;
        const char* name;
        std::string names;
        size_t undoSteps;
        int refusals;
    };
    // Names are compared without regard to case, so "INVIERNO" collides with Invierno in row 1.
    // The name a coloration already has is not a collision with itself.
    const Case cases[] = {
        {"a new name: one undo step", "Primavera", "Primavera,Invierno,Otoño", 1, 0},
        {"another coloration's name in other case: refused", "INVIERNO", "Verano,Invierno,Otoño", 0, 1},
        {"an empty name: refused", "", "Verano,Invierno,Otoño", 0, 1},
        {"the same name: no undo step", "Verano", "Verano,Invierno,Otoño", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_boxes.messages.clear();
        RunWindow([&](wxDialog*, ColorationsDialog& window) {
            ColorationsViewContainerPane& list = *window.List();
            NColoration* first = m_plugin->Run().current.GetColorationAt(0);
            ViewCellRecord record;
            record.cell = 0;
            std::strcpy(record.element.dataName, "Name");
            list.BroadcastItemEdit(record);
            // The count is 1 in each case, also in the one after the successful rename that left a
            // step behind. Histories therefore do not carry over from one opening of the window to
            // the next.
            EXPECT_EQ(UndoSteps(first), 1u) << "the double-click records a step";
            EditLayoutTextPane::StoreCellText(c.name, record.value.text);
            // Marks the record as changed by the editor, as the edit pane would when the text is
            // handed back.
            record.changeFlags = 1;
            list.ListenToMessage(ColorationsViewContainerPane::kEdited, &record);
            EXPECT_EQ(Names(), c.names);
            EXPECT_EQ(UndoSteps(first), c.undoSteps);
        });
        EXPECT_EQ(int(m_boxes.messages.size()), c.refusals);
        // Whatever the case did to row 0, the next one starts from "Verano" again. The colorations
        // themselves outlive the window, only their histories do not.
        NColoration* first = m_plugin->Run().current.GetColorationAt(0);
        first->SetString("Name", NString("Verano"));
    }
}

std::string ColorationName(NColoration& coloration)
{
    // An absent name gives an empty string, so the helper can be compared without a separate
    // check.
    NString name;
    return coloration.GetString("Name", name) ? name.GetStdString(NString::kEncodingUTF8) : std::string();
}

// The list's own options dialog: a double-click outside the name opens it on the
// coloration; Cancel puts the coloration back and drops the step, Ok keeps the edit.
TEST_F(ColorationsWindow, TheOptionsDialogOpensFromTheListAndCancelChangesNothing)
{
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorationsViewContainerPane& list = *window.List();
        NColoration* first = m_plugin->Run().current.GetColorationAt(0);
        const std::string name = ColorationName(*first);
        ViewCellRecord record;
        record.cell = 0;
        // Any element of the row other than "Name" will do here: the list looks at this text to
        // choose between editing the name in place and opening the options dialog.
        std::strcpy(record.element.dataName, "__CLR_ITM_0_Color");
        std::string title;
        // Registered before the double-click is sent, since that call does not return until the
        // options dialog has closed. The title is set only from inside the dialog and stays empty
        // if it never opened.
        panetest::WhenModal([&](wxDialog* options) {
            title = options->GetTitle().utf8_string();
            panetest::Type(options, ColorationOptionsDialog::kName, "Otro nombre");
            panetest::Click(options, ColorationOptionsDialog::kCancel);
        });
        list.BroadcastItemEdit(record);
        EXPECT_FALSE(title.empty()) << "the options dialog opened";
        EXPECT_EQ(ColorationName(*first), name);
        EXPECT_EQ(UndoSteps(first), 0u) << "Cancel drops the step";

        // The steps are registered a second time because each registration serves one dialog. The
        // same edit is typed as before, so the only difference between the two passes is the
        // button.
        panetest::WhenModal([&](wxDialog* options) {
            panetest::Type(options, ColorationOptionsDialog::kName, "Otro nombre");
            panetest::Click(options, ColorationOptionsDialog::kOk);
        });
        list.BroadcastItemEdit(record);
        EXPECT_EQ(ColorationName(*first), "Otro nombre");
        EXPECT_EQ(UndoSteps(first), 1u);
    });
}

TEST_F(ColorationsWindow, ALockedColorationRefusesDropsAndDoubleClicks)
{
    // The locked coloration becomes row 3, behind the three of the fixture. It is added before the
    // window opens, and the set of all colorations is then brought in step with it.
    NColoration* locked = AddColoration("Cerrado", true);
    m_plugin->Run().all.CopyFrom(m_plugin->Run().current);
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorationsViewContainerPane& list = *window.List();
        list.ResizeBy(0, 6 * list.GetCellHeight());
        NColoration* open = m_plugin->Run().current.GetColorationAt(0);
        // Declared before the container that points to it, so that it is destroyed after the
        // container.
        CNewDataController controller;
        CDataContainer foreign(&controller, kDragDataName);
        // Eight bytes under the drag name that are not a coloration. They are enough to start a
        // drop and are then refused, so the test can look at the undo steps of a drop that brings
        // nothing.
        foreign.AddRecord(kDragItemType, 0, kDragDataName, "12345678", 8);
        // A drop is the entering followed by the release at the same point, as in a real drag. The
        // second call gives the answer that is checked.
        const auto drop = [&](int32_t row) {
            const int32_t point = RowPoint(list, row);
            list.DragEnter(&list, &foreign, 0, point);
            return list.ReceiveDrop(&list, &foreign, 0, point);
        };
        EXPECT_FALSE(drop(3));
        EXPECT_EQ(UndoSteps(locked), 0u) << "a locked coloration records nothing";
        // Refused data on an open coloration: its step stays.
        EXPECT_FALSE(drop(0));
        EXPECT_EQ(UndoSteps(open), 1u);

        // The double-click on the locked one: no editor, no options, no step.
        int optionsOpened = 0;
        list.SetOptionsDialog([&](ColorationsViewContainerPane&, NColoration&) {
            ++optionsOpened;
            return int32_t(1);
        });
        Heard heard;
        list.AddListener(&heard);
        ViewCellRecord record;
        record.cell = 3;
        std::strcpy(record.element.dataName, "Name");
        list.BroadcastItemEdit(record);
        // The locked row is double-clicked twice, on its name and beside it, because the two would
        // otherwise take different ways: editing in place and the options dialog.
        std::strcpy(record.element.dataName, "__CLR_ITM_0_Color");
        list.BroadcastItemEdit(record);
        EXPECT_EQ(UndoSteps(locked), 0u);
        EXPECT_EQ(optionsOpened, 0);
        EXPECT_EQ(heard.Count(ColorationsViewContainerPane::kStartEdit), 0);
        // On an open coloration outside its name the options open; accepted, the step stays.
        record.cell = 1;
        NColoration* second = m_plugin->Run().current.GetColorationAt(1);
        list.BroadcastItemEdit(record);
        EXPECT_EQ(optionsOpened, 1);
        EXPECT_EQ(UndoSteps(second), 1u);
        EXPECT_EQ(heard.Count(ColorationsViewContainerPane::kLockChanged), 1);
        EXPECT_EQ(heard.Count(ColorationsViewContainerPane::kOptionsAccepted), 1);
        // The list's own options dialog answers Cancel: the step goes.
        list.SetOptionsDialog([](ColorationsViewContainerPane&, NColoration&) { return int32_t(2); });
        list.BroadcastItemEdit(record);
        // The count goes from 1 to 2 with the new double-click and back to 1 when the dialog
        // answers 2. The step that is left belongs to the accepted dialog before.
        EXPECT_EQ(UndoSteps(second), 1u);
        list.RemoveListener(&heard);
    });
}

} // namespace

namespace {

std::string ValueOfProofing(NColoration* coloration)
{
    NString active;
    coloration->GetProofing().GetString("Active", active);
    return active.GetUtf8();
}

std::string ValueOf(const NColoration* coloration, const char* key)
{
    // Gives "(none)" for a null coloration and for a key that is not there. An expected empty
    // string, as for the password of an unlocked copy, therefore means that the key exists and is
    // empty.
    NString value;
    return coloration && coloration->GetString(key, value) ? value.GetUtf8() : "(none)";
}

void SelectOnly(ColorationsViewContainerPane& list, std::initializer_list<int32_t> rows)
{
    // The marks are set straight in the model and not through a click. Where the rest of the
    // window has to know about the row as well, the tests call NotifyRowSelected themselves.
    list.GetModel()->Unmark(CContainerMarked::kAllEntries, CContainerMarked::kSelected);
    for (int32_t row : rows)
        list.GetModel()->Mark(row, CContainerMarked::kSelected);
}

void Command(ColorationsViewContainerPane& list, int32_t code)
{
    // The message carries the address of the parameter, which is valid only until this function
    // returns. The list has to read the code during the call and must not keep the pointer.
    list.ListenToMessage(ColorationsViewContainerPane::kListCommand, &code);
}

// The test runs as one chain: each command adds to the set the previous ones left, so the row
// numbers grow from 4 to 8. New colorations and copies are appended at the end, and the sources
// keep their rows.
TEST_F(ColorationsWindow, NewAndDuplicateAddUnlockedColorationsWithFreeNames)
{
    NColoration* locked = AddColoration("Cerrado", true);
    locked->SetString("Password", NString("clave"));
    locked->SetCString("Location", "Remote");
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorationsViewContainerPane& list = *window.List();
        NColorations& set = m_plugin->Run().current;
        Heard heard;
        list.AddListener(&heard);
        // The random source is held at 0, so whatever New draws by chance is the same on each run.
        list.SetRandomSource([] { return uint32_t(0); });

        // New without a selection: the new-coloration name with the count, selected.
        SelectOnly(list, {});
        Command(list, ColorationsViewContainerPane::kNew);
        EXPECT_EQ(Names(), "Verano,Invierno,Otoño,Cerrado,Colorido-4");
        EXPECT_EQ(Selected(list), std::vector<int32_t>{4});
        EXPECT_EQ(window.Current(), set.GetColorationAt(4));
        EXPECT_EQ(heard.Count(ColorationsViewContainerPane::kAdded), 1);
        EXPECT_EQ(heard.Count(ColorationsViewContainerPane::kSetAnnounced), 1);

        // New from the locked one: a copy, unlocked, without its password.
        SelectOnly(list, {3});
        Command(list, ColorationsViewContainerPane::kNew);
        NColoration* made = set.GetColorationAt(5);
        // The number in a new name is the count before the addition: the first New found four
        // colorations and gave Colorido-4, this one finds five and gives Colorido-5. The name of
        // the locked source plays no part in it.
        EXPECT_EQ(ValueOf(made, "Name"), "Colorido-5");
        EXPECT_EQ(ValueOf(made, "LockEdit"), "N");
        EXPECT_EQ(ValueOf(made, "Password"), "");

        // Duplicates of two rows: the copy word, the remote one brought home, both selected.
        SelectOnly(list, {0, 3});
        heard.Clear();
        Command(list, ColorationsViewContainerPane::kDuplicate);
        EXPECT_EQ(Names(), "Verano,Invierno,Otoño,Cerrado,Colorido-4,Colorido-5,Verano Copia,Cerrado Copia");
        EXPECT_EQ(Selected(list), (std::vector<int32_t>{6, 7}));
        EXPECT_EQ(ValueOf(set.GetColorationAt(7), "LockEdit"), "N");
        EXPECT_EQ(ValueOf(set.GetColorationAt(7), "Password"), "");
        // "Embeded" is spelled here as the value is stored. The comparison is literal, so another
        // spelling would not match.
        EXPECT_EQ(ValueOf(set.GetColorationAt(7), "Location"), "Embeded");
        EXPECT_EQ(ValueOf(set.GetColorationAt(3), "Password"), "clave") << "the source keeps its lock";
        // The copy of the copy takes the same candidate, numbered.
        SelectOnly(list, {6});
        Command(list, ColorationsViewContainerPane::kDuplicate);
        EXPECT_EQ(ValueOf(set.GetColorationAt(8), "Name"), "Verano Copia 1");
        // Codes that are not the list's change nothing.
        const std::string before = Names();
        for (int32_t code : {3, 5, 7, 8, 9, 99, -1})
            Command(list, code);
        EXPECT_EQ(Names(), before);
        list.RemoveListener(&heard);
    });
}

// A delete sorts the selected rows first: locked ones are left out, and the question comes only if
// something remains to be deleted. Afterwards either the locked rows stay selected or the row that
// moved into the gap is.
TEST_F(ColorationsWindow, DeleteKeepsLockedColorationsAndSelectsWhatFollows)
{
    AddColoration("Cerrado", true);
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorationsViewContainerPane& list = *window.List();
        NColorations& set = m_plugin->Run().current;
        // Both are captured by reference, so every step sets its own answer and counts its own
        // questions without installing the question anew.
        int asked = 0;
        bool answer = true;
        list.SetDeleteQuestion([&] {
            ++asked;
            return answer;
        });
        Heard heard;
        list.AddListener(&heard);
        struct Step
        {
            const char* what;
            std::vector<int32_t> selected;
            bool answer;
            std::string names;
            std::vector<int32_t> after;
            int asked;
        };
        // The steps build on each other. In the third, Invierno goes from row 1 and Cerrado moves
        // from row 3 to row 2, still selected. In the fourth, Otoño goes from row 1 and Cerrado
        // moves up into that row, where it is selected because it follows the deleted one.
        const Step steps[] = {
            {"only a locked one: a beep, no question", {3}, true, "Verano,Invierno,Otoño,Cerrado", {3}, 0},
            {"declined: nothing goes", {0}, false, "Verano,Invierno,Otoño,Cerrado", {0}, 1},
            {"a locked and an open one: the open one goes, the locked stays selected",
             {1, 3},
             true,
             "Verano,Otoño,Cerrado",
             {2},
             1},
            {"the row before the last: the one that follows is selected",
             {1},
             true,
             "Verano,Cerrado",
             {1},
             1},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            asked = 0;
            answer = s.answer;
            list.GetModel()->Unmark(CContainerMarked::kAllEntries, CContainerMarked::kSelected);
            for (int32_t row : s.selected)
                list.GetModel()->Mark(row, CContainerMarked::kSelected);
            Command(list, ColorationsViewContainerPane::kDelete);
            EXPECT_EQ(Names(), s.names);
            EXPECT_EQ(Selected(list), s.after);
            EXPECT_EQ(asked, s.asked);
        }
        // Unlocked, everything goes: nobody is current.
        set.GetColorationAt(1)->SetCString("LockEdit", "N");
        SelectOnly(list, {0, 1});
        heard.Clear();
        Command(list, ColorationsViewContainerPane::kDelete);
        EXPECT_EQ(Names(), "");
        EXPECT_EQ(heard.Count(ColorationsViewContainerPane::kDeleted), 1);
        // The number of messages is checked along with the null in the message, which makes sure
        // that the listeners were really told, and told once, that no coloration is current.
        EXPECT_EQ(heard.Count(ColorationsViewContainerPane::kCurrentColoration), 1);
        EXPECT_EQ(heard.Last(ColorationsViewContainerPane::kCurrentColoration), nullptr);
        EXPECT_EQ(window.Current(), nullptr);
        list.RemoveListener(&heard);
    });
}

// The names are chosen so that plain text order would give another result: by text, N-10 comes
// before N-2. Sorting by the part before the hyphen first gives A, B and three times N; the
// numbers then put N-2 before N-10, and N without a number comes first.
TEST_F(ColorationsWindow, SortOrdersByTheTextBeforeTheHyphenThenItsNumber)
{
    ColorationsRunState& run = m_plugin->Run();
    run.current.ClearColorations();
    for (const char* name : {"N-10", "B", "N-2", "N", "A-3"})
        AddColoration(name, false);
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorationsViewContainerPane& list = *window.List();
        // Kept as a pointer to follow the object itself. After sorting, the same object is in row
        // 3, so the colorations are moved and not filled with each other's values.
        NColoration* marked = run.current.GetColorationAt(2); // N-2
        SelectOnly(list, {2});
        Command(list, ColorationsViewContainerPane::kSort);
        EXPECT_EQ(Names(), "A-3,B,N,N-2,N-10");
        EXPECT_EQ(Selected(list), std::vector<int32_t>{3}) << "the mark moves with its coloration";
        EXPECT_EQ(run.current.GetColorationAt(3), marked);
    });
}

} // namespace

namespace {

// The lock's dialogs as a script: what each returns and how often it was asked.
struct ScriptedLock
{
    // 1 stands for the Ok of the lock dialog and 2 for its Cancel, the same numbers the window
    // uses for its own result.
    int32_t lockResult = 1;
    std::string lockPassword;
    int32_t unlockResult = 1;
    std::string typed;
    // What the question about an old-format coloration returns: 1 converts it and opens it, 0
    // duplicates the selection instead.
    int32_t oldFormatAnswer = -1;
    bool noPasswordAnswer = true;
    int locks = 0, unlocks = 0, oldFormats = 0, noPasswords = 0;
    // The passwords the list offered to the unlock dialog the last time it asked.
    std::vector<std::string> accepted;

    ColorationsViewContainerPane::LockDialogs Dialogs()
    {
        // The functions capture this object and read its fields when they are called. A test can
        // therefore change an answer between two commands without installing the dialogs again,
        // but the object has to live as long as the list may still ask.
        ColorationsViewContainerPane::LockDialogs d;
        d.lock = [this](NString& password) {
            ++locks;
            // The password is filled in whatever the result is. With a result of 2, the list has
            // to ignore a text that is there, which checks more than an empty one would.
            password = NString(lockPassword, NString::kEncodingUTF8);
            return lockResult;
        };
        d.unlock = [this](const std::vector<NString>& values, NString& out) {
            ++unlocks;
            // Emptied first, so that the list shows the latest question only and does not grow
            // over several commands.
            accepted.clear();
            for (const NString& v : values)
                accepted.push_back(v.GetUtf8());
            out = NString(typed, NString::kEncodingUTF8);
            return unlockResult;
        };
        d.oldFormat = [this] {
            ++oldFormats;
            return oldFormatAnswer;
        };
        d.noPassword = [this] {
            ++noPasswords;
            return noPasswordAnswer;
        };
        return d;
    }
};

// Rows 3 and 4 are locked with different passwords, row 0 is open. The test first adds a lock to a
// mixed selection, then takes locks off by password, and at the end by the rule for empty
// passwords.
TEST_F(ColorationsWindow, LockAndUnlockChangeOnlyWhatTheirPasswordsAllow)
{
    NColoration* locked = AddColoration("Cerrado", true);
    locked->SetString("Password", NString("vieja"));
    NColoration* other = AddColoration("Otro", true);
    // The last letter of this password takes two bytes in UTF-8. That allows a typed text that is
    // wrong by one byte only.
    other->SetString("Password", NString("clav\xc3\xa9"));
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorationsViewContainerPane& list = *window.List();
        NColoration* open = m_plugin->Run().current.GetColorationAt(0);
        ScriptedLock script;
        list.SetLockDialogs(script.Dialogs());
        // Lock a locked and an unlocked one: only the unlocked one takes the new password.
        script.lockPassword = "nueva";
        SelectOnly(list, {0, 3});
        list.LockSelected();
        EXPECT_EQ(ValueOf(open, "LockEdit"), "Y");
        EXPECT_EQ(ValueOf(open, "Password"), "nueva");
        // A coloration that is already locked keeps its old password and gets no undo step.
        // Otherwise locking a mixed selection would replace a password nobody had entered.
        EXPECT_EQ(ValueOf(locked, "Password"), "vieja");
        EXPECT_EQ(UndoSteps(open), 1u);
        EXPECT_EQ(UndoSteps(locked), 0u);
        // A cancelled lock dialog changes nothing.
        script.lockResult = 2;
        SelectOnly(list, {1});
        list.LockSelected();
        EXPECT_EQ(ValueOf(m_plugin->Run().current.GetColorationAt(1), "LockEdit"), "N");

        // Two passwords, one typed: only its owner is unlocked (the last byte counts too).
        struct Case
        {
            const char* typed;
            bool cerrado, otro;
        };
        // The first text stops after the first byte of the last letter and unlocks nothing. The
        // second is complete and unlocks Otro alone, since Cerrado has another password. The two
        // flags say whether each is still locked afterwards.
        for (const Case& c : {Case{"clav\xc3", true, true}, Case{"clav\xc3\xa9", true, false}}) {
            SCOPED_TRACE(c.typed);
            script.typed = c.typed;
            SelectOnly(list, {3, 4});
            list.UnlockSelected();
            // The dialog is given the passwords of both selected colorations, so a single typed
            // text can be tested against each of them.
            EXPECT_EQ(script.accepted, (std::vector<std::string>{"vieja", "clav\xc3\xa9"}));
            EXPECT_EQ(ValueOf(locked, "LockEdit") == "Y", c.cerrado);
            EXPECT_EQ(ValueOf(other, "LockEdit") == "Y", c.otro);
        }
        EXPECT_EQ(ValueOf(other, "Password"), "");
        // Every selected password empty: no dialog, all unlocked.
        locked->SetString("Password", NString(""));
        open->SetString("Password", NString(""));
        // The count is remembered and compared instead of expecting a fixed number, as the dialog
        // was already asked twice above. The open coloration from the start is still locked here
        // and had its password emptied just before.
        const int asked = script.unlocks;
        SelectOnly(list, {0, 3});
        list.UnlockSelected();
        EXPECT_EQ(script.unlocks, asked);
        EXPECT_EQ(ValueOf(locked, "LockEdit"), "N");
        EXPECT_EQ(ValueOf(open, "LockEdit"), "N");
    });
}

// The rows are 3 for the locked remote coloration, 4 for the old-format one and 5 for the locked
// one without a password. A double-click has to clear such an obstacle before the options open,
// and the counters of the script show which question was asked.
TEST_F(ColorationsWindow, TheDoubleClickUnlocksConvertsOrDuplicatesFirst)
{
    NColoration* remote = AddColoration("Remoto", true);
    remote->SetCString("Location", "Remote");
    // The last character of the name takes two bytes in UTF-8. Conversion drops the last
    // character, and dropping a single byte would leave half a letter behind.
    NColoration* old = AddColoration("Viejo\xc3\xb1", false);
    old->SetCString("Location", "Binary");
    NColoration* empty = AddColoration("Sin clave", true);
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorationsViewContainerPane& list = *window.List();
        NColorations& set = m_plugin->Run().current;
        ScriptedLock script;
        list.SetLockDialogs(script.Dialogs());
        int options = 0;
        list.SetOptionsDialog([&](ColorationsViewContainerPane&, NColoration&) {
            ++options;
            return int32_t(1);
        });
        // Selects the row before the double-click, as a real one would: the answer that duplicates
        // works on the selection and not on the clicked row.
        const auto doubleClick = [&](int32_t row) {
            SelectOnly(list, {row});
            ViewCellRecord record;
            record.cell = row;
            std::strcpy(record.element.dataName, "__CLR_ITM_0_Color");
            list.BroadcastItemEdit(record);
        };
        // A locked remote coloration: nothing asked, nothing opened, no step left.
        doubleClick(3);
        // The three counters are added up so that one check covers all the questions.
        EXPECT_EQ(script.unlocks + script.noPasswords + script.oldFormats, 0);
        EXPECT_EQ(options, 0);
        EXPECT_EQ(UndoSteps(remote), 0u);
        // An unlocked old one answered with the second button: the selection duplicated.
        script.oldFormatAnswer = 0;
        doubleClick(4);
        EXPECT_EQ(script.oldFormats, 1);
        EXPECT_EQ(options, 0);
        // The six colorations became seven, and the copy is in the last row. Its name is already
        // without the extra character, while the source keeps it until it is converted below.
        ASSERT_EQ(set.GetColorationCount(), 7u);
        EXPECT_EQ(ValueOf(set.GetColorationAt(6), "Name"), "Viejo Copia");
        // With the first button: converted (its whole last character gone) and opened.
        script.oldFormatAnswer = 1;
        doubleClick(4);
        EXPECT_EQ(ValueOf(old, "Name"), "Viejo");
        EXPECT_EQ(ValueOf(old, "Location"), "Embeded");
        EXPECT_EQ(ValueOf(old, "v80tov81"), "Y");
        EXPECT_EQ(options, 1);
        EXPECT_EQ(UndoSteps(old), 2u) << "the duplicating double-click's step stays too";
        // Locked without a password: the question decides.
        script.noPasswordAnswer = false;
        // When the question is declined, the lock stays, the options stay closed and the step
        // recorded by the double-click is taken back.
        doubleClick(5);
        EXPECT_EQ(ValueOf(empty, "LockEdit"), "Y");
        EXPECT_EQ(UndoSteps(empty), 0u);
        EXPECT_EQ(options, 1);
        script.noPasswordAnswer = true;
        doubleClick(5);
        EXPECT_EQ(ValueOf(empty, "LockEdit"), "N");
        EXPECT_EQ(options, 2);
        EXPECT_EQ(script.unlocks, 0) << "no password: no dialog";
    });
}

} // namespace

namespace {

using List = ColorationsViewContainerPane;

TEST_F(ColorationsWindow, TheContextMenuEnablesWhatTheSelectionAllows)
{
    // These three take rows 3, 4 and 5: locked and remote, locked without a location, and open but
    // stored locally. Together with the plain rows 0 to 2 they cover the combinations the cases
    // need.
    NColoration* remote = AddColoration("Remoto", true);
    remote->SetCString("Location", "Remote");
    AddColoration("Cerrado", true);
    NColoration* local = AddColoration("Propio", false);
    local->SetCString("Location", "Local");
    struct Case
    {
        const char* what;
        std::vector<int32_t> rows;
        int32_t folders;
        std::vector<int32_t> enabled;
    };
    // The entries that are enabled in all six cases. The cases list only what comes on top, which
    // keeps visible what the selection changes.
    const std::vector<int32_t> always = {List::kMenuNew, List::kMenuSort, List::kMenuLoad,
                                         List::kMenuSaveAll16, List::kMenuSaveAll8};
    // The result is sorted because the entries found in the menu are collected by ascending
    // number, and the two lists are compared as they stand.
    const auto with = [&](std::vector<int32_t> more) {
        more.insert(more.end(), always.begin(), always.end());
        std::sort(more.begin(), more.end());
        return more;
    };
    // Rows 0 to 2 never had a location set and count as embedded: storing them in the document is
    // off, and storing them locally needs the local folder. A mixed selection of an open and a
    // locked row offers both Lock and Unlock, while Information and Hue need fewer than two rows.
    const Case cases[] = {
        {"empty space with no selection", {}, 0, with({List::kMenuInformation})},
        {"one open embedded coloration, no local folder",
         {0},
         0,
         with({List::kMenuDuplicate, List::kMenuDelete, List::kMenuInformation, List::kMenuHue,
               List::kMenuSaveSelection16, List::kMenuSaveSelection8, List::kMenuLock})},
        {"the same with the local folder",
         {0},
         1,
         with({List::kMenuDuplicate, List::kMenuDelete, List::kMenuInformation, List::kMenuHue,
               List::kMenuSaveSelection16, List::kMenuSaveSelection8, List::kMenuLock,
               List::kMenuStoreLocally})},
        {"a single locked remote coloration",
         {3},
         1,
         with({List::kMenuDuplicate, List::kMenuInformation, List::kMenuSaveSelection16,
               List::kMenuSaveSelection8})},
        {"a single local one",
         {5},
         1,
         with({List::kMenuDuplicate, List::kMenuDelete, List::kMenuInformation, List::kMenuHue,
               List::kMenuSaveSelection16, List::kMenuSaveSelection8, List::kMenuLock,
               List::kMenuStoreEmbedded})},
        {"several rows, one locked",
         {1, 4},
         1,
         with({List::kMenuDuplicate, List::kMenuDelete, List::kMenuSaveSelection16, List::kMenuSaveSelection8,
               List::kMenuLock, List::kMenuUnlock, List::kMenuStoreEmbedded, List::kMenuStoreLocally})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the window opens: 0 means that there is no local folder and 1 that there is
        // one.
        m_plugin->Run().locationFlags = c.folders;
        RunWindow([&](wxDialog*, ColorationsDialog& window) {
            ColorationsViewContainerPane& list = *window.List();
            list.GetModel()->Unmark(CContainerMarked::kAllEntries, CContainerMarked::kSelected);
            for (int32_t row : c.rows)
                list.GetModel()->Mark(row, CContainerMarked::kSelected);
            const auto on = list.ContextEnabling();
            std::vector<int32_t> enabled;
            for (int32_t entry = 0; entry < List::kMenuEntries; ++entry)
                if (on[size_t(entry)])
                    enabled.push_back(entry);
            EXPECT_EQ(enabled, c.enabled);
        });
    }
    m_plugin->Run().locationFlags = 0;
}

TEST_F(ColorationsWindow, TheContextMenuUndoesRedoesAndMovesColorationsBetweenLocations)
{
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorationsViewContainerPane& list = *window.List();
        NColoration* first = m_plugin->Run().current.GetColorationAt(0);
        Heard heard;
        list.AddListener(&heard);
        int hueRuns = 0;
        ASSERT_NE(window.Channels(), nullptr);
        // Takes the place of showing the HSL dialog, which would otherwise wait for the user. It
        // counts the calls and answers 2, the number used for Cancel.
        window.Channels()->SetHSLRunner([&](ColorationViewContainerPane&, ColorationHSLDialog&) {
            ++hueRuns;
            return int32_t(2);
        });
        SelectOnly(list, {0});
        EXPECT_FALSE(list.ContextEnabling()[List::kMenuUndo]);
        // A rename is one step: undone and redone from the menu.
        ViewCellRecord record;
        record.cell = 0;
        std::strcpy(record.element.dataName, "Name");
        list.BroadcastItemEdit(record);
        EditLayoutTextPane::StoreCellText("Primavera", record.value.text);
        list.ListenToMessage(List::kEdited, &record);
        // Fatal, because the undo that follows would otherwise have nothing to take back and the
        // later checks would only repeat the same failure.
        ASSERT_TRUE(list.ContextEnabling()[List::kMenuUndo]);
        list.RunContextEntry(List::kMenuUndo);
        EXPECT_EQ(ValueOf(first, "Name"), "Verano");
        EXPECT_EQ(heard.Count(List::kUndone), 1);
        EXPECT_TRUE(list.ContextEnabling()[List::kMenuRedo]);
        list.RunContextEntry(List::kMenuRedo);
        EXPECT_EQ(ValueOf(first, "Name"), "Primavera");
        // Store locally and back, each one undo step and a broadcast.
        const size_t steps = UndoSteps(first);
        list.RunContextEntry(List::kMenuStoreLocally);
        EXPECT_EQ(ValueOf(first, "Location"), "Local");
        list.RunContextEntry(List::kMenuStoreEmbedded);
        EXPECT_EQ(ValueOf(first, "Location"), "Embeded");
        EXPECT_EQ(UndoSteps(first), steps + 2);
        EXPECT_EQ(heard.Count(List::kLockChanged), 2);
        // Hue goes to the list's listeners as command 8; Sort runs in the list.
        list.RunContextEntry(List::kMenuHue);
        ASSERT_NE(heard.Last(List::kListCommand), nullptr);
        EXPECT_EQ(hueRuns, 1) << "the channel view runs the HSL dialog over the current coloration";
        list.RunContextEntry(List::kMenuSort);
        // The redone rename counts for the sort: as Primavera, the first coloration goes to the
        // end. As Verano it would have been last as well, so the text itself shows that the redo
        // held.
        EXPECT_EQ(Names(), "Invierno,Otoño,Primavera");
        list.RemoveListener(&heard);
    });
}

// The channel view in the window: it shows the current coloration, a double-click edits a
// channel through the channel options (one undo step, undone and redone by Ctrl+Z and
// Ctrl+Shift+Z), the preview's proofing entry switches the coloration's proofing and the
// channel view's answer checks it; Ok writes both into the document's colorations.
TEST_F(ColorationsWindow, TheChannelViewsEditAndTheProofingReachTheDocument)
{
    NColoration* first = m_plugin->Run().current.GetColorationAt(0);
    for (int i = 0; i < 2; ++i) {
        // The item is created on the coloration it belongs to and then added to it. Both channels
        // get the same name, so a changed name points to the one that was edited.
        auto* channel = new NColorationItem(0, first);
        channel->SetInt("ChannelNo", i);
        channel->SetCString("Name", "Grana");
        first->AddItem(channel, false);
    }
    const auto channelName = [](NColoration* coloration) {
        NString name;
        // Looks at the second channel, the one double-clicked below. It takes the coloration as a
        // parameter because it is used on the run's coloration and later on the one read from the
        // document.
        coloration->GetItemAt(1)->GetString("Name", name);
        return name.GetUtf8();
    };
    // The run's services put the histories behind the views' undo at start-up.
    InstallColorationsUndo(nullptr);
    const int32_t result = RunWindow([&](wxDialog* d, ColorationsDialog& window) {
        ColorationViewContainerPane* channels = window.Channels();
        ColorationsPreviewOptionsPane* options = window.PreviewOptions();
        ASSERT_NE(channels, nullptr);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(channels->Shown(), first);
        // Answers in place of the channel options dialog. It is given the edited channel and the
        // list of all channels, changes the name directly in the channel and returns 1, so the
        // view keeps the undo step.
        channels->SetOptionsDialog([](ColorationViewContainerPane&, NColoration&, NColorationItem& channel,
                                      const std::vector<NColorationItem*>& all) {
            EXPECT_EQ(all.size(), 2u);
            channel.SetCString("Name", "Carmin");
            return int32_t(1);
        });
        ViewCellRecord record;
        record.cell = 1;
        channels->BroadcastItemEdit(record);
        EXPECT_EQ(channelName(first), "Carmin");
        EXPECT_EQ(UndoSteps(first), 1u);
        window.ObeyCommand(uint32_t('Z') << 16 | ColorationsDialog::kCtrlKey, nullptr);
        EXPECT_EQ(channelName(first), "Grana") << "Ctrl+Z";
        window.ObeyCommand(uint32_t('Z') << 16 | ColorationsDialog::kCtrlKey | ColorationsDialog::kShiftKey,
                           nullptr);
        EXPECT_EQ(channelName(first), "Carmin") << "Ctrl+Shift+Z";
        EXPECT_FALSE(options->IsChecked(ColorationsPreviewOptionsPane::kProofEntry));
        // The choice goes through the preview's menu handler, not straight to the coloration. The
        // tick checked afterwards has to come back from the window: the pane hears of the change
        // and then shows it.
        options->OnMenuChoice(ColorationsPreviewOptionsPane::kProofEntry);
        EXPECT_EQ(ValueOfProofing(first), "Y");
        EXPECT_TRUE(options->IsChecked(ColorationsPreviewOptionsPane::kProofEntry));
        panetest::Click(d, ColorationsDialog::kOK);
    });
    // Taken out before the fatal assertions below, so that a failure there does not leave the undo
    // services installed for later tests.
    RemoveColorationsUndo();
    ASSERT_EQ(result, 1);
    ASSERT_EQ(m_plugin->SaveRunColorations(result), 0);
    NColorations stored;
    ASSERT_NO_FATAL_FAILURE(LoadDocumentColorations(stored));
    // Read from a set filled from the document's bytes. It is a different object from the
    // coloration edited above, so the name and the proofing value have made the whole way through
    // saving.
    NColoration* written = stored.GetColorationAt(0);
    ASSERT_NE(written, nullptr);
    ASSERT_EQ(written->GetItemCount(), 2u);
    EXPECT_EQ(channelName(written), "Carmin");
    EXPECT_EQ(ValueOfProofing(written), "Y");
}

// The channel view as the designer meets it, with the drawer and converter the plug-in
// makes current when it loads: a double-click opens the channel options, whose colour
// chip shows the channel; a Ctrl+double-click on a colour channel runs the colour pickers
// (a scripted picker here), the row then shows the new colour, one undo step is kept,
// and Ok writes the colour into the document's colorations.
TEST_F(ColorationsWindow, AChannelsColourIsShownAndAPickedColourReachesTheDocument)
{
    // Both are locals that stay alive until the end of the test, so the drawing and converting
    // inside the window can use them the whole time.
    const CPSCMMDraw drawer(HostDisplayPixelsProc(), nullptr, nullptr, true);
    const CPSCMMConvertColor converter(sPSColorSpace);
    NColoration* first = m_plugin->Run().current.GetColorationAt(0);
    first->GetProfile().SetFromName(NString("@sRGB"));
    for (int i = 0; i < 2; ++i) {
        auto* channel = new NColorationItem(0, first);
        channel->SetInt("ChannelNo", i);
        channel->SetCString("ChannelName", "Grana");
        channel->SetCString("Method", "Multiply");
        channel->SetCString("Visible", "Y");
        channel->SetCString("LockEdit", "N");
        channel->SetInt("Opacity", 255);
        // Both channels start as pure red, which makes the later blue of one of them easy to tell
        // by its red and blue parts.
        channel->SetGradient(NGradient(256, channeltest::Rgb(1, 0, 0), false, nullptr));
        first->AddItem(channel, false);
    }
    InstallColorationsUndo(nullptr);
    // The picker is set for the whole process and not for this window, so it has to be taken back
    // after the run. It writes pure blue into the request and returns 0, which counts as a colour
    // chosen.
    ChannelChangeColor::SetProcessPicker([](ChannelColorRequest& request, CListener*) {
        const float blue[4] = {0, 0, 1, 0};
        std::copy(blue, blue + 4, request.components);
        request.mode = 0;
        return int16_t(0);
    });
    uint32_t before = 0, after = 0, chip = 0;
    // Draws an item into an off-screen canvas of its own size and returns one pixel; a negative
    // coordinate means the middle. The canvas starts as mid-grey, with red and blue at 128. A chip
    // that draws nothing therefore fails both kinds of check below, the one for above 200 and the
    // one for below 60.
    const auto drawn = [](wxControl* item, const std::function<void(NDrawer*)>& draw, int32_t x, int32_t y) {
        _t_ADMRect local{};
        sADMItem.GetLocalRect(item, &local);
        panetest::OffscreenDrawer canvas(local.right - local.left, local.bottom - local.top, 0xFF808080u);
        draw(canvas.drawer);
        return canvas.Pixel(x < 0 ? (local.right - local.left) / 2 : x,
                            y < 0 ? (local.bottom - local.top) / 2 : y);
    };
    const int32_t result = RunWindow([&](wxDialog* d, ColorationsDialog& window) {
        ColorationViewContainerPane* channels = window.Channels();
        ASSERT_NE(channels, nullptr);
        ASSERT_EQ(channels->Shown(), first);
        // The chip of the second row: the rows are 16 pixels apart from a margin of 1.
        const auto row = [&] {
            // The point is 8 pixels from the left and 1 + 16 + 8 = 25 from the top: the margin,
            // the whole first row and half of the second.
            return drawn(
                channels->GetItem(), [&](NDrawer* canvas) { channels->Draw(canvas); }, 8, 1 + 16 + 8);
        };

        panetest::WhenModal([&](wxDialog* options) {
            wxControl* item = sADMDialog.GetItem(options, ChannelOptionsDialog::kColorPreview);
            // The dialog's colour item is drawn through the draw procedure installed on it, so the
            // pixel shows what the dialog itself would paint.
            chip = drawn(
                item, [&](NDrawer* canvas) { sADMItem.GetDrawProc(item)(item, canvas); }, -1, -1);
            channeltest::DialogPicture(options).Keep("h23-channel-options");
            panetest::Click(options, ChannelOptionsDialog::kCancel);
        });
        ViewCellRecord record;
        record.cell = 1;
        channels->BroadcastItemEdit(record);
        EXPECT_EQ(UndoSteps(first), 0u) << "the options were cancelled";
        // The coloration shown again, as a change of it shows it: the rows' chips are drawn
        // from then on.
        channels->ListenToMessage(ColorationViewContainerPane::kColorationChanged, first);
        before = row();

        // The same record is sent again with Ctrl set, which leads to the picker and not to the
        // options dialog. No steps for a modal dialog are registered this time.
        record.modifiers = ColorationViewContainerPane::kCtrl;
        channels->BroadcastItemEdit(record);
        EXPECT_EQ(UndoSteps(first), 1u);
        after = row();
        channeltest::DialogPicture(d).Keep("h23-main-window-channel-colour");
        panetest::Click(d, ColorationsDialog::kOK);
    });
    // Back to the normal picker before the first fatal assertion, so that a failure below cannot
    // leave the scripted one behind.
    ChannelChangeColor::SetProcessPicker(nullptr);
    RemoveColorationsUndo();
    ASSERT_EQ(result, 1);
    using panetest::Blue;
    using panetest::Red;
    // The limits are wide on purpose. The colours pass through a profile conversion for the
    // display, so the test asks for clearly red or clearly blue and not for exact values.
    EXPECT_GT(Red(chip), 200) << "the options' chip shows the red channel " << std::hex << chip;
    EXPECT_LT(Blue(chip), 60);
    EXPECT_GT(Red(before), 200) << "red before " << std::hex << before;
    EXPECT_LT(Blue(before), 60);
    EXPECT_LT(Red(after), 60) << "blue after " << std::hex << after;
    EXPECT_GT(Blue(after), 200);
    ASSERT_EQ(m_plugin->SaveRunColorations(result), 0);
    NColorations stored;
    ASSERT_NO_FATAL_FAILURE(LoadDocumentColorations(stored));
    ASSERT_NE(stored.GetColorationAt(0), nullptr);
    ASSERT_EQ(stored.GetColorationAt(0)->GetItemCount(), 2u);
    EXPECT_EQ(channeltest::Hue(*stored.GetColorationAt(0)->GetItemAt(1)), "B");
    // The first channel is still red in the document: the picked colour went to the double-clicked
    // channel alone.
    EXPECT_EQ(channeltest::Hue(*stored.GetColorationAt(0)->GetItemAt(0)), "R");
}

// The colour read-out starts in the stored space (one it does not know: the value's own)
// and its space, the value's own included, is stored when the window closes.
TEST_F(ColorationsWindow, TheReadOutsSpaceIsRestoredAndStored)
{
    struct Case
    {
        const char* what;
        int32_t stored;
        int16_t shown;
        int16_t chosen;
    };
    // -1 is the value's own space. 70000 does not fit into 16 bits and would wrap to 4464 if it
    // were simply cut down; it is treated like the unknown 42, and the read-out starts at -1. The
    // chosen spaces differ from the stored ones, so each close has to write.
    const Case cases[] = {
        {"HSL, then the value's own", 5, 5, -1},
        {"an unknown space", 42, -1, 6},
        {"one past 16 bits", 70000, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColorationsPrefs::WriteInt(ColorationsKeys::kInfoColorSpacePlus, c.stored);
        RunWindow([&](wxDialog*, ColorationsDialog& window) {
            ASSERT_NE(window.ColorValue(), nullptr);
            EXPECT_EQ(window.ColorValue()->GetComposition(), c.shown);
            window.ColorValue()->SetComposition(c.chosen);
        });
        // The default is -7 because -1 is a valid stored value here: with -1 as default, a missing
        // key would look like a stored one.
        EXPECT_EQ(ColorationsPrefs::ReadInt(ColorationsKeys::kInfoColorSpacePlus, -7), c.chosen);
    }
}

// Ctrl+K through the commander chain opens the plug-in's preferences dialog from the
// preferences button; its Ok stores the preferences and gives the run's sets the
// use-composite-channels flag.
TEST_F(ColorationsWindow, ThePreferencesDialogsOkGivesTheRunsSetsTheCompositeFlag)
{
    namespace K = ColorationsKeys;
    RunWindow([&](wxDialog*, ColorationsDialog&) {
        bool opened = false;
        // Registered before the key is sent, as the dispatch waits for the preferences dialog to
        // close.
        panetest::WhenModal([&](wxDialog* preferences) {
            opened = panetest::DialogObject<ColorationsPreferencesDialog>(preferences) != nullptr;
            panetest::ToggleCheck(preferences, ColorationsPreferencesDialog::kUseComposite);
            panetest::Click(preferences, ColorationsPreferencesDialog::kOk);
        });
        EXPECT_TRUE(CCommander::DispatchCommand(uint32_t('k') << 16 | ColorationsDialog::kCtrlKey, nullptr));
        EXPECT_TRUE(opened);
    });
    // The box was toggled once and the flag is now false, so it was on when the dialog opened. The
    // default of true makes sure that the false was stored.
    EXPECT_FALSE(ColorationsPrefs::ReadFlag(K::kUseCompositeChannels, true));
    ColorationsRunState& run = m_plugin->Run();
    // The flag is checked on each of the five sets the run holds, not just on the one shown in the
    // list, since the others can be shown or saved later without the dialog being opened again.
    for (NColorations* set : {&run.current, &run.all, &run.documentSet, &run.local, &run.remote}) {
        NString flag;
        set->GetString("UseCompositeChannels", flag);
        EXPECT_EQ(flag.GetUtf8(), "N");
    }
    // These settings belong to the whole process and outlive the run. They are put back because
    // the Ok of the preferences dialog sets them.
    ColorationsProcessSettings::Module().SetRampExponent(1.0);
    ColorationsProcessSettings::Module().SetColorDeltaFormula(0);
}

} // namespace

namespace {

// The save is run through a chooser function that receives the suggested path and answers with a
// fixed one. The set's name and the coloration's name hold characters that cannot stand in a file
// name; they become underscores in the suggestion, while the names inside the file stay as they
// are.
TEST_F(ColorationsWindow, SavesWriteTheSelectionUnlockedAndTheOldFormatNothing)
{
    NColoration* locked = AddColoration("Cer/rado", true);
    locked->SetString("Password", NString("clave"));
    m_plugin->Run().current.SetString("Name", NString("dise:no"));
    const std::string folder = colorationstest::ConfigHome() + "/window/saves/";
    fs::remove_all(folder);
    fs::create_directories(folder);
    struct Case
    {
        const char* what;
        int32_t format;
        int32_t command;
        std::vector<int32_t> rows;
        const char* suggested;
        int32_t result;
        size_t written; // colorations in the file; 0: no file
        const char* lock;
    };
    // Commands 11 and 12 write the selection, with the locks taken off in the file; 13 writes the
    // whole set with its locks. With format 1 the file is written, and with format 0 the save ends
    // in an error. In the second case only the start of the suggestion is given, because the word
    // for a partial save follows it.
    const Case cases[] = {
        {"one selected: its name in the suggestion, copies unlocked",
         1,
         11,
         {3},
         "dise_no_Cer_rado",
         0,
         1,
         "N"},
        {"two of four selected: the part word", 1, 12, {0, 3}, "dise_no_", 0, 2, "N"},
        {"save all: the set as it is, locks included", 1, 13, {0}, "dise_no", 0, 4, "Y"},
        {"the old format: nothing written, the export error with -1",
         0,
         11,
         {3},
         "dise_no_Cer_rado",
         -1,
         0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColorationsPrefs::WriteInt(ColorationsKeys::kSaveFormat, c.format);
        m_boxes.messages.clear();
        // The name is built from the command and the format, so each case writes to a path of its
        // own, such as "111" for command 11 in format 1, and cannot find a file of another case.
        const std::string chosen = folder + std::to_string(c.command) + std::to_string(c.format);
        std::string suggested;
        // A value no save returns, so the check also fails if the steps never ran.
        int32_t result = 99;
        RunWindow([&](wxDialog*, ColorationsDialog& window) {
            ColorationsViewContainerPane& list = *window.List();
            // The path comes in as the suggestion and goes out as the choice. It has no extension;
            // the list adds the one of the format, which the test appends by hand below to find
            // the file.
            list.SetSaveChooser([&](std::string& path, const std::string&) {
                suggested = path;
                path = chosen;
                return int16_t(0);
            });
            SelectOnly(list, std::initializer_list<int32_t>{});
            for (int32_t row : c.rows)
                list.GetModel()->Mark(row, CContainerMarked::kSelected);
            result = list.SaveColorations(c.command);
        });
        EXPECT_EQ(result, c.result);
        // Searching backwards from position 0 finds the text only at the very start, which makes
        // this a test for a prefix.
        EXPECT_EQ(suggested.rfind(c.suggested, 0), 0u) << suggested;
        const std::string file = chosen + (c.format == 0 ? ".xcl" : ".xcm");
        if (c.written == 0) {
            EXPECT_FALSE(fs::exists(file));
            ASSERT_EQ(m_boxes.messages.size(), 1u);
            EXPECT_NE(m_boxes.messages[0].find("-1"), std::string::npos) << m_boxes.messages[0];
            continue;
        }
        ASSERT_TRUE(fs::exists(file)) << file;
        NColorations read;
        ASSERT_EQ(read.LoadFile(NPath(file), NColorations::kLoadAll, nullptr, nullptr, 0), 0);
        ASSERT_EQ(read.GetColorationCount(), c.written);
        // The locked coloration is the last one selected and also the last of the set, so the last
        // one in the file is that coloration in all three written cases.
        const NColoration* last = read.GetColorationAt(int32_t(c.written) - 1);
        EXPECT_EQ(ValueOf(last, "LockEdit"), c.lock);
        EXPECT_EQ(ValueOf(last, "Name"), "Cer/rado") << "the names in the file are the colorations' own";
    }
    // Cancelled: nothing written, nothing said.
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        window.List()->SetSaveChooser([](std::string&, const std::string&) { return int16_t(-43); });
        // The chooser's code for a cancelled choice comes back unchanged as the result of the
        // save.
        EXPECT_EQ(window.List()->SaveColorations(13), -43);
    });
    fs::remove_all(folder);
}

} // namespace

namespace {

// A coloration as the XML of a colorations file.
std::string ColorationXml(const char* name, const char* extra = "")
{
    // The parts are joined without any escaping, so a name or an attribute passed here must not
    // hold quotes or angle brackets of its own.
    return std::string("<Coloration Name=\"") + name + "\" " + extra + "/>";
}

// The files are written by hand and not by a save, so that the test can give them what a save
// would not produce: a lock that has to go, a name that clashes in another case and a text that
// breaks off.
TEST_F(ColorationsWindow, LoadAppendsTheFilesColorationsUnderFreeNamesAndUnlocked)
{
    const std::string folder = colorationstest::ConfigHome() + "/window/loads/";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string good = folder + "traidos.XCM";
    // The stream is a temporary that closes at the end of the statement. The file is complete on
    // disk before the list reads it.
    std::ofstream(good) << "<Rodovarerov>"
                        << ColorationXml("verano", "LockEdit=\"Y\" Password=\"clave\" Location=\"Remote\"")
                        << ColorationXml("Nuevo") << "</Rodovarerov>";
    const std::string cut = folder + "cortado.xcm";
    std::ofstream(cut) << "<Rodovarerov><Coloration Name=\"A\"";
    const std::string other = folder + "notas.txt";
    std::ofstream(other) << "<Rodovarerov>" << ColorationXml("Texto") << "</Rodovarerov>";
    struct Case
    {
        const char* what;
        std::string path;
        int16_t chooser;
        int32_t result;
        const char* names;
        size_t alerts;
    };
    const std::string before = "Verano,Invierno,Otoño";
    // A cancelled choice and a file of another kind both give 0 and stay silent; only the file
    // that breaks off is reported, with -39. In the good file "verano" clashes with Verano when
    // case is ignored and becomes verano-1, while Nuevo is free and stays.
    const Case cases[] = {
        {"cancelled", good, -128, 0, "Verano,Invierno,Otoño", 0},
        {"another kind is ignored", other, 0, 0, "Verano,Invierno,Otoño", 0},
        {"a cut file: the import error, nothing added", cut, 0, -39, "Verano,Invierno,Otoño", 1},
        {"an upper-case extension loads, clashing names numbered", good, 0, 0,
         "Verano,Invierno,Otoño,verano-1,Nuevo", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_boxes.messages.clear();
        int32_t result = 99;
        RunWindow([&](wxDialog*, ColorationsDialog& window) {
            ColorationsViewContainerPane& list = *window.List();
            list.SetLoadChooser([&](std::string& path) {
                path = c.path;
                return c.chooser;
            });
            Heard heard;
            list.AddListener(&heard);
            result = list.LoadColorations();
            EXPECT_EQ(Names(), c.names);
            // Only the case that adds something goes on from here. The first loaded coloration is
            // in row 3, behind the three already there, and the last one, row 4, ends up selected.
            if (std::string(c.names) != before) {
                NColorations& set = m_plugin->Run().current;
                NColoration* loaded = set.GetColorationAt(3);
                EXPECT_EQ(ValueOf(loaded, "LockEdit"), "N");
                EXPECT_EQ(ValueOf(loaded, "Password"), "");
                EXPECT_EQ(ValueOf(loaded, "Location"), "Embeded") << "the default location, not the file's";
                EXPECT_EQ(Selected(list), std::vector<int32_t>{4});
                EXPECT_EQ(heard.Count(ColorationsViewContainerPane::kAdded), 1);
                // A fresh coloration is prepared for the document in order to learn how many
                // channels it should have. Comparing with its count avoids a fixed number that
                // would depend on how the fixture builds the document.
                NColoration channels(set.GetSpace(), nullptr);
                m_plugin->PrepareColorationForDocument(channels, true, true);
                ASSERT_GT(channels.GetItemCount(), 0u);
                EXPECT_EQ(loaded->GetItemCount(), channels.GetItemCount())
                    << "the loaded coloration has the document's channels";
                // Loaded through the menu's code as well: the same file again, new numbers.
                Command(list, ColorationsViewContainerPane::kLoad);
                // Both names are taken by now. The clash is counted up from the name in the file,
                // so this gives verano-2 and not verano-1-1, and Nuevo gets its first number.
                EXPECT_EQ(Names(), std::string(c.names) + ",verano-2,Nuevo-1");
            }
            list.RemoveListener(&heard);
        });
        EXPECT_EQ(result, c.result);
        ASSERT_EQ(m_boxes.messages.size(), c.alerts);
        if (c.alerts) {
            EXPECT_NE(m_boxes.messages[0].find("-39"), std::string::npos) << m_boxes.messages[0];
        }
        // The loaded colorations are removed and the three names built anew, so that each case
        // starts from the same set.
        m_plugin->Run().current.ClearColorations();
        for (const char* name : {"Verano", "Invierno", "Otoño"})
            AddColoration(name, false);
    }
    fs::remove_all(folder);
}

// New takes its values from the settings held by the run. The test puts a maximum ink and a
// location there that differ from the usual ones, and gives row 0 an ink set that must not travel
// into the new coloration.
TEST_F(ColorationsWindow, NewTakesTheDefaultSettingsAndItsCopyStartsOverOnItsProfile)
{
    m_plugin->Run().settings = std::make_unique<NColorationSettingsFolder>();
    NColorationSettings* held = m_plugin->Run().settings->GetHeldColoration();
    held->SetCString("MaxInk", "240");
    held->SetCString("Location", "Local");
    NColoration* source = m_plugin->Run().current.GetColorationAt(0);
    source->GetInkSetting().SetCString("Name", "Tintas viejas");
    source->GetInkSetting().SetCString("Enable", "Y");
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorationsViewContainerPane& list = *window.List();
        list.SetRandomSource([] { return uint32_t(0); });
        NColorations& set = m_plugin->Run().current;
        struct Case
        {
            const char* what;
            std::vector<int32_t> rows;
        };
        // In the second case the new coloration starts as a copy of row 0 and still ends with the
        // values of the settings: the ink set of the source is gone from the copy.
        const Case cases[] = {{"no selection", {}}, {"from a coloration with an ink set", {0}}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SelectOnly(list, {});
            for (int32_t row : c.rows)
                list.GetModel()->Mark(row, CContainerMarked::kSelected);
            Command(list, ColorationsViewContainerPane::kNew);
            NColoration* made = set.GetColorationAt(int32_t(set.GetColorationCount()) - 1);
            EXPECT_EQ(ValueOf(made, "MaxInk"), "240");
            EXPECT_EQ(ValueOf(made, "Location"), "Local");
            EXPECT_FALSE(made->GetInkSetting().HasName()) << "the default settings name no ink set";
        }
        EXPECT_TRUE(source->GetInkSetting().HasName()) << "the source keeps its ink set";
    });
    m_plugin->Run().settings.reset();
}

// The process-wide server actions of a test: the list is filled while it lives.
class ServerActions
{
public:
    ServerActions()
    {
        // The holder is a member and is therefore complete before this body runs, so the list it
        // provides can be filled here. When the object goes, the holder goes with it.
        CServerActions* list = CStServerActions::List();
        // The indices 0, 1 and 2 follow this order, and the tests name the actions by them. The
        // first of the two flags means that the whole selection goes in one call, the second that
        // the action runs automatically, which keeps it out of the menu.
        list->Add("Enviar", "/colorways", "", "XCM", false, false);
        list->Add("Siempre", "/auto", "", "XCM", false, true);
        list->Add("Todos", "/all", "", "XCM", true, false);
    }

private:
    CStServerActions m_holder;
};

TEST_F(ColorationsWindow, TheContextMenuShowsItsEntriesAndRunsTheChosenOne)
{
    ServerActions actions;
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorationsViewContainerPane& list = *window.List();
        // The suites are used to read the real entries out of the popup, so the texts and states
        // checked are those the user would see.
        jovADMListSuite lists;
        jovADMEntrySuite entries;
        std::vector<std::string> texts;
        std::vector<bool> enabled;
        int32_t choice = -1;
        // Called in place of showing the popup. It notes the entries as they are at that moment
        // and returns the choice set by the test, with -1 for a menu closed without one.
        list.SetMenuShower([&](StdContextualPopup& popup, int32_t, int32_t) {
            texts.clear();
            enabled.clear();
            for (int32_t i = 0; i < lists.NumberOfEntries(popup.GetList()); ++i) {
                jovADMEntry* entry = lists.IndexEntry(popup.GetList(), i);
                texts.push_back(entries.IsSeparator(entry) ? "-" : GetEntryTextUTF8(entry));
                enabled.push_back(entries.IsEnabled(entry) != 0);
            }
            return choice;
        });
        ViewCellRecord record;
        // A right click on an unselected row while two others are selected: that row alone.
        SelectOnly(list, {0, 1});
        record.cell = 2;
        list.BroadcastCellContext(record);
        EXPECT_EQ(Selected(list), std::vector<int32_t>{2});
        ASSERT_EQ(texts.size(), 27u) << "24 entries, a separator and the two actions not run automatically";
        EXPECT_EQ(texts[List::kMenuNew], "Ctrl+N - Nuevo");
        EXPECT_EQ(texts[List::kMenuDelete], "Del - Borrar");
        EXPECT_EQ(texts[List::kMenuInformation], "Ctrl+I - Información...");
        EXPECT_EQ(texts[24], "-");
        EXPECT_EQ(texts[25], "Enviar");
        EXPECT_EQ(texts[26], "Todos");
        // Maps the action entries of the menu to the indices of the actions. "Siempre" is left out
        // of the menu, so the second entry, at position 25 + 1, stands for action 2 and not for
        // action 1.
        EXPECT_EQ(list.MenuActionTable(), (std::vector<int32_t>{0, 2}));
        EXPECT_TRUE(enabled[List::kMenuDuplicate]);
        EXPECT_FALSE(enabled[List::kMenuUnlock]);

        // The chosen entry runs: Duplicate, through the list's own command.
        choice = List::kMenuDuplicate;
        // Row 2 is clicked again and still selected, so Otoño is the coloration that gets
        // duplicated.
        list.BroadcastCellContext(record);
        EXPECT_EQ(Names(), "Verano,Invierno,Otoño,Otoño Copia");
        // Closed without a choice: nothing happens (never the first entry).
        choice = -1;
        list.BroadcastCellContext(record);
        EXPECT_EQ(Names(), "Verano,Invierno,Otoño,Otoño Copia");
        // A disabled entry chosen anyway does nothing.
        SelectOnly(list, {});
        // -1 stands for a click that hit no row. With nothing selected either, the server actions
        // and their separator are left out and 24 entries remain.
        record.cell = -1;
        choice = List::kMenuDelete;
        list.BroadcastCellContext(record);
        EXPECT_EQ(Names(), "Verano,Invierno,Otoño,Otoño Copia");
        EXPECT_EQ(texts.size(), 24u) << "no server actions without a coloration to send";
    });
}

// A server that answers as the script says, remembering what it was sent.
struct FakeServer
{
    // What the runner returns: 0 for success, anything else is shown to the user as an error
    // number.
    int16_t status = 0;
    std::string message;
    // What the answer's colorations become (applied to each sent one), or a whole answer.
    std::function<void(NColoration&)> change;
    // If it is not empty, this XML replaces all the colorations that were sent, before "change" is
    // applied.
    std::string answer;
    // One inner list of names for each call. Its shape tells apart an action that sends the
    // colorations one by one from one that sends them together.
    std::vector<std::vector<std::string>> sent;

    ColorationsViewContainerPane::ServerActionRunner Runner()
    {
        // The names are noted first, before the set is altered, since the same set carries the
        // question and the answer. The fields are read at the time of the call, so a test can give
        // the server another behaviour between two actions.
        return [this](int32_t, NColorations& set, NString& out) {
            std::vector<std::string> names;
            for (auto it = set.ColorationsBegin(); it != set.ColorationsEnd(); ++it)
                names.push_back(ValueOf(it->get(), "Name"));
            sent.push_back(names);
            if (!answer.empty()) {
                set.Clear();
                set.LoadBuffer(answer.data(), uint32_t(answer.size()), NColorations::kLoadAll, nullptr,
                               nullptr, 0);
            }
            if (change)
                for (auto it = set.ColorationsBegin(); it != set.ColorationsEnd(); ++it)
                    change(**it);
            out = NString(message, NString::kEncodingUTF8);
            return status;
        };
    }
};

// Row 3 holds a local coloration whose name differs only in case from the one the server will give
// to Verano. The three parts run on the same set: an unchanged answer, a changed one and a failed
// one.
TEST_F(ColorationsWindow, AServerActionReplacesOnlyWhatItChangedAndAFailureLeavesItAsItWas)
{
    ServerActions actions;
    NColoration* local = AddColoration("verano oscuro", false);
    local->SetCString("Location", "Local");
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorationsViewContainerPane& list = *window.List();
        NColorations& set = m_plugin->Run().current;
        NColoration* first = set.GetColorationAt(0);
        NColoration* second = set.GetColorationAt(1);
        FakeServer server;
        list.SetServerActionRunner(server.Runner());

        // The same colorations back: no undo step left behind.
        SelectOnly(list, {0, 1});
        list.RunServerActionOnSelection(0);
        EXPECT_EQ(server.sent, (std::vector<std::vector<std::string>>{{"Verano"}, {"Invierno"}}))
            << "one call per coloration";
        // An undo step left behind for an answer that changed nothing would make the next undo
        // appear to do nothing.
        EXPECT_EQ(UndoSteps(first), 0u);
        EXPECT_EQ(UndoSteps(second), 0u);
        EXPECT_TRUE(m_boxes.messages.empty());

        // All in one call, the first renamed onto a local coloration's name: it is replaced,
        // its history gone, and the local one moves aside.
        server.sent.clear();
        server.message = "Hecho";
        server.change = [](NColoration& c) {
            if (ValueOf(&c, "Name") == "Verano")
                c.SetString("Name", NString("Verano oscuro"));
        };
        // Gives the first coloration a history of one step. Only with that does the 0 checked
        // afterwards show that the replacement emptied it.
        ColorationUndoRegistry::PushState(first, false);
        list.RunServerActionOnSelection(2);
        EXPECT_EQ(server.sent, (std::vector<std::vector<std::string>>{{"Verano", "Invierno"}}));
        // The new name is compared without regard to case and clashes with the local coloration in
        // row 3. The one from the server keeps its name and the local one is numbered.
        EXPECT_EQ(Names(), "Verano oscuro,Invierno,Otoño,verano oscuro-1");
        EXPECT_EQ(set.GetColorationAt(0), first) << "the row keeps its coloration object";
        EXPECT_EQ(UndoSteps(first), 0u);
        EXPECT_EQ(UndoSteps(second), 0u);
        ASSERT_EQ(m_boxes.messages.size(), 1u);
        EXPECT_NE(m_boxes.messages[0].find("Hecho"), std::string::npos);

        // A failure, one at a time: the alert names the coloration and the code, nothing changes.
        m_boxes.messages.clear();
        server.status = 7;
        server.message = "Sin permiso";
        // The server changes the name although it reports a failure. The names must stay as they
        // are because of the status alone, not because nothing came back.
        server.change = [](NColoration& c) { c.SetString("Name", NString("Otro")); };
        SelectOnly(list, {1});
        list.RunServerActionOnSelection(0);
        EXPECT_EQ(Names(), "Verano oscuro,Invierno,Otoño,verano oscuro-1");
        EXPECT_EQ(UndoSteps(second), 0u);
        ASSERT_EQ(m_boxes.messages.size(), 1u);
        EXPECT_NE(m_boxes.messages[0].find("Sin permiso Invierno Err: 7"), std::string::npos)
            << m_boxes.messages[0];
    });
}

TEST_F(ColorationsWindow, AProfileAServerSendsThatDoesNotOpenIsNeverInstalled)
{
    ServerActions actions;
    ColorationsPrefs::WriteFlag(ColorationsKeys::kAutoInstallProfiles, true);
    char buffer[1024] = {};
    // Asks for the same folder an installation would use, so a file that was written would show up
    // in the comparison.
    ASSERT_EQ(jovCMM_GetSystemProfilesFolder(buffer, sizeof buffer, kJovCMMFolderInstall, 0), 0);
    const fs::path folder(buffer);
    // The names are sorted because a directory is listed in no particular order. The error code
    // keeps the listing from throwing, so a folder that does not exist gives an empty list both
    // times.
    const auto files = [&] {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = files();
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorationsViewContainerPane& list = *window.List();
        FakeServer server;
        // "bm90IGEgcHJvZmlsZQ==" is "not a profile".
        server.answer = "<Rodovarerov><Profiles><ProfileInfo ProfileName=\"Roto\" Alias=\"Roto.icc\">"
                        "bm90IGEgcHJvZmlsZQ==</ProfileInfo></Profiles>" +
                        ColorationXml("Verano nuevo") + "</Rodovarerov>";
        list.SetServerActionRunner(server.Runner());
        SelectOnly(list, {0});
        list.RunServerActionOnSelection(0);
        EXPECT_EQ(Names(), "Verano nuevo,Invierno,Otoño") << "the coloration still arrives";
    });
    EXPECT_EQ(files(), before);
    // Turned off again, so that nothing later in this test's run installs a profile without being
    // asked.
    ColorationsPrefs::WriteFlag(ColorationsKeys::kAutoInstallProfiles, false);
}

// The three library commands are replaced by functions that count their calls and give set
// answers. Code 1 synchronises the current coloration and has it reviewed, code 3 makes a new one
// from the library.
TEST_F(ColorationsWindow, TheLibraryCommandsNeedAnOpenLibraryAndACancelledReviewRestores)
{
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorationsViewContainerPane& list = *window.List();
        NColoration* current = m_plugin->Run().current.GetColorationAt(0);
        int synchronised = 0, reviewed = 0, built = 0;
        int32_t syncResult = 0, reviewAnswer = 2;
        ColorationsViewContainerPane::LibraryCommands commands;
        // Changes the copy it is given and reports two colours not found, as bits 0 and 2. The
        // review has to receive the same bits, which shows that the list passes them on.
        commands.synchronise = [&](int32_t, NColoration& copy, uint32_t& notFound) {
            ++synchronised;
            copy.SetString("Name", NString("Sincronizado"));
            notFound = 0x5;
            return syncResult;
        };
        commands.review = [&](int32_t, NColoration&, NColoration& copy, NColoration& target,
                              uint32_t notFound) {
            ++reviewed;
            EXPECT_EQ(notFound, 0x5u);
            // The target is changed before the answer is known, even when that answer is 2. After
            // a cancelled review, the list therefore has to put the old coloration back by itself.
            target.CopyFrom(copy);
            return reviewAnswer;
        };
        commands.fromLibrary = [&](NColorations& set) {
            ++built;
            auto* made = new NColoration(0, nullptr);
            made->SetString("Name", NString("De la biblioteca"));
            set.AddColoration(made, false);
            return int32_t(0);
        };
        list.SetLibraryCommands(commands);
        SelectOnly(list, {0});
        // Marking a row does not by itself make its coloration current, and the library commands
        // work on the current one.
        list.NotifyRowSelected(0);
        const auto library = [&](int32_t code) {
            list.ListenToMessage(ColorationsViewContainerPane::kLibraryCommand, &code);
        };
        // No library open: nothing at all.
        library(0);
        library(3);
        EXPECT_EQ(synchronised + built, 0);
        list.SetLibraryLink(ColorationsLibraryLink{});
        library(3);
        EXPECT_EQ(built, 0) << "a link without a library is no open library";
        list.SetLibraryLink(ColorationsLibraryLink{VDBNewDatabaseObject()});
        struct Case
        {
            const char* what;
            int32_t syncResult;
            int32_t answer;
            const char* name;
            size_t undo;
            size_t alerts;
        };
        // The cases run on the same coloration. The first leaves it as Verano with no step, the
        // second renames it and keeps one step, and the third adds nothing: its name and its step
        // are those of the second.
        const Case cases[] = {
            {"the review cancelled: the coloration comes back, no step", 0, 2, "Verano", 0, 0},
            {"the review accepted: the change and its step stay", 0, 1, "Sincronizado", 1, 0},
            {"the library fails: the error, no review", -109, 1, "Sincronizado", 1, 1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            m_boxes.messages.clear();
            syncResult = c.syncResult;
            reviewAnswer = c.answer;
            const int before = reviewed;
            library(1);
            EXPECT_EQ(ValueOf(current, "Name"), c.name);
            EXPECT_EQ(UndoSteps(current), c.undo);
            EXPECT_EQ(m_boxes.messages.size(), c.alerts);
            // The counter runs through all cases, so the difference tells whether this one was
            // reviewed. A failed synchronisation is reported and ends there.
            EXPECT_EQ(reviewed - before, c.alerts ? 0 : 1);
        }
        library(3);
        EXPECT_EQ(Names(), "Sincronizado,Invierno,Otoño,De la biblioteca");
        EXPECT_EQ(Selected(list), std::vector<int32_t>{3});
    });
}

// The guide colour is stored in three separate preferences. A colour with one part missing counts
// as not stored and becomes white, 65535 in each part, instead of a mix of stored and default
// values.
TEST_F(ColorationsWindow, TheOutputAndInformationDialogsGetTheSelectionAndTheGuideColour)
{
    namespace K = ColorationsKeys;
    ColorationsPrefs::WriteInt(ColorationsPrefs::Composite(K::kGuidesColor, K::kRed), 100);
    ColorationsPrefs::WriteInt(ColorationsPrefs::Composite(K::kGuidesColor, K::kGreen), 200);
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorationsViewContainerPane& list = *window.List();
        std::vector<int32_t> rows;
        std::array<uint16_t, 3> guide{};
        list.SetOutputDialog([&](const std::vector<int32_t>& selected, uint16_t r, uint16_t g, uint16_t b) {
            rows = selected;
            guide = {r, g, b};
            return int32_t(1);
        });
        int informed = 0;
        list.SetInformationDialog([&](ColorationsViewContainerPane&) { return int32_t(++informed); });
        SelectOnly(list, {2, 0});
        list.ListenToMessage(ColorationsViewContainerPane::kOutput, nullptr);
        // The rows were marked in the order 2, 0 and arrive in ascending order.
        EXPECT_EQ(rows, (std::vector<int32_t>{0, 2}));
        EXPECT_EQ(guide, (std::array<uint16_t, 3>{65535, 65535, 65535})) << "blue is missing: white";
        ColorationsPrefs::WriteInt(ColorationsPrefs::Composite(K::kGuidesColor, K::kBlue), 70000);
        list.ListenToMessage(ColorationsViewContainerPane::kOutput, nullptr);
        // The stored 70000 is above the largest 16-bit value and is held at 65535. Cut down to 16
        // bits it would have become 4464.
        EXPECT_EQ(guide, (std::array<uint16_t, 3>{100, 200, 65535}));
        Command(list, ColorationsViewContainerPane::kInformation);
        EXPECT_EQ(informed, 1);
    });
}

// The colorations go through the commands, the Ok and the save before they are read back. New adds
// Colorido-3 in row 3, the duplicate of row 0 follows in row 4, and deleting row 1 takes Invierno
// out, which leaves four names.
TEST_F(ColorationsWindow, NewDuplicateAndDeleteEndedWithOkReachTheDocument)
{
    const int32_t result = RunWindow([&](wxDialog* d, ColorationsDialog& window) {
        ColorationsViewContainerPane& list = *window.List();
        list.SetDeleteQuestion([] { return true; });
        SelectOnly(list, {});
        Command(list, ColorationsViewContainerPane::kNew);
        SelectOnly(list, {0});
        Command(list, ColorationsViewContainerPane::kDuplicate);
        SelectOnly(list, {1});
        Command(list, ColorationsViewContainerPane::kDelete);
        EXPECT_EQ(Names(), "Verano,Otoño,Colorido-3,Verano Copia");
        panetest::Click(d, ColorationsDialog::kOK);
    });
    ASSERT_EQ(result, 1);
    ASSERT_EQ(m_plugin->SaveRunColorations(result), 0);
    // The document is looked at only after SaveRunColorations: the window's Ok by itself returns a
    // result, and the save then writes the set for that result.
    const Document& doc = *m_host.Host().TargetDocument()->doc;
    const auto* record = doc.Resources().Find(FourCC("XCM "), 1);
    ASSERT_NE(record, nullptr);
    const std::vector<uint8_t> xcm = tvrk::host::ImageResourceBlock::PayloadOf(*record);
    NColorations stored;
    ASSERT_EQ(stored.LoadBuffer(reinterpret_cast<const char*>(xcm.data()), uint32_t(xcm.size()),
                                NColorations::kLoadAll, nullptr, nullptr, 0),
              0);
    std::vector<std::string> names;
    for (auto it = stored.ColorationsBegin(); it != stored.ColorationsEnd(); ++it)
        names.push_back(ValueOf(it->get(), "Name"));
    EXPECT_EQ(names, (std::vector<std::string>{"Verano", "Otoño", "Colorido-3", "Verano Copia"}));
}

} // namespace

namespace {

_t_ADMRect ItemRect(wxDialog* d, int32_t id)
{
    // An item that does not exist leaves the rectangle at zero, so a wrong number shows up as a
    // failed comparison and not as a crash.
    _t_ADMRect r{};
    if (wxControl* item = sADMDialog.GetItem(d, id))
        sADMItem.GetBoundsRect(item, &r);
    return r;
}

TEST(ColorationsButtonSize, TwentyNineBySixteenScaledAndRounded)
{
    struct Case
    {
        float x, y;
        int32_t width, height;
    };
    // Width follows the horizontal scale and height the vertical one. At 1.5 the width is 43.5 and
    // goes up to 44; at 1.25 it is 36.25 and goes down to 36. The last two cases use different
    // scales in the two directions, which would show if they were swapped.
    const Case cases[] = {
        {1.0f, 1.0f, 29, 16}, {1.5f, 1.5f, 44, 24}, {2.0f, 1.25f, 58, 20}, {1.25f, 2.0f, 36, 32}};
    for (const Case& c : cases) {
        int32_t width = 0, height = 0;
        ColorationsButtonSize(c.x, c.y, width, height);
        EXPECT_EQ(width, c.width) << c.x;
        EXPECT_EQ(height, c.height) << c.y;
    }
}

// The same set of position checks runs three times: at the opening, after the group grew and after
// the whole column grew. What has to hold is the position relative to the list, so the checks read
// the list's rectangle anew each time.
TEST_F(ColorationsWindow, TheListGroupKeepsItsScrollBarAndButtonRowWithTheList)
{
    RunWindow([&](wxDialog* d, ColorationsDialog& window) {
        ColorationsViewGroup* group = window.ListGroup();
        ASSERT_NE(group, nullptr);
        int32_t width = 0, height = 0;
        ColorationsButtonSize(GetPanelScaleX(), GetPanelScaleY(), width, height);
        // The gap of 2 pixels is scaled and rounded in the same way as the button sizes, so the
        // expected position also holds on a scaled display.
        const int32_t gap = int32_t(std::lround(2.0 * GetPanelScaleY()));
        const auto check = [&](const char* what) {
            SCOPED_TRACE(what);
            const _t_ADMRect list = ItemRect(d, ColorationsViewGroup::kList);
            const _t_ADMRect bar = ItemRect(d, ColorationsViewGroup::kScrollBar);
            EXPECT_EQ(bar.left, list.right);
            EXPECT_EQ(bar.top, list.top);
            EXPECT_EQ(bar.bottom, list.bottom);
            // Right to left: new, channel layout, sync, play; neighbours share a column.
            int32_t right = list.right;
            for (int32_t id : {ColorationsViewGroup::kNew, ColorationsViewGroup::kLayout,
                               ColorationsViewGroup::kSync, ColorationsViewGroup::kPlay}) {
                const _t_ADMRect button = ItemRect(d, id);
                EXPECT_EQ(button.right - button.left, width) << id;
                EXPECT_EQ(button.bottom - button.top, height) << id;
                EXPECT_EQ(button.right, right) << id;
                EXPECT_EQ(button.top, list.bottom + gap) << id;
                // The next button ends one pixel inside this one, so that their frames share a
                // column. With buttons 29 wide and the list ending at 200, the first covers 171 to
                // 200 and the next 143 to 172.
                right = button.left + 1;
            }
        };
        check("as the window opened");
        const _t_ADMRect before = ItemRect(d, ColorationsViewGroup::kList);
        group->SizeBy(0, 40);
        EXPECT_EQ(ItemRect(d, ColorationsViewGroup::kList).bottom, before.bottom + 40);
        check("after the list grew");
        // The column grows with the window: what lies under the list moves, what lies
        // above stays.
        const _t_ADMRect ok = ItemRect(d, ColorationsDialog::kOK);
        const _t_ADMRect prefs = ItemRect(d, ColorationsEditGroup::kPreferences);
        const _t_ADMRect line = ItemRect(d, ColorationsEditGroup::kSeparator2);
        window.LeftColumn()->ResizeBy(0, 30);
        EXPECT_EQ(ItemRect(d, ColorationsDialog::kOK).top, ok.top);
        EXPECT_EQ(ItemRect(d, ColorationsEditGroup::kPreferences).top, prefs.top + 30);
        EXPECT_EQ(ItemRect(d, ColorationsEditGroup::kSeparator2).top, line.top + 30);
        // The list took 40 from the group before and takes the 30 of the column now, 70 in all
        // from where it started.
        EXPECT_EQ(ItemRect(d, ColorationsViewGroup::kList).bottom, before.bottom + 70);
        check("after the column grew");
        // The window's items 5 to 20 are there.
        for (int32_t id = 5; id <= 20; ++id)
            EXPECT_NE(sADMDialog.GetItem(d, id), nullptr) << id;
    });
}

TEST(ColorationsNewButton, EntriesFollowTheSelectionAndTheLock)
{
    struct Case
    {
        const char* what;
        bool current, locked;
        int32_t selected;
        bool colorations;
        std::vector<int32_t> enabled;
    };
    // The entries are compared by number. Entry 2, delete, is off only while the single selected
    // coloration is locked; entry 6, information, is off for two rows; entry 8, hue, needs exactly
    // one open coloration. With an empty set, only what needs no coloration is left.
    const Case cases[] = {
        {"one locked selected: duplicate, no delete or hue",
         true,
         true,
         1,
         true,
         {0, 1, 4, 6, 10, 11, 12, 13, 14}},
        {"two selected, the current locked: delete, no information or hue",
         true,
         true,
         2,
         true,
         {0, 1, 2, 4, 10, 11, 12, 13, 14}},
        {"one open selected", true, false, 1, true, {0, 1, 2, 4, 6, 8, 10, 11, 12, 13, 14}},
        {"an empty set", false, false, 0, false, {0, 6, 10}},
    };
    for (const Case& c : cases) {
        const std::array<bool, kNewButtonEntries> on =
            NewButtonEntryStates(c.current, c.locked, c.selected, c.colorations);
        std::vector<int32_t> enabled;
        for (int32_t i = 0; i < kNewButtonEntries; ++i)
            if (on[size_t(i)])
                enabled.push_back(i);
        EXPECT_EQ(enabled, c.enabled) << c.what;
    }
}

// The button and the list talk in both directions: the button learns of the selection from the
// list's messages, and its keys go back to the list as commands. No call in between tells the
// button what is selected, so wrong entries here point to that connection.
TEST_F(ColorationsWindow, TheNewButtonHearsTheListAndSendsItsCommands)
{
    AddColoration("Cerrado", true);
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorationsViewContainerPane& list = *window.List();
        ColorationsNewBtnPane* button = window.ListGroup()->NewButton();
        ASSERT_NE(button, nullptr);
        list.SetDeleteQuestion([] { return true; });
        // The first row is selected at the start; selecting the locked one alone.
        int32_t row = 3;
        SelectOnly(list, {});
        // Makes no coloration current after the marks were cleared, so that the row selected next
        // is the only one the button counts.
        list.NotifyRowSelected(-1);
        list.ListenToMessage(ColorationsViewContainerPane::kSelectRow, &row);
        EXPECT_EQ(button->SelectionCount(), 1);
        // This is a copy of the states at this moment. It has to be fetched again after the
        // deletion below, since it does not change by itself.
        auto on = button->EntryStates();
        EXPECT_TRUE(on[1]);
        EXPECT_FALSE(on[2]) << "a single locked coloration is not deleted";
        EXPECT_FALSE(on[8]);
        // The keys: Ctrl+Shift+N still makes a coloration, Ctrl+D duplicates.
        const auto key = [&](uint32_t code, uint32_t modifiers) {
            return button->ObeyCommand((code << 16) | modifiers, nullptr);
        };
        // The new coloration is selected as it is made, so the Ctrl+D that follows duplicates it,
        // and the Delete after that removes the copy which was selected in turn.
        EXPECT_TRUE(key('N', 0x40 | 0x20));
        EXPECT_EQ(Names(), "Verano,Invierno,Otoño,Cerrado,Colorido-4");
        EXPECT_TRUE(key('d', 0x40));
        EXPECT_EQ(Names(), "Verano,Invierno,Otoño,Cerrado,Colorido-4,Colorido-4 Copia");
        // Delete without Ctrl deletes the selected copy.
        EXPECT_TRUE(key(127, 0));
        EXPECT_EQ(Names(), "Verano,Invierno,Otoño,Cerrado,Colorido-4");
        EXPECT_FALSE(key('X', 0x40)) << "other keys are not the button's";
        // Everything deleted: sort and the saves go off.
        m_plugin->Run().current.GetColorationAt(3)->SetCString("LockEdit", "N");
        SelectOnly(list, {0, 1, 2, 3, 4});
        Command(list, ColorationsViewContainerPane::kDelete);
        on = button->EntryStates();
        EXPECT_FALSE(on[4]);
        EXPECT_FALSE(on[11]);
        EXPECT_TRUE(on[0]);
        EXPECT_TRUE(on[10]);
    });
}

TEST_F(ColorationsWindow, ThePreferencesButtonSetsTheProcessValuesAndTellsAModeChange)
{
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorationsPreferencesBtnPane* button = window.LeftColumn()->PreferencesButton();
        ColorationsPagSetupBtnPane* selection = window.LeftColumn()->PagSetupButton();
        ASSERT_NE(button, nullptr);
        ASSERT_NE(selection, nullptr);
        Heard heard;
        button->AddListener(&heard);
        ColorationsProcessSettings& process = ColorationsProcessSettings::Module();
        // The settings are shared by the whole process. Starting from known values lets the Cancel
        // case show that they were not touched.
        process.SetColorDeltaFormula(0);
        process.SetRampExponent(1.0);
        struct Case
        {
            const char* what;
            int32_t result;
            bool changed;
            int16_t delta;
            double gamma;
            int sent;
        };
        const Case cases[] = {
            {"Cancel: nothing set, nothing sent", 2, true, 0, 1.0, 0},
            {"Ok with the same mode: the values, no message", 1, false, 3, 1.5, 0},
            {"Ok with another mode: the message once", 1, true, 4, 2.0, 1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            heard.Clear();
            // The scripted dialog fills in values even when it is cancelled: for the first case it
            // writes 9 and 3.0 while 0 and 1.0 are expected to remain. An answer that was taken
            // over in spite of the Cancel would be noticed.
            button->SetDialog([&](PreferencesAnswer& answer) {
                answer.colorDelta = int16_t(c.delta == 0 ? 9 : c.delta);
                answer.colorGamma = float(c.gamma == 1.0 ? 3.0 : c.gamma);
                answer.repeatPreview = 2;
                answer.repeatPreviewChanged = c.changed;
                return c.result;
            });
            // Ctrl+K opens it as the click does.
            EXPECT_TRUE(button->ObeyCommand((uint32_t('k') << 16) | 0x40, nullptr));
            EXPECT_EQ(process.GetColorDeltaFormula(), c.delta);
            // The gammas 1.5 and 2.0 are exact in a float as well, so the way through the float of
            // the answer does not disturb the comparison.
            EXPECT_DOUBLE_EQ(process.GetRampExponent(), c.gamma);
            EXPECT_EQ(heard.Count(ColorationsDialog::kRepeatPreviewMode), c.sent);
        }
        // The selection set-up follows the new mode: the document's extent.
        EXPECT_EQ(selection->RepeatPreviewMode(), 2);
        const SelectionSetUp setUp = selection->PrepareSetUp();
        EXPECT_EQ(setUp.hMin, 0);
        EXPECT_EQ(setUp.hMax, int32_t(m_plugin->Run().document.width));
        EXPECT_EQ(setUp.vMax, int32_t(m_plugin->Run().document.height));
        button->RemoveListener(&heard);
    });
    // Back to the starting values, since the settings outlast this window and would act on later
    // tests.
    ColorationsProcessSettings::Module().SetRampExponent(1.0);
    ColorationsProcessSettings::Module().SetColorDeltaFormula(0);
}

TEST(ColorationsSelectionLimits, ByTheRepeatPreviewModeAndTheHostVersion)
{
    VRapport repeat{};
    repeat.tileLeft = 10;
    repeat.tileTop = 20;
    repeat.tileRight = 110;
    repeat.tileBottom = 220;
    struct Case
    {
        const char* what;
        int32_t mode, version;
        std::array<int32_t, 6> limits; // hMin, hMax, vMin, vMax, largest width, height
    };
    // With one repeat tile the limits are the tile's edges, 10 to 110 and 20 to 220, and the
    // largest size is their difference, 100 by 200. With the document they are its own size.
    // Without a limit the range is the same for all hosts, and only the largest size depends on
    // the version; an unknown version 0 is treated like the older host.
    const Case cases[] = {
        {"one repeat tile", 1, 8, {10, 110, 20, 220, 100, 200}},
        {"the document", 2, 8, {0, 640, 0, 480, 640, 480}},
        {"unlimited, host 8", 0, 8, {-1000000, 1000000, -1000000, 1000000, 300000, 300000}},
        {"unlimited, host 7", 0, 7, {-1000000, 1000000, -1000000, 1000000, 30000, 30000}},
        {"unlimited, no version", 0, 0, {-1000000, 1000000, -1000000, 1000000, 30000, 30000}},
    };
    for (const Case& c : cases) {
        SelectionSetUp setUp;
        SelectionLimits(setUp, c.mode, repeat, 640, 480, c.version);
        EXPECT_EQ((std::array<int32_t, 6>{setUp.hMin, setUp.hMax, setUp.vMin, setUp.vMax, setUp.largestWidth,
                                          setUp.largestHeight}),
                  c.limits)
            << c.what;
    }
}

TEST_F(ColorationsWindow, TheSelectionAndCardButtonsSendTheirResultsAndKeepThePreview)
{
    namespace K = ColorationsKeys;
    ColorationsPrefs::WriteInt(ColorationsPrefs::Composite(K::kGuidesColor, K::kRed), 100);
    ColorationsPrefs::WriteInt(ColorationsPrefs::Composite(K::kGuidesColor, K::kGreen), 200);
    // Removed explicitly, so that red and green are certainly the only stored parts of the colour
    // and the card button has to fall back to white.
    ColorationsPrefs::Remove(ColorationsPrefs::Composite(K::kGuidesColor, K::kBlue));
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorationsPagSetupBtnPane* selection = window.LeftColumn()->PagSetupButton();
        ColorationsCardPlayBtnPane* card = window.LeftColumn()->CardButton();
        ASSERT_NE(selection, nullptr);
        ASSERT_NE(card, nullptr);
        Heard heard;
        selection->AddListener(&heard);
        // Cancel sends nothing; Ok sends the record, the colour and the visibility.
        selection->SetDialog([](SelectionSetUp&) { return int32_t(2); });
        selection->Broadcast();
        EXPECT_EQ(heard.Count(ColorationsDialog::kSelectionSetUp), 0);
        selection->SetDialog([](SelectionSetUp& setUp) {
            setUp.selection.width = 0.5;
            setUp.guidesVisible = false;
            return int32_t(1);
        });
        selection->Broadcast();
        EXPECT_EQ(heard.Count(ColorationsDialog::kSelectionSetUp), 1);
        EXPECT_EQ(heard.Count(ColorationsDialog::kGuidesColor), 1);
        EXPECT_EQ(heard.Count(ColorationsDialog::kGuidesVisible), 1);
        selection->RemoveListener(&heard);

        // The card button: the current coloration, white for a partly stored colour, the
        // selected rows; without a selection an empty list.
        ColorationsViewContainerPane& list = *window.List();
        // Starts with a row that cannot be selected. Without it, an empty list at the end could
        // not be told from a list that was never written.
        std::vector<int32_t> rows{-1};
        ColorationsPrefs::GuideRGB guides;
        int calls = 0;
        card->SetDialog(
            [&](NColoration* current, const ColorationsPrefs::GuideRGB& g, const std::vector<int32_t>& s) {
                ++calls;
                EXPECT_EQ(current, card->Current());
                guides = g;
                rows = s;
                return int32_t(2);
            });
        SelectOnly(list, {0, 2});
        card->Broadcast();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(rows, (std::vector<int32_t>{0, 2}));
        EXPECT_EQ(guides, (ColorationsPrefs::GuideRGB{65535, 65535, 65535}));
        SelectOnly(list, {});
        card->Broadcast();
        EXPECT_TRUE(rows.empty());
        // No current coloration: the button does nothing.
        list.NotifyRowSelected(-1);
        EXPECT_EQ(card->Current(), nullptr);
        card->Broadcast();
        EXPECT_EQ(calls, 2);
    });
}

} // namespace

namespace {

TEST_F(ColorationsWindow, AStoredLibraryWidthOffTheScreenGivesThePreferredWidth)
{
    struct Case
    {
        const char* what;
        int32_t stored;
        int32_t width;
    };
    const Case cases[] = {
        // -1: the panel's preferred width.
        {"wider than the workspace", 30000, -1},
        {"negative", -200, -1},
        {"a width that fits is kept", 400, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColorationsPrefs::WriteInt(Key(ColorationsKeys::kLibraryWidth), c.stored);
        ColorationsPrefs::WriteFlag(Key(ColorationsKeys::kLibraryShow), true);
        // A copy that may be changed: where the case says -1, the preferred width is known only
        // once the window is open, and the check after the close needs it too.
        int32_t width = c.width;
        RunWindow([&](wxDialog*, ColorationsDialog& window) {
            if (width < 0)
                width = window.LibraryPreferredWidth();
            const _t_ADMRect library = window.LibraryRect();
            EXPECT_EQ(library.right - library.left, width);
            EXPECT_LE(library.right, g_workspace.right) << "the panel stays on the screen";
            EXPECT_GE(library.left, g_workspace.left);
        });
        // The width that was used replaces the unusable one in the preferences. That differs from
        // a hidden library, whose stored width is left as it is even if it does not fit the
        // screen.
        EXPECT_EQ(ColorationsPrefs::ReadInt(Key(ColorationsKeys::kLibraryWidth), 0), width);
    }
}

TEST_F(ColorationsWindow, TheSwatchShowsTheSampledColour)
{
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorPaneDD* swatch = window.Swatch();
        ASSERT_NE(swatch, nullptr);
        // A sampled colour arrives under the plug-in's number; the framework's own is not
        // the swatch's any more.
        const auto send = [&](int32_t message, uint8_t red) {
            uint8_t bytes[4] = {red, 20, 30, 0};
            ColorSpec spec;
            spec.data = bytes;
            spec.space = 0;
            swatch->ListenToMessage(message, &spec);
        };
        const auto red = [&] {
            float components[4] = {};
            int16_t space = -1;
            char profile[64] = {};
            swatch->GetColor(components, space, profile, sizeof profile);
            return components[0];
        };
        send(17600, 200);
        const float sampled = red();
        send(18250, 10);
        EXPECT_EQ(red(), sampled) << "18250 is not the sampled colour here";
        // The same red as in the message that was ignored, now under the sampled colour's number.
        // That it changes the swatch shows that the number was the reason before, and not the
        // colour.
        send(17600, 10);
        EXPECT_NE(red(), sampled);
    });
}

// --- The library panel beside the preview ------------------------------------------

PaneRect BoundsOf(ItemPane* pane)
{
    // The rectangle is cleared first, so a pane that has no bounds to give yields an empty one.
    PaneRect r{};
    pane->GetBounds(r);
    return r;
}

// The panel stands right of the preview group behind its 5-pixel handle; the library
// button's 17226 hides it (the preview takes the room) and shows it again at the larger of
// the preferred and the stored width; it is stored as the window closes.
TEST_F(ColorationsWindow, TheLibraryPanelSitsBesideThePreviewAndTheButtonTogglesIt)
{
    // Declared outside the steps because the preferred width is compared again after the close,
    // when the window can no longer be asked.
    int32_t preferred = 0;
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorLibrarySuperViewGroup* panel = window.LibraryPanel();
        ColorationPreviewGroup* group = window.PreviewGroup();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(group, nullptr);
        ASSERT_NE(window.Splitter(), nullptr);
        // The search bar lies along the panel's bottom.
        ASSERT_NE(panel->SearchBar(), nullptr);
        const PaneRect field = BoundsOf(panel->SearchBar()->FieldButton());
        EXPECT_GE(field.top, BoundsOf(panel).bottom - panel->GetSearchBarHeight());
        EXPECT_LE(field.right, BoundsOf(panel).right);
        preferred = window.LibraryPreferredWidth();
        // One column of the first view's least width: no library is open.
        EXPECT_EQ(preferred, LibraryPanelPreferredWidth(1, panel->GetView(0, 0)->MinimumWidth(), 1.0));
        const _t_ADMRect library = window.LibraryRect();
        EXPECT_EQ(library.right - library.left, preferred);
        // The panel ends at the right edge of the split area, and from there the layout is worked
        // out to the left: the panel, the handle, and the preview with the rest.
        EXPECT_EQ(library.right, window.Plan().split.right);
        const PaneRect shown = BoundsOf(panel);
        EXPECT_EQ(shown.left, library.left);
        EXPECT_EQ(shown.right, library.right);
        PaneRect preview = BoundsOf(group);
        EXPECT_EQ(preview.left, window.Plan().split.left);
        EXPECT_EQ(preview.right, library.left - ColorationsDialog::kSplitterWidth);
        EXPECT_GE(preview.right - preview.left, kColorationsPreviewMinWidth);

        window.ListenToMessage(ColorationsDialog::kToggleLibrary, nullptr);
        EXPECT_EQ(window.LibraryRect().right - window.LibraryRect().left, 0);
        EXPECT_EQ(window.LibraryWidth(), preferred) << "the width it had is kept";
        preview = BoundsOf(group);
        // With the panel hidden, the preview reaches to the right edge less the handle's width.
        // The handle keeps its place, so the split can still be opened from there.
        EXPECT_EQ(preview.right, window.Plan().split.right - ColorationsDialog::kSplitterWidth);

        window.ListenToMessage(ColorationsDialog::kToggleLibrary, nullptr);
        EXPECT_EQ(window.LibraryRect().right - window.LibraryRect().left, preferred);
        EXPECT_EQ(BoundsOf(group).right, window.LibraryRect().left - ColorationsDialog::kSplitterWidth);
        // The content's 17225 fits the panel again; without libraries nothing moves.
        window.ListenToMessage(ColorationsDialog::kFitLibrary, nullptr);
        EXPECT_EQ(window.LibraryRect().right - window.LibraryRect().left, preferred);
    });
    EXPECT_TRUE(m_boxes.messages.empty());
    EXPECT_TRUE(ColorationsPrefs::ReadFlag(Key(ColorationsKeys::kLibraryShow), false));
    // The panel was hidden and shown again in between, and the width stored is still the preferred
    // one it opened with.
    EXPECT_EQ(ColorationsPrefs::ReadInt(Key(ColorationsKeys::kLibraryWidth), 0), preferred);
    // The panel stored its grid as it closed.
    EXPECT_EQ(ColorationsPrefs::ReadInt("ColorLib.Library.Organize.rows", 0), 1);
    EXPECT_EQ(ColorationsPrefs::ReadInt("ColorLib.Library.Organize.columns", 0), 1);
}

// The panel's grid comes back from the preferences: two columns make the preferred width
// two views and a gap; a panel hidden by the button at close is stored hidden.
TEST_F(ColorationsWindow, TheLibraryPanelsGridIsRestoredAndAHiddenPanelStoredHidden)
{
    ColorationsPrefs::WriteInt("ColorLib.Library.Organize.rows", 1);
    ColorationsPrefs::WriteInt("ColorLib.Library.Organize.columns", 2);
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ColorLibrarySuperViewGroup* panel = window.LibraryPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetColumns(), 2);
        const int32_t view = panel->GetView(0, 0)->MinimumWidth();
        // Two views and the single gap between them: if a view needed 200 and the gap were 5, the
        // width would be 405. The expected value is taken from the panel itself, so it follows
        // when a view's least width changes.
        EXPECT_EQ(window.LibraryPreferredWidth(), 2 * view + panel->GetColumnGap());
        EXPECT_EQ(window.LibraryRect().right - window.LibraryRect().left, window.LibraryPreferredWidth());
        // The panel is hidden as the last step, so the close finds it hidden. The number of
        // columns has to be stored all the same.
        window.ListenToMessage(ColorationsDialog::kToggleLibrary, nullptr);
    });
    EXPECT_FALSE(ColorationsPrefs::ReadFlag(Key(ColorationsKeys::kLibraryShow), true));
    EXPECT_EQ(ColorationsPrefs::ReadInt("ColorLib.Library.Organize.columns", 0), 2);
}

// Dragging the handle shares the width between the preview and the panel, and the
// width the panel has at close is the one stored.
TEST_F(ColorationsWindow, TheHandleDraggedGivesThePanelTheWidthStoredAtClose)
{
    int32_t width = 0;
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ASSERT_NE(window.Splitter(), nullptr);
        const int32_t before = window.LibraryRect().right - window.LibraryRect().left;
        const PaneRect preview = BoundsOf(window.PreviewGroup());
        // A negative distance moves the handle to the left: the panel becomes 60 wider and the
        // preview 60 narrower, while the outer edges of both stay.
        window.Splitter()->DoHand(-60, 0);
        const PaneRect panel = BoundsOf(window.LibraryPanel());
        width = panel.right - panel.left;
        EXPECT_EQ(width, before + 60);
        EXPECT_EQ(BoundsOf(window.PreviewGroup()).right, preview.right - 60);
        // The library button hides it at that width and brings it back at it.
        window.ListenToMessage(ColorationsDialog::kToggleLibrary, nullptr);
        EXPECT_EQ(window.LibraryWidth(), width);
        window.ListenToMessage(ColorationsDialog::kToggleLibrary, nullptr);
        // The panel comes back at the larger of the preferred width and the one it had. It was
        // made wider than at the start, so the dragged width wins.
        EXPECT_EQ(window.LibraryRect().right - window.LibraryRect().left, width);
    });
    EXPECT_EQ(ColorationsPrefs::ReadInt(Key(ColorationsKeys::kLibraryWidth), 0), width);
}

// The document is fitted into the preview the group placed: the pane shows the window's
// zoom.
TEST_F(ColorationsWindow, ThePreviewShowsTheDocumentAtTheFittedZoom)
{
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        ASSERT_NE(window.PreviewGroup(), nullptr);
        PreviewPane* pane = window.PreviewGroup()->GetPreviewPane();
        ASSERT_NE(pane, nullptr);
        const PaneRect r = BoundsOf(pane);
        const PSDocumentInfo& doc = m_plugin->Run().document;
        // The expected zoom is worked out from the pane's actual bounds, so the check also fails
        // if the zoom was computed before the group had placed the pane.
        EXPECT_DOUBLE_EQ(window.FitZoom(),
                         FitPreviewZoom(r.right - r.left, r.bottom - r.top, doc.width, doc.height));
        EXPECT_DOUBLE_EQ(pane->GetZoom(), window.FitZoom());
    });
}

// A window made wider places the split again: the panel keeps its width at the right
// edge and the preview takes the rest; neither takes the whole change for itself.
TEST_F(ColorationsWindow, AWiderWindowGivesThePreviewTheRoomAndKeepsThePanelsWidth)
{
    RunWindow([&](wxDialog* d, ColorationsDialog& window) {
        const int32_t width = window.LibraryRect().right - window.LibraryRect().left;
        ASSERT_GT(width, 0);
        const PaneRect before = BoundsOf(window.PreviewGroup());
        _t_ADMRect bounds{};
        sADMDialog.GetBoundsRect(d, &bounds);
        bounds.right += 200;
        sADMDialog.SetBoundsRect(d, &bounds);
        // Sent by hand after the bounds were set, since this notifier is what makes the window
        // place its parts again.
        sADMDialog.SendNotify(d, kADMBoundsChangedNotifier);
        const _t_ADMRect library = window.LibraryRect();
        EXPECT_EQ(library.right - library.left, width);
        EXPECT_EQ(library.right, window.Plan().split.right);
        const PaneRect panel = BoundsOf(window.LibraryPanel());
        EXPECT_EQ(panel.left, library.left);
        EXPECT_EQ(panel.right, library.right);
        const PaneRect after = BoundsOf(window.PreviewGroup());
        // The preview gets the full 200 pixels. The panel's width was checked above, so together
        // with the handle nothing of the growth is lost.
        EXPECT_EQ(after.right - after.left, before.right - before.left + 200);
        EXPECT_EQ(after.right, library.left - ColorationsDialog::kSplitterWidth);
    });
}

bool RightMonitor(Rect16& r)
{
    // The fields are top, left, bottom and right: a monitor 1200 wide and 900 high that begins at
    // 1600, where the workspace ends.
    r = {0, 1600, 900, 2800};
    return true;
}

// With a second monitor the panel fills it and the handle hides; the library button does
// nothing there, and "LibraryWidth" keeps what it was.
TEST_F(ColorationsWindow, WithTwoMonitorsThePanelFillsTheOtherOne)
{
    // Replaces the queries set up by the fixture for this test. TearDown removes them whichever
    // were installed.
    SetPlacementScreenQueries(&TestWorkspace, &RightMonitor);
    ColorationsPrefs::WriteInt(Key(ColorationsKeys::kLibraryWidth), 333);
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        // Fatal, because the positions checked below only have a meaning in the arrangement for
        // two screens.
        ASSERT_TRUE(window.Plan().twoScreens);
        const _t_ADMRect library = window.LibraryRect();
        EXPECT_EQ(library.left, window.Plan().library.left);
        EXPECT_EQ(library.right, window.Plan().library.right);
        const PaneRect panel = BoundsOf(window.LibraryPanel());
        EXPECT_EQ(panel.left, library.left);
        EXPECT_EQ(panel.right - panel.left, library.right - library.left);
        EXPECT_FALSE(window.Splitter()->IsVisible());
        const PaneRect preview = BoundsOf(window.PreviewGroup());
        EXPECT_EQ(preview.left, window.Plan().preview.left);
        EXPECT_EQ(preview.right, window.Plan().preview.right);
        window.ListenToMessage(ColorationsDialog::kToggleLibrary, nullptr);
        // The button must not hide a panel that has a monitor to itself, as the preview could not
        // use the room there.
        EXPECT_EQ(window.LibraryRect().right - window.LibraryRect().left, library.right - library.left);
    });
    EXPECT_EQ(ColorationsPrefs::ReadInt(Key(ColorationsKeys::kLibraryWidth), 0), 333);
}

// A shared-library list this run downloaded that is no XML is alerted with 65500 under
// 16922; the window opens all the same.
TEST_F(ColorationsWindow, ADownloadedLibraryListThatIsNoXMLIsAlerted)
{
    const std::string path = colorationstest::ConfigHome() + "/window/shared-list.xml";
    {
        // The inner block closes the stream, so the whole text is on disk before the window reads
        // the file.
        std::ofstream out(path, std::ios::binary);
        out << "not a list <";
    }
    m_plugin->Run().sharedLibrariesDataPath = path;
    m_boxes.answer = wxID_OK;
    bool opened = false;
    RunWindow([&](wxDialog*, ColorationsDialog& window) {
        opened = true;
        // The broken list adds no library, and the panel exists nevertheless.
        EXPECT_TRUE(window.LibraryPanel()->Libraries().empty());
    });
    // The path is cleared in the run before the file is removed, so the run does not keep pointing
    // to a file that is gone.
    m_plugin->Run().sharedLibrariesDataPath.clear();
    fs::remove(path);
    EXPECT_TRUE(opened);
    ASSERT_EQ(m_boxes.messages.size(), 1u);
    EXPECT_NE(m_boxes.messages[0].find("65500"), std::string::npos) << m_boxes.messages[0];
}

// The list's Information (6) opens dialog 16060 over the current coloration's record; its
// "Done" stores the template and the autofill flag, and the window stays open.
TEST_F(ColorationsWindow, InformationOpensTheDialogOverTheCurrentColorationsRecord)
{
    const std::string layout = colorationstest::ConfigHome() + "/window/ficha.id";
    // A small template with a title and one field. The title is looked for in the dialog below,
    // which shows that this file was the one read.
    std::ofstream(layout, std::ios::binary)
        << "<TITLE STRING=\"Ficha\"><BODY WIDTH=\"200\" HEIGHT=\"40\" <FIELD NAME=\"Client\" TYPE=\"19\" "
           "TOP=\"0\" LEFT=\"0\" WIDTH=\"190\" HEIGHT=\"12\">>";
    ColorationsPrefs::WriteText(ColorationsKeys::kIDataLayoutPath, layout);
    ColorationsPrefs::WriteFlag(ColorationsKeys::kIDataAutoFill, false);
    NColoration* first = m_plugin->Run().current.GetColorationAt(0);
    // The record is filled before the window opens, so the end of the test can check that Done
    // left the value as it was.
    first->GetIData().SetInfo(NString("Client"), NString("Textil Sur"), 0);
    bool opened = false;
    RunWindow([&](wxDialog* d, ColorationsDialog& window) {
        ASSERT_EQ(window.Current(), first);
        // The assertion for a null dialog returns from this function alone. "opened" is set after
        // it, so the check at the end also catches that case.
        panetest::WhenModal([&](wxDialog* info) {
            auto* dialog = panetest::DialogObject<ColorationInfoDialog>(info);
            ASSERT_NE(dialog, nullptr);
            opened = true;
            // Comparing addresses shows that the dialog works on the coloration's own record and
            // not on a copy, so what is edited there needs no copying back.
            EXPECT_EQ(dialog->Information(), &first->GetIData());
            EXPECT_TRUE(dialog->Editable());
            EXPECT_EQ(panetest::ItemText(info, ColorationInfoDialog::kTemplateTitle), "Ficha");
            panetest::Click(info, ColorationInfoDialog::kDone);
        });
        Command(*window.List(), ColorationsViewContainerPane::kInformation);
        EXPECT_TRUE(d->IsModal()) << "the window stays open";
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(ColorationsPrefs::ReadText(ColorationsKeys::kIDataLayoutPath), layout);
    NString client;
    EXPECT_TRUE(first->GetIData().GetInfo(NString("Client"), client, nullptr));
    EXPECT_EQ(client.GetUtf8(), "Textil Sur");
    fs::remove(layout);
}

} // namespace
