// The coloration options dialog modal on the plug-in's resource: the values it shows and
// stores, the controls a coloration or a locked setting keeps disabled, the "Setups" popup
// with new saved settings, Cancel putting the coloration back as it was, and the two locks:
// the edit lock with "All the colorations" and the settings lock of the padlock, which
// leaves only a digest in the preferences file.
#include "plugins/colorations/dialogs/ColorationOptionsDialog.h"

#include "framework/cms/CProfileInfo.h"
#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/CStProfileList.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/color/NProofing.h"
#include "libs/utilities/NXML.h"
#include "platform/cmm/jovCMM.h"
#include "platform/cmm/tests/TestFolders.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/core/NColorationSettings.h"
#include "plugins/colorations/core/NColorationSettingsFolder.h"
#include "plugins/colorations/dialogs/ColorLibraryAssingProfileDialog.h"
#include "plugins/colorations/dialogs/ColorLibraryConvertToProfileDialog.h"
#include "plugins/colorations/dialogs/ColorLibraryLockDialog.h"
#include "plugins/colorations/dialogs/ColorLibraryUnlockDialog.h"
#include "plugins/colorations/dialogs/ColorationNewSettingsDialog.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace panetest;

namespace {

using D = ColorationOptionsDialog;

// The saved XML stands for the whole state of a coloration: two equal texts mean that nothing that
// gets written has changed.
std::string XmlOf(const NColoration& coloration)
{
    std::ostringstream text;
    coloration.GetXML().SaveStream(text, 0);
    return text.str();
}

// The coloration's XML without its proofer record, and that record's values as they read:
// a record emptied again is written with its defaults, so its element is compared by what
// its values read.
std::string XmlWithoutProofing(const NColoration& coloration)
{
    std::string text = XmlOf(coloration);
    // The record is taken as an element that closes itself, so the first "/>" after its start ends
    // it. With the start at 10 and "/>" at 40, 40 + 2 - 10 = 32 characters go, the two of "/>"
    // included.
    const size_t start = text.find("<ProofingInfo");
    if (start != std::string::npos)
        text.erase(start, text.find("/>", start) + 2 - start);
    return text;
}

std::string ProofingValues(NColoration& coloration)
{
    // The four flags are printed without separators, followed by the three texts. A text that
    // cannot be read shows as "-", so a missing key differs from an empty one.
    NProofing& p = coloration.GetProofing();
    std::ostringstream text;
    NString profile, intent, blackPoint;
    text << p.IsActive() << int(p.GetWhitePaper()) << int(p.GetBlackInk()) << p.GetShowGamut() << " "
         << (p.GetString("ProfileName", profile) ? profile.GetStdString(NString::kEncodingUTF8) : "-") << " "
         << (p.GetString("Intent", intent) ? intent.GetStdString(NString::kEncodingUTF8) : "-") << " "
         << (p.GetString("BlackPoint", blackPoint) ? blackPoint.GetStdString(NString::kEncodingUTF8) : "-");
    return text.str();
}

std::string Value(const NColorBaseXML& record, const char* key)
{
    NString text;
    return record.GetString(key, text) ? text.GetStdString(NString::kEncodingUTF8) : std::string("<none>");
}

// A profile name from a document becomes one plain file name inside the profiles folder.
TEST(ColorationOptionsProfileFile, NamesAreMadeSafeFileNames)
{
    // The limit checked below is 200 bytes: 196 for the name and 4 for ".icc". For the euro signs
    // 65 * 3 = 195 bytes fit, and a 66th would need 198, so the cut falls back to a whole
    // character.
    const std::string longName(300, 'a');
    std::string euros, cutEuros; // three bytes each: 196 bytes would end inside the 66th
    for (int i = 0; i < 70; ++i)
        euros += "\xE2\x82\xAC";
    cutEuros = euros.substr(0, 65 * 3);
    // Separators of both kinds go first and leading dots after them: "../../etc/passwd" leaves
    // "....etcpasswd" and then "etcpasswd". The extension is recognised without case and not added
    // twice. A name with nothing left gives an empty result, without ".icc". The "a\0b" row passes
    // its length, since a plain literal would end at the zero byte.
    const struct
    {
        std::string name, file;
    } cases[] = {
        {"Coated FOGRA39", "Coated FOGRA39.icc"},
        {"sRGB.icm", "sRGB.icm"},
        {"Press.ICC", "Press.ICC"},
        {"../../etc/passwd", "etcpasswd.icc"},
        {"..\\..\\win", "win.icc"},
        {std::string("a\0b", 3), "ab.icc"},
        {"...hidden", "hidden.icc"},
        {"..", ""},
        {"/", ""},
        {"", ""},
        {longName, std::string(196, 'a') + ".icc"},
        {longName + ".icc", std::string(196, 'a') + ".icc"},
        {euros, cutEuros + ".icc"},
    };
    for (const auto& c : cases) {
        const std::string made = SafeProfileFileName(c.name);
        EXPECT_EQ(made, c.file) << c.name;
        EXPECT_LE(made.size(), 200u);
        EXPECT_EQ(made.find('/'), std::string::npos);
    }
}

// Gives each test a set with one coloration on "Methods", a settings folder of its own on disk and
// a preferences scope. Run opens the dialog on them and drives it from a step function; Answer
// prepares the reply to a dialog opened from inside that step.
class ColorationOptions : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("colorations", COLORATIONS_XRC));
        // The folder carries the test's name, so saved settings of one test do not turn up in the
        // popup of another. It is emptied first because files left by an earlier run would be
        // offered too and shift the popup indexes the tests use.
        folderPath = ProcessFolder("coloration-options") /
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folderPath);
        std::filesystem::create_directories(folderPath);
        folder = std::make_unique<NColorationSettingsFolder>(
            NPath(folderPath.string().c_str()), NPath((folderPath / "default.xml").string().c_str()),
            nullptr);
        set.SetCString("UseCompositeChannels", "Y");
        coloration = new NColoration(0, &set);
        coloration->SetCString("Name", "Autumn");
        coloration->SetCString("SimulationType", "Methods");
        // Densities are kept on a scale where 255 is 100 %: 128 is 50.2 %, shown as 50, and a
        // MaxInk of 255 is 100 %.
        coloration->SetInt("SupportDensity", 128);
        coloration->SetInt("MaxInk", 255);
        set.AddColoration(coloration, false);
    }
    void TearDown() override
    {
        // The settings lock is reached through static calls and is not a member of the fixture, so
        // a test that has locked it opens it again here.
        ColorationsPrefs::UnlockSettings();
        DialogTest::TearDown();
    }
    // Fills the dialog's inputs, opens it modally and returns its result: 1 after Ok, 2 after
    // Cancel. Modal does not return until the dialog closes, so the step has to be registered
    // before it and must itself end with a click that closes the dialog.
    int32_t Run(D& dialog, std::function<void(wxDialog*)> step)
    {
        dialog.colorations = &set;
        dialog.coloration = coloration;
        dialog.settingsFolder = folder.get();
        dialog.documentColorMode = 0x52474243; // 'RGBC'
        dialog.changeMessage = 17320;
        // Only the message number is recorded, which is enough to count announcements. The lambda
        // holds the fixture's address, so a dialog must not outlive the test body that declares
        // it.
        dialog.announce = [this](int32_t message, NColoration*) { announced.push_back(message); };
        WhenModal(std::move(step));
        return dialog.Modal(TestPlugin(), nullptr, kColorationOptionsDialogID, 0, 0, nullptr);
    }
    // The next modal dialog (lock, unlock, new setting) gets the text typed in item 3
    // (and 4 when given) and Ok, or Cancel when text is null.
    static void Answer(const char* text, const char* confirmation = nullptr)
    {
        // Call this before the click that opens the dialog, because that click returns only once
        // the dialog is closed. The pointers are captured by value since Answer has returned by
        // then; the texts they point to must still exist, as string literals do.
        WhenModal([=](wxDialog* d) {
            if (!text) {
                Click(d, 2);
                return;
            }
            sADMItem.SetText(sADMDialog.GetItem(d, 3), text);
            // Item 4 is written only when a confirmation is given, so the same helper serves
            // dialogs that ask for one text and those that ask for it twice.
            if (confirmation)
                sADMItem.SetText(sADMDialog.GetItem(d, 4), confirmation);
            Click(d, 1);
        });
    }
    // A null lock or password leaves the key out, while "" writes an empty one; the unlocking test
    // needs both. The pointer returned is the one to pass to RemoveColoration later.
    NColoration* Add(const char* name, const char* lock, const char* password)
    {
        auto* other = new NColoration(0, &set);
        other->SetCString("Name", name);
        if (lock)
            other->SetCString("LockEdit", lock);
        if (password)
            other->SetCString("Password", password);
        set.AddColoration(other, false);
        return other;
    }

    // Declared first, so the preferences scope is in place before the other members are built and
    // is left only after they are destroyed.
    PrefsScope prefs{"coloration-options"};
    CStProfileList lists{false};
    std::filesystem::path folderPath;
    std::unique_ptr<NColorationSettingsFolder> folder;
    NColorations set;
    NColoration* coloration = nullptr;
    // Collects over all dialogs of a test, so a test that counts the messages of one action clears
    // it just before.
    std::vector<int32_t> announced;
};

