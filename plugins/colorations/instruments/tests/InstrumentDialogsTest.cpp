// The instrument settings dialogs run modally on the plug-in's resource: the entries they
// show and select, and what Ok and Cancel leave in the values.

#include "plugins/colorations/instruments/InstrumentDialogs.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/tests/PaneTestSupport.h"

#include <gtest/gtest.h>
#include <wx/control.h>
#include <wx/dialog.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace panetest;

namespace {

using Popup = PopupEntries;

// Each test here fills a dialog object's public fields, shows it with Run and compares the fields
// once the modal call has returned. Popup contents can only be read while the window is up, so the
// steps copy them into locals of the test.
class InstrumentDialogs : public DialogTest
{
protected:
    // The base set-up comes first, then the resource text is loaded under the name "colorations".
    // A fatal assertion in SetUp keeps the test body from running, so no dialog is opened without
    // its resource.
    void SetUp() override
    {
        DialogTest::SetUp();
        std::ifstream file(COLORATIONS_XRC, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        ASSERT_TRUE(admtest::LoadResourceText("colorations", text.str()));
    }

    // Modal blocks until the dialog ends, so the step has to be registered before the call and
    // must itself click item 1 or 2. The result is the item that ended the dialog. Locals captured
    // by reference stay valid, because Run does not return earlier.
    int32_t Run(BaseADMDialog& dialog, int32_t id, std::function<void(wxDialog*)> step)
    {
        WhenModal(std::move(step));
        return dialog.Modal(TestPlugin(), nullptr, id, 0, 0, nullptr);
    }
};

TEST_F(InstrumentDialogs, SpectroPadShowsItsIlluminantEvenWhenDisabled)
{
    ColorationsSpectroPadConfigDialog dialog;
    dialog.illuminant = 1;
    dialog.observer = 1;
    dialog.uvFilter = 1;
    Popup illuminants, observers;
    std::string title;
    EXPECT_EQ(Run(dialog, kSpectroPadConfigDialogID,
                  [&](wxDialog* d) {
                      // Both popups are read before anything is chosen, so the checks after the
                      // run see the opening state and not the new choice.
                      illuminants = ReadPopup(d, 4);
                      observers = ReadPopup(d, 5);
                      title = d->GetTitle().ToStdString();
                      EXPECT_EQ(sADMItem.GetBooleanValue(sADMDialog.GetItem(d, 8)), 1);
                      ChooseEntry(d, 4, 3);
                      ChooseEntry(d, 5, 0);
                      sADMItem.SetBooleanValue(sADMDialog.GetItem(d, 8), 0);
                      Click(d, 8);
                      Click(d, 1);
                  }),
              1);
    EXPECT_EQ(title, "SpectroPad");
    EXPECT_EQ(illuminants.texts, (std::vector<std::string>{"A", "B", "C", "D50", "D55", "D65", "D75"}));
    // Entries 1 (B) and 6 (D75) are disabled; opening with illuminant 1 therefore puts the
    // selection on a disabled entry.
    EXPECT_EQ(illuminants.enabled, (std::vector<bool>{true, false, true, true, true, true, false}));
    EXPECT_EQ(illuminants.active, 1) << "B stays selected though the instrument lacks it";
    EXPECT_EQ(observers.texts, (std::vector<std::string>{"2°", "10°"}));
    EXPECT_EQ(observers.active, 1);
    // The field holds the zero-based popup index: entry 3 of A, B, C, D50 is D50.
    EXPECT_EQ(dialog.illuminant, 3);
    EXPECT_EQ(dialog.observer, 0);
    EXPECT_EQ(dialog.uvFilter, 0);
}

TEST_F(InstrumentDialogs, EyeOneOffersEveryIlluminantAndCancelKeepsTheValues)
{
    Colorationsi1ConfigDialog dialog;
    dialog.illuminant = 6;
    dialog.observer = 0;
    dialog.uvFilter = 0;
    Popup illuminants;
    EXPECT_EQ(Run(dialog, kI1ConfigDialogID,
                  [&](wxDialog* d) {
                      illuminants = ReadPopup(d, 4);
                      EXPECT_EQ(d->GetTitle().ToStdString(), "Eye One");
                      Click(d, 2);
                  }),
              2);
    // All seven are enabled, including B and D75, which the SpectroPad dialog greys out.
    EXPECT_EQ(illuminants.enabled, std::vector<bool>(7, true));
    EXPECT_EQ(illuminants.active, 6);

    // Changes made before Cancel are not the opener's: it keeps its own values.
    int32_t illuminant = 6;
    Colorationsi1ConfigDialog second;
    second.illuminant = illuminant;
    // Cancel makes Run return 2, so the assignment is skipped and the local stays 6, whatever the
    // dialog object holds by then.
    if (Run(second, kI1ConfigDialogID, [&](wxDialog* d) {
            ChooseEntry(d, 4, 0);
            Click(d, 2);
        }) == 1)
        illuminant = second.illuminant;
    EXPECT_EQ(illuminant, 6);
}

// The speed field holds the baud rate itself, while the popup works with an index. 19200 is entry
// 6 and 300 is entry 0; 14400 and 0 are not in the list and fall back to entry 5, which is 9600.
TEST_F(InstrumentDialogs, XRiteSelectsItsSpeedOrNineThousandSixHundred)
{
    struct Case
    {
        int32_t speed;
        int32_t entry;
    } cases[] = {{14400, 5}, {19200, 6}, {300, 0}, {0, 5}};
    for (const Case& c : cases) {
        ColorationsXRiteConfigDialog dialog;
        dialog.port = 2;
        dialog.speed = c.speed;
        Popup ports, speeds;
        EXPECT_EQ(Run(dialog, kXRiteConfigDialogID,
                      [&](wxDialog* d) {
                          ports = ReadPopup(d, 4);
                          speeds = ReadPopup(d, 5);
                          Click(d, 2);
                      }),
                  2);
        EXPECT_EQ(ports.texts, (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4"}));
        EXPECT_EQ(ports.active, 2);
        EXPECT_EQ(speeds.texts,
                  (std::vector<std::string>{"300", "600", "1200", "2400", "4800", "9600", "19200"}));
        EXPECT_EQ(speeds.active, c.entry) << c.speed;
        // For 14400 the popup shows 9600, yet the field must still be 14400: the fallback is
        // display only until Ok.
        EXPECT_EQ(dialog.speed, c.speed) << "Cancel changes nothing";
    }

    ColorationsXRiteConfigDialog dialog;
    dialog.speed = 14400;
    EXPECT_EQ(Run(dialog, kXRiteConfigDialogID,
                  [&](wxDialog* d) {
                      EXPECT_EQ(d->GetTitle().ToStdString(), "X-Rite");
                      ChooseEntry(d, 5, 6);
                      ChooseEntry(d, 4, 3);
                      Click(d, 1);
                  }),
              1);
    // Ok turns entry 6 back into its rate, 19200, whereas the port is stored as the index, so 3
    // means COM4.
    EXPECT_EQ(dialog.speed, 19200);
    EXPECT_EQ(dialog.port, 3);
}

} // namespace
