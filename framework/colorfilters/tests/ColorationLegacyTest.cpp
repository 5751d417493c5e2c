// Legacy coloration records: a version-20 list, a version-61 item record, version 60
// written and read back, and every truncation refused.

#include "framework/colorfilters/CColoration.h"
#include "framework/colorfilters/tests/ColorationTestHelpers.h"
#include "libs/utilities/CDataContainer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace colortest;

namespace {

using Bytes8 = std::vector<uint8_t>;

// Writes the high byte first, the big-endian order of the legacy records: 180 becomes 00 B4. Only
// the low 16 bits are kept.
void Put16(Bytes8& b, int v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
void Put32(Bytes8& b, uint32_t v)
{
    // The shift has to be signed: it runs 24, 16, 8, 0 and the loop ends when it reaches -8.
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<uint8_t>(v >> s));
}
void PutName(Bytes8& b, const std::string& name)
{
    b.push_back(static_cast<uint8_t>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    // The size is taken after the name went in, so this adds only the padding. "I0" gives 1 + 2 +
    // 30 bytes, and the field takes 33 whatever the length of the name.
    b.resize(b.size() + 32 - name.size(), 0);
}

std::string ItemName(const CColorationItem& item)
{
    // One length byte and up to 32 characters; a name that fills its field needs all 33.
    unsigned char name[33];
    item.GetName(name);
    return FromPascal(name);
}

} // namespace

TEST(ColorationLegacy, Version20ListOfTenItems)
{
    Bytes8 bytes;
    for (int i = 0; i < 10; ++i) {
        PutName(bytes, "I" + std::to_string(i));
        bytes.insert(bytes.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i), 7, 0});
        Put16(bytes, 100 + i);
        Put16(bytes, 2); // method minus 1
    }
    // A version-20 record takes 33 bytes of name, 4 of colour, 2 of opacity and 2 of method: 41
    // bytes, ten times. The list has no header before its first record.
    ASSERT_EQ(bytes.size(), 410u);
    CNewDataController allocator;
    CColoration coloration(&allocator, nullptr, 0, "", NPath());
    ASSERT_EQ(coloration.GetLegacyItemCount(bytes.data(), bytes.size(), 20), 10);
    // Reading fills items that already exist and adds none, so the coloration needs its ten items
    // before the call.
    for (int i = 0; i < 10; ++i)
        coloration.AddItem(nullptr);
    ASSERT_EQ(coloration.UnflattenLegacy(bytes.data(), bytes.size(), 20), 0);
    for (int i = 0; i < 10; ++i) {
        const CColorationItem& item = *coloration.GetItemAt(i);
        EXPECT_EQ(ItemName(item), "I" + std::to_string(i));
        uint8_t color[4];
        item.GetColor(color);
        EXPECT_EQ(color[1], 2 * i);
        EXPECT_EQ(item.GetOpacity(), 100 + i);
        // The record stores the method less one, so the 2 written above reads back as 3.
        EXPECT_EQ(item.GetMethod(), 3);
        // The 41 bytes have no field for the channel or the colour space, so these two show what
        // an item holds without them.
        EXPECT_EQ(item.GetChannelNumber(), -1);
        EXPECT_EQ(item.GetColorSpace(), 0);
    }
    // Items beyond the coloration's are passed over; a short list reads whole records only.
    CColoration three(&allocator, nullptr, 0, "", NPath());
    for (int i = 0; i < 3; ++i)
        three.AddItem(nullptr);
    // 100 bytes hold two whole records (82 bytes) and 18 bytes of a third. The call still
    // succeeds, and the third item keeps its empty name.
    EXPECT_EQ(three.UnflattenLegacy(bytes.data(), 100, 20), 0);
    EXPECT_EQ(ItemName(*three.GetItemAt(1)), "I1");
    EXPECT_EQ(ItemName(*three.GetItemAt(2)), "");
}

