// The multicoloration sheet made into host documents over a run in process: a page per
// document at the sheet's size with its pixels written in "Multicoloration" history steps
// (the samples on a layer of their own), the selected colorations page after page with
// later names, a declined replace that keeps the pages made, failed writes that close the
// page and say so, and a print run that stops with the host's answer.
#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/panes/PreviewGroup.h"
#include "framework/panes/ProgressBarPlusPane.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NPath.h"
#include "platform/host/doc/Document.h"
#include "plugins/colorations/ColorationsPreview.h"
#include "plugins/colorations/ColorationsSheetOpener.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/dialogs/MulticolorationPagSetupDialog.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace K = ColorationsKeys;

namespace {

using Dialog = MulticolorationPagSetupDialog;

// Each test calls Run once per sheet it wants; Run keeps the dialog alive afterwards and fills
// m_writes, m_pages and m_steps, so a test checks the results, the recorded calls and the host's
// documents after the modal loop has ended. What holds only while the dialog is open, such as
// enabled items, has to be read inside the steps.
class SheetGeneration : public colorationstest::InProcess
{
protected:
    SheetGeneration() { m_dialogs = true; }
    void SetUp() override
    {
        // A fatal assertion in a called function returns from that function alone; the wrapper
        // stops this set-up as well, before it uses a host that was not made.
        ASSERT_NO_FATAL_FAILURE(InProcess::SetUp());
        ASSERT_TRUE(panetest::LoadResourceFile("ColorationsUI", COLORATIONS_XRC));
        // A preferences file of the test's own.
        m_dir = colorationstest::ConfigHome() + "/sheets";
        // Clears what a run that ended before its TearDown may have left, so a file found later
        // was written by this test.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_prefs = std::make_unique<CStPrefFileXML>(NPath(m_dir + "/Cv Rodovarerov.xprf"));
        ASSERT_NO_FATAL_FAILURE(MakeTargetDocument(tvrk::host::Document::kRGB, "design.psd", {"Grana"}));
        m_plugin->Run().documentTitle = "design.psd";
        // Fourteen colorations, C0 to C13, do not divide evenly into sheets of six cells: they
        // take two full pages and a third with two used cells.
        for (int i = 0; i < 14; ++i) {
            auto* coloration = new NColoration(0, nullptr);
            coloration->SetString("Name", NString("C" + std::to_string(i), NString::kEncodingUTF8));
            m_plugin->Run().current.AddColoration(coloration, false);
        }
        // Layer procedures are made only when none are registered yet, so m_layerProcs may stay
        // null; resetting it in TearDown is harmless then.
        if (!CPSLayerProcs::GetRegistered())
            m_layerProcs = std::make_unique<CPSLayerProcs>(&m_controller);
        m_plugin->BuildPreview();
        // The mode the tests start from; the test that saves to disk overwrites it before it opens
        // the dialog.
        ColorationsPrefs::WriteText(K::kExportMode, K::kExportGenerate);
    }
    void TearDown() override
    {
        // The dialog was prepared over the run, so it goes before the run's preview and
        // colorations do. The preferences object is dropped before its folder is deleted, and the
        // base class comes last because the lines above still use the plug-in.
        m_dialog.reset();
        m_plugin->Run().preview.reset();
        m_plugin->Run().current.ClearColorations();
        m_layerProcs.reset();
        m_prefs.reset();
        std::filesystem::remove_all(m_dir);
        InProcess::TearDown();
    }