TEST_F(ColorationOptions, PercentagesAreShownAndStoredAsTheColorationKeepsThem)
{
    D dialog;
    // The density and the two darkness flags start at values that the checks below reject, so a
    // step that did not run cannot pass.
    int32_t shownDensity = -1;
    bool darknessEnabled = true, darknessTextEnabled = true, pigmentEnabled = false;
    EXPECT_EQ(Run(dialog,
                  [&](wxDialog* d) {
                      EXPECT_EQ(d->GetTitle().ToStdString(), "Colorway options");
                      shownDensity = sADMItem.GetIntValue(sADMDialog.GetItem(d, D::kDensityText));
                      darknessEnabled = ItemEnabled(d, D::kDarknessSlider);
                      darknessTextEnabled = ItemEnabled(d, D::kDarknessText);
                      pigmentEnabled = ReadPopup(d, D::kSimulation).enabled.at(3);
                      Type(d, D::kDensityText, "50");
                      Type(d, D::kMaxInkText, "900");
                      Click(d, D::kOk);
                  }),
              1);
    EXPECT_EQ(shownDensity, 50) << "a stored 128 shows as 50 %";
    EXPECT_FALSE(darknessEnabled) << "a coloration on Methods";
    EXPECT_FALSE(darknessTextEnabled);
    EXPECT_FALSE(pigmentEnabled) << "a hybrid-capable document without the hybrid box";
    // 50 % of 255 is 127.5, and the value has to be the 128 it was before: typing back the rounded
    // percentage must not move it to 127.
    EXPECT_EQ(Value(*coloration, "SupportDensity"), "128");
    // 900 % of 255 is 2295, so the maximum ink may go well above 100 %.
    EXPECT_EQ(Value(*coloration, "MaxInk"), "2295");
    // Two fields were typed into, so two is the least number; further messages are allowed.
    EXPECT_GE(announced.size(), 2u) << "each change is announced";

    // A production simulation enables the darkness predominance.
    coloration->SetCString("SimulationType", "Production");
    // A second dialog on the same coloration, since this checks the state of the slider at
    // opening, not a change made while the dialog is shown.
    D production;
    EXPECT_EQ(Run(production,
                  [&](wxDialog* d) {
                      darknessEnabled = ItemEnabled(d, D::kDarknessSlider);
                      Click(d, D::kCancel);
                  }),
              2);
    EXPECT_TRUE(darknessEnabled);
}

