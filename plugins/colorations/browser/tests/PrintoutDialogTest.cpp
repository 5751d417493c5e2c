// The library printout dialog over a library of the test's own and recording documents:
// what a fresh preference file shows, the page range typed into "From", unit switches
// that keep the pixels, landscape, settings written on Ok only, the printout's host
// properties while it is open, "Make" off for a colour type without pages, and the pages
// made through the dialog's own layer chain.
#include "framework/extensions/CPSProperties.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/layout/CLayout.h"
#include "framework/panes/PreviewGroup.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/utilities/NString.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/host/suites/HostSuites.h"
#include "plugins/colorations/browser/CColorLibraryViewData.h"
#include "plugins/colorations/browser/ColorLibraryPagSetupDialog.h"
#include "plugins/colorations/browser/tests/BrowserTestSupport.h"
#include "plugins/colorations/cards/CLayoutFillFromVDB.h"
#include "plugins/colorations/core/CColorLibraryProperties.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace panetest;
using Dialog = ColorLibraryPagSetupDialog;
namespace P = ColorationsPrefs;
namespace K = ColorationsKeys;

namespace {

// One cell 72 points wide and 36 high: 300 x 150 pixels at 300 pixels per inch.
const char kCell[] =
    "<BODY WIDTH=\"72\" HEIGHT=\"36\" <FIELD NAME=\"Name\" TYPE=\"19\" WIDTH=\"72\" HEIGHT=\"36\">>";

// What the dialog did to one page document, from MakeDocument to CloseDocument. portGiven holds
// the answer of the latest write only.
struct Made
{
    LibraryPageDocumentSpec spec;
    std::vector<LibraryPageRect> writes;
    bool portGiven = false;
    bool closed = false;
};

// The host's documents as a record: document 1 "design" is active; page documents get
// the next indices.
struct Record
{
    std::vector<Made> made;
    std::vector<int32_t> selected;
    std::vector<std::string> saved;
    // The document of this name is refused with -34 and leaves no entry in made, so the pages
    // before it can be counted.
    std::string failMakeOn;
    bool carriesProfile = true;
};

// Writes what the dialog asks for into a Record it does not own. The fixture's factory makes a new
// object per request, so the results have to live in the fixture to outlast it. WritePage and
// CloseDocument act on made.back(), so a MakeDocument must have succeeded before them.
class RecordingDocuments : public LibraryPageDocuments
{
public:
    explicit RecordingDocuments(Record& record) : m_record(record) {}
    int32_t ActiveDocument(int32_t& index, std::string& title) override
    {
        index = 1;
        title = "design";
        return 0;
    }
    int32_t SelectDocument(int32_t index) override
    {
        // The selection is noted but not applied: later writes still go to the document made last.
        m_record.selected.push_back(index);
        return 0;
    }
    int32_t MakeDocument(const LibraryPageDocumentSpec& spec) override
    {
        if (spec.name == m_record.failMakeOn)
            return -34;
        m_record.made.push_back({spec, {}, false, false});
        return 0;
    }
    bool CarriesProfile(const std::string&) override { return m_record.carriesProfile; }
    int32_t WritePage(CPILayerPort* port, const LibraryPageRect& rect) override
    {
        m_record.made.back().writes.push_back(rect);
        m_record.made.back().portGiven = port != nullptr;
        return 0;
    }
    int32_t SaveDocument(const std::string& path, bool) override
    {
        m_record.saved.push_back(path);
        return 0;
    }
    int32_t CloseDocument() override
    {
        m_record.made.back().closed = true;
        return 0;
    }
    void ForgetCurrent() override {}

private:
    Record& m_record;
};

// Reads the number back from the item, so a test sees what the user sees, which may be in another
// unit than the stored settings.
float Shown(wxDialog* d, int32_t id)
{
    return sADMItem.GetFloatValue(sADMDialog.GetItem(d, id));
}

int32_t ShownInt(wxDialog* d, int32_t id)
{
    return sADMItem.GetIntValue(sADMDialog.GetItem(d, id));
}

void TypeInt(wxDialog* d, int32_t id, int32_t value)
{
    Type(d, id, std::to_string(value));
}

// Gives each test a folder, a preference scope and dialog services of its own: documents go to
// record, the folder question answers m_dir, the replace question answers no, and alerts are
// collected as text and code. OpenLibrary has to come before Run, which hands the library's parts
// to the dialog.
class PrintoutDialog : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("colorations", COLORATIONS_XRC));
        // mkdtemp replaces the X characters in place, so the text must be a writable array and the
        // folder's name is taken from it after the call.
        char pattern[] = "/tmp/tvrk-printout-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        prefs = std::make_unique<PrefsScope>("PrintoutDialog");
        tvrk::host::ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{256, 256});
        LibraryPrintoutServices services;
        services.documents = [this] { return std::make_unique<RecordingDocuments>(record); };
        services.ports = tvrk::host::suites::GetChannelPortsSuite();
        services.chooseFolder = [this](std::string& folder) {
            // The argument goes both ways: it arrives with the folder the dialog suggests and
            // leaves with the chosen one. The suggestion is kept before it is overwritten.
            folderShown = folder;
            folder = m_dir;
            return int16_t(0);
        };
        services.askReplace = [](const std::string&) { return false; };
        services.alert = [this](int32_t text, int32_t code) { alerts.push_back({text, code}); };
        Dialog::SetServices(std::move(services));
    }
    void TearDown() override
    {
        // The service lambdas capture this fixture, so empty services replace them before anything
        // they use goes away.
        Dialog::SetServices({});
        // The library is closed before it is released, and both happen before the folder with its
        // file is removed. A test that opened none leaves the pointer null.
        if (library)
            CloseColorLibraryRecord(*library);
        library.reset();
        tvrk::host::ChannelPorts::ResetTestControls();
        tvrk::host::ChannelPorts::ReleaseCallPorts();
        CPSLayerProcs::FreeStaticTileBuffers();
        prefs.reset();
        // With an error_code a removal that fails does not throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        DialogTest::TearDown();
    }
    // An open library of `count` records with a "Color" field of the type, named so.
    void OpenLibrary(int32_t count, int32_t colorType = 100, const std::string& name = "Muestras.vdb")
    {
        const std::string path = m_dir + "/" + name;
        browsertest::MakeLibraryFile(path, uint32_t(count), colorType);
        const ColorLibraryOpenServices services = browsertest::QuietOpenServices("vista");
        ASSERT_EQ(OpenColorLibrary(services, library, path, false), 0);
        // The test's template replaces the presentation the library opened with, so the cell
        // counts expected below can all be worked out from kCell.
        ASSERT_EQ(library->presentation->ParseTemplate(kCell, nullptr), 0);
    }
    // Queues the step for the time the dialog is modal, opens the dialog and returns Modal's
    // result. The step has to close the dialog itself with a click on Ok or Cancel, or Modal would
    // not return. The host properties are noted before the step can change anything.
    int32_t Run(std::function<void(wxDialog*)> step)
    {
        dialog_.SetLibrary(library->markedSets.get(), library->presentation.get(),
                           library->layoutFiller.get());
        WhenModal([&, step](wxDialog* d) {
            propertiesWhileOpen = GetCurrentPSProperties();
            step(d);
        });
        return dialog_.Modal(TestPlugin(), nullptr, kLibraryPrintoutDialogID, 0, 0, nullptr);
    }
    // Gives the full preference name of an export setting. Tests use it to seed values before Run
    // and to read what Ok wrote.
    static std::string Key(const char* name) { return P::Composite(K::kExportSamples, name); }

    std::string m_dir;
    std::unique_ptr<PrefsScope> prefs;
    std::unique_ptr<CColorLibraryViewData> library;
    Record record;
    std::string folderShown;
    std::vector<std::pair<int32_t, int32_t>> alerts;
    CPSProperties* propertiesWhileOpen = nullptr;
    Dialog dialog_;
};

