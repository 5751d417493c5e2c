/*
 * Exercises the process-wide colour settings and the profile-name helpers built on them.
 * CStPrefColorSettings objects count the users of one shared set of values, and SaveColorSettings
 * and LoadColorSettings carry those values to and from the records of a CDataContainer. The name
 * tests follow an empty, generic or aliased name to the profile it stands for, and the last test
 * swaps an entry of the CMMLibrary function table to watch a cache. Since the values outlive each
 * test, the tests that change the proof intent set it back to 0 by hand.
 */
#include "framework/cms/CMMLibrary.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/cms/FourCharCode.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"

#include "platform/cmm/tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Returns the raw bytes of one record, or "<missing>" when GetRecordData reports an error. The
// array parameter takes only literals of four characters plus terminator, so a code of another
// length does not compile. Length goes in as the room in the buffer and comes back as the record's
// size, so embedded and trailing zeros stay in the result.
std::string EntryBytes(CDataContainer& c, const char (&code)[5])
{
    unsigned char bytes[512];
    uint32_t length = sizeof bytes;
    if (c.GetRecordData(FourCharCode(code), 0, 1, bytes, &length) != 0)
        return "<missing>";
    return std::string(reinterpret_cast<char*>(bytes), length);
}

// The reset belongs to the step from no users to one: the inner block ends with a count of 0 and
// the values intact, and only the next object brings the defaults back.
TEST(ColorSettings, UsersShareTheSettingsAndTheFirstUserResetsThem)
{
    {
        CStPrefColorSettings first;
        SetRGBProfileName("Adobe RGB (1998)");
        SetProofRenderingIntent(-1);
        // Made after the name was changed, so a reset by any user but the first would show up in
        // the name read below.
        CStPrefColorSettings second;
        EXPECT_EQ(CStPrefColorSettings::GetUserCount(), 2);
        NString name;
        GetRGBProfileName(name);
        EXPECT_EQ(name.GetStdString(), "Adobe RGB (1998)") << "a second user keeps the values";
    }
    EXPECT_EQ(CStPrefColorSettings::GetUserCount(), 0);
    NString name;
    GetRGBProfileName(name);
    EXPECT_EQ(name.GetStdString(), "Adobe RGB (1998)") << "the values outlive their users";
    CStPrefColorSettings again;
    GetRGBProfileName(name);
    EXPECT_EQ(name.GetStdString(), "Generic sRGB Profile");
    EXPECT_EQ(GetProofRenderingIntent(), -1) << "the proof intent is never reset";
    // No constructor puts this value back, so without this line -1 would leak into the tests that
    // run later.
    SetProofRenderingIntent(0);
}