TEST_F(ColorationOptions, LabDocumentsAndLockedSettingsKeepControlsDisabled)
{
    // Each row gives the inputs and then the expected state of the controls. Lab differs from RGB
    // in the hybrid box alone, while the settings lock disables everything listed, the entry for a
    // new setting included.
    const struct
    {
        const char* name;
        int32_t imageMode;
        bool locked;
        bool hybrid, simulation, density, maxInk, preserve, edit, newSetting;
    } cases[] = {
        {"RGB", 3, false, true, true, true, true, true, true, true},
        {"Lab", 9, false, false, true, true, true, true, true, true},
        {"settings locked", 3, true, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        // The lock lives outside the dialog, so each row sets it one way or the other, before its
        // dialog opens, and does not depend on the row before.
        if (c.locked)
            ColorationsPrefs::LockSettings("secret");
        else
            ColorationsPrefs::UnlockSettings();
        D dialog;
        dialog.documentImageMode = c.imageMode;
        bool hybrid = false, simulation = false, density = false, maxInk = false, preserve = false,
             edit = false, newSetting = false;
        Run(dialog, [&](wxDialog* d) {
            hybrid = ItemEnabled(d, D::kHybrid);
            simulation = ItemEnabled(d, D::kSimulation);
            // The text and its slider count as one control here: true needs both of them enabled.
            density = ItemEnabled(d, D::kDensityText) && ItemEnabled(d, D::kDensitySlider);
            maxInk = ItemEnabled(d, D::kMaxInkText) && ItemEnabled(d, D::kMaxInkSlider);
            preserve = ItemEnabled(d, D::kPreserveColors);
            edit = ItemEnabled(d, D::kProoferEdit);
            const PopupEntries setups = ReadPopup(d, D::kSetups);
            // The entry for a new setting is the last one whatever the number of saved settings,
            // so back() finds it without an index.
            newSetting = setups.enabled.back();
            Click(d, D::kCancel);
        });
        EXPECT_EQ(hybrid, c.hybrid) << c.name;
        EXPECT_EQ(simulation, c.simulation) << c.name;
        EXPECT_EQ(density, c.density) << c.name;
        EXPECT_EQ(maxInk, c.maxInk) << c.name;
        EXPECT_EQ(preserve, c.preserve) << c.name;
        EXPECT_EQ(edit, c.edit) << c.name;
        EXPECT_EQ(newSetting, c.newSetting) << c.name;
        EXPECT_EQ(dialog.SettingsLocked(), c.locked) << c.name;
    }
}

TEST_F(ColorationOptions, NewSavedSettingsGoIntoThePopupUnderUniqueNames)
{
    D dialog;
    PopupEntries before, once, reopened, twice;
    Run(dialog, [&](wxDialog* d) {
        before = ReadPopup(d, D::kSetups);
        // The answer has to be waiting before the entry is chosen: choosing it opens the name
        // dialog and comes back only when that is closed.
        Answer("Blue");
        // Without saved settings the popup has five entries, so index 4 is the last one, "Ajuste
        // nuevo...".
        ChooseEntry(d, D::kSetups, 4);
        once = ReadPopup(d, D::kSetups);
        // Cancel concerns the coloration. The setting has already been written to its folder,
        // which is why the next dialog offers it.
        Click(d, D::kCancel);
    });
    D again;
    Run(again, [&](wxDialog* d) {
        reopened = ReadPopup(d, D::kSetups);
        // The same name in another case counts as taken, so the setting is stored as "blue-1"
        // instead of replacing "Blue".
        Answer("blue");
        // With one saved setting there are seven entries, and the last one, index 6, is again the
        // one for a new setting.
        ChooseEntry(d, D::kSetups, int32_t(reopened.texts.size()) - 1);
        twice = ReadPopup(d, D::kSetups);
        Click(d, D::kCancel);
    });
    ASSERT_EQ(before.texts.size(), 5u) << "five entries without saved settings";
    // The separator's text is read from the popup itself, so the comparisons do not depend on how
    // it is written.
    const std::string separator = before.texts[1];
    EXPECT_EQ(before.texts,
              (std::vector<std::string>{"Por defecto", separator, "Colorido", separator, "Ajuste nuevo..."}));
    EXPECT_EQ(before.active, 2) << "densities of its own: the coloration's own settings";
    // Five entries, plus the saved setting and the separator it brings. The second setting adds
    // only itself, which makes eight.
    ASSERT_EQ(once.texts.size(), 7u);
    EXPECT_EQ(once.texts[3], separator) << "the first saved setting brings its separator";
    EXPECT_EQ(once.texts[4], "Blue");
    EXPECT_EQ(once.active, 4);
    EXPECT_EQ(reopened.texts, once.texts) << "the saved setting is offered again";
    ASSERT_EQ(twice.texts.size(), 8u);
    EXPECT_EQ(twice.texts[5], "blue-1");
    EXPECT_EQ(twice.active, 5);
    EXPECT_TRUE(std::filesystem::exists(folderPath / "Blue.xml"));
    EXPECT_TRUE(std::filesystem::exists(folderPath / "blue-1.xml"));
}

// Settings choices, a proofer edit and a typed density, then Cancel: the coloration is
// exactly what it was at opening.
TEST_F(ColorationOptions, CancelPutsTheColorationBackAsItWas)
{
    // The only saved setting, so it stands at index 4 of the popup, after the default, a
    // separator, the coloration's own settings and another separator. It differs from the
    // coloration in density and simulation type, so applying it leaves a trace that Cancel has to
    // undo.
    auto* saved = new NColorationSettings(0, nullptr);
    saved->SetCString("Name", "Strong");
    saved->SetCString("SupportDensity", "200");
    saved->SetCString("SimulationType", "ProductionDarken");
    folder->Add(saved);
    // A coloration of the plug-in carries its proofer record.
    coloration->GetProofing().SetActive(false);
    coloration->GetProofing().SetCString("ProfileName", "sRGB IEC61966-2.1");
    // A copy is the coloration as the dialog sees it (its profile resolved).
    NColoration copy(*coloration);
    // Both texts are taken before the dialog opens. The proofer is compared by its values, apart
    // from the rest, because its element may be written differently after being emptied and filled
    // again.
    const std::string at = XmlWithoutProofing(copy);
    const std::string proofingAt = ProofingValues(copy);
    D dialog;
    std::string during;
    EXPECT_EQ(Run(dialog,
                  [&](wxDialog* d) {
                      ChooseEntry(d, D::kSetups, 4);
                      // Read while the dialog is still open, to show that Cancel has a real change
                      // to take back.
                      during = Value(*coloration, "SupportDensity");
                      // Leaving the saved setting may ask to save its changes: no.
                      wxTEST_DIALOG(ChooseEntry(d, D::kSetups, 0),
                                    wxExpectModal<wxMessageDialog>(wxID_NO).Optional());
                      Type(d, D::kDensityText, "10");
                      // The proofer dialog is closed with its own Ok, so its edit has been
                      // accepted by the time the outer Cancel must drop it.
                      WhenModal([](wxDialog* proof) {
                          ToggleCheck(proof, 8); // white paper
                          Click(proof, 1);
                      });
                      Click(d, D::kProoferEdit);
                      ToggleCheck(d, D::kShowProof);
                      Click(d, D::kCancel);
                  }),
              2);
    EXPECT_EQ(during, "200") << "the saved setting was applied live";
    EXPECT_EQ(XmlWithoutProofing(*coloration), at);
    EXPECT_EQ(ProofingValues(*coloration), proofingAt) << "the proofer edit is gone";
    // The density went from 128 to 200, then through the default setting to a typed 10 %, and must
    // be 128 again.
    EXPECT_EQ(Value(*coloration, "SupportDensity"), "128");
}

TEST_F(ColorationOptions, LockWithTheCancelledPasswordKeepsTheDialogOpen)
{
    D dialog;
    bool stayed = false;
    EXPECT_EQ(Run(dialog,
                  [&](wxDialog* d) {
                      ToggleCheck(d, D::kLock);
                      // The first Ok asks for a password and gets Cancel. The dialog must then
                      // stay open without locking the coloration; the second Ok is answered in
                      // full and closes it.
                      Answer(nullptr);
                      Click(d, D::kOk);
                      // Ok has returned by now, so this tells whether it ended the modal loop.
                      stayed = d->IsModal();
                      Answer("pw", "pw");
                      Click(d, D::kOk);
                  }),
              1);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(Value(*coloration, "LockEdit"), "Y");
    EXPECT_EQ(Value(*coloration, "Password"), "pw");
}

// "All the colorations" with "Lock" off: the other locked colorations open with the typed
// password (all at once, without a dialog, when none has one); one without "LockEdit" is
// never touched.
TEST_F(ColorationOptions, UnlockingAllOpensTheColorationsOfTheTypedPassword)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> others; // LockEdit, Password
        const char* typed;                                       // null: no dialog expected
        std::vector<std::string> lockedAfter;
    } cases[] = {
        {"empty passwords", {{"Y", ""}, {"Y", nullptr}, {nullptr, nullptr}}, nullptr, {"N", "N", "<none>"}},
        {"one password of two", {{"Y", "red"}, {"Y", "blue"}, {"N", nullptr}}, "red", {"N", "Y", "N"}},
    };
    for (const auto& c : cases) {
        std::vector<NColoration*> others;
        for (const auto& [lock, password] : c.others)
            others.push_back(
                Add((std::string("other") + std::to_string(others.size())).c_str(), lock, password));
        D dialog;
        bool asked = false;
        EXPECT_EQ(Run(dialog,
                      [&](wxDialog* d) {
                          ToggleCheck(d, D::kLockAll);
                          // The handler is registered only where a question is expected; asked
                          // then shows whether the dialog really came up.
                          if (c.typed)
                              WhenModal([&](wxDialog* unlock) {
                                  asked = true;
                                  sADMItem.SetText(sADMDialog.GetItem(unlock, 3), c.typed);
                                  Click(unlock, 1);
                              });
                          Click(d, D::kOk);
                      }),
                  1)
            << c.name;
        EXPECT_EQ(asked, c.typed != nullptr) << c.name;
        for (size_t i = 0; i < others.size(); ++i)
            EXPECT_EQ(Value(*others[i], "LockEdit"), c.lockedAfter[i]) << c.name << " " << i;
        // The set belongs to the fixture and is shared by the rows, so the colorations of this row
        // must leave before the next one adds its own.
        for (NColoration* other : others)
            set.RemoveColoration(other);
    }
}

