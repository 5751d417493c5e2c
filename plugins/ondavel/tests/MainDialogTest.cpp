// The repeat plug-in's main window, run modally from the module's own dialog resource and
// driven by item ids and notifiers as the dialog manager delivers them; a recording
// listener in the repeat stage's place hears what the preview would.
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/IconPushButtonPane.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/geometric/GridRecords.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/ondavel/OndavelDialog.h"
#include "plugins/repeatfamily/OndavelParameters.h"
#include "plugins/repeatfamily/RepeatDialogs.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <wx/control.h>
#include <wx/dialog.h>

using namespace panetest;

namespace {

// The same ids serve twice: Tell presses the button with them, and Run's result is compared with
// them to see which button closed the window.
constexpr int32_t kOK = OndavelDialog::kOK;
constexpr int32_t kCancel = OndavelDialog::kCancel;

// Stands in for the host's workspace query with a fixed 1280 x 980 rectangle whose top is 20, not
// 0, so a window placed by the workspace can be told from one placed by the monitor. The position
// and preview tests count on these numbers.
int32_t Workspace(_t_ADMRect* rect)
{
    *rect = {0, 20, 1280, 1000};
    return 1;
}

// Takes left, top, right, bottom but fills the bounds as top, left, bottom, right, so the two
// orders must not be mixed: Monitor(-1024, 0, 0, 768, false) gives {0, -1024, 768, 0}.
MonitorBounds Monitor(int32_t left, int32_t top, int32_t right, int32_t bottom, bool primary)
{
    return {{top, left, bottom, right}, primary};
}

// What the repeat stage would hear: each message with a copy of its record.
class Heard : public CListener
{
public:
    // Runs while the fixture is being constructed, so GetGlobalDataController is called before
    // SetUp.
    Heard() : CListener(GetGlobalDataController()) {}
    // The parameter is untyped, so the message number alone decides which record is copied and how
    // many bytes are read. Copying during the call lets a test look at the values later, whatever
    // becomes of the sender's record. A number not listed here is noted without touching the
    // parameter.
    void ListenToMessage(int32_t message, void* parameter) override
    {
        messages.push_back(message);
        if (message == OndavelDialog::kRepeatMessage)
            std::memcpy(&repeat, parameter, sizeof repeat);
        else if (message == OndavelDialog::kAreaMessage)
            std::memcpy(&area, parameter, sizeof area);
        else if (message == OndavelDialog::kZoomMessage)
            std::memcpy(&zoom, parameter, sizeof zoom);
        else if (message == OndavelDialog::kDisplayMessage)
            std::memcpy(&display, parameter, sizeof display);
    }
    // Grows from the moment the window starts talking; a test that checks the exact list clears it
    // just before the step it measures.
    std::vector<int32_t> messages;
    // These four keep only the latest record of their kind, and clearing messages does not reset
    // them. Check messages first to know that a record is fresh.
    VRapport repeat{};
    VRect area{};
    double zoom = 0;
    Repeat display{};
};

// Shared setup for the tests that open the window. A test adjusts links, constructs its dialog
// from them, fills it, and passes Run the steps to take while the window is up. The dialogs are
// locals of the test bodies, so the results and listener that links points to outlive them.
class OndavelMainDialog : public DialogTest
{
protected:
    // The panel brightness goes to the base at construction, which is why a different panel needs
    // a derived fixture and not a call in the test.
    explicit OndavelMainDialog(const char* brightness = "kPanelBrightnessOriginal") : DialogTest(brightness)
    {
    }
    void SetUp() override
    {
        DialogTest::SetUp();
        // A function static, so the resource is loaded once per process and shared by the derived
        // fixture too. If that one load fails, the assertion below stops each later test in its
        // setup as well.
        static const bool loaded = LoadResourceFile("ondavel-ui", ONDAVEL_XRC);
        ASSERT_TRUE(loaded);
        // This setting lives outside the fixture, so TearDown clears it again; otherwise the fixed
        // workspace would carry over into whatever test runs next.
        SetPlacementScreenQueries(&Workspace, nullptr);
        links.plugin = TestPlugin();
        // Pointers to the fixture's own members, which lets a test read what the window recorded
        // or sent without asking the dialog.
        links.results = &results;
        links.repeatStage = &heard;
        links.documentWidth = 100;
        links.documentHeight = 80;
        links.documentMode = FourCC("RGBC");
        // Deliberately not the same rectangle as Workspace: with a single monitor the window is
        // expected to follow the workspace's 20 to 1000, not this 0 to 1024.
        links.monitors = std::vector<MonitorBounds>{Monitor(0, 0, 1280, 1024, true)};
    }
    void TearDown() override
    {
        SetPlacementScreenQueries(nullptr, nullptr);
        DialogTest::TearDown();
    }

