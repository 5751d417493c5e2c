// "Templates", the card dialog, over a run in process: how it opens (blank page, export
// modes, the selection box), what Ok and Cancel store, and the cards it makes through the
// host: documents with their pixels and layer written inside "Coloration" history steps,
// the replace question, names for later cards, failures that close the half-made card and
// the save to disk.
#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/CStRipSettings.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NPath.h"
#include "platform/host/doc/Document.h"
#include "plugins/colorations/ColorationsButtons.h"
#include "plugins/colorations/ColorationsPreview.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/dialogs/CardPagSetupDialog.h"
#include "plugins/colorations/dialogs/ColorationEnableChannelsDialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/utils.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace K = ColorationsKeys;

namespace {

using Dialog = CardPagSetupDialog;

// A card of 100 x 50 points: one picture cell, at index 0.
constexpr char kOneCell[] = "<TITLE STRING=\"Test card\" WIDTH=\"100\" HEIGHT=\"50\">\n"
                            "<FILTER TOP=\"5\" LEFT=\"5\" WIDTH=\"40\" HEIGHT=\"30\" INDEX=\"0\">\n";

// Writes and reads of the stored template path all go through this one composed key, so a test and
// the dialog address the same preference entry.
std::string CardPathKey()
{
    return ColorationsPrefs::Composite(K::kCardExportConfig, K::kCardPath);
}

// Fixture for a run over one open document, "design.psd", with three colorations: Verano at 0,
// Invierno at 1 and Otono at 2. The selections given to Run are these indices, and an automatic
// card name joins the document's title without its extension to the first selected name, so {1}
// gives "design_Invierno".
class CardDialog : public colorationstest::InProcess
{
protected:
    // Set in the constructor because the base's SetUp runs later and must already find it.
    CardDialog() { m_dialogs = true; }
    void SetUp() override
    {
        // A fatal assertion only leaves the function it stands in, so the wrapper is needed to
        // stop this SetUp as well when the base's one fails.
        ASSERT_NO_FATAL_FAILURE(InProcess::SetUp());
        ASSERT_TRUE(panetest::LoadResourceFile("ColorationsUI", COLORATIONS_XRC));
        m_dir = colorationstest::ConfigHome() + "/cards";
        // Emptied before use too, since a run that was aborted never reached TearDown and may have
        // left cards or folders behind.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_prefs = std::make_unique<CStPrefFileXML>(NPath(m_dir + "/Cv Rodovarerov.xprf"));
        ASSERT_NO_FATAL_FAILURE(MakeTargetDocument(tvrk::host::Document::kRGB, "design.psd", {"Grana"}));
        m_plugin->Run().documentTitle = "design.psd";
        for (const char* name : {"Verano", "Invierno", "Otono"}) {
            auto* coloration = new NColoration(0, nullptr);
            coloration->SetString("Name", NString(name, NString::kEncodingUTF8));
            m_plugin->Run().current.AddColoration(coloration, false);
        }
        // The pictures of the card render through the run's coloration chain, inside the
        // card layer's own transfer: the buffers come from the pixel service, as in the
        // plug-in.
        if (!CPSLayerProcs::GetRegistered())
            m_layerProcs = std::make_unique<CPSLayerProcs>(&m_controller);
        // Built last, once the colorations are in the list and a layer service is registered.
        // TearDown takes the preview away first, before the colorations it was built over.
        m_plugin->BuildPreview();
        m_template = m_dir + "/One.crd";
        std::ofstream(m_template) << kOneCell;
    }
    void TearDown() override
    {
        // The order mirrors SetUp backwards: the preview goes before the colorations, the
        // preference file before the folder that holds it, and the base, which has the host, comes
        // last. When another layer service was already registered, m_layerProcs is null and its
        // reset does nothing.
        m_plugin->Run().preview.reset();
        m_plugin->Run().current.ClearColorations();
        m_prefs.reset();
        m_layerProcs.reset();
        fs::remove_all(m_dir);
        InProcess::TearDown();
    }

