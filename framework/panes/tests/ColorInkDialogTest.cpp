// The ink picker: the unit rule of the shown levels, and the dialog run modally on
// its resource with levels typed into its fields, unit labels and swatches clicked:
// its growth with the number of inks, the mixed colour, what "Picker", "Cancel" and
// "Ok" leave behind, the units preference and the messages it sends.
#include "framework/panes/ColorInkDialog.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/CStProfileList.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneMessages.h"
#include "framework/panes/PickerPreferenceKeys.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <wx/dialog.h>

using namespace panetest;

namespace {

// Both conversions are called as statics, so this test needs neither a dialog nor the fixture
// below. The two tables fix exact results on each side of a rounding step, and the closing loops
// show that the two functions undo each other for all 256 levels.
TEST(InkUnits, LevelsShownInPercentAndRawAndBack)
{
    // Percent: level x 100 / 255 shown, value x 255 / 100 rounded half away from zero
    // back; raw: the level shown, the value truncated back.
    const struct
    {
        uint8_t level;
        bool percent;
        float shown;
    } shown[] = {{0, true, 0.0f},  {128, true, 50.196079f}, {255, true, 100.0f}, {1, true, 0.39215687f},
                 {0, false, 0.0f}, {128, false, 128.0f},    {255, false, 255.0f}};
    for (const auto& c : shown)
        EXPECT_FLOAT_EQ(ColorInkDialog::LevelToShown(c.level, c.percent), c.shown)
            << int(c.level) << (c.percent ? " %" : " U");

    // The last rows show why the result has to be clamped: 150 % would be 150 x 255 / 100 = 382.5,
    // which a uint8_t cannot hold, so 255 is expected, and -3 % gives 0. Raw values follow the
    // same limits, after truncation rather than rounding.
    const struct
    {
        float value;
        bool percent;
        uint8_t level;
    } typed[] = {
        {50.0f, true, 128},                       // 127.5 rounds away from zero
        {49.9f, true, 127},                       // 127.245
        {0.19f, true, 0},                         // 0.4845
        {0.2f, true, 1},                          // 0.51
        {100.0f, true, 255},  {12.9f, false, 12}, // raw levels are truncated
        {255.0f, false, 255}, {0.99f, false, 0},
        {150.0f, true, 255},  {-3.0f, true, 0}, // outside the range: held to the ends
        {300.0f, false, 255}, {-0.5f, false, 0},
    };
    for (const auto& c : typed)
        EXPECT_EQ(ColorInkDialog::ShownToLevel(c.value, c.percent), c.level)
            << c.value << (c.percent ? " %" : " U");

    // Every level survives the round trip in both units.
    for (int level = 0; level < 256; ++level)
        for (bool percent : {true, false})
            EXPECT_EQ(
                ColorInkDialog::ShownToLevel(ColorInkDialog::LevelToShown(uint8_t(level), percent), percent),
                level);
}

// Four distinguishable inks, then more of the same.
InkSchemeTable Inks(int count)
{
    InkSchemeTable table{};
    ResetInkTable(table, 0);
    // The count is stored as given, while the loop below fills 32 entries at most, so a larger
    // count does not write further entries.
    table.count = int16_t(count);
    const uint8_t colors[4][3] = {{0, 255, 255}, {255, 0, 255}, {255, 255, 0}, {0, 0, 0}};
    const char* names[4] = {"C", "M", "Y", "K"};
    for (int k = 0; k < std::min(count, 32); ++k) {
        // Ids start at 1 while the index starts at 0, so the first ink has id 1 and the thirteenth
        // id 13.
        table.ids[k] = uint8_t(k + 1);
        // Names and colours repeat every four inks: the thirteenth has index 12, and 12 % 4 = 0
        // makes it "C" again, which the layout test relies on.
        std::strcpy(table.shortNames[k], names[k % 4]);
        std::memcpy(table.colors[k], colors[k % 4], 3);
        table.positions[k] = uint8_t(k);
    }
    return table;
}

// Builds the level table that goes with an ink table: the same count and the same ids in the same
// order, with each level at 0. Tests then set the few levels they need.
InkLevelTable Levels(const InkSchemeTable& inks)
{
    InkLevelTable levels{};
    levels.count = inks.count;
    for (int k = 0; k < std::min<int>(inks.count, 32); ++k)
        levels.ids[k] = inks.ids[k];
    return levels;
}

// Opens the real dialog for each test and reaches its items by number. Items 1, 2 and 3 are Ok,
// Cancel and Picker, 4 is the mixed swatch and 5 the initial one. Rows start at 9 with three items
// per ink: for ink k, counted from 0, the name is 9 + 3k, the level field 10 + 3k and the unit
// label 11 + 3k. So 13 is the second ink's level and 14 its unit.
class InkPicker : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A failed load leaves SetUp here and the test body is skipped, but TearDown still runs;
        // resetting the empty prefs pointer there does nothing.
        ASSERT_TRUE(LoadResourceFile("inkpicker", PANES_INK_PICKER_XRC));
        prefs = std::make_unique<PrefsScope>("InkPicker");
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the preferences scope ends before the base fixture
        // is torn down.
        prefs.reset();
        DialogTest::TearDown();
    }
    // Runs the dialog with the step on the open dialog; the result and the dialog object.
    int32_t Run(ColorInkDialog& ink, std::function<void(wxDialog*, ColorInkDialog*)> step)
    {
        // The step has to be registered before Modal, because Modal does not return until the
        // dialog is closed. Each step therefore ends with a click on a button, and that button
        // decides the result Run returns.
        WhenModal([&, step](wxDialog* d) { step(d, DialogObject<ColorInkDialog>(d)); });
        return ink.Modal(TestPlugin(), nullptr, ColorInkDialog::kResourceID, 0, 0, nullptr);
    }
    static _t_ADMPoint Size(wxDialog* d)
    {
        _t_ADMRect r{};
        sADMDialog.GetLocalRect(d, &r);
        return {r.right - r.left, r.bottom - r.top};
    }

    std::unique_ptr<PrefsScope> prefs;
    // Four bytes are passed even for an RGB colour, which uses the first three.
    const uint8_t white[4] = {255, 255, 255, 0};
    // The colour space goes to the constructor by address. It is 0 for the RGB tests here; the
    // CMYK test passes 2.
    int16_t rgb = 0;
};

