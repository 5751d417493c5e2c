/*
 * Checks a separation item: its colour block, names, colour conversions, filter list, copying and
 * stored record. The record tests set up an item, flatten it to bytes, often patch those bytes at
 * fixed offsets, and unflatten them into a second item. As used here, a record has its version at
 * byte 0, the name field at byte 5, the filter count at byte 2572 and the filter entries from byte
 * 2576, where an entry is a four-byte tag, a four-byte size and the filter's own data. The ramp
 * mode is global state, so the test that changes it sets it again before going on.
 */
#include "framework/cms/ColorRamp.h"
#include "framework/separation/CSepFilterChannel.h"
#include "framework/separation/CSepFilterHSB.h"
#include "framework/separation/CSepFilterHSL.h"
#include "framework/separation/CSepFilterK.h"
#include "framework/separation/CSepFilterLAB.h"
#include "framework/separation/CSepFilterMedian.h"
#include "framework/separation/CSepFilterSeparation.h"
#include "framework/separation/CSepFilterW.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/SeparationColors.h"
#include "framework/separation/SeparationStream.h"
#include "framework/separation/tests/SeparationRecords.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Gives each test a fresh controller. Items are locals of the test body, so they are destroyed
// before the controller they point to.
class SeparationItemTest : public ::testing::Test
{
protected:
    static std::vector<uint8_t> Record(const CSeparationItem& item) { return ItemRecord(item); }
    // An item with a black and a channel filter and settings off their defaults.
    void Furnish(CSeparationItem& item)
    {
        item.SetName("Navy");
        item.SetOpacity(80);
        item.SetContrast(12);
        item.SetPlainInk(true);
        const uint8_t navy[4] = {10, 20, 120, 0};
        item.SetColor(navy, 0);
        // The cast relies on the tag: AddNewFilter returns the base type, and the object must be
        // of the class whose kType was passed.
        auto* black = static_cast<CSepFilterK*>(item.AddNewFilter(CSepFilterK::kType));
        black->SetIntensity(70);
        black->SetName("dark");
        auto* channel = static_cast<CSepFilterChannel*>(item.AddNewFilter(CSepFilterChannel::kType));
        channel->SetChannel(2);
        // A disabled filter in second place lets the record tests check that the enabled state and
        // the order both survive.
        channel->SetEnabled(false);
    }

    CNewDataController m_controller;
};

TEST_F(SeparationItemTest, NewItem)
{
    CSeparationItem item(&m_controller, nullptr);
    uint8_t color[4];
    item.GetColor(color);
    EXPECT_EQ(std::vector<uint8_t>(color, color + 4), (std::vector<uint8_t>{255, 0, 0, 0}));
    EXPECT_EQ(item.GetColorType(), 0);
    const uint8_t* block = item.GetColorData();
    // The block opens with 256 ramp entries of four bytes, so entry 255 is at 4 * 255 = 1020. A
    // new item ends in white there.
    EXPECT_EQ(std::vector<uint8_t>(block + 1020, block + 1024), (std::vector<uint8_t>{255, 255, 255, 0}));
    // A table of 256 single bytes follows the ramp at 1024, set at its two ends and clear between
    // them.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(block[1024 + i], (i == 0 || i == 255) ? 255 : 0) << i;
    for (int i = 1280; i < 1504; ++i)
        ASSERT_EQ(block[i], 0) << i;
    EXPECT_EQ(item.GetOpacity(), 100);
    EXPECT_EQ(item.GetContrast(), 0);
    EXPECT_TRUE(item.IsEnabled());
    EXPECT_TRUE(item.GetDisplayFlag());
    EXPECT_FALSE(item.IsPlainInk());
    EXPECT_FALSE(item.IsAutomatic());
    EXPECT_EQ(item.GetMarks(), 2);
    EXPECT_EQ(item.GetCount(), 0);
    // With no filters this is also the offset at which the first filter entry would start.
    EXPECT_EQ(item.GetFlattenedSize(), 2576);
    // The ramp runs from red toward white in between.
    EXPECT_EQ(block[4 * 128], 255);
    EXPECT_GT(block[4 * 128 + 1], 0);
}