// The padlock: a typed password locks the settings and the preferences file holds no
// trace of the text; an empty one stores nothing; the right password opens again. In
// forced-settings mode the padlock is hidden.
TEST_F(ColorationOptions, PadlockStoresOnlyADigest)
{
    // Sends the padlock's change notification straight to the item, as a click by the user would.
    // It opens the lock or unlock dialog, so the answer must be registered first.
    const auto click = [](wxDialog* d) { TellItem(d, D::kPadlock, kADMUserChangedNotifier); };
    D empty;
    Run(empty, [&](wxDialog* d) {
        Answer("", "");
        click(d);
        Click(d, D::kCancel);
    });
    EXPECT_FALSE(ColorationsPrefs::IsSettingsLocked()) << "an empty entry stores nothing";

    D lock;
    bool editable = true;
    Run(lock, [&](wxDialog* d) {
        Answer("Tr0ub4dor", "Tr0ub4dor");
        click(d);
        // Read before the dialog closes: the lock must disable the controls at once, not just at
        // the next opening.
        editable = ItemEnabled(d, D::kDensityText);
        // Cancel puts the coloration back but not the settings lock, as the checks after this run
        // show.
        Click(d, D::kCancel);
    });
    EXPECT_TRUE(lock.SettingsLocked());
    EXPECT_FALSE(editable);
    // The checks after this read the stored password, so the test stops here if nothing was
    // stored.
    ASSERT_TRUE(ColorationsPrefs::IsSettingsLocked());
    // The stored text must not contain the password, yet CheckSettingsPassword has to accept it,
    // so the comparison cannot rest on the plain text.
    EXPECT_EQ(ColorationsPrefs::StoredSettingsPassword().find("Tr0ub4dor"), std::string::npos);
    EXPECT_TRUE(ColorationsPrefs::CheckSettingsPassword("Tr0ub4dor"));

    D wrong, right;
    Run(wrong, [&](wxDialog* d) {
        // Answer would click Ok and nothing more. After a wrong password the unlock dialog is
        // still open, so this handler has to click Cancel as well, or the outer step would not go
        // on.
        WhenModal([](wxDialog* unlock) {
            sADMItem.SetText(sADMDialog.GetItem(unlock, 3), "guess");
            Click(unlock, 1);
            Click(unlock, 2); // a wrong password beeps and stays: given up
        });
        click(d);
        Click(d, D::kCancel);
    });
    EXPECT_TRUE(wrong.SettingsLocked());
    Run(right, [&](wxDialog* d) {
        Answer("Tr0ub4dor");
        click(d);
        // The same flag was false after locking, so true here proves that the controls came back
        // in the open dialog.
        editable = ItemEnabled(d, D::kDensityText);
        Click(d, D::kCancel);
    });
    EXPECT_FALSE(right.SettingsLocked());
    EXPECT_TRUE(editable);
    EXPECT_FALSE(ColorationsPrefs::IsSettingsLocked());

    D forced;
    // Set before Run, because the dialog decides at opening whether to show the padlock and enable
    // the setups popup.
    forced.forcedSettings = true;
    bool shown = true, setups = true;
    Run(forced, [&](wxDialog* d) {
        shown = sADMItem.IsVisible(sADMDialog.GetItem(d, D::kPadlock)) != 0;
        setups = ItemEnabled(d, D::kSetups);
        Click(d, D::kCancel);
    });
    EXPECT_FALSE(shown);
    EXPECT_FALSE(setups);
    EXPECT_FALSE(ColorationsPrefs::IsSettingsLocked()) << "the forced marker is never stored";
}

