// The coverage dialog on its own resource, run modally under the toolkit over a
// stand-in for the command: its fixed width and least height, what a taller dialog
// moves and lengthens, the one first computation on its timer, and "Make..." with the
// save question's proposal, a cancelled question that keeps the dialog open and the
// export mode that asks nothing.

#include "plugins/inkovar/InkovarDialog.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutFilterRectItem.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/tests/ADMTestSupport.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/inkovar/CChnlViewItem.h"
#include "plugins/inkovar/CLayoutFillFromChnlViewList.h"
#include "plugins/inkovar/ChnlViewListGroup.h"
#include "plugins/inkovar/InkovarKeys.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace panetest;

// The command as the dialog sees it: two channels, computations and reports counted.
class Command : public InkovarDialogClient
{
public:
    // The filler and the marks are given the address of pointers, and pointers holds raw addresses
    // of objects owned by entries. Both vectors must therefore stay members of this same object
    // for as long as the layout, marks and filler are in use; a copied Command would still refer
    // to the first one.
    Command()
    {
        for (const char* name : {"Cyan", "Spot 1"}) {
            auto entry = std::make_unique<CChnlViewItem>();
            entry->SetName(name);
            // The size is read before the entry is added, so "Cyan" gets channel index 0 and "Spot
            // 1" gets 1, the same as their places in the list.
            entry->SetChannelIndex(int32_t(entries.size()));
            pointers.push_back(entry.get());
            entries.push_back(std::move(entry));
        }
        // The address of thumbnail goes in for the builder to fill, which gives the tests a way to
        // the one layout item whose data index they check.
        layout = BuildInkovarRowLayout(&controller, &thumbnail);
        marks = std::make_unique<NVectorMarked>(&pointers);
        filler.SetSource(&pointers);
    }
    int32_t ExportMode() const override { return mode; }
    void SetExportMode(int32_t m) override { mode = m; }
    void SetOutputPath(std::string path) override { output = std::move(path); }
    const std::string& DocumentPath() const override { return path; }
    const std::string& DocumentTitle() const override { return title; }
    CNewDataController* Controller() override { return &controller; }
    NVectorMarked* Marks() const override { return marks.get(); }
    CLayout* RowLayout() const override { return layout.get(); }
    CLayoutFillFromChnlViewList* Filler() const override
    {
        // The interface asks for a changeable filler from a const method. The tests' Command is
        // itself not const, so casting the const away here is allowed by the language.
        return const_cast<CLayoutFillFromChnlViewList*>(&filler);
    }
    int32_t ComputeCoverage() override
    {
        // Counted before the nested call, so a dialog that lets ComputeOnce through a second time
        // pushes the count past the 1 the timer test expects.
        ++computations;
        // A computation that lets the dialog run again must not start a second one.
        if (dialog)
            dialog->ComputeOnce();
        return 0;
    }
    int32_t ReportFromDialog() override
    {
        ++reports;
        return 0;
    }

    int32_t mode = 0;
    std::string path = "/designs/motif.psd", title = "motif.psd", output;
    int computations = 0, reports = 0;
    // Set by Run just while its dialog object exists and null otherwise, which is why
    // ComputeCoverage tests it first.
    InkovarDialog* dialog = nullptr;
    CNewDataController controller;
    // Owns the entries that pointers lists. Members are destroyed in reverse order, so the filler,
    // marks and layout go before the vectors they refer to.
    std::vector<std::unique_ptr<CChnlViewItem>> entries;
    std::vector<CChnlViewItem*> pointers;
    std::unique_ptr<CLayout> layout;
    CLayoutFilterRectItem* thumbnail = nullptr;
    std::unique_ptr<NVectorMarked> marks;
    CLayoutFillFromChnlViewList filler;
};

// Reads an item's rectangle through the ADM suites, the same way for buttons, list, scroll bar and
// logo. The rectangle starts zeroed, so it never holds stray values.
_t_ADMRect Bounds(wxDialog* d, int32_t id)
{
    _t_ADMRect r{};
    sADMItem.GetBoundsRect(sADMDialog.GetItem(d, id), &r);
    return r;
}

