// The colour-picking routine: the host's picker or the colour and ink pickers by the
// preference, the spaces the caller gets back, the loop between the two pickers with
// the ink levels the engines give, cancels, and the 8- and 16-bit entries. Modal runs
// end through calls queued on the dialogs; the host picker is a recording suite.
#include "framework/panes/PickColor.h"

#include "framework/cms/CProfileInfo.h"
#include "framework/cms/CStConvertColor.h"
#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/ColorArithmetic.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/ColorInkDialog.h"
#include "framework/panes/ColorPickerDialog.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/PickerPreferenceKeys.h"
#include "framework/panes/SpectrometerDialogs.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/panes/tests/RecordingColorSpace.h"
#include "framework/panes/tests/ScriptedSpectrometer.h"
#include "framework/recipe/CChromuxManager.h"
#include "platform/colorengine/chromuxCMM.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/xrc/xmlres.h>

using namespace panetest;

namespace {

// The ink recipe used both as input of the routine and for the reference engine that works out the
// expected levels.
const std::string kRecipe = std::string(TVRK_TEST_DATA) + "/InkRecipe.CFG";

// Copies the four components into an array, so that one comparison covers them all; comparing the
// plain arrays would compare addresses.
std::array<float, 4> Four(const float* f)
{
    return {f[0], f[1], f[2], f[3]};
}

// Three inks at engine positions 0, 1 and none.
struct Inks
{
    // Fills the ink table and the level table in step: both hold the same count and the same ids 1
    // to 3 at the same indexes, with cyan, magenta and black as the colours.
    Inks()
    {
        ResetInkTable(table, 0);
        table.count = levels.count = 3;
        const char* names[3] = {"C", "M", "X"};
        const uint8_t colors[3][3] = {{0, 255, 255}, {255, 0, 255}, {0, 0, 0}};
        for (int k = 0; k < 3; ++k) {
            table.ids[k] = levels.ids[k] = uint8_t(k + 1);
            std::strcpy(table.shortNames[k], names[k]);
            std::memcpy(table.colors[k], colors[k], 3);
            // A start value other than 0, so that a test expecting 0 can tell a level that was
            // written from one left as it was.
            levels.levels[k] = 77;
        }
        table.positions[0] = 0;
        table.positions[1] = 1;
        // The third ink has no channel in the engine's output, so a separation has no value for it
        // and its level is expected to become 0.
        table.positions[2] = InkSchemeTable::kNoPosition;
    }
    InkSchemeTable table{};
    InkLevelTable levels{};
};

// Every test runs with a fresh script, its own preferences and the recording colour space suite in
// place of the real pointer. The tests then steer the pickers either by the script or by calls
// queued with WhenModal before the routine blocks in a dialog.
class PickColorRuns : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("colorpicker", PANES_COLOR_PICKER_XRC));
        ASSERT_TRUE(LoadResourceFile("inkpicker", PANES_INK_PICKER_XRC));
        prefs = std::make_unique<PrefsScope>("PickColor");
        gScript = Script{};
        // The global suite pointer is kept before it is replaced, because TearDown must put it
        // back for the tests that follow.
        saved = sPSColorSpace;
        sPSColorSpace = &kRecordingColorSpace;
    }
    void TearDown() override
    {
        sPSColorSpace = saved;
        // Each colour object the routine had the host make must also have been deleted, on the
        // cancelled paths too.
        EXPECT_EQ(gScript.made, gScript.deleted);
        prefs.reset();
        EXPECT_EQ(CStConvertColor::GetCurrent(), &converter) << "the converter is put back";
        DialogTest::TearDown();
    }
    // Runs the routine on a colour and space with the ink data; what it returns.
    int16_t Pick(float color[4], int16_t* space, uint8_t* inkFlag = nullptr, Inks* inks = nullptr,
                 int32_t kind = 0, const char* text1 = nullptr, const char* text2 = nullptr)
    {
        // The two ink tables are handed over together or not at all. The gamut flag is always
        // passed, so a test can look at it after the call.
        return PickColor(color, space, nullptr, &gamut, nullptr, nullptr, nullptr, inkFlag,
                         inks ? &inks->table : nullptr, inks ? &inks->levels : nullptr, kind, 0, text1,
                         text2);
    }

    CStConvertColor converter; // the base formulas as the current converter
    std::unique_ptr<PrefsScope> prefs;
    ScreenScope screens;
    const PSColorSpaceSuite1* saved = nullptr;
    // Starts at 9, which no test expects, so a 1 found afterwards must have been written by the
    // routine.
    uint8_t gamut = 9;
};