TEST_F(PrintoutDialog, AFreshFileShowsA3PortraitAt300WithCellsThatFillThePage)
{
    OpenLibrary(10);
    ColorLibraryExportSettings s;
    LibraryCellMeasures cell;
    std::string registers, profile;
    bool makeEnabled = false, printShown = true;
    int32_t dialogWidth = 0, previewWidth = 0;
    // The values are copied out inside the step, because the items can be asked only while the
    // dialog is open.
    const int32_t result = Run([&](wxDialog* d) {
        s = dialog_.Settings();
        cell = dialog_.Cell();
        registers = ItemText(d, Dialog::kRegisters);
        profile = ItemText(d, Dialog::kProfile);
        makeEnabled = ItemEnabled(d, Dialog::kMake);
        printShown = sADMItem.IsVisible(sADMDialog.GetItem(d, Dialog::kPrint)) != 0;
        _t_ADMRect local{};
        sADMDialog.GetLocalRect(d, &local);
        dialogWidth = local.right - local.left;
        PaneRect preview{};
        dialog_.Preview()->GetPreviewPane()->GetBounds(preview);
        previewWidth = preview.right - preview.left;
        Click(d, Dialog::kCancel);
    });
    EXPECT_EQ(result, 2);
    // A3 is 297 x 420 mm: 297 / 25.4 x 300 = 3507.9 and 420 / 25.4 x 300 = 4960.6, both rounded to
    // whole pixels.
    EXPECT_EQ(s.docWidthPixels, 3508);
    EXPECT_EQ(s.docHeightPixels, 4961);
    EXPECT_TRUE(s.docAll);
    EXPECT_FALSE(s.docHorizontal);
    EXPECT_DOUBLE_EQ(s.scale, 1.0);
    EXPECT_EQ(cell.cellWidth, 300);
    EXPECT_EQ(cell.cellHeight, 150);
    // Integer division counts whole cells only: 11 across and 33 down. That makes 363 cells a
    // page, so ten records need one page.
    EXPECT_EQ(s.samplesH, 3508 / 300);
    EXPECT_EQ(s.samplesV, 4961 / 150);
    EXPECT_EQ(s.docNum, 1);
    EXPECT_EQ(s.docStart, 1);
    EXPECT_EQ(s.docEnd, 1);
    EXPECT_EQ(registers, "10");
    EXPECT_NE(profile.find("Perfil de trabajo ("), std::string::npos) << profile;
    EXPECT_TRUE(makeEnabled);
    EXPECT_FALSE(printShown) << "Print is never shown";
    // The preview (256 pixels wide in the 596 pixels of the resource) takes what the
    // dialog gains over the workspace.
    EXPECT_GT(dialogWidth, 596);
    EXPECT_EQ(previewWidth - 256, dialogWidth - 596);
    EXPECT_EQ(dialog_.LibraryName(), "Muestras.vdb");
    // Cancel writes nothing.
    EXPECT_FALSE(P::FindInt(Key(K::kSamplesH)).has_value());
    // Find gives an empty optional for a key never written, which a read with a default could not
    // tell from a stored value.
    EXPECT_FALSE(P::FindText(Key(K::kScale)).has_value());
}