    // Opens the dialog over the run with the selection; the steps run once it is open and
    // it is cancelled when they left it open. The dialog's result.
    int32_t Run(const std::vector<int32_t>& selection, std::function<void(wxDialog*, Dialog&)> steps)
    {
        panetest::ModalWatchdog watchdog;
        // Held in a member, so the dialog outlives this call and is replaced only by the next Run.
        // That is why the hooks installed below capture their helpers by value.
        m_dialog = std::make_unique<Dialog>();
        // The coloration passed here is the one at 0 whatever the selection is; the card's cell
        // and name follow the selection instead.
        PrepareCardDialog(*m_dialog, *m_plugin, m_plugin->Run().current.GetColorationAt(0), {65535, 0, 0},
                          selection);
        Dialog& dialog = *m_dialog;
        // Without a call to InstallMonitor the dialog keeps the monitor path it came with.
        if (!m_monitor.empty())
            dialog.monitorPath = m_monitor;
        if (m_probe) {
            // Every write is recorded, then done by the helper unless the probe refuses it.
            auto helper = dialog.host.writePixels;
            dialog.host.writePixels = [this, helper](const CardPixelWrite& write) {
                // Recorded before the refusal is decided, so a refused write counts as well. The
                // list grows over several outputs of one test, and a test that wants only the
                // latest has to clear it.
                m_writes.push_back(write);
                // A nonzero code from the probe is returned in place of the helper's result and
                // the helper is not called, so the host sees nothing of that write.
                const int32_t refused = m_refuse ? m_refuse(write) : 0;
                return refused != 0 ? refused : helper(write);
            };
            auto history = dialog.host.historyStep;
            dialog.host.historyStep = [this, history](const std::string& name,
                                                      const std::function<int32_t()>& step) {
                // Only the name is kept; the step itself still runs inside the host's own history
                // call, whose result goes back to the dialog unchanged.
                m_steps.push_back(name);
                return history(name, step);
            };
        }
        // Cleared for each run, so that true afterwards means this run's dialog opened and not an
        // earlier one.
        m_opened = false;
        // Has to be registered before Modal, which blocks until the dialog ends; the steps then
        // run from inside its event loop. The captured references hold because Modal returns
        // before this function does.
        panetest::WhenModal([&](wxDialog* d) {
            m_opened = true;
            // The steps may press Ok or Cancel themselves. The check after them keeps a dialog
            // that has already ended from being ended twice, and closes one that was left open
            // even when an assertion made the steps return early.
            steps(d, dialog);
            if (d->IsModal())
                sADMDialog.EndModal(d, Dialog::kCancel, 1);
        });
        // Ok gives 1, and the cancelling done above gives 2.
        return dialog.Modal(m_ref, nullptr, kCardDialogID, 10, 8, nullptr);
    }

    // Presses Make and lets the event loop run the output timer to its end.
    static void MakeAndWait(wxDialog* d, Dialog& dialog)
    {
        // The click only starts the output. The cards are made on later timer events, so results
        // are looked at after the wait and not straight after the click.
        panetest::Click(d, Dialog::kMake);
        // The wait is bounded: 3000 rounds of 2 ms sleep at least 6 seconds in total before it
        // gives up, and the expectation below then reports an output that is still pending.
        for (int k = 0; k < 3000 && dialog.IsOutputPending(); ++k) {
            // The steps are running inside a callback of the modal loop, so the timer's events are
            // delivered only if they are dispatched here.
            wxYield();
            wxMilliSleep(2);
        }
        EXPECT_FALSE(dialog.IsOutputPending()) << "the output ended";
    }

    // The host settings beside a scheme folder of the test's own: "Local settings" and
    // "Presvia settings" when the file is new (a CStRipSettings must live).
    void LoadHostSchemes()
    {
        fs::create_directories(m_dir + "/schemes/TvrkRipSettings");
        // A fatal check inside a helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
        // stop with it.
        ASSERT_EQ(CStRipSettings::LoadLocalHostSchemes(NString(m_dir + "/schemes/TvrkRipSettings")), 0);
    }
    // A RIP monitor program for the dialog to find, or none.
    void InstallMonitor(bool present)
    {
        // The path is set even when no program is wanted, so the dialog looks in the test's folder
        // and a monitor installed on the machine cannot change the result.
        m_monitor = m_dir + "/jovRipEngine/jovRipMonitor";
        // Removed first in both cases, so a loop can go from present to absent or back without
        // leftovers.
        fs::remove_all(m_dir + "/jovRipEngine");
        if (present) {
            fs::create_directories(m_dir + "/jovRipEngine");
            std::ofstream(m_monitor) << "#!/bin/sh\n";
        }
    }