TEST_F(SeparationItemTest, BaseColoursAndRampMode)
{
    const struct
    {
        int16_t type;
        std::vector<uint8_t> base;
    } cases[] = {{0, {255, 255, 255, 0}}, {1, {0, 0, 255, 0}}, {2, {255, 255, 255, 255}},
                 {3, {255, 128, 128, 0}}, {4, {255, 0, 0, 0}}, {5, {0, 0, 255, 0}},
                 {6, {0, 0, 0, 0}}};
    // SetColor has to put back whatever mode it found. Mode 4 is set first so that a mode left
    // behind by SetColor would show up.
    SetRampMode(4);
    for (const auto& c : cases) {
        CSeparationItem item(&m_controller, nullptr);
        const uint8_t color[4] = {10, 20, 30, 40};
        item.SetColor(color, c.type);
        const uint8_t* block = item.GetColorData();
        // The colour type picks the far end of the ramp, entry 255, whatever the colour itself is.
        EXPECT_EQ(std::vector<uint8_t>(block + 1020, block + 1024), c.base) << c.type;
        EXPECT_EQ(item.GetColorType(), c.type);
        EXPECT_EQ(GetRampMode(), 4) << "the former ramp mode is restored";
    }
    // The mode outlives this test, so 4 must not be left in place for later ones.
    SetRampMode(1);
    // A type above 6 leaves entry 255 as it was.
    CSeparationItem item(&m_controller, nullptr);
    const uint8_t color[4] = {1, 2, 3, 4};
    item.SetColor(color, 9);
    // The item is new, so entry 255 still starts with the 255 of its default white, although the
    // type itself is stored as 9.
    EXPECT_EQ(item.GetColorData()[1020], 255);
    EXPECT_EQ(item.GetColorType(), 9);
}

TEST_F(SeparationItemTest, Names)
{
    CSeparationItem item(&m_controller, nullptr);
    item.SetName(std::string(40, 'n').c_str());
    // Names are cut at 32 characters; 31 pass unchanged.
    EXPECT_EQ(item.Name(), std::string(32, 'n'));
    item.SetName(std::string(31, 'm').c_str());
    EXPECT_EQ(item.Name(), std::string(31, 'm'));
    item.SetName("Cyan");
    char buffer[6];
    std::memset(buffer, '#', sizeof buffer);
    // "Cyan" needs five bytes with its terminator. With room for four, nothing is written, not
    // even a shortened name.
    item.CopyName(buffer, 4);
    // The buffer has no terminator at this point, so the length is passed explicitly.
    EXPECT_EQ(std::string(buffer, 6), "######");
    item.CopyName(buffer, 5);
    EXPECT_STREQ(buffer, "Cyan");
    item.SetEnabled(false);
    // Bit 0x2 of the marks follows the enabled state, and a new item has no other bit set.
    EXPECT_EQ(item.GetMarks(), 0);
    item.SetEnabled(true);
    EXPECT_EQ(item.GetMarks(), 2);
}