TEST(ColorationLegacy, Version61ItemRecord)
{
    Bytes8 bytes;
    Put16(bytes, 5);
    PutName(bytes, "Teal");
    // The gradient block is 256 entries of 4 bytes, then 256 bytes with one for each entry, then a
    // tail of 224 from offset 1280. Offset 1020 is therefore entry 255, and the two 255 values at
    // 1024 and 1279 mark entries 0 and 255 as keys.
    Bytes8 gradient(1504, 0);
    gradient[0] = 0, gradient[1] = 0x80, gradient[2] = 0x80;
    gradient[1020] = 0xFF, gradient[1021] = 0x80, gradient[1022] = 0x80; // Lab paper
    gradient[1024] = 255, gradient[1024 + 255] = 255;
    gradient[1280] = 0x5A; // the tail travels along
    bytes.insert(bytes.end(), gradient.begin(), gradient.end());
    Put16(bytes, 3); // colour space
    Put16(bytes, 180);
    Put16(bytes, 2);
    bytes.push_back(0); // state flag
    Put32(bytes, 0);    // H
    Put32(bytes, 0);    // I
    bytes.resize(bytes.size() + 20, 0);
    // 2 channel + 33 name + 1504 gradient + 6 for three 16-bit values + 1 flag + 8 for H and I +
    // 20 zero bytes = 1574.
    ASSERT_EQ(bytes.size(), 1574u);

    CNewDataController allocator;
    CColorationItem item(&allocator, 0, nullptr, nullptr, NPath());
    ASSERT_EQ(item.GetLegacySize61(), 1574);
    int32_t length = 0;
    ASSERT_EQ(item.UnflattenLegacy(bytes.data(), bytes.size(), 61, length), 0);
    EXPECT_EQ(length, 1574);
    EXPECT_EQ(item.GetChannelNumber(), 5);
    EXPECT_EQ(ItemName(item), "Teal");
    EXPECT_EQ(item.GetColorSpace(), 3);
    EXPECT_EQ(item.GetOpacity(), 180);
    EXPECT_EQ(item.GetMethod(), 2);
    EXPECT_EQ(item.GetStateFlag(), 0);
    EXPECT_EQ(item.GetGradient()->tail[0], 0x5A);
    // Entry 128 was written as zeros. Both keys hold 0x80 in this sample, so only filling in
    // between them can give that value here.
    EXPECT_EQ(item.GetGradient()->entries[128][1], 0x80); // filled between the keys
    // Unlike the version-20 list, which ignores an incomplete last record, this record is refused
    // at every length from 0 to 1573.
    for (size_t n = 0; n < bytes.size(); ++n)
        ASSERT_EQ(item.UnflattenLegacy(bytes.data(), n, 61, length), -1) << n;
    EXPECT_EQ(item.UnflattenLegacy(bytes.data(), bytes.size(), 62, length), -50);
}