// Lets the toolkit run its timers and events for about the given time.
void Pump(int milliseconds)
{
    // The steady clock is not moved by changes to the system time. The end is checked just between
    // rounds, so a slow event handler can make the wait longer than asked.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        // There may be no active loop, hence the test. Waiting events are dispatched until none is
        // pending, then idle work runs, and the short sleep keeps the wait from using a whole
        // processor.
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            while (loop->Pending())
                loop->Dispatch();
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Each test drives the dialog through Run, which ties the shared Command to a fresh InkovarDialog.
// SetUp loads the resource and opens a preferences scope after the base fixture is up; TearDown
// undoes this in reverse before the base fixture goes down.
class InkovarDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A function-local static runs its initialiser once per process, so the resource is loaded
        // for the first test and later tests just look at the stored result.
        static const bool loaded = [] {
            std::ifstream file(INKOVAR_XRC, std::ios::binary);
            std::stringstream text;
            text << file.rdbuf();
            return admtest::LoadResourceText("inkovar", text.str());
        }();
        ASSERT_TRUE(loaded);
        prefs = std::make_unique<PrefsScope>("InkovarDialog");
    }
    void TearDown() override
    {
        // The save question is set on the class, not on one dialog, and the tests install lambdas
        // that refer to their own local variables. Left in place, it would outlive those variables
        // and reach the next test.
        InkovarDialog::SetSaveQuestion(nullptr);
        prefs.reset();
        DialogTest::TearDown();
    }
    // The dialog run modally with step run once it is open; its answer.
    int32_t Run(const std::function<void(wxDialog*, InkovarDialog&)>& step)
    {
        InkovarDialog object(command);
        command.dialog = &object;
        // The step is registered before Modal, because Modal does not return until the dialog has
        // ended.
        WhenModal([&](wxDialog* d) {
            step(d, object);
            // A click in the step may have ended the dialog already, and then its answer must
            // stand: Make gives 1. A dialog still open is closed here with 2, so that Modal
            // returns.
            if (d->IsModal())
                sADMDialog.EndModal(d, 2, 1);
        });
        const int32_t answer = object.Modal(TestPlugin(), nullptr, 16000, 0, 0, nullptr);
        // The dialog object dies when Run returns while command lives on, so the pointer is
        // cleared to keep it from dangling.
        command.dialog = nullptr;
        return answer;
    }

    Command command;
    std::unique_ptr<PrefsScope> prefs;
};

TEST_F(InkovarDialogTest, FixedWidthGrowsDownwardsMovingTheButtonsAndLengtheningTheList)
{
    Run([&](wxDialog* d, InkovarDialog& object) {
        const wxSize size = d->GetSize();
        EXPECT_EQ(d->GetMinSize().GetWidth(), size.GetWidth());
        EXPECT_EQ(d->GetMaxSize().GetWidth(), size.GetWidth());
        EXPECT_EQ(d->GetMinSize().GetHeight(), size.GetHeight());
        std::vector<_t_ADMRect> before;
        // The results in before are matched to these ids by position, so both must be walked in
        // the same order.
        const int32_t moved[] = {1, 2, 11, 12, 13};
        for (int32_t id : moved)
            before.push_back(Bounds(d, id));
        const _t_ADMRect list = Bounds(d, InkovarDialog::kList);
        const _t_ADMRect bar = Bounds(d, InkovarDialog::kScrollBar);
        const _t_ADMRect logo = Bounds(d, InkovarDialog::kLogo);
        // Added after the dialog is open and before the size changes, so the counts below cover
        // the resize alone and no notice from opening.
        Recorder heard;
        object.ListGroup()->AddListener(&heard);

        d->SetSize(size.GetWidth(), size.GetHeight() + 40);
        // Called directly, so the check does not wait for a size event. If SetSize has already led
        // to a resize, this call meets the same bounds and adds no second notice.
        object.OnResize();
        for (size_t i = 0; i < std::size(moved); ++i) {
            SCOPED_TRACE(moved[i]);
            const _t_ADMRect after = Bounds(d, moved[i]);
            EXPECT_EQ(after.top, before[i].top + 40);
            EXPECT_EQ(after.left, before[i].left);
            EXPECT_EQ(after.bottom - after.top, before[i].bottom - before[i].top);
        }
        const _t_ADMRect longer = Bounds(d, InkovarDialog::kList);
        // An unchanged top with a bottom 40 lower means the list grew by 40; the buttons above
        // kept their height and moved instead.
        EXPECT_EQ(longer.top, list.top);
        EXPECT_EQ(longer.bottom, list.bottom + 40);
        EXPECT_EQ(Bounds(d, InkovarDialog::kScrollBar).bottom, bar.bottom + 40);
        EXPECT_EQ(Bounds(d, InkovarDialog::kLogo).top, logo.top) << "the header stays";
        EXPECT_EQ(heard.Count(ChnlViewListGroup::kScrolledV), 1);
        EXPECT_EQ(heard.heard.size(), 1u);

        // The same bounds again change nothing.
        object.OnResize();
        EXPECT_EQ(Bounds(d, 1).top, before[0].top + 40);
        EXPECT_EQ(heard.heard.size(), 1u);
        // The recorder is a local of this step and is gone before the dialog is, so it must be
        // taken off the group first.
        object.ListGroup()->RemoveListener(&heard);
    });
}