TEST_F(InkPicker, TheDialogGrowsWithTheInksAndNoInkLeavesOnlyButtonsAndSwatches)
{
    // Makes new tables and a new dialog for each count, so no size carries over from an earlier
    // measurement. The size is read while the dialog is open, and the visible items are listed
    // only when the caller passes a vector.
    auto measure = [&](int count, std::vector<int32_t>* shown = nullptr) {
        InkSchemeTable inks = Inks(count);
        InkLevelTable levels = Levels(inks);
        ColorInkDialog ink(white, &rgb, nullptr, nullptr, nullptr, nullptr, &inks, &levels, false, false);
        _t_ADMPoint size{};
        EXPECT_EQ(Run(ink,
                      [&](wxDialog* d, ColorInkDialog* object) {
                          EXPECT_EQ(object, &ink);
                          EXPECT_EQ(ink.GetRowBase(), 9);
                          size = Size(d);
                          if (shown)
                              for (wxControl* item = sADMDialog.GetItem(d, 1); item;
                                   item = sADMDialog.GetNextItem(d, item))
                                  if (sADMItem.IsVisible(item))
                                      shown->push_back(sADMItem.GetID(item));
                          Click(d, 2);
                      }),
                  2);
        return size;
    };
    std::vector<int32_t> shown;
    // The dialog without inks is the baseline; the cases below give growth relative to it rather
    // than absolute sizes.
    const _t_ADMPoint none = measure(0, &shown);
    EXPECT_EQ(shown, (std::vector<int32_t>{1, 2, 4, 5})) << "buttons and swatches; no Picker, no rows";
    // Width grows by 90 for each full dozen of inks: 12 / 12 = 1 adds 90 already at the twelfth
    // ink, and 25 / 12 = 2 adds 180. Height grows by 23 for each row after the fourth and stops at
    // twelve rows, so 5 inks add 23, while 12, 13 and 25 inks all add (12 - 4) x 23 = 184.
    const struct
    {
        int inks;
        int32_t wider;
        int32_t higher;
    } cases[] = {{4, 0, 0}, {5, 0, 23}, {12, 90, 8 * 23}, {13, 90, 8 * 23}, {25, 180, 8 * 23}};
    for (const auto& c : cases) {
        const _t_ADMPoint size = measure(c.inks);
        EXPECT_EQ(size.h - none.h, c.wider) << c.inks << " inks";
        EXPECT_EQ(size.v - none.v, c.higher) << c.inks << " inks";
    }
}

