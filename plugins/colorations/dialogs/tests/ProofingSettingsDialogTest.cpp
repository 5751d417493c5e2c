// The proofer setup modal on the plug-in's resource: the profile and intent popups, the
// rules between intent and black point and between paper white and black ink, and what
// Ok and Cancel leave in the fields.
#include "plugins/colorations/dialogs/ProofingSettingsDialog.h"

#include "framework/cms/CStProfileList.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/tests/PaneTestSupport.h"

#include <gtest/gtest.h>
#include <wx/control.h>
#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

using namespace panetest;

namespace {

using D = ProofingSettingsDialog;

// Fixture for the modal runs: a test fills the dialog's fields as its opener would, drives the
// open dialog from a step given to Run, and checks the fields once Run has returned.
class ProofingSettings : public DialogTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the resource the dialog is built from. A failed ASSERT
        // here keeps the test body from running at all.
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("colorations", COLORATIONS_XRC));
    }

    // Runs the dialog to its end and returns the number of the button that closed it: 1 for Ok, 2
    // for Cancel. The step has to close the dialog itself, because Modal does not return before
    // that.
    int32_t Run(D& dialog, std::function<void(wxDialog*)> step)
    {
        // Queued before Modal is called, since Modal blocks; a step handed over afterwards would
        // come too late to press a button.
        WhenModal(std::move(step));
        return dialog.Modal(TestPlugin(), nullptr, kProofingSettingsDialogID, 0, 0, nullptr);
    }

    // Members are built in the order they are declared and destroyed in reverse, so the
    // preferences are in place before the profile lists and outlast them.
    PrefsScope prefs{"proofing-settings"};
    CStProfileList lists{false};
};

TEST_F(ProofingSettings, TheIntentPopupListsTheFourIntentsAndSelectsTheCode)
{
    // An intent code and the zero-based popup row it must select when the dialog opens.
    struct Case
    {
        uint32_t intent;
        int32_t active;
    } cases[] = {{kIntentCodePerceptual, 0},
                 {kIntentCodeSaturation, 1},
                 {kIntentCodeRelative, 2},
                 {kIntentCodeAbsolute, 3}};
    for (const Case& c : cases) {
        D dialog;
        dialog.intent = c.intent;
        PopupEntries intents;
        // The lambda may capture locals by reference because it runs inside this call; the popup's
        // contents are copied out and compared after the dialog has gone.
        EXPECT_EQ(Run(dialog,
                      [&](wxDialog* d) {
                          EXPECT_EQ(d->GetTitle().ToStdString(), "Proofer setup");
                          intents = ReadPopup(d, D::kIntent);
                          Click(d, D::kCancel);
                      }),
                  2);
        EXPECT_EQ(intents.texts,
                  (std::vector<std::string>{"Perceptual", "Saturación", "Relativo colorimétrico",
                                            "Absoluto colorimétrico"}));
        EXPECT_EQ(intents.active, c.active);
    }
}

TEST_F(ProofingSettings, AbsoluteColorimetricClearsAndDisablesBlackPointCompensation)
{
    // The fields start in a combination the dialog does not allow: absolute colorimetric with
    // black point set. It must open with the box clear and disabled, whatever the field says.
    D dialog;
    dialog.intent = kIntentCodeAbsolute;
    dialog.blackPoint = 1;
    bool checked = true, enabled = true, enabledAfter = false;
    EXPECT_EQ(Run(dialog,
                  [&](wxDialog* d) {
                      checked = ItemChecked(d, D::kBlackPoint);
                      enabled = ItemEnabled(d, D::kBlackPoint);
                      // Row 2 is relative colorimetric, which gives the box back to the user.
                      ChooseEntry(d, D::kIntent, 2);
                      enabledAfter = ItemEnabled(d, D::kBlackPoint);
                      // Ticked by hand so that the return to row 3 has something to clear. Without
                      // this tick, the 0 expected after Ok would only repeat the state at opening.
                      ToggleCheck(d, D::kBlackPoint);
                      ChooseEntry(d, D::kIntent, 3);
                      Click(d, D::kOk);
                  }),
              1);
    EXPECT_FALSE(checked);
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(enabledAfter);
    EXPECT_EQ(dialog.intent, kIntentCodeAbsolute);
    EXPECT_EQ(dialog.blackPoint, 0) << "chosen again, absolute colorimetric clears it";
}

TEST_F(ProofingSettings, PaperWhiteTurnsBlackInkOnAndOffWithIt)
{
    // Paper white on means black ink on and locked. The step turns paper white off, ticks black
    // ink by hand and turns paper white on again, noting the ink box at the three points.
    D dialog;
    dialog.whitePaper = 1;
    dialog.blackInk = 1;
    std::vector<std::pair<bool, bool>> states; // black ink checked, enabled
    EXPECT_EQ(Run(dialog,
                  [&](wxDialog* d) {
                      states.emplace_back(ItemChecked(d, D::kBlackInk), ItemEnabled(d, D::kBlackInk));
                      ToggleCheck(d, D::kWhitePaper);
                      // With paper white off, the ink box is cleared as well as released, hence
                      // the pair false, true.
                      states.emplace_back(ItemChecked(d, D::kBlackInk), ItemEnabled(d, D::kBlackInk));
                      ToggleCheck(d, D::kBlackInk);
                      ToggleCheck(d, D::kWhitePaper);
                      states.emplace_back(ItemChecked(d, D::kBlackInk), ItemEnabled(d, D::kBlackInk));
                      Click(d, D::kOk);
                  }),
              1);
    // The pairs are in the order they were noted: at opening, after paper white went off, and
    // after it came back.
    EXPECT_EQ(states, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}, {true, false}}));
    EXPECT_EQ(dialog.whitePaper, 1);
    EXPECT_EQ(dialog.blackInk, 1);
}