TEST(ColorationLegacy, Version60WrittenAndRead)
{
    CountingConverter converter;
    CNewDataController allocator;
    CColoration coloration(&allocator, nullptr, 0, "", NPath());
    const std::string name = Pascal("Old");
    coloration.SetName(Bytes(name));
    const std::string comments = Pascal("kept");
    coloration.SetComments(Bytes(comments));
    int32_t ordinal = 0;
    const std::string key = Pascal("K");
    ASSERT_EQ(coloration.GetDataContainer()->PutRecord(0x4B657931u, 1, Bytes(key), "xyz", 3, &ordinal), 0);
    // One item has a channel and the other a negative number, because the record treats their
    // names differently.
    for (int16_t channel : {1, -2}) {
        CColorationItem* item = coloration.AddItem(nullptr);
        const std::string itemName = Pascal("Ink" + std::to_string(channel));
        item->SetName(Bytes(itemName));
        item->SetChannelNumber(channel);
        const uint8_t color[4] = {200, 100, 50, 0};
        item->SetColor(color, 0, nullptr, false);
        item->GetGradientRGB(); // the ramp the record carries
        ASSERT_EQ(item->SetInfoRecord("i", 1, "Info", 2), 0);
    }
    const int32_t size = coloration.GetLegacyFlattenedSize();
    const int32_t c = static_cast<int32_t>(coloration.GetDataContainer()->GetFlattenedSize());
    // Each item takes 1587 bytes, 1572 plus 15 with its info record, so the total is 3473 plus the
    // data container, whose size is asked for and not assumed.
    EXPECT_EQ(size, 299 + 2 * (1572 + 4 + 4 + 6 + 1) + c);
    Bytes8 bytes(static_cast<size_t>(size));
    int32_t version = 0;
    ASSERT_EQ(coloration.FlattenLegacy(bytes.data(), version), 0);
    EXPECT_EQ(version, 60);
    EXPECT_EQ(coloration.GetVersion(), 60);
    // The item without a channel writes no name.
    const size_t second = 39 + (1572 + 15);
    EXPECT_EQ(bytes[second], 0xFF);
    EXPECT_EQ(bytes[second + 2], 0);

    CColoration back(&allocator, nullptr, 0, "", NPath());
    ASSERT_EQ(back.GetLegacyItemCount(bytes.data(), bytes.size(), 60), 2);
    back.AddItem(nullptr);
    back.AddItem(nullptr);
    ASSERT_EQ(back.UnflattenLegacy(bytes.data(), bytes.size(), 60), 0);
    EXPECT_EQ(ItemName(*back.GetItemAt(0)), "Ink1");
    // The item was named "Ink-2" before writing; the name is lost on the way because its channel
    // is negative.
    EXPECT_EQ(ItemName(*back.GetItemAt(1)), "");
    EXPECT_EQ(back.GetItemAt(1)->GetChannelNumber(), -2);
    EXPECT_EQ(std::memcmp(back.GetItemAt(0)->GetGradient()->entries,
                          coloration.GetItemAt(0)->GetGradient()->entries, 1024),
              0);
    uint32_t length = 0;
    uint8_t type = 0;
    EXPECT_NE(back.GetItemAt(0)->FindInfoRecord("Info", length, type), nullptr);
    unsigned char out[256];
    back.GetComments(out);
    EXPECT_EQ(FromPascal(out), "kept");
    EXPECT_TRUE(back.GetDataContainer()->IsEqual(*coloration.GetDataContainer()));
    unsigned char backName[33];
    back.GetName(backName);
    EXPECT_EQ(FromPascal(backName), "Old");

    // Each length gets a fresh target, so nothing left by an earlier attempt can affect the
    // result. The target has one item and the record two, so a cut inside the second item must be
    // refused even though no item is there to receive it.
    for (size_t n = 0; n < bytes.size(); ++n) {
        CColoration target(&allocator, nullptr, 0, "", NPath());
        target.AddItem(nullptr);
        ASSERT_EQ(target.UnflattenLegacy(bytes.data(), n, 60), -1) << n;
    }
    // 38 bytes is one short of the 39 that come before the first item, so no items are counted.
    EXPECT_EQ(back.GetLegacyItemCount(bytes.data(), 38, 60), 0);
    EXPECT_EQ(back.UnflattenLegacy(bytes.data(), bytes.size(), 70), 0);
}

TEST(ColorationLegacy, NameLengthsPastTheirFieldAreRefused)
{
    // A name field is a length byte of at most 32 and 32 bytes: a longer length would
    // take the name from the bytes after the field. The version-20 item record and the
    // version-60 coloration record refuse it and leave the names as they were.
    Bytes8 item;
    // 32 is the longest length accepted. Reading this record first also gives the item a name that
    // the refused records must leave alone.
    PutName(item, std::string(32, 'n'));
    item.insert(item.end(), {1, 2, 3, 0});
    Put16(item, 100);
    Put16(item, 2);
    CNewDataController allocator;
    CColoration twenty(&allocator, nullptr, 0, "", NPath());
    twenty.AddItem(nullptr);
    ASSERT_EQ(twenty.UnflattenLegacy(item.data(), item.size(), 20), 0);
    EXPECT_EQ(ItemName(*twenty.GetItemAt(0)), std::string(32, 'n'));
    const std::string old = Pascal("Old");
    CColoration sixty(&allocator, nullptr, 0, "", NPath());
    sixty.SetName(Bytes(old));
    Bytes8 record(static_cast<size_t>(sixty.GetLegacyFlattenedSize()));
    int32_t version = 0;
    ASSERT_EQ(sixty.FlattenLegacy(record.data(), version), 0);
    // 33 is the first length past the field and 255 the largest a byte can hold.
    for (const int length : {33, 100, 255}) {
        Bytes8 badItem(item);
        // Both records begin with the length byte of a name, so changing byte 0 of a fresh copy
        // leaves that length as the only reason to refuse.
        badItem[0] = static_cast<uint8_t>(length);
        EXPECT_EQ(twenty.UnflattenLegacy(badItem.data(), badItem.size(), 20), -1) << length;
        EXPECT_EQ(ItemName(*twenty.GetItemAt(0)), std::string(32, 'n')) << length;
        Bytes8 badRecord(record);
        badRecord[0] = static_cast<uint8_t>(length);
        EXPECT_EQ(sixty.UnflattenLegacy(badRecord.data(), badRecord.size(), 60), -1) << length;
        unsigned char name[33];
        sixty.GetName(name);
        EXPECT_EQ(FromPascal(name), "Old") << length;
    }
}