TEST_F(InkPicker, RowsAreLaidOutInColumnsOfTwelveAndTheSwatchesMoveRight)
{
    // Thirteen is the smallest count that needs a second column of twelve rows.
    InkSchemeTable inks = Inks(13);
    InkLevelTable levels = Levels(inks);
    ColorInkDialog ink(white, &rgb, nullptr, nullptr, nullptr, nullptr, &inks, &levels, true, false);
    Run(ink, [&](wxDialog* d, ColorInkDialog*) {
        // Returns an item's rectangle by its number, read while the dialog is open.
        auto bounds = [&](int32_t id) {
            _t_ADMRect r{};
            sADMItem.GetBoundsRect(sADMDialog.GetItem(d, id), &r);
            return r;
        };
        EXPECT_EQ(bounds(9).left, 15);
        EXPECT_EQ(bounds(9).top, 27);
        EXPECT_EQ(bounds(10).top, 25);
        EXPECT_EQ(bounds(9 + 3).top, 27 + 23) << "the next row";
        // Index 12 starts at item 9 + 3 x 12 = 45. It returns to the top of the first row and
        // moves 90 to the right, the same step by which the dialog widens.
        EXPECT_EQ(bounds(9 + 3 * 12).left, 15 + 90) << "the thirteenth ink opens the second column";
        EXPECT_EQ(bounds(9 + 3 * 12).top, 27);
        EXPECT_EQ(bounds(11).left, bounds(10).right + 5);
        EXPECT_EQ(bounds(11).top, bounds(10).top + 2);
        EXPECT_EQ(ItemText(d, 9), "C:");
        EXPECT_EQ(ItemText(d, 9 + 3 * 12), "C:");
        EXPECT_EQ(bounds(4).left, 90 + 120);
        // The two swatches overlap by 2 pixels, so the initial swatch starts above the bottom edge
        // of the mixed one. The drawing test depends on this when it expects the mixed swatch to
        // leave its bottom line alone.
        EXPECT_EQ(bounds(5).top, bounds(4).bottom - 2);
        EXPECT_EQ(bounds(1).left, bounds(5).right + 10);
        EXPECT_EQ(bounds(3).top, bounds(1).top + 48);
        EXPECT_TRUE(sADMItem.IsVisible(sADMDialog.GetItem(d, 3))) << "Picker allowed";
        for (int32_t id : {6, 7, 8})
            EXPECT_FALSE(sADMItem.IsVisible(sADMDialog.GetItem(d, id))) << "template " << id;
        // The tab order has as many entries as there are inks, not the 39 that the three items of
        // each row would give.
        EXPECT_EQ(sADMDialog.GetTabOrder(d).size(), 13u);
        Click(d, 2);
    });
}

