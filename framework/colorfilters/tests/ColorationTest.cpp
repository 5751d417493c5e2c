// Colorations and coloration sets in memory: settings and their substitutions, items and
// their look-ups, profile changes, sRGB conversion, RIP settings, the info block's date
// and time words, the owner paths of items, copies and equality, set sorting and scans.

#include "framework/cms/CStRipSettingsList.h"
#include "framework/cms/ColorRamp.h"
#include "framework/colorfilters/CColorations.h"
#include "framework/colorfilters/tests/ColorationTestHelpers.h"
#include "framework/filters/ColorationInfoRecords.h"
#include "libs/utilities/CDataContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

using namespace colortest;

namespace {

using Color = std::array<uint8_t, 4>;

// Returns the four bytes that GetColor writes as a value, so a test can keep a colour from before
// a call and compare it whole with EXPECT_EQ afterwards.
Color First(const CColorationItem& item)
{
    Color c;
    item.GetColor(c.data());
    return c;
}

// Installs Now as the clock of CColoration for the lifetime of the object, and passes nullptr on
// the way out, so a failed ASSERT that leaves the test early still removes it. The time is static
// because SetClock gets a plain function without an object. Two instances at once would therefore
// share one time, and the first to be destroyed would remove the clock for both.
struct FixedClock
{
    static std::time_t Now() { return s_now; }
    explicit FixedClock(std::time_t now)
    {
        // Set before the clock is installed, so Now cannot hand out the time of an earlier
        // instance.
        s_now = now;
        CColoration::SetClock(Now);
    }
    ~FixedClock() { CColoration::SetClock(nullptr); }
    static inline std::time_t s_now = 0;
};

// The buffer holds a Pascal string: one length byte and up to 32 characters, with no terminator to
// rely on.
std::string Name(const CColoration& coloration)
{
    unsigned char name[33];
    coloration.GetName(name);
    return FromPascal(name);
}

} // namespace

TEST(CColoration, SettingsAndTheirSubstitutions)
{
    // The coloration is given the allocator's address, so the allocator is declared first and, by
    // reverse order of destruction, outlives it. The other tests keep the same order.
    CNewDataController allocator;
    CColoration coloration(&allocator, nullptr, 0, "", NPath("/work/colorations"));
    EXPECT_EQ(coloration.GetType(), 0x436F6C6Fu); // 'Colo'
    EXPECT_EQ(coloration.GetValue1(), 255);
    EXPECT_EQ(coloration.GetValue3(), 102);
    EXPECT_EQ(coloration.GetValue6(), 2295);
    EXPECT_EQ(coloration.GetValue7(), 1);
    // 255 is not kept as given: it reads back as 254, while an ordinary value such as 7 comes back
    // unchanged.
    coloration.SetValue3(255);
    EXPECT_EQ(coloration.GetValue3(), 254);
    coloration.SetValue3(7);
    EXPECT_EQ(coloration.GetValue3(), 7);
    EXPECT_EQ(coloration.GetVersion(), 0x20000);
    ASSERT_NE(coloration.GetDataContainer(), nullptr);

    // A Pascal string has a single length byte, so 300 wraps to 300 - 256 = 44 characters, the
    // length expected below.
    const std::string comments = Pascal(std::string(300 % 256, 'c'));
    coloration.SetComments(Bytes(comments));
    unsigned char out[256];
    coloration.GetComments(out);
    EXPECT_EQ(FromPascal(out), std::string(44, 'c'));

    coloration.SetRGBProfileName(std::string(64, 'r').c_str());
    char buffer[80];
    coloration.GetRGBProfileName(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), std::string(64, 'r'));
    // 64 characters and the terminator need 65 bytes. With one byte too few the getter gives an
    // empty string, not a shortened name.
    coloration.GetRGBProfileName(buffer, 64); // does not hold it: empty
    EXPECT_EQ(std::string(buffer), "");
    // One character more than the 64 that were kept above. The 80-byte buffer would have room for
    // it, so the empty result does not come from the buffer's size.
    coloration.SetCMYKProfileName(std::string(65, 'c').c_str());
    coloration.GetCMYKProfileName(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), "");
}

