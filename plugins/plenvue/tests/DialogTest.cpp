// The repeat view's dialog on the module's own resource, run modally under the toolkit and
// driven from its modal loop: the texts of the three sections by unit and mode, the curve
// option, the detection button and its pictures, the banner and the version.
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/IconPushButtonPane.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/tests/ADMTestSupport.h"
#include "libs/rapport/RepeatRecords.h"
#include "plugins/plenvue/RepeatPreviewDialog.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using namespace panetest;
using D = RepeatPreviewDialog;

// The dialog with the file dialog answered by the test.
class ProbeDialog : public RepeatPreviewDialog
{
public:
    using RepeatPreviewDialog::RepeatPreviewDialog;
    // Takes the place of the file dialog and answers as a user who cancels: false, with no path
    // stored. The count lets a test tell whether the dialog asked at all.
    bool ChooseCurveFile() override
    {
        ++asked;
        return false;
    }
    int asked = 0;
};

// A 300 x 200 document at 100 ppi repeated three by two times, half drop by row.
RepeatPreviewValues Values()
{
    RepeatPreviewValues v;
    // The tile is the whole 300 x 200 document. The extents set below are pixels, so 900 / 300
    // gives three repeats across and 400 / 200 gives two down.
    rapport::ResetVRapport(&v.repeat, 300, 200, 300000);
    v.repeat.offsetNum = 1;
    v.repeat.offsetDen = 2;
    v.repeat.extentH = 900;
    v.repeat.extentV = 400;
    rapport::ResetRepeat(&v.display, 100.0);
    v.display.percent1 = 0;
    v.display.percent2 = 0;
    // Against the document's 100 ppi, 100 reads as a repeat scale of 100 % and 50 as a preview
    // scale of 50 %.
    v.display.length1 = 100.0;
    v.display.length2 = 50.0;
    v.documentResolution = 100.0;
    return v;
}

void LoadResource()
{
    // The static runs the load once per process; later calls only test its kept result, so a
    // failed load fails each test that needs the resource.
    static const bool loaded = [] {
        std::ifstream file(PLENVUE_XRC, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return admtest::LoadResourceText("plenvue", text.str());
    }();
    ASSERT_TRUE(loaded);
}

// Runs the dialog modally; the steps run inside the loop, then Cancel ends it if it is
// still open. The dialog's answer.
int32_t RunModal(ProbeDialog& dialog, std::function<void(wxDialog*)> steps)
{
    // The steps have to be queued before Run, which does not return until the modal loop ends.
    WhenModal([steps](wxDialog* d) {
        steps(d);
        // A step may already have closed the dialog, with Make for instance; a Cancel sent then
        // would come after the answer was given.
        if (d->IsModal())
            TellItem(d, D::kCancelItem, kADMUserChangedNotifier);
    });
    return dialog.Run(TestPlugin(), D::kDialogID);
}

void Tell(wxDialog* d, int32_t id)
{
    // Sends the notification a user's click would cause, so the dialog's own handler for the item
    // runs.
    TellItem(d, id, kADMUserChangedNotifier);
}

bool Enabled(wxDialog* d, int32_t id)
{
    return sADMItem.IsEnabled(sADMDialog.GetItem(d, id)) != 0;
}

class PlenvueDialog : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        LoadResource();
    }
};

TEST_F(PlenvueDialog, SizesCountRepeatsExceptInRepeats)
{
    struct Case
    {
        int32_t unit;
        const char* width;  // item 10
        const char* height; // item 11
    };
    // Pitches of 300 and 200 pixels at the repeat resolution (the document's).
    const Case cases[] = {
        {0, "900 píxeles (3 repeticiones)", "400 píxeles (2 repeticiones)"},
        {2, "9 pulgadas (3 repeticiones)", "4 pulgadas (2 repeticiones)"},
        {6, "3 repeticiones", "2 repeticiones"},
    };
    // The same 900 x 400 pixels in each unit: at 100 ppi they are 9 x 4 inches, and divided by the
    // 300 x 200 pitch they are 3 x 2 repeats.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        RepeatPreviewValues values = Values();
        values.rulerUnit = c.unit;
        ProbeDialog dialog(values);
        RunModal(dialog, [&](wxDialog* d) {
            const std::string width = ItemText(d, D::kSizeH);
            const std::string height = ItemText(d, D::kSizeV);
            // The count in parentheses must be missing exactly when the unit is repeats, where the
            // number itself is already the count.
            EXPECT_EQ(width.find('(') == std::string::npos, c.unit == 6) << width;
            EXPECT_EQ(height.find('(') == std::string::npos, c.unit == 6) << height;
            // The numbers as the dialog manager writes them, without their trailing zeros.
            const auto digits = [](const std::string& text) { return text.substr(0, text.find(' ')); };
            EXPECT_DOUBLE_EQ(std::stod(digits(width)), std::stod(digits(c.width))) << width;
            EXPECT_DOUBLE_EQ(std::stod(digits(height)), std::stod(digits(c.height))) << height;
            EXPECT_EQ(ItemText(d, D::kRepeatScale), "100 %");
            EXPECT_EQ(ItemText(d, D::kPreviewScale), "50 %");
        });
    }
}