TEST_F(SeparationItemTest, ColourModels)
{
    const struct
    {
        uint8_t rgb[3];
        uint8_t hsl[3];
    } hsl[] = {{{255, 0, 0}, {0, 255, 127}}, {{128, 128, 128}, {0, 0, 128}}, {{255, 255, 0}, {42, 255, 127}}};
    for (const auto& c : hsl) {
        uint8_t out[3];
        SepColorHSL(c.rgb, out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 3), std::vector<uint8_t>(c.hsl, c.hsl + 3));
    }
    uint8_t hsb[3];
    const uint8_t yellow[3] = {255, 255, 0};
    SepColorHSB(yellow, hsb);
    // Brightness is the largest component, so yellow reaches 255 here where its HSL lightness is
    // 127.
    EXPECT_EQ(std::vector<uint8_t>(hsb, hsb + 3), (std::vector<uint8_t>{42, 255, 255}));
    float lab[3];
    const uint8_t white[3] = {255, 255, 255};
    SepColorLab(white, lab);
    EXPECT_NEAR(lab[0], 100.0f, 0.01f);
    EXPECT_NEAR(lab[1], 0.0f, 0.02f);
    EXPECT_NEAR(lab[2], 0.0f, 0.02f);
    float l = 0, a = 0, b = 0;
    XYZToLab(0.5, 0.5, 0.5, l, a, b);
    // The inputs are on a scale of 100, so 0.5 becomes 0.005. That is below the threshold, and L
    // is 903.3 * 0.005, about 4.52.
    EXPECT_NEAR(l, 903.3f * 0.005f, 0.01f) << "the linear part below 0.008856";

    // Without a converter the colour stays as it is.
    CSeparationItem item(&m_controller, nullptr);
    const uint8_t grey[4] = {90, 0, 0, 0};
    item.SetColor(grey, 4);
    uint8_t rgb[4];
    item.GetColorRGB(rgb);
    EXPECT_EQ(rgb[0], 90);
}

TEST_F(SeparationItemTest, Filters)
{
    CSeparationItem item(&m_controller, nullptr);
    // Tags without a filter class give null and add nothing to the list.
    for (uint32_t tag : {FourCC("sXYZ"), FourCC("sStd")})
        EXPECT_EQ(item.AddNewFilter(tag), nullptr) << tag;
    // Passing the item to the constructor does not put the filter in its list. The plain base
    // class cannot be copied in either, so the count stays 0.
    CSeparationFilter base(&item);
    EXPECT_EQ(item.AddFilterCopy(&base), nullptr);
    EXPECT_EQ(item.AddFilterCopy(nullptr), nullptr);
    EXPECT_EQ(item.GetCount(), 0);

    CSeparationFilter* black = item.AddNewFilter(CSepFilterK::kType);
    CSeparationFilter* channel = item.AddNewFilter(CSepFilterChannel::kType);
    ASSERT_NE(black, nullptr);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(black->GetItem(), &item);
    EXPECT_EQ(item.GetFilter(0), black);
    EXPECT_EQ(item.GetFilter(1), channel);
    EXPECT_EQ(item.GetFilter(2), nullptr);
    // Each filter adds its own stream size plus 8 bytes for the tag and size in front of it.
    EXPECT_EQ(item.GetFlattenedSize(), 2576 + black->GetStreamSize() + 8 + channel->GetStreamSize() + 8);

    // Removing detaches the filter without destroying it; the caller then owns it and must delete
    // it. The filters behind it move up one place.
    item.RemoveFilter(black);
    EXPECT_EQ(item.GetCount(), 1);
    EXPECT_EQ(item.GetFilter(0), channel);
    delete black;
    item.RemoveFilter(nullptr);
    EXPECT_EQ(item.GetCount(), 1);
}

TEST_F(SeparationItemTest, CopyKeepsSettingsAndFilterOrder)
{
    CSeparationItem item(&m_controller, nullptr);
    Furnish(item);
    item.SetAutomatic(true);
    item.SetDisplayFlag(false);
    item.AddMarks(0x1);
    CSeparationItem copy(item, nullptr);
    EXPECT_EQ(copy.GetController(), item.GetController());
    EXPECT_FALSE(copy.GetDisplayFlag());
    EXPECT_TRUE(copy.IsAutomatic());
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetFilter(0)->GetFilterType(), CSepFilterK::kType);
    EXPECT_EQ(copy.GetFilter(1)->GetFilterType(), CSepFilterChannel::kType);
    EXPECT_NE(copy.GetFilter(0), item.GetFilter(0));
    // A copied filter must point to the new item, or it would go on using the one it was copied
    // from.
    EXPECT_EQ(copy.GetFilter(0)->GetItem(), &copy);
    // Equal records are possible because neither filter here is a median filter, whose radius is
    // not carried over by a copy.
    EXPECT_EQ(Record(copy), Record(item));
}

