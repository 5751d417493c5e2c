// The repeat family's final-size, distance and drop dialogs, run modally from their
// resources and driven by item ids and notifiers as the dialog manager delivers them;
// the records and fields are checked after OK.
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "plugins/repeatfamily/RepeatDialogs.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <wx/control.h>
#include <wx/dialog.h>

using namespace panetest;

namespace {

// The file holds only dialog objects, so the XML header and the root element are put round it
// here. If the file is missing or empty, inserting its buffer sets the stream's fail bit and the
// closing tag is not written either, so the result is not well-formed XML.
std::string ResourceOf(const char* part)
{
    std::ifstream file(part, std::ios::binary);
    std::stringstream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.5.3.0\">\n"
         << file.rdbuf() << "</resource>\n";
    return text.str();
}

// Each test fills a dialog object's public records, runs it modally through Run and acts on the
// items from inside the modal loop. The records written on OK can be read only after Run has
// returned.
class RepeatDialogs : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Loaded once per process. The second resource is not tried if the first one fails, and
        // the stored result fails each later test too.
        static bool loaded =
            admtest::LoadResourceText("repeatfamily-dialogs", ResourceOf(REPEAT_DIALOGS_XRC)) &&
            admtest::LoadResourceText("repeatfamily-rapport", ResourceOf(RAPPORT_DIALOG_XRC));
        ASSERT_TRUE(loaded);
    }
    // Runs the dialog; the steps run inside the modal loop, then Cancel ends it if it is
    // still open.
    int32_t Run(RepeatFamilyDialog& dialog, int32_t id, std::function<void(wxDialog*)> steps)
    {
        // Has to be set up before dialog.Run, which does not return until the dialog closes. The
        // steps are copied into the callback.
        WhenModal([steps](wxDialog* d) {
            steps(d);
            // Steps that pressed OK have already ended the loop, so Cancel is sent only to a
            // dialog that is still modal. Without it, steps that press no button would leave the
            // test waiting for ever.
            if (d->IsModal())
                Tell(d, 2, kADMUserChangedNotifier);
        });
        return dialog.Run(TestPlugin(), id);
    }
    // A notifier as the toolkit routes it: to the dialog, then to the item's procedure.
    static void Tell(wxDialog* d, int32_t id, const char* type) { TellItem(d, id, type); }
    // The text goes in before the notifier is sent, so that the handler finds the new value when
    // it reads the item. Pass the intermediate type to imitate typing that is not yet finished.
    static void Enter(wxDialog* d, int32_t id, const std::string& text,
                      const char* type = kADMUserChangedNotifier)
    {
        SetItemTextUTF8(sADMDialog.GetItem(d, id), text);
        Tell(d, id, type);
    }
    // As with Enter, the entry is selected first and the notifier follows.
    static void Choose(wxDialog* d, int32_t id, int32_t entry)
    {
        SelectPopupEntry(sADMDialog.GetItem(d, id), entry);
        Tell(d, id, kADMUserChangedNotifier);
    }
    static std::string Text(wxDialog* d, int32_t id) { return GetItemTextUTF8(sADMDialog.GetItem(d, id)); }
    // The text of a popup's chosen entry.
    static std::string Chosen(wxDialog* d, int32_t id)
    {
        // A popup without a list or without an active entry gives an empty string, so the
        // comparison in the test fails instead of the test crashing.
        jovADMList* list = sADMItem.GetList(sADMDialog.GetItem(d, id));
        jovADMEntry* entry = list ? jovADMListSuite().GetActiveEntry(list) : nullptr;
        return entry ? GetEntryTextUTF8(entry) : std::string();
    }
    static double Number(wxDialog* d, int32_t id)
    {
        return sADMItem.GetFloatValue(sADMDialog.GetItem(d, id));
    }

    // One tile at 0,0 with an extent of exactly one tile. The value initialisation leaves the
    // remaining fields zero, the drop among them, so a test sets only what it needs.
    static VRapport Tile(int32_t width, int32_t height)
    {
        VRapport r{};
        r.tileType = 1;
        r.tileRight = width;
        r.tileBottom = height;
        r.extentH = width;
        r.extentV = height;
        return r;
    }
    ScreenScope screen;
};

