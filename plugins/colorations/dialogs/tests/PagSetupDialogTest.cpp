// The selection set-up dialog: unit changes, limits by orientation and bounds, the size
// exchanged with the size popup, and the guide colour and visibility kept only on Ok.
#include "plugins/colorations/dialogs/ColorationPagSetupDialog.h"

#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/panes/tests/RecordingColorSpace.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/panes/PageRecord.h"

#include <gtest/gtest.h>
#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/textctrl.h>

#include <functional>
#include <optional>
#include <vector>

using namespace panetest;

namespace {

using Dialog = ColorationPagSetupDialog;

// The size popup's side of the exchange: keeps what the dialog tells it and, like the
// popup showing the matching preset, answers every size with a preset of its own.
struct SizePopup : CListener, CBroadcaster
{
    SizePopup() : CListener(GetGlobalDataController()), CBroadcaster(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        // The parameter may be read as a PageRecord for this message alone, so others are turned
        // away before the cast.
        if (message != kPagSetupSizeMessage)
            return;
        // Stores a copy, since the parameter points to a record that belongs to the sender.
        heard.push_back(*static_cast<const PageRecord*>(parameter));
        // The answer goes out from inside the handler, so it reaches the dialog while the dialog's
        // own broadcast is still running.
        if (echo)
            BroadcastMessage(kPagSetupSizeMessage, &*echo);
    }
    std::vector<PageRecord> heard;
    // Empty means that the popup listens without answering.
    std::optional<PageRecord> echo;
};

// Enters a value as a user would: the number goes in first and the enter event follows, so the
// handler finds the new value. It passes through float, so expected values should be ones a float
// holds well.
void TypeValue(wxDialog* dialog, int32_t id, double value)
{
    sADMItem.SetFloatValue(sADMDialog.GetItem(dialog, id), float(value));
    Click(dialog, id, wxEVT_TEXT_ENTER);
}

// Gives the number as displayed, in whatever unit the field has at that moment.
float Shown(wxDialog* dialog, int32_t id)
{
    return sADMItem.GetFloatValue(sADMDialog.GetItem(dialog, id));
}

// The dialog is a member that tests adjust before Run and inspect afterwards. Its page record
// holds the starting values and, after Ok, the accepted ones.
class PagSetupDialog : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("colorations", COLORATIONS_XRC));
        // Held by pointer so that it begins after the base class is set up and ends before the
        // base class is torn down.
        prefs = std::make_unique<PrefsScope>("pag-setup");
        // At 300 pixels to the inch the starting size of 600 by 300 pixels is 2 by 1 inches, which
        // the unit tests rely on.
        dialog.resolution = 300;
        dialog.page.left = dialog.page.top = 0;
        dialog.page.width = 600;
        dialog.page.height = 300;
        dialog.page.leftUnit = dialog.page.topUnit = dialog.page.widthUnit = dialog.page.heightUnit =
            kLengthPixels;
        dialog.page.swapped = 0;
        dialog.referenceWidth = 1000;
        dialog.referenceHeight = 500;
        dialog.hMin = dialog.vMin = 0;
        // The area is deliberately not square, 2000 wide and 800 high, so that swapping the
        // directions changes the limits.
        dialog.hMax = dialog.largestWidth = 2000;
        dialog.vMax = dialog.largestHeight = 800;
    }
    void TearDown() override
    {
        prefs.reset();
        DialogTest::TearDown();
    }
    // The step must end with Ok or Cancel, because Modal does not return while the dialog is open.
    // The result is Modal's own, which is 1 for Ok.
    int32_t Run(std::function<void(wxDialog*)> step)
    {
        WhenModal(std::move(step));
        return dialog.Modal(TestPlugin(), nullptr, kPagSetupDialogID, 0, 0, nullptr);
    }
    Dialog dialog;
    std::unique_ptr<PrefsScope> prefs;
};