TEST_F(SeparationItemTest, RecordRoundTrip)
{
    CSeparationItem item(&m_controller, nullptr);
    EXPECT_EQ(Record(item).size(), 2576u);
    Furnish(item);
    const std::vector<uint8_t> bytes = Record(item);
    ASSERT_EQ(static_cast<int32_t>(bytes.size()), item.GetFlattenedSize());

    CSeparationItem back(&m_controller, nullptr);
    back.AddNewFilter(CSepFilterK::kType); // replaced by the record's filters
    int32_t read = 0;
    ASSERT_EQ(back.Unflatten(bytes.data(), static_cast<int32_t>(bytes.size()), &read), 0);
    EXPECT_EQ(read, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(back.Name(), "Navy");
    EXPECT_EQ(back.GetOpacity(), 80);
    EXPECT_EQ(back.GetContrast(), 12);
    EXPECT_TRUE(back.IsPlainInk());
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_FALSE(back.GetFilter(1)->IsEnabled());
    // The disabled state must also clear bit 0x2 in the filter's marks after reading.
    EXPECT_EQ(back.GetFilter(1)->GetMarks() & 2, 0);
    EXPECT_EQ(Record(back), bytes) << "byte for byte";

    // The forms without a length refuse.
    EXPECT_EQ(back.Unflatten(bytes.data(), &read), -36);
    EXPECT_EQ(back.Unflatten(bytes.data()), -36);
    // The refusal comes before the list is touched, so the two filters read earlier are still
    // there.
    EXPECT_EQ(back.GetCount(), 2);
}

TEST_F(SeparationItemTest, EveryFilterClassRoundTrips)
{
    const uint32_t tags[] = {CSepFilterChannel::kType,    CSepFilterHSB::kType, CSepFilterHSL::kType,
                             CSepFilterK::kType,          CSepFilterLAB::kType, CSepFilterMedian::kType,
                             CSepFilterSeparation::kType, CSepFilterW::kType};
    CSeparationItem item(&m_controller, nullptr);
    const uint8_t teal[4] = {0, 128, 128, 0};
    item.SetColor(teal, 0);
    int32_t mode = 0;
    for (uint32_t tag : tags) {
        CSeparationFilter* filter = item.AddNewFilter(tag);
        ASSERT_NE(filter, nullptr) << tag;
        // Modes run from 0 to 7 in list order, so two filters that changed places would be
        // noticed.
        filter->SetMode(mode++);
    }
    // Index 5 is the median filter's place in tags; reordering that list would make this cast
    // wrong, and the one at the end of the test.
    static_cast<CSepFilterMedian*>(item.GetFilter(5))->SetRadius(3);
    const std::vector<uint8_t> bytes = Record(item);
    CSeparationItem back(&m_controller, nullptr);
    int32_t read = 0;
    ASSERT_EQ(back.Unflatten(bytes.data(), static_cast<int32_t>(bytes.size()), &read), 0);
    EXPECT_EQ(read, static_cast<int32_t>(bytes.size()));
    ASSERT_EQ(back.GetCount(), 8);
    // The radius of 3 must come through the record, while the copy below falls back to 1.
    EXPECT_EQ(Record(back), bytes);

    CSeparationItem copy(item, nullptr);
    ASSERT_EQ(copy.GetCount(), 8);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(copy.GetFilter(i)->GetFilterType(), tags[i]) << i;
        EXPECT_EQ(copy.GetFilter(i)->GetMode(), i);
    }
    EXPECT_EQ(static_cast<CSepFilterMedian*>(copy.GetFilter(5))->GetRadius(), 1);
}