// A settings password an earlier version kept in the clear still locks and opens; opening
// removes it.
TEST_F(ColorationOptions, LegacyPlainSettingsPasswordStillOpens)
{
    // Writes the text straight into the preference, without LockSettings, so that it is stored as
    // it stands and not as a digest.
    ASSERT_TRUE(PrefSetString(ColorationsKeys::kSettingsPassword, "plain old"));
    D dialog;
    bool lockedAtOpening = false, editable = false;
    Run(dialog, [&](wxDialog* d) {
        // Read before the padlock is touched: the plain text alone has to lock the controls at
        // opening.
        lockedAtOpening = !ItemEnabled(d, D::kDensityText);
        Answer("plain old");
        TellItem(d, D::kPadlock, kADMUserChangedNotifier);
        editable = ItemEnabled(d, D::kDensityText);
        Click(d, D::kCancel);
    });
    EXPECT_TRUE(lockedAtOpening);
    EXPECT_TRUE(editable);
    EXPECT_FALSE(ColorationsPrefs::IsSettingsLocked());
}

// "Use coloration profile" on makes the proofer follow the coloration's profile and is
// announced; off changes only "SameAsColorway" and announces nothing.
TEST_F(ColorationOptions, UseColorationProfileOffOnlyClearsItsFlag)
{
    coloration->GetProofing().SetActive(false);
    D dialog;
    size_t announcedOn = 0, announcedOff = 0;
    std::string proofingOn, proofingOff;
    Run(dialog, [&](wxDialog* d) {
        // Opening the dialog may already have announced something, so the list is emptied before
        // each toggle and each size belongs to one click.
        announced.clear();
        ToggleCheck(d, D::kUseColorationProfile);
        announcedOn = announced.size();
        proofingOn = ProofingValues(*coloration);
        announced.clear();
        ToggleCheck(d, D::kUseColorationProfile);
        announcedOff = announced.size();
        proofingOff = ProofingValues(*coloration);
        Click(d, D::kOk);
    });
    EXPECT_EQ(announcedOn, 1u);
    EXPECT_EQ(announcedOff, 0u);
    // ProofingValues does not read "SameAsColorway", so the two texts can be equal although the
    // flag has changed; the flag is checked on its own below.
    EXPECT_EQ(proofingOff, proofingOn) << "nothing but the flag changes";
    EXPECT_EQ(Value(coloration->GetProofing(), "SameAsColorway"), "N");
    EXPECT_EQ(Value(coloration->GetProofing(), "WhitePaper"), "Y");
}