    // The page set-up over the run with the selection, a sheet of columns x rows cells of
    // 40 x 30 pixels each at 72 pixels per inch; the steps run once it is open.
    void Run(const std::vector<int32_t>& selection, int32_t columns, int32_t rows, bool samples,
             std::function<void(wxDialog*, Dialog&)> steps)
    {
        panetest::ModalWatchdog watchdog;
        // A member rather than a local, so that lastResult and madeNames can be read once Run has
        // returned. A second Run in the same test replaces the dialog and with it those results.
        m_dialog = std::make_unique<Dialog>();
        PrepareSheetDialog(*m_dialog, *m_plugin, selection, 65535, 0, 0, nullptr);
        Dialog& dialog = *m_dialog;
        // The callback is copied out before the member is overwritten, and captured by value, so
        // the wrapper forwards to the prepared callback and not to itself.
        auto helper = dialog.host.writePixels;
        dialog.host.writePixels = [this, helper](const CardPixelWrite& write) {
            m_writes.push_back(write);
            // The cells are noted at the moment of the write, which shows the colorations of the
            // page being written. A page without samples gives one entry, a page with samples two,
            // one for each write.
            m_pages.push_back(Cells());
            // The write is already recorded when it is refused, so m_writes counts attempts. A
            // nonzero code goes back to the dialog in place of the helper's result and the helper
            // is not called; without m_refuse every write goes through.
            const int32_t refused = m_refuse ? m_refuse(write) : 0;
            return refused != 0 ? refused : helper(write);
        };
        auto history = dialog.host.historyStep;
        dialog.host.historyStep = [this, history](const std::string& name,
                                                  const std::function<int32_t()>& step) {
            // Noted before the step runs, so a step that fails is listed too.
            m_steps.push_back(name);
            return history(name, step);
        };
        // The steps have to be handed over before RunModal, which does not return until the dialog
        // ends. For the same reason the references captured here stay valid while they run.
        panetest::WhenModal([&](wxDialog* d) {
            MulticolorationSheetSettings& s = dialog.settings;
            s.multicoloration = true;
            s.samplesH = columns;
            s.samplesV = rows;
            s.widthUnits = s.heightUnits = kLengthPixels;
            // With no separation the cells alone make up the sheet: 2 columns and 1 row give 2 x
            // 40 = 80 by 30 pixels, 2 columns and 3 rows give 80 by 90.
            s.separationHSize = s.separationVSize = 0;
            s.widthSize = 40.0 * columns;
            s.heightSize = 30.0 * rows;
            s.resolution = 72;
            s.resUnits = 0;
            s.horizontal = false;
            s.exportSamples = samples;
            // The settings were changed behind the dialog's back, so the sheet is rebuilt from
            // them first and the default name made after. A test that wants another name types it
            // in its steps, over this one.
            dialog.Rebuild();
            dialog.BuildDocumentName();
            steps(d, dialog);
            // Steps that leave the dialog open would keep RunModal from returning; one that has
            // already been closed must not be ended twice.
            if (d->IsModal())
                sADMDialog.EndModal(d, Dialog::kCancel, 1);
        });
        dialog.RunModal(m_ref, nullptr);
    }
    std::vector<int32_t> Cells() const
    {
        // One coloration index per cell pair in card order, with -1 for a cell left empty; the
        // list is empty when there is no dialog.
        std::vector<int32_t> cells;
        for (int32_t i = 0; m_dialog && i < m_dialog->sheetCard->CountCellPairs(); ++i)
            cells.push_back(m_dialog->sheetCard->GetCellColoration(i));
        return cells;
    }
    tvrk::host::HostDocument* Find(const std::string& title)
    {
        // Titles are compared whole, so "Hoja" does not find "Hoja-2". The first match wins when
        // two documents share a title.
        for (size_t i = 0; i < m_host.Host().DocumentCount(); ++i)
            if (m_host.Host().DocumentAt(i)->doc->Title() == title)
                return m_host.Host().DocumentAt(i);
        return nullptr;
    }
    std::vector<std::string> Titles()
    {
        std::vector<std::string> titles;
        for (size_t i = 0; i < m_host.Host().DocumentCount(); ++i)
            titles.push_back(m_host.Host().DocumentAt(i)->doc->Title());
        return titles;
    }