TEST_F(PickColorRuns, ThePreferenceChoosesTheHostPickerOrTheSystemPickers)
{
    float color[4] = {0.2f, 0.4f, 0.6f, 0};
    int16_t space = 0;
    bool sawPicker = false;
    // The call is queued first because Pick does not return until the dialog ends; the lambda runs
    // inside the modal loop and its click is what ends it.
    WhenModal([&](wxDialog* d) {
        sawPicker = DialogObject<ColorPickerDialog>(d) != nullptr;
        EXPECT_FALSE(sADMItem.IsVisible(sADMDialog.GetItem(d, kColorPickerDevice))) << "no ink table";
        Click(d, kColorPickerCancel);
    });
    EXPECT_EQ(Pick(color, &space), 1) << "absent: the system pickers";
    EXPECT_TRUE(sawPicker);
    // An empty record shows that the host's suite was not touched while the preference was absent.
    EXPECT_TRUE(gScript.calls.empty());
    EXPECT_EQ(Four(color), (std::array<float, 4>{0.2f, 0.4f, 0.6f, 0})) << "a cancel leaves the colour";
    EXPECT_EQ(gamut, 1);

    // With the preference at 1 the host's picker runs, so no dialog opens and no call needs to be
    // queued from here on.
    ASSERT_TRUE(PrefSetLong(kColorPickerTypeKey, 1));
    gScript.picked = {51, 102, 153, 0};
    gScript.pickedSpace = 0;
    EXPECT_EQ(Pick(color, &space), 0);
    EXPECT_EQ(gScript.calls.front(), "Make");
    // The colour goes to the host as bytes in the caller's space: 0.2 * 255 is 51, 0.4 * 255 is
    // 102 and 0.6 * 255 is 153.
    EXPECT_EQ(gScript.calls[1], "Stuff 0 51,102,153,0");
    EXPECT_FLOAT_EQ(color[0], 0.2f);
    EXPECT_FLOAT_EQ(color[2], 0.6f);
    // A result other than 0 from the host is handed on unchanged; it is not turned into the 1 that
    // a cancel in the system pickers gives.
    gScript.pickResult = -128;
    EXPECT_EQ(Pick(color, &space), -128) << "the host's own answer";
}

TEST_F(PickColorRuns, TheHostPickersOtherSpaceComesBackInTheCallersThroughTheHost)
{
    ASSERT_TRUE(PrefSetLong(kColorPickerTypeKey, 1));
    gScript.pickedSpace = 2;
    // The bytes run inverted, 0 for full ink and 255 for none, so only cyan is set here.
    gScript.picked = {0, 255, 255, 255}; // CMYK bytes: full cyan
    float color[4] = {1, 1, 1, 0};
    int16_t space = 0;
    EXPECT_EQ(Pick(color, &space), 0);
    EXPECT_EQ(space, 0) << "the caller's space";
    // The host's colour services converted the picked colour back.
    EXPECT_NE(std::find(gScript.calls.begin(), gScript.calls.end(), "Extract 2"), gScript.calls.end());
    EXPECT_EQ(gamut, 1) << "the host's gamut flag";
}

TEST_F(PickColorRuns, AnHsbCallerPicksInRgbAndGetsHsbBack)
{
    float color[4] = {0.5f, 1, 1, 0}; // cyan
    int16_t space = 1;
    CProfileInfo settings(nullptr);
    // The settings ask for space 2, to show that an HSB caller's picker works in RGB in spite of
    // them.
    settings.SetColorSpace(2);
    WhenModal([&](wxDialog* d) {
        auto* picker = DialogObject<ColorPickerDialog>(d);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->GetResultSpace(), 0) << "RGB, not the settings' space";
        // The caller's profile name is not taken over either: the picker's result profile is empty
        // although "Perfil" is passed below.
        EXPECT_STREQ(picker->GetResultProfile(), "");
        EXPECT_NEAR(picker->GetRGB()[0], 0, 0.02);
        EXPECT_NEAR(picker->GetRGB()[1], 1, 0.02);
        // Typing pure red replaces the cyan start colour, so the HSB values coming back must be
        // those of the pick and not of the input.
        Type(d, 43, "FF0000");
        Click(d, kColorPickerOk);
    });
    // Called directly and not through Pick, because this test hands over a profile name and
    // settings, which the helper leaves null.
    EXPECT_EQ(PickColor(color, &space, "Perfil", nullptr, nullptr, &settings, nullptr, nullptr, nullptr,
                        nullptr, 0, 0, nullptr, nullptr),
              0);
    EXPECT_EQ(space, 1);
    // The hue is a circle on which 1 is the same red as 0, so a result of exactly 1.0 is folded to
    // 0 before the comparison.
    EXPECT_NEAR(std::fmod(color[0], 1.0f), 0, 0.01) << "red's hue";
    EXPECT_NEAR(color[1], 1, 0.01);
    EXPECT_NEAR(color[2], 1, 0.01);
}