TEST_F(PlenvueDialog, RatioDropShowsBothNumbersInEveryUnit)
{
    for (const int32_t unit : {0, 3, 6}) {
        SCOPED_TRACE(unit);
        RepeatPreviewValues values = Values();
        values.rulerUnit = unit;
        ProbeDialog dialog(values);
        RunModal(dialog, [&](wxDialog* d) { EXPECT_EQ(ItemText(d, D::kDrop), "1/2"); });

        // A zero denominator turns offsetNum from the numerator of a ratio into a distance in
        // pixels, so the text has no slash and follows the ruler unit.
        values.repeat.offsetDen = 0;
        values.repeat.offsetNum = 150; // half the horizontal pitch, in pixels
        ProbeDialog pixels(values);
        RunModal(pixels, [&](wxDialog* d) {
            const std::string drop = ItemText(d, D::kDrop);
            EXPECT_EQ(drop.find('/'), std::string::npos) << drop;
            if (unit == 6) {
                // 150 of the 300 pixel pitch is 0.5 repeats. Comparing three characters accepts
                // further decimals after it.
                EXPECT_EQ(drop.substr(0, drop.find(' ')).substr(0, 3), "0.5") << drop;
            }
        });
    }
}

TEST_F(PlenvueDialog, AbsoluteDistancesIncludeTheTile)
{
    struct Case
    {
        uint8_t relative;
        double h, v;
    };
    // An absolute distance runs from tile to tile: 300 + 12 = 312 across and 200 + 8 = 208 down. A
    // relative one is the bare gap of 12 and 8.
    const Case cases[] = {{1, 12, 8}, {0, 312, 208}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.relative));
        RepeatPreviewValues values = Values();
        values.display.enabled = c.relative;
        // value2 is the horizontal distance and value1 the vertical one.
        values.display.value2 = 12;
        values.display.value1 = 8;
        ProbeDialog dialog(values);
        RunModal(dialog, [&](wxDialog* d) {
            EXPECT_DOUBLE_EQ(std::stod(ItemText(d, D::kDistanceH)), c.h);
            EXPECT_DOUBLE_EQ(std::stod(ItemText(d, D::kDistanceV)), c.v);
            EXPECT_EQ(ItemText(d, D::kDistanceMode), c.relative ? "Relativa" : "Absoluta");
        });
    }
}

TEST_F(PlenvueDialog, CurveWithoutAFileAsksAndACancelLeavesItOff)
{
    RepeatPreviewValues values = Values();
    ProbeDialog dialog(values);
    // The answer 1 is Make's: the last step closes the dialog itself, so RunModal sends no Cancel.
    EXPECT_EQ(RunModal(dialog,
                       [&](wxDialog* d) {
                           Tell(d, D::kCurve);
                           EXPECT_EQ(dialog.asked, 1);
                           // The dialog edits the caller's values in place, which is why they can
                           // be checked while it is still open.
                           EXPECT_FALSE(values.curve);
                           // The click has to be undone on the check box as well, or it would show
                           // a curve that the values do not have.
                           EXPECT_EQ(sADMItem.GetBooleanValue(sADMDialog.GetItem(d, D::kCurve)), 0);
                           EXPECT_EQ(ItemText(d, D::kCurveName), "None");
                           Tell(d, D::kMake);
                       }),
              1);

    // A stored path switches on and off without asking.
    values.curvePath = "/curves/tone.acv";
    ProbeDialog stored(values);
    RunModal(stored, [&](wxDialog* d) {
        Tell(d, D::kCurve);
        EXPECT_TRUE(values.curve);
        Tell(d, D::kCurve);
        EXPECT_FALSE(values.curve);
        EXPECT_EQ(stored.asked, 0);
        // Switching the curve off keeps its path, so the next click can switch it on again without
        // asking.
        EXPECT_EQ(ItemText(d, D::kCurveName), "/curves/tone.acv");
    });
}