    // A tile of width x height at 72 ppi repeated at the document's resolution, three
    // steps each way.
    void Fill(OndavelDialog& dialog, int32_t width, int32_t height)
    {
        // Call it before Run and before setting single fields: it replaces the whole repeat and
        // options records, so anything a test set earlier in them is lost. The drop, second and
        // origin values all start at zero.
        VRapport& r = dialog.repeat;
        r = VRapport{};
        r.tileType = 1;
        r.tileRight = width;
        r.tileBottom = height;
        // Three steps with no distance between tiles, so a 100-pixel tile gives an extent of 300.
        // Tests that change the final size can therefore tell the new extent from this one.
        r.extentH = 3 * width;
        r.extentV = 3 * height;
        dialog.options = Repeat{};
        dialog.options.enabled = 1;
        // The mode that the opening test expects item 49 to show as Normal.
        dialog.options.blendMode = 0x4E726D6C;
        dialog.options.length1 = dialog.options.length2 = 72.0;
        // Equal to both tile lengths, so tile pixels and document pixels count one to one in the
        // expected values: a 100-pixel tile plus a distance of 20 makes a step of 120.
        dialog.docResolution = 72.0;
        dialog.name = "motif";
    }

    // Runs the window; the steps run inside the modal loop, then Cancel ends it if it is
    // still open.
    int32_t Run(OndavelDialog& dialog, std::function<void(wxDialog*)> steps)
    {
        // Run does not return until the window closes, so the steps have to be queued with
        // WhenModal beforehand. The IsModal check matters when a step has already closed the
        // window with OK or Repeat: a further Cancel would be sent to a window that is no longer
        // running.
        ModalWatchdog watchdog;
        WhenModal([steps](wxDialog* d) {
            steps(d);
            if (d->IsModal())
                TellItem(d, kCancel, kADMUserChangedNotifier);
        });
        // Gives the id that ended the window: the button a step pressed, or Cancel if the steps
        // left it open. Tests that ignore the result make their checks inside the steps, before
        // that Cancel is sent.
        return dialog.Run();
    }
    static void Tell(wxDialog* d, int32_t id) { TellItem(d, id, kADMUserChangedNotifier); }
    // The text has to be in the item before the notifier goes out, since the notifier is what
    // makes the window take up the new value.
    static void Enter(wxDialog* d, int32_t id, const std::string& text)
    {
        SetItemTextUTF8(sADMDialog.GetItem(d, id), text);
        Tell(d, id);
    }
    // Same order as Enter: select first, then notify. In the drop-units popup the tests use entry
    // 0 for pixels and 6 for repeats.
    static void Choose(wxDialog* d, int32_t id, int32_t entry)
    {
        SelectPopupEntry(sADMDialog.GetItem(d, id), entry);
        Tell(d, id);
    }
    static std::string Text(wxDialog* d, int32_t id) { return ItemText(d, id); }

