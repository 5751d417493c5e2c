// The separation editor: where its window and columns go over faked screens, and whole
// runs of the command in process that open the real dialog 16000 on a document of the
// host and end it as a person would (buttons, keys, the save question, the generation
// dialog), with the autosave timer, the stored preferences and the links between the
// editor's panes and the run's eyedroppers.
#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/preview/CPIEyedropperComponent.h"
#include "framework/host/stages/CPILayerKalidor.h"
#include "framework/host/stages/CPILayerPreKalidor.h"
#include "framework/host/stages/CPILayerSepCurve.h"
#include "framework/host/stages/CPILayerSepNColoration.h"
#include "framework/panes/ColorProfilePane.h"
#include "framework/panes/CommanderDialog.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/ItemPane.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/StaticTextColorValuePane.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationFilter.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/utilities/CCommander.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/kalidor/KalidorAutoDialog.h"
#include "plugins/kalidor/KalidorAutoLayout.h"
#include "plugins/kalidor/KalidorAutoPlugin.h"
#include "plugins/kalidor/KalidorGenerateDialog.h"
#include "plugins/kalidor/KalidorPreferences.h"
#include "plugins/kalidor/KalidorRun.h"
#include "plugins/kalidor/SepItemViewGroup.h"
#include "plugins/kalidor/SepItemViewListPane.h"
#include "plugins/kalidor/SeparationEditGroup.h"
#include "plugins/kalidor/SeparationPrefBtnPane.h"
#include "plugins/kalidor/SeparationPreviewGroup.h"
#include "plugins/kalidor/SeparationPrewOptionsPane.h"
#include "plugins/kalidor/SeparationViewGroup.h"
#include "plugins/kalidor/SeparationViewListPane.h"
#include "plugins/kalidor/filterpanes/SeparationTextGrayPane.h"
#include "plugins/kalidor/indexed/SepOptionsTabPane.h"
#include "plugins/kalidor/pages/SepFilterCMYViewGroup.h"
#include "plugins/kalidor/pages/SepFilterChannelViewGroup.h"
#include "plugins/kalidor/pages/SepFilterColorIndexedIntensityViewGroup.h"
#include "plugins/kalidor/pages/SepFilterColorIndexedViewGroup.h"
#include "plugins/kalidor/pages/SepFilterHSBViewGroup.h"
#include "plugins/kalidor/pages/SepFilterHSLViewGroup.h"
#include "plugins/kalidor/pages/SepFilterIntensityViewGroup.h"
#include "plugins/kalidor/pages/SepFilterKViewGroup.h"
#include "plugins/kalidor/pages/SepFilterLABViewGroup.h"
#include "plugins/kalidor/pages/SepFilterLevelViewGroup.h"
#include "plugins/kalidor/pages/SepFilterMedianViewGroup.h"
#include "plugins/kalidor/pages/SepFilterSaturationViewGroup.h"
#include "plugins/kalidor/pages/SepFilterSeparationViewGroup.h"
#include "plugins/kalidor/pages/SepFilterWViewGroup.h"
#include "plugins/kalidor/tests/KalidorTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Takes the edges as left, top, right, bottom, the order in which _t_ADMRect is filled here, so
// the tables below read as two corners.
_t_ADMRect R(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return {left, top, right, bottom};
}

// Takes its edges in the same order as R, but PaneRect is filled top, left, bottom, right, so the
// arguments are swapped here. P(278, 0, 900, 928) is 622 wide and 928 high. Edges are 16-bit.
PaneRect P(int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    return {top, left, bottom, right};
}