TEST_F(ColorationOptions, LiveProfileChoicesAreUndoneByCancellingTheConvertDialog)
{
    coloration->GetProofing().SetActive(false);
    NColoration copy(*coloration);
    // Taken from a copy, as in the Cancel test above, so that it matches the coloration as the
    // dialog sees it.
    const std::string at = XmlWithoutProofing(copy);
    // Used only in the failure message. at(0) throws when the list has no CMYK profile, so the
    // test cannot run without one.
    const std::string cmyk = CStProfileList::GetList(kProfileListCMYK).at(0).m_name;
    D dialog;
    std::vector<std::string> during;
    std::string shownAfter, shownDuring;
    EXPECT_EQ(Run(dialog,
                  [&](wxDialog* d) {
                      // This step runs inside a second modal dialog while the options dialog is
                      // still open beneath it, so it can read both the coloration and the outer
                      // dialog's text between two choices.
                      WhenModal([&](wxDialog* convert) {
                          ChooseEntry(convert, ColorLibraryConvertToProfileDialog::kDestinationSpace, 1);
                          during.push_back(Value(coloration->GetProfile(), "Space"));
                          ChooseEntry(convert, ColorLibraryConvertToProfileDialog::kDestinationProfile, 2);
                          during.push_back(Value(coloration->GetProfile(), "ProfileName"));
                          // The outer dialog must follow the choice as well, not only the
                          // coloration.
                          shownDuring = ItemText(d, D::kSpace);
                          Click(convert, ColorLibraryConvertToProfileDialog::kCancel);
                      });
                      announced.clear();
                      Click(d, D::kConvertProfile);
                      shownAfter = ItemText(d, D::kSpace);
                      // The options dialog is closed with Ok, so the restored state can only come
                      // from the Cancel of the convert dialog.
                      Click(d, D::kOk);
                  }),
              1);
    // Stops here when the inner step did not run to its end, since the next lines index the list.
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during[0], "CMYK") << "the coloration follows the space chosen";
    EXPECT_NE(during[1], Value(copy.GetProfile(), "ProfileName"))
        << "and the profile chosen (" << cmyk << ")";
    EXPECT_EQ(shownDuring, "CMYK");
    EXPECT_EQ(shownAfter, "RGB");
    // The ink setting the conversion cleared was empty at opening: it is emptied again and
    // reads as before (an empty element stays, the framework's copy rule).
    std::string after = XmlWithoutProofing(*coloration);
    // Removes the one empty element that the restore may leave, so that the rest can be compared
    // as text.
    if (const size_t empty = after.find("<InkSettings/>"); empty != std::string::npos)
        after.erase(empty, std::string("<InkSettings/>").size());
    EXPECT_EQ(after, at) << "Cancel of the convert dialog restores the coloration";
    EXPECT_FALSE(coloration->GetInkSetting().HasName());
    // The space, the profile and the restore make three; the list was cleared just before the
    // convert dialog opened.
    EXPECT_GE(announced.size(), 3u) << "each choice and the restore are announced";
}

