// The simulation dialog on the module's resource: it covers the workspace less 20 pixels
// with its buttons at the bottom right, shows the drape at its final rendering while it
// is open, makes the simulation under the typed name normalised as a document name, asks
// before replacing an open document of that exact title (never the target itself), and
// reports a failed run with its number before ending with 1.

#include "plugins/drapescope/ui/DrapescopeSimulationDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/ProgressBarPlusPane.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/Host.h"
#include "plugins/drapescope/CPILayerDrapescope.h"
#include "plugins/drapescope/tests/DrapescopeDialogTest.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace panetest;

// Stands in for the screen's workspace, 1920 wide and 1080 high; the rectangle takes its bottom
// before its right.
int32_t FullHDWorkspace(_t_ADMRect* rect)
{
    *rect = _t_ADMRect{0, 0, 1080, 1920};
    return 1;
}

// Answers that there is no monitor and leaves the rectangle alone, so the placement has only the
// workspace above to go by.
bool NoMonitor(Rect16&)
{
    return false;
}

// One call of the run's make function. Only whether a progress object was given is kept, not the
// pointer, as the object belongs to the dialog and the checks come after it has closed.
struct Made
{
    std::string name;
    bool hadProgress = false;
};

// The making itself is replaced by a function that records its call and answers result, so the
// tests see what the dialog asks for without a simulation being rendered.
class SimulationDialogTest : public DrapescopeDialogTest
{
protected:
    SimulationDialogTest() : drape(nullptr, &controller, 3, 72.0, {"Red", "Green", "Blue"}) {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DrapescopeDialogTest::SetUp());
        target = host.Get().NewDocument(tvrk::host::Document::kRGB, 64, 48, 8, 72, "model");
        run.drape = &drape;
        // Different from the mode 2 and smoothing 1 expected while the dialog is open, so both the
        // change and the return to the old display can be seen.
        drape.SetDisplay(1, 0);
        run.targetID = target;
        run.name = "DS-model";
        // result is read when the function is called, not now, so a test may set it at any time
        // before Show.
        run.make = [this](const std::string& name, ProgressUI* progress) {
            made.push_back(Made{name, progress != nullptr});
            return result;
        };
    }
    void TearDown() override
    {
        // The queries are set for the whole process, so they are cleared even after tests that did
        // not set them; otherwise the fake screen would reach later tests.
        SetPlacementScreenQueries(nullptr, nullptr);
        DrapescopeDialogTest::TearDown();
    }
    // The dialog run with the step on it; its answer.
    int32_t Show(std::function<void(wxDialog*)> step)
    {
        WhenModal([&](wxDialog* d) {
            // Taken before the step runs, because the drape has its old display back once the
            // dialog has ended.
            openMode = drape.GetDisplayMode();
            openSmooth = drape.GetSmooth();
            step(d);
        });
        return RunDrapescopeSimulationDialog(TestPlugin(), run);
    }
    static void Name(wxDialog* d, const std::string& text)
    {
        sADMItem.SetText(sADMDialog.GetItem(d, DrapescopeSimulationDialog::kName), text.c_str());
    }
    // The comparison is exact, so a title in other capitals does not count.
    bool HasTitle(const std::string& title)
    {
        for (size_t i = 0; i < host.Get().DocumentCount(); ++i)
            if (host.Get().DocumentAt(i)->doc->Title() == title)
                return true;
        return false;
    }

    // Declared before drape, which receives its address: members are built in this order and
    // destroyed in reverse, so the controller outlives the drape.
    CNewDataController controller;
    CPILayerDrapescope drape;
    DrapescopeSimulationRun run;
    int32_t target = 0;
    int32_t result = 0;
    std::vector<Made> made;
    int16_t openMode = -1;
    uint8_t openSmooth = 0;
};

TEST_F(SimulationDialogTest, CoversTheWorkspaceWithItsButtonsBottomRight)
{
    SetPlacementScreenQueries(&FullHDWorkspace, &NoMonitor);
    _t_ADMRect bounds{}, make{}, cancel{}, name{}, progress{};
    Show([&](wxDialog* d) {
        sADMDialog.GetBoundsRect(d, &bounds);
        sADMItem.GetBoundsRect(sADMDialog.GetItem(d, DrapescopeSimulationDialog::kMake), &make);
        sADMItem.GetBoundsRect(sADMDialog.GetItem(d, DrapescopeSimulationDialog::kCancel), &cancel);
        sADMItem.GetBoundsRect(sADMDialog.GetItem(d, DrapescopeSimulationDialog::kName), &name);
        sADMItem.GetBoundsRect(sADMDialog.GetItem(d, DrapescopeSimulationDialog::kProgress), &progress);
        EXPECT_EQ(ItemText(d, DrapescopeSimulationDialog::kName), "DS-model");
        EXPECT_FALSE(sADMItem.IsVisible(sADMDialog.GetItem(d, DrapescopeSimulationDialog::kProgress)));
        Click(d, DrapescopeSimulationDialog::kCancel);
    });
    // 20 pixels are left free on each side: 1920 - 40 = 1880, and 1080 - 40 = 1040 below.
    EXPECT_EQ(bounds.right - bounds.left, 1880);
    EXPECT_EQ(bounds.bottom - bounds.top, 1040);
    // The resource is 600 x 456: the growth is 1280 x 584.
    EXPECT_EQ(make.left, 504 + 1280);
    // 1880 - 600 = 1280 and 1040 - 456 = 584. The buttons move by the whole growth in both
    // directions, which keeps their distance to the bottom right corner.
    EXPECT_EQ(make.top, 420 + 584);
    EXPECT_EQ(cancel.left, 420 + 1280);
    EXPECT_EQ(name.left, 64) << "the name field only moves down";
    EXPECT_EQ(name.top, 422 + 584);
    // Half of the growth in width, 1280 / 2 = 640, keeps it centred.
    EXPECT_EQ(progress.left, 270 + 640) << "the progress text stays centred";
    EXPECT_TRUE(made.empty()) << "Cancel makes nothing";
}