// Compares edge by edge and answers a bool, so a failing EXPECT_TRUE shows no coordinates by
// itself; the tests add Text() to the message where these matter.
bool Same(const _t_ADMRect& a, const _t_ADMRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The edges in R's order, so a failure message can be compared directly with the R(...) that was
// expected.
std::string Text(const _t_ADMRect& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// Checks how the dialog's rectangle is made from the workspace and an optional second monitor. The
// dialog's rectangle is in screen coordinates, while in the monitor cases the main and second
// rectangles are measured from the dialog's top left corner.
TEST(KalidorAutoLayout, WindowBoundsFromTheScreens)
{
    // The workspace starts at 30, not 0, so that a result which forgets to take off the dialog's
    // top shows up in the monitor cases.
    const _t_ADMRect resource = R(10, 20, 1534, 972);
    const _t_ADMRect workspace = R(0, 30, 1920, 1050);
    // One row of the table: the inputs (is there a workspace, where is the monitor) and the three
    // rectangles expected for them. A monitor of four zeros stands for no second monitor.
    struct Case
    {
        const char* what;
        bool haveWorkspace;
        _t_ADMRect monitor;
        _t_ADMRect dialog, main, second;
    };
    // Third row: the monitor's top 0 lies above the workspace's 30 and is cut to it, so the union
    // is 30 to 1200 and the second rectangle ends at 1200 - 30 = 1170. Fourth row: the union
    // starts at -1280, so the workspace moves right by 1280, to 1280..3200, and the monitor's
    // 100..900 becomes 70..870.
    const Case cases[] = {
        {"no workspace: the resource's place", false, R(1920, 0, 3200, 1024), resource, resource,
         R(0, 0, 0, 0)},
        {"one monitor: the workspace", true, R(0, 0, 0, 0), workspace, workspace, R(0, 0, 0, 0)},
        {"a taller monitor on the right: the union from the workspace top", true, R(1920, 0, 3200, 1200),
         R(0, 30, 3200, 1200), R(0, 0, 1920, 1020), R(1920, 0, 3200, 1170)},
        {"a monitor on the left: both taken from the union's left", true, R(-1280, 100, 0, 900),
         R(-1280, 30, 1920, 1050), R(1280, 0, 3200, 1020), R(0, 70, 1280, 870)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null workspace is how a failed screen query is passed. The first row still hands over
        // a monitor, which must then be ignored: the resource's rectangle comes back and the
        // second one is empty.
        const KalidorDialogBounds b =
            ComputeDialogBounds(resource, c.haveWorkspace ? &workspace : nullptr, &c.monitor);
        EXPECT_TRUE(Same(b.dialogRect, c.dialog)) << Text(b.dialogRect);
        EXPECT_TRUE(Same(b.mainRect, c.main)) << Text(b.mainRect);
        EXPECT_TRUE(Same(b.secondRect, c.second)) << Text(b.secondRect);
    }
}

// Checks the plan on numbers alone, without a dialog: how far the column and the two previews grow
// and move for a given workspace and monitor, and which preview is the quiet one.
TEST(KalidorAutoLayout, ThePreviewsShareWhatTheLeftColumnLeaves)
{
    // The resource's columns: the left column 275 wide, two previews of 622 x 928.
    const PaneRect edit = P(0, 0, 275, 625), p1 = P(278, 0, 900, 928), p2 = P(902, 0, 1524, 928);
    // One row of the table: the two screen rectangles and the plan expected for them. An empty
    // second rectangle selects the layout in which both previews share the workspace.
    struct Case
    {
        const char* what;
        _t_ADMRect main, second;
        int32_t first, half; // width growths of the previews
        int32_t dh1, dh2;    // their height growths
        int32_t moveH2;      // the second preview's move without a monitor
        int32_t quiet;
    };
    // Without a monitor the second preview gets half of the spare width, cut towards zero, and the
    // first gets the rest: 75 gives 37 and 38, -7 gives -3 and -4. Heights grow by the screen's
    // height less 928 plus 1, so 1000 gives 73 and 900 gives -27. In the second monitor row the
    // widths come to 382 and 1297, the heights to 73 and 273.
    const Case cases[] = {
        // spare = 1600 - 275 - 622 - 622 - 7 = 74: 37 each.
        {"even spare", R(0, 0, 1600, 1000), R(0, 0, 0, 0), 37, 37, 73, 73, 37, 1},
        // spare 75: the odd pixel goes to the first preview.
        {"odd spare", R(0, 0, 1601, 1000), R(0, 0, 0, 0), 38, 37, 73, 73, 38, 1},
        // spare -7: the previews shrink, -4 and -3, still the first getting the rest.
        {"narrow workspace", R(0, 0, 1519, 900), R(0, 0, 0, 0), -4, -3, -27, -27, -4, 1},
        // With a monitor: the first preview fills the rest of the workspace, the second
        // the monitor; the monitor's preview grows more, so the first stays quiet.
        {"second monitor", R(0, 0, 1280, 1000), R(1280, 0, 3200, 1200), 1280 - 275 - 622 - 1, 1920 - 622 - 1,
         1000 - 928 + 1, 1200 - 928 + 1, 0, 0},
        // A small second monitor: the second preview grows less and stays quiet.
        {"small second monitor", R(0, 0, 1920, 1000), R(1920, 0, 2720, 1000), 1920 - 275 - 622 - 1,
         800 - 622 - 1, 73, 73, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KalidorLayoutPlan plan = PlanDialogLayout(c.main, c.second, edit, p1, p2);
        EXPECT_EQ(plan.edit.growWidth, 0);
        // The column's width is fixed, and its 625 height is stretched to the workspace: at 1000
        // it grows by 375, at 900 by 275.
        EXPECT_EQ(plan.edit.growHeight, (c.main.bottom - c.main.top) - 625)
            << "the column as tall as the workspace";
        EXPECT_EQ(plan.preview1.growWidth, c.first);
        EXPECT_EQ(plan.preview2.growWidth, c.half);
        EXPECT_EQ(plan.preview1.growHeight, c.dh1);
        EXPECT_EQ(plan.preview2.growHeight, c.dh2);
        // Without a monitor the second preview stands to the right of the first, so it must slide
        // by just what the first one grew, or the two would overlap or drift apart. With a monitor
        // it gets an absolute place instead and this move is 0.
        EXPECT_EQ(plan.preview2.moveH, c.moveH2);
        EXPECT_EQ(plan.quietPreview, c.quiet);
        // The second rectangle decides between the two kinds of placing: relative moves when it is
        // empty, absolute targets when it is not. The targets are therefore checked just in the
        // second case.
        const bool monitor = !IsEmptyADMRect(c.second);
        EXPECT_EQ(plan.edit.moveTo, monitor);
        EXPECT_EQ(plan.preview1.moveTo, monitor);
        EXPECT_EQ(plan.preview2.moveTo, monitor);
        if (monitor) {
            // The first preview starts where the 275 wide column ends, and the second at the
            // monitor's own corner.
            EXPECT_EQ(plan.preview1.toH, c.main.left + 275);
            EXPECT_EQ(plan.preview1.toV, c.main.top);
            EXPECT_EQ(plan.preview2.toH, c.second.left);
            EXPECT_EQ(plan.preview2.toV, c.second.top);
        }
    }
    // Equal growths: the second preview is the quiet one.
    const PaneRect same = P(0, 0, 100, 100);
    // Spare width 1000 - 275 - 100 - 100 - 7 = 518, so both grow by 259 in width and by 500 - 100
    // + 1 = 401 in height.
    EXPECT_EQ(PlanDialogLayout(R(0, 0, 1000, 500), R(0, 0, 0, 0), edit, same, same).quietPreview, 1);
    // The monitor is 725 wide on purpose: 725 - 100 - 1 = 624 equals the first preview's 1000 -
    // 275 - 100 - 1, which makes a tie in the monitor layout as well.
    EXPECT_EQ(PlanDialogLayout(R(0, 0, 1000, 500), R(1000, 0, 1725, 500), edit, same, same).quietPreview, 1)
        << "both grow by 624 x 401";
}

// Checks the picture IDs chosen for a panel brightness: one set based at 16000, the other at
// 17000, with the same offsets inside both.
TEST(KalidorAutoLayout, PicturesFollowThePanelBrightness)
{
    // The values 4 and -1 lie beside the range 0 to 3 and must fall back to the 16000 set instead
    // of giving IDs of their own.
    for (int32_t brightness : {0, 1, 2, 3, 4, -1}) {
        const bool dark = brightness == 2 || brightness == 3;
        const KalidorPictureSet set = KalidorAutoDialog::PicturesForBrightness(brightness);
        const int32_t base = dark ? 17000 : 16000;
        // For brightness 2 this expects 17103, 17104 and 17105, for brightness 0 it expects 16103
        // to 16105. The single entries checked below are samples taken from the other picture
        // groups.
        EXPECT_EQ(set.newSeparation, (std::array<int32_t, 3>{base + 103, base + 104, base + 105}))
            << brightness;
        EXPECT_EQ(set.contrast[0], base + 106);
        EXPECT_EQ(set.filterOptions[2], base + 111);
        EXPECT_EQ(set.preferences[1], base + 113);
        EXPECT_EQ(set.tabMenu, (std::array<int32_t, 3>{base + 300, base + 301, base + 302}));
        // The lists' pictures have bases of their own, 18000 and 19000, and do not follow from
        // base; the filter list starts two above the separation list in both sets.
        EXPECT_EQ(set.separationListBase, dark ? 19000 : 18000);
        EXPECT_EQ(set.filterListBase, dark ? 19002 : 18002);
    }
}

using MessageBoxHook = panetest::MessageBoxAnswers;
using panetest::ModalWatchdog;

// Stands in for the workspace query: a fixed 1600 x 1000 at the origin, so the expected layouts do
// not depend on the machine's screen. The answer 1 reports that a workspace was found.
int32_t TestWorkspace(_t_ADMRect* rect)
{
    *rect = {0, 0, 1600, 1000};
    return 1;
}

// The second monitor that TestMonitor reports; empty means there is none. A test has to set it
// before it runs the editor, since the window's bounds are worked out as the dialog opens. The
// fixture's SetUp empties it again.
_t_ADMRect gMonitor{};

// Stands in for the monitor query. Rect16 is filled top, left, bottom, right, unlike _t_ADMRect,
// and the answer is false while gMonitor is empty, which gives the layout for one screen.
bool TestMonitor(Rect16& rect)
{
    rect = {int16_t(gMonitor.top), int16_t(gMonitor.left), int16_t(gMonitor.bottom), int16_t(gMonitor.right)};
    return !IsEmptyADMRect(gMonitor);
}

// Fixture for whole runs of the command with the real dialog. It fakes the screens, records and
// answers the message boxes, and lets a test's steps act inside the editor's modal loop. SetUp
// must come before RunEditor, because the screen queries are asked while the dialog opens.
class KalidorEditor : public kalidortest::PluginInProcess<>
{
protected:
    // Set in the constructor so that the base class already finds it when its SetUp runs.
    KalidorEditor() { m_dialogs = true; }
    void SetUp() override
    {
        // A fatal failure in the base's SetUp returns just from that function; the wrapper makes
        // this one stop too, instead of going on with a half-made host.
        ASSERT_NO_FATAL_FAILURE(PluginInProcess::SetUp());
        gMonitor = {};
        SetPlacementScreenQueries(&TestWorkspace, &TestMonitor);
        // Removes a preference file left by an earlier test, whose stored values could otherwise
        // change what this one sees. With an error_code a failed removal is not thrown.
        std::error_code ec;
        fs::remove(kalidortest::ConfigHome() + "/Tavorin Software/Cv Kalidor.xprf", ec);
    }
    void TearDown() override
    {
        // The queries are global, so the fakes have to be taken out here, or later tests in the
        // same process would be laid out on the faked screens too.
        SetPlacementScreenQueries(nullptr, nullptr);
        PluginInProcess::TearDown();
    }

    // The document's size plays no part in these tests, so it is fixed at 64 x 48. The answer is
    // the ID with which FindDocument finds the document after the run.
    int32_t MakeDocument(const std::string& title) { return PluginInProcess::MakeDocument(64, 48, title); }

    // Runs the command with its dialog; the steps run once the editor is open and the
    // editor is cancelled afterwards if they left it open.
    int32_t RunEditor(std::function<void(wxDialog*, KalidorAutoDialog&)> steps)
    {
        // Lives until the command returns. A dialog that nobody ends would otherwise keep the
        // modal loop, and with it the whole test run, waiting for ever.
        ModalWatchdog watchdog;
        m_opened = false;
        // Has to be registered before RunCommand, which does not come back until the dialog has
        // ended; the steps run from inside its modal loop. They are captured by value, so the
        // callback holds its own copy.
        panetest::WhenModal([this, steps](wxDialog* d) {
            auto* editor = panetest::DialogObject<KalidorAutoDialog>(d);
            // Another dialog than the editor must still be ended, or RunCommand would not return;
            // the failure is recorded first and the steps are skipped.
            if (!editor) {
                ADD_FAILURE() << "the modal dialog is not the editor";
                d->EndModal(wxID_CANCEL);
                return;
            }
            m_opened = true;
            steps(d, *editor);
            // Steps that pressed a closing button have already ended the modal loop, and a second
            // EndModal without a loop is an error in the toolkit. An editor left open is ended
            // with the item kOK, and its changes are then kept: the last row of
            // CancelAsksOnlyAfterAChange relies on this for its result 0 and its stored
            // separation.
            if (d->IsModal())
                sADMDialog.EndModal(d, KalidorAutoDialog::kOK, 1);
        });
        // Answers the command's own status. The modal loop is over by then, so variables that the
        // steps captured by reference can be read once RunEditor returns.
        return RunCommand();
    }

    // Goes through the dialog item by its ID, so the button's real handler runs. A closing button
    // has ended the modal loop by the time this returns, which the tests check with IsModal right
    // after it.
    static void Press(wxDialog* d, int32_t id) { panetest::Click(d, id); }

    // Answers message boxes with its answer field and keeps their texts, so a question does not
    // stop the run and a test can count what was asked. The texts pile up until they are cleared.
    MessageBoxHook m_boxes;
    // Tells that the steps were reached. Expectations inside the steps are silently left out when
    // no dialog opens, so a test can check this flag afterwards.
    bool m_opened = false;
};

uint32_t StoredCode()
{
    // A resource code has four characters, so the name is filled up with a blank; the blank is
    // part of the code and must stay.
    return FourCC("Sep ");
}

// One run from opening to OK: the window covers the faked workspace, and the separation ends up in
// the document as a single resource without a question being asked.
TEST_F(KalidorEditor, OkKeepsTheSeparationAndTheWindowFillsTheWorkspace)
{
    const int32_t id = MakeDocument("ok.psd");
    const int32_t result = RunEditor([&](wxDialog* d, KalidorAutoDialog& editor) {
        _t_ADMRect bounds{};
        sADMDialog.GetBoundsRect(d, &bounds);
        EXPECT_TRUE(Same(editor.Bounds().dialogRect, R(0, 0, 1600, 1000)))
            << Text(editor.Bounds().dialogRect);
        // The first check is on what the editor worked out, this one on what the window really
        // has; they could differ if the bounds were computed but not applied.
        EXPECT_TRUE(Same(bounds, R(0, 0, 1600, 1000))) << Text(bounds);
        EXPECT_TRUE(IsEmptyADMRect(editor.Bounds().secondRect));
        EXPECT_EQ(panetest::ItemText(d, KalidorAutoDialog::kVersionText), "v8.5");
        EXPECT_EQ(sADMDialog.GetDefaultItemID(d), 0);
        EXPECT_EQ(sADMDialog.GetCancelItemID(d), 0);
        // Adds an item straight to the run's separation, without the list pane, so that OK has a
        // changed separation to store.
        editor.Run().State().separation->AddItem(nullptr);
        Press(d, KalidorAutoDialog::kOK);
        // OK must end the dialog by itself. Without this check RunEditor would end a dialog still
        // open, and the result 0 below would prove nothing about the button.
        EXPECT_FALSE(d->IsModal());
    });
    EXPECT_TRUE(m_opened);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m_host.Host().FindDocument(id)->doc->Resources().Count(StoredCode()), 1);
    EXPECT_TRUE(m_boxes.messages.empty());
}

// The same union as in WindowBoundsFromTheScreens, here on the real window.
TEST_F(KalidorEditor, TheWindowSpansASecondMonitor)
{
    MakeDocument("wide.psd");
    // The monitor is 24 taller than the workspace, so the window becomes 1024 high while the main
    // rectangle stays at 1000. Both tops are 0, so nothing is shifted.
    gMonitor = R(1600, 0, 2880, 1024);
    RunEditor([&](wxDialog* d, KalidorAutoDialog& editor) {
        _t_ADMRect bounds{};
        sADMDialog.GetBoundsRect(d, &bounds);
        EXPECT_TRUE(Same(bounds, R(0, 0, 2880, 1024))) << Text(bounds);
        EXPECT_TRUE(Same(editor.Bounds().mainRect, R(0, 0, 1600, 1000)));
        EXPECT_TRUE(Same(editor.Bounds().secondRect, R(1600, 0, 2880, 1024)));
    });
}

// GetBounds fills a rectangle passed to it; this wrapper answers it as a value, so that it can be
// used inside an expectation.
PaneRect Bounds(ItemPane* pane)
{
    PaneRect r{};
    pane->GetBounds(r);
    return r;
}

// The right edge is exclusive: a pane from 0 to 275 is 275 wide. The subtraction is done in int,
// so 16-bit edges do not overflow.
int32_t Width(const PaneRect& r)
{
    return r.right - r.left;
}

int32_t Height(const PaneRect& r)
{
    return r.bottom - r.top;
}

// For an item that is reached by its ID and not through a pane object. The item's 32-bit rectangle
// is narrowed to a PaneRect, with its edges reordered, so that it can be compared with Bounds().
PaneRect ItemBounds(wxDialog* d, int32_t id)
{
    _t_ADMRect r{};
    sADMItem.GetBoundsRect(sADMDialog.GetItem(d, id), &r);
    return {int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
}

// The column and the previews over the faked workspace (1600 x 1000), alone or beside a
// second monitor.
TEST_F(KalidorEditor, TheColumnAndThePreviewsFillTheScreens)
{
    MakeDocument("layout.psd");
    RunEditor([&](wxDialog* d, KalidorAutoDialog& editor) {
        ASSERT_NE(editor.EditGroup(), nullptr);
        const PaneRect edit = Bounds(editor.EditGroup());
        // The frame around the column has to be stretched together with the edit group; its bottom
        // is compared because the height is what the layout changes.
        EXPECT_EQ(ItemBounds(d, KalidorAutoDialog::kColumnFrame).bottom, edit.bottom);
        const PaneRect first = Bounds(editor.Preview(0)), second = Bounds(editor.Preview(1));
        EXPECT_EQ(Height(edit), 1000) << "the column as tall as the workspace";
        // The 7 is the part of the width that the plan keeps out of the spare, the same constant
        // as in ThePreviewsShareWhatTheLeftColumnLeaves.
        EXPECT_EQ(Width(edit) + Width(first) + Width(second) + 7, 1600) << "the spare width shared";
        // One more than the workspace's 1000, because the plan adds 1 to the height's growth.
        EXPECT_EQ(Height(first), 1001);
        EXPECT_EQ(Height(second), 1001);
        const KalidorLayoutPlan& plan = editor.LayoutPlan();
        // The difference may be 0 or 1 since the spare width is not negative here. With a negative
        // odd spare it would be -1, as in the -4 and -3 of the plan's narrow workspace.
        EXPECT_GE(plan.preview1.growWidth - plan.preview2.growWidth, 0);
        EXPECT_LE(plan.preview1.growWidth - plan.preview2.growWidth, 1) << "the odd pixel to the first";
        EXPECT_EQ(plan.quietPreview, 1);
        // The quiet preview of the plan is the one whose pane does not announce on init; the other
        // one does. The second half of this test expects the reverse.
        EXPECT_TRUE(editor.Preview(0)->GetPreviewPane()->GetAnnounceOnInit());
        EXPECT_FALSE(editor.Preview(1)->GetPreviewPane()->GetAnnounceOnInit());
    });
    MakeDocument("layout2.psd");
    // Set between the two runs: the first editor has closed, and the second one asks the screen
    // queries afresh when it opens.
    gMonitor = R(1600, 0, 2880, 1024);
    RunEditor([&](wxDialog*, KalidorAutoDialog& editor) {
        const PaneRect edit = Bounds(editor.EditGroup());
        const PaneRect first = Bounds(editor.Preview(0)), second = Bounds(editor.Preview(1));
        EXPECT_EQ(edit.left, 0);
        EXPECT_EQ(edit.top, 0);
        EXPECT_EQ(Height(edit), 1000);
        // With a monitor the first preview is placed at the column's right edge without a gap,
        // since its target is the workspace's left plus the column's width.
        EXPECT_EQ(first.left, Width(edit));
        EXPECT_EQ(first.top, 0);
        EXPECT_EQ(Width(first), 1600 - Width(edit) - 1) << "the rest of the workspace";
        EXPECT_EQ(second.left, 1600);
        EXPECT_EQ(second.top, 0);
        // The monitor is 1280 wide and 1024 high, so the pane ends up at 1279 x 1025: the plan
        // takes 1 off the width and adds 1 to the height.
        EXPECT_EQ(Width(second), 1280 - 1) << "the whole second monitor";
        EXPECT_EQ(Height(second), 1024 + 1);
        EXPECT_EQ(editor.LayoutPlan().quietPreview, 0) << "the first grows less";
        EXPECT_FALSE(editor.Preview(0)->GetPreviewPane()->GetAnnounceOnInit());
        EXPECT_TRUE(editor.Preview(1)->GetPreviewPane()->GetAnnounceOnInit());
    });
}

// Ctrl+Z and Ctrl+Shift+Z reach the separation list as its undo and redo; Ctrl+Shift+M is
// the new-separation button's (rebuild) and never opens the generation dialog.
TEST_F(KalidorEditor, UndoRedoKeysReachTheSeparationList)
{
    MakeDocument("undo.psd");
    RunEditor([&](wxDialog* d, KalidorAutoDialog& editor) {
        ASSERT_NE(editor.SeparationGroup(), nullptr);
        SeparationViewListPane* list = editor.SeparationGroup()->GetList();
        CSeparation& separation = *editor.Run().State().separation;
        // Goes through the list's own command, not through AddItem, so that the step is recorded
        // and can be undone by the key below.
        list->RunCommand(SeparationViewListPane::kNew);
        ASSERT_EQ(separation.GetCount(), 1);
        const uint32_t ctrl = KalidorAutoDialog::kCtrlKey, shift = KalidorAutoDialog::kShiftKey;
        // Sent through the commander chain and not to the list directly. A true answer says that
        // some commander claimed the key, and the item count then shows that it was the right one.
        EXPECT_TRUE(CCommander::DispatchCommand(KeyStrokeCommand('Z', ctrl), nullptr));
        EXPECT_EQ(editor.Run().State().separation->GetCount(), 0) << "undone";
        EXPECT_TRUE(CCommander::DispatchCommand(KeyStrokeCommand('Z', ctrl | shift), nullptr));
        EXPECT_EQ(editor.Run().State().separation->GetCount(), 1) << "redone";
        // A generation dialog opened here would wait for the watchdog and fail the test.
        EXPECT_TRUE(CCommander::DispatchCommand(KeyStrokeCommand('M', ctrl | shift), nullptr));
        // The rebuild key must leave the editor running; a dialog that had ended would also mean
        // that the key had been taken for the Make command.
        EXPECT_TRUE(d->IsModal());
    });
}

// The previews' modes come from the preferences (0 and 4 on a first run) and go back
// when the editor closes, with the tile preference.
TEST_F(KalidorEditor, PreviewModesAndTilesAreKeptBetweenRuns)
{
    // Keeps the preferences this test writes apart from those of the others. It has to outlive all
    // the runs below, because they hand values on to one another through the preferences.
    const panetest::PrefsScope prefs("KalidorEditorModes");
    MakeDocument("modes.psd");
    RunEditor([&](wxDialog*, KalidorAutoDialog& editor) {
        EXPECT_EQ(editor.Preview(0)->GetOptions()->GetMode(), 0);
        EXPECT_EQ(editor.Preview(1)->GetOptions()->GetMode(), 4);
        // Ctrl+Y is never claimed, so both previews toggle the simulation together.
        EXPECT_FALSE(
            CCommander::DispatchCommand(KeyStrokeCommand('Y', KalidorAutoDialog::kCtrlKey), nullptr));
        EXPECT_TRUE(editor.Preview(0)->GetOptions()->IsSimulating());
        EXPECT_TRUE(editor.Preview(1)->GetOptions()->IsSimulating());
    });
    // The stored mode is the second preview's, 4 here; the first one's 0 would show if the wrong
    // pane were written.
    EXPECT_EQ(kalidor_prefs::GetSeparationPreviewMode(), 4);
    EXPECT_FALSE(kalidor_prefs::GetDrawTileEnable());
    // Values that differ from the first run's, set while no editor is open, because the closing of
    // an editor writes both preferences.
    PrefSetLong(kalidor_prefs::kSeparationPreviewMode, 5);
    PrefSetBoolean(kalidor_prefs::kDrawTileEnable, 1);
    // Runs the editor again on the same document. It is left by Cancel to show that the
    // preferences are written whichever button closes the window.
    const int32_t result = RunEditor([&](wxDialog* d, KalidorAutoDialog& editor) {
        EXPECT_EQ(editor.Preview(1)->GetOptions()->GetMode(), 5);
        // The first preview's tile switch follows the preference; the second never draws tiles.
        EXPECT_TRUE(editor.Preview(0)->GetPreviewPane()->GetDrawTile());
        EXPECT_FALSE(editor.Preview(1)->GetPreviewPane()->GetDrawTile());
        Press(d, KalidorAutoDialog::kCancel);
    });
    EXPECT_EQ(result, psapi::kPSUserCanceledErr);
    EXPECT_EQ(kalidor_prefs::GetSeparationPreviewMode(), 5) << "kept after Cancel too";
    EXPECT_TRUE(kalidor_prefs::GetDrawTileEnable());
    // The switch turned off in the window is what the closing stores.
    RunEditor([&](wxDialog* d, KalidorAutoDialog& editor) {
        // Switches the pane itself and not the preference, so that the false read after the run
        // can only have come from the closing.
        editor.Preview(0)->GetPreviewPane()->SetDrawTile(false);
        Press(d, KalidorAutoDialog::kCancel);
    });
    EXPECT_FALSE(kalidor_prefs::GetDrawTileEnable());
}

// Runs four cases through two ways of closing, eight runs in all. The save question must come up
// once when the separation was changed and not at all otherwise, and its answer decides between
// storing, dropping and staying open.
TEST_F(KalidorEditor, CancelAsksOnlyAfterAChange)
{
    // One row of the table: whether the separation is changed and what the question is answered,
    // then the command's status, the number of questions and whether the document holds a stored
    // separation afterwards.
    struct Case
    {
        const char* what;
        bool change;
        int answer;
        int32_t result; // of the command
        int asked;
        bool stored;
    };
    // The first row carries the answer Yes although no question may come: if one did, the
    // separation would be stored and the row would fail. In the last row the editor stays open, so
    // RunEditor ends it with kOK afterwards, hence the result 0, the stored separation and still
    // just one question.
    const Case cases[] = {
        {"unchanged: closes without a question", false, wxID_YES, psapi::kPSUserCanceledErr, 0, false},
        {"changed, No: cancelled", true, wxID_NO, psapi::kPSUserCanceledErr, 1, false},
        {"changed, Yes: kept", true, wxID_YES, 0, 1, true},
        {"changed, Cancel: the editor stays open", true, wxID_CANCEL, 0, 1, true},
    };
    // The Cancel button, and a window manager's close request (Alt+F4), which is the same.
    const std::function<void(wxDialog*)> closers[] = {
        [](wxDialog* d) { Press(d, KalidorAutoDialog::kCancel); },
        [](wxDialog* d) { d->Close(); },
    };
    // Counts across both closers, so the titles run from cancel0.psd to cancel7.psd, and the runs
    // below 4 are those of the Cancel button.
    int n = 0;
    for (const auto& close : closers)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(n < 4 ? "the Cancel button" : "a close request");
            // A new document for each run, so that the resource counted at the end cannot come
            // from the case before.
            const int32_t id = MakeDocument("cancel" + std::to_string(n++) + ".psd");
            m_boxes.answer = c.answer;
            // The recorder belongs to the fixture and outlives a single run, so it is emptied here
            // or the questions would add up over the cases.
            m_boxes.messages.clear();
            bool stayedOpen = false;
            const int32_t result = RunEditor([&](wxDialog* d, KalidorAutoDialog& editor) {
                if (c.change)
                    editor.Run().State().separation->AddItem(nullptr);
                close(d);
                // Has to be read inside the steps: once they return, RunEditor ends a dialog that
                // is still open, and the difference would be gone.
                stayedOpen = d->IsModal();
            });
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(int(m_boxes.messages.size()), c.asked);
            if (c.asked) {
                // Looks for a part of the Spanish question about saving the changes, so the rest
                // of the wording may vary. It stands inside the test for asked, but messages[0]
                // still needs that one message to have been recorded.
                EXPECT_NE(m_boxes.messages[0].find("guardar los cambios"), std::string::npos)
                    << m_boxes.messages[0];
            }
            // The answer alone is not enough: staying open takes both a change and the answer
            // Cancel, which holds just for the last row.
            EXPECT_EQ(stayedOpen, c.answer == wxID_CANCEL && c.change);
            EXPECT_EQ(m_host.Host().FindDocument(id)->doc->Resources().Count(StoredCode()), c.stored ? 1 : 0);
        }
}

// Takes the dialog's resource away, so that the failure is that of the real opening, and checks
// that the command reports it and stores nothing.
TEST_F(KalidorEditor, AnEditorThatCannotOpenFailsTheCommand)
{
    const int32_t id = MakeDocument("no-editor.psd");
    // Without its dialog resource the editor cannot be made.
    ASSERT_TRUE(wxXmlResource::Get()->Unload(KALIDOR_XRC));
    int32_t result = 0;
    {
        // Silences the log for this block alone; its destructor brings the messages back before
        // the resource is loaded again.
        const wxLogNull quiet; // the toolkit's own "no such resource" message
        // Called directly and not through RunEditor, since no modal dialog comes up in which steps
        // could run.
        result = RunCommand();
    }
    // Loaded again before the results are checked. The resources are shared by the whole process,
    // and the later tests need the dialog.
    ASSERT_TRUE(wxXmlResource::Get()->Load(KALIDOR_XRC));
    EXPECT_EQ(result, psapi::kPSArrayFullErr);
    EXPECT_EQ(m_host.Host().FindDocument(id)->doc->Resources().Count(StoredCode()), 0);
}

// The pages edit a filter of the current item; when the item goes (deleted, or taken
// back by an undo, or copied by the rebuild) they let go of the freed filter.
TEST_F(KalidorEditor, PagesLetGoOfTheFiltersOfAGoneItem)
{
    MakeDocument("gone.psd");
    // The list's delete command asks first; without a Yes the item would stay and the count of 0
    // below would fail.
    m_boxes.answer = wxID_YES; // the delete question
    RunEditor([&](wxDialog*, KalidorAutoDialog& editor) {
        ASSERT_NE(editor.SeparationGroup(), nullptr);
        ASSERT_NE(editor.ItemGroup(), nullptr);
        ASSERT_NE(editor.Filters().intensity, nullptr);
        ASSERT_NE(editor.Filters().hsl, nullptr);
        SeparationViewListPane* list = editor.SeparationGroup()->GetList();
        SepItemViewListPane* filters = editor.ItemGroup()->GetList();
        CSeparation& separation = *editor.Run().State().separation;
        using Edited = std::pair<CSeparationFilter*, CSeparationFilter*>;
        // A pair of null pointers: what both panes must hold once the filter they edited is gone.
        const Edited none{};
        // Asks the panes anew at each call. The intensity slider belongs to the strip and the hue
        // curve to the HSL page, so the pair covers both places that hold the edited filter.
        const auto edited = [&] {
            return Edited{editor.Filters().intensity->GetSlider()->GetFilter(),
                          editor.Filters().hsl->GetHueCurve()->GetFilter()};
        };
        // Adds an item and an HSL filter through the lists' commands, which makes the filter the
        // edited one and records steps for the undo. The expectation on both panes matters: if
        // they never took the filter, the later checks for null would pass without proving
        // anything.
        const auto itemWithFilter = [&] {
            list->RunCommand(SeparationViewListPane::kNew);
            filters->RunCommand(SepItemViewListPane::kAddHsl);
            CSeparationFilter* filter = separation.GetSepItem(separation.GetCount() - 1)->GetFilter(0);
            EXPECT_EQ(edited(), Edited(filter, filter));
        };

        itemWithFilter();
        list->RunCommand(SeparationViewListPane::kDelete);
        ASSERT_EQ(separation.GetCount(), 0);
        EXPECT_EQ(edited(), none) << "deleted";

        itemWithFilter();
        // Takes back one step, the filter's addition, so the item remains without filters. It is
        // still there when the third part adds its own, which is why the rebuild works on two
        // items.
        list->RunCommand(SeparationViewListPane::kUndo); // the filter's addition
        ASSERT_EQ(separation.GetCount(), 1);
        EXPECT_EQ(separation.GetSepItem(0)->GetCount(), 0);
        EXPECT_EQ(edited(), none) << "undone";

        // The rebuild takes a grey item out of the separation and puts a copy back.
        itemWithFilter();
        CSeparationItem* grey = separation.GetSepItem(separation.GetCount() - 1);
        // Three equal values make the colour a grey, which is what the rebuild looks for; other
        // items are not taken out and copied.
        const uint8_t mid[4] = {128, 128, 128, 0};
        grey->SetColor(mid, 0);
        list->RunCommand(SeparationViewListPane::kRebuild);
        // The count stays at 2 because the grey item's copy takes its place, so the count alone
        // cannot show that the old object is gone.
        ASSERT_EQ(separation.GetCount(), 2);
        // Compares addresses and never follows the pointer it is given, since that one may belong
        // to an item already freed. Null counts as live: showing no item is a valid outcome.
        const auto live = [&](const CSeparationItem* item) {
            for (int32_t i = 0; i < separation.GetCount(); ++i)
                if (separation.GetSepItem(i) == item)
                    return true;
            return item == nullptr;
        };
        // The same test for a filter, looked up through the items now in the separation; again the
        // pointer is just compared, not followed.
        const auto liveFilter = [&](const CSeparationFilter* filter) {
            for (int32_t i = 0; i < separation.GetCount(); ++i)
                for (int32_t k = 0; k < separation.GetSepItem(i)->GetCount(); ++k)
                    if (separation.GetSepItem(i)->GetFilter(k) == filter)
                        return true;
            return filter == nullptr;
        };
        // The rebuild may leave the panes empty or on the copy. Both are accepted; what must not
        // happen is that one still holds the object taken out.
        EXPECT_TRUE(live(filters->GetShownItem())) << "rebuilt";
        EXPECT_TRUE(liveFilter(edited().first));
        EXPECT_TRUE(liveFilter(edited().second));
    });
}

// Make has three outcomes here: without items nothing opens, with a cancelled generation dialog
// the editor goes on, and with its OK the editor closes and the command makes the document.
TEST_F(KalidorEditor, MakeNeedsItemsAndTheGenerationDialogsOk)
{
    MakeDocument("make.psd");
    const size_t documents = m_host.Host().DocumentCount();
    // A known mode that differs from the one chosen below, so that a change of the mode, or its
    // absence, can be seen.
    m_plugin->SetGenerationMode(kGenerateSeparation);
    int generationShown = 0;
    const int32_t result = RunEditor([&](wxDialog* d, KalidorAutoDialog& editor) {
        // Without an item nothing opens.
        Press(d, KalidorAutoDialog::kMake);
        // Both checks are needed: the editor must not have closed, and generationShown must still
        // be 0.
        EXPECT_TRUE(d->IsModal());
        EXPECT_EQ(generationShown, 0);
        editor.Run().State().separation->AddItem(nullptr);
        // A cancelled generation dialog leaves the editor open.
        panetest::WhenModal([&](wxDialog* g) {
            // Runs in the modal loop of the second dialog, inside the editor's. It has to be
            // registered before Make is pressed, because that press does not return until the
            // generation dialog has ended.
            ++generationShown;
            EXPECT_EQ(sADMDialog.GetID(g), KalidorGenerateDialog::kDialogID);
            // Chooses another mode before cancelling, so the check on GetGenerationMode afterwards
            // shows that a cancelled choice is dropped.
            Press(g, KalidorGenerateDialog::kColoration);
            Press(g, KalidorGenerateDialog::kCancel);
        });
        Press(d, KalidorAutoDialog::kMake);
        EXPECT_TRUE(d->IsModal());
        EXPECT_EQ(m_plugin->GetGenerationMode(), kGenerateSeparation);
        // Ctrl+M is Make too; OK ends the editor with 36 and the chosen mode.
        panetest::WhenModal([&](wxDialog* g) {
            ++generationShown;
            Press(g, KalidorGenerateDialog::kColoration);
            Press(g, KalidorGenerateDialog::kOK);
        });
        EXPECT_TRUE(CCommander::DispatchCommand(KeyStrokeCommand('M', KalidorAutoDialog::kCtrlKey), nullptr));
        // Here the generation dialog's OK has ended the editor as well, so RunEditor finds nothing
        // left to end.
        EXPECT_FALSE(d->IsModal());
    });
    EXPECT_EQ(generationShown, 2);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m_plugin->GetGenerationMode(), kGenerateColoration);
    // The count was taken before the run, so one more document means that the chosen generation
    // was carried out once; the cancelled attempt made none.
    EXPECT_EQ(m_host.Host().DocumentCount(), documents + 1) << "the coloration document";
}

// Asks the editor's ObeyCommand directly and not through the dispatcher, so that a commander
// further along the chain cannot change the answer.
TEST_F(KalidorEditor, OtherKeysAreNotClaimed)
{
    MakeDocument("keys.psd");
    RunEditor([&](wxDialog* d, KalidorAutoDialog& editor) {
        // M without Ctrl checks that the modifier counts, Ctrl+Q is a key the editor does not
        // know, and Ctrl+Y has to stay unclaimed so that it can reach both previews.
        for (uint32_t command : {KeyStrokeCommand('M', 0), KeyStrokeCommand('Q', KalidorAutoDialog::kCtrlKey),
                                 KeyStrokeCommand('Y', KalidorAutoDialog::kCtrlKey)})
            EXPECT_FALSE(editor.ObeyCommand(command, nullptr)) << std::hex << command;
        EXPECT_TRUE(d->IsModal());
    });
}

// Calls the timer's procedure by hand, so the test need not wait for the 30 seconds, and looks at
// the file to see whether a tick wrote it.
TEST_F(KalidorEditor, AutosaveEveryThirtySecondsSkipsATickWhileSaving)
{
    MakeDocument("auto.psd");
    RunEditor([&](wxDialog* d, KalidorAutoDialog& editor) {
        KalidorRun& run = editor.Run();
        ASSERT_NE(editor.AutosaveTimer(), nullptr);
        EXPECT_EQ(editor.AutosaveTimer()->GetInterval(), 30000);
        EXPECT_TRUE(editor.AutosaveTimer()->IsRunning());
        // An assertion, because the checks that follow would mean nothing with an empty path: no
        // file exists under it, so the skipped tick would seem right.
        ASSERT_FALSE(run.State().autosavePath.empty());
        EXPECT_FALSE(fs::exists(run.State().autosavePath));
        // A tick while a save runs writes nothing.
        m_plugin->probe->Writable().autosaveBusy = true;
        // A skipped tick answers 1 just like one that saves, so the answer cannot tell them apart;
        // the missing file does.
        EXPECT_EQ(KalidorAutoDialog::AutosaveTimerProc(d, editor.AutosaveTimer()), 1);
        EXPECT_FALSE(fs::exists(run.State().autosavePath));
        m_plugin->probe->Writable().autosaveBusy = false;
        run.State().separation->AddItem(nullptr);
        EXPECT_EQ(KalidorAutoDialog::AutosaveTimerProc(d, editor.AutosaveTimer()), 1);
        ASSERT_TRUE(fs::exists(run.State().autosavePath));
        // Reads the file back into a separate separation, which shows that it is complete and can
        // be loaded, not merely that it exists.
        CSeparation read(run.Controller());
        EXPECT_EQ(read.LoadFromFile(run.State().autosavePath.c_str(), {}, -1), 0);
        EXPECT_EQ(read.GetCount(), 1);
        // The flag must be down again after a save, or the next ticks would all be skipped.
        EXPECT_FALSE(run.State().autosaveBusy);
    });
}

TEST_F(KalidorEditor, TheSampleSizeComesFromAndGoesBackToThePreferences)
{
    MakeDocument("size.psd");
    // Holds the preference for the whole run, since it is read at the opening and written at the
    // closing.
    const panetest::PrefsScope prefs("KalidorEditorSampleSize");
    PrefSetLong(kalidor_prefs::kDropperSize, 5);
    RunEditor([&](wxDialog*, KalidorAutoDialog& editor) {
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(editor.Eyedropper(i)->GetSampleSize(), 5) << i;
        ASSERT_NE(editor.GrayPane(), nullptr);
        EXPECT_EQ(editor.GrayPane()->GetSampleSize(), 5);
        // The read-out's menu tells every eyedropper.
        int32_t size = 3;
        // The message carries the address of size, so the variable has to live through the call.
        // The listeners have taken the value when it returns, as the loop right after it expects.
        editor.GrayPane()->BroadcastMessage(CPIEyedropperComponent::kSetSampleSize, &size);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(editor.Eyedropper(i)->GetSampleSize(), 3) << i;
    });
    // 3 and not the 5 set before the run: the closing stores the size the eyedroppers had last.
    EXPECT_EQ(kalidor_prefs::GetDropperSize(), 3);
}

// Who hears whom among the panes and groups the editor made, the run's chain stages and
// its eyedroppers: every link of the table and no other.
TEST_F(KalidorEditor, EachBroadcasterReachesExactlyItsListeners)
{
    MakeDocument("wires.psd");
    RunEditor([&](wxDialog*, KalidorAutoDialog& editor) {
        ASSERT_NE(editor.ProfilePane(), nullptr);
        ASSERT_NE(editor.ValuePane(), nullptr);
        ASSERT_NE(editor.GrayPane(), nullptr);
        ASSERT_NE(editor.OptionsTab(), nullptr);
        ASSERT_NE(editor.Preview(0), nullptr);
        ASSERT_NE(editor.Preview(1), nullptr);
        KalidorRun& run = editor.Run();
        // The same objects under the same names in two maps, once as senders and once as
        // receivers, so that each ordered pair can be looked up below.
        std::map<std::string, CBroadcaster*> broadcasters;
        std::map<std::string, CListener*> listeners;
        // The assertion inside leaves just this lambda, not the test: a null object is reported
        // and stays out of both maps, and its links are then not compared at all.
        auto add = [&](const std::string& name, auto* object) {
            ASSERT_NE(object, nullptr) << name;
            broadcasters[name] = object;
            listeners[name] = object;
        };
        for (int32_t i = 0; i < 4; ++i)
            add("E" + std::to_string(i + 1), editor.Eyedropper(i));
        add("profile", editor.ProfilePane());
        add("value", editor.ValuePane());
        add("gray", editor.GrayPane());
        add("tabs", static_cast<ItemPane*>(editor.OptionsTab()));
        // The stages belong to the run and not to the dialog; the links to them are made when the
        // editor opens, so they are checked while it is open.
        add("pre", run.State().preKalidorStage.get());
        add("comb", run.State().kalidorStage.get());
        add("curve", run.State().sepCurveStage.get());
        add("col", run.State().sepColorationStage.get());
        for (int32_t i = 0; i < 2; ++i) {
            const std::string n = std::to_string(i + 1);
            add("preview" + n, static_cast<ItemPane*>(editor.Preview(i)));
            add("options" + n, static_cast<ItemPane*>(editor.Preview(i)->GetOptions()));
            add("pane" + n, static_cast<ItemPane*>(editor.Preview(i)->GetPreviewPane()));
        }
        const KalidorAutoDialog::FilterGroups& f = editor.Filters();
        add("intensity", static_cast<ItemPane*>(f.intensity->GetSlider()));
        add("intensityField", static_cast<ItemPane*>(f.intensity->GetField()));
        add("mode", static_cast<ItemPane*>(f.intensity->GetModePopup()));
        add("hslHue", static_cast<ItemPane*>(f.hsl->GetHueCurve()));
        add("hslTone", static_cast<ItemPane*>(f.hsl->GetToneCurve()));
        add("hslSpectrum", static_cast<ItemPane*>(f.hsl->GetSpectrum()));
        add("hslBar", static_cast<ItemPane*>(f.hsl->GetToneBar()));
        add("hsbHue", static_cast<ItemPane*>(f.hsb->GetHueCurve()));
        add("hsbTone", static_cast<ItemPane*>(f.hsb->GetToneCurve()));
        for (int32_t c = 0; c < 3; ++c)
            add("cmy" + std::to_string(c), static_cast<ItemPane*>(f.cmy->GetSlider(c)));
        add("kLight", static_cast<ItemPane*>(f.black->GetLightCurve()));
        add("kLightBar", static_cast<ItemPane*>(f.black->GetLightBar()));
        add("kSat", static_cast<ItemPane*>(f.black->GetSaturationCurve()));
        add("wLight", static_cast<ItemPane*>(f.white->GetCurve()));
        add("channel", static_cast<ItemPane*>(f.channel->GetPopup()));
        add("sepPopup", static_cast<ItemPane*>(f.separation->GetPopup()));
        add("sat", static_cast<ItemPane*>(f.saturation->GetCurve()));
        add("level", static_cast<ItemPane*>(f.level->GetLevelCurve()));
        add("palette", static_cast<ItemPane*>(f.indexed->GetList()));
        add("intensities", static_cast<ItemPane*>(f.indexedIntensity->GetList()));
        add("paletteSlider", static_cast<ItemPane*>(f.indexedIntensity->GetSlider()));
        add("median", static_cast<ItemPane*>(f.median->GetSlider()));
        add("medianField", static_cast<ItemPane*>(f.median->GetField()));
        add("lab", static_cast<ItemPane*>(f.lab->GetSlider()));
        add("labField", static_cast<ItemPane*>(f.lab->GetField()));
        add("labChip", static_cast<ItemPane*>(f.lab->GetChip()));
        add("intensityStrip", static_cast<ItemPane*>(f.intensity));
        add("hsbSpectrum", static_cast<ItemPane*>(f.hsb->GetSpectrum()));
        add("hsbBar", static_cast<ItemPane*>(f.hsb->GetToneBar()));
        add("kSatBar", static_cast<ItemPane*>(f.black->GetSaturationBar()));
        add("wBar", static_cast<ItemPane*>(f.white->GetBar()));
        add("satBar", static_cast<ItemPane*>(f.saturation->GetBar()));
        ASSERT_NE(editor.ItemGroup(), nullptr);
        ASSERT_NE(editor.SeparationGroup(), nullptr);
        add("filters", static_cast<ItemPane*>(editor.ItemGroup()->GetList()));
        add("separations", static_cast<ItemPane*>(editor.SeparationGroup()->GetList()));
        add("prefs", static_cast<ItemPane*>(editor.SeparationGroup()->GetPrefButton()));
        // The pairs have a direction: value to E1 and E1 to value are two links and need two
        // entries. Being a set, it takes a link named twice without harm. A name that was not
        // added above is not compared, so a new pane needs both its add and its links.
        std::set<std::pair<std::string, std::string>> links = {
            // {broadcaster, listener}
            {"E1", "profile"},
            {"E3", "profile"},
            {"E1", "value"},
            {"E3", "value"},
            {"value", "E1"},
            {"value", "E3"},
            {"E2", "gray"},
            {"E4", "gray"},
            {"gray", "E1"},
            {"gray", "E2"},
            {"gray", "E3"},
            {"gray", "E4"},
            {"preview1", "curve"},
            {"preview2", "curve"},
            {"pane1", "pane2"},
            {"pane2", "pane1"},
            // The group hears its own options pane.
            {"options1", "preview1"},
            {"options2", "preview2"},
            // The intensity strip and the pages.
            {"intensity", "comb"},
            {"mode", "comb"},
            {"intensity", "intensities"},
            {"cmy0", "comb"},
            {"cmy1", "comb"},
            {"cmy2", "comb"},
            {"channel", "comb"},
            {"sepPopup", "comb"},
            {"E2", "level"},
            {"E4", "level"},
            {"median", "comb"},
            {"medianField", "comb"},
            {"median", "medianField"},
            {"medianField", "median"},
            {"lab", "comb"},
            {"labField", "comb"},
            {"labChip", "comb"},
            {"labField", "lab"},
            {"E1", "labChip"},
            {"E3", "labChip"},
            {"palette", "intensities"},
            {"intensities", "palette"},
            // Tied inside their groups: slider and field, the palette slider and its list.
            {"intensity", "intensityField"},
            {"intensityField", "intensity"},
            {"lab", "labField"},
            {"intensities", "paletteSlider"},
            {"paletteSlider", "intensities"},
        };
        // The curves tell the combination stage and mark the source eyedroppers' colours.
        for (const char* curve :
             {"hslHue", "hslTone", "hsbHue", "hsbTone", "kLight", "kSat", "wLight", "sat", "level"}) {
            // Nine curves with three links each. E1 and E3 are the eyedroppers that also feed the
            // profile chip and the values; E2 and E4 feed the gray read-out and reach one curve
            // alone, the level.
            links.insert({curve, "comb"});
            links.insert({"E1", curve});
            links.insert({"E3", curve});
        }
        for (const char* list : {"palette", "intensities"})
            for (const char* heard : {"E1", "E3"})
                links.insert({heard, list});
        for (const char* list : {"palette", "intensities"})
            for (const char* stage : {"comb", "curve", "col"})
                links.insert({list, stage});
        // The two lists: the stages and the tab strip hear them, they hear each other, the
        // separation list hears the source eyedroppers, the curve stage the preferences.
        for (const char* list : {"filters", "separations"})
            for (const char* stage : {"comb", "curve", "col"})
                links.insert({list, stage});
        // Links that fit no pattern, so they are listed one by one. The stages in the loops around
        // this one leave out pre, which does not hear the lists.
        for (const auto& link : std::initializer_list<std::pair<const char*, const char*>>{
                 {"filters", "tabs"},
                 {"filters", "separations"},
                 {"separations", "filters"},
                 {"separations", "gray"},
                 {"E1", "separations"},
                 {"E3", "separations"},
                 {"prefs", "curve"},
                 // The list and the buttons of its group hear each other.
                 {"separations", "prefs"},
                 {"prefs", "separations"}})
            links.insert(link);
        // The filter being edited reaches every page; the padlocks of the bars come back.
        for (const char* page :
             {"intensityStrip", "intensity", "intensityField", "mode",        "hslHue",      "hslTone",
              "hslSpectrum",    "hslBar",    "hsbHue",         "hsbTone",     "hsbSpectrum", "hsbBar",
              "cmy0",           "cmy1",      "cmy2",           "kLight",      "kLightBar",   "kSat",
              "kSatBar",        "wLight",    "wBar",           "channel",     "sepPopup",    "sat",
              "satBar",         "level",     "median",         "medianField", "lab",         "labField",
              "labChip",        "palette",   "intensities"})
            links.insert({"filters", page});
        // The way back of the links just added: the filter list reaches these eight bars, and they
        // report to it in turn.
        for (const char* bar :
             {"hslSpectrum", "hslBar", "hsbSpectrum", "hsbBar", "kLightBar", "kSatBar", "wBar", "satBar"})
            links.insert({bar, "filters"});
        // The current item reaches the curves, the bars and the intensity list.
        for (const char* pane : {"hslHue", "hslTone", "hslSpectrum", "hslBar", "hsbHue", "hsbTone",
                                 "hsbSpectrum", "hsbBar", "kLight", "kLightBar", "kSat", "kSatBar", "wLight",
                                 "wBar", "sat", "satBar", "level", "intensities"})
            links.insert({"separations", pane});
        // The preview options are the one source in the table that reaches all four stages, pre
        // included.
        for (const char* options : {"options1", "options2"})
            for (const char* stage : {"pre", "comb", "curve", "col"})
                links.insert({options, stage});
        // Goes through the full square of names and not just through the table, because a link too
        // many is as much a failure as a missing one.
        for (const auto& [bName, b] : broadcasters)
            for (const auto& [lName, l] : listeners) {
                if (bName == lName || b == static_cast<void*>(nullptr))
                    continue;
                // Compares two truths: for E1 -> profile the pair is in the table and the link
                // must exist, for profile -> E1 it is not and the link must be absent. The message
                // names the pair and its direction.
                EXPECT_EQ(b->HasListener(l), links.count({bName, lName}) == 1) << bName << " -> " << lName;
            }
        // The chip is only a display.
        EXPECT_FALSE(sADMItem.IsEnabled(editor.ProfilePane()->GetItem()));
    });
}

// A sample of the source preview's eyedropper reaches the chip and the values as an
// 8-bit RGB colour.
TEST_F(KalidorEditor, TheSourceSampleShowsInTheChipAndTheValues)
{
    MakeDocument("sample.psd");
    RunEditor([&](wxDialog* d, KalidorAutoDialog& editor) {
        // The sample holds a pointer to this array and not a copy, so the array must stay alive
        // until the broadcast has returned.
        const uint8_t values[4] = {10, 200, 30, 0};
        EyedropperSample sample;
        sample.values = values;
        sample.colorType = 0;
        // Sends what the first eyedropper would send for a sample, with the code from the run's
        // table at the same index 0, so no mouse or preview picture is needed.
        editor.Eyedropper(0)->BroadcastMessage(KalidorRun::kSourceDropperCodes[0], &sample);
        // These start with values that the right answer cannot have, zeros for the colour and -1
        // for the space, so a chip that fills in nothing makes the checks fail.
        uint8_t shown[4] = {};
        int16_t space = -1;
        char name[64] = {};
        editor.ProfilePane()->GetColor8(shown, space, name, sizeof name);
        EXPECT_EQ(shown[0], 10);
        EXPECT_EQ(shown[1], 200);
        EXPECT_EQ(shown[2], 30);
        EXPECT_EQ(space, 0);
        (void)d;
    });
}

} // namespace
