// The sheet's output choices: which entries the output popup offers and enables, and how
// the stored export mode reads and is written back.
#include "plugins/colorations/dialogs/MulticolorationOutputChoices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The export mode of a setting is its index plus 4, so these three are modes 4, 5 and 6.
const std::vector<std::string> kSettings = {"Local settings", "Presvia settings", "Plotter 2"};

// Checks the popup state as a plain function of its input, with no dialog involved. Three answers
// are separate: whether anything changes, whether the entries change too, and whether the popup
// and Make are enabled.
TEST(SheetOutput, ThePopupFollowsTheSheetsColorations)
{
    struct Case
    {
        const char* what;
        SheetOutputInput in;
        bool changes, entriesChange, popup, make;
        std::array<bool, 3> entries;
        int32_t exportMode;
    };
    // Three entries without RIP settings; with them there are four before the first setting and
    // the three settings after, which makes 7.
    auto input = [](int32_t mode, bool rip, int32_t exportMode) {
        SheetOutputInput in;
        in.entries = rip ? 7 : 3;
        in.outputMode = mode;
        in.hasRipEntries = rip;
        in.exportMode = exportMode;
        return in;
    };
    // Differing ink settings switch the popup off only when several conditions meet. oneCell
    // copies this input and lowers only the cell count to 1, which is enough to bring the popup
    // back.
    SheetOutputInput inkDiffers = input(3, true, 1);
    inkDiffers.multicoloration = true;
    inkDiffers.cells = 4;
    inkDiffers.useSelectedColorations = true;
    inkDiffers.profilesCheck = 2;
    SheetOutputInput oneCell = inkDiffers;
    oneCell.cells = 1;
    // Output mode 4 with a named ink setting behaves like multichannel: the stored mode 0 moves to
    // 4, the first RIP entry. namedUnused clears only the use of selected colorations, and mode 0
    // stays.
    SheetOutputInput named = input(4, true, 0);
    named.useSelectedColorations = true;
    named.namedInkSetting = true;
    SheetOutputInput namedUnused = named;
    namedUnused.useSelectedColorations = false;
    const Case cases[] = {
        {"RGB: a document or a file", input(3, true, 1), true, true, true, true, {true, true, false}, 1},
        {"multichannel with RIP settings: the first RIP entry",
         input(7, true, 1),
         true,
         true,
         true,
         true,
         {false, false, false},
         4},
        {"multichannel keeps a RIP entry already chosen",
         input(7, true, 5),
         true,
         true,
         true,
         true,
         {false, false, false},
         5},
        {"multichannel without RIP settings: nothing to make",
         input(7, false, 0),
         true,
         true,
         false,
         false,
         {false, false, false},
         0},
        {"an unknown mode: popup and Make off, entries as they were",
         input(-1, true, 1),
         true,
         false,
         false,
         false,
         {false, false, false},
         0},
        {"ink settings differing across a page",
         inkDiffers,
         true,
         false,
         false,
         false,
         {false, false, false},
         0},
        {"the same on one cell is no page of several",
         oneCell,
         true,
         true,
         true,
         true,
         {true, true, false},
         1},
        {"a selected coloration with a named ink setting",
         named,
         true,
         true,
         true,
         true,
         {false, false, false},
         4},
        {"a named ink setting counts only with selected colorations",
         namedUnused,
         true,
         true,
         true,
         true,
         {true, true, false},
         0},
        {"an empty popup is left alone",
         SheetOutputInput{},
         false,
         false,
         false,
         false,
         {false, false, false},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SheetOutputState s = ComputeSheetOutput(c.in);
        EXPECT_EQ(s.changes, c.changes);
        EXPECT_EQ(s.entriesChange, c.entriesChange);
        EXPECT_EQ(s.popupEnabled, c.popup);
        EXPECT_EQ(s.makeEnabled, c.make);
        // If the entries do not change, the popup keeps what it showed, so the entry flags and the
        // mode in those rows are placeholders and are not compared.
        if (s.entriesChange) {
            EXPECT_EQ(s.entryEnabled, c.entries);
            EXPECT_EQ(s.exportMode, c.exportMode);
        }
        EXPECT_FALSE(s.entryEnabled[2]) << "printing is never offered";
    }
}

// Reading turns the text into an entry number and writing turns it back. Text that no longer has
// an entry reads as 0, so the next write replaces it with "Generate".
TEST(SheetOutput, TheStoredExportModeReadsAsItsEntryAndBack)
{
    struct Case
    {
        const char* text;
        int32_t mode;
        const char* written;
    };
    // "Plotter 2" is at index 2 and reads as 4 + 2 = 6. "Print" reads as 0 because printing is not
    // offered, so it does not survive the round trip.
    const Case cases[] = {
        {"Generate", 0, "Generate"},   {"SaveToDisk", 1, "SaveToDisk"},
        {"Print", 0, "Generate"},      {"Local settings", 4, "Local settings"},
        {"Plotter 2", 6, "Plotter 2"}, {"A setting since removed", 0, "Generate"},
        {"", 0, "Generate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int32_t mode = ExportModeFromPreference(c.text, kSettings);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(ExportModePreference(mode, kSettings), c.written);
    }
    EXPECT_EQ(ExportModeFromPreference("Local settings", {}), 0) << "RIP entries not offered";
    // Mode 9 would need a setting at index 5, and there are only three.
    EXPECT_EQ(ExportModePreference(9, kSettings), "Generate") << "an entry past the settings";
}

// Two setting names get a fixed wording of their own; any other name is shown as it is after the
// monitor's name.
TEST(SheetOutput, RipEntriesNameTheMonitorAndTheSetting)
{
    EXPECT_EQ(RipEntryText("jovRipMonitor", "Local settings"), "jovRipMonitor - Generar documento de fondo");
    EXPECT_EQ(RipEntryText("jovRipMonitor", "Presvia settings"),
              "jovRipMonitor - Generar documento en Presvia");
    EXPECT_EQ(RipEntryText("jovRipMonitor", "Plotter 2"), "jovRipMonitor - Plotter 2");
    struct Case
    {
        bool monitor, usePhotoshop;
        size_t settings;
        bool offered;
    };
    // RIP entries need all three: the monitor present, Photoshop not in use and at least one
    // setting. Each of the last three rows breaks one of them.
    const Case cases[] = {
        {true, false, 1, true}, {false, false, 1, false}, {true, true, 1, false}, {true, false, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(OffersRipEntries(c.monitor, c.usePhotoshop, c.settings), c.offered)
            << c.monitor << c.usePhotoshop << c.settings;
}

// The selection is cut into pages of as many colorations as there are cells, and only colorations
// on the same page are compared. The result is 0 for no difference, 1 for a profile and 2 for an
// ink setting.
TEST(SheetOutput, ProfilesAreComparedPageByPage)
{
    // Colorations 0 to 3 are RGB on one profile; 4 another profile; 5 a named ink setting.
    auto profileOf = [](int32_t coloration) {
        SheetColorationProfile p{3, "sRGB", 0, ""};
        if (coloration == 4)
            p.profileName = "Adobe RGB";
        if (coloration == 5)
            p.inkSettingName = "Tintas 6";
        return p;
    };
    struct Case
    {
        const char* what;
        std::vector<int32_t> selected;
        int32_t cells;
        int32_t expected;
    };
    // With two cells, {0, 1, 2, 4} puts 2 beside 4 on the second page and gives 1, while in {0, 1,
    // 4} the 4 is alone there and gives 0. {0, 4, 2, 5} finds a profile difference first and an
    // ink setting on the next page, so the search cannot stop at the first difference.
    const Case cases[] = {
        {"one profile on every page", {0, 1, 2, 3}, 2, 0},
        {"another profile on the second page", {0, 1, 2, 4}, 2, 1},
        {"another profile only across pages", {0, 1, 4}, 2, 0},
        {"an ink setting outweighs a profile", {0, 4, 2, 5}, 2, 2},
        {"an empty grid", {0, 4, 5}, 0, 0},
        {"nothing selected", {}, 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckSheetProfiles(c.selected, c.cells, profileOf), c.expected) << c.what;
}

} // namespace