// Works on a 100 by 80 tile with a gap of 10 across (value2) and 5 down (value1). Relative mode
// shows the gap and absolute mode shows the step, which is tile plus gap, but the record holds the
// gap in both modes.
TEST_F(RepeatDialogs, DistanceLimitsFollowTheModeAndOkStoresTheGap)
{
    DistanceDialog dialog;
    dialog.repeat = Tile(100, 80);
    dialog.options.enabled = 1; // relative
    dialog.options.value2 = 10;
    dialog.options.value1 = 5;
    EXPECT_EQ(Run(dialog, kDistanceDialogID,
                  [&](wxDialog* d) {
                      // The lowest gap is the one that still leaves a step of one pixel: 1 - 100 =
                      // -99 across and 1 - 80 = -79 down.
                      EXPECT_DOUBLE_EQ(dialog.minH, -99.0);
                      EXPECT_DOUBLE_EQ(dialog.minV, -79.0);
                      Enter(d, 5, "-150"); // below the relative minimum: shown and kept clamped
                      EXPECT_DOUBLE_EQ(dialog.distanceH, -99.0);
                      EXPECT_DOUBLE_EQ(Number(d, 5), -99.0);
                      Enter(d, 5, "20");
                      sADMItem.SetBooleanValue(sADMDialog.GetItem(d, 8), 1);
                      Tell(d, 8, kADMUserChangedNotifier); // absolute: the fields show the step
                      // The limit now applies to the step, so it is 1. The gaps are converted on
                      // the switch: 100 + 20 = 120 and 80 + 5 = 85.
                      EXPECT_DOUBLE_EQ(dialog.minH, 1.0);
                      EXPECT_DOUBLE_EQ(Number(d, 5), 120.0);
                      EXPECT_DOUBLE_EQ(Number(d, 6), 85.0);
                      Enter(d, 6, "40000"); // past the limit
                      EXPECT_DOUBLE_EQ(dialog.distanceV, 30000.0);
                      Enter(d, 6, "90");
                      Choose(d, 9, 3);
                      Choose(d, 10, 1);
                      // The colour pane's pick: four colour bytes and their kind.
                      uint8_t picked[4] = {10, 20, 30, 40};
                      ColorSpec spec;
                      spec.data = picked;
                      spec.space = 2;
                      dialog.ListenToMessage(18250, &spec);
                      Tell(d, 1, kADMUserChangedNotifier);
                  }),
              1);
    // Zero records that the dialog was closed in absolute mode.
    EXPECT_EQ(dialog.options.enabled, 0);
    EXPECT_EQ(dialog.options.value2, 20) << "the gap, not the step";
    // The step of 90 less the tile height of 80. The earlier 40000 was clamped to 30000 and then
    // replaced, so it leaves no trace here.
    EXPECT_EQ(dialog.options.value1, 10);
    EXPECT_EQ(dialog.options.value3, 3);
    // The blend popup's entry is stored as a code, not as its index 1, whereas the direction above
    // is stored as the index itself.
    EXPECT_EQ(dialog.options.blendMode, 0x4D6C7470);
    EXPECT_EQ(dialog.options.colorSpace, 2);
    EXPECT_EQ(dialog.options.color[3], 40);
}

// Goes the other way from the test above: stored values have to select the matching popup entries
// when the dialog opens. Indexes start at 0, so 3 is the fourth entry. No button is pressed, so
// Run cancels the dialog and its result is not checked.
TEST_F(RepeatDialogs, DirectionThreeSelectsTheFourthDirection)
{
    DistanceDialog dialog;
    dialog.repeat = Tile(100, 100);
    dialog.options.value3 = 3;
    dialog.options.blendMode = 0x4E726D6C;
    Run(dialog, kDistanceDialogID, [&](wxDialog* d) {
        EXPECT_EQ(Chosen(d, 9), "Izquierda-Arriba");
        EXPECT_EQ(Chosen(d, 10), "Normal");
    });
}

