// The multicoloration page set-up runs modally on the plug-in's resource over a set of
// colorations: what it opens with (the target document, the stored output, the RIP
// entries, the selected colorations), how its output popup follows the sheet's mode,
// the profile text, the paper popup and typed sizes, the grid switched off, Fill, the
// name, Make through a RIP setting page by page, and what Ok and Cancel store.
#include "plugins/colorations/dialogs/MulticolorationPagSetupDialog.h"

#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/CListener.h"
#include "libs/utilities/NString.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/panes/PageRecord.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace panetest;

namespace {

namespace K = ColorationsKeys;
using Dialog = MulticolorationPagSetupDialog;

// The order matters: SetUp adds the colorations in this order, so a name's position here is the
// index the cells report. With ten names the last index is 9, which the Fill and RIP tests count
// on.
constexpr const char* kNames[] = {"Verano", "Otoño", "Invierno", "Primavera", "Noche",
                                  "Día",    "Mar",   "Tierra",   "Fuego",     "Aire"};

// What a dialog item of the sheet's page tells about itself while it stays open.
bool Until(const std::function<bool()>& done)
{
    // Gives up after 3000 ms, so a condition that never comes true ends in false instead of a
    // hang. The callback runs repeatedly and must be free of side effects.
    const wxLongLong end = wxGetLocalTimeMillis() + 3000;
    while (!done() && wxGetLocalTimeMillis() < end) {
        // Delayed work such as the sheet's rebuild needs the event loop to run, and the caller's
        // step is itself running inside that loop. With no active loop this merely sleeps between
        // tries.
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_ALL);
        wxMilliSleep(5);
    }
    // Asks once more, so a condition that comes true in the last round before the deadline still
    // counts.
    return done();
}

// Sets the value first and then sends the user-changed notifier, so that the dialog's handler
// finds the new state when it reads the item.
void Check(wxDialog* dialog, int32_t id, bool on)
{
    sADMItem.SetBooleanValue(sADMDialog.GetItem(dialog, id), on);
    TellItem(dialog, id, kADMUserChangedNotifier);
}

// Stands for the paper popup's other listeners: what the dialog sends with 18201.
struct PageProbe : CListener
{
    PageProbe() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        // The record is copied because the message hands over just a pointer, and the test looks
        // at the pages after the modal run has ended.
        if (message == kSheetPageMessage && parameter)
            pages.push_back(*static_cast<const PageRecord*>(parameter));
    }
    std::vector<PageRecord> pages;
};