TEST(CColoration, ItemsLookUpsAndCopies)
{
    CNewDataController allocator;
    CColoration coloration(&allocator, nullptr, 0, "", NPath("/work/colorations"));
    CColorationItem* fresh = coloration.AddItem(nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetChannelNumber(), 0);
    EXPECT_EQ(fresh->GetOwner(), &coloration);
    EXPECT_EQ(fresh->GetMethod(), 3);
    const std::string red = Pascal("Red");
    fresh->SetName(Bytes(red));
    // Passing fresh as the argument yields a second item. Changing the channel on the result
    // leaves fresh as it was, and the look-up by name still answers with fresh.
    CColorationItem* second = coloration.AddItem(fresh);
    second->SetChannelNumber(4);
    EXPECT_EQ(coloration.FindItemByName(Bytes(red)), fresh);
    EXPECT_EQ(coloration.FindItemByChannel(4), second);
    EXPECT_EQ(coloration.FindItemByChannel(9), nullptr);
    // Set on the coloration, read back from an item: the call passes the mode down to the items
    // that exist.
    coloration.SetItemsMarkMode(2);
    EXPECT_EQ(second->GetMarkMode(), 2);

    const std::string name = Pascal("Spring");
    coloration.SetName(Bytes(name));
    coloration.SetText("free text");
    coloration.SetFlags(5);
    coloration.GetDataContainer();
    // The copy is deep: it has the same number of items, but they are new objects whose owner is
    // the copy, so changing or deleting them leaves the source alone.
    CColoration copy(coloration, nullptr);
    EXPECT_TRUE(copy.IsEqual(coloration));
    EXPECT_EQ(Name(copy), "Spring");
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_NE(copy.GetItemAt(0), fresh);
    EXPECT_EQ(copy.GetItemAt(0)->GetOwner(), &copy);

    // Text and the RGB profile name are not compared; the rest is.
    copy.SetText("other");
    copy.SetRGBProfileName("Other RGB");
    EXPECT_TRUE(copy.IsEqual(coloration));
    copy.SetFlag2(1);
    EXPECT_FALSE(copy.IsEqual(coloration));
    // Assignment replaces the flag changed just above, which makes the two equal again. Removing
    // an item then shows that the items take part in the comparison as well.
    copy = coloration;
    EXPECT_TRUE(copy.IsEqual(coloration));
    copy.DeleteItem(copy.GetItemAt(1));
    EXPECT_FALSE(copy.IsEqual(coloration));
    copy.DeleteItem(fresh); // not in this coloration: left alone
    EXPECT_EQ(copy.GetCount(), 1);
}

TEST(CColoration, ItemsFollowTheColorationProfile)
{
    CountingConverter converter;
    CNewDataController allocator;
    CColoration coloration(&allocator, nullptr, 0, "Coloration RGB", NPath());
    CColorationItem* follows = coloration.AddItem(nullptr);
    // The last argument decides whether the item has a profile of its own. With false, the item
    // reports the coloration's profile name as long as both are in the same colour space, here 0.
    follows->SetColor(Color{200, 40, 40, 0}.data(), 0, nullptr, false);
    CColorationItem* own = coloration.AddItem(nullptr);
    own->SetColor(Color{10, 20, 30, 0}.data(), 0, "Own RGB", true);
    char name[65];
    follows->GetProfileName(name, sizeof name);
    EXPECT_EQ(std::string(name), "Coloration RGB"); // flag 0, same space: the coloration's
    own->GetProfileName(name, sizeof name);
    EXPECT_EQ(std::string(name), "Own RGB");
    follows->SetColor(Color{200, 40, 40, 0}.data(), 2, nullptr, false);
    follows->GetProfileName(name, sizeof name);
    EXPECT_EQ(std::string(name), ""); // another space: its own (empty) name
    // Back to space 0, so that the profile change below finds this item already in its target
    // space.
    follows->SetColor(Color{200, 40, 40, 0}.data(), 0, nullptr, false);

    // preserveColors keeps the items already in the target space; own profiles are never
    // converted.
    CColorationItem* lab = coloration.AddItem(nullptr);
    lab->SetColor(Color{128, 150, 100, 0}.data(), 3, nullptr, false);
    coloration.ChangeProfile(0, "New RGB", 1, -1, -1);
    EXPECT_EQ(First(*follows), (Color{200, 40, 40, 0}));
    EXPECT_EQ(follows->GetColorSpace(), 0);
    EXPECT_EQ(lab->GetColorSpace(), 0); // converted from Lab
    EXPECT_EQ(own->GetColorSpace(), 0);
    EXPECT_EQ(First(*own), (Color{10, 20, 30, 0}));
    coloration.GetProfileName(name, sizeof name);
    EXPECT_EQ(std::string(name), "New RGB");
    EXPECT_EQ(coloration.GetPreserveColors(), 1);

    // Without preserveColors the items in the target space are converted too.
    coloration.ChangeProfile(3, "", 0, -1, -1);
    EXPECT_EQ(follows->GetColorSpace(), 3);
    EXPECT_EQ(own->GetColorSpace(), 0);
}