    OndavelDialogLinks links;
    OndavelParameters results;
    Heard heard;
    PrefsScope prefs{"OndavelMainDialog"};
};

TEST_F(OndavelMainDialog, ARatioSwitchesToRepeatsAndPixelsThenGiveAThirdOfTheTile)
{
    OndavelDialog dialog(links);
    Fill(dialog, 90, 60);
    EXPECT_EQ(Run(dialog,
                  [&](wxDialog* d) {
                      // Typing a ratio changes the unit as well as the value: the text is split
                      // into 1 and 3, and the popup moves from pixels to repeats by itself.
                      Enter(d, OndavelDialog::kDrop, "1/3");
                      EXPECT_EQ(ReadPopup(d, OndavelDialog::kDropUnits).active, 6) << "repeats";
                      EXPECT_EQ(dialog.dropUnits, 6);
                      EXPECT_EQ(dialog.repeat.offsetNum, 1);
                      EXPECT_EQ(dialog.repeat.offsetDen, 3);
                      EXPECT_TRUE(results.dropGiven);
                      // Going back to pixels turns the ratio into a plain number: 90 x 1 / 3 = 30.
                      // The denominator drops to 0, which marks an offset that is not a ratio.
                      Choose(d, OndavelDialog::kDropUnits, 0);
                      EXPECT_DOUBLE_EQ(dialog.dropDenominator, 0.0);
                      EXPECT_DOUBLE_EQ(dialog.dropValue, 30.0) << "a third of the 90-pixel width";
                      EXPECT_EQ(Text(d, OndavelDialog::kDrop), "30");
                      Tell(d, kOK);
                  }),
              kOK);
    // Read after Run has returned, so this shows that OK leaves the converted drop in the record
    // and does not bring the ratio back.
    EXPECT_EQ(dialog.repeat.offsetNum, 30);
    EXPECT_EQ(dialog.repeat.offsetDen, 0);
    EXPECT_EQ(dialog.dropUnits, 0);
}

// Each text is typed into a fresh window, and the table gives the offset, denominator and unit
// that must result. For 2/0 the tile is 100 wide, so two repeats are stored as 200 pixels with no
// denominator while the popup shows repeats.
TEST_F(OndavelMainDialog, DropTextsThatAreNoRatioKeepThePreviousDrop)
{
    struct Case
    {
        const char* text;
        int32_t offset, denominator, units;
    };
    const Case cases[] = {
        {"x/3", 12, 0, 0},      // not two integers: the 12 pixels and their unit stay
        {"2/0", 200, 0, 6},     // a zero denominator: two repeats of the tile
        {"45", 45, 0, 0},       // a plain number in the unit shown
        {"40000", 30000, 0, 0}, // past the limit: clamped when stored
    };
    for (const Case& c : cases) {
        OndavelDialog dialog(links);
        Fill(dialog, 100, 100);
        // A nonzero starting drop, so a refused text that keeps 12 differs from one that is read
        // as 0.
        dialog.repeat.offsetNum = 12;
        Run(dialog, [&](wxDialog* d) {
            Enter(d, OndavelDialog::kDrop, c.text);
            EXPECT_EQ(dialog.repeat.offsetNum, c.offset) << c.text;
            EXPECT_EQ(dialog.repeat.offsetDen, c.denominator) << c.text;
            EXPECT_EQ(dialog.dropUnits, c.units) << c.text;
        });
    }
}

TEST_F(OndavelMainDialog, MinimumRapportOfAHorizontalRatioIsOneStepWideAndTheProductHigh)
{
    OndavelDialog dialog(links);
    Fill(dialog, 100, 80);
    // A drop of 1/4 comes back into line after four steps, so the smallest rapport is 100 wide and
    // 1 x 4 x 80 = 320 high.
    dialog.repeat.offsetNum = 1;
    dialog.repeat.offsetDen = 4;
    // Nonzero on purpose: the minimum rapport must set both back to 0, and starting from 0 would
    // not show it.
    dialog.repeat.secondRight = 10;
    dialog.repeat.secondBottom = 5;
    Run(dialog, [&](wxDialog* d) {
        // Drops what was heard while the window opened, so the list compared below belongs to this
        // click alone.
        heard.messages.clear();
        Tell(d, OndavelDialog::kMinimumRapport);
        EXPECT_TRUE(dialog.minimumRapport);
        EXPECT_TRUE(ItemChecked(d, OndavelDialog::kMinimumRapport));
        EXPECT_EQ(dialog.repeat.secondRight, 0);
        EXPECT_EQ(dialog.repeat.secondBottom, 0);
        EXPECT_EQ(dialog.repeat.extentH, 100) << "one step wide";
        EXPECT_EQ(dialog.repeat.extentV, 320) << "1 x 4 steps of 80 high";
        EXPECT_DOUBLE_EQ(dialog.repeatsH, 1.0);
        EXPECT_DOUBLE_EQ(dialog.repeatsV, 4.0);
        // The comparison covers order as well as content: repeat, then area, then zoom, and no
        // display message.
        EXPECT_EQ(heard.messages,
                  (std::vector<int32_t>{OndavelDialog::kRepeatMessage, OndavelDialog::kAreaMessage,
                                        OndavelDialog::kZoomMessage}));
        EXPECT_EQ(heard.repeat.extentV, 320);
        // The area message carries the new extents, so the preview's area and the repeat record
        // must agree.
        EXPECT_EQ(heard.area.bottom, 320);
        EXPECT_EQ(heard.area.right, 100);
        EXPECT_TRUE(results.minimumRapport);
        EXPECT_TRUE(results.finalSizeGiven);
        // Vertical now: the product runs across.
        Tell(d, OndavelDialog::kVertical);
        // With the drop vertical the roles swap: 1 x 4 x 100 = 400 across and a single step of 80
        // down. The extents follow at once because the minimum is still on.
        EXPECT_EQ(dialog.repeat.extentH, 400);
        EXPECT_EQ(dialog.repeat.extentV, 80);
        // A second press switches the minimum off, in the dialog and in the recorded results
        // alike.
        Tell(d, OndavelDialog::kMinimumRapport);
        EXPECT_FALSE(dialog.minimumRapport);
        EXPECT_FALSE(results.minimumRapport);
    });
}

TEST_F(OndavelMainDialog, OneMonitorIsTheWorkspaceAndASecondOnTheLeftMovesEveryControl)
{
    // Kept outside both runs: the one-monitor window fills them, and the two-monitor window is
    // measured against them.
    _t_ADMRect designOk{}, designName{};
    {
        OndavelDialog dialog(links);
        Fill(dialog, 100, 100);
        Run(dialog, [&](wxDialog* d) {
            _t_ADMRect bounds{};
            sADMDialog.GetBoundsRect(d, &bounds);
            EXPECT_EQ(bounds.left, 0);
            EXPECT_EQ(bounds.top, 20);
            EXPECT_EQ(bounds.right, 1280);
            EXPECT_EQ(bounds.bottom, 1000);
            EXPECT_EQ(dialog.placement.controlShift, 0);
            sADMItem.GetBoundsRect(sADMDialog.GetItem(d, kOK), &designOk);
            sADMItem.GetBoundsRect(sADMDialog.GetItem(d, OndavelDialog::kName), &designName);
        });
    }
    // The second monitor reaches 1024 to the left of the first and starts at 0, above the
    // workspace's top of 20. The window must stretch over both in width, from -1024 to 1280, yet
    // keep its top at 20.
    links.monitors =
        std::vector<MonitorBounds>{Monitor(0, 20, 1280, 1000, true), Monitor(-1024, 0, 0, 768, false)};
    OndavelDialog dialog(links);
    Fill(dialog, 100, 100);
    Run(dialog, [&](wxDialog* d) {
        _t_ADMRect bounds{};
        sADMDialog.GetBoundsRect(d, &bounds);
        EXPECT_EQ(bounds.left, -1024);
        EXPECT_EQ(bounds.right, 1280);
        EXPECT_EQ(bounds.top, 20) << "the top stays the workspace's";
        // The window's left edge moved from 0 to -1024, so controls have to move right by 1024
        // inside it to stay at the same place on the screen. The shift is horizontal only, hence
        // the unchanged top of OK.
        EXPECT_EQ(dialog.placement.controlShift, 1024);
        _t_ADMRect ok{}, nameItem{};
        sADMItem.GetBoundsRect(sADMDialog.GetItem(d, kOK), &ok);
        sADMItem.GetBoundsRect(sADMDialog.GetItem(d, OndavelDialog::kName), &nameItem);
        EXPECT_EQ(ok.left, designOk.left + 1024);
        EXPECT_EQ(nameItem.left, designName.left + 1024);
        EXPECT_EQ(ok.top, designOk.top);
    });
}

TEST_F(OndavelMainDialog, RepeatOverAnOpenDocumentAsksOnceAndTheSecondButtonKeepsTheWindow)
{
    // Counts how often the window looks up the name, apart from how often it shows a message. Both
    // must be 2 after the two presses, as a No is not remembered.
    int asked = 0;
    links.documentExists = [&](const std::string& title) {
        ++asked;
        return title == "motif";
    };
    OndavelDialog dialog(links);
    Fill(dialog, 100, 100);
    MessageBoxAnswers answers;
    EXPECT_EQ(Run(dialog,
                  [&](wxDialog* d) {
                      // Taken before the first press, to show that answering No leaves the repeat
                      // as it was.
                      const VRapport before = dialog.repeat;
                      answers.answer = wxID_NO;
                      Tell(d, OndavelDialog::kRepeat);
                      EXPECT_TRUE(d->IsModal()) << "the second button keeps the window open";
                      EXPECT_EQ(answers.messages.size(), 1u);
                      EXPECT_TRUE(VRapportEquals(before, dialog.repeat));
                      EXPECT_EQ(dialog.name, "motif");
                      // The answer is changed between the presses, so the same question now lets
                      // Repeat through and ends the window with kRepeat.
                      answers.answer = wxID_YES;
                      Tell(d, OndavelDialog::kRepeat);
                  }),
              OndavelDialog::kRepeat);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(answers.messages.size(), 2u);
    // Looks for one word of the Spanish message only, so the rest of the text can change without
    // breaking the test.
    EXPECT_NE(answers.messages[0].find("nombre"), std::string::npos) << answers.messages[0];

    // A name no document has: Repeat ends at once.
    OndavelDialog other(links);
    Fill(other, 100, 100);
    other.name = "another";
    EXPECT_EQ(Run(other, [&](wxDialog* d) { Tell(d, OndavelDialog::kRepeat); }), OndavelDialog::kRepeat);
    // Still the two messages from the first window: a name with no open document raises no
    // question.
    EXPECT_EQ(answers.messages.size(), 2u);
}

TEST_F(OndavelMainDialog, NamesAreCutAtAWholeCharacterAndSlashesOrControlsRefused)
{
    struct Case
    {
        std::string typed;
        bool accepted;
        std::string kept;
    };
    // A name holds at most 63 bytes, so 62 leave room for one more. The é takes two bytes in UTF-8
    // and would be split by a cut at 63, so it is dropped whole; 70 plain letters are simply cut
    // to 63.
    const std::string sixtyTwo(62, 'a');
    const Case cases[] = {
        {"motif repeat", true, "motif repeat"},
        {sixtyTwo + "\xC3\xA9", true, sixtyTwo}, // the é would end at byte 64
        {std::string(70, 'b'), true, std::string(63, 'b')},
        {"a/b", false, ""},
        {"tab\there", false, ""},
        {"bell\x7f", false, ""},
    };
    for (const Case& c : cases) {
        // Compared only for accepted names; what AcceptName leaves here after a refusal is not
        // part of the test.
        std::string kept;
        EXPECT_EQ(OndavelDialog::AcceptName(c.typed, kept), c.accepted) << c.typed;
        if (c.accepted) {
            EXPECT_EQ(kept, c.kept) << c.typed;
        }
    }

    OndavelDialog dialog(links);
    Fill(dialog, 100, 100);
    MessageBoxAnswers answers;
    answers.answer = wxID_OK;
    Run(dialog, [&](wxDialog* d) {
        // A refused name raises one alert, and both the dialog's name and the field go back to the
        // last accepted one, so the screen and the stored name stay equal.
        Enter(d, OndavelDialog::kName, "new/name");
        EXPECT_EQ(answers.messages.size(), 1u) << "the field's alert";
        EXPECT_EQ(dialog.name, "motif");
        EXPECT_EQ(Text(d, OndavelDialog::kName), "motif");
        Enter(d, OndavelDialog::kName, "new name");
        EXPECT_EQ(dialog.name, "new name");
    });
}

TEST_F(OndavelMainDialog, TheDropWarningFollowsTheDropAgainstTheTile)
{
    OndavelDialog dialog(links);
    Fill(dialog, 100, 100);
    Run(dialog, [&](wxDialog* d) {
        // On a 100-pixel tile 25 fits four times and 7 does not fit evenly; a quarter is 25 whole
        // pixels and a third is not whole. The plain numbers come first because typing a ratio
        // switches the unit to repeats, and a later 7 would then be read in that unit.
        const struct
        {
            const char* text;
            bool warning;
        } cases[] = {{"0", false}, {"7", true}, {"25", false}, {"1/3", true}, {"1/4", false}};
        for (const auto& c : cases) {
            Enter(d, OndavelDialog::kDrop, c.text);
            EXPECT_EQ(DropWarningShown(dialog.CurrentDrop()), c.warning) << c.text;
        }
        // The user data is an untyped pointer, so it must be cast to the very type it was stored
        // as. The dialog is converted to its DropWarningSource base for the comparison, as that
        // base may sit at another address than the dialog itself.
        auto* source = static_cast<DropWarningSource*>(
            sADMItem.GetUserData(sADMDialog.GetItem(d, OndavelDialog::kDropWarning)));
        EXPECT_EQ(source, static_cast<DropWarningSource*>(&dialog))
            << "the warning item draws from the window";
    });
}

// The warning picture as the window draws it: its dark mark shows inside the warning item
// for a drop that does not divide the tile, and only then.
TEST_F(OndavelMainDialog, TheWarningPictureShowsOnlyForADropThatLeavesASeam)
{
    for (const int32_t drop : {7, 25}) {
        OndavelDialog dialog(links);
        Fill(dialog, 100, 100);
        // Set before the window opens, so the picture has to be right on the first drawing,
        // without any edit to trigger it.
        dialog.repeat.offsetNum = drop;
        Run(dialog, [&](wxDialog* d) {
            _t_ADMRect item{};
            sADMItem.GetBoundsRect(sADMDialog.GetItem(d, OndavelDialog::kDropWarning), &item);
            const WindowShot shot(d);
            // An assertion here leaves only the steps, not the test, so Run still sends Cancel and
            // the window closes.
            ASSERT_TRUE(shot.Valid());
            // Starts at white and falls to the darkest gray found in the item. Searching the whole
            // rectangle avoids depending on where in the item the mark is drawn.
            int darkest = 255;
            for (int32_t y = item.top; y < item.bottom; ++y)
                for (int32_t x = item.left; x < item.right; ++x)
                    darkest = std::min(darkest, shot.Gray(x, y));
            EXPECT_EQ(darkest < 80, drop == 7) << drop << " pixels on 100, darkest " << darkest;
        });
    }
}

TEST_F(OndavelMainDialog, ASecondOriginValueDisablesTheDropControlsAndTheDetection)
{
    struct Case
    {
        int32_t originV, originH;
        bool dropEnabled, detectEnabled;
    };
    // The two origins act differently: a vertical value switches off detection alone, while a
    // horizontal one switches off the drop controls as well.
    const Case cases[] = {{0, 0, true, true}, {5, 0, true, false}, {0, 5, false, false}};
    for (const Case& c : cases) {
        OndavelDialog dialog(links);
        Fill(dialog, 100, 100);
        dialog.repeat.originV = c.originV;
        dialog.repeat.originH = c.originH;
        Run(dialog, [&](wxDialog* d) {
            // Written as bare item ids; these four are expected to switch together.
            for (int32_t id : {62, 39, 38, 40})
                EXPECT_EQ(ItemEnabled(d, id), c.dropEnabled)
                    << id << " origin " << c.originV << "," << c.originH;
            EXPECT_EQ(ItemEnabled(d, OndavelDialog::kDetect), c.detectEnabled);
        });
    }
}

TEST_F(OndavelMainDialog, DetectionTakesTheDetectedDropAndShowsIt)
{
    // Replaces the real detection with a fixed answer: a drop of 1/2 and tile type 0. Fill starts
    // with type 1, which the window shows as Horizontal, so the Vertical check below proves that
    // the direction is taken over too.
    links.detectRepeat = [](VRapport& r) {
        r.tileType = 0;
        r.offsetNum = 1;
        r.offsetDen = 2;
    };
    OndavelDialog dialog(links);
    Fill(dialog, 100, 100);
    Run(dialog, [&](wxDialog* d) {
        heard.messages.clear();
        Tell(d, OndavelDialog::kDetect);
        EXPECT_EQ(Text(d, OndavelDialog::kDrop), "1/2");
        EXPECT_EQ(ReadPopup(d, OndavelDialog::kDropUnits).active, 6);
        EXPECT_TRUE(ItemChecked(d, OndavelDialog::kVertical));
        EXPECT_EQ(dialog.repeat.offsetDen, 2);
        EXPECT_EQ(dialog.repeat.tileType, 0);
        EXPECT_EQ(heard.messages.size(), 3u) << "the drop changed: the preview hears it";
        heard.messages.clear();
        // The stub gives the same answer again. The window has to compare the result with what it
        // holds and stay silent, so the preview is not redrawn for nothing.
        Tell(d, OndavelDialog::kDetect);
        EXPECT_TRUE(heard.messages.empty()) << "the same drop again changes nothing";
    });
}

TEST_F(OndavelMainDialog, TheSubDialogsHandTheirChoicesBackAndTellThePreview)
{
    OndavelDialog dialog(links);
    Fill(dialog, 100, 50);
    Run(dialog, [&](wxDialog* d) {
        // The distance dialog: 20 pixels across, Multiply; OK.
        heard.messages.clear();
        // Queued before the button is pressed, because Tell does not return until the sub-dialog
        // has closed. Inside it the ids are the sub-dialog's own: 1 is OK and 2 is Cancel.
        WhenModal([](wxDialog* sub) {
            SetItemTextUTF8(sADMDialog.GetItem(sub, 5), "20");
            TellItem(sub, 5, kADMUserChangedNotifier);
            SelectPopupEntry(sADMDialog.GetItem(sub, 10), 1);
            TellItem(sub, 10, kADMUserChangedNotifier);
            TellItem(sub, 1, kADMUserChangedNotifier);
        });
        Tell(d, OndavelDialog::kEditDistance);
        // A new distance changes only how the tiles are displayed, so one display message goes out
        // and not the three that follow a change of the repeat.
        EXPECT_EQ(heard.messages, std::vector<int32_t>{OndavelDialog::kDisplayMessage});
        EXPECT_EQ(heard.display.value2, 20);
        EXPECT_EQ(heard.display.blendMode, 0x4D6C7470);
        // Tile width plus distance: 100 + 20. The final-size step below builds on it, so the order
        // of these parts matters.
        EXPECT_DOUBLE_EQ(dialog.stepWidth, 120.0);
        EXPECT_EQ(Text(d, 49), "Multiplicar");
        EXPECT_TRUE(results.distanceGiven);
        EXPECT_DOUBLE_EQ(results.distanceHorizontal, 20.0);
        EXPECT_EQ(results.distanceHorizontalUnit, kMeasurePixel);
        EXPECT_EQ(results.distanceMethod, FourCC("Mltp"));
        EXPECT_EQ(results.distanceDirection, FourCC("DrRD"));

        // The final-size dialog: two steps across, then OK.
        heard.messages.clear();
        // 240 is two steps of 120, so the number of repeats across must come out as 2. Without the
        // distance set above it would be 2.4.
        WhenModal([](wxDialog* sub) {
            SetItemTextUTF8(sADMDialog.GetItem(sub, 7), "240");
            TellItem(sub, 7, kADMUserChangedNotifier);
            TellItem(sub, 1, kADMUserChangedNotifier);
        });
        Tell(d, OndavelDialog::kEditFinalSize);
        EXPECT_EQ(heard.messages,
                  (std::vector<int32_t>{OndavelDialog::kRepeatMessage, OndavelDialog::kAreaMessage,
                                        OndavelDialog::kZoomMessage}));
        // The final width is the extent less secondRight, so the test checks the difference and
        // not the extent alone.
        EXPECT_EQ(dialog.repeat.extentH - dialog.repeat.secondRight, 240);
        EXPECT_DOUBLE_EQ(dialog.repeatsH, 2.0);
        EXPECT_TRUE(results.finalSizeGiven);
        EXPECT_DOUBLE_EQ(results.finalSizeHorizontal, 240.0);
        EXPECT_EQ(results.finalSizeHorizontalUnit, kMeasurePixel);

        // Cancel in a sub-dialog changes nothing and tells nobody.
        heard.messages.clear();
        const VRapport before = dialog.repeat;
        // Queued and pressed like the two before, but closed with Cancel: the repeat must equal
        // the copy taken just above, and no message may go out.
        WhenModal([](wxDialog* sub) { TellItem(sub, 2, kADMUserChangedNotifier); });
        Tell(d, OndavelDialog::kEditFinalSize);
        EXPECT_TRUE(heard.messages.empty());
        EXPECT_TRUE(VRapportEquals(before, dialog.repeat));
    });
}

TEST_F(OndavelMainDialog, ClosingWritesTheMinimumAndTileDrawingPreferences)
{
    // Must be stored before the window runs, as the dialog reads it on opening; the expectation in
    // the steps checks that reading.
    PrefSetBoolean(OndavelDialog::kDrawTileKey, 1);
    OndavelDialog dialog(links);
    Fill(dialog, 100, 100);
    dialog.repeat.offsetNum = 1;
    dialog.repeat.offsetDen = 2;
    EXPECT_EQ(Run(dialog,
                  [&](wxDialog* d) {
                      EXPECT_TRUE(dialog.drawTiles) << "read when the window opens";
                      Tell(d, OndavelDialog::kMinimumRapport);
                      Tell(d, kOK);
                  }),
              kOK);
    // Cleared first, so a 1 below can only come from the stored preferences. They are read after
    // Run has returned, because the window writes them as it closes.
    uint8_t minimum = 0, tiles = 0;
    EXPECT_TRUE(PrefGetBoolean("Interface.AuroRapportMinimum", &minimum));
    EXPECT_EQ(minimum, 1);
    EXPECT_TRUE(PrefGetBoolean("Interface.DrawTileEnable", &tiles));
    EXPECT_EQ(tiles, 1);
}

TEST_F(OndavelMainDialog, TheWindowOpensTheRepeatWithItsTextsAndGrowsThePreview)
{
    OndavelDialog dialog(links);
    Fill(dialog, 100, 80);
    // An offset with no denominator, so the field shows the plain number 25 and not a ratio.
    dialog.repeat.offsetNum = 25;
    dialog.rulerUnits = 0;
    Run(dialog, [&](wxDialog* d) {
        EXPECT_EQ(Text(d, OndavelDialog::kName), "motif");
        EXPECT_EQ(Text(d, OndavelDialog::kDrop), "25");
        EXPECT_TRUE(ItemChecked(d, OndavelDialog::kHorizontal));
        EXPECT_FALSE(ItemChecked(d, OndavelDialog::kVertical));
        // Items 48 to 50 are the texts beside the window's settings, in the resource's Spanish.
        // They show the values Fill put into the options, before any sub-dialog has been opened.
        EXPECT_EQ(Text(d, 48), "Relativa");
        EXPECT_EQ(Text(d, 49), "Normal");
        EXPECT_EQ(Text(d, 50), "Derecha-Abajo");
        EXPECT_FALSE(ItemEnabled(d, OndavelDialog::kFillColor));
        // The preview took the workspace's growth: the window is 1280 x 980.
        _t_ADMRect preview{};
        sADMItem.GetBoundsRect(sADMDialog.GetItem(d, OndavelDialog::kPreview), &preview);
        // Lower bounds and not exact sizes, so small changes to the layout do not break the test
        // while a preview that failed to grow still does.
        EXPECT_GT(preview.right, 900);
        EXPECT_GT(preview.bottom, 700);
    });
}

// The detection button's pictures follow the host panel: the dark set (16221..16223) on a
// medium or dark panel, the light set (16121..16123) otherwise.
class OndavelMainDialogDark : public OndavelMainDialog
{
protected:
    // Changes nothing but the brightness, which has to be known before the base fixture sets up
    // the panel.
    OndavelMainDialogDark() : OndavelMainDialog("kPanelBrightnessDarkGray") {}
};

TEST_F(OndavelMainDialog, TheDetectionButtonDrawsTheLightPicturesOnALightPanel)
{
    OndavelDialog dialog(links);
    Fill(dialog, 100, 100);
    Run(dialog, [&](wxDialog*) {
        ASSERT_NE(dialog.DetectionButton(), nullptr);
        // The first picture of the light set, expected for an enabled button that nobody is
        // pressing.
        EXPECT_EQ(dialog.DetectionButton()->CurrentPicture(), 16121);
    });
}

TEST_F(OndavelMainDialogDark, TheDetectionButtonDrawsTheDarkPicturesOnADarkPanel)
{
    OndavelDialog dialog(links);
    Fill(dialog, 100, 100);
    // A vertical origin is enough to disable detection, as the second-origin test shows, so one
    // run covers both the dark set and its disabled picture, 16223.
    dialog.repeat.originV = 3; // disabled: the disabled picture of the set
    Run(dialog, [&](wxDialog*) {
        ASSERT_NE(dialog.DetectionButton(), nullptr);
        EXPECT_EQ(dialog.DetectionButton()->CurrentPicture(), 16223);
    });
}

TEST(OndavelDialogValues, PreviewRecordByDocumentMode)
{
    // These value tests call static functions or plain comparisons and need neither window nor
    // fixture. Two different marks, at slots 0 and 55, show that the document's channel map is
    // carried over in each mode.
    ChannelSelection document = EmptyChannelSelection();
    document.map[0] = 2;
    document.map[55] = 7;
    struct Case
    {
        // Four characters and the closing zero.
        char mode[5];
        int32_t preview;
        bool colour, extra;
    };
    // Most modes take the colour lists, Mlth takes the extra channels instead, and Indl takes
    // neither, so all its masks must be zero although its preview mode is 3.
    const Case cases[] = {{"ECMY", 4, true, false}, {"Gryc", 1, true, false}, {"Grys", 1, true, false},
                          {"HSBl", 6, true, false}, {"HSLC", 5, true, false}, {"LbCl", 9, true, false},
                          {"RGBC", 3, true, false}, {"Mlth", 7, false, true}, {"Indl", 3, false, false}};
    for (const Case& c : cases) {
        const ChannelSelection r = OndavelDialog::PreviewRecord(FourCC(c.mode), document);
        EXPECT_EQ(r.mode, c.preview) << c.mode;
        // In the lists a chain reads: every colour channel with its transparency, or every
        // extra channel; all of a list takes the document's own.
        EXPECT_EQ(r.mask[kChannelListComposite], c.colour ? InheritMask : 0) << c.mode;
        EXPECT_EQ(r.mask[kChannelListTransparency], c.colour ? InheritMask : 0) << c.mode;
        EXPECT_EQ(r.mask[kChannelListAlpha], c.extra ? InheritMask : 0) << c.mode;
        // These lists must stay empty whatever the mode, so a new mode that fills one of them
        // fails here.
        for (int32_t list : {kChannelListLayerMask, kChannelListMergedComposite,
                             kChannelListMergedTransparency, kChannelListSelection})
            EXPECT_EQ(r.mask[list], 0u) << c.mode << " list " << list;
        EXPECT_EQ(r.map[0], 2) << c.mode;
        EXPECT_EQ(r.map[55], 7) << c.mode;
    }
}

TEST(OndavelDialogValues, TheZoomFitsTheFinalAreaAtMostOne)
{
    struct Case
    {
        double width, height;
        int32_t areaWidth, areaHeight;
        double zoom;
    };
    // The results fit a margin of 4 pixels taken from each side length of the preview. For 1000 x
    // 500 in 504 x 1004 that is 500 / 1000 = 0.5 across and 1000 / 500 = 2 down, and the smaller
    // wins. For 30000 in 104 it is 100 / 30000, cut to 0.0033; in 24 it would be under 0.001, so
    // the lower limit of 0.002 applies.
    const Case cases[] = {
        {300, 200, 604, 404, 1.0},    // fits twice: still 1
        {1000, 500, 504, 1004, 0.5},  // the width decides
        {3000, 3000, 1004, 304, 0.1}, // the height decides
        {30000, 1, 104, 104, 0.0033}, // cut to four decimals
        {30000, 1, 24, 24, 0.002},    // below the smallest zoom: the smallest
        {100, 100, 2, 2, 0.002},      // a preview smaller than its margin
        {0, 0, 500, 500, 1.0},        // an empty area: actual pixels
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(OndavelDialog::FitZoom(c.width, c.height, c.areaWidth, c.areaHeight), c.zoom)
            << c.width << " x " << c.height << " in " << c.areaWidth << " x " << c.areaHeight;
}

TEST(OndavelDialogValues, EqualityLooksAtTheComparedFieldsOnly)
{
    VRapport a{};
    a.tileRight = 100;
    VRapport b = a;
    // Padding and reserved bytes may differ between records that mean the same repeat, so they
    // must not make the window think something changed.
    b.reserved[0] = 9; // outside the compared fields
    b.padding1[0] = 1;
    EXPECT_TRUE(VRapportEquals(a, b));
    // Pointers to members let one loop raise each field in turn, on a fresh copy, so a mismatch
    // can come from that field alone. A field added to the comparison belongs in this list too.
    int32_t VRapport::*fields[] = {&VRapport::offsetNum, &VRapport::offsetDen,  &VRapport::tileTop,
                                   &VRapport::secondTop, &VRapport::secondLeft, &VRapport::extentH,
                                   &VRapport::originV,   &VRapport::originH};
    for (auto field : fields) {
        VRapport c = a;
        c.*field += 1;
        EXPECT_FALSE(VRapportEquals(a, c));
    }
    // Named like a spare byte, but it does count in the comparison.
    VRapport flags = a;
    flags.extraByte2 = 1;
    EXPECT_FALSE(VRapportEquals(a, flags));

    Repeat x{};
    x.length1 = 72.0;
    Repeat y = x;
    EXPECT_TRUE(RepeatDisplayEquals(x, y));
    y.percent2 = 50.0;
    EXPECT_FALSE(RepeatDisplayEquals(x, y));
    // Put back to equal first, so only the last colour byte can cause the difference.
    y = x;
    y.color[3] = 1;
    EXPECT_FALSE(RepeatDisplayEquals(x, y));
}

} // namespace