TEST_F(PickColorRuns, AnRgbCallerWhosePickerEndedInLabGetsLab)
{
    spectrotest::ScriptedSpectrometer instrument;
    // The one spot the scripted instrument will deliver: L 60, a 10, b 20 in space 3, Lab.
    instrument.spots.push_back({0, {60, 10, 20, 0}, 3});
    float color[4] = {0.2f, 0.4f, 0.6f, 0};
    int16_t space = 0;
    WhenModal([&](wxDialog* d) {
        instrument.buttonPresses = 1;
        // The polling procedure is called by hand, so the measurement arrives at a known moment,
        // before the Ok click, without waiting for a timer.
        ColorPickerDialog::DevicePollingProc(d, nullptr);
        Click(d, kColorPickerOk);
    });
    EXPECT_EQ(Pick(color, &space), 0);
    // The caller's space variable is changed to Lab here, unlike for the HSB caller, who gets the
    // own space back.
    EXPECT_EQ(space, 3);
    // The Lab values come through unscaled, and the fourth component is 1 although the spot
    // carried 0.
    EXPECT_EQ(Four(color), (std::array<float, 4>{60, 10, 20, 1}));
}

TEST_F(PickColorRuns, TheInkPickerFirstThenTheColourPickerWithTheMixedColour)
{
    Inks inks;
    inks.levels.levels[0] = 0;
    inks.levels.levels[1] = 0;
    inks.levels.levels[2] = 0;
    float color[4] = {1, 1, 1, 0};
    int16_t space = 0;
    // A flag of 1 makes the routine open with the ink picker; it is updated as the pickers change,
    // which the lambdas below observe through the same variable.
    uint8_t flag = 1;
    std::vector<std::string> order;
    WhenModal([&](wxDialog* d) {
        order.push_back(DialogObject<ColorInkDialog>(d) ? "ink" : "color");
        // Queued while the ink picker is still open, so that it serves the next dialog. It has to
        // stand before the click on the picker button, which ends this one.
        WhenModal([&](wxDialog* c) {
            auto* picker = DialogObject<ColorPickerDialog>(c);
            order.push_back(picker ? "color" : "ink");
            ASSERT_NE(picker, nullptr);
            // With an ink table the Device button is shown, the counterpart of the case without
            // one, where it is hidden.
            EXPECT_TRUE(sADMItem.IsVisible(sADMDialog.GetItem(c, kColorPickerDevice)));
            // Full cyan with the other levels at 0 mixes to red 0, green 1, which must be the
            // colour picker's start colour in place of the white passed in.
            EXPECT_NEAR(picker->GetRGB()[0], 0, 0.01) << "the mixed cyan";
            EXPECT_NEAR(picker->GetRGB()[1], 1, 0.01);
            // The flag has already changed to 0 when the colour picker opens, not only when the
            // routine returns.
            EXPECT_EQ(flag, 0);
            Click(c, kColorPickerOk);
        });
        EXPECT_EQ(flag, 1);
        Type(d, 10, "100"); // full cyan
        Click(d, ColorInkDialog::kPicker);
    });
    EXPECT_EQ(Pick(color, &space, &flag, &inks), 0);
    // Exactly two dialogs ran: the Ok in the colour picker ends the loop and does not lead back to
    // the ink picker.
    EXPECT_EQ(order, (std::vector<std::string>{"ink", "color"}));
    EXPECT_EQ(flag, 0) << "the colour picker ran last";
    EXPECT_NEAR(color[0], 0, 0.01);

    // Ok in the ink picker: the mixed colour, the flag 1.
    flag = 1;
    // No second picker is queued this time, as Ok in the ink picker ends the routine at once.
    WhenModal([&](wxDialog* d) { Click(d, ColorInkDialog::kOk); });
    EXPECT_EQ(Pick(color, &space, &flag, &inks), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(space, 0);
    EXPECT_NEAR(color[1], 1, 0.01);
}

TEST_F(PickColorRuns, DeviceTurnsThePickedColourIntoInkLevelsThroughTheEngine)
{
    // A second engine loaded from the same recipe gives the expected levels independently of the
    // routine under test.
    CChromuxManager reference;
    ASSERT_EQ(reference.Load(kRecipe.c_str(), nullptr, nullptr, nullptr), 0);
    struct Case
    {
        // Kind 1 takes the recipe's path in text1; kind 2 takes a source and a destination profile
        // in text1 and text2. The last case names a destination that cannot be opened.
        int32_t kind;
        const char* text1;
        const char* text2;
    };
    for (const Case& k : {Case{1, kRecipe.c_str(), nullptr}, Case{2, "@sRGB", "@EuroscaleCoated"},
                          Case{2, "@sRGB", "/no/such/profile.icc"}}) {
        Inks inks;
        float color[4] = {1, 0, 0, 0}; // red
        int16_t space = 0;
        std::array<uint8_t, 3> seen{};
        // No ink flag is passed, so the colour picker opens first. Its Device click leads to the
        // ink picker, whose call is queued before that click.
        WhenModal([&](wxDialog* c) {
            WhenModal([&](wxDialog* d) {
                EXPECT_NE(DialogObject<ColorInkDialog>(d), nullptr);
                // The levels are copied while the ink picker is open, since that is when the
                // separation has been written and before the cancel can affect the table.
                seen = {inks.levels.levels[0], inks.levels.levels[1], inks.levels.levels[2]};
                Click(d, ColorInkDialog::kCancel);
            });
            Click(c, kColorPickerDevice);
        });
        EXPECT_EQ(Pick(color, &space, nullptr, &inks, k.kind, k.text1, k.text2), 1)
            << "cancelled in the ink picker";
        // The cancel in the second picker drops the whole run: the caller's red stays, although
        // the first picker had already handed its colour on.
        EXPECT_EQ(Four(color), (std::array<float, 4>{1, 0, 0, 0}));
        // All zeros is also the final expectation for the profile that cannot be opened: the
        // levels must go from 77 to 0 and the ink picker must still open.
        std::array<uint8_t, 3> expected{0, 0, 0};
        // The kind is tested before text2 is looked at, because the recipe case has a null text2
        // and reading its first character would crash.
        if (k.kind == 1) {
            uint8_t out[4];
            ASSERT_EQ(reference.SeparateColor(255, 0, 0, out), 0);
            // The recipe engine's bytes run the other way from the ink levels, so an output of 55
            // stands for a level of 200. The third ink has no position and gets 0.
            expected = {uint8_t(255 - out[0]), uint8_t(255 - out[1]), 0};
        } else if (k.text2[0] == '@') {
            cmxTransform t = cmxCreateTransformW(u"@sRGB", u"@EuroscaleCoated");
            const uint8_t red[3] = {255, 0, 0};
            uint8_t out[4];
            ASSERT_EQ(cmxConvertColors(t, red, out, 1, 1, 0, 0), kCmxNoErr);
            cmxCloseTransform(&t);
            // The transform's output is used as it is, without the inversion of the recipe case;
            // only the channels at positions 0 and 1 reach an ink.
            expected = {out[0], out[1], 0};
        }
        EXPECT_EQ(seen, expected) << k.kind << " " << k.text2;
    }
}

TEST_F(PickColorRuns, EightAndSixteenBitEntriesPackByTheSpaceLeft)
{
    // The host's picker is chosen so that every call answers from the script and no dialog has to
    // be driven.
    ASSERT_TRUE(PrefSetLong(kColorPickerTypeKey, 1));
    const struct
    {
        int16_t space;
        std::array<uint8_t, 4> bytes;
    } cases[] = {{0, {12, 200, 99, 7}}, {2, {12, 200, 99, 7}}, {3, {128, 10, 250, 7}}};
    for (const auto& c : cases) {
        gScript.pickedSpace = c.space;
        // The host picks the very bytes passed in, so any difference afterwards comes from the
        // conversions on the way in and out.
        gScript.picked = c.bytes;
        uint8_t bytes[4] = {c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3]};
        int16_t space = c.space;
        EXPECT_EQ(PickColor8(bytes, &space, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, 0, 0, nullptr, nullptr),
                  0);
        EXPECT_EQ(bytes[0], c.bytes[0]) << c.space;
        EXPECT_EQ(bytes[2], c.bytes[2]) << c.space;
        // Multiplying by 257 repeats the byte in both halves of the word, so 12 becomes 0x0C0C and
        // 255 becomes 65535; such words can pass through 8 bits without loss.
        uint16_t words[4] = {uint16_t(c.bytes[0] * 257), uint16_t(c.bytes[1] * 257),
                             uint16_t(c.bytes[2] * 257), uint16_t(c.bytes[3] * 257)};
        const std::array<uint16_t, 4> before{words[0], words[1], words[2], words[3]};
        EXPECT_EQ(PickColor16(words, &space, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, 0, 0, nullptr, nullptr),
                  0);
        // For spaces 0 and 2 all four words must return exactly. For Lab only L is compared,
        // within a little more than one 8-bit step of 257.
        if (c.space != 3)
            EXPECT_EQ((std::array<uint16_t, 4>{words[0], words[1], words[2], words[3]}), before) << c.space;
        else
            EXPECT_NEAR(words[0], before[0], 300) << "Lab L through 8 bits";
    }
    // A cancel rewrites the values all the same, through the same packing.
    gScript.pickResult = -128;
    // The script still holds 128, 10, 250, 7 from the last round, so getting 1, 2, 3, 4 back shows
    // that a cancelled pick is not taken over.
    uint8_t bytes[4] = {1, 2, 3, 4};
    int16_t space = 0;
    EXPECT_EQ(PickColor8(bytes, &space, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, 0, 0, nullptr, nullptr),
              -128);
    EXPECT_EQ((std::array<uint8_t, 4>{bytes[0], bytes[1], bytes[2], bytes[3]}),
              (std::array<uint8_t, 4>{1, 2, 3, 4}));
}