// ConvertToSRGB does not compute gradients itself: it takes over the sRGB gradient an item already
// has, and skips an item without one. The coloration's profile name and space change in either
// case, so a skipped item can be left in a space other than its coloration's.
TEST(CColoration, ConvertToSRGBTakesOnlyCurrentGradients)
{
    CountingConverter converter;
    CNewDataController allocator;
    CColoration coloration(&allocator, nullptr, 3, "", NPath());
    CColorationItem* stale = coloration.AddItem(nullptr);
    stale->SetColor(Color{128, 150, 100, 0}.data(), 3, nullptr, false);
    EXPECT_FALSE(coloration.AreSRGBGradientsCurrent());
    coloration.ConvertToSRGB();
    EXPECT_EQ(stale->GetColorSpace(), 3); // left as it was
    char name[65];
    coloration.GetProfileName(name, sizeof name);
    EXPECT_EQ(std::string(name), "Generic sRGB Profile");
    EXPECT_EQ(coloration.GetProfileColorSpace(), 0);

    // With true the missing sRGB gradient is made; with false the call just returns what is there.
    // Once it exists, the item counts as current.
    ASSERT_NE(stale->GetSRGBGradient(true), nullptr);
    EXPECT_TRUE(coloration.AreSRGBGradientsCurrent());
    // Copied by value, since the conversion below changes the item the pointer leads into.
    const TColorationGradient srgb = *stale->GetSRGBGradient(false);
    // Unlike ChangeProfile, this conversion also takes items with their own profile, and it clears
    // the flag as it does so.
    stale->SetOwnProfileFlag(1);
    coloration.ConvertToSRGB();
    EXPECT_EQ(stale->GetColorSpace(), 0);
    EXPECT_EQ(std::memcmp(stale->GetGradient()->entries, srgb.entries, 1024), 0);
    EXPECT_EQ(stale->GetOwnProfileFlag(), 0);
    EXPECT_NE(stale->GetSRGBGradient(false), nullptr);
    // A coloration without items has nothing out of date, so the answer is true.
    EXPECT_TRUE(CColoration(&allocator, nullptr, 0, "", NPath()).AreSRGBGradientsCurrent());
}

