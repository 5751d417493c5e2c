// The preferences: defaults of absent keys, the default-filter popup, and the dialog run
// modally in process.
#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "platform/host/toolkit/HostToolkit.h"
#include "plugins/kalidor/KalidorAutoPreferencesDialog.h"
#include "plugins/kalidor/KalidorPreferences.h"
#include "plugins/kalidor/tests/KalidorTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/control.h>
#include <wx/dialog.h>

#include <filesystem>
#include <functional>

namespace {

using namespace kalidor_prefs;

// Checks how stored filter kinds map to popup entries, what the getters answer before and after
// values are stored, and what the real dialog shows and writes back. The getters name no file, so
// a test that reads preferences first constructs a CStPrefFileXML on a freshly deleted path and
// keeps it alive. The dialog tests hand a step to Run, which opens the dialog modally, lets the
// step operate its items and returns the button that closed it.
TEST(KalidorPreferences, FilterPopupIndex)
{
    // Stored kind -> popup entry; kinds the popup has no entry for show "none".
    const std::pair<int32_t, int32_t> cases[] = {{-1, 0}, {5, 0},   {9, 0},  {10, 0}, {11, 2},
                                                 {15, 6}, {19, 10}, {20, 0}, {300, 0}};
    // For the kinds that have an entry, the entry is the kind minus 9: 11 gives 2, 15 gives 6, 19
    // gives 10. Kind 10 would give 1 by that rule but must give 0.
    for (const auto& [kind, index] : cases)
        EXPECT_EQ(FilterPopupIndex(kind), index) << kind;
    // The way back is no inverse for kinds without an entry: 5 shows as entry 0, yet entry 0 gives
    // 9.
    EXPECT_EQ(FilterKindOfPopupIndex(0), kFilterNone) << "choosing none stores 9";
    EXPECT_EQ(FilterKindOfPopupIndex(10), 19);
}

TEST(KalidorPreferences, DefaultsOfAbsentKeysAndStoredValues)
{
    const std::string path = kalidortest::ConfigHome() + "/prefs-test.xprf";
    // Values left by an earlier run would hide the defaults. A file that does not exist is no
    // error here.
    std::filesystem::remove(path);
    CStPrefFileXML file{NPath(path)};
    EXPECT_EQ(GetDefaultFilter(), 11);
    EXPECT_FALSE(GetDrawTileEnable());
    EXPECT_EQ(GetDropperSize(), 1);
    EXPECT_EQ(GetProductionCurvePath(), "");
    EXPECT_EQ(GetOriginalPreviewMode(), 0);
    EXPECT_EQ(GetSeparationPreviewMode(), 4);
    EXPECT_EQ(GetPickerType(), 0);
    // Each value differs from the default checked above (9 against 11, true against false, a path
    // against the empty text), so a getter that ignored the file would fail.
    PrefSetULong(kDefaultFilter, 9);
    PrefSetBoolean(kDrawTileEnable, 1);
    PrefSetText(kProductionCurvePath, "/curves/press.amp");
    EXPECT_EQ(GetDefaultFilter(), 9);
    EXPECT_TRUE(GetDrawTileEnable());
    EXPECT_EQ(GetProductionCurvePath(), "/curves/press.amp");
}

// ---- the dialog, run modally in process ------------------------------------------------

int32_t Selected(wxDialog* dialog, int32_t id)
{
    // An item without a list and a list without an active entry both give -1, which no expected
    // entry equals.
    jovADMList* list = sADMItem.GetList(sADMDialog.GetItem(dialog, id));
    jovADMEntry* active = list ? jovADMListSuite().GetActiveEntry(list) : nullptr;
    return active ? jovADMEntrySuite().GetIndex(active) : -1;
}

class PreferencesDialog : public kalidortest::InProcess
{
protected:
    void SetUp() override
    {
        // Leaves this SetUp at once if the base fails, so that nothing below runs on a half-made
        // process.
        ASSERT_NO_FATAL_FAILURE(InProcess::SetUp());
        // The host's hook would cancel every modal dialog at once: these are run by the test.
        tvrk::host::HostToolkit::Stop();
        const std::string path = kalidortest::ConfigHome() + "/dialog-test.xprf";
        std::filesystem::remove(path);
        m_file = std::make_unique<CStPrefFileXML>(NPath(path));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the file goes while what the base set up still stands.
        m_file.reset();
        InProcess::TearDown();
    }