TEST_F(InkPicker, TypedLevelsMixTheColourBroadcastAndCancelKeepsThem)
{
    InkSchemeTable inks = Inks(2);
    InkLevelTable levels = Levels(inks);
    // Level 10 is shown as 10 x 100 / 255 = 3.92, the text expected for item 13 below.
    levels.levels[1] = 10;
    ColorSpecRecorder heard(kPaneColorChosen);
    // The recorder is passed as the listener. With the last argument false nothing is mixed or
    // sent during construction, so the first message comes from the typing.
    ColorInkDialog ink(white, &rgb, nullptr, &heard, nullptr, nullptr, &inks, &levels, true, false);
    std::vector<std::string> texts;
    std::array<uint8_t, 4> mixed{};
    ColorSpec chosen;
    EXPECT_EQ(Run(ink,
                  [&](wxDialog* d, ColorInkDialog*) {
                      texts = {ItemText(d, 10), ItemText(d, 11), ItemText(d, 13)};
                      Type(d, 10, "100");
                      EXPECT_EQ(heard.live, 1);
                      ASSERT_EQ(int(heard.specs.size()), 1);
                      // The message and the mixed bytes are copied while the dialog is open, so
                      // the checks after Modal describe the typed change and not anything done by
                      // Cancel.
                      chosen = heard.specs.back();
                      std::memcpy(mixed.data(), ink.GetColor(), 4);
                      // The same level typed again, in another form, sends nothing.
                      Type(d, 13, "3.92");
                      // 3.92 x 255 / 100 = 9.996 rounds to 10, the level already held. Changes are
                      // judged by the stored level, not by the text.
                      EXPECT_EQ(int(heard.specs.size()), 1);
                      Click(d, 2);
                  }),
              ColorInkDialog::kCancel);
    EXPECT_EQ(texts, (std::vector<std::string>{"0", "%", "3.92"}));
    // The dialog writes into the caller's level table as the user types. A caller that wants the
    // old levels back after Cancel has to keep its own copy.
    EXPECT_EQ(levels.levels[0], 255) << "Cancel keeps what was typed";
    EXPECT_EQ(levels.levels[1], 10);
    EXPECT_TRUE(ink.IsModified());
    EXPECT_EQ(ink.GetColorSpace(), 0);
    EXPECT_EQ(mixed[0], 0) << "full cyan mixed with 10 of magenta";
    // A bound instead of an exact value: 10 of 255 magenta takes only a little from the green
    // channel.
    EXPECT_GT(mixed[1], 240);
    EXPECT_EQ(chosen.kind, kColorSpecBytesWithInks);
    EXPECT_TRUE(chosen.inkLevelsValid);
    EXPECT_EQ(chosen.inkLevels.levels[0], 255);
    int32_t words[2];
    // Copied out with memcpy because the field is read as raw bytes, which avoids depending on
    // their alignment or type.
    std::memcpy(words, chosen.reserved, sizeof words);
    EXPECT_EQ(words[0], -1);
    EXPECT_EQ(words[1], 15);
    uint8_t units = 9;
    EXPECT_FALSE(PrefGetBoolean(kInkPickerUnitsKey, &units)) << "written on Ok only";
}

TEST_F(InkPicker, ClickingAUnitLabelSwitchesEveryRowAndOkKeepsTheChoice)
{
    InkSchemeTable inks = Inks(2);
    InkLevelTable levels = Levels(inks);
    levels.levels[0] = 128;
    levels.levels[1] = 255;
    std::vector<std::string> seen;
    {
        // The inner scope destroys the first dialog before the preference is read and the second
        // dialog is made, so the choice can reach the second one only through the preference.
        ColorInkDialog ink(white, &rgb, nullptr, nullptr, nullptr, nullptr, &inks, &levels, false, false);
        EXPECT_EQ(Run(ink,
                      [&](wxDialog* d, ColorInkDialog*) {
                          // Checks that the second field's precision and upper limit agree with
                          // its unit label, then records both rows. Clicking either row's label
                          // must change both rows, so the test clicks item 14 first and item 11
                          // afterwards.
                          auto rows = [&] {
                              EXPECT_EQ(sADMItem.GetPrecision(sADMDialog.GetItem(d, 13)),
                                        ItemText(d, 14) == "%" ? 2 : 0);
                              EXPECT_EQ(sADMItem.GetMaxFloatValue(sADMDialog.GetItem(d, 13)),
                                        ItemText(d, 14) == "%" ? 100.0f : 255.0f);
                              seen.push_back(ItemText(d, 10) + ItemText(d, 11) + " " + ItemText(d, 13) +
                                             ItemText(d, 14));
                          };
                          rows();
                          PressAndRelease(sADMDialog.GetItem(d, 14), 2, 2);
                          rows();
                          // Typed in raw units, 12.9 is cut to 12. Back in percent it reads 12 x
                          // 100 / 255 = 4.71, and the next switch shows 12 again because only the
                          // display changes, not the level.
                          Type(d, 10, "12.9");
                          PressAndRelease(sADMDialog.GetItem(d, 11), 2, 2);
                          rows();
                          PressAndRelease(sADMDialog.GetItem(d, 11), 2, 2);
                          rows();
                          Click(d, 1);
                      }),
                  ColorInkDialog::kOk);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"50.2% 100%", "128U 255U", "4.71% 100%", "12U 255U"}));
    EXPECT_EQ(levels.levels[0], 12) << "raw entries are truncated";
    // 9 is neither of the two values a boolean can have, so an output the call left unwritten
    // would fail the check below. The stored 0 stands for raw levels.
    uint8_t percent = 9;
    ASSERT_TRUE(PrefGetBoolean(kInkPickerUnitsKey, &percent));
    EXPECT_EQ(percent, 0);

    // The next dialog starts in raw levels.
    ColorInkDialog again(white, &rgb, nullptr, nullptr, nullptr, nullptr, &inks, &levels, false, false);
    Run(again, [&](wxDialog* d, ColorInkDialog*) {
        EXPECT_EQ(ItemText(d, 10) + ItemText(d, 11), "12U");
        Click(d, 2);
    });
    EXPECT_FALSE(again.IsPercent());
}