    CNewDataController m_controller;
    // Declared after the controller whose address it is given, so it is destroyed first even if
    // TearDown did not reset it.
    std::unique_ptr<CPSLayerProcs> m_layerProcs;
    std::string m_dir;
    std::unique_ptr<CStPrefFileXML> m_prefs;
    std::unique_ptr<Dialog> m_dialog;
    std::vector<CardPixelWrite> m_writes;
    std::vector<std::vector<int32_t>> m_pages;
    std::vector<std::string> m_steps;
    // Returns the error code a write should fail with, or 0 to let it through.
    std::function<int32_t(const CardPixelWrite&)> m_refuse;
    panetest::MessageBoxAnswers m_boxes;
};

TEST_F(SheetGeneration, MakeGeneratesAPageDocumentWithTheSheetAndTheSamplesLayer)
{
    struct Case
    {
        const char* what;
        bool samples;
        size_t layers; // a flat page has its background only
    };
    // The flat page reports no layers at all; with samples the page reports two, the sheet's and
    // the samples' own.
    const Case cases[] = {{"without samples", false, 0}, {"with samples", true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases run in one fixture, so the records of the first would otherwise be counted in
        // the second.
        m_writes.clear();
        m_steps.clear();
        const size_t before = m_host.Host().DocumentCount();
        bool pending = true;
        Run({}, 2, 1, c.samples, [&](wxDialog* d, Dialog& dialog) {
            // Make on the generation timer, as the user does it.
            panetest::Click(d, Dialog::kMake);
            // Yielding lets the generation timer fire, which sleeping alone would not. The bound
            // of 3000 rounds of 2 ms, some six seconds of sleep, turns a generation that never
            // ends into a failed check on pending instead of a hang.
            for (int k = 0; k < 3000 && dialog.IsGenerationPending(); ++k) {
                wxYield();
                wxMilliSleep(2);
            }
            pending = dialog.IsGenerationPending();
            EXPECT_TRUE(panetest::ItemEnabled(d, Dialog::kMake)) << "usable again";
        });
        EXPECT_FALSE(pending);
        EXPECT_EQ(m_dialog->lastResult, 0);
        ASSERT_EQ(m_host.Host().DocumentCount(), before + 1) << ::testing::PrintToString(Titles());
        const std::string name = m_dialog->madeNames.empty() ? "" : m_dialog->madeNames[0];
        EXPECT_EQ(name, "design_M");
        tvrk::host::HostDocument* page = Find(name);
        ASSERT_NE(page, nullptr) << ::testing::PrintToString(Titles());
        EXPECT_EQ(page->doc->Width(), 80);
        EXPECT_EQ(page->doc->Height(), 30);
        EXPECT_EQ(page->doc->Layers().size(), c.layers);
        // One write for the sheet and one more for the samples; each is expected in a history step
        // of its own, hence the same number of step names below.
        const size_t writes = c.samples ? 2 : 1;
        ASSERT_EQ(m_writes.size(), writes);
        EXPECT_FALSE(m_writes[0].layer) << "the sheet's write takes no transparency";
        if (c.samples) {
            EXPECT_TRUE(m_writes[1].layer) << "the samples' write carries the mask as transparency";
        }
        EXPECT_EQ(m_steps, std::vector<std::string>(writes, "Multicoloration"));
        EXPECT_TRUE(m_boxes.messages.empty()) << ::testing::PrintToString(m_boxes.messages);
        // Closed so that the next case can make "design_M" again without meeting a document of
        // that name.
        m_host.Host().CloseDocument(page->doc->Id());
    }
}

TEST_F(SheetGeneration, SavingToDiskWritesEveryPageIntoTheChosenFolderAndClosesIt)
{
    ColorationsPrefs::WriteText(K::kExportMode, K::kExportSaveToDisk);
    const std::string folder = m_dir + "/out";
    std::filesystem::create_directories(folder);
    const size_t before = m_host.Host().DocumentCount();
    // Four colorations on sheets of two cells make two pages, {0, 1} and {2, 3}, so two files are
    // expected.
    Run({0, 1, 2, 3}, 2, 1, true, [&](wxDialog* d, Dialog& dialog) {
        // Stands in for the folder chooser, which would wait for a user; 0 reports that a folder
        // was chosen. It has to be set before Make is clicked.
        dialog.hooks.browseFolder = [&](std::string& chosen) -> int16_t {
            chosen = folder;
            return 0;
        };
        panetest::Type(d, Dialog::kName, "Hoja");
        panetest::Click(d, Dialog::kMake);
        for (int k = 0; k < 3000 && dialog.IsGenerationPending(); ++k) {
            wxYield();
            wxMilliSleep(2);
        }
    });
    EXPECT_EQ(m_dialog->lastResult, 0) << ::testing::PrintToString(m_boxes.messages);
    EXPECT_EQ(m_host.Host().DocumentCount(), before) << "the saved pages are closed";
    EXPECT_EQ(ColorationsPrefs::ReadText(K::kColorationFolderPath), folder);
    tvrk::host::Host& host = m_host.Host();
    for (const char* name : {"Hoja.psd", "Hoja-2.psd"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::is_regular_file(folder + "/" + name));
        // Read back from the disk, since the pages themselves are closed by now and the size and
        // layers must have survived the saving.
        const int32_t id = host.OpenDocument(folder + "/" + name);
        ASSERT_NE(host.FindDocument(id), nullptr);
        EXPECT_EQ(host.FindDocument(id)->doc->Width(), 80);
        EXPECT_EQ(host.FindDocument(id)->doc->Layers().size(), 2u) << "the sheet and the samples' layer";
        host.CloseDocument(id);
    }
}

TEST_F(SheetGeneration, SelectedColorationsGoPageByPageUnderLaterNames)
{
    std::vector<int32_t> selection;
    for (int32_t i = 0; i < 14; ++i)
        selection.push_back(i);
    std::vector<int32_t> before, after;
    Run(selection, 2, 3, false, [&](wxDialog* d, Dialog& dialog) {
        panetest::Type(d, Dialog::kName, "Hoja");
        // Generation moves the cells from page to page, so they are read on both sides of it;
        // equality shows they were put back.
        before = Cells();
        // Called directly, without the button and its timer, so the pages are made by the time it
        // returns. The argument is true for a print run.
        dialog.RunGeneration(false);
        after = Cells();
    });
    EXPECT_EQ(m_dialog->lastResult, 0);
    EXPECT_EQ(m_dialog->madeNames, (std::vector<std::string>{"Hoja", "Hoja-2", "Hoja-3"}));
    for (const char* title : {"Hoja", "Hoja-2", "Hoja-3"})
        EXPECT_NE(Find(title), nullptr) << title << ::testing::PrintToString(Titles());
    ASSERT_EQ(m_pages.size(), 3u);
    EXPECT_EQ(m_pages[0], (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(m_pages[1], (std::vector<int32_t>{6, 7, 8, 9, 10, 11}));
    // The last page holds 14 - 12 = 2 colorations; its other four cells are emptied rather than
    // left with the previous page's.
    EXPECT_EQ(m_pages[2], (std::vector<int32_t>{12, 13, -1, -1, -1, -1}));
    EXPECT_EQ(after, before) << "the cells show what they showed before";
}

TEST_F(SheetGeneration, DecliningToReplaceTheSecondPageKeepsTheFirstAndSaysNothingMore)
{
    // An open document already has the second page's name.
    ASSERT_NO_FATAL_FAILURE(MakeTargetDocument(tvrk::host::Document::kRGB, "Hoja-2"));
    m_plugin->Run().documentTitle = "design.psd";
    // Every message box is answered No. Twelve colorations at six a page make two pages, so the
    // question comes up at the second, whose name is taken.
    m_boxes.answer = wxID_NO;
    std::vector<int32_t> selection;
    for (int32_t i = 0; i < 12; ++i)
        selection.push_back(i);
    Run(selection, 2, 3, false, [&](wxDialog* d, Dialog& dialog) {
        panetest::Type(d, Dialog::kName, "Hoja");
        dialog.RunGeneration(false);
    });
    // The result is nonzero, yet no error alert follows: a refusal by the user is told apart from
    // a failure.
    EXPECT_EQ(m_dialog->lastResult, 20304);
    EXPECT_NE(Find("Hoja"), nullptr) << ::testing::PrintToString(Titles());
    ASSERT_EQ(m_boxes.messages.size(), 1u) << "the question only";
    EXPECT_NE(m_boxes.messages[0].find("reemplazarlo"), std::string::npos);
}

TEST_F(SheetGeneration, AFailedWriteClosesThePageAndSaysWhichWrite)
{
    struct Case
    {
        const char* what;
        bool layer;
        const char* message;
    };
    const Case cases[] = {
        {"the sheet", false, "archivo de colorido"},
        {"the samples", true, "cartas de color"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_boxes.messages.clear();
        const size_t before = m_host.Host().DocumentCount();
        // Fails just the write of the case's kind. In the samples case the sheet's write goes
        // through first, so the page that gets closed already has its sheet.
        m_refuse = [&](const CardPixelWrite& write) { return write.layer == c.layer ? -50 : 0; };
        Run({}, 2, 1, true, [&](wxDialog*, Dialog& dialog) { dialog.RunGeneration(false); });
        EXPECT_EQ(m_host.Host().DocumentCount(), before) << ::testing::PrintToString(Titles());
        ASSERT_EQ(m_boxes.messages.size(), 1u) << ::testing::PrintToString(m_boxes.messages);
        EXPECT_NE(m_boxes.messages[0].find(c.message), std::string::npos) << m_boxes.messages[0];
        EXPECT_NE(m_boxes.messages[0].find("-50"), std::string::npos) << m_boxes.messages[0];
    }
}

TEST_F(SheetGeneration, APageOfAnotherProfileIsClosedWithItsMessageAndTheDialogIsUsableAgain)
{
    const size_t before = m_host.Host().DocumentCount();
    bool okUsable = false, makeUsable = false;
    Run({}, 2, 1, false, [&](wxDialog* d, Dialog& dialog) {
        // The cells' colorations name a profile the new document does not carry.
        dialog.hooks.outputModeOf = [](const MulticolorationSheetCard&, int32_t& space, std::string& profile,
                                       int32_t& mode, bool& lab) {
            space = 0;
            profile = "sRGB IEC61966-2.1";
            mode = 3;
            lab = false;
        };
        // The host made the document with another profile than the one asked for.
        dialog.host.documentProfileIs = [](const std::string&) { return false; };
        dialog.RunGeneration(false);
        okUsable = panetest::ItemEnabled(d, Dialog::kOk);
        makeUsable = panetest::ItemEnabled(d, Dialog::kMake);
    });
    // The message about the profile has been shown by then, so a result of 0 here does not mean
    // that a page was made.
    EXPECT_EQ(m_dialog->lastResult, 0) << "the run ends without a further alert";
    EXPECT_EQ(m_host.Host().DocumentCount(), before) << ::testing::PrintToString(Titles());
    EXPECT_TRUE(m_writes.empty()) << "nothing was written into it";
    ASSERT_EQ(m_boxes.messages.size(), 1u) << ::testing::PrintToString(m_boxes.messages);
    EXPECT_NE(m_boxes.messages[0].find("perfil"), std::string::npos) << m_boxes.messages[0];
    EXPECT_TRUE(okUsable);
    EXPECT_TRUE(makeUsable);
}

TEST_F(SheetGeneration, AFailedPreparationIsReportedAndTheDialogIsRestored)
{
    const size_t before = m_host.Host().DocumentCount();
    // The starting values are the wrong answers, so steps that never ran would fail the checks
    // below.
    bool okUsable = false, progressShown = true;
    Run({}, 2, 1, false, [&](wxDialog* d, Dialog& dialog) {
        // The source document cannot be made the target again.
        dialog.host.selectDocument = [](int32_t) { return int32_t(-9); };
        dialog.RunGeneration(false);
        okUsable = panetest::ItemEnabled(d, Dialog::kOk);
        progressShown = dialog.previewGroup && dialog.previewGroup->GetProgressBar() &&
                        dialog.previewGroup->GetProgressBar()->IsVisible();
    });
    EXPECT_EQ(m_dialog->lastResult, -9);
    EXPECT_EQ(m_host.Host().DocumentCount(), before);
    ASSERT_EQ(m_boxes.messages.size(), 1u) << ::testing::PrintToString(m_boxes.messages);
    EXPECT_NE(m_boxes.messages[0].find("-9"), std::string::npos) << m_boxes.messages[0];
    EXPECT_TRUE(okUsable) << "the busy items are restored";
    EXPECT_FALSE(progressShown);
}

TEST_F(SheetGeneration, APrintRunEndsAtItsFirstPageWithTheHostsAnswer)
{
    const size_t before = m_host.Host().DocumentCount();
    std::vector<int32_t> selection{0, 1, 2, 3};
    Run(selection, 2, 1, false, [&](wxDialog*, Dialog& dialog) { dialog.RunGeneration(true); });
    EXPECT_NE(m_dialog->lastResult, 0) << "never a silent success";
    // Four colorations would fill two pages; the single name shows that the second was not begun.
    EXPECT_EQ(m_dialog->madeNames.size(), 1u);
    EXPECT_EQ(m_host.Host().DocumentCount(), before) << "the print document is closed";
    ASSERT_EQ(m_boxes.messages.size(), 1u) << ::testing::PrintToString(m_boxes.messages);
    // The same words as for a failed write of the sheet, so the host's answer reaches the user
    // through that message.
    EXPECT_NE(m_boxes.messages[0].find("archivo de colorido"), std::string::npos) << m_boxes.messages[0];
}

} // namespace