// Pins the stored format byte for byte, then overwrites some settings and loads the container to
// show that the same format reads back.
TEST(ColorSettings, StoredFormsInTheDataContainer)
{
    CStPrefColorSettings settings;
    InitColorSettingsDefaults();
    const uint8_t gamut[4] = {0x12, 0xAB, 0x00, 0xFF};
    SetGamutFilterColor(gamut);
    SetProofRenderingIntent(-2);
    CNewDataController controller;
    CDataContainer c(&controller);
    SaveColorSettings(c);
    EXPECT_EQ(c.CountAllRecords(), 17);

    // One text, one flag and one hex entry, byte for byte.
    std::string rgb = "Generic sRGB Profile";
    rgb.resize(256, '\0');
    EXPECT_EQ(EntryBytes(c, "rgbP"), rgb);
    // The explicit length 2 keeps the terminator in the expected string; built from the bare
    // literal it would hold just the Y.
    EXPECT_EQ(EntryBytes(c, "bPtC"), std::string("Y\0", 2));
    EXPECT_EQ(EntryBytes(c, "pCNm"), std::string("N\0", 2));
    // Each of the four values takes two hex digits, so the record is 8 bytes long with no
    // terminator.
    EXPECT_EQ(EntryBytes(c, "rgPR"), "03030203");
    EXPECT_EQ(EntryBytes(c, "labR"), "02020202");
    EXPECT_EQ(EntryBytes(c, "gClr"), "12AB00FF");
    // The intent is stored as one byte in hex: -2 is 0xFE, giving "FE", and zeros fill the rest of
    // the 8-byte field.
    EXPECT_EQ(EntryBytes(c, "prfR"), std::string("FE\0\0\0\0\0\0", 8));
    EXPECT_EQ(EntryBytes(c, "prfP"), std::string(256, '\0'));
    unsigned char name[256];
    int32_t size = 0;
    ASSERT_EQ(c.GetRecordInfo(FourCharCode("gClr"), 0, 1, name, &size), 0);
    // The record name comes back with its length in byte 0 and its text from byte 1, without
    // relying on a terminator.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "GamutFilterColor");

    // Everything comes back from the container.
    SetRGBProfileName("x");
    // These values differ from the saved ones on purpose; otherwise a load that did nothing would
    // pass the checks below.
    SetProofRenderingIntent(0);
    const uint8_t red[4] = {255, 0, 0, 0};
    SetGamutFilterColor(red);
    LoadColorSettings(c);
    NString n;
    GetRGBProfileName(n);
    EXPECT_EQ(n.GetStdString(), "Generic sRGB Profile");
    EXPECT_EQ(GetProofRenderingIntent(), -2);
    uint8_t g[4];
    GetGamutFilterColor(g);
    EXPECT_EQ(0, std::memcmp(g, gamut, 4));
    SetProofRenderingIntent(0);
}

// A container may hold just some of the settings: a setting without a record keeps its current
// value. The snapshots taken before and after would differ if the load had touched anything
// besides the one flag.
TEST(ColorSettings, LoadingOnlyPaperWhiteChangesNothingElse)
{
    CStPrefColorSettings settings;
    InitColorSettingsDefaults();
    CNewDataController controller;
    CDataContainer before(&controller);
    SaveColorSettings(before);

    CDataContainer c(&controller);
    // The 2 bytes are the letter and its terminator. The lower-case letter also shows that the
    // flag is read as false in that form, although saving writes a capital.
    c.AddRecord(FourCharCode("prWP"), 0, "ProofWhitePaper", "n", 2);
    ASSERT_TRUE(GetProofWhitePaper());
    LoadColorSettings(c);
    EXPECT_FALSE(GetProofWhitePaper());

    // Undoes the one expected change, so the two containers must be equal in full.
    SetProofWhitePaper(true);
    CDataContainer after(&controller);
    SaveColorSettings(after);
    EXPECT_TRUE(before.IsEqual(after));
}

// A name field has 256 bytes, which leaves 255 for text. Cutting there would keep byte 254, the
// first half of the two-byte character, so the cut moves back to 254 and the name that returns is
// 254 letters long.
TEST(ColorSettings, LongNamesAreCutWithATerminator)
{
    CStPrefColorSettings settings;
    std::string longName(300, 'a');
    longName[254] = '\xC3'; // a two-byte character across the cut
    longName[255] = '\xBC';
    SetCMYKProfileName(longName.c_str());
    CNewDataController controller;
    CDataContainer c(&controller);
    SaveColorSettings(c);
    const std::string field = EntryBytes(c, "cmyP");
    ASSERT_EQ(field.size(), 256u);
    EXPECT_EQ(field.find('\0'), 254u) << "cut before the character, never inside it";
    LoadColorSettings(c);
    NString n;
    GetCMYKProfileName(n);
    EXPECT_EQ(n.GetStdString(), std::string(254, 'a'));
    InitColorSettingsDefaults();
}