TEST_F(InkPicker, PickerWithoutTypingGivesBackTheOpeningColour)
{
    InkSchemeTable inks = Inks(1);
    InkLevelTable levels = Levels(inks);
    const uint8_t opening[4] = {10, 20, 30, 0};
    // The untyped round checks that Picker itself sends the opening colour. The typed round checks
    // that the mix is kept and that Picker adds no second message to the one sent by typing.
    for (bool typed : {false, true}) {
        ColorSpecRecorder heard(kPaneColorChosen);
        ColorInkDialog ink(opening, &rgb, nullptr, &heard, nullptr, nullptr, &inks, &levels, true, false);
        EXPECT_EQ(Run(ink,
                      [&](wxDialog* d, ColorInkDialog*) {
                          if (typed)
                              Type(d, 10, typed ? "100" : "0");
                          Click(d, 3);
                      }),
                  ColorInkDialog::kPicker);
        const std::array<uint8_t, 4> color{ink.GetColor()[0], ink.GetColor()[1], ink.GetColor()[2],
                                           ink.GetColor()[3]};
        if (typed) {
            EXPECT_EQ(color[0], 0) << "the mixed cyan";
            EXPECT_EQ(color[1], 255);
            EXPECT_EQ(int(heard.specs.size()), 1) << "only the typed change";
        } else {
            EXPECT_EQ(color, (std::array<uint8_t, 4>{10, 20, 30, 0}));
            ASSERT_EQ(int(heard.specs.size()), 1);
            EXPECT_EQ(heard.colors.back(), (std::array<uint8_t, 4>{10, 20, 30, 0}));
        }
        // The typed level was written into this table, so it is set back to zeros before another
        // dialog uses it.
        levels = Levels(inks);
    }
}

TEST_F(InkPicker, ComputeNowMixesAndAnnouncesAtOnceAndTheInitialSwatchRestores)
{
    InkSchemeTable inks = Inks(2);
    InkLevelTable levels = Levels(inks);
    levels.levels[1] = 255;
    ColorSpecRecorder heard(kPaneColorChosen);
    // The last argument asks for a mix at construction. The one message is therefore recorded
    // before Run is called, with no dialog open yet.
    ColorInkDialog ink(white, &rgb, nullptr, &heard, nullptr, nullptr, &inks, &levels, true, true);
    EXPECT_EQ(int(heard.specs.size()), 1) << "announced while constructed";
    EXPECT_EQ(ink.GetColor()[0], 255);
    EXPECT_EQ(ink.GetColor()[1], 0) << "full magenta";
    Run(ink, [&](wxDialog* d, ColorInkDialog*) {
        Type(d, 10, "100");
        EXPECT_EQ(levels.levels[0], 255);
        PressAndRelease(sADMDialog.GetItem(d, 5), 3, 3);
        EXPECT_EQ(levels.levels[0], 0) << "the opening levels";
        EXPECT_EQ(ItemText(d, 10), "0");
        // Three messages in all: one from the constructor, one from typing and one from restoring
        // through the initial swatch.
        EXPECT_EQ(int(heard.specs.size()), 3);
        Click(d, 2);
    });
    EXPECT_TRUE(ink.IsModified()) << "restoring leaves the flag";
}

