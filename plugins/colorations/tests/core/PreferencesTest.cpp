// The plug-in's preference keys over a preference file of the test's own.
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace K = ColorationsKeys;
namespace P = ColorationsPrefs;

namespace {

using colorationstest::PrefTest;

// An empty file: every key reads as its default, and reading writes nothing back.
TEST_F(PrefTest, EmptyFileGivesEveryDefaultAndWritesNothing)
{
    // The values a command starts with, spelt out rather than taken from the table.
    EXPECT_EQ(P::ReadInt(K::kColorDelta), 0);
    EXPECT_EQ(P::ReadFloat(K::kColorGamma), 1.0f);
    EXPECT_EQ(P::ReadInt(K::kGradientsMode), 0);
    EXPECT_EQ(P::ReadInt(K::kCMM), 0);
    EXPECT_EQ(P::ReadInt(K::kOutputDepth), 8);
    EXPECT_TRUE(P::ReadFlag(K::kUseCompositeChannels));
    EXPECT_FALSE(P::ReadFlag(K::kHideBackground));
    EXPECT_EQ(P::ReadInt(K::kSaveFormat), 1);
    EXPECT_EQ(P::ReadInt(K::kSpectroType), 1);
    EXPECT_EQ(P::ReadInt(K::kSpectroMode), 2);
    EXPECT_EQ(P::ReadInt(K::kSpectroReadCount), 1);
    EXPECT_EQ(P::ReadInt(K::kXRiteSpeed), 9600);
    EXPECT_EQ(P::ReadFloat(K::kPatchWidthMM), 15.0f);
    EXPECT_TRUE(P::ReadFlag(P::Composite(K::kMainDialog, K::kCollapsed)));
    // Zero is this key's default, which is what the 16-bit test further down gets back when the
    // stored text is out of range.
    EXPECT_EQ(P::ReadShort(P::Composite(K::kMainDialog, K::kLibraryWidth)), 0);
    EXPECT_EQ(P::ReadDouble(P::Composite(K::kExportSamples, K::kDocHeightSize)), 420.0);
    EXPECT_TRUE(P::ReadFlag(P::Composite(K::kExportSamples, K::kDocAll)));
    // Units are read as codes, not names: 3 is "mm" in the name table tested below.
    EXPECT_EQ(P::ReadUnit(P::Composite(K::kColorationsConfig, K::kSampleWidthUnits)), 3);
    EXPECT_EQ(P::ReadShort(P::Composite(K::kColorSamplesConfig, K::kPosition)), 3);
    EXPECT_EQ(P::ReadText(K::kExportMode), "Generate");
    EXPECT_TRUE(P::ReadFlag(K::kIDataAutoFill));
    EXPECT_FALSE(P::IsSettingsLocked());
    // The edit guards of old binary and of remote colorations are settings with these
    // defaults; a stored value replaces them (below).
    EXPECT_EQ(P::ReadText(K::kOldColorationPassword), "k3.6");
    EXPECT_EQ(P::ReadText(K::kRemoteLockPassword), "RuTe");

    // Every row of the table, by its form.
    for (const P::KeyDefault& row : P::Defaults()) {
        // All rows share the same few assertions, so the key in the trace is what tells which row
        // failed.
        SCOPED_TRACE(row.key);
        switch (row.form) {
        case P::Form::kFlag:
            EXPECT_EQ(P::ReadFlag(row.key), row.value == "Y");
            break;
        case P::Form::kInt:
            EXPECT_EQ(P::ReadInt(row.key), std::stoi(row.value));
            // The table holds its defaults as text. std::stoi throws on text that does not start
            // with a number, so a malformed row fails the test instead of being compared as 0.
            break;
        case P::Form::kShort:
            EXPECT_EQ(P::ReadShort(row.key), std::stoi(row.value));
            break;
        case P::Form::kFloat:
            // Exact equality holds only because both sides are parsed to the same type: a text
            // such as "0.1" gives different values as float and as double, hence stof here and
            // stod below.
            EXPECT_EQ(P::ReadFloat(row.key), std::stof(row.value));
            break;
        case P::Form::kDouble:
            EXPECT_EQ(P::ReadDouble(row.key), std::stod(row.value));
            break;
        case P::Form::kText:
            EXPECT_EQ(P::ReadText(row.key), row.value);
            break;
        case P::Form::kUnit:
            // The expected code comes from the same name lookup, so this row only ties the reader
            // to the table; the codes themselves are pinned in the unit name test.
            EXPECT_EQ(P::ReadUnit(row.key), P::UnitCodeFromName(row.value));
            break;
        }
        // FindText reports only what is stored, so it can tell a default apart from a stored value
        // equal to it. It has to come after the read, which is the step that could have written
        // something.
        EXPECT_FALSE(P::FindText(row.key).has_value()) << "a default was written back";
    }
}

TEST_F(PrefTest, TheEditGuardsAreSettings)
{
    ASSERT_TRUE(P::WriteText(K::kOldColorationPassword, "Otra.9"));
    // Storing an empty text is not the same as having no entry: without an entry the default would
    // come back.
    ASSERT_TRUE(P::WriteText(K::kRemoteLockPassword, ""));
    EXPECT_EQ(P::ReadText(K::kOldColorationPassword), "Otra.9");
    EXPECT_EQ(P::ReadText(K::kRemoteLockPassword), "") << "an empty stored value is a value";
}

TEST_F(PrefTest, KeyBuilders)
{
    EXPECT_EQ(P::Composite(K::kMainDialog, K::kLibraryWidth), "Interface.MainDialog.LibraryWidth");
    // The index is appended to the last part without padding, so all entries of one field share
    // the parent "ColorLib.Library.FilePath" and can be removed together through it.
    EXPECT_EQ(P::LibraryEntryKey(K::kFilePath, 0), "ColorLib.Library.FilePath.ID0");
    EXPECT_EQ(P::LibraryEntryKey(K::kSelected, 12), "ColorLib.Library.Selected.ID12");
    // Here the page number comes before the field, so the fields of one page share a parent,
    // unlike the library entries, which are grouped by field.
    EXPECT_EQ(P::CustomPageKey(0, K::kTitle), "General.CustomPage.page0.title");
    EXPECT_EQ(P::Composite(K::kPlacePreferences, K::kTop), "Interface.DialogPosition.Preferences.top");
}

TEST(ColorationsUnits, NamesBothWays)
{
    struct Case
    {
        std::string name;
        int32_t code;
    };
    // The lookup ignores case and takes Spanish names and plurals as well. Code 0 is both "pix"
    // and the result for an unknown, empty or overlong name. The \x92 escape is a single byte,
    // ended by the "x" that follows because that is not a hexadecimal digit.
    const std::vector<Case> cases = {
        {"pix", 0},      {"pt", 1},         {"inch", 2},    {"mm", 3},     {"cm", 4},
        {"pica", 5},     {"rep", 6},        {"m", 7},       {"MM", 3},     {"Inch", 2},
        {"pc", 5},       {"picas", 5},      {"punto", 1},   {"puntos", 1}, {"pul", 2},
        {"pulgada", 2},  {"pulgadas", 2},   {"metros", 7},  {"r", 6},      {"repeticiones", 6},
        {"p\x92xel", 0}, {"p\x92xeles", 0}, {"furlong", 0}, {"", 0},       {std::string(256, 'm'), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P::UnitCodeFromName(c.name), c.code) << c.name;
    // Indexed by unit code, so the order must follow the codes. These are the only spellings
    // written: "picas" reads as 5, and 5 is written as "pica".
    const char* written[] = {"pix", "pt", "inch", "mm", "cm", "pica", "rep", "m"};
    for (int32_t code = 0; code < 8; ++code) {
        EXPECT_STREQ(P::UnitName(code), written[code]);
        EXPECT_EQ(P::UnitCodeFromName(P::UnitName(code)), code);
    }
    // Codes outside 0 to 7 fall back to the name of code 0 on either side of the range.
    EXPECT_STREQ(P::UnitName(8), "pix");
    EXPECT_STREQ(P::UnitName(-1), "pix");
    EXPECT_EQ(P::ResolutionUnitFromName("ppcm"), 1);
    EXPECT_EQ(P::ResolutionUnitFromName("dpis"), 0);
    EXPECT_EQ(P::ResolutionUnitFromName("dpi"), 0);
    EXPECT_STREQ(P::ResolutionUnitName(1), "ppcm");
    EXPECT_STREQ(P::ResolutionUnitName(7), "dpis");
}

TEST_F(PrefTest, UnitKeysRoundTrip)
{
    const std::string key = P::Composite(K::kDocumentConfig, K::kWidthUnits);
    for (int32_t code = 0; code < 8; ++code) {
        P::WriteUnit(key, code);
        EXPECT_EQ(P::ReadUnit(key), code);
    }
    // Written as text, past the unit writer, to show that the reader also accepts a stored alias
    // in another case.
    P::WriteText(key, "Pulgadas");
    EXPECT_EQ(P::ReadUnit(key), 2);
}

// 16-bit values: the writer keeps the low 16 bits; a stored text outside the 16-bit
// range (written by hand or by another program) reads as the default, not wrapped.
TEST_F(PrefTest, SixteenBitValuesAndMinusOne)
{
    const std::string width = P::Composite(K::kMainDialog, K::kLibraryWidth);
    P::WriteShort(width, 320);
    EXPECT_EQ(P::ReadShort(width), 320);
    // 40000 does not fit in a signed 16-bit value: keeping the low 16 bits gives 40000 - 65536 =
    // -25536, and that is what reads back.
    P::WriteShort(width, 40000);
    EXPECT_NE(P::ReadShort(width), 40000);
    EXPECT_EQ(P::ReadShort(width), static_cast<int16_t>(40000));
    P::WriteText(width, "40000");
    EXPECT_EQ(P::ReadShort(width), 0);
    P::WriteText(width, "-40000");
    EXPECT_EQ(P::ReadShort(width), 0);

    const std::string red = P::Composite(K::kGuidesColor, K::kRed);
    P::WriteUShort(red, 65535);
    EXPECT_EQ(P::ReadUShort(red, 7), 65535);
    P::WriteText(red, "70000");
    // The fallback is the caller's argument here. 7 cannot be mistaken for a wrapped value, since
    // 70000 - 65536 would be 4464.
    EXPECT_EQ(P::ReadUShort(red, 7), 7);

    // The integer writer is the unsigned 32-bit one: -1 is stored as "-1" and reads back.
    const std::string cell = P::LibraryEntryKey(K::kSelected, 0);
    P::WriteInt(cell, -1);
    EXPECT_EQ(P::FindText(cell), std::optional<std::string>("-1"));
    EXPECT_EQ(P::ReadInt(cell), -1);
}

class LibraryListTest : public PrefTest
{
protected:
    // Stores the path cell alone, so a test can leave gaps or stale entries that writing a whole
    // list would not produce.
    void Store(int32_t index, const std::string& path)
    {
        P::WriteText(P::LibraryEntryKey(K::kFilePath, index), path);
    }
    std::vector<std::string> PathsOf(const P::LibraryList& list)
    {
        std::vector<std::string> paths;
        for (const auto& library : list.libraries)
            paths.push_back(library.filePath);
        return paths;
    }
};

TEST_F(LibraryListTest, ReadingStopsAtTwentyAndAtAGapAndSkipsGoneFiles)
{
    // The reader asks the caller whether a library opens, so these paths need no files on disk.
    const auto opensAll = [](const std::string&) { return true; };
    for (int32_t i = 0; i < 25; ++i)
        Store(i, "lib" + std::to_string(i));
    EXPECT_EQ(P::ReadLibraryList(opensAll).libraries.size(), 20u);

    // Removing the parent key drops every numbered path under it. Otherwise "lib2" from the loop
    // above would still fill the gap at index 2 that the next check relies on.
    P::Remove(P::Composite(K::kLibrary, K::kFilePath));
    Store(0, "a");
    Store(1, "b");
    Store(3, "d");
    EXPECT_EQ(PathsOf(P::ReadLibraryList(opensAll)), (std::vector<std::string>{"a", "b"}));

    // Index 2 is now filled, so reading gets past it to "d": an entry that does not open is
    // skipped, while a missing entry ends the list.
    Store(2, "gone");
    const auto goneIsGone = [](const std::string& path) { return path != "gone"; };
    EXPECT_EQ(PathsOf(P::ReadLibraryList(goneIsGone)), (std::vector<std::string>{"a", "b", "d"}));
}

TEST_F(LibraryListTest, WriteReplacesTheListAndCellsOutsideReadEmpty)
{
    // The layout must exist as a real file, because reading drops a layout path whose file is
    // gone.
    WriteFile("layout.lyt", "layout");
    // This path and the selected cell after it lie beyond what the new list writes, so they
    // disappear only if writing clears the old entries first.
    Store(7, "stale");
    P::WriteInt(P::LibraryEntryKey(K::kSelected, 5), 1);
    P::LibraryList list;
    list.libraries = {{"one.vdb", Path("layout.lyt"), true}, {"two.vdb", "", false}};
    // One value per cell of the 2 by 2 grid: an index into the libraries, or -1 for an empty cell.
    // With two libraries, 9 points at none and reads back as -1.
    list.selected = {1, -1, 0, 9};
    list.searchAll = true;
    P::WriteLibraryList(list, 2, 2);
    EXPECT_FALSE(P::FindText(P::LibraryEntryKey(K::kFilePath, 7)).has_value());
    EXPECT_FALSE(P::FindText(P::LibraryEntryKey(K::kSelected, 5)).has_value());
    // An empty layout path is not stored at all, rather than stored as an empty text.
    EXPECT_FALSE(P::FindText(P::LibraryEntryKey(K::kLayoutPath, 1)).has_value());

    const P::LibraryList back = P::ReadLibraryList([](const std::string&) { return true; });
    ASSERT_EQ(back.libraries.size(), 2u);
    EXPECT_EQ(back.libraries[0].layoutPath, Path("layout.lyt"));
    EXPECT_TRUE(back.libraries[0].shared);
    EXPECT_FALSE(back.libraries[1].shared);
    EXPECT_EQ(back.selected, (std::vector<int32_t>{1, -1, 0, -1}));
    EXPECT_EQ(back.grid, std::make_optional(std::make_pair(2, 2)));
    EXPECT_TRUE(back.searchAll);

    // A layout whose file is gone is not applied; "columns" alone sets no grid.
    std::filesystem::remove(Path("layout.lyt"));
    // The grid needs both of its numbers, so removing the rows is enough to lose it. Nothing is
    // written again before the next read, so both differences come from reading.
    P::Remove(P::Composite(K::kOrganize, K::kRows));
    const P::LibraryList later = P::ReadLibraryList([](const std::string&) { return true; });
    EXPECT_EQ(later.libraries[0].layoutPath, "");
    EXPECT_FALSE(later.grid.has_value());
}

TEST_F(PrefTest, CustomPagesShrinkWithoutLeftovers)
{
    std::vector<P::CustomPage> five;
    // Each page gets its own width, 100 + i, so a page read back from the wrong position shows:
    // page 2 must return 102.
    for (int i = 0; i < 5; ++i)
        five.push_back({"Page " + std::to_string(i), 100.0 + i, 200.5, 3, 4});
    P::WriteCustomPages(five);
    EXPECT_EQ(P::ReadCustomPages().size(), 5u);

    const std::vector<P::CustomPage> three(five.begin(), five.begin() + 3);
    P::WriteCustomPages(three);
    EXPECT_EQ(P::ReadInt(P::Composite(K::kCustomPage, K::kCount)), 3);
    // The count alone would hide pages 3 and 4 from the reader, but their fields must go too:
    // otherwise raising the count to 4, as done below, would bring back "Page 3".
    EXPECT_FALSE(P::FindText(P::CustomPageKey(3, K::kTitle)).has_value());
    EXPECT_FALSE(P::FindText(P::CustomPageKey(4, K::kWidthSize)).has_value());
    const std::vector<P::CustomPage> back = P::ReadCustomPages();
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].title, "Page 2");
    EXPECT_EQ(back[2].widthSize, 102.0);
    EXPECT_EQ(back[2].heightSize, 200.5);
    EXPECT_EQ(back[2].widthUnits, 3);
    EXPECT_EQ(back[2].heightUnits, 4);