    // Runs the dialog with the step; its answer.
    int32_t Run(std::function<void(wxDialog*)> step)
    {
        // The step is handed over before Modal, which returns once the dialog has ended. Each step
        // therefore has to finish by clicking OK or Cancel.
        panetest::WhenModal(std::move(step));
        KalidorAutoPreferencesDialog dialog;
        return dialog.Modal(m_ref, nullptr, KalidorAutoPreferencesDialog::kDialogID, 0, 0, nullptr);
    }

    std::unique_ptr<CStPrefFileXML> m_file;
};

TEST_F(PreferencesDialog, StoredFilterSelectsItsEntryAndOkStoresTheChoice)
{
    // Stored kind -> the entry the popup opens on.
    const std::pair<int32_t, int32_t> cases[] = {{5, 0}, {10, 0}, {11, 2}, {19, 10}, {20, 0}};
    for (const auto& [kind, index] : cases) {
        PrefSetULong(kDefaultFilter, uint32_t(kind));
        // Starts at a value no case expects, so a step that did not run fails the comparison
        // below.
        int32_t shown = -1;
        EXPECT_EQ(Run([&](wxDialog* d) {
                      shown = Selected(d, KalidorAutoPreferencesDialog::kFilterPopup);
                      panetest::Click(d, KalidorAutoPreferencesDialog::kCancel);
                  }),
                  KalidorAutoPreferencesDialog::kCancel);
        EXPECT_EQ(shown, index) << kind;
        // Kind 5 is shown as entry 0 but has to remain 5, not turn into the 9 that entry 0 stands
        // for.
        EXPECT_EQ(GetDefaultFilter(), kind) << "Cancel stores nothing";
    }

    // Choosing "Ninguno" and the host's picker, then OK.
    PrefSetULong(kDefaultFilter, 15);
    PrefSetText(kProductionCurvePath, "/curves/press.amp");
    EXPECT_EQ(Run([&](wxDialog* d) {
                  // Selecting the entry and sending wxEVT_COMBOBOX are separate steps; together
                  // they stand for a user's choice.
                  SelectPopupEntry(sADMDialog.GetItem(d, KalidorAutoPreferencesDialog::kFilterPopup), 0);
                  panetest::Click(d, KalidorAutoPreferencesDialog::kFilterPopup, wxEVT_COMBOBOX);
                  SelectPopupEntry(sADMDialog.GetItem(d, KalidorAutoPreferencesDialog::kPickerPopup), 1);
                  panetest::Click(d, KalidorAutoPreferencesDialog::kPickerPopup, wxEVT_COMBOBOX);
                  panetest::Click(d, KalidorAutoPreferencesDialog::kOK);
              }),
              KalidorAutoPreferencesDialog::kOK);
    EXPECT_EQ(GetDefaultFilter(), kFilterNone);
    EXPECT_EQ(GetPickerType(), 1);
    // The path was not touched in the dialog, so OK must leave it as it was.
    EXPECT_EQ(GetProductionCurvePath(), "/curves/press.amp");
}

TEST_F(PreferencesDialog, LongCurvePathShownShortenedAndStoredWhole)
{
    // 1 + 300 + 10 = 311 characters, well under the 1024 passed when the text is read, so any
    // shortening seen is the dialog's own.
    const std::string path = "/" + std::string(300, 'c') + "/press.amp";
    PrefSetText(kProductionCurvePath, path.c_str());
    std::string shown;
    EXPECT_EQ(Run([&](wxDialog* d) {
                  shown =
                      GetItemTextUTF8(sADMDialog.GetItem(d, KalidorAutoPreferencesDialog::kCurvePath), 1024);
                  panetest::Click(d, KalidorAutoPreferencesDialog::kOK);
              }),
              KalidorAutoPreferencesDialog::kOK);
    EXPECT_NE(shown.find("..."), std::string::npos) << shown;
    EXPECT_LT(shown.size(), path.size());
    // OK has to keep the stored path and not write the shortened text over it.
    EXPECT_EQ(GetProductionCurvePath(), path);
}

} // namespace