TEST_F(SeparationItemTest, AutomaticFlagAndMarksByVersion)
{
    CSeparationItem item(&m_controller, nullptr);
    item.SetName("Auto");
    item.SetAutomatic(true);
    // Together with the enabled bit 0x2 the marks become 0xB, the value expected from the older
    // version.
    item.AddMarks(0x9);
    std::vector<uint8_t> bytes = Record(item);

    PutInt32(bytes, 0, 0x20000);
    // Version 0x20000 holds a length-prefixed name.
    std::memset(bytes.data() + 5, 0, 33);
    // The literal is split because a hex escape takes in all hex digits that follow, and the A of
    // "Auto" is one. The five bytes are the length 4 and the four letters.
    std::memcpy(bytes.data() + 5,
                "\x04"
                "Auto",
                5);
    CSeparationItem older(&m_controller, nullptr);
    int32_t read = 0;
    ASSERT_EQ(older.Unflatten(bytes.data(), static_cast<int32_t>(bytes.size()), &read), 0);
    EXPECT_TRUE(older.IsAutomatic());
    EXPECT_EQ(older.GetMarks(), 0xB);
    EXPECT_EQ(older.Name(), "Auto");

    // The same bytes under version 0x30000 are read differently: the automatic flag and the extra
    // marks are not taken over, and the name runs up to a zero byte, so the length byte becomes
    // its first character.
    PutInt32(bytes, 0, 0x30000);
    CSeparationItem current(&m_controller, nullptr);
    ASSERT_EQ(current.Unflatten(bytes.data(), static_cast<int32_t>(bytes.size()), &read), 0);
    EXPECT_FALSE(current.IsAutomatic());
    EXPECT_EQ(current.GetMarks(), 2);
    EXPECT_EQ(current.Name(), std::string("\x04"
                                          "Auto"));

    // A version it does not know: refused, nothing read beyond it.
    PutInt32(bytes, 0, 0x40000);
    CSeparationItem kept(&m_controller, nullptr);
    kept.SetName("kept");
    ASSERT_EQ(kept.Unflatten(bytes.data(), static_cast<int32_t>(bytes.size()), &read),
              kSepStreamUnknownVersion);
    // The four bytes are the version itself. The name shows that the item was not changed.
    EXPECT_EQ(read, 4);
    EXPECT_EQ(kept.Name(), "kept");
}

TEST_F(SeparationItemTest, UnknownTagsAreSkippedBySize)
{
    CSeparationItem item(&m_controller, nullptr);
    Furnish(item);
    std::vector<uint8_t> bytes = Record(item);
    // Put two entries of unknown tags in front of the two stored filters.
    std::vector<uint8_t> entries;
    for (uint32_t tag : {FourCC("sXYZ"), FourCC("sZZZ")}) {
        // The filler 0x5A stands where a filter's data would be, so an attempt to interpret it
        // instead of stepping over it would go wrong.
        std::vector<uint8_t> entry(8 + 13, 0x5A);
        PutInt32(entry, 0, static_cast<int32_t>(tag));
        PutInt32(entry, 4, 13);
        entries.insert(entries.end(), entry.begin(), entry.end());
    }
    bytes.insert(bytes.begin() + 2576, entries.begin(), entries.end());
    // The count covers stored entries, known or not: two added and two original. After reading,
    // the item holds just the two known ones.
    PutInt32(bytes, 2572, 4);
    CSeparationItem back(&m_controller, nullptr);
    int32_t read = 0;
    ASSERT_EQ(back.Unflatten(bytes.data(), static_cast<int32_t>(bytes.size()), &read), 0);
    EXPECT_EQ(read, static_cast<int32_t>(bytes.size()));
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.GetFilter(0)->GetFilterType(), CSepFilterK::kType);
    EXPECT_EQ(back.GetFilter(1)->GetFilterType(), CSepFilterChannel::kType);
}