TEST_F(PickColorRuns, PickersThatCannotBeShownEndLikeACancel)
{
    Inks inks;
    // Both start flags are tried so that each of the two pickers is once the first that fails to
    // open.
    for (uint8_t start : {uint8_t(0), uint8_t(1)}) {
        float color[4] = {0.2f, 0.4f, 0.6f, 0};
        int16_t space = 0;
        uint8_t flag = start;
        // An empty resource set takes the place of the loaded one, so neither dialog can be built.
        // Set hands back the previous set, which must be kept for the restore.
        wxXmlResource* resources = wxXmlResource::Set(new wxXmlResource());
        int16_t result = -1;
        {
            // Silences the errors wxWidgets would log for the absent resources; the block ends the
            // silence right after the call.
            wxLogNull quiet;
            result = Pick(color, &space, &flag, &inks);
        }
        // Puts the loaded resources back and deletes the empty set that Set returns. Without this
        // the tests that follow could not open a dialog.
        delete wxXmlResource::Set(resources);
        EXPECT_EQ(result, 1) << int(start);
        EXPECT_EQ(Four(color), (std::array<float, 4>{0.2f, 0.4f, 0.6f, 0}));
    }
}

} // namespace

namespace {

TEST_F(PickColorRuns, AChannelsColourStartsInTheInkPickerOnlyWhenItHoldsLevels)
{
    struct Case
    {
        const char* what;
        // The flag going in, against the field after, which is its value when the routine returns:
        // 1 when the ink picker ended the run with Ok, 0 when the colour picker did.
        uint8_t hasLevels;
        bool withInks;
        const char* first; // the picker that opens first
        bool accept;
        uint8_t after;
    };
    const Case cases[] = {
        {"levels: the ink picker, accepted there", 1, true, "ink", true, 1},
        {"no levels: the colour picker", 0, true, "color", true, 0},
        {"levels but no ink table: the colour picker", 1, false, "color", true, 0},
        {"a cancel keeps the flag", 1, true, "ink", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Inks inks;
        float color[4] = {1, 0, 0, 0};
        int16_t mode = 0;
        uint8_t hasLevels = c.hasLevels;
        std::string first;
        WhenModal([&](wxDialog* d) {
            // The kind of dialog is found from the object behind the window; anything that is not
            // the ink picker counts as the colour picker, and the buttons clicked depend on it.
            const bool ink = DialogObject<ColorInkDialog>(d) != nullptr;
            first = ink ? "ink" : "color";
            if (ink)
                Click(d, c.accept ? ColorInkDialog::kOk : ColorInkDialog::kCancel);
            else
                Click(d, c.accept ? kColorPickerOk : kColorPickerCancel);
        });
        // The fourth argument here is the levels flag, where PickColor takes the gamut flag. Both
        // are pointers to uint8_t, so the compiler will not notice a mix-up.
        const int16_t result = PickChannelColor(color, &mode, nullptr, &hasLevels, nullptr, nullptr, nullptr,
                                                c.withInks ? &inks.table : nullptr,
                                                c.withInks ? &inks.levels : nullptr, 0, 0, nullptr, nullptr);
        EXPECT_EQ(first, c.first);
        // Only acceptance gives 0, so one comparison covers both the accepted and the cancelled
        // cases.
        EXPECT_EQ(result == 0, c.accept);
        EXPECT_EQ(hasLevels, c.after);
    }
}

} // namespace