// Holds one dialog whose hooks are answered by the fixture's own fields. A test sets those fields
// or the dialog's members, calls Run with a step that works the open dialog and closes it, then
// checks what the step read and what the dialog still holds. Tests with a table call Fresh for a
// new dialog in between, and whatever they set on the old dialog is lost with it.
class SheetSetUp : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("colorations", COLORATIONS_XRC));
        for (const char* name : kNames) {
            auto* coloration = new NColoration(0, nullptr);
            coloration->SetString("Name", NString(name, NString::kEncodingUTF8));
            set.AddColoration(coloration, false);
        }
        Fresh();
    }
    // A new dialog on fresh preferences, as the opener makes it.
    void Fresh()
    {
        // The old dialog goes before the preferences it ran on. The old scope is then dropped
        // explicitly: a plain assignment would build the new scope of the same name first and run
        // the old one's destructor afterwards.
        dialog.reset();
        prefs.reset();
        prefs = std::make_unique<PrefsScope>("sheet-setup");
        layerCalls.clear();
        alerts.clear();
        // Mode and profile go back to the RGB default here, so a case sets its own after Fresh.
        // openTitle is not reset; the one test that changes it never calls Fresh.
        sheetMode = 3;
        sheetProfile = "sRGB";
        dialog = std::make_unique<Dialog>();
        Dialog& d = *dialog;
        d.documentInfo = {1000, 800, 254};
        // Entry 0 of the paper popup takes its page from this area, so the paper test expects 50
        // by 40 millimetres back.
        d.selectionArea.width = 50;
        d.selectionArea.height = 40;
        d.selectionArea.widthUnits = d.selectionArea.heightUnits = kLengthMillimetres;
        d.selectionArea.originHUnits = d.selectionArea.originVUnits = kLengthMillimetres;
        // The dialog gets a plain pointer to the fixture's set, which therefore has to outlive it.
        // TearDown drops the dialog while the set still exists.
        d.colorations = &set;
        d.sourcePath = "/designs/flores.psd";
        SheetDialogHooks& h = d.hooks;
        // The document's record goes through the host's helper, which the end-to-end run has.
        h.documentRecord = false;
        d.channelPorts = ShellChannelPortsSuite();
        h.targetTitle = [] { return std::string("flores.psd"); };
        // Answers 1 for the title held in openTitle and -1 for another one. The field is read at
        // the time of the call, so a test can change it after the dialog is made.
        h.findDocument = [this](const std::string& title) { return title == openTitle ? 1 : -1; };
        // Notes the calls in order, true for hide and false for show, so a test can check that the
        // two come as a pair.
        h.openerLayers = [this](bool hide) { layerCalls.push_back(hide); };
        h.errorAlert = [this](int32_t text, int32_t code) { alerts.emplace_back(text, code); };
        // Answers yes at once, since a real question box would wait for a click that no step
        // makes.
        h.askYes = [](const std::string&) { return true; };
        // An RGB sheet unless a test says otherwise.
        h.outputModeOf = [this](const MulticolorationSheetCard&, int32_t& space, std::string& profile,
                                int32_t& mode, bool& lab) {
            // The values come from the fixture's fields when the dialog asks, not when the hook is
            // set. Assigning sheetMode or sheetProfile before Run is therefore enough, even on a
            // dialog that already exists.
            space = 0;
            profile = sheetProfile;
            mode = sheetMode;
            lab = false;
        };
    }
    void TearDown() override
    {
        // The dialog's hooks capture this fixture and its pointer leads to the set, so it is
        // destroyed here, before the preferences and before the base class tears down its part.
        dialog.reset();
        prefs.reset();
        DialogTest::TearDown();
    }
    // The step is registered first because RunModal does not return until the dialog closes. The
    // step itself has to close it, through Ok, Cancel or Close. The dialog object survives the
    // run, so its settings can be checked afterwards. The result is 1 for Ok and 2 for Cancel or
    // the close box.
    int32_t Run(std::function<void(wxDialog*)> step)
    {
        WhenModal(std::move(step));
        return dialog->RunModal(TestPlugin(), nullptr);
    }
    // Both values are needed: settings without the monitor program add no entries to the output
    // popup. Call it after Fresh, which replaces the dialog and its hooks.
    void WithRip(std::vector<std::string> settings)
    {
        dialog->hooks.ripSettings = std::move(settings);
        dialog->hooks.ripMonitorExists = true;
    }
    // Columns and rows typed with "Multicolorations" on, the rebuild waited for.
    void Grid(wxDialog* d, int32_t columns, int32_t rows)
    {
        // Multicolorations has to be on before the numbers are typed, because the columns field is
        // disabled while it is off.
        Check(d, Dialog::kMulticoloration, true);
        Type(d, Dialog::kColumns, std::to_string(columns));
        Type(d, Dialog::kRows, std::to_string(rows));
        // The cells are rebuilt some time after the typing, so the count is awaited: 2 columns by
        // 3 rows must give 6. A failed ASSERT returns from this helper alone; the step that called
        // it goes on and still closes the dialog.
        ASSERT_TRUE(Until([&] { return dialog->sheetCard->CountCellPairs() == columns * rows; }));
    }
    // Gives the coloration index of the cells in sheet order, with -1 for an empty cell. It reads
    // the live sheet, so the answer changes as pages are stepped through.
    std::vector<int32_t> Cells() const
    {
        std::vector<int32_t> cells;
        for (int32_t i = 0; i < dialog->sheetCard->CountCellPairs(); ++i)
            cells.push_back(dialog->sheetCard->GetCellColoration(i));
        return cells;
    }

    std::unique_ptr<PrefsScope> prefs;
    NColorations set;
    std::unique_ptr<Dialog> dialog;
    std::string openTitle = "flores.psd";
    // The numbers used by these tests are 3 for RGB, 4 for CMYK, 7 for multichannel, 9 for Lab and
    // -1 for a sheet without a coloration.
    int32_t sheetMode = 3;
    std::string sheetProfile = "sRGB";
    std::vector<bool> layerCalls;
    // Pairs of text number and error code, in the order the dialog raised them.
    std::vector<std::pair<int32_t, int32_t>> alerts;
};