TEST_F(RepeatDialogs, MinimumRapportNeedsARatioDrop)
{
    struct
    {
        // A denominator of 0 means the drop is a plain distance and not a fraction, so 7 over 0
        // leaves the button disabled, while 1 over 4 enables it.
        int32_t num, den;
        bool enabled;
    } const cases[] = {{7, 0, false}, {1, 4, true}};
    for (const auto& c : cases) {
        FinalSizeDialog dialog;
        dialog.repeat = Tile(100, 50);
        dialog.repeat.offsetNum = c.num;
        dialog.repeat.offsetDen = c.den;
        dialog.options.length1 = dialog.options.length2 = 72.0;
        // In the disabled case the steps do not press OK, so the dialog ends by Cancel and only
        // the button's state is checked.
        const int32_t closed = Run(dialog, kFinalSizeDialogID, [&](wxDialog* d) {
            EXPECT_EQ(sADMItem.IsEnabled(sADMDialog.GetItem(d, 19)) != 0, c.enabled);
            if (c.enabled) {
                Tell(d, 19, kADMUserChangedNotifier);
                EXPECT_EQ(dialog.minimumPressed, 1);
                EXPECT_EQ(Text(d, 13), "1 x 4");
                Tell(d, 1, kADMUserChangedNotifier);
            }
        });
        if (c.enabled) {
            EXPECT_EQ(closed, 1);
            // A horizontal drop of 1/4: one step wide, four steps high, at 0,0.
            EXPECT_EQ(dialog.repeat.secondRight, 0);
            EXPECT_EQ(dialog.repeat.secondBottom, 0);
            // The extent is the far edge: 1 step of 100 across and 4 steps of 50 down, which makes
            // 200.
            EXPECT_EQ(dialog.repeat.extentH, 100);
            EXPECT_EQ(dialog.repeat.extentV, 200);
        }
    }
}

// Resolution and step shrink by the same factor. At 50 percent, 300 becomes 150 and the 200 by 100
// step becomes 100 by 50. Sizes typed afterwards in repeats have to be measured with the new step.
TEST_F(RepeatDialogs, HalfTheRepeatScaleHalvesTheResolutionAndTheSteps)
{
    FinalSizeDialog dialog;
    dialog.docResolution = 300.0;
    dialog.repeat = Tile(200, 100);
    dialog.options.length1 = dialog.options.length2 = 300.0;
    dialog.rulerUnits = 6; // repeats
    EXPECT_EQ(Run(dialog, kFinalSizeDialogID,
                  [&](wxDialog* d) {
                      EXPECT_DOUBLE_EQ(dialog.stepWidth, 200.0);
                      Enter(d, 24, "50");
                      EXPECT_DOUBLE_EQ(Number(d, 23), 150.0);
                      EXPECT_EQ(dialog.resolutionEdited, 1);
                      EXPECT_DOUBLE_EQ(dialog.stepWidth, 100.0);
                      EXPECT_DOUBLE_EQ(dialog.stepHeight, 50.0);
                      Enter(d, 7, "3"); // three repeats of the halved step
                      Enter(d, 8, "2");
                      Tell(d, 1, kADMUserChangedNotifier);
                  }),
              1);
    EXPECT_DOUBLE_EQ(dialog.options.length1, 150.0);
    EXPECT_DOUBLE_EQ(dialog.options.percent1, 50.0);
    // 3 repeats of 100 make 300, and 2 repeats of 50 make 100. With the old step they would be 600
    // and 200. Only the differences are compared, so the check does not depend on where the area
    // is placed.
    EXPECT_EQ(dialog.repeat.extentH - dialog.repeat.secondRight, 300);
    EXPECT_EQ(dialog.repeat.extentV - dialog.repeat.secondBottom, 100);
    EXPECT_EQ(dialog.sizeEdited, 1);
}

// One third of a 100-pixel tile is 33.333 pixels. The fraction is kept while the dialog is open
// and is rounded only when OK writes the record.
TEST_F(RepeatDialogs, ARatioSwitchedToPixelsIsRoundedOnOk)
{
    RapportDialog dialog;
    dialog.repeat = Tile(100, 100);
    dialog.repeat.offsetNum = 1;
    dialog.repeat.offsetDen = 3;
    dialog.dropUnits = 6;
    EXPECT_EQ(Run(dialog, kRapportDialogID,
                  [&](wxDialog* d) {
                      EXPECT_EQ(Text(d, 4), "1/3");
                      Choose(d, 7, 0);
                      // The switch to pixels turns the ratio into a plain value, and a denominator
                      // of 0 marks that.
                      EXPECT_DOUBLE_EQ(dialog.dropDenominator, 0.0);
                      EXPECT_NEAR(dialog.dropValue, 33.333, 1e-3);
                      EXPECT_EQ(Text(d, 4), "33.333");
                      Tell(d, 1, kADMUserChangedNotifier);
                  }),
              1);
    EXPECT_EQ(dialog.repeat.offsetNum, 33);
    EXPECT_EQ(dialog.repeat.offsetDen, 0);
}