TEST_F(ProofingSettings, TheProfilePopupGroupsTheListsWithoutATrailingSeparator)
{
    // Builds the rows the popup should have from the same lists, with "-" standing for a
    // separator.
    std::vector<std::string> expected;
    for (int32_t list : {kProfileListRGB, kProfileListCMYK, kProfileListLab, kProfileListOutput}) {
        const auto entries = CStProfileList::GetList(list);
        for (const TProfileEntry& entry : entries)
            expected.push_back(entry.m_name);
        // A separator follows a list only if that list has entries, so an empty list never leaves
        // two in a row. The output list comes last and gets none.
        if (!entries.empty() && list != kProfileListOutput)
            expected.push_back("-");
    }
    // When the later lists are empty, the last filled one has still added its separator. Rows A,
    // B, -, C, - become A, B, -, C.
    while (!expected.empty() && expected.back() == "-")
        expected.pop_back();
    // This must hold before the cases below are built, because they read expected[0].
    ASSERT_GE(expected.size(), 3u) << "the built-in profiles";
    ASSERT_TRUE(CStProfileList::GetList(kProfileListOutput).empty())
        << "no print settings name a profile here";

    // Using at() makes an empty CMYK list throw, which fails the test instead of reading past the
    // end.
    const std::string cmyk = CStProfileList::GetList(kProfileListCMYK).at(0).m_name;
    // A name put in the field before opening, and the name that must be both selected in the popup
    // and stored by Ok. A name that is not listed is therefore replaced even if the user touches
    // nothing.
    struct Case
    {
        const char* what;
        std::string name;
        std::string shown; // and taken back
    } cases[] = {
        {"a listed profile", cmyk, cmyk},
        {"an unknown name takes the first", "Nowhere", expected[0]},
        {"an empty name takes the first", "", expected[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D dialog;
        dialog.profileName = NString(c.name);
        PopupEntries profiles;
        EXPECT_EQ(Run(dialog,
                      [&](wxDialog* d) {
                          profiles = ReadPopup(d, D::kProfile);
                          Click(d, D::kOk);
                      }),
                  1);
        // Fatal on purpose: the loop below indexes both vectors by the same number.
        ASSERT_EQ(profiles.texts.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            // A separator's own text is not compared; its place still counts through the size
            // check and through the rows after it.
            if (expected[i] != "-") {
                EXPECT_EQ(profiles.texts[i], expected[i]) << i;
            }
        }
        EXPECT_FALSE(profiles.texts.back().empty());
        // If no row were selected and the index were negative, it would turn into a huge unsigned
        // number and at() would throw.
        EXPECT_EQ(profiles.texts.at(profiles.active), c.shown);
        EXPECT_EQ(dialog.profileName.GetStdString(), c.shown);
    }
}

TEST_F(ProofingSettings, ChoicesReachTheFieldsAndCancelLeavesTheOpenersValues)
{
    // The name expected in the popup's last row: the end of the Lab list, or of the CMYK list when
    // there is no Lab profile. This relies on the output list being empty.
    const std::string last = CStProfileList::GetList(kProfileListLab).empty()
                                 ? CStProfileList::GetList(kProfileListCMYK).back().m_name
                                 : CStProfileList::GetList(kProfileListLab).back().m_name;
    D dialog;
    EXPECT_EQ(Run(dialog,
                  [&](wxDialog* d) {
                      // Rows count from zero, so the last one is the count less one.
                      ChooseEntry(d, D::kProfile, GetPopupEntryCount(sADMDialog.GetItem(d, D::kProfile)) - 1);
                      ToggleCheck(d, D::kPreserveColors);
                      // The intent is chosen before black point is ticked, as the intent decides
                      // whether that box can be used. Row 1 is saturation, which allows it.
                      ChooseEntry(d, D::kIntent, 1);
                      ToggleCheck(d, D::kBlackPoint);
                      ToggleCheck(d, D::kShowGamut);
                      Click(d, D::kOk);
                  }),
              1);
    EXPECT_EQ(dialog.profileName.GetStdString(), last);
    EXPECT_EQ(dialog.preserveColors, 1);
    EXPECT_EQ(dialog.intent, kIntentCodeSaturation);
    EXPECT_EQ(dialog.blackPoint, 1);
    EXPECT_EQ(dialog.showGamut, 1);

    // The opener takes the fields only after Ok.
    uint32_t intent = kIntentCodeRelative;
    // Plays the opener's part: a local value goes in and is taken back only if Run returns 1.
    // Cancel returns 2, so the assignment is skipped; what the dialog's own field holds by then is
    // not checked.
    D second;
    second.intent = intent;
    if (Run(second, [&](wxDialog* d) {
            ChooseEntry(d, D::kIntent, 0);
            Click(d, D::kCancel);
        }) == 1)
        intent = second.intent;
    EXPECT_EQ(intent, kIntentCodeRelative);
}

} // namespace
