// The multicoloration sheet made into host documents without its dialog, on the bundled
// design (examples/colorations): a page per document at the sheet's size with its cells
// and then its colour samples written in "Multicoloration" history steps, the selected
// colorations page after page, a print run from one document closed at its end, a
// declined replace that says nothing, and a run that cannot begin, shown before the
// dialog would be restored.
#include "plugins/colorations/tests/window/DesignOutputFixture.h"

#include "framework/extensions/NColorationMarked.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/doc/Document.h"
#include "plugins/colorations/ColorationsCardDocuments.h"
#include "plugins/colorations/ColorationsPreview.h"
#include "plugins/colorations/cards/CardFillers.h"
#include "plugins/colorations/core/CPILayerCard.h"
#include "plugins/colorations/dialogs/CardChainPasses.h"
#include "plugins/colorations/dialogs/MulticolorationSheetCard.h"
#include "plugins/colorations/dialogs/MulticolorationSheetLayout.h"
#include "plugins/colorations/dialogs/MulticolorationSheetRun.h"
#include "plugins/colorations/dialogs/MulticolorationSheetSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs a real sheet, layout and filter chain against the design loaded by the base fixture, while
// the dialog's own part is played by recording callbacks. MakeSheet builds the page set-up and
// places the first page, then Make performs the run, and the tests compare the recorded vectors.
// Make relies on the objects MakeSheet leaves in the members, so MakeSheet has to come first.
class SheetRun : public colorationstest::DesignOutput
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DesignOutput::SetUp());
        // The sheet's pages are at 72 pixels per inch, not at the design's resolution.
        BindCardDialogHost(m_cardHost, &m_plugin->Run().current, "", "", 8, 72.0);
        // Each host call is copied out before it is replaced, and the replacement forwards to that
        // copy. Calling the member from inside the new lambda would call the lambda itself without
        // end. The real work still happens, so the tests can check both the recorded calls and the
        // resulting documents.
        auto write = m_cardHost.writePixels;
        m_cardHost.writePixels = [this, write](const CardPixelWrite& pixels) {
            m_writes.push_back(pixels.layer);
            return write(pixels);
        };
        auto make = m_cardHost.makeDocument;
        m_cardHost.makeDocument = [this, make](const CardDocumentRequest& request, int32_t& index) {
            m_made.push_back(request.name);
            return make(request, index);
        };
        // The step's name is recorded before the step runs, so a step that fails still shows up in
        // m_steps.
        auto history = m_cardHost.historyStep;
        m_cardHost.historyStep = [this, history](const std::string& name,
                                                 const std::function<int32_t()>& step) {
            m_steps.push_back(name);
            return history(name, step);
        };
    }
    // Takes the objects down in the reverse of their dependence: the sheet goes last of the test's
    // own objects, and the base fixture, which holds the run state the sheet's sources point into,
    // goes after it.
    void TearDown() override
    {
        // The layer was given a pointer to the sheet's card, so it is told to drop it while the
        // card still exists. The check covers a test that stopped before MakeSheet created the
        // layer.
        if (m_layer)
            m_layer->ListenToMessage(card_messages::kSetCard, nullptr);
        // The chain holds the layer by raw pointer as a stage, so it is destroyed first.
        m_chain.reset();
        m_layer.reset();
        m_layout.reset();
        m_sheet.reset();
        DesignOutput::TearDown();
    }

    // A sheet of columns x 1 cells of 40 x 30 pixels at 72 pixels per inch over the
    // design, the cells taking the selection, as the page set-up lays it out.
    void MakeSheet(int32_t columns, const std::vector<int32_t>& selection, bool samples)
    {
        ColorationsRunState& run = m_plugin->Run();
        MulticolorationSheetSettings& s = m_settings;
        s.documentInfo.width = run.document.width;
        s.documentInfo.height = run.document.height;
        s.multicoloration = true;
        s.samplesH = columns;
        s.samplesV = 1;
        s.widthUnits = s.heightUnits = kLengthPixels;
        s.separationHSize = s.separationVSize = 0;
        // The whole page is sized here, not one cell: with no separation, 2 columns give 80 x 30
        // pixels, the document size the first test expects.
        s.widthSize = 40.0 * columns;
        s.heightSize = 30.0;
        s.resolution = 72;
        s.resUnits = 0;
        s.horizontal = false;
        s.exportSamples = samples;
        // The sources are borrowed pointers into the plug-in's preview, so the preview has to
        // outlive m_sheet.
        SheetCardSources sources;
        sources.sourceTable = &run.preview->rowSourceTable;
        sources.chain = run.preview->colorationChain.get();
        sources.stageIndex = run.preview->rowColorationIndex;
        sources.renderer = run.preview->layout.get();
        sources.colorationStage = run.preview->colorationFiller.get();
        m_sheet = std::make_unique<MulticolorationSheetCard>(&m_controller, &run.current, sources);
        double across = 0, down = 0;
        // The card is measured in points, 72 to the inch. At 72 pixels per inch a pixel is one
        // point, so an 80 pixel page is 80 points across.
        s.GetPageExtent(kLengthPoints, across, down);
        m_sheet->Card().SetWidth(across, 1.0);
        m_sheet->Card().SetHeight(down, 1.0);
        m_sheet->Card().SetCardResolution(s.RecordResolution());
        m_layout = std::make_unique<MulticolorationSheetLayout>(s);
        m_layout->SetCard(m_sheet.get());
        m_layout->BuildSampleMarks(&m_controller, run.current);
        // The layout owns the marks and m_marks only lists them. The list is a member because the
        // sheet receives its bare array, which must not be a local that ends with this method.
        m_marks.clear();
        for (const auto& marked : m_layout->SampleMarks())
            m_marks.push_back(marked.get());
        m_sheet->SetElements(m_marks.data());
        m_layer = std::make_unique<CPILayerCard>(ShellChannelPortsSuite(), &m_controller);
        m_layer->ListenToMessage(card_messages::kSetCard, static_cast<CardCalls*>(&m_sheet->Card()));
        ChannelSelection defaults = CardPassSelection(0);
        m_chain = std::make_unique<CPILayerFilterCTNR>(ShellChannelPortsSuite(), &m_controller, &defaults);
        m_chain->AddStage(m_layer.get());
        m_chain->SetStageActive(true, m_layer.get());
        // Fills the cells of the first page only. Later pages are filled by the placeNext callback
        // in Make.
        m_layout->AssignColorationsToCells(selection, int32_t(run.current.GetColorationCount()), false);
        s.ApplySampleSizeMode();
        m_layout->FitSamplesScale();
        m_layout->LayoutCells();
        m_layout->PlaceSamples();
        m_selected = selection;
    }

    // Runs the sheet as the dialog would, with each question, alert, message, print and end noted
    // in m_events in the order it occurs. Returns the run's own result code, so a test can compare
    // it with the events.
    int32_t Make(bool print, const std::string& name)
    {
        SheetRunViewCalls view;
        view.askReplace = [this] {
            m_events.push_back("question");
            return m_replace;
        };
        view.errorAlert = [this](int32_t stringID, int32_t code) {
            m_events.push_back("error " + std::to_string(stringID) + " " + std::to_string(code));
        };
        view.showMessage = [this](int32_t stringID) {
            m_events.push_back("message " + std::to_string(stringID));
        };
        const int32_t cells = m_settings.samplesH;
        // Loads the cells for the page that starts at position next of the selection. Cells past
        // its end get -1 and so do not keep the previous page's coloration. With 2 cells and 4
        // selected, a call with 2 places entries 2 and 3 and returns 4.
        view.placeNext = [this, cells](size_t next) {
            for (int32_t i = 0; i < cells; ++i)
                m_sheet->SetCellColoration(
                    i, next + size_t(i) < m_selected.size() ? m_selected[next + size_t(i)] : -1);
            return next + size_t(cells);
        };
        view.defaultName = [] { return std::string("auto"); };
        // Asks for the card's profile and colour space, then gives the same two to the layer, so
        // that the chain renders in the mode the new document is told to have.
        view.colorMode = [this] {
            int32_t space = 0, first = -1, second = 255;
            std::string profile;
            bool mixed = false;
            GetCardProfile(m_sheet->Card(), &m_plugin->Run().current, space, profile, first, second, mixed);
            m_layer->SetMode(int16_t(space));
            m_layer->SetProfileName(profile.c_str());
            return CardColorMode{space, 3, profile};
        };
        // Prints nothing: it notes whether this is the run's first page and the resolution, cut to
        // a whole number, and answers 0 so that the run goes on.
        view.printPage = [this](bool first, double ppi) {
            m_events.push_back(std::string("print ") + (first ? "first " : "again ") +
                               std::to_string(int(ppi)));
            return 0;
        };
        view.ended = [this] { m_events.push_back("ended"); };
        MulticolorationSheetRun run(m_sheet->Card(), *m_chain, m_cardHost, std::move(view));
        run.sourceIndex = m_sourceIndex;
        SheetPagePixels(m_settings, run.page.width, run.page.height);
        run.page.samples = m_settings.exportSamples;
        CardOutputRun pages;
        pages.cardName = name;
        pages.autoName = false;
        pages.width = run.page.width;
        pages.height = run.page.height;
        // Paging through the selection is needed only when it does not fit on one page: 4 selected
        // over 2 cells turns it on, 1 over 1 leaves it off.
        pages.useSelectedColorations = m_selected.size() > size_t(m_settings.samplesH);
        pages.selected = m_selected;
        // MakeSheet has already placed the first page, so the next entry to place is the one after
        // its last cell. Starting at 0 would repeat the first page.
        pages.nextToPlace = size_t(m_settings.samplesH);
        return run.Make(print, pages, &m_names);
    }

    MulticolorationSheetSettings m_settings;
    std::unique_ptr<MulticolorationSheetCard> m_sheet;
    std::unique_ptr<MulticolorationSheetLayout> m_layout;
    std::vector<NColorationMarked*> m_marks;
    std::unique_ptr<CPILayerCard> m_layer;
    std::unique_ptr<CPILayerFilterCTNR> m_chain;
    CardDialogHost m_cardHost;
    std::vector<int32_t> m_selected;
    bool m_replace = true;
    // One entry for each pixel write: false for the cells, true for the samples written as a
    // layer.
    std::vector<bool> m_writes;
    std::vector<std::string> m_steps;
    std::vector<std::string> m_events;
    std::vector<std::string> m_names;
    std::vector<std::string> m_made;
};