TEST_F(PlenvueDialog, DetectionOnlyWithoutOffset)
{
    struct Case
    {
        int32_t originV, originH;
        bool detection, rapport;
    };
    // A vertical offset of 5 shuts the detection alone; a horizontal offset of 7 shuts the drop's
    // editor too.
    const Case cases[] = {{0, 0, true, true}, {5, 0, false, true}, {0, 7, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.originV << "," << c.originH);
        RepeatPreviewValues values = Values();
        values.repeat.originV = c.originV;
        values.repeat.originH = c.originH;
        int detected = 0;
        // Stands for a user who accepts a proposal: true tells the dialog to take over the
        // description written into r, here a drop of 1/3 with tile type 0, shown as Vertical.
        values.detect = [&](VRapport& r) {
            ++detected;
            r.offsetNum = 1;
            r.offsetDen = 3;
            r.tileType = 0;
            return true;
        };
        ProbeDialog dialog(values);
        RunModal(dialog, [&](wxDialog* d) {
            ASSERT_NE(dialog.DetectionPane(), nullptr);
            // 16121 is the picture of the usable button and 16123 that of the disabled one, states
            // 0 and 2 of the light set.
            EXPECT_EQ(dialog.DetectionPane()->CurrentPicture(), c.detection ? 16121 : 16123);
            EXPECT_EQ(Enabled(d, D::kEditRapport), c.rapport);
            if (c.detection) {
                // Cleared first so that the flag found set afterwards can come only from the
                // detection.
                values.changed = false;
                Tell(d, D::kDetect);
                EXPECT_EQ(detected, 1);
                EXPECT_EQ(ItemText(d, D::kDrop), "1/3");
                EXPECT_EQ(ItemText(d, D::kDropMode), "Vertical");
                EXPECT_TRUE(values.changed);
            }
        });
    }
}

TEST_F(PlenvueDialog, BannerVersionAndPictures)
{
    EXPECT_EQ(D::BannerPicture("Cv_Plenvue.8li"), 16001);
    // The B0 in the module's file name selects the second banner.
    EXPECT_EQ(D::BannerPicture("Cv_PlenvueB0.8li"), 16003);
    // The second argument picks the set: 0 and 1 give the light pictures, 2 and 3 the dark ones
    // numbered 100 higher, so state 2 is 16123 or 16223.
    for (int32_t state = 0; state < 3; ++state) {
        EXPECT_EQ(D::DetectionPicture(state, 0), 16121 + state);
        EXPECT_EQ(D::DetectionPicture(state, 1), 16121 + state);
        EXPECT_EQ(D::DetectionPicture(state, 2), 16221 + state);
        EXPECT_EQ(D::DetectionPicture(state, 3), 16221 + state);
    }
    RepeatPreviewValues values = Values();
    ProbeDialog dialog(values);
    RunModal(dialog, [&](wxDialog* d) {
        EXPECT_EQ(ItemText(d, D::kVersionText), "v8.5");
        // Values() leaves the guides as ResetRepeat set them, so this checks the default.
        EXPECT_EQ(ItemText(d, D::kGuides), "Si");
    });
}

// On a dark panel the detection button draws the dark pictures.
class PlenvueDarkDialog : public DialogTest
{
protected:
    // The brightness goes to the base fixture's constructor, so it is known before SetUp runs.
    PlenvueDarkDialog() : DialogTest("kPanelBrightnessDarkGray") {}
    void SetUp() override
    {
        DialogTest::SetUp();
        LoadResource();
    }
};

TEST_F(PlenvueDarkDialog, DetectionButtonTakesTheDarkPictures)
{
    RepeatPreviewValues values = Values();
    values.detect = [](VRapport&) { return false; };
    ProbeDialog dialog(values);
    RunModal(dialog, [&](wxDialog*) {
        const IconPushButtonPane* pane = dialog.DetectionPane();
        ASSERT_NE(pane, nullptr);
        // State 0 of the dark set, the counterpart of 16121 on a light panel.
        EXPECT_EQ(pane->CurrentPicture(), 16221);
    });
}

} // namespace