TEST_F(RepeatDialogs, TheDropWarningFollowsTheTyping)
{
    RapportDialog dialog;
    dialog.repeat = Tile(100, 300);
    // Replaces the type set by Tile. The sides differ on purpose: the limit at the end is 30000 /
    // 300 = 100, and would come out as 300 if the width were used.
    dialog.repeat.tileType = 0; // vertical: the tile height counts
    dialog.repeat.offsetNum = 0;
    dialog.repeat.offsetDen = 0;
    struct
    {
        const char* text;
        bool warning;
        double value, denominator;
    } const cases[] = {
        {"1/2", false, 1, 2}, {"1/7", true, 1, 7},
        {"2/0", true, 2, 0}, // two repeats: 600 pixels against a 300-pixel tile
        {"x/3", true, 2, 0}, // not two integers: the previous drop stays
        {"7", true, 7, 0},    {"0", false, 0, 0},
        {"-", false, 0, 0}, // half typed: no number yet, no alert, the drop stays
    };
    // The cases share one open dialog, so their order counts: "x/3" is expected to keep the 2 and
    // 0 of the case before it, and "-" the 0 and 0.
    Run(dialog, kRapportDialogID, [&](wxDialog* d) {
        for (const auto& c : cases) {
            Enter(d, 4, c.text, kADMIntermediateChangedNotifier);
            EXPECT_EQ(dialog.DropWarningShown(), c.warning) << c.text;
            EXPECT_DOUBLE_EQ(dialog.dropValue, c.value) << c.text;
            EXPECT_DOUBLE_EQ(dialog.dropDenominator, c.denominator) << c.text;
        }
        Enter(d, 4, "1/4");
        EXPECT_EQ(dialog.dropUnits, 6) << "a ratio switches the unit to repeats";
        EXPECT_EQ(Chosen(d, 7), "repeticiones");
        // The unit is still repeats after the 1/4 above, so the number is read as repeats and not
        // as pixels.
        Enter(d, 4, "99999");
        EXPECT_DOUBLE_EQ(dialog.dropValue, 100.0)
            << "in repeats, clamped to 30000 pixels of a 300-pixel tile";
    });
}

// The repeat plug-in's own dialog resource carries the final-size and distance dialogs.
class OndavelResource : public DialogTest
{
protected:
    ScreenScope screen;
};

// Opens both dialogs from the plug-in's own resource and cancels them at once. It uses a fixture
// without the resources loaded by RepeatDialogs, so that the file under test is loaded by the test
// itself.
TEST_F(OndavelResource, CarriesTheFinalSizeAndDistanceDialogs)
{
    ASSERT_TRUE(LoadResourceFile("ondavel-module", ONDAVEL_XRC));
    FinalSizeDialog finalSize;
    DistanceDialog distance;
    for (RepeatFamilyDialog* dialog :
         {static_cast<RepeatFamilyDialog*>(&finalSize), static_cast<RepeatFamilyDialog*>(&distance)}) {
        const int32_t id = dialog == &finalSize ? kFinalSizeDialogID : kDistanceDialogID;
        bool opened = false;
        // Capturing by reference works because Run returns before this pass of the loop ends, and
        // opened and d are not used after that.
        WhenModal([&](wxDialog* d) {
            // Looked up before Cancel is sent, while the dialog is certain to be open. Both
            // dialogs must have items 1 and 5.
            opened = sADMDialog.GetItem(d, 5) != nullptr && sADMDialog.GetItem(d, 1) != nullptr;
            jovADMNotifier notifier;
            notifier.item = sADMDialog.GetItem(d, 2);
            notifier.dialog = d;
            notifier.type = kADMUserChangedNotifier;
            sADMDialog.GetNotifyProc(d)(d, &notifier);
        });
        // Cancel is item 2, and Run returns the number of the item that closed the dialog.
        EXPECT_EQ(dialog->Run(TestPlugin(), id), 2) << id;
        EXPECT_TRUE(opened) << id;
    }
}

} // namespace