TEST_F(SeparationItemTest, HostileRecords)
{
    CSeparationItem item(&m_controller, nullptr);
    Furnish(item);
    const std::vector<uint8_t> good = Record(item);
    const size_t first = 2576;
    const size_t firstSize = static_cast<size_t>(item.GetFilter(0)->GetStreamSize());
    const size_t second = first + 8 + firstSize;

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int16_t code;
        // Zero or more means the fixed part was accepted: the former filter is gone, and the
        // filters read before the failure stay in the item.
        int32_t filtersAfter; // -1: the item keeps its former filter
    };
    std::vector<Case> cases;
    // Patches one 32-bit value in a fresh copy, so the cases do not affect one another.
    auto with = [&](size_t at, int32_t value) {
        std::vector<uint8_t> b = good;
        PutInt32(b, at, value);
        return b;
    };
    cases.push_back({"empty", {}, -36, -1});
    cases.push_back({"version only", std::vector<uint8_t>(good.begin(), good.begin() + 4), -36, -1});
    cases.push_back(
        {"fixed part short by one", std::vector<uint8_t>(good.begin(), good.begin() + 2575), -36, -1});
    cases.push_back({"negative count", with(2572, -1), -36, -1});
    // A count that cannot fit in the remaining bytes is refused before the item changes. The last
    // case, with a count of 3, gets past that check and fails at the third entry, after two
    // filters were added.
    cases.push_back({"count beyond the bytes", with(2572, 0x7FFFFFFF), -36, -1});
    // The size follows the four-byte tag, hence first + 4.
    cases.push_back({"negative filter size", with(first + 4, -8), -36, 0});
    cases.push_back({"filter size beyond the bytes", with(first + 4, 0x7FFFFFF0), -36, 0});
    cases.push_back({"filter size below its record", with(first + 4, 1000), -36, 0});
    // Six bytes into the second entry is inside its eight-byte header, so the tag is complete but
    // the size is not.
    cases.push_back(
        {"second entry cut", std::vector<uint8_t>(good.begin(), good.begin() + second + 6), -36, 1});
    cases.push_back({"second filter cut", std::vector<uint8_t>(good.end() - 1, good.end()), -36, -1});
    // Replaces the placeholder bytes pushed above with the good record less its last byte, so the
    // second filter's data ends one byte early.
    cases.back().bytes = std::vector<uint8_t>(good.begin(), good.end() - 1);
    cases.back().filtersAfter = 1;
    cases.push_back({"count one more than stored", with(2572, 3), -36, 2});
    for (const Case& c : cases) {
        CSeparationItem target(&m_controller, nullptr);
        target.SetName("before");
        target.AddNewFilter(CSepFilterChannel::kType);
        // Starting at -1 shows that the number of bytes read is set on failure too, and it must
        // stay within the input.
        int32_t read = -1;
        const int16_t code = target.Unflatten(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), &read);
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_GE(read, 0) << c.what;
        EXPECT_LE(read, static_cast<int32_t>(c.bytes.size())) << c.what;
        if (c.filtersAfter < 0) {
            EXPECT_EQ(target.Name(), "before") << c.what;
            EXPECT_EQ(target.GetCount(), 1) << c.what;
        } else {
            EXPECT_EQ(target.GetCount(), c.filtersAfter) << c.what;
        }
    }

    // Every truncation of a good record is read without reading past it.
    for (size_t n = 0; n < good.size(); n += (n < 2600 ? 1 : 7)) {
        // The vector holds just n bytes, so a read past the cut would leave its contents instead
        // of finding the rest of the good record.
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(n));
        CSeparationItem target(&m_controller, nullptr);
        int32_t read = -1;
        const int16_t code = target.Unflatten(cut.data(), static_cast<int32_t>(n), &read);
        ASSERT_NE(code, 0) << n;
        ASSERT_LE(read, static_cast<int32_t>(n)) << n;
    }
}

} // namespace