// Hex texts carry their length in byte 0, so they hold at most 255 digits. This covers both
// directions, including input too long for the text and a text too short for the output.
TEST(ColorSettings, HexTexts)
{
    unsigned char text[256];
    const uint8_t intents[4] = {3, 3, 2, 3};
    BytesToHexText(intents, 4, text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "03030203");
    uint8_t many[200];
    for (int i = 0; i < 200; ++i)
        many[i] = static_cast<uint8_t>(i);
    // 200 bytes would need 400 digits. The 255 that fit are both digits of bytes 0 to 126 and the
    // high digit of byte 127, and with the length byte they fill the 256-byte buffer exactly.
    BytesToHexText(many, 200, text);
    EXPECT_EQ(text[0], 255) << "cut at 255 characters";
    EXPECT_EQ(text[255], '7') << "the high digit of byte 127 (0x7F)";

    const unsigned char in[] = {7, '0', 'a', 'F', 'f', 'z', '9', '1'};
    // Filled with 9 so that a byte HexTextToBytes leaves alone can be told from one it sets to 0.
    // The seven digits pair up as 0a, Ff, z9 and a lone 1, and the fifth byte has no digits at
    // all.
    uint8_t out[5] = {9, 9, 9, 9, 9};
    HexTextToBytes(in, out, 5);
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0xFF);
    EXPECT_EQ(out[2], 0x09) << "a character that is no digit counts as 0";
    EXPECT_EQ(out[3], 0x10) << "the last digit alone, its pair past the text";
    EXPECT_EQ(out[4], 0x00) << "nothing is read past the text";
}

TEST(ColorSettings, AliasesAndGenericNames)
{
    const struct
    {
        const char* in;
        const char* alias;
        const char* generic;
    } cases[] = {
        {"sRGB IEC61966-2.1", "@sRGB", "sRGB IEC61966-2.1"},
        {"Generic sRGB Profile", "@sRGB", "sRGB IEC61966-2.1"},
        {"generic srgb profile", "@sRGB", "sRGB IEC61966-2.1"},
        {"ProPhoto RGB", "@ProPhotoRGB", "ProPhoto RGB"},
        {"Generic Gray Profile", "@GRAY", "Black Ink - ISO Coated"},
        {"generic lab profile", "@CIELAB", "generic lab profile"},
        {"GENERIC CMYK PROFILE", "@EuroscaleCoated", "Euroscale Coated v2"},
        {"Coated FOGRA39", "Coated FOGRA39", "Coated FOGRA39"},
        {"", "", ""},
    };
    // Each row runs both mappings on its own copy, since they change the string they are given.
    // The rows in odd case show that matching ignores case, and a name without an alias or a
    // generic mapping comes back unchanged.
    for (const auto& c : cases) {
        NString a(c.in);
        ProfileNameToAlias(a);
        EXPECT_EQ(a.GetStdString(), c.alias) << c.in;
        NString g(c.in);
        MapGenericProfileName(g);
        EXPECT_EQ(g.GetStdString(), c.generic) << c.in;
        char buffer[64];
        std::strcpy(buffer, c.in);
        // Writes the alias over the name in the same buffer. In these rows no alias is longer than
        // the name it replaces.
        ProfileNameToAliasInPlace(buffer);
        EXPECT_STREQ(buffer, c.alias);
    }
    // Passes if it returns: a null buffer must be accepted and left alone.
    ProfileNameToAliasInPlace(nullptr);
}

// A given name wins; an empty or null one is replaced by the working profile of the colour type.
// The two functions differ for a type without one: ResolveProfileName empties its output, while
// GetWorkingProfileName leaves it as it was.
TEST(ColorSettings, ResolvingNamesByColourType)
{
    CStPrefColorSettings settings;
    InitColorSettingsDefaults();
    NString out("untouched");
    ResolveProfileName(NString(""), 1, out);
    EXPECT_TRUE(out.IsEmpty()) << "HSB has no working profile";
    ResolveProfileNameC(nullptr, 2, out);
    EXPECT_EQ(out.GetStdString(), "Generic CMYK Profile");
    ResolveProfileNameC("Mine", 2, out);
    EXPECT_EQ(out.GetStdString(), "Mine");
    NString working("kept");
    GetWorkingProfileName(6, working);
    EXPECT_EQ(working.GetStdString(), "kept");
    GetWorkingProfileName(3, working);
    EXPECT_EQ(working.GetStdString(), "Generic Lab Profile");
}