// Ink levels follow the ink's id, not its position. The item has 1:255, 2:128 and 9:200, and the
// new set lists 2 and then 1, so the result is 2:128, 1:255, with ink 9 dropped and the next
// slot's id reading 255. The item's colour is then computed anew from the inks and their levels.
TEST(CColoration, ApplyRipSettingRemapsAndRecolours)
{
    CountingConverter converter;
    CNewDataController allocator;
    CColoration coloration(&allocator, nullptr, 0, "", NPath());
    CColorationItem* rip = coloration.AddItem(nullptr);
    rip->SetRipFlag(1);
    TInkLevelBlock levels{};
    std::memset(levels.ids, 255, sizeof levels.ids);
    levels.count = 3;
    const uint8_t ids[3] = {1, 2, 9}; // ink 9 is not in the new set
    const uint8_t values[3] = {255, 128, 200};
    std::memcpy(levels.ids, ids, 3);
    std::memcpy(levels.levels, values, 3);
    rip->SetInkLevels(levels);
    CColorationItem* plain = coloration.AddItem(nullptr);
    const Color plainColor = First(*plain);

    const uint8_t setIds[2] = {2, 1};
    const char names[2][4] = {{'M', 0, 0, 0}, {'C', 0, 0, 0}};
    const uint8_t colors[2][4] = {{255, 0, 255, 0}, {0, 255, 255, 0}};
    // The set holds pointers into the local arrays above, which must stay alive until the last
    // ApplyRipSetting call.
    TRipInkSet set;
    set.count = 2;
    set.ids = setIds;
    set.names = names;
    set.colors = colors;
    coloration.ApplyRipSetting("Two Inks", set);

    TInkLevelBlock after;
    rip->CopyInkLevels(after);
    EXPECT_EQ(after.count, 2);
    EXPECT_EQ(after.ids[0], 2);
    EXPECT_EQ(after.levels[0], 128);
    EXPECT_EQ(after.ids[1], 1);
    EXPECT_EQ(after.levels[1], 255);
    EXPECT_EQ(after.ids[2], 255);
    // Magenta at 128 of 256 times cyan in full: (255 x 128 + 255) >> 8 ... per component.
    uint8_t magenta[4], cyan[4];
    const uint8_t white[4] = {255, 255, 255, 0};
    InterpolateColor4(colors[0], white, 128, magenta, 256);
    InterpolateColor4(colors[1], white, 255, cyan, 256);
    // The loop fills three components; the fourth byte keeps its zero from the initialiser.
    Color expected{};
    for (int k = 0; k < 3; ++k) {
        uint32_t v = 255;
        // Adding 255 before the shift makes 255 a neutral factor: (255 x 255 + 255) >> 8 = 255,
        // and (255 x 128 + 255) >> 8 = 128. A plain shift would lose one step with each ink.
        v = (v * magenta[k] + 255) >> 8;
        v = (v * cyan[k] + 255) >> 8;
        expected[static_cast<size_t>(k)] = static_cast<uint8_t>(v);
    }
    EXPECT_EQ(First(*rip), expected);

    // An item without the RIP flag gets the new set's ids too, but with its levels at zero and its
    // colour untouched.
    plain->CopyInkLevels(after);
    EXPECT_EQ(after.count, 2);
    EXPECT_EQ(after.ids[0], 2);
    EXPECT_EQ(after.levels[0], 0);
    EXPECT_EQ(after.levels[1], 0);
    EXPECT_EQ(First(*plain), plainColor);
    char name[64];
    ASSERT_TRUE(coloration.GetRipSettingName(name, sizeof name));
    EXPECT_EQ(std::string(name), "Two Inks");

    // A set without colours keeps the colour.
    const Color before = First(*rip);
    set.noColors = 1;
    // Drops ink 2 from 128 to 3 behind the setter's back. Recolouring would now give a different
    // result, so an unchanged colour shows that noColors was respected.
    rip->GetInkLevels()->levels[0] = 3;
    coloration.ApplyRipSetting("Two Inks", set);
    EXPECT_EQ(First(*rip), before);

    // Clearing the RIP flag clears every item's; ClearRipSetting leaves the items.
    coloration.SetRipFlag(1);
    coloration.ClearRipSetting();
    EXPECT_EQ(rip->GetRipFlag(), 1);
    EXPECT_EQ(coloration.GetRipFlag(), 0);
    // The coloration's own flag is already 0 here, so the setter has to pass the value down even
    // when it changes nothing on the coloration itself.
    coloration.SetRipFlag(0);
    EXPECT_EQ(rip->GetRipFlag(), 0);
}