TEST_F(SimulationDialogTest, MakeRunsUnderTheTypedNameAndTheDrapeComesBack)
{
    // The second case shows the name being normalised: the colon and the bar each become an
    // underscore and the .psd ending is dropped.
    const struct
    {
        const char* typed;
        const char* asked;
    } cases[] = {
        {"DS-model", "DS-model"},
        {"Sim: one|two.psd", "Sim_ one_two"},
    };
    for (const auto& c : cases) {
        // The records add up over the rounds, and the check below expects just one.
        made.clear();
        EXPECT_EQ(Show([&](wxDialog* d) {
                      Name(d, c.typed);
                      Click(d, DrapescopeSimulationDialog::kMake);
                  }),
                  1)
            << c.typed;
        ASSERT_EQ(made.size(), 1u) << c.typed;
        EXPECT_EQ(made[0].name, c.asked);
        EXPECT_TRUE(made[0].hadProgress) << "the dialog's bar reports the run";
        // The normalised name is also written back into the run, so the next round would open with
        // it if the step did not type another.
        EXPECT_EQ(run.name, c.asked);
        EXPECT_EQ(openMode, 2) << "colour or texture while open";
        EXPECT_EQ(openSmooth, 1) << "at high quality";
        EXPECT_EQ(drape.GetDisplayMode(), 1) << "the display as it was after the dialog";
        EXPECT_EQ(drape.GetSmooth(), 0);
    }
}

TEST_F(SimulationDialogTest, FailedRunIsReportedWithItsNumberAndEndsTheDialog)
{
    // An error code returned by the run is shown as it is, and an exception leaving it is shown as
    // -128.
    const struct
    {
        bool throws;
        int32_t code;
        const char* shown;
    } cases[] = {
        {false, -108, "Error -108"},
        {true, 0, "Error -128"},
    };
    for (const auto& c : cases) {
        result = c.code;
        // This replaces the function for the rest of the test, so the case that throws has to stay
        // the last one.
        if (c.throws)
            run.make = [](const std::string&, ProgressUI*) -> int32_t { throw std::runtime_error("lost"); };
        wxString text;
        EXPECT_EQ(Show([&](wxDialog* d) {
                      // The message box is modal as well, so the click would not return without an
                      // expectation that closes the box and keeps its text.
                      wxTEST_DIALOG(Click(d, DrapescopeSimulationDialog::kMake), ExpectMessage(&text));
                  }),
                  1);
        const std::string shown = text.utf8_string();
        // Matches only at the start of the message; the number may stand anywhere in it.
        EXPECT_EQ(shown.rfind("Se ha producido un error generando el archivo de simulación.", 0), 0u)
            << shown;
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
    }
}

// An open document of the typed title: asked about, "No" keeps it and the dialog, "Yes"
// closes it before the run; a title differing in case asks nothing; the target's own
// title is refused with a beep, the target left open.
TEST_F(SimulationDialogTest, OpenDocumentOfTheNameIsAskedAbout)
{
    host.Get().NewDocument(tvrk::host::Document::kRGB, 8, 8, 8, 72, "DS-model");
    // Set again after the second document is made, so that the dialog starts with "model" as the
    // current document. The run's name is already "DS-model", so the first step types nothing.
    host.Get().SetTargetDocument(target);
    bool stayed = false;
    Show([&](wxDialog* d) {
        wxTEST_DIALOG(Click(d, DrapescopeSimulationDialog::kMake), wxExpectModal<wxMessageDialog>(wxID_NO));
        // Read inside the step, since the dialog must still be running after the "No"; it then
        // needs the Cancel to end.
        stayed = d->IsModal();
        Click(d, DrapescopeSimulationDialog::kCancel);
    });
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(HasTitle("DS-model"));

    Show([&](wxDialog* d) {
        Name(d, "model");
        // No message box is expected here, unlike in the steps around it, because this title is
        // turned down without a question.
        Click(d, DrapescopeSimulationDialog::kMake);
        stayed = d->IsModal();
        Click(d, DrapescopeSimulationDialog::kCancel);
    });
    EXPECT_TRUE(stayed) << "the target is not replaced";
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(HasTitle("model"));

    Show([&](wxDialog* d) {
        Name(d, "ds-MODEL");
        Click(d, DrapescopeSimulationDialog::kMake);
    });
    ASSERT_EQ(made.size(), 1u) << "a title of another case is another document";
    EXPECT_TRUE(HasTitle("DS-model"));

    made.clear();
    Show([&](wxDialog* d) {
        Name(d, "DS-model");
        wxTEST_DIALOG(Click(d, DrapescopeSimulationDialog::kMake), wxExpectModal<wxMessageDialog>(wxID_YES));
    });
    ASSERT_EQ(made.size(), 1u);
    // The function that stands in for the run makes no document, so a missing title can only mean
    // that the dialog closed the old one.
    EXPECT_FALSE(HasTitle("DS-model")) << "replaced: closed before the run";
    EXPECT_TRUE(HasTitle("model"));
    EXPECT_EQ(host.Get().TargetDocument()->doc->Id(), target) << "the target is current again";
}

} // namespace