TEST_F(PrintoutDialog, TypingARangeBeyondThePagesPullsBothEndsBack)
{
    OpenLibrary(10);
    // Three by three cells hold nine records, so the tenth needs a second page. Both typed
    // numbers, 5 and 9, lie beyond it and have to come back to 2.
    P::WriteInt(Key(K::kSamplesH), 3);
    P::WriteInt(Key(K::kSamplesV), 3);
    int32_t shownStart = 0, shownEnd = 0;
    Run([&](wxDialog* d) {
        TypeInt(d, Dialog::kStart, 5);
        TypeInt(d, Dialog::kEnd, 9);
        shownStart = ShownInt(d, Dialog::kStart);
        shownEnd = ShownInt(d, Dialog::kEnd);
        Click(d, Dialog::kOk);
    });
    const ColorLibraryExportSettings& s = dialog_.Settings();
    EXPECT_EQ(s.docNum, 2);
    // Typing a range also ends the choice of all pages.
    EXPECT_FALSE(s.docAll);
    EXPECT_EQ(s.docStart, 2);
    EXPECT_EQ(s.docEnd, 2);
    EXPECT_EQ(shownStart, 2);
    EXPECT_EQ(shownEnd, 2);
    // Ok wrote them.
    EXPECT_EQ(P::ReadInt(Key(K::kDocStart), 0), 2);
    EXPECT_EQ(P::ReadInt(Key(K::kDocEnd), 0), 2);
    EXPECT_FALSE(P::ReadFlag(Key(K::kDocAll), true));
}