TEST_F(ColorationOptions, AnAssignedProfileStaysAfterOk)
{
    // A profile that is not a generic name (those stand for other profiles).
    const std::string rgb = CStProfileList::GetList(kProfileListRGB).back().m_name;
    D dialog;
    std::string shown;
    EXPECT_EQ(Run(dialog,
                  [&](wxDialog* d) {
                      WhenModal([&](wxDialog* assign) {
                          // The profile is found by its text because its place in the popup
                          // depends on the profiles installed; the distance from the first entry
                          // is the index that ChooseEntry expects.
                          const PopupEntries profiles =
                              ReadPopup(assign, ColorLibraryAssingProfileDialog::kProfile);
                          const auto at = std::find(profiles.texts.begin(), profiles.texts.end(), rgb);
                          ASSERT_NE(at, profiles.texts.end());
                          ChooseEntry(assign, ColorLibraryAssingProfileDialog::kProfile,
                                      static_cast<int32_t>(at - profiles.texts.begin()));
                          Click(assign, ColorLibraryAssingProfileDialog::kOk);
                      });
                      Click(d, D::kAssignProfile);
                      // The options dialog must show the new profile as soon as the inner dialog
                      // is closed, before its own Ok.
                      shown = ItemText(d, D::kProfile);
                      Click(d, D::kOk);
                  }),
              1);
    EXPECT_EQ(Value(coloration->GetProfile(), "ProfileName"), rgb);
    EXPECT_EQ(shown, rgb);
}