TEST(CColoration, InfoBlocksCarryNameCommentsDateAndTime)
{
    CNewDataController allocator;
    CColoration coloration(&allocator, nullptr, 0, "", NPath());
    const std::string name = Pascal("Autumn");
    coloration.SetName(Bytes(name));
    const std::string comments = Pascal("warm");
    coloration.SetComments(Bytes(comments));
    std::tm when{};
    // struct tm counts years from 1900 and months from 0, so month 11 is December and appears as
    // 12 in the date word below.
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 18;
    when.tm_hour = 3;
    when.tm_min = 4;
    when.tm_sec = 5;
    // Lets mktime work out daylight saving itself. The fields are local time, and the expected
    // words hold the same local hour.
    when.tm_isdst = -1;
    FixedClock clock(std::mktime(&when));
    int32_t size = 0;
    const uint8_t* block = coloration.BuildInfoBlock(size);
    ASSERT_NE(block, nullptr);
    std::vector<ColorationInfoRecord> records;
    ASSERT_EQ(ReadInfoRecords(block, static_cast<size_t>(size), records), 0);
    ASSERT_EQ(records.size(), 4u);
    // The block has 4 bytes of its own, and each record takes its key's length, its data and 6
    // more bytes: 4 + 55 + 272 + 2 x 16 = 363.
    EXPECT_EQ(size, 4 + (16 + 33 + 6) + (10 + 256 + 6) + (6 + 4 + 6) * 2);
    EXPECT_EQ(records[0].key, "__ColorationName");
    EXPECT_EQ(records[0].length, 33u);
    // The literal is split because A is a hex digit and would otherwise be read as part of the
    // \x06 escape. Seven bytes are compared: the length and the six letters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(records[0].data), 7), "\x06"
                                                                              "Autumn");
    EXPECT_EQ(records[1].length, 256u);
    EXPECT_EQ(records[2].type, 16);
    EXPECT_EQ(records[3].type, 17);
    // The year sits in the low bits, the month from bit 23 and the day from bit 27, giving
    // 0x960007EA. The operands are unsigned because 18 << 27 does not fit a signed 32-bit int.
    const uint32_t date = 2026u | (12u << 23) | (18u << 27);
    // The hour sits in the low bits, the minutes from bit 20 and the seconds from bit 26:
    // 0x14400003.
    const uint32_t time = 3u | (4u << 20) | (5u << 26);
    // Spelled out with the low byte first, EA 07 00 96, so the comparison does not depend on the
    // byte order of the machine running the test.
    const uint8_t dateBytes[4] = {uint8_t(date), uint8_t(date >> 8), uint8_t(date >> 16),
                                  uint8_t(date >> 24)};
    const uint8_t timeBytes[4] = {uint8_t(time), uint8_t(time >> 8), uint8_t(time >> 16),
                                  uint8_t(time >> 24)};
    EXPECT_EQ(std::memcmp(records[2].data, dateBytes, 4), 0);
    EXPECT_EQ(std::memcmp(records[3].data, timeBytes, 4), 0);
}

TEST(CColoration, ItemInkLevelsAreNamedByTheColorationsSetting)
{
    CStRipSettingsList list;
    CNewDataController allocator;
    CColoration coloration(&allocator, nullptr, 0, "", NPath());
    coloration.SetRipFlag(1);
    coloration.GetExtension()->SetRipSettingName("Generic RGB Inkset");
    const std::optional<TRipInkSet> set = coloration.GetRipInkSet();
    ASSERT_TRUE(set.has_value());
    CColorationItem* item = coloration.AddItem(nullptr);
    item->SetRipFlag(1);
    TInkLevelBlock levels{};
    levels.count = 1;
    // Uses the set's second ink, so that the name in the record has to be found through the id and
    // not by taking the first name.
    levels.ids[0] = set->ids[1];
    levels.levels[0] = 77;
    item->SetInkLevels(levels);
    int32_t size = 0;
    const uint8_t* block = item->BuildInfoBlock(size);
    ASSERT_NE(block, nullptr);
    uint32_t length = 0;
    std::vector<ColorationInfoRecord> records;
    ASSERT_EQ(ReadInfoRecords(block, static_cast<size_t>(size), records), 0);
    const auto ink =
        std::find_if(records.begin(), records.end(), [](const auto& r) { return r.key == "InkLevels"; });
    ASSERT_NE(ink, records.end());
    length = ink->length;
    EXPECT_EQ(length, 256u);
    // An ink name of four characters fills its field without a terminator, hence the bounded
    // strnlen.
    const std::string expected = std::string(set->names[1], strnlen(set->names[1], 4)) + "=77";
    // The record has a fixed 256 bytes holding a Pascal string, so the text starts at byte 1 and
    // its length is in byte 0.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ink->data) + 1, ink->data[0]), expected);
}