// The list hands its filler the entries themselves: each row's thumbnail takes its row.
TEST_F(InkovarDialogTest, ListRowsAreFilledFromTheEntries)
{
    Run([&](wxDialog*, InkovarDialog& object) {
        ASSERT_NE(object.ListGroup()->GetList(), nullptr);
        // Compared by address: the list has to use the command's own filler, the one whose source
        // is the pointers vector.
        EXPECT_EQ(object.ListGroup()->GetList()->GetFiller(), &command.filler);
        ASSERT_NE(command.thumbnail, nullptr);
        EXPECT_TRUE(command.filler.FillElement(1, command.thumbnail, false));
        EXPECT_EQ(command.thumbnail->GetDataIndex(), 1);
    });
}

TEST_F(InkovarDialogTest, FirstComputationRunsOnceOnItsTimer)
{
    Run([&](wxDialog*, InkovarDialog& object) {
        EXPECT_EQ(command.computations, 0) << "the rows show '---' until the timer's tick";
        EXPECT_FALSE(object.FirstComputeDone());
        // The tick reaches ComputeOnce, which calls the command, which calls ComputeOnce again;
        // that inner call has to return without computing.
        Pump(400);
        EXPECT_EQ(command.computations, 1) << "one tick, one computation, no re-entry";
        EXPECT_TRUE(object.FirstComputeDone());
        // With the first computation done, a direct call must do nothing, and the second wait
        // gives a timer still running the chance to show itself.
        object.ComputeOnce();
        Pump(150);
        EXPECT_EQ(command.computations, 1);
    });
}

TEST_F(InkovarDialogTest, MakeAsksWhereAndACancelledQuestionKeepsTheDialogOpen)
{
    struct Case
    {
        const char* what;
        int32_t mode;
        const char* path;
        // The title matters when the path is empty: "untitled-1" then becomes the proposal
        // "untitled-1.txt", with no folder in front.
        const char* title;
        const char* proposal;
        const char* extension;
    };
    const Case cases[] = {
        {"an XML report beside the document", 1, "/designs/motif.psd", "motif.psd", "/designs/motif.xml",
         "xml"},
        {"a text report named after a document without a file", 0, "", "untitled-1", "untitled-1.txt", "txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        command.mode = c.mode;
        command.path = c.path;
        command.title = c.title;
        // One Command serves both cases, so the count is cleared to make the 1 expected below
        // belong to this case.
        command.reports = 0;
        std::vector<std::string> proposals;
        std::vector<std::string> extensions;
        bool answer = false;
        // The path comes in as the proposal and goes out as the choice. A cancelled question
        // leaves it unchanged, and the second click must propose the same path again.
        InkovarDialog::SetSaveQuestion([&](wxDialog*, std::string& path, const char* extension) {
            proposals.push_back(path);
            extensions.push_back(extension);
            if (answer)
                path = "/reports/chosen." + std::string(extension);
            return answer;
        });
        bool stayedOpen = false;
        const int32_t result = Run([&](wxDialog* d, InkovarDialog&) {
            Click(d, InkovarDialog::kMake);
            stayedOpen = d->IsModal();
            // The lambda refers to this variable, so the first click is answered with a cancel and
            // the second with a chosen file.
            answer = true;
            Click(d, InkovarDialog::kMake);
        });
        EXPECT_TRUE(stayedOpen) << "a cancelled save question leaves the dialog open";
        EXPECT_EQ(result, 1);
        EXPECT_EQ(proposals, (std::vector<std::string>{c.proposal, c.proposal}));
        EXPECT_EQ(extensions, (std::vector<std::string>{c.extension, c.extension}));
        EXPECT_EQ(command.output, "/reports/chosen") << "kept without its extension";
        EXPECT_EQ(command.reports, 1);
        // Starts at -1, which is neither mode in the table, so a stored 0 can be told from a value
        // that was not written.
        int32_t stored = -1;
        EXPECT_TRUE(PrefGetLong(kInkovarExportModeKey, &stored));
        EXPECT_EQ(stored, c.mode);
    }
}

TEST_F(InkovarDialogTest, ModeTwoAsksNothingAndCancelMakesNoReport)
{
    int questions = 0;
    InkovarDialog::SetSaveQuestion([&](wxDialog*, std::string&, const char*) {
        ++questions;
        // Answering true would let a wrongly asked question pass as a normal export, so the
        // counter is what shows it.
        return true;
    });
    command.mode = 2;
    EXPECT_EQ(Run([&](wxDialog* d, InkovarDialog&) { Click(d, InkovarDialog::kMake); }), 1);
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(command.reports, 1);
    // Mode 0 does ask when Make is clicked, so no question here is due to Cancel. The report count
    // stays at the 1 left by the first run.
    command.mode = 0;
    EXPECT_EQ(Run([&](wxDialog* d, InkovarDialog&) { Click(d, InkovarDialog::kCancel); }), 2);
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(command.reports, 1);
}

} // namespace