TEST_F(InkPicker, TheMixedSwatchCarriesItsPictureAndAFrame)
{
    InkSchemeTable inks = Inks(1);
    InkLevelTable levels = Levels(inks);
    ColorInkDialog ink(white, &rgb, nullptr, nullptr, nullptr, nullptr, &inks, &levels, false, false);
    Run(ink, [&](wxDialog* d, ColorInkDialog*) {
        const GlobalsADMItem globals;
        wxControl* swatch = sADMDialog.GetItem(d, 4);
        // The canvas starts opaque white, so a pixel that still reads 0xFFFFFFFF does not carry
        // the frame colour or a dark part of the picture.
        OffscreenDrawer canvas(85, 50, 0xFFFFFFFFu);
        ColorInkDialog::DrawNewSwatch(swatch, canvas.drawer);
        const _t_ADMRGBColor frame = *GetPanelColor(11);
        // Panel colours have 16 bits per channel and canvas pixels 8, hence the shift before
        // comparing.
        EXPECT_EQ(Red(canvas.Pixel(0, 20)), frame.red >> 8) << "left side";
        EXPECT_EQ(Red(canvas.Pixel(40, 0)), frame.red >> 8) << "top side";
        EXPECT_EQ(canvas.Pixel(40, 49), 0xFFFFFFFFu) << "the bottom is the other swatch's";
        // The window covers x from 61 to 76 and y from 4 to 19, since 85 - 24 = 61. Counting dark
        // pixels proves the picture is there without fixing its exact shape.
        int dark = 0;
        for (int y = 4; y < 20; ++y)
            for (int x = 61; x < 77; ++x)
                dark += Red(canvas.Pixel(x, y)) < 100;
        EXPECT_GT(dark, 10) << "picture 18060 at 24 left of the right edge, 4 down";
        EXPECT_EQ(canvas.Pixel(50, 30), 0xFFFFFFFFu);
        Click(d, 2);
    });
}

TEST_F(InkPicker, OutsizedTablesAreHeldToThirtyTwoRowsAndNegativeCountsToNone)
{
    for (int16_t count : {int16_t(40), int16_t(-3)}) {
        InkSchemeTable inks = Inks(32);
        // Only the count is changed; the table still holds 32 filled entries. This separates the
        // limit on the count from the contents of the table.
        inks.count = count;
        InkLevelTable levels = Levels(inks);
        levels.count = count;
        ColorInkDialog ink(white, &rgb, nullptr, nullptr, nullptr, nullptr, &inks, &levels, false, false);
        Run(ink, [&](wxDialog* d, ColorInkDialog*) {
            // Item 9 + 3 x 31 + 1 = 103 is the level field of the thirty-second row and must exist
            // for count 40 but not for -3. Item 105 would open a thirty-third row and must be
            // absent in both cases.
            EXPECT_EQ(sADMDialog.GetItem(d, 9 + 3 * 31 + 1) != nullptr, count > 0);
            EXPECT_EQ(sADMDialog.GetItem(d, 9 + 3 * 32), nullptr);
            Click(d, 2);
        });
        EXPECT_EQ(ink.GetRowCount(), count > 0 ? 32 : 0);
    }
}

TEST_F(InkPicker, AMixInACmykProfileIsInvertedToBytesWithFullForNoInk)
{
    CStProfileList lists(false);
    InkSchemeTable inks = Inks(1);
    InkLevelTable levels = Levels(inks);
    const int16_t cmyk = 2;
    // In these CMYK bytes 255 means no ink, the reverse of an ink level, where 0 means none. White
    // paper is therefore 255 in all four channels.
    const uint8_t paper[4] = {255, 255, 255, 255};
    // Mixing at construction makes the result available without running the dialog.
    ColorInkDialog ink(paper, &cmyk, "Generic CMYK Profile", nullptr, nullptr, nullptr, &inks, &levels, false,
                       true);
    EXPECT_EQ(ink.GetColorSpace(), 2);
    // Values down to 250 are accepted, which leaves room for small deviations in the conversion
    // through the profile.
    for (int c = 0; c < 4; ++c)
        EXPECT_GE(ink.GetColor()[c], 250) << "no ink on white paper, channel " << c;
}

} // namespace