TEST_F(ColorationOptions, AnUnknownInkSetFallsBackToTheGenericOneOfItsSpace)
{
    NInkSchemeFolder schemes;
    // The smallest scheme that will do: one ink, with the name and the input colour space by which
    // the fallback has to find it.
    const std::string text =
        "<PrintScheme Name=\"Generic RGB Inkset\"><Chromux InputColorspace=\"RGB\"/><InkSet "
        "NumChannels=\"1\"><Ink Id=\"1\" LongName=\"Black\" ShortName=\"K\" "
        "RGB=\"0,0,0\" ChromuxPosition=\"0\"/></InkSet></PrintScheme>";
    schemes.Add(new NInkScheme(text.c_str(), static_cast<int>(text.size()), nullptr, 0));
    // The global pointer refers to a local object, so it is set back to null after the dialog has
    // closed and before the object goes out of scope.
    NInkSchemeFolder::SetGlobal(&schemes);
    D dialog;
    std::string space, name;
    Run(dialog, [&](wxDialog* d) {
        CProfileInfo choice(nullptr);
        choice.SetColorSpace(0x4000);
        choice.SetName("Nobody's Inkset");
        // The choice is handed to the dialog directly, without a profile dialog, since a popup
        // would not offer an ink set with this name. Only the "Generic RGB Inkset" above is there
        // to fall back on.
        dialog.TakeProfileChoice(choice, false);
        // Both texts are read before Cancel, which takes the choice back from the coloration.
        space = ItemText(d, D::kSpace);
        name = ItemText(d, D::kProfile);
        Click(d, D::kCancel);
    });
    NInkSchemeFolder::SetGlobal(nullptr);
    EXPECT_EQ(space, "RGB+Colores especiales");
    EXPECT_EQ(name, "Generic RGB Inkset");
    EXPECT_FALSE(coloration->GetInkSetting().HasName()) << "Cancel puts the coloration back";
}

TEST_F(ColorationOptions, InstallingAMissingProfileWritesItsOwnBytesIntoTheProfilesFolder)
{
    // The description put into the profile, "Studio Install", also gives the file name expected
    // below. The bytes are kept to be compared with the file written.
    const std::vector<unsigned char> bytes = cmmtest::ProfileBytes("srgb", "Studio Install");
    jovCMMProfile handle = jovCMM_LoadProfileFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_NE(handle, nullptr);
    coloration->SetProfileFromHost(NProfile(handle, 0, nullptr)); // no host: the profile given
    // Closed before the dialog runs, so the coloration has to manage with what it took from the
    // profile, not with this handle.
    jovCMM_CloseProfile(&handle);
    const std::filesystem::path installed =
        std::filesystem::path(cmmtest::IccFolder()) / "Studio Install.icc";
    // A file left by an earlier run would count as installed, and the install button would then be
    // hidden from the start.
    std::filesystem::remove(installed);

    D dialog;
    bool shownBefore = false, shownAfter = true;
    Run(dialog, [&](wxDialog* d) {
        shownBefore = sADMItem.IsVisible(sADMDialog.GetItem(d, D::kInstallProfile)) != 0;
        Click(d, D::kInstallProfile);
        // The button has to disappear at once, in the same dialog, when the profile is there.
        shownAfter = sADMItem.IsVisible(sADMDialog.GetItem(d, D::kInstallProfile)) != 0;
        Click(d, D::kCancel);
    });
    EXPECT_TRUE(shownBefore) << "the profile is not installed";
    EXPECT_FALSE(shownAfter);
    std::ifstream in(installed, std::ios::binary);
    // The file must be equal byte for byte, so it is read in binary mode and with stream buffer
    // iterators, which do not skip white space.
    EXPECT_EQ(
        std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
        bytes);
    // The profiles folder is not the fixture's own, so the installed file is taken away again and
    // does not reach other tests.
    std::filesystem::remove(installed);
}

} // namespace