    // Titles of the open documents in the host's order, printed with failed expectations to show
    // what was open.
    std::vector<std::string> Titles()
    {
        std::vector<std::string> titles;
        for (size_t i = 0; i < m_host.Host().DocumentCount(); ++i)
            titles.push_back(m_host.Host().DocumentAt(i)->doc->Title());
        return titles;
    }
    // The first open document with this title, or null when there is none. The host keeps
    // ownership, so the pointer must not be used once the document is closed.
    tvrk::host::HostDocument* Find(const std::string& title)
    {
        for (size_t i = 0; i < m_host.Host().DocumentCount(); ++i)
            if (m_host.Host().DocumentAt(i)->doc->Title() == title)
                return m_host.Host().DocumentAt(i);
        return nullptr;
    }

    // Declared before m_layerProcs, which is given its address: members are destroyed in reverse
    // order, so the controller outlives its user.
    CNewDataController m_controller;
    std::unique_ptr<CPSLayerProcs> m_layerProcs;
    std::string m_dir;
    std::string m_template;
    std::unique_ptr<CStPrefFileXML> m_prefs;
    std::unique_ptr<Dialog> m_dialog;
    bool m_opened = false;
    bool m_probe = true;
    std::string m_monitor;
    std::vector<CardPixelWrite> m_writes;
    std::vector<std::string> m_steps;
    // Empty unless a test sets it, and then every write passes. A nonzero return refuses the write
    // with that code.
    std::function<int32_t(const CardPixelWrite&)> m_refuse;
    panetest::MessageBoxAnswers m_boxes;
};

// The missing preference is the starting point here, unlike a stored path that does not load or a
// stored empty text, which other tests cover.
TEST_F(CardDialog, WithoutAStoredTemplateItOpensOnABlankA4PageThatMakesNothing)
{
    ColorationsPrefs::Remove(CardPathKey());
    Run({0}, [&](wxDialog* d, Dialog& dialog) {
        // 210 x 297 mm at the design's 72 pixels per inch.
        EXPECT_EQ(dialog.CardWidthPixels(), 595);
        // 297 / 25.4 x 72 is 841.9 and rounds up to 842, while the width, 210 / 25.4 x 72 = 595.3,
        // rounds down to 595.
        EXPECT_EQ(dialog.CardHeightPixels(), 842);
        // -1 is the mode of a card without any coloration in a cell, and Make stays off with it.
        EXPECT_EQ(dialog.GetCardMode(), -1);
        EXPECT_FALSE(panetest::ItemEnabled(d, Dialog::kExportMode));
        EXPECT_FALSE(panetest::ItemEnabled(d, Dialog::kMake));
        EXPECT_EQ(panetest::ItemText(d, Dialog::kCardName), "design_Verano");
    });
    // The expectations above run only inside an opened dialog; without this check a dialog that
    // never opened would pass.
    EXPECT_TRUE(m_opened);
}

TEST_F(CardDialog, TheStoredExportModeAndTheSelectionDecideThePopupAndTheBox)
{
    ColorationsPrefs::WriteText(CardPathKey(), m_template);
    struct Case
    {
        const char* what;
        const char* stored;
        std::vector<int32_t> selection;
        int32_t mode;
        bool boxOn, boxEnabled;
    };
    // One selected coloration leaves the selection box off and disabled, two turn it on and enable
    // it. The stored text is matched to a popup entry, and a text that matches none falls back to
    // entry 0.
    const Case cases[] = {
        {"print opens on the first entry", "Print", {1}, 0, false, false},
        {"save to disk", "SaveToDisk", {0}, 1, false, false},
        {"an unknown setting is the first entry", "No such setting", {0, 2}, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColorationsPrefs::WriteText(K::kExportMode, c.stored);
        Run(c.selection, [&](wxDialog* d, Dialog& dialog) {
            EXPECT_EQ(dialog.GetExportMode(), c.mode);
            const panetest::PopupEntries entries = panetest::ReadPopup(d, Dialog::kExportMode);
            // A lower bound, since RIP entries can follow the three fixed ones. A failure returns
            // from the steps only, and Run still closes the dialog.
            ASSERT_GE(entries.texts.size(), 3u);
            EXPECT_EQ(entries.texts[0], "Generar documento en Photoshop");
            EXPECT_TRUE(entries.enabled[0]);
            EXPECT_TRUE(entries.enabled[1]);
            EXPECT_FALSE(entries.enabled[2]) << "printing is never offered";
            EXPECT_EQ(entries.active, c.mode);
            EXPECT_TRUE(panetest::ItemEnabled(d, Dialog::kMake));
            EXPECT_EQ(panetest::ItemChecked(d, Dialog::kSelectedColorations), c.boxOn);
            EXPECT_EQ(panetest::ItemEnabled(d, Dialog::kSelectedColorations), c.boxEnabled);
            // The cell shows the first selected coloration, whose name the card takes.
            EXPECT_EQ(dialog.GetCardMode(), 3);
            // Searching backwards from position 0 can match only at the start, so this is a
            // "begins with" test.
            EXPECT_EQ(panetest::ItemText(d, Dialog::kProfileText).rfind("RGB-", 0), 0u);
        });
    }
}

TEST_F(CardDialog, OkStoresTheTemplateAndTheModeAndCancelStoresNothing)
{
    ColorationsPrefs::WriteText(CardPathKey(), m_template);
    ColorationsPrefs::WriteText(K::kExportMode, "Print");
    // Cancel after choosing the disk: nothing changes.
    Run({0}, [](wxDialog* d, Dialog&) {
        // The choice changes only the popup. It reaches the preferences through Ok, as the second
        // run shows with the same entry.
        panetest::ChooseEntry(d, Dialog::kExportMode, 1);
        panetest::Click(d, Dialog::kCancel);
    });
    EXPECT_EQ(ColorationsPrefs::ReadText(K::kExportMode), "Print");
    EXPECT_EQ(ColorationsPrefs::ReadText(CardPathKey()), m_template);
    const int32_t result = Run({0}, [](wxDialog* d, Dialog&) {
        panetest::ChooseEntry(d, Dialog::kExportMode, 1);
        panetest::Click(d, Dialog::kOk);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ColorationsPrefs::ReadText(K::kExportMode), "SaveToDisk");
    // A template that does not load opens the blank page.
    ColorationsPrefs::WriteText(CardPathKey(), m_dir + "/missing.crd");
    Run({0}, [](wxDialog* d, Dialog& dialog) {
        EXPECT_EQ(dialog.CardWidthPixels(), 595);
        // Ok is pressed over the blank page while a path that failed to load is still stored, to
        // show that a failed load does not wipe the user's setting.
        panetest::Click(d, Dialog::kOk);
    });
    EXPECT_EQ(ColorationsPrefs::ReadText(K::kExportMode), "SaveToDisk");
    EXPECT_EQ(ColorationsPrefs::ReadText(CardPathKey(), "none"), m_dir + "/missing.crd")
        << "the path read stays the template path";
}

TEST_F(CardDialog, MakeGeneratesADocumentWithThePixelsAndALayerInColorationSteps)
{
    ColorationsPrefs::WriteText(CardPathKey(), m_template);
    ColorationsPrefs::WriteText(K::kExportMode, "Generate");
    // Counted first because "design.psd" is already open, so the expected number is relative.
    const size_t before = m_host.Host().DocumentCount();
    Run({1}, [&](wxDialog* d, Dialog& dialog) {
        MakeAndWait(d, dialog);
        EXPECT_TRUE(panetest::ItemEnabled(d, Dialog::kMake)) << "usable again";
    });
    EXPECT_EQ(m_host.Host().DocumentCount(), before + 1) << ::testing::PrintToString(Titles());
    tvrk::host::HostDocument* card = Find("design_Invierno");
    ASSERT_NE(card, nullptr) << ::testing::PrintToString(Titles());
    EXPECT_EQ(card->doc->Width(), 100);
    EXPECT_EQ(card->doc->Height(), 50);
    EXPECT_EQ(card->doc->Layers().size(), 2u) << "the background and the envelopes' layer";
    // One card takes two writes in a fixed order, the pictures' pixels and then the envelopes'
    // layer, and each covers the whole 100 x 50 card.
    ASSERT_EQ(m_writes.size(), 2u);
    for (const CardPixelWrite& write : m_writes) {
        EXPECT_EQ(write.mask, 0x01FFFFFFFFFFFFFFull);
        EXPECT_EQ(write.bounds.right, 100);
        EXPECT_EQ(write.bounds.bottom, 50);
    }
    EXPECT_FALSE(m_writes[0].layer) << "the pictures' pass fills the document";
    EXPECT_TRUE(m_writes[1].layer) << "the envelopes' pass carries the mask as transparency too";
    // Each write has a history step of its own, hence two names for a single card.
    EXPECT_EQ(m_steps, (std::vector<std::string>{"Coloration", "Coloration"}));
    EXPECT_TRUE(m_boxes.messages.empty()) << ::testing::PrintToString(m_boxes.messages);
}

TEST_F(CardDialog, DecliningToReplaceEndsSilentlyAndTypedNamesCountOn)
{
    ColorationsPrefs::WriteText(CardPathKey(), m_template);
    ColorationsPrefs::WriteText(K::kExportMode, "Generate");
    // The template has one cell and two colorations are selected, so one press of Make produces
    // two cards, and the second needs a name of its own.
    Run({0, 2}, [&](wxDialog* d, Dialog& dialog) {
        panetest::Type(d, Dialog::kCardName, "Muestra");
        EXPECT_FALSE(dialog.IsAutomaticName());
        MakeAndWait(d, dialog);
        // A typed name is used as it stands for the first card and gets a counter from the second
        // on: "Muestra", then "Muestra-2".
        EXPECT_EQ(dialog.GetMadeNames(), (std::vector<std::string>{"Muestra", "Muestra-2"}));
        // Again: the first card's document is open, and the question is declined.
        m_boxes.answer = wxID_NO;
        // Drops the writes of the first output, so that an empty list afterwards proves the second
        // one wrote nothing.
        m_writes.clear();
        MakeAndWait(d, dialog);
        EXPECT_TRUE(m_writes.empty()) << "nothing was made";
        EXPECT_TRUE(panetest::ItemEnabled(d, Dialog::kMake));
        EXPECT_TRUE(panetest::ItemEnabled(d, Dialog::kOk));
    });
    EXPECT_NE(Find("Muestra"), nullptr);
    EXPECT_NE(Find("Muestra-2"), nullptr);
    // Both names are taken by open documents, yet only one question comes: declining it ends the
    // whole output and not just that card. The first Make had nothing to replace and asked
    // nothing.
    ASSERT_EQ(m_boxes.messages.size(), 1u) << "the question only";
    EXPECT_NE(m_boxes.messages[0].find("reemplazarlo"), std::string::npos);
}

TEST_F(CardDialog, AFailedWriteClosesTheHalfMadeCardAndSaysSo)
{
    ColorationsPrefs::WriteText(CardPathKey(), m_template);
    ColorationsPrefs::WriteText(K::kExportMode, "Generate");
    struct Case
    {
        const char* what;
        bool layer;
        const char* message;
    };
    const Case cases[] = {
        {"the pixels", false, "archivo de colorido"},
        {"the layer", true, "cartas de color"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The answers object collects messages over the whole test, so each case starts from none
        // to be able to count exactly one.
        m_boxes.messages.clear();
        const size_t before = m_host.Host().DocumentCount();
        // The first case refuses the pixel write, so the card fails before its layer. The second
        // lets the pixels through and refuses the layer, so it fails on a card that already has
        // its picture. The code -50 must turn up in the message.
        m_refuse = [&](const CardPixelWrite& write) { return write.layer == c.layer ? -50 : 0; };
        Run({0}, [&](wxDialog* d, Dialog& dialog) { MakeAndWait(d, dialog); });
        // The document made for the card must be gone again, leaving as many open as before.
        EXPECT_EQ(m_host.Host().DocumentCount(), before) << ::testing::PrintToString(Titles());
        ASSERT_EQ(m_boxes.messages.size(), 1u) << ::testing::PrintToString(m_boxes.messages);
        EXPECT_NE(m_boxes.messages[0].find(c.message), std::string::npos) << m_boxes.messages[0];
        EXPECT_NE(m_boxes.messages[0].find("-50"), std::string::npos) << m_boxes.messages[0];
    }
}

TEST_F(CardDialog, SaveToDiskWritesTheCardIntoTheChosenFolderAndClosesIt)
{
    ColorationsPrefs::WriteText(CardPathKey(), m_template);
    ColorationsPrefs::WriteText(K::kExportMode, "SaveToDisk");
    const std::string folder = m_dir + "/out";
    fs::create_directories(folder);
    const size_t before = m_host.Host().DocumentCount();
    Run({2}, [&](wxDialog* d, Dialog& dialog) {
        // Stands in for the folder question, which would otherwise wait for a user: it fills in
        // the folder and returns 0 for a choice made. It is set before Make is pressed, as the
        // output asks for it.
        dialog.host.browseFolder = [&](std::string& chosen) -> int16_t {
            chosen = folder;
            return 0;
        };
        MakeAndWait(d, dialog);
    });
    EXPECT_EQ(m_host.Host().DocumentCount(), before) << "the saved card is closed";
    EXPECT_TRUE(fs::is_regular_file(folder + "/design_Otono.psd"));
    // The chosen folder is also remembered in the preferences.
    EXPECT_EQ(ColorationsPrefs::ReadText(K::kColorationFolderPath), folder);
    tvrk::host::Host& host = m_host.Host();
    // Reading the file back through the host shows that its size and both layers reached the disk.
    // It is closed again at the end so the test leaves no extra document open.
    const int32_t id = host.OpenDocument(folder + "/design_Otono.psd");
    ASSERT_NE(host.FindDocument(id), nullptr);
    EXPECT_EQ(host.FindDocument(id)->doc->Width(), 100);
    EXPECT_EQ(host.FindDocument(id)->doc->Layers().size(), 2u);
    host.CloseDocument(id);
}

// The format follows the card's size against the largest side of the ordinary format,
// made small here so that the 100 x 50 card stands for a 40000 x 1000 one (a side above:
// the large format) and for a 30000 x 30000 one (both sides at the limit: the ordinary).
TEST_F(CardDialog, ASavedCardAboveTheLargestSideTakesTheLargeFormat)
{
    ColorationsPrefs::WriteText(CardPathKey(), m_template);
    ColorationsPrefs::WriteText(K::kExportMode, "SaveToDisk");
    struct Case
    {
        int64_t largestSide;
        const char* file;
        int version; // the header's format version: 1 ordinary, 2 large
    };
    // The card's larger side is 100. With a limit of 99 it is above, which gives the .psb name and
    // version 2; with a limit of 100 it is equal, not above, and stays .psd with version 1.
    const Case cases[] = {{99, "design_Otono.psb", 2}, {100, "design_Otono.psd", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string folder = m_dir + "/out";
        // Emptied for each case, because the listing below is compared as a whole and the other
        // case's file would break it.
        fs::remove_all(folder);
        fs::create_directories(folder);
        Run({2}, [&](wxDialog* d, Dialog& dialog) {
            dialog.largestSide = c.largestSide;
            dialog.host.browseFolder = [&](std::string& chosen) -> int16_t {
                chosen = folder;
                return 0;
            };
            MakeAndWait(d, dialog);
        });
        std::vector<std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            files.push_back(entry.path().filename().string());
        // Comparing the complete listing also rules out a second file or a temporary one left
        // beside the card.
        ASSERT_EQ(files, std::vector<std::string>{c.file});
        std::ifstream in(folder + "/" + c.file, std::ios::binary);
        char header[6] = {};
        in.read(header, sizeof header);
        EXPECT_EQ(std::string(header, 4), "8BPS");
        // The version is two bytes, high byte first: 0 and 2 give (0 << 8) | 2 = 2. The casts keep
        // a char above 127 from turning negative before it is combined.
        EXPECT_EQ((static_cast<unsigned char>(header[4]) << 8) | static_cast<unsigned char>(header[5]),
                  c.version);
        tvrk::host::Host& host = m_host.Host();
        const int32_t id = host.OpenDocument(folder + "/" + c.file);
        ASSERT_NE(host.FindDocument(id), nullptr);
        EXPECT_EQ(host.FindDocument(id)->doc->Width(), 100);
        host.CloseDocument(id);
    }
}

TEST_F(CardDialog, TheRipSettingsAreOfferedWithTheMonitorAndOkStoresTheChosenOnesName)
{
    ColorationsPrefs::WriteText(CardPathKey(), m_template);
    ColorationsPrefs::WriteText(K::kExportMode, "Presvia settings");
    CStRipSettings schemes;
    ASSERT_NO_FATAL_FAILURE(LoadHostSchemes());
    struct Case
    {
        const char* what;
        bool monitor;
        size_t entries;
    };
    // The order matters: the first case is cancelled and must leave "Presvia settings" stored,
    // since the second expects to open on it. Without the monitor only the three fixed entries
    // exist; with it the two settings stand at 4 and 5, making six.
    const Case cases[] = {{"no monitor program", false, 3}, {"with the monitor program", true, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallMonitor(c.monitor);
        const int32_t result = Run({0}, [&](wxDialog* d, Dialog& dialog) {
            const panetest::PopupEntries entries = panetest::ReadPopup(d, Dialog::kExportMode);
            ASSERT_EQ(entries.texts.size(), c.entries) << ::testing::PrintToString(entries.texts);
            EXPECT_EQ(dialog.HasRipEntries(), c.monitor);
            if (!c.monitor) {
                EXPECT_EQ(dialog.GetExportMode(), 0) << "a setting not offered is the first entry";
                // The dialog is left open here, so Run cancels it and the result is 2 rather than
                // 1.
                return;
            }
            EXPECT_EQ(entries.texts[4], "jovRipMonitor - Generar documento de fondo");
            EXPECT_EQ(entries.texts[5], "jovRipMonitor - Generar documento en Presvia");
            EXPECT_EQ(dialog.GetExportMode(), 5) << "the stored setting's entry";
            panetest::ChooseEntry(d, Dialog::kExportMode, 4);
            panetest::Click(d, Dialog::kOk);
        });
        EXPECT_EQ(result, c.monitor ? 1 : 2);
    }
    // What is stored is the setting's own name and not the popup's text: entry 4 reads
    // "jovRipMonitor - Generar documento de fondo" but is saved as "Local settings".
    EXPECT_EQ(ColorationsPrefs::ReadText(K::kExportMode), "Local settings");
}

TEST_F(CardDialog, AMultichannelCardGoesOnlyToARipSetting)
{
    ColorationsPrefs::WriteText(CardPathKey(), m_template);
    ColorationsPrefs::WriteText(K::kExportMode, "Generate");
    CStRipSettings schemes;
    ASSERT_NO_FATAL_FAILURE(LoadHostSchemes());
    // The first coloration prints through a named ink scheme: the card is multichannel.
    m_plugin->Run().current.GetColorationAt(0)->GetInkSetting().SetString(
        "Name", NString("Generic RGB Inkset", NString::kEncodingUTF8));
    // A multichannel card disables the three fixed entries in both cases. Without RIP settings
    // nothing remains to choose, so the popup and Make are off as well.
    for (const bool monitor : {false, true}) {
        SCOPED_TRACE(monitor ? "with RIP settings" : "without RIP settings");
        InstallMonitor(monitor);
        Run({0}, [&](wxDialog* d, Dialog& dialog) {
            EXPECT_EQ(dialog.GetCardMode(), 7);
            EXPECT_EQ(panetest::ItemEnabled(d, Dialog::kExportMode), monitor);
            EXPECT_EQ(panetest::ItemEnabled(d, Dialog::kMake), monitor);
            const panetest::PopupEntries entries = panetest::ReadPopup(d, Dialog::kExportMode);
            for (size_t k = 0; k < 3; ++k)
                EXPECT_FALSE(entries.enabled[k]) << "entry " << k;
            if (monitor) {
                // "Generate" is stored but cannot be used for this card, so the choice moves on to
                // the first entry that can.
                EXPECT_EQ(dialog.GetExportMode(), 4) << "the first RIP setting";
                EXPECT_EQ(entries.active, 4);
            }
        });
    }
}

TEST_F(CardDialog, WithoutAnOpenDocumentTheDialogDoesNotOpen)
{
    tvrk::host::Host& host = m_host.Host();
    // Closing shortens the list, so the document at 0 is taken each time until none is left.
    while (host.DocumentCount() > 0)
        host.CloseDocument(host.DocumentAt(0)->doc->Id());
    // The source document is looked up before the dialog is made: the host's code comes
    // back and nothing opens (a dialog that opened would wait for the watchdog).
    panetest::ModalWatchdog watchdog;
    // Made directly instead of through Run, because the test looks at the dialog object itself
    // after Modal has returned without opening.
    Dialog dialog;
    PrepareCardDialog(dialog, *m_plugin, nullptr, {65535, 65535, 65535}, {0});
    const int32_t result = dialog.Modal(m_ref, nullptr, kCardDialogID, 10, 8, nullptr);
    EXPECT_EQ(dialog.GetDialog(), nullptr);
    // Neither 0 nor 1, so the host's failure code cannot be mistaken for the result of Ok.
    EXPECT_NE(result, 0);
    EXPECT_NE(result, 1);
    // Ok with no template removes the stored path.
    ASSERT_NO_FATAL_FAILURE(MakeTargetDocument(tvrk::host::Document::kRGB, "design.psd", {}));
    // An empty text is still a stored entry, so the key exists before Ok. Afterwards FindText must
    // find no entry at all, which ReadText alone would not tell apart.
    ColorationsPrefs::WriteText(CardPathKey(), "");
    Run({0}, [](wxDialog* d, Dialog&) { panetest::Click(d, Dialog::kOk); });
    EXPECT_TRUE(m_opened);
    EXPECT_FALSE(ColorationsPrefs::FindText(CardPathKey()).has_value());
}

TEST_F(CardDialog, ASelectedElementTakesTheColorationChosenInThePopup)
{
    ColorationsPrefs::WriteText(CardPathKey(), m_template);
    Run({0}, [&](wxDialog* d, Dialog& dialog) {
        ASSERT_EQ(dialog.GetPlaces().size(), 1u);
        // The cell belongs to the dialog, and the test only looks at it while the dialog is open.
        CLayoutElement* cell = dialog.GetPlaces()[0].front();
        EXPECT_FALSE(panetest::ItemEnabled(d, Dialog::kElementColoration)) << "nothing selected yet";
        EXPECT_FALSE(panetest::ItemEnabled(d, Dialog::kChannels));
        // The selector tells the dialog of the cell under a click.
        dialog.ListenToMessage(kCardSelectElement, cell);
        EXPECT_EQ(panetest::ReadPopup(d, Dialog::kElementColoration).active, 2) << "its coloration, 0";
        EXPECT_TRUE(panetest::ItemEnabled(d, Dialog::kElementColoration));
        EXPECT_TRUE(panetest::ItemEnabled(d, Dialog::kChannels));
        // A coloration's entry is its index plus 2, and entry 0 means none. Entry 4 is therefore
        // coloration 2, Otono, and the entry 2 seen above was coloration 0.
        panetest::ChooseEntry(d, Dialog::kElementColoration, 4);
        EXPECT_EQ(cell->GetDataIndex(), 2);
        EXPECT_EQ(dialog.GetCardName(), "design_Otono") << "the automatic name follows";
        // "Channels..." opens the channel enabling dialog on the cell's coloration.
        const NColoration* shown = nullptr;
        // Registered before the click, because "Channels..." runs a modal loop of its own and the
        // click returns only after that ends. If some other dialog came up, shown would stay null
        // and the comparison below would fail.
        panetest::WhenModal([&](wxDialog* channels) {
            if (auto* object = panetest::DialogObject<ColorationEnableChannelsDialog>(channels))
                shown = object->Listed();
            sADMDialog.EndModal(channels, ColorationEnableChannelsDialog::kCancel, 1);
        });
        panetest::Click(d, Dialog::kChannels);
        EXPECT_EQ(shown, m_plugin->Run().current.GetColorationAt(2));
        EXPECT_TRUE(d->IsModal()) << "the card dialog stays open";
        panetest::ChooseEntry(d, Dialog::kElementColoration, 0);
        EXPECT_EQ(cell->GetDataIndex(), -1);
        EXPECT_FALSE(panetest::ItemEnabled(d, Dialog::kChannels)) << "no coloration, no channels";
        // The card's only cell is now empty, so the mode drops back to -1 and Make goes off with
        // it.
        EXPECT_EQ(dialog.GetCardMode(), -1);
        EXPECT_FALSE(panetest::ItemEnabled(d, Dialog::kMake));
        // Deselecting clears the popup as well as disabling it.
        dialog.ListenToMessage(kCardNoElement, nullptr);
        EXPECT_FALSE(panetest::ItemEnabled(d, Dialog::kElementColoration));
        EXPECT_EQ(panetest::ReadPopup(d, Dialog::kElementColoration).active, 0);
    });
}

TEST_F(CardDialog, SelectedColorationsRefillsThePlacesFromTheFirstSelected)
{
    ColorationsPrefs::WriteText(CardPathKey(), m_template);
    // The selection's own order counts, not the list's: {2, 1} puts coloration 2 into the single
    // cell and leaves position 1 of the selection, coloration 1, as the next to place.
    Run({2, 1}, [&](wxDialog* d, Dialog& dialog) {
        ASSERT_TRUE(panetest::ItemChecked(d, Dialog::kSelectedColorations));
        CLayoutElement* cell = dialog.GetPlaces()[0].front();
        EXPECT_EQ(cell->GetDataIndex(), 2);
        EXPECT_EQ(dialog.GetNextToPlace(), 1u) << "the next run starts at the second selected";
        // Off: the cell can be given another coloration by hand.
        panetest::ToggleCheck(d, Dialog::kSelectedColorations);
        EXPECT_TRUE(panetest::ItemEnabled(d, Dialog::kElementColoration));
        dialog.ListenToMessage(kCardSelectElement, cell);
        panetest::ChooseEntry(d, Dialog::kElementColoration, 2);
        EXPECT_EQ(cell->GetDataIndex(), 0);
        // On again: the places start over from the first selected coloration.
        panetest::ToggleCheck(d, Dialog::kSelectedColorations);
        EXPECT_FALSE(panetest::ItemEnabled(d, Dialog::kElementColoration));
        EXPECT_EQ(cell->GetDataIndex(), 2);
        // The count starts over instead of carrying on: from the earlier position the cell would
        // have received coloration 1.
        EXPECT_EQ(dialog.GetNextToPlace(), 1u);
    });
}

} // namespace