TEST(CColorations, SortsScansAndCopies)
{
    CNewDataController allocator;
    CColorations set(&allocator, NPath("/work/sets"));
    EXPECT_EQ(set.GetType(), 0x436F6C73u); // 'Cols'
    const std::vector<std::string> names = {"beta", "Alpha", "ALPHA", "gamma"};
    for (const std::string& name : names) {
        CColoration* coloration = set.NewColoration(0, "");
        ASSERT_NE(coloration, nullptr);
        const std::string pascal = Pascal(name);
        coloration->SetName(Bytes(pascal));
        EXPECT_EQ(coloration->GetOwner(), &set);
        EXPECT_EQ(coloration->GetFolderPath().GetUtf8(), "/work/sets/");
    }
    // Compare takes indexes and ignores case. An index past the end, such as 9 in a set of four,
    // gives 0, the same answer as for equal names.
    EXPECT_EQ(set.Compare(1, 2), 0); // case only
    EXPECT_EQ(set.Compare(0, 1), 1);
    EXPECT_EQ(set.Compare(1, 0), -1);
    EXPECT_EQ(set.Compare(0, 9), 0);
    ASSERT_EQ(set.Sort(), 0);
    // The two spellings of alpha compare equal, so their order in the first two places is left
    // unchecked.
    EXPECT_EQ(Name(*set.GetColorationAt(3)), "gamma");
    EXPECT_EQ(Name(*set.GetColorationAt(2)), "beta");

    // Scans: from the first, to the end, by flags and by name.
    CColoration* first = set.GetColorationAt(0);
    CColoration* last = set.GetColorationAt(3);
    // The scan starts after the given coloration, or at the beginning for nullptr, and -1 does not
    // filter by flags.
    EXPECT_EQ(set.FindNext(nullptr, -1), first);
    EXPECT_EQ(set.FindNext(last, -1), nullptr);
    // 6 is 4 + 2, so a scan for bit 2 finds this coloration and a scan for bit 1 finds none.
    set.GetColorationAt(2)->SetFlags(6);
    EXPECT_EQ(set.FindNext(nullptr, 2), set.GetColorationAt(2));
    EXPECT_EQ(set.FindNext(nullptr, 1), nullptr);
    const std::string gamma = Pascal("gamma");
    EXPECT_EQ(set.FindByName(Bytes(gamma), nullptr), last);
    EXPECT_EQ(set.FindByName(Bytes(gamma), last), nullptr);

    // Flags, filtered copies, appending and equality.
    set.SetFlag(3);
    // SetFlag changes the flag to store along with the flag itself, while SetFlagToStore leaves
    // the flag alone.
    EXPECT_EQ(set.GetFlagToStore(), 3);
    set.SetFlagToStore(1);
    EXPECT_EQ(set.GetFlag(), 3);
    // The second argument says whether colorations are copied at all, the third filters them by
    // flags as in FindNext. One coloration has bit 2, so one is copied.
    CColorations filtered(set, true, 2);
    EXPECT_EQ(filtered.GetCount(), 1);
    CColorations empty(set, false, -1);
    EXPECT_EQ(empty.GetCount(), 0);
    CColorations copy(&allocator, NPath());
    copy = set;
    EXPECT_TRUE(copy.IsEqual(set));
    copy += set;
    EXPECT_EQ(copy.GetCount(), 8);
    EXPECT_FALSE(copy.IsEqual(set));
    // Appending a set to itself must stop at the 8 colorations present at the start; a loop that
    // followed the growing count would not end.
    copy += copy;
    EXPECT_EQ(copy.GetCount(), 16);
    copy.Delete(copy.GetColorationAt(0));
    copy.Delete(first); // not in this set
    EXPECT_EQ(copy.GetCount(), 15);
    // Assigned and appended colorations belong to the receiving set, and their owner flag is the 3
    // given to SetFlag, not the 1 that was set to be stored.
    EXPECT_EQ(copy.GetColorationAt(0)->GetOwner(), &copy);
    EXPECT_EQ(copy.GetColorationAt(0)->GetOwnerFlag(), 3);
    // A set name that is too long is cut to 32 characters, unlike an overlong profile name, which
    // reads back empty.
    const std::string longName = Pascal(std::string(40, 's'));
    copy.SetName(Bytes(longName));
    unsigned char name[33];
    copy.GetName(name);
    EXPECT_EQ(FromPascal(name), std::string(32, 's'));
    copy.Clear();
    EXPECT_EQ(copy.GetCount(), 0);
}