// An empty name opens the working profile of the type. A given name decides alone, so the gray
// profile opens as gray (space 1) even when asked for with type 0, and an unknown name gives null
// instead of falling back to the working profile.
TEST(ColorSettings, OpeningProfilesByName)
{
    CStProfileList lists(false);
    auto spaceOf = [](jovCMMProfile p) {
        // Starts at -1, which is not a space any row expects from an open profile, so a query that
        // fills in nothing makes the check fail.
        int32_t space = -1;
        jovCMM_GetProfileInformation(p, kJovCMMInfoSpace, &space, sizeof space);
        return space;
    };
    const struct
    {
        const char* name;
        int16_t type;
        int32_t space; // -1: no profile
    } cases[] = {{"", 0, 0},        {"", 2, 4},
                 {"", 3, 2},        {"", 4, 1},
                 {"", 1, -1},       {"Generic Gray Profile", 0, 1},
                 {"@CIELAB", 0, 2}, {"No Such Profile 123", 0, -1}};
    for (const auto& c : cases) {
        jovCMMProfile p = OpenProfileByName(NString(c.name), c.type);
        if (c.space < 0) {
            EXPECT_EQ(p, nullptr) << c.name << " " << c.type;
        } else {
            ASSERT_NE(p, nullptr) << c.name << " " << c.type;
            EXPECT_EQ(spaceOf(p), c.space) << c.name << " " << c.type;
        }
        // Runs for the rows without a profile too, where it gets the address of a null handle.
        jovCMM_CloseProfile(&p);
    }
}

// The library's suggestion, recorded: each call counted, the answer chosen by the test.
int g_suggested = 0;
int g_calls = 0;
// Ignores both profile handles, so the answer depends on g_suggested alone, and returns 0 for
// success.
int FakeDefaults(jovCMMProfile, jovCMMProfile, int* intent, int* flags)
{
    ++g_calls;
    *intent = g_suggested;
    *flags = 1;
    return 0;
}

// Suggestions 0 to 3 pass through, 4 becomes 3, and the other out-of-range values tried, 5 and -1,
// become 2. The cache key includes the colour type as well as the name.
TEST(ColorSettings, DefaultRenderingIntentsAreMappedAndCached)
{
    // A copy of the whole table, put back at the end. The checks between are EXPECT, which carry
    // on after a failure; an ASSERT there would return early and leave the fake installed.
    const CMMLibrary saved = CMMLibrary::Calls();
    CMMLibrary::Calls().m_defaultColorSettings = &FakeDefaults;
    const struct
    {
        int suggested;
        int32_t intent;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 2}, {-1, 2}};
    // The cache lives as long as the process: names no other test and no earlier run of
    // this one (a repeated or shuffled run) has used, so that every row starts outside it.
    static int runs = 0;
    const std::string run = std::to_string(runs++);
    int row = 0;
    for (const auto& c : cases) {
        g_suggested = c.suggested;
        const NString source(("Intent source " + run + "." + std::to_string(row++)).c_str());
        g_calls = 0;
        EXPECT_EQ(GetDefaultRenderingIntent(source, 0, NString(""), 2), c.intent) << c.suggested;
        EXPECT_EQ(g_calls, 1);
        // Changes what the library would now answer, so a value taken from a new call instead of
        // the cache would differ in every row whose intent is not 0.
        g_suggested = 0;
        EXPECT_EQ(GetDefaultRenderingIntent(source, 0, NString(""), 2), c.intent) << "cached";
        EXPECT_EQ(g_calls, 1) << "a second call makes no library call";
        EXPECT_EQ(GetDefaultRenderingIntent(source, 4, NString(""), 2), 0) << "another type is another pair";
        EXPECT_EQ(g_calls, 2);
    }
    CMMLibrary::Calls() = saved;
}

} // namespace