TEST_F(SheetRun, TheSelectionGoesPageByPageEachPageADocumentWithItsSamplesLayer)
{
    // Four selected colorations over two cells make two pages, the first with 0 and 1, the second
    // with 1 and 0. The repeated colorations show that pages follow the selection's entries, not
    // the distinct colorations.
    ASSERT_NO_FATAL_FAILURE(MakeSheet(2, {0, 1, 1, 0}, true));
    const size_t before = m_host.Host().DocumentCount();
    EXPECT_EQ(Make(false, "Hoja"), 0);
    EXPECT_EQ(m_names, (std::vector<std::string>{"Hoja", "Hoja-2"}));
    ASSERT_EQ(m_host.Host().DocumentCount(), before + 2);
    for (const char* title : {"Hoja", "Hoja-2"}) {
        SCOPED_TRACE(title);
        tvrk::host::HostDocument* page = Find(title);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->doc->Width(), 80);
        EXPECT_EQ(page->doc->Height(), 30);
        EXPECT_EQ(page->doc->Layers().size(), 2u) << "the cells and the samples' layer";
    }
    // The order matters as well as the count: on each page the cells are written before the
    // samples go on top.
    EXPECT_EQ(m_writes, (std::vector<bool>{false, true, false, true}));
    // Two pages with two writes each give four history steps, all under the same name.
    EXPECT_EQ(m_steps, std::vector<std::string>(4, "Multicoloration"));
    EXPECT_EQ(m_events, std::vector<std::string>{"ended"}) << "no alert";

    // Again, with the first page's document open: the declined question ends the run
    // without an alert and makes nothing.
    m_replace = false;
    // Clears the "ended" left by the first run, so that the list below holds the second run alone.
    m_events.clear();
    EXPECT_EQ(Make(false, "Hoja"), kCardReplaceDeclined);
    EXPECT_EQ(m_host.Host().DocumentCount(), before + 2);
    EXPECT_EQ(m_events, (std::vector<std::string>{"question", "ended"}));
}