TEST_F(SheetSetUp, WithoutTheTargetDocumentOpenNoWindowIsMade)
{
    // findDocument now answers -1. RunModal is called directly instead of through Run, since no
    // window opens in which a step could take place.
    openTitle = "otro.psd";
    EXPECT_THROW(dialog->RunModal(TestPlugin(), nullptr), MulticolorationPagSetupDialog::TargetGone);
    EXPECT_EQ(ModalDialog(), nullptr);
    EXPECT_TRUE(layerCalls.empty()) << "the opener's layers were never touched";
}

TEST_F(SheetSetUp, OpensOnTheStoredOutputAndOffersRipEntriesOnlyWhenTheyCanRun)
{
    struct Case
    {
        const char* what;
        const char* stored;
        bool monitor;
        bool usePhotoshop;
        std::vector<std::string> settings;
        std::vector<std::string> entries; // from entry 4 on
        int32_t active;
    };
    // Print and SaveToDisk are stored names of fixed entries; another name is looked for among the
    // RIP settings. "Presvia settings" is the second of three settings and these start at entry 4,
    // so entry 5 is active. If the name is unknown, or the RIP entries are not offered, the popup
    // falls back to entry 0.
    const Case cases[] = {
        {"print opens on the first entry",
         "Print",
         true,
         false,
         {"Local settings"},
         {"jovRipMonitor - Generar documento de fondo"},
         0},
        {"saving to disk", "SaveToDisk", false, false, {}, {}, 1},
        {"a stored RIP setting",
         "Presvia settings",
         true,
         false,
         {"Local settings", "Presvia settings", "Mesa 2"},
         {"jovRipMonitor - Generar documento de fondo", "jovRipMonitor - Generar documento en Presvia",
          "jovRipMonitor - Mesa 2"},
         5},
        {"no monitor program", "Presvia settings", false, false, {"Presvia settings"}, {}, 0},
        {"the host's own output preferred", "Presvia settings", true, true, {"Presvia settings"}, {}, 0},
        {"an unknown name",
         "Nada",
         true,
         false,
         {"Local settings"},
         {"jovRipMonitor - Generar documento de fondo"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        // Written between Fresh and Run: Fresh starts new preferences, and the dialog takes its
        // stored output from them when it opens.
        ColorationsPrefs::WriteText(K::kExportMode, c.stored);
        ColorationsPrefs::WriteFlag(K::kUsePhotoshop, c.usePhotoshop);
        dialog->hooks.ripSettings = c.settings;
        dialog->hooks.ripMonitorExists = c.monitor;
        PopupEntries popup;
        Run([&](wxDialog* d) {
            popup = ReadPopup(d, Dialog::kOutput);
            Click(d, Dialog::kCancel);
        });
        ASSERT_GE(popup.texts.size(), 3u);
        EXPECT_EQ(popup.texts[0], "Generar documento en Photoshop");
        EXPECT_EQ(popup.texts[2], "Imprimir el documento");
        // The limit keeps the start iterator inside the list. With three entries min(4, 3) gives
        // 3, so the range is empty instead of starting past the end.
        const std::vector<std::string> rip(popup.texts.begin() + std::min<ptrdiff_t>(4, popup.texts.size()),
                                           popup.texts.end());
        EXPECT_EQ(rip, c.entries);
        // Without RIP entries the popup has 3 rows. With them a further row stands at index 3
        // ahead of the settings, so three settings give 4 + 3 = 7.
        EXPECT_EQ(popup.texts.size(), c.entries.empty() ? 3u : 4u + c.entries.size());
        EXPECT_EQ(popup.active, c.active);
    }
}

TEST_F(SheetSetUp, SelectedColorationsAreUsedOnlyWhenThereAreSeveral)
{
    const std::pair<std::vector<int32_t>, bool> cases[] = {{{2}, false}, {{}, false}, {{1, 3}, true}};
    for (const auto& [selected, several] : cases) {
        SCOPED_TRACE(selected.size());
        dialog->selectedColorations = selected;
        // Both start as the opposite of what is expected, so the case cannot pass if the step
        // never ran. The same dialog is reopened for all three cases, which also shows that the
        // state is worked out again at each opening.
        bool checked = !several, enabled = !several;
        Run([&](wxDialog* d) {
            checked = ItemChecked(d, Dialog::kSelected);
            enabled = ItemEnabled(d, Dialog::kSelected);
            Click(d, Dialog::kCancel);
        });
        EXPECT_EQ(checked, several);
        EXPECT_EQ(enabled, several);
        EXPECT_EQ(dialog->useSelectedColorations, several);
    }
}

TEST_F(SheetSetUp, TheOutputPopupFollowsTheSheetsMode)
{
    struct Case
    {
        const char* what;
        int32_t mode;
        bool rip;
        std::vector<bool> firstThree;
        bool popup, make;
        int32_t active;
    };
    // In multichannel mode the first three entries are off, so the active one moves to the first
    // RIP setting, entry 4. Without RIP settings nothing usable is left, and the popup and Make
    // are disabled as a whole. With no coloration the entries keep their state, but the popup and
    // Make are off all the same.
    const Case cases[] = {
        {"multichannel with RIP settings", 7, true, {false, false, false}, true, true, 4},
        {"multichannel without them", 7, false, {false, false, false}, false, false, 0},
        {"RGB", 3, true, {true, true, false}, true, true, 0},
        {"no coloration", -1, true, {true, true, true}, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        sheetMode = c.mode;
        if (c.rip)
            WithRip({"Local settings"});
        PopupEntries popup;
        bool popupOn = false, makeOn = false;
        Run([&](wxDialog* d) {
            popup = ReadPopup(d, Dialog::kOutput);
            popupOn = ItemEnabled(d, Dialog::kOutput);
            makeOn = ItemEnabled(d, Dialog::kMake);
            Click(d, Dialog::kCancel);
        });
        ASSERT_GE(popup.enabled.size(), 3u);
        // Compares the three fixed entries alone, since the number of rows after them depends on
        // whether the case has RIP settings.
        EXPECT_EQ(std::vector<bool>(popup.enabled.begin(), popup.enabled.begin() + 3), c.firstThree);
        EXPECT_EQ(popupOn, c.popup);
        EXPECT_EQ(makeOn, c.make);
        EXPECT_EQ(popup.active, c.active);
    }
}

TEST_F(SheetSetUp, TheProfileTextNamesTheModeAndItsProfile)
{
    struct Case
    {
        int32_t mode;
        const char* profile;
        // The text is compared at both ends because the name of the working profile, between the
        // parentheses, is not fixed by the test.
        std::string start, end;
    };
    const Case cases[] = {
        {3, "sRGB", "RGB - sRGB", ""},
        {4, "Coated", "CMYK - Coated", ""},
        {9, "", "Lab - Perfil de trabajo (", ")"},
        {7, "sRGB", "Multicanal - sRGB", ""},
        {3, "", "RGB - Perfil de trabajo (", ")"},
        {-1, "sRGB", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        sheetMode = c.mode;
        sheetProfile = c.profile;
        std::string text = "unread";
        Run([&](wxDialog* d) {
            text = ItemText(d, Dialog::kProfile);
            Click(d, Dialog::kCancel);
        });
        EXPECT_EQ(text.substr(0, c.start.size()), c.start);
        EXPECT_TRUE(text.size() >= c.end.size() && text.substr(text.size() - c.end.size()) == c.end) << text;
        // Empty start and end match any text, so the mode without a coloration needs this check of
        // its own.
        if (c.mode == -1) {
            EXPECT_EQ(text, "");
        }
    }
}

TEST_F(SheetSetUp, ThePaperPopupsSelectionAndATypedWidthSetTheAdjustMode)
{
    PageProbe probe;
    dialog->AddListener(&probe);
    // The flags start opposite to the expected values: choosing an entry must turn the adjust mode
    // off, and typing a size must turn it on.
    bool afterSelection = true, afterTyping = false;
    double width = 0, height = 0;
    std::string paper;
    Run([&](wxDialog* d) {
        // The selection's page is the first entry.
        ChooseEntry(d, Dialog::kPaper, 0);
        afterSelection = dialog->settings.adjustMode;
        // The size is converted from whatever units the settings hold at that point, so the check
        // does not depend on the unit shown. The last argument is true for the width and false for
        // the height.
        width = dialog->settings.Convert(dialog->settings.widthSize, dialog->settings.widthUnits,
                                         kLengthMillimetres, true);
        height = dialog->settings.Convert(dialog->settings.heightSize, dialog->settings.heightUnits,
                                          kLengthMillimetres, false);
        // Drops what the popup choice sent, so that the count below covers the typed width alone.
        // The unit is then fixed so that the typed 123 means millimetres.
        probe.pages.clear();
        dialog->settings.widthUnits = kLengthMillimetres;
        Type(d, Dialog::kWidth, "123");
        afterTyping = dialog->settings.adjustMode;
        const PopupEntries papers = ReadPopup(d, Dialog::kPaper);
        paper = papers.active >= 0 ? papers.texts[size_t(papers.active)] : "";
        Click(d, Dialog::kCancel);
    });
    EXPECT_FALSE(afterSelection);
    EXPECT_NEAR(width, 50, 1e-6);
    EXPECT_NEAR(height, 40, 1e-6);
    EXPECT_TRUE(afterTyping);
    ASSERT_EQ(probe.pages.size(), 1u) << "sent once, and not heard back while sending";
    EXPECT_NEAR(probe.pages[0].widthSize, 123, 1e-3);
    EXPECT_EQ(paper, "Otro") << "no paper of that size";
}

TEST_F(SheetSetUp, MulticolorationsOffResetsAGridAndRebuildsOnlyWhenItChanged)
{
    // The 3 by 2 grid shrinks to one cell and must cause one rebuild. The 1 by 1 grid is already
    // what switching off leads to, so it must cause none.
    const std::pair<int32_t, int32_t> grids[] = {{3, 2}, {1, 1}};
    for (const auto& [columns, rows] : grids) {
        SCOPED_TRACE(columns * rows);
        Fresh();
        int32_t before = 0, after = 0;
        bool columnsEnabled = true;
        std::string shown;
        // Before C++20 a lambda cannot capture a structured binding, so the two numbers are copied
        // into captures of the same name.
        Run([&, columns = columns, rows = rows](wxDialog* d) {
            Grid(d, columns, rows);
            before = dialog->rebuilds;
            Check(d, Dialog::kMulticoloration, false);
            // The result is ignored on purpose. For the 1 by 1 grid no rebuild is expected, so the
            // wait runs its full three seconds, which gives an unwanted rebuild time to show up.
            Until([&] { return dialog->rebuilds > before; });
            after = dialog->rebuilds;
            columnsEnabled = ItemEnabled(d, Dialog::kColumns);
            shown = ItemText(d, Dialog::kColumns);
            Click(d, Dialog::kCancel);
        });
        EXPECT_EQ(dialog->settings.samplesH, 1);
        EXPECT_EQ(dialog->settings.samplesV, 1);
        EXPECT_FALSE(columnsEnabled);
        EXPECT_EQ(shown, "1");
        EXPECT_EQ(after - before, columns * rows > 1 ? 1 : 0);
    }
}

TEST_F(SheetSetUp, FillFromACellGivesTheLaterCellsTheNextColorationsUpToTheSetsEnd)
{
    std::vector<int32_t> before, cells, stored;
    bool fillUsable = false;
    Run([&](wxDialog* d) {
        Grid(d, 2, 3);
        before = Cells();
        // The user clicks the third cell in the preview.
        dialog->ListenToMessage(kSheetCellSelected, dialog->sheetCard->Card().GetFilterItems()[2].get());
        fillUsable = ItemEnabled(d, Dialog::kFill) && ItemEnabled(d, Dialog::kColorway);
        // Two entries stand before the colorations in this popup, so 2 + 10 - 1 = 11 picks the
        // last one, index 9.
        ChooseEntry(d, Dialog::kColorway, 2 + int32_t(std::size(kNames)) - 1);
        Click(d, Dialog::kFill);
        cells = Cells();
        stored = dialog->layout->cellColorations;
        Click(d, Dialog::kCancel);
    });
    EXPECT_TRUE(fillUsable);
    ASSERT_EQ(before.size(), 6u);
    // The two cells before the selected one keep their colorations. The third gets 9, and the next
    // three would need 10, 11 and 12, which the set does not have; they become empty instead of
    // starting again at 0.
    EXPECT_EQ(cells, (std::vector<int32_t>{before[0], before[1], 9, -1, -1, -1}));
    EXPECT_EQ(stored, cells);
}

TEST_F(SheetSetUp, TheNameIsMadeUntilOneIsTyped)
{
    std::vector<std::string> names;
    std::string first;
    bool automatic = true;
    Run([&](wxDialog* d) {
        // The first cell's coloration names a sheet of one coloration.
        first = kNames[dialog->sheetCard->GetCellColoration(0)];
        names.push_back(ItemText(d, Dialog::kName));
        Check(d, Dialog::kMulticoloration, true);
        names.push_back(ItemText(d, Dialog::kName));
        // Typing ends the automatic naming. Switching Multicolorations off afterwards would
        // otherwise bring back the name made from the coloration, and the last entry of names
        // shows that it does not.
        Type(d, Dialog::kName, "Muestrario");
        automatic = dialog->autoName;
        Check(d, Dialog::kMulticoloration, false);
        names.push_back(ItemText(d, Dialog::kName));
        Click(d, Dialog::kCancel);
    });
    EXPECT_EQ(names, (std::vector<std::string>{"flores_" + first, "flores_M", "Muestrario"}));
    EXPECT_FALSE(automatic);
    EXPECT_EQ(dialog->outputFileName, "Muestrario");
}

TEST_F(SheetSetUp, MakeThroughARipSettingMakesOneJobPerPageOfTheSelectedColorations)
{
    struct Case
    {
        const char* what;
        int16_t failAt; // the call that fails (0: none)
        std::vector<std::string> paths;
        std::vector<std::pair<int32_t, int32_t>> alerts;
    };
    // Ten colorations on a 2 by 2 grid need three pages of 4, 4 and 2. When the second export
    // fails the third is not tried, and the error code -5 reaches the alert unchanged.
    const Case cases[] = {
        {"every page made", 0, {"/jobs/Hoja", "/jobs/Hoja-2", "/jobs/Hoja-3"}, {}},
        {"the second page fails", 2, {"/jobs/Hoja", "/jobs/Hoja-2"}, {{kSheetErrorText, -5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        WithRip({"Local settings"});
        dialog->selectedColorations = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        std::vector<std::string> paths;
        std::vector<std::vector<int32_t>> pages;
        dialog->hooks.chooseJobPath = [](int32_t setting, const std::string& name, std::string& path) {
            EXPECT_EQ(setting, 0);
            path = "/jobs/" + name;
            return int16_t(0);
        };
        // Reads the cells during the export, because the sheet itself is stepped from page to page
        // and shows the page being made at that moment.
        dialog->hooks.exportJob = [&](int32_t, const std::string& path) {
            paths.push_back(path);
            pages.push_back(Cells());
            // The path was added just before, so the size is the number of this call counted from
            // 1. A failAt of 0 therefore never matches.
            return int16_t(int16_t(paths.size()) == c.failAt ? -5 : 0);
        };
        std::vector<int32_t> after;
        Run([&](wxDialog* d) {
            Grid(d, 2, 2);
            // Entry 4 is the first RIP setting, which the path hook receives as setting 0.
            ChooseEntry(d, Dialog::kOutput, 4);
            Type(d, Dialog::kName, "Hoja");
            Click(d, Dialog::kMake);
            after = Cells();
            Click(d, Dialog::kCancel);
        });
        EXPECT_EQ(paths, c.paths);
        // The expected pages are cut to the number of paths. A failing page is included, since the
        // hook records it before it returns the error.
        const std::vector<std::vector<int32_t>> all{{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, -1, -1}};
        EXPECT_EQ(pages,
                  std::vector<std::vector<int32_t>>(all.begin(), all.begin() + ptrdiff_t(c.paths.size())));
        EXPECT_EQ(after, (std::vector<int32_t>{0, 1, 2, 3})) << "the cells show what they showed before";
        EXPECT_EQ(alerts, c.alerts);
    }
}

TEST_F(SheetSetUp, ASamplesLayoutThatDoesNotLoadKeepsTheOneInUse)
{
    const std::string folder = ::testing::TempDir() + "sheet-layouts";
    std::filesystem::create_directories(folder);
    // A folder where a file was expected cannot be read; a file that is gone cannot be
    // opened.
    const std::string notAFile = folder + "/folder.lyt";
    std::filesystem::create_directories(notAFile);
    const std::string missing = folder + "/missing.lyt";
    for (const std::string& chosen : {notAFile, missing}) {
        SCOPED_TRACE(chosen);
        Fresh();
        // Returns true as if the user had picked the file, so the failure comes from loading the
        // layout and not from a cancelled choice.
        dialog->hooks.chooseLayoutFile = [&](const std::string&, std::string& path) {
            path = chosen;
            return true;
        };
        std::string titleBefore, titleAfter;
        Run([&](wxDialog* d) {
            titleBefore = ItemText(d, Dialog::kLayoutTitle);
            Click(d, Dialog::kChangeLayout);
            titleAfter = ItemText(d, Dialog::kLayoutTitle);
            Click(d, Dialog::kCancel);
        });
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].first, kSheetLayoutErrorText);
        EXPECT_NE(alerts[0].second, 0);
        EXPECT_EQ(titleAfter, titleBefore);
        EXPECT_EQ(dialog->layoutPath, "") << "the path of a layout that did not load is not kept";
    }
    std::filesystem::remove_all(folder);
}

TEST_F(SheetSetUp, OkStoresTheSettingsCancelAndTheCloseBoxNothing)
{
    const std::string columnsKey = ColorationsPrefs::Composite(K::kColorationsConfig, K::kSamplesH);
    // Item 0 stands for the close box, which is no dialog item; the step calls Close for it
    // instead of Click.
    const std::pair<int32_t, bool> cases[] = {{Dialog::kOk, true}, {Dialog::kCancel, false}, {0, false}};
    for (const auto& [item, stored] : cases) {
        SCOPED_TRACE(item);
        Fresh();
        const int32_t result = Run([&, item = item](wxDialog* d) {
            Grid(d, 3, 2);
            if (item != 0)
                Click(d, item);
            else
                d->Close();
        });
        EXPECT_EQ(result, item == Dialog::kOk ? 1 : 2);
        // Fresh preferences hold no such key, so its mere presence shows whether the dialog stored
        // anything. The value 3 is then the number of columns typed through Grid.
        EXPECT_EQ(ColorationsPrefs::FindInt(columnsKey).has_value(), stored);
        if (stored) {
            EXPECT_EQ(*ColorationsPrefs::FindInt(columnsKey), 3);
        }
        EXPECT_EQ(ColorationsPrefs::FindText(K::kExportMode).has_value(), stored);
        EXPECT_EQ(layerCalls, (std::vector<bool>{true, false})) << "hidden while open, shown again after";
    }
}

} // namespace

namespace {

TEST(SheetNames, TheAutomaticNameFollowsTheSheetAndItsCounter)
{
    struct Case
    {
        const char* title;
        bool multicoloration;
        const char* first;
        int32_t counter;
        const char* name;
    };
    // A multicoloration sheet takes M even when a first name is given. Otherwise the name of the
    // first coloration is used, or C when there is none. The counter is appended to M and C alone,
    // and 0 adds nothing.
    const Case cases[] = {
        {"flores.psd", false, "Verano", 0, "flores_Verano"},
        {"flores.psd", false, "Verano", 3, "flores_Verano"}, // a coloration's name carries no number
        {"flores.psd", false, nullptr, 0, "flores_C"},
        {"flores.psd", false, nullptr, 2, "flores_C_2"},
        {"flores.psd", true, "Verano", 0, "flores_M"},
        {"flores.psd", true, nullptr, 4, "flores_M_4"},
        {"flores", true, nullptr, 1, "flores_M_1"},  // a title without extension
        {"a.b.c.psd", false, "Mar", 0, "a.b.c_Mar"}, // only the last extension goes
        {".hidden", false, nullptr, 0, ".hidden_C"}, // a leading point is no extension
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildSheetDocumentName(c.title, c.multicoloration, c.first, c.counter), c.name);
    }
}

TEST(SheetNames, ThePageInPixelsConvertsBeforeItTurns)
{
    struct Case
    {
        const char* what;
        double width, height;
        int32_t widthUnits, heightUnits;
        double resolution;
        int32_t resUnits;
        bool horizontal;
        int32_t pixelsAcross, pixelsDown;
    };
    // At 254 pixels per inch 100 mm are 100 / 25.4 * 254 = 1000 pixels. Unit 6 counts repeats of
    // the 800 by 600 source: 2 * 800 = 1600 and 3 * 600 = 1800, swapped when turned. Swapping
    // first would give 3 * 800 = 2400 by 2 * 600 = 1200. With resolution unit 1, one inch is 2.54
    // cm * 100 = 254 pixels.
    const Case cases[] = {
        {"millimetres at 254 ppi", 100, 50, kLengthMillimetres, kLengthMillimetres, 254, 0, false, 1000, 500},
        {"landscape swaps after converting", 100, 50, kLengthMillimetres, kLengthMillimetres, 254, 0, true,
         500, 1000},
        {"repeats against the source's own sides", 2, 3, 6, 6, 72, 0, false, 1600, 1800},
        {"repeats turned", 2, 3, 6, 6, 72, 0, true, 1800, 1600},
        {"pixels per centimetre", 1, 1, kLengthInches, kLengthInches, 100, 1, false, 254, 254},
        {"a size that is not finite", std::nan(""), 10, kLengthPixels, kLengthPixels, 72, 0, false, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MulticolorationSheetSettings s;
        s.documentInfo = {800, 600, 72};
        s.widthSize = c.width;
        s.heightSize = c.height;
        s.widthUnits = c.widthUnits;
        s.heightUnits = c.heightUnits;
        s.resolution = c.resolution;
        s.resUnits = c.resUnits;
        s.horizontal = c.horizontal;
        // Starting at -1 shows that both results are written, including the 0 for a width that is
        // not a number.
        int32_t w = -1, h = -1;
        SheetPagePixels(s, w, h);
        EXPECT_EQ(w, c.pixelsAcross);
        EXPECT_EQ(h, c.pixelsDown);
    }
}

} // namespace