    // A page without fields reads as a cleared record.
    P::WriteInt(P::Composite(K::kCustomPage, K::kCount), 4);
    // The count decides how many pages are returned, even where a page has no stored field.
    const std::vector<P::CustomPage> withBlank = P::ReadCustomPages();
    ASSERT_EQ(withBlank.size(), 4u);
    EXPECT_EQ(withBlank[3].title, "");
    EXPECT_EQ(withBlank[3].widthSize, 0.0);
}

TEST_F(PrefTest, SettingsPasswordIsKeptAsADigest)
{
    P::LockSettings("s3cret");
    EXPECT_TRUE(P::IsSettingsLocked());
    const std::string stored = P::ReadText(K::kSettingsPassword);
    // rfind with position 0 can match only at the start of the text, so this is a prefix check.
    EXPECT_EQ(stored.rfind("pbkdf2-sha256$", 0), 0u);
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    EXPECT_TRUE(P::CheckSettingsPassword("s3cret"));
    EXPECT_FALSE(P::CheckSettingsPassword("s3cret "));
    EXPECT_FALSE(P::CheckSettingsPassword(""));
    // Checking against a digest, with a right or a wrong password, leaves the stored text as it
    // was.
    EXPECT_EQ(P::ReadText(K::kSettingsPassword), stored);

    // Stored in the clear by an earlier version: a wrong password changes nothing, the
    // right one is accepted and the value becomes a digest that still accepts it.
    P::WriteText(K::kSettingsPassword, "legacy");
    EXPECT_FALSE(P::CheckSettingsPassword("Legacy"));
    EXPECT_EQ(P::ReadText(K::kSettingsPassword), "legacy");
    // The successful check itself rewrites the stored value, so the text must be read again
    // afterwards to see the digest.
    EXPECT_TRUE(P::CheckSettingsPassword("legacy"));
    const std::string rewritten = P::ReadText(K::kSettingsPassword);
    EXPECT_EQ(rewritten.rfind("pbkdf2-sha256$", 0), 0u);
    EXPECT_TRUE(P::CheckSettingsPassword("legacy"));
    EXPECT_FALSE(P::CheckSettingsPassword("rewritten"));

    P::UnlockSettings();
    EXPECT_FALSE(P::IsSettingsLocked());
}

} // namespace