TEST_F(PagSetupDialog, AUnitChangeConvertsTheValueAndItsLimits)
{
    float width = 0, maximum = 0;
    const int32_t result = Run([&](wxDialog* d) {
        // The unit constant serves as the popup index as well, so the popup's entries must stand
        // in the order of those constants.
        ChooseEntry(d, Dialog::kWidthUnit, kLengthInches);
        width = Shown(d, Dialog::kWidth);
        maximum = sADMItem.GetMaxFloatValue(sADMDialog.GetItem(d, Dialog::kWidth));
        Click(d, Dialog::kOk);
    });
    EXPECT_EQ(result, 1);
    EXPECT_FLOAT_EQ(width, 2.0f);
    // The page keeps the number in the chosen unit: 600 pixels / 300 = 2 inches, stored as 2 along
    // with the new unit.
    EXPECT_DOUBLE_EQ(dialog.page.width, 2.0);
    EXPECT_EQ(dialog.page.widthUnit, kLengthInches);
    // The limit is converted with the value: 2000 / 300 is about 6.667. It has no exact float
    // form, hence the tolerance.
    EXPECT_NEAR(maximum, 2000.0 / 300.0, 1e-4) << "the largest width in inches";
}

TEST_F(PagSetupDialog, TheSizeIsHeldToTheAreaOfItsOrientation)
{
    struct Case
    {
        const char* what;
        int32_t radio;
        double widthMax, heightMax, widthTyped, widthKept;
    };
    // Turned, the width runs along the area's height and the height along its width.
    const Case cases[] = {
        {"vertical", Dialog::kVertical, 2000, 800, 1500, 1500},
        {"horizontal", Dialog::kHorizontal, 800, 2000, 1500, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ok in the previous round wrote its width back into the page, so the starting width is
        // set again.
        dialog.page.width = 600;
        PagSetupRange width{}, height{};
        Run([&](wxDialog* d) {
            // Orientation comes before typing, because it decides which limit the typed width
            // meets. Upright, 1500 is under 2000 and stays; turned, the limit is 800 and 1500 is
            // cut to 800.
            Click(d, c.radio);
            TypeValue(d, Dialog::kWidth, c.widthTyped);
            // LimitsInPixels is asked while the dialog is open and the chosen orientation is in
            // force.
            width = dialog.LimitsInPixels(Dialog::kWidth);
            height = dialog.LimitsInPixels(Dialog::kHeight);
            Click(d, Dialog::kOk);
        });
        EXPECT_EQ(dialog.page.swapped, c.radio == Dialog::kHorizontal ? 1 : 0);
        EXPECT_EQ(width.maximum, c.widthMax);
        EXPECT_EQ(height.maximum, c.heightMax);
        EXPECT_DOUBLE_EQ(dialog.page.width, c.widthKept);
    }
}

TEST_F(PagSetupDialog, WithoutBoundsTheOriginSpansAMillionEachWayLessTheExtent)
{
    // The origin's upper limit is the bound less the page's extent along that axis: 1000000 - 600
    // = 999400 across and 1000000 - 300 = 999700 down. A float holds these whole numbers exactly,
    // so they can be compared for equality.
    dialog.hMin = dialog.vMin = -1000000;
    dialog.hMax = dialog.vMax = 1000000;
    dialog.largestWidth = dialog.largestHeight = 300000;
    float hMin = 0, hMax = 0, vMin = 0, vMax = 0, turnedHMax = 0;
    Run([&](wxDialog* d) {
        wxControl* originH = sADMDialog.GetItem(d, Dialog::kOriginH);
        wxControl* originV = sADMDialog.GetItem(d, Dialog::kOriginV);
        hMin = sADMItem.GetMinFloatValue(originH);
        hMax = sADMItem.GetMaxFloatValue(originH);
        vMin = sADMItem.GetMinFloatValue(originV);
        vMax = sADMItem.GetMaxFloatValue(originV);
        Click(d, Dialog::kHorizontal);
        // Read again from the same control, since turning the page must refresh the limit at once:
        // the extent taken off is now 300 instead of 600.
        turnedHMax = sADMItem.GetMaxFloatValue(originH);
        Click(d, Dialog::kCancel);
    });
    EXPECT_EQ(hMin, -1000000.0f);
    EXPECT_EQ(hMax, 1000000.0f - 600);
    EXPECT_EQ(vMin, -1000000.0f);
    EXPECT_EQ(vMax, 1000000.0f - 300);
    EXPECT_EQ(turnedHMax, 1000000.0f - 300) << "turned, the height value lies along the horizontal";
}

TEST_F(PagSetupDialog, APresetFromThePopupSetsTheSizeAndIsToldBack)
{
    // The dialog works in inches while the preset comes in pixels, so taking it involves a
    // conversion: 300 / 300 = 1 and 150 / 300 = 0.5.
    dialog.page.widthUnit = dialog.page.heightUnit = kLengthInches;
    dialog.page.width = 2;
    dialog.page.height = 1;
    SizePopup popup;
    // Both directions are connected, which makes a loop possible: the dialog tells the popup its
    // size and the popup's answer comes straight back.
    dialog.AddListener(&popup);
    popup.AddListener(&dialog);
    float width = 0, height = 0;
    Run([&](wxDialog* d) {
        PageRecord preset = MakePageRecord("", 300, 150, kLengthPixels, kLengthPixels);
        // The popup answers what it hears with another size: the dialog must not take it
        // while it is the one sending.
        popup.echo = MakePageRecord("", 9, 9, kLengthInches, kLengthInches);
        // Within this one call the dialog takes the preset, broadcasts 1 by 0.5 inches, and
        // receives the 9 by 9 answer during that broadcast. Had it taken the answer, the width
        // shown would be 9.
        popup.BroadcastMessage(kPagSetupSizeMessage, &preset);
        // From here the popup stays silent, so the typed height is heard without a reply.
        popup.echo.reset();
        width = Shown(d, Dialog::kWidth);
        height = Shown(d, Dialog::kHeight);
        TypeValue(d, Dialog::kHeight, 0.75);
        Click(d, Dialog::kOk);
    });
    EXPECT_FLOAT_EQ(width, 1.0f);
    EXPECT_FLOAT_EQ(height, 0.5f);
    // One message for the preset and one for the typed height; the ignored answer must not cause a
    // third.
    ASSERT_EQ(popup.heard.size(), 2u);
    EXPECT_EQ(popup.heard[0].widthSize, 1.0);
    EXPECT_EQ(popup.heard[0].heightSize, 0.5);
    // The size is told back in the dialog's unit, not in the pixels in which the preset arrived.
    EXPECT_EQ(popup.heard[0].widthUnits, kLengthInches);
    EXPECT_EQ(popup.heard[1].heightSize, 0.75) << "a typed size is told to the popup";
    EXPECT_EQ(dialog.page.width, 1.0) << "the echo sent during the dialog's own broadcast is not taken";
}

TEST_F(PagSetupDialog, ChoosingAPresetInTheSizePopupSetsTheSizeAndThePopupShowsIt)
{
    dialog.page.widthUnit = dialog.page.heightUnit = kLengthMillimetres;
    dialog.page.width = 100;
    dialog.page.height = 50;
    // The fixture's limits are too small for this page: at 300 pixels to the inch, 297 mm is about
    // 3508 pixels, above the 2000 allowed, and the size would be cut.
    dialog.largestWidth = dialog.largestHeight = dialog.hMax = dialog.vMax = 100000;
    int32_t a4 = -1, shown = -1, otherShown = -1, other = -1;
    float width = 0, height = 0;
    Run([&](wxDialog* d) {
        const PopupEntries entries = ReadPopup(d, Dialog::kSizePopup);
        for (size_t i = 0; i < entries.texts.size(); ++i) {
            // Matched by its beginning, so the entry may carry more text after "A4"; "Otro" has to
            // match in full.
            if (entries.texts[i].rfind("A4", 0) == 0)
                a4 = int32_t(i);
            if (entries.texts[i] == "Otro")
                other = int32_t(i);
        }
        ASSERT_GE(a4, 0);
        ChooseEntry(d, Dialog::kSizePopup, a4);
        width = Shown(d, Dialog::kWidth);
        height = Shown(d, Dialog::kHeight);
        shown = ReadPopup(d, Dialog::kSizePopup).active;
        // A typed size that is no preset shows "Otro".
        TypeValue(d, Dialog::kWidth, 123);
        otherShown = ReadPopup(d, Dialog::kSizePopup).active;
        Click(d, Dialog::kOk);
    });
    // The preset puts the long side in the width: 297 by 210 millimetres.
    EXPECT_FLOAT_EQ(width, 297.0f);
    EXPECT_FLOAT_EQ(height, 210.0f);
    EXPECT_EQ(shown, a4);
    EXPECT_EQ(otherShown, other);
}

// Swaps the global colour space suite for a recording one, so that the host's picker answers from
// gScript and the colours it makes and deletes can be counted.
class GuidePreferences : public PagSetupDialog
{
protected:
    void SetUp() override
    {
        PagSetupDialog::SetUp();
        // Clears answers and counters left by an earlier test, which would upset the comparison in
        // TearDown.
        gScript = Script{};
        saved = sPSColorSpace;
        sPSColorSpace = &kRecordingColorSpace;
    }
    void TearDown() override
    {
        // The global pointer is put back first, so later tests get the suite they had before.
        sPSColorSpace = saved;
        EXPECT_EQ(gScript.made, gScript.deleted) << "the host colour is deleted on every path";
        PagSetupDialog::TearDown();
    }
    // Reads the three colour components and the visibility as one vector. A missing component
    // shows as -1, which no 16-bit component can equal.
    static std::vector<int32_t> Stored()
    {
        using namespace ColorationsPrefs;
        return {ReadInt(Composite(ColorationsKeys::kGuidesColor, ColorationsKeys::kRed), -1),
                ReadInt(Composite(ColorationsKeys::kGuidesColor, ColorationsKeys::kGreen), -1),
                ReadInt(Composite(ColorationsKeys::kGuidesColor, ColorationsKeys::kBlue), -1),
                ReadFlag(ColorationsKeys::kGuidesVisible, true) ? 1 : 0};
    }
    const PSColorSpaceSuite1* saved = nullptr;
};

TEST_F(GuidePreferences, TheSwatchPicksThroughTheHostAndOnlyOkStoresIt)
{
    using namespace ColorationsPrefs;
    WriteUShort(Composite(ColorationsKeys::kGuidesColor, ColorationsKeys::kRed), 0x1200);
    WriteUShort(Composite(ColorationsKeys::kGuidesColor, ColorationsKeys::kGreen), 0x3400);
    WriteUShort(Composite(ColorationsKeys::kGuidesColor, ColorationsKeys::kBlue), 0x5600);
    WriteFlag(ColorationsKeys::kGuidesVisible, true);
    const std::vector<int32_t> before = Stored();
    struct Case
    {
        const char* what;
        int32_t button;
        std::vector<int32_t> stored;
    };
    // Cancel has to run first: it leaves the starting values in place, and the Ok round expects to
    // open on them.
    const Case cases[] = {
        {"Cancel", Dialog::kCancel, before},
        {"Ok", Dialog::kOk, {0xAB00, 0x0100, 0xFF00, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gScript = Script{};
        // The host answers in 8 bits and the dialog keeps 16, with the byte moved up by 8 bits:
        // 0xAB becomes 0xAB00 and 0xFF becomes 0xFF00, not 0xFFFF.
        gScript.picked = {0xAB, 0x01, 0xFF, 0};
        _t_ADMRGBColor shownFirst{};
        Run([&](wxDialog* d) {
            // Copied before the swatch is pressed, because the pick overwrites guideColor.
            shownFirst = dialog.guideColor;
            PressAndRelease(sADMDialog.GetItem(d, Dialog::kGuideColor), 5, 5);
            ToggleCheck(d, Dialog::kShowGuides);
            Click(d, c.button);
        });
        EXPECT_EQ(shownFirst.red, 0x1200) << "read from the preferences";
        // Holds after Cancel as well: the pick changes the dialog's own colour at once, and the
        // button decides whether it reaches the preferences.
        EXPECT_EQ(dialog.guideColor.red, 0xAB00);
        EXPECT_EQ(Stored(), c.stored);
        ASSERT_FALSE(gScript.calls.empty()) << "the host's picker was asked";
    }
}

TEST_F(GuidePreferences, AMissingComponentGivesWhite)
{
    using namespace ColorationsPrefs;
    WriteUShort(Composite(ColorationsKeys::kGuidesColor, ColorationsKeys::kRed), 0x1200);
    // Red is stored and green is not. The colour is taken as a whole or not at all, so red shows
    // as 65535 instead of 0x1200.
    Remove(Composite(ColorationsKeys::kGuidesColor, ColorationsKeys::kGreen));
    _t_ADMRGBColor shown{};
    Run([&](wxDialog* d) {
        shown = dialog.guideColor;
        Click(d, Dialog::kCancel);
    });
    EXPECT_EQ(shown.red, 65535);
    EXPECT_EQ(shown.green, 65535);
    EXPECT_EQ(shown.blue, 65535);
}

} // namespace