TEST_F(SheetRun, APrintRunPrintsEveryPageFromOneDocumentClosedAtTheEnd)
{
    ASSERT_NO_FATAL_FAILURE(MakeSheet(1, {0, 1}, false));
    const size_t before = m_host.Host().DocumentCount();
    EXPECT_EQ(Make(true, "Hoja"), 0);
    // The names still advance page by page although a single document, made under the name
    // "Print", serves them both.
    EXPECT_EQ(m_names, (std::vector<std::string>{"Hoja", "Hoja-2"}));
    EXPECT_EQ(m_made, std::vector<std::string>{"Print"}) << "one document for every page";
    // Only the first page is flagged as first, and the end is told once, after the last page.
    EXPECT_EQ(m_events, (std::vector<std::string>{"print first 72", "print again 72", "ended"}));
    EXPECT_EQ(m_writes, (std::vector<bool>{false, false})) << "no samples layer";
    EXPECT_EQ(m_host.Host().DocumentCount(), before) << "the print document is closed unsaved";
}

TEST_F(SheetRun, ARunThatCannotBeginIsShownBeforeItEnds)
{
    ASSERT_NO_FATAL_FAILURE(MakeSheet(1, {0}, false));
    // Replaced after the set-up, so the sheet is built normally and the failure comes only when
    // the run selects its source document.
    m_cardHost.selectDocument = [](int32_t) { return int32_t(-1728); };
    EXPECT_EQ(Make(false, "Hoja"), -1728);
    // The alert carries the host's code unchanged and comes before "ended", the point at which a
    // dialog would come back. The empty m_writes then shows that no pixels were written.
    EXPECT_EQ(m_events, (std::vector<std::string>{"error 16001 -1728", "ended"}));
    EXPECT_TRUE(m_writes.empty());
}

} // namespace