TEST_F(PrintoutDialog, UnitSwitchesShowTheSamePaperAndKeepThePixels)
{
    OpenLibrary(10);
    struct Case
    {
        const char* what;
        int32_t popup, entry, field;
        float shown;
    };
    // All from A3 at 300 pixels per inch: 297 mm is 11.69 inches, 420 mm is 42 cm, and 300 / 2.54
    // is 118.110 pixels per centimetre. The entry is the unit picked in the popup, the field is
    // where the converted number must appear.
    const Case cases[] = {
        {"width in inches", Dialog::kWidthUnit, 2, Dialog::kWidth, 11.69f},
        {"height in centimetres", Dialog::kHeightUnit, 4, Dialog::kHeight, 42.0f},
        {"pixels per centimetre", Dialog::kResolutionUnit, 1, Dialog::kResolution, 118.110f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float shown = 0;
        ColorLibraryExportSettings s;
        std::vector<std::string> units;
        // Each case opens the dialog anew and cancels it, so a unit chosen in one case is not
        // stored for the next.
        Run([&](wxDialog* d) {
            units = ReadPopup(d, Dialog::kResolutionUnit).texts;
            ChooseEntry(d, c.popup, c.entry);
            shown = Shown(d, c.field);
            s = dialog_.Settings();
            Click(d, Dialog::kCancel);
        });
        // The tolerance covers the rounding of the expected numbers: 297 / 25.4 is 11.6929, not
        // 11.69.
        EXPECT_NEAR(shown, c.shown, 0.006);
        EXPECT_EQ(units, (std::vector<std::string>{"píxeles/pulgada", "píxeles/cm"}));
        EXPECT_EQ(s.docWidthPixels, 3508);
        EXPECT_EQ(s.docHeightPixels, 4961);
        EXPECT_NEAR(s.ResolutionPerInch(), 300.0, 1e-6);
    }
}

TEST_F(PrintoutDialog, LandscapeTurnsThePageButNotThePaper)
{
    OpenLibrary(10);
    ColorLibraryExportSettings s;
    Run([&](wxDialog* d) {
        Click(d, Dialog::kLandscape);
        // The cell counts are worked out again for the turned page: 4961 / 300 = 16 across and
        // 3508 / 150 = 23 down.
        Click(d, Dialog::kCalculate);
        s = dialog_.Settings();
        Click(d, Dialog::kOk);
    });
    EXPECT_TRUE(s.docHorizontal);
    EXPECT_EQ(s.PageWidth(), 4961);
    EXPECT_EQ(s.PageHeight(), 3508);
    EXPECT_DOUBLE_EQ(s.docWidthSize, 297);
    EXPECT_EQ(s.docWidthPixels, 3508) << "the stored paper stays portrait";
    EXPECT_EQ(s.samplesH, 4961 / 300) << "Calculate fills the turned page";
    EXPECT_EQ(s.samplesV, 3508 / 150);
    EXPECT_TRUE(P::ReadFlag(Key(K::kDocHorizontal), false));
    EXPECT_EQ(P::ReadInt(Key(K::kSamplesH), 0), 4961 / 300);
}

TEST_F(PrintoutDialog, WhileOpenThePrintoutIsTheHostPropertiesAndClosingGivesThemBack)
{
    OpenLibrary(3, 100, "My.Lib.vdb");
    CPSProperties before;
    // The test makes properties of its own current, so the dialog has something to give back. They
    // are a local object, so they are taken out again at the end of the test.
    SetCurrentPSProperties(&before);
    char name[64] = {};
    Run([&](wxDialog* d) {
        if (propertiesWhileOpen)
            propertiesWhileOpen->GetDocumentName(name, sizeof name);
        Click(d, Dialog::kCancel);
    });
    EXPECT_NE(propertiesWhileOpen, &before);
    EXPECT_NE(propertiesWhileOpen, nullptr);
    // The name is the whole file name, with its inner dot and its extension.
    EXPECT_STREQ(name, "My.Lib.vdb");
    EXPECT_EQ(GetCurrentPSProperties(), &before);
    SetCurrentPSProperties(nullptr);
}

TEST_F(PrintoutDialog, AColourTypeWithoutPagesKeepsMakeOffAndSaysWhy)
{
    OpenLibrary(3, 101); // HSB
    bool makeEnabled = true;
    std::string profile;
    Run([&](wxDialog* d) {
        makeEnabled = ItemEnabled(d, Dialog::kMake);
        profile = ItemText(d, Dialog::kProfile);
        // RunMake is called past the disabled item and has to refuse by itself, before any
        // document is made.
        EXPECT_NE(dialog_.RunMake(), 0);
        Click(d, Dialog::kCancel);
    });
    EXPECT_FALSE(makeEnabled);
    EXPECT_NE(profile.find("RGB, CMYK or Lab"), std::string::npos) << profile;
    EXPECT_TRUE(record.made.empty());
}

TEST_F(PrintoutDialog, MakeRendersEachPageOfTheRangeIntoADocumentOfThePageSize)
{
    OpenLibrary(10);
    // Three cells across and one down hold three records a page, so ten records need four pages,
    // of which the range asks for the second and third.
    P::WriteInt(Key(K::kSamplesH), 3);
    P::WriteInt(Key(K::kSamplesV), 1);
    P::WriteFlag(Key(K::kDocAll), false);
    P::WriteInt(Key(K::kDocStart), 2);
    P::WriteInt(Key(K::kDocEnd), 3);
    int32_t status = -1;
    bool restored = false;
    Run([&](wxDialog* d) {
        // RunMake makes the pages before it returns, so the step needs no wait, unlike a click on
        // Make.
        status = dialog_.RunMake();
        restored = ItemEnabled(d, Dialog::kMake) && ItemEnabled(d, Dialog::kOk);
        Click(d, Dialog::kCancel);
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(restored) << "the items are back after the run";
    ASSERT_EQ(record.made.size(), 2u);
    // The documents are numbered by page and not by their place in the run: the first one made is
    // 2. The library's extension is left out of the name.
    const char* names[] = {"Muestras_2", "Muestras_3"};
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(names[k]);
        const Made& m = record.made[k];
        EXPECT_EQ(m.spec.name, names[k]);
        EXPECT_EQ(m.spec.width, 3508);
        EXPECT_EQ(m.spec.height, 4961);
        EXPECT_DOUBLE_EQ(m.spec.resolution, 300);
        EXPECT_EQ(m.spec.colorSpace, 0);
        EXPECT_EQ(m.spec.depth, 8);
        ASSERT_EQ(m.writes.size(), 1u);
        EXPECT_TRUE(m.portGiven);
        // One row of three cells.
        EXPECT_EQ(m.writes[0], (LibraryPageRect{0, 0, 150, 900}));
        EXPECT_FALSE(m.closed) << "without Save to disk the page stays open";
    }
    EXPECT_TRUE(record.saved.empty());
    // The run ends on the document it started from.
    ASSERT_FALSE(record.selected.empty());
    EXPECT_EQ(record.selected.back(), 1);
    EXPECT_EQ(dialog_.MadePages(), (std::vector<std::string>{"Muestras_2", "Muestras_3"}));
    EXPECT_TRUE(alerts.empty());
}

TEST_F(PrintoutDialog, MakeWithSaveToDiskAsksForTheFolderThenRunsOnItsTimer)
{
    OpenLibrary(4);
    P::WriteText(K::kColorationFolderPath, "/last/folder");
    Run([&](wxDialog* d) {
        ToggleCheck(d, Dialog::kSaveToDisk);
        Click(d, Dialog::kMake);
        // The run waits for the generation timer.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The click only starts the timer, so the step has to keep the events running. The limit
        // of 20 seconds ends the wait if no page comes, and the checks after the dialog then fail
        // instead of hanging.
        while (dialog_.MadePages().empty() && std::chrono::steady_clock::now() < until)
            wxTheApp->Yield(true);
        Click(d, Dialog::kCancel);
    });
    EXPECT_EQ(folderShown, "/last/folder");
    EXPECT_EQ(P::ReadText(K::kColorationFolderPath, ""), m_dir) << "written when chosen, whatever closes";
    ASSERT_EQ(record.made.size(), 1u);
    EXPECT_EQ(record.saved, (std::vector<std::string>{m_dir + "/Muestras_1.psd"}));
    EXPECT_TRUE(record.made[0].closed);
    EXPECT_EQ(dialog_.LastMakeStatus(), 0);
}

TEST_F(PrintoutDialog, AFailedPageEndsTheRunWithItsCodeAndKeepsTheEarlierPages)
{
    OpenLibrary(10);
    // Two by two cells hold four records, so ten records need three pages. The second is refused,
    // and the single entry in made shows that the third was not tried: it would have been
    // accepted.
    P::WriteInt(Key(K::kSamplesH), 2);
    P::WriteInt(Key(K::kSamplesV), 2);
    record.failMakeOn = "Muestras_2";
    int32_t status = 0;
    Run([&](wxDialog* d) {
        status = dialog_.RunMake();
        Click(d, Dialog::kCancel);
    });
    EXPECT_EQ(status, -34) << "the real code, for the alert";
    EXPECT_EQ(alerts, (std::vector<std::pair<int32_t, int32_t>>{{16005, -34}}));
    ASSERT_EQ(record.made.size(), 1u);
    EXPECT_EQ(record.made[0].spec.name, "Muestras_1");
    EXPECT_FALSE(record.made[0].closed);
}

} // namespace
