// The coloration binary stream: byte layouts at their offsets, write -> read -> equal,
// versions that are read but not written, unknown versions, the older item extension
// blocks, undo through the stream, and every truncation of each block refused without a
// read past it.

#include "framework/cms/CProfileInfo.h"
#include "framework/cms/CProofingInfo.h"
#include "framework/colorfilters/CColorations.h"
#include "framework/colorfilters/tests/ColorationTestHelpers.h"
#include "libs/utilities/CDataContainer.h"
#include "platform/cmm/tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace colortest;

namespace {

using Bytes8 = std::vector<uint8_t>;

uint32_t U32(const Bytes8& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}
uint16_t U16(const Bytes8& b, size_t at)
{
    return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}
bool ZerosFrom(const Bytes8& b, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (b[i] != 0)
            return false;
    return true;
}

class StreamTest : public ::testing::Test
{
protected:
    std::unique_ptr<CColorationItem> MakeItem(int16_t channel, const std::string& name)
    {
        const std::string pascal = Pascal(name);
        auto item = std::make_unique<CColorationItem>(&m_allocator, channel, Bytes(pascal), nullptr, NPath());
        const uint8_t color[4] = {10, 20, 30, 0};
        item->SetColor(color, 0, nullptr, false);
        item->SetOpacity(200);
        item->SetMethod(4);
        return item;
    }
    // Channel 2 "Cyan" with a profile, a texture, RIP flag, ink levels and a text.
    std::unique_ptr<CColorationItemEXT> MakeExtension()
    {
        auto extension = std::make_unique<CColorationItemEXT>(&m_allocator, 2, Bytes(Pascal("Cyan")), nullptr,
                                                              NPath("/base"), NPath());
        extension->SetProfileName("Coated");
        extension->StoreTexturePath(NPath("weave.tif"));
        extension->SetTextureWidth(2.5, 2);
        extension->SetTextureScale(0.5);
        extension->SetTextureOpacity(200);
        extension->SetRipFlag(1);
        extension->GetInkLevels()->count = 0x0102;
        extension->GetInkLevels()->ids[0] = 4;
        extension->GetInkLevels()->levels[0] = 99;
        extension->SetText("note");
        return extension;
    }
    CNewDataController m_allocator;
};

} // namespace

TEST_F(StreamTest, SetHeader)
{
    CColorations set(&m_allocator, NPath());
    const std::string name = Pascal("Fives");
    set.SetName(Bytes(name));
    set.SetFlag(0);
    set.SetFlagToStore(1);
    Bytes8 bytes(CColorations::kHeaderSize + 1, 0xCC);
    int32_t length = 0;
    ASSERT_EQ(set.FlattenTo(bytes.data(), length), 0);
    EXPECT_EQ(length, 1028);
    const Bytes8 head = {0x00, 0x01, 0x00, 0x00, 0x05, 'F', 'i', 'v', 'e', 's'};
    EXPECT_EQ(Bytes8(bytes.begin(), bytes.begin() + 10), head);
    EXPECT_TRUE(ZerosFrom(bytes, 10, 37));
    EXPECT_EQ(bytes[37], 1); // the flag to store
    EXPECT_TRUE(ZerosFrom(bytes, 38, 1028));
    EXPECT_EQ(bytes[1028], 0xCC);

    CColorations back(&m_allocator, NPath());
    ASSERT_EQ(back.UnflattenFrom(bytes.data(), 1028, length), 0);
    EXPECT_EQ(length, 1028);
    EXPECT_EQ(back.GetFlag(), 1);
    EXPECT_EQ(back.GetFlagToStore(), 1);
    unsigned char out[33];
    back.GetName(out);
    EXPECT_EQ(FromPascal(out), "Fives");

    bytes[1] = 0; // version 0 reads as 0x10000
    ASSERT_EQ(back.UnflattenFrom(bytes.data(), 1028, length), 0);
    EXPECT_EQ(length, 1028);
    EXPECT_EQ(back.GetVersion(), 0x10000);
    bytes[1] = 3; // another version: its word only
    ASSERT_EQ(back.UnflattenFrom(bytes.data(), 4, length), 0);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(back.GetVersion(), 0x00030000);
    bytes[1] = 1;
    for (size_t n = 0; n < 1028; ++n) {
        const Bytes8 cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_EQ(back.UnflattenFrom(cut.data(), n, length), -1) << n;
    }
}

TEST_F(StreamTest, ItemBlocks)
{
    auto item = MakeItem(7, "Blue");
    ASSERT_EQ(item->GetFlattenedSize(), 1558);
    EXPECT_EQ(item->GetFlattenedSizeForVersion(0x20000), 2583);
    EXPECT_EQ(item->GetFlattenedSizeForVersion(0x30000), 0);
    Bytes8 bytes(1558);
    int32_t length = 0;
    ASSERT_EQ(item->Flatten(bytes.data(), length), 0);
    EXPECT_EQ(length, 1558);
    EXPECT_EQ(U32(bytes, 0), 0x10000u);
    EXPECT_EQ(U16(bytes, 4), 7);
    EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 11), "\x04"
                                                                  "Blue");
    EXPECT_EQ(Bytes8(bytes.begin() + 39, bytes.begin() + 43), (Bytes8{10, 20, 30, 0})); // entry 0
    EXPECT_EQ(bytes[1063], 255);                                                        // key flag 0
    EXPECT_EQ(U16(bytes, 1543), 0);                                                     // colour space
    EXPECT_EQ(U16(bytes, 1545), 200);                                                   // opacity
    EXPECT_EQ(U16(bytes, 1547), 4);                                                     // method
    EXPECT_EQ(bytes[1549], 1);                                                          // state flag
    EXPECT_EQ(U32(bytes, 1550), 0u);                                                    // H
    EXPECT_EQ(U32(bytes, 1554), 0u);                                                    // I

    auto back = MakeItem(0, "");
    back->SetOpacity(1);
    ASSERT_EQ(back->Unflatten(bytes.data(), bytes.size(), length), 0);
    EXPECT_EQ(length, 1558);
    EXPECT_TRUE(back->IsEqual(*item));

    // With an info block: 1558 + I; the standard records of a foreign block are dropped.
    ASSERT_EQ(item->SetInfoRecord("note", 4, "Note", 2), 0);
    const int32_t withInfo = item->GetFlattenedSize();
    EXPECT_EQ(withInfo, 1558 + 4 + 4 + 6 + 4);
    Bytes8 info(static_cast<size_t>(withInfo));
    ASSERT_EQ(item->Flatten(info.data(), length), 0);
    ASSERT_EQ(back->Unflatten(info.data(), info.size(), length), 0);
    EXPECT_EQ(length, withInfo);
    EXPECT_TRUE(back->IsEqual(*item));

    // Every truncation is refused and changes nothing.
    const Bytes8 before(info);
    for (size_t n = 0; n < info.size(); ++n) {
        const Bytes8 cut(info.begin(), info.begin() + static_cast<std::ptrdiff_t>(n));
        auto target = MakeItem(3, "Kept");
        const auto copy = std::make_unique<CColorationItem>(*target, nullptr);
        ASSERT_EQ(target->Unflatten(cut.data(), n, length), -1) << n;
        ASSERT_TRUE(target->IsEqual(*copy)) << n;
    }
    // A source record length other than 0 or 264 is refused.
    Bytes8 bad(bytes);
    bad[1553] = 10;
    EXPECT_EQ(back->Unflatten(bad.data(), bad.size(), length), -1);

    // Version 0x20000 carries the selected byte; 0x10000 keeps the item's.
    back->SetSelected(1);
    ASSERT_EQ(back->Unflatten(bytes.data(), bytes.size(), length), 0);
    EXPECT_EQ(back->IsSelected(), 1);
    Bytes8 v2(bytes);
    v2[1] = 2;
    v2.push_back(0); // not selected
    v2.resize(2583, 0);
    ASSERT_EQ(back->Unflatten(v2.data(), v2.size(), length), 0);
    EXPECT_EQ(length, 2583);
    EXPECT_EQ(back->IsSelected(), 0);
    v2[1558] = 1;
    ASSERT_EQ(back->Unflatten(v2.data(), v2.size(), length), 0);
    EXPECT_EQ(back->IsSelected(), 1);

    // Another version: only the version field.
    Bytes8 v3(bytes);
    v3[1] = 3;
    auto untouched = MakeItem(5, "Same");
    const auto copy = std::make_unique<CColorationItem>(*untouched, nullptr);
    ASSERT_EQ(untouched->Unflatten(v3.data(), v3.size(), length), 0);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(untouched->GetVersion(), 0x30000);
    EXPECT_TRUE(untouched->IsEqual(*copy));
}

TEST_F(StreamTest, ItemBlockWithSourceRecordAndInfoBlock)
{
    const std::string folder = cmmtest::TempRoot() + "/stream-sources";
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/ramp.map";
    cmmtest::WriteFile(file, std::vector<unsigned char>(256, 3));
    HostMemoryHandle record = NewMemoryHandle(264);
    auto* bytes = static_cast<uint8_t*>(LockMemoryHandle(record));
    std::memcpy(bytes, "8 bytes!", 8);
    bytes[8] = static_cast<uint8_t>(file.size());
    std::memcpy(bytes + 9, file.data(), file.size());
    UnlockMemoryHandle(record);

    auto item = MakeItem(3, "Source");
    ASSERT_EQ(item->SetSourceRecord(record), 0);
    ASSERT_EQ(item->SetInfoRecord("\x03"
                                  "abc",
                                  4, "Name", 19),
              0);
    const int32_t infoSize = 4 + 4 + 4 + 6;
    ASSERT_EQ(item->GetFlattenedSize(), 1558 + 264 + infoSize);
    Bytes8 block(static_cast<size_t>(item->GetFlattenedSize()));
    int32_t length = 0;
    ASSERT_EQ(item->Flatten(block.data(), length), 0);
    EXPECT_EQ(U32(block, 1550), 264u);
    EXPECT_EQ(std::memcmp(&block[1554], bytes, 264), 0);
    EXPECT_EQ(U32(block, 1554 + 264), static_cast<uint32_t>(infoSize));
    EXPECT_EQ(U32(block, 1558 + 264), static_cast<uint32_t>(infoSize)); // the info block's own total

    auto back = MakeItem(0, "");
    ASSERT_EQ(back->Unflatten(block.data(), block.size(), length), 0);
    EXPECT_EQ(length, static_cast<int32_t>(block.size()));
    EXPECT_TRUE(back->HasSourceRecord());
    EXPECT_TRUE(back->IsEqual(*item));
    for (size_t n = 0; n < block.size(); ++n)
        ASSERT_EQ(back->Unflatten(block.data(), n, length), -1) << n;
    DisposeMemoryHandle(record);
}

TEST_F(StreamTest, ItemExtensionBlocks)
{
    const auto made = MakeExtension();
    const CColorationItemEXT& extension = *made;
    Bytes8 bytes(2161 + 1, 0xCC);
    ASSERT_EQ(extension.Flatten(bytes.data()), 0);
    EXPECT_EQ(bytes[2161], 0xCC);
    EXPECT_EQ(U32(bytes, 0), 0x10000u);
    EXPECT_EQ(U16(bytes, 4), 2);
    EXPECT_EQ(std::string(bytes.begin() + 39, bytes.begin() + 45), "Coated");
    EXPECT_EQ(U32(bytes, 103), 1u);
    EXPECT_EQ(std::string(bytes.begin() + 107, bytes.begin() + 117), "\x09"
                                                                     "weave.tif");
    EXPECT_EQ(U32(bytes, 395), 55u); // transparency
    EXPECT_EQ(bytes[399], 1);
    EXPECT_EQ(bytes[400], 0x02); // ink count, little-endian
    EXPECT_EQ(bytes[401], 0x01);
    EXPECT_EQ(bytes[402], 4);
    EXPECT_EQ(bytes[434], 99);
    EXPECT_EQ(std::string(bytes.begin() + 466, bytes.begin() + 470), "note");
    EXPECT_TRUE(ZerosFrom(bytes, 722, 2161));

    CColorationItemEXT back(&m_allocator, 0, nullptr, nullptr, NPath("/base"), NPath());
    ASSERT_EQ(back.Unflatten(bytes.data(), 2161), 0);
    EXPECT_TRUE(back.IsEqual(extension));
    for (size_t n : {size_t{0}, size_t{3}, size_t{4}, size_t{2160}})
        EXPECT_EQ(back.Unflatten(bytes.data(), n), -1) << n;

    // A leading '$' is dropped; a relative path without a base folder joins the second.
    bytes[107] = 10;
    std::memcpy(&bytes[108], "$weave.tif", 10);
    CColorationItemEXT second(&m_allocator, 0, nullptr, nullptr, NPath(), NPath("/second"));
    ASSERT_EQ(second.Unflatten(bytes.data(), 2161), 0);
    EXPECT_EQ(second.CopyTexturePath().GetUtf8(), "/second/weave.tif");
    CColorationItemEXT none(&m_allocator, 0, nullptr, nullptr, NPath(), NPath());
    ASSERT_EQ(none.Unflatten(bytes.data(), 2161), 0);
    EXPECT_FALSE(none.HasTexture());
    CColorationItemEXT withBase(&m_allocator, 0, nullptr, nullptr, NPath("/base"), NPath());
    ASSERT_EQ(withBase.Unflatten(bytes.data(), 2161), 0);
    EXPECT_EQ(withBase.CopyTexturePath().GetUtf8(), "weave.tif");
}

TEST_F(StreamTest, ColorationExtensionBlocks)
{
    CColorationEXT extension(&m_allocator, nullptr, 3, "Lab Profile", NPath("/a"), NPath());
    const std::string name = Pascal("Winter");
    extension.SetName(Bytes(name));
    extension.SetLabel(std::string(32, 'L').c_str());
    extension.SetRipFlag(1);
    extension.SetRipSettingName("Setting");
    for (int16_t channel : {1, 2, 3})
        extension.AddItem(nullptr)->SetChannelNumber(channel);
    CColorationEXT two(&m_allocator, nullptr, 0, "", NPath(), NPath());
    two.AddItem(nullptr);
    two.AddItem(nullptr);
    EXPECT_EQ(two.GetFlattenedSize(), 7538);
    ASSERT_EQ(extension.GetFlattenedSize(), 3216 + 3 * 2161);
    Bytes8 bytes(static_cast<size_t>(extension.GetFlattenedSize()));
    ASSERT_EQ(extension.Flatten(bytes.data()), 0);
    EXPECT_EQ(U32(bytes, 0), 0x10000u);
    EXPECT_EQ(U32(bytes, 37), 0x20000u);   // profile record version
    EXPECT_EQ(U32(bytes, 1109), 0x20000u); // proofing record version
    EXPECT_EQ(bytes[2189], 0);
    EXPECT_EQ(U16(bytes, 2190), 3);
    const size_t tail = 2192 + 3 * 2161;
    EXPECT_EQ(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(tail),
                          bytes.begin() + static_cast<std::ptrdiff_t>(tail + 32)),
              std::string(32, 'L')); // a full label fills its field, no zero
    EXPECT_EQ(bytes[tail + 32], 1);
    EXPECT_TRUE(ZerosFrom(bytes, tail + 97, bytes.size()));

    CColorationEXT back(&m_allocator, nullptr, 0, "", NPath("/a"), NPath());
    ASSERT_EQ(back.Unflatten(bytes.data(), bytes.size()), 0);
    EXPECT_TRUE(back.IsEqual(extension));
    ASSERT_EQ(back.GetCount(), 3);

    // An older writer's item extension blocks are 1,905 bytes (from the second on here).
    Bytes8 older(bytes.begin(), bytes.begin() + 2192 + 2161);
    for (int i = 1; i < 3; ++i) {
        const auto start = bytes.begin() + 2192 + i * 2161;
        older.insert(older.end(), start, start + 1905);
    }
    older.insert(older.end(), bytes.begin() + static_cast<std::ptrdiff_t>(tail), bytes.end());
    CColorationEXT fromOlder(&m_allocator, nullptr, 0, "", NPath("/a"), NPath());
    ASSERT_EQ(fromOlder.Unflatten(older.data(), older.size()), 0);
    EXPECT_TRUE(fromOlder.IsEqual(extension));

    // Every truncation up to the reserved bytes is refused.
    for (size_t n = 0; n < bytes.size() - 927; ++n) {
        CColorationEXT target(&m_allocator, nullptr, 0, "", NPath(), NPath());
        ASSERT_EQ(target.Unflatten(bytes.data(), n), -1) << n;
    }
}

TEST_F(StreamTest, ColorationBlocksAndExtensions)
{
    CColoration coloration(&m_allocator, nullptr, 0, "", NPath());
    const std::string name = Pascal("Summer");
    coloration.SetName(Bytes(name));
    coloration.AddItem(MakeItem(1, "Red").get());
    const std::string key = Pascal("Key");
    int32_t ordinal = 0;
    ASSERT_EQ(coloration.GetDataContainer()->PutRecord(0x54657374u, 1, Bytes(key), "abcdef", 6, &ordinal), 0);
    const int32_t c = static_cast<int32_t>(coloration.GetDataContainer()->GetFlattenedSize());
    coloration.SetValue4(44);
    coloration.SetFlag1(9);
    coloration.SetFlags(0x55);
    const int32_t size = coloration.GetFlattenedSize();
    EXPECT_EQ(size, 1327 + 1558 + 2 * c);
    Bytes8 bytes(static_cast<size_t>(size), 0xCC);
    ASSERT_EQ(coloration.Flatten(bytes.data()), 0);
    EXPECT_EQ(U32(bytes, 0), 0x20000u);
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 11), "\x06"
                                                                  "Summer");
    EXPECT_EQ(U32(bytes, 37), 0u);
    EXPECT_EQ(U16(bytes, 41), 1);
    const size_t comments = 43 + 1558;
    const size_t values = comments + 256 + 4 + static_cast<size_t>(c);
    EXPECT_EQ(U32(bytes, comments + 256), static_cast<uint32_t>(c));
    EXPECT_EQ(U32(bytes, values + 24), 44u); // value 4 comes last
    EXPECT_EQ(U32(bytes, values + 8), 102u);
    EXPECT_EQ(bytes[values + 28], 9);
    EXPECT_EQ(U32(bytes, values + 29 + 512), 0x55u);
    EXPECT_TRUE(ZerosFrom(bytes, values + 33 + 512, bytes.size())); // reserved and the last C bytes

    CColoration back(&m_allocator, nullptr, 0, "", NPath());
    back.SetText("dropped");
    ASSERT_EQ(back.Unflatten(bytes.data(), bytes.size()), 0);
    EXPECT_TRUE(back.IsEqual(coloration));
    EXPECT_EQ(back.GetText(), "");

    // Truncations up to the flags are refused; the items read before a fault stay.
    const size_t needed = values + 33 + 512;
    for (size_t n = 0; n < needed; ++n) {
        CColoration target(&m_allocator, nullptr, 0, "", NPath());
        ASSERT_EQ(target.Unflatten(bytes.data(), n), -1) << n;
    }
    CColoration reads(&m_allocator, nullptr, 0, "", NPath());
    EXPECT_EQ(reads.Unflatten(bytes.data(), needed), 0);

    // Another version: the version field only, the text stays.
    Bytes8 other(bytes);
    other[1] = 3;
    back.SetText("kept");
    ASSERT_EQ(back.Unflatten(other.data(), other.size()), 0);
    EXPECT_EQ(back.GetVersion(), 0x30000);
    EXPECT_EQ(back.GetText(), "kept");
    EXPECT_EQ(back.GetCount(), 1);

    // With extensions: the block, the extension block, the count and one block per item.
    const int32_t full = coloration.GetFlattenedSizeWithExtension();
    EXPECT_EQ(full, size + 3216 + 2 + 2161);
    Bytes8 all(static_cast<size_t>(full));
    ASSERT_EQ(coloration.FlattenWithExtension(all.data()), 0);
    CColoration again(&m_allocator, nullptr, 0, "", NPath());
    ASSERT_EQ(again.UnflattenWithExtension(all.data(), all.size()), 0);
    EXPECT_TRUE(again.IsEqual(coloration));
    EXPECT_EQ(again.UnflattenWithExtension(all.data(), all.size() - 1), -1);
}

TEST_F(StreamTest, NameLengthsPastTheirFieldAreRefused)
{
    // The coloration's name field (its length byte at 4) and its item's (at 49): a length
    // byte of at most 32, then 32 bytes. A full field reads; a longer length would take
    // the name from the bytes after the field, or from past the block, and is refused
    // before the coloration changes.
    CColoration coloration(&m_allocator, nullptr, 0, "", NPath());
    const std::string name = Pascal(std::string(32, 'n'));
    coloration.SetName(Bytes(name));
    coloration.AddItem(MakeItem(1, std::string(32, 'i')).get());
    Bytes8 bytes(static_cast<size_t>(coloration.GetFlattenedSize()));
    ASSERT_EQ(coloration.Flatten(bytes.data()), 0);
    ASSERT_EQ(bytes[4], 32);
    ASSERT_EQ(bytes[49], 32);
    CColoration full(&m_allocator, nullptr, 0, "", NPath());
    ASSERT_EQ(full.Unflatten(bytes.data(), bytes.size()), 0);
    EXPECT_TRUE(full.IsEqual(coloration));

    for (const size_t at : {size_t{4}, size_t{49}}) {
        for (const int length : {33, 100, 255}) {
            Bytes8 bad(bytes);
            bad[at] = static_cast<uint8_t>(length);
            CColoration target(&m_allocator, nullptr, 0, "", NPath());
            EXPECT_EQ(target.Unflatten(bad.data(), bad.size()), -1) << at << " " << length;
        }
    }
    CColoration target(&m_allocator, nullptr, 0, "", NPath());
    target.SetText("kept");
    Bytes8 bad(bytes);
    bad[4] = 33;
    EXPECT_EQ(target.Unflatten(bad.data(), bad.size()), -1);
    EXPECT_EQ(target.GetText(), "kept");
    EXPECT_EQ(target.GetVersion(), CColoration(&m_allocator, nullptr, 0, "", NPath()).GetVersion());
    // The name field as the block's last bytes: nothing past them is read.
    Bytes8 cut(bytes.begin(), bytes.begin() + 37);
    cut[4] = 100;
    EXPECT_EQ(target.Unflatten(cut.data(), cut.size()), -1);
}

TEST_F(StreamTest, ItemExtensionBlocksCutShortAreRefused)
{
    // The first item's extension block is of another version (only its version word is
    // read) and the bytes end inside it: the second block lies past the end.
    CColoration coloration(&m_allocator, nullptr, 0, "", NPath());
    coloration.AddItem(MakeItem(1, "One").get());
    coloration.AddItem(MakeItem(2, "Two").get());
    Bytes8 all(static_cast<size_t>(coloration.GetFlattenedSizeWithExtension()));
    ASSERT_EQ(coloration.FlattenWithExtension(all.data()), 0);
    const size_t blocks = all.size() - 2 * CColorationItemEXT::kFlatSize;
    for (size_t kept : {size_t{4}, size_t{100}, size_t{CColorationItemEXT::kFlatSize - 1}}) {
        Bytes8 cut(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(blocks + kept));
        cut[blocks + 3] = 9;
        CColoration back(&m_allocator, nullptr, 0, "", NPath());
        EXPECT_EQ(back.UnflattenWithExtension(cut.data(), cut.size()), -1) << kept;
    }
}

TEST_F(StreamTest, SelectionBitsOfTenItems)
{
    CColoration coloration(&m_allocator, nullptr, 0, "", NPath());
    for (int16_t i = 0; i < 10; ++i)
        coloration.AddItem(MakeItem(i, "I").get());
    coloration.GetItemAt(9)->SetSelected(1);
    Bytes8 bytes(static_cast<size_t>(coloration.GetFlattenedSize()));
    ASSERT_EQ(coloration.Flatten(bytes.data()), 0);
    const size_t c = coloration.GetDataContainer()->GetFlattenedSize();
    const size_t selection = 43 + 10 * 1558 + 256 + 4 + c + 28 + 1;
    EXPECT_EQ(bytes[selection], 0);
    EXPECT_EQ(bytes[selection + 1], 0x40);
    CColoration back(&m_allocator, nullptr, 0, "", NPath());
    ASSERT_EQ(back.Unflatten(bytes.data(), bytes.size()), 0);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(back.GetItemAt(i)->IsSelected(), i == 9 ? 1 : 0) << i;
}

TEST_F(StreamTest, UndoThroughTheStream)
{
    CColoration coloration(&m_allocator, nullptr, 0, "", NPath());
    EXPECT_EQ(coloration.Undo(), 1);
    EXPECT_EQ(coloration.Redo(), 1);
    coloration.AddItem(MakeItem(1, "One").get());
    coloration.SetValue1(11);
    ASSERT_EQ(coloration.SaveUndoState(true), 0);
    coloration.AddItem(MakeItem(2, "Two").get());
    coloration.SetValue1(22);
    coloration.GetItemAt(0)->SetText("changed");
    ASSERT_EQ(coloration.Undo(), 0);
    EXPECT_EQ(coloration.GetCount(), 1);
    EXPECT_EQ(coloration.GetValue1(), 11);
    char text[16];
    ASSERT_TRUE(coloration.GetItemAt(0)->GetText(text, sizeof text));
    EXPECT_EQ(std::string(text), "");
    EXPECT_TRUE(coloration.CanRedo());
    ASSERT_EQ(coloration.Redo(), 0);
    EXPECT_EQ(coloration.GetCount(), 2);
    EXPECT_EQ(coloration.GetValue1(), 22);

    for (int i = 0; i < 21; ++i)
        ASSERT_EQ(coloration.SaveUndoState(true), 0);
    int undone = 0;
    while (coloration.Undo() == 0)
        ++undone;
    EXPECT_EQ(undone, 20);
}

TEST_F(StreamTest, TheFuzzSeedsRead)
{
    for (const char* seed : {"empty", "two-items"}) {
        std::string folder = TVRK_TEST_DATA; // <component>/tests/data
        folder.resize(folder.size() - std::string("tests/data").size());
        const std::string path = folder + "fuzz/corpus/ColorationStreamFuzz/" + seed;
        FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr) << path;
        Bytes8 bytes(20000);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
        CColoration coloration(&m_allocator, nullptr, 0, "", NPath());
        ASSERT_EQ(coloration.UnflattenWithExtension(bytes.data(), bytes.size()), 0) << seed;
        EXPECT_EQ(coloration.GetFlattenedSizeWithExtension(), static_cast<int32_t>(bytes.size())) << seed;
    }
}

// --- Golden blocks ------------------------------------------------------------------
// Blocks written out by hand from the layout tables (offsets, lengths, big-endian
// fields), independent of the writer: the reader must take each field from where the
// layout puts it, the writer must produce the same bytes, and every block cut short is
// refused. A reader and writer that agree with each other but not with the layout fail.

namespace {

// A block of length zero bytes with hex runs ("00 01 ...", spaces ignored) at offsets;
// a run may repeat count times.
struct Run
{
    size_t at;
    const char* hex;
    size_t count = 1;
};
Bytes8 Golden(size_t length, std::initializer_list<Run> runs)
{
    Bytes8 block(length, 0);
    for (const Run& run : runs) {
        Bytes8 bytes;
        for (const char* p = run.hex; *p;) {
            if (*p == ' ') {
                ++p;
                continue;
            }
            bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
            p += 2;
        }
        for (size_t i = 0; i < run.count; ++i)
            std::copy(bytes.begin(), bytes.end(),
                      block.begin() + static_cast<std::ptrdiff_t>(run.at + i * bytes.size()));
    }
    return block;
}

// The offsets where two blocks differ, with both bytes (the first few), or "" when equal.
std::string Differences(const Bytes8& written, const Bytes8& golden)
{
    std::string out;
    int shown = 0;
    if (written.size() != golden.size())
        out = "lengths " + std::to_string(written.size()) + " and " + std::to_string(golden.size()) + "; ";
    for (size_t i = 0; i < std::min(written.size(), golden.size()) && shown < 12; ++i)
        if (written[i] != golden[i]) {
            out += "@" + std::to_string(i) + ": " + std::to_string(written[i]) + " not " +
                   std::to_string(golden[i]) + "; ";
            ++shown;
        }
    return out;
}

} // namespace

TEST_F(StreamTest, GoldenItemBlock)
{
    // 1558 bytes (no source record, no info block): version, channel 7, "Blue", a ramp
    // whose 256 entries are all keys (entry k: RGB k, 255 - k, 7), colour space 0,
    // opacity 200, method 4, state flag 1, H 0, I 0. Read, then written back: the same
    // bytes.
    Bytes8 golden = Golden(1558, {{0, "00 01 00 00"},
                                  {4, "00 07"},
                                  {6, "04 42 6C 75 65"},
                                  {1063, "FF", 256},
                                  {1545, "00 C8"},
                                  {1547, "00 04"},
                                  {1549, "01"}});
    for (size_t k = 0; k < 256; ++k) {
        golden[39 + 4 * k] = uint8_t(k);
        golden[40 + 4 * k] = uint8_t(255 - k);
        golden[41 + 4 * k] = 7;
    }
    auto back = MakeItem(0, "");
    back->SetOpacity(1);
    back->SetMethod(1);
    int32_t length = 0;
    ASSERT_EQ(back->Unflatten(golden.data(), golden.size(), length), 0);
    EXPECT_EQ(length, 1558);
    EXPECT_EQ(back->GetChannelNumber(), 7);
    unsigned char name[33];
    back->GetName(name);
    EXPECT_EQ(FromPascal(name), "Blue");
    uint8_t color[4];
    back->GetColor(color);
    EXPECT_EQ(Bytes8(color, color + 3), (Bytes8{0, 255, 7})) << "the first entry";
    EXPECT_EQ(back->GetOpacity(), 200);
    EXPECT_EQ(back->GetMethod(), 4);
    Bytes8 written(1558, 0xCC);
    ASSERT_EQ(back->Flatten(written.data(), length), 0);
    EXPECT_EQ(length, 1558);
    EXPECT_EQ(Differences(written, golden), "");
    for (size_t n = 0; n < golden.size(); ++n) {
        auto target = MakeItem(3, "Kept");
        ASSERT_EQ(target->Unflatten(golden.data(), n, length), -1) << n;
    }
}

TEST_F(StreamTest, GoldenItemExtensionBlock)
{
    // 2161 bytes: version, channel 2, "Cyan", profile "Coated" (zero-ended) and the
    // own-profile flag, the texture path "weave.tif" (length byte first), texture mode 0,
    // width 2.5 in unit 2, height 0 in unit 3, scale 0.5, transparency 55, RIP flag 1,
    // the ink levels as memory holds them (count 0x0102 little-endian, ink 4 at level
    // 99, the other identifiers 255: no ink), the text "note" (zero-ended).
    const Bytes8 golden = Golden(2161, {{0, "00 01 00 00"},
                                        {4, "00 02"},
                                        {6, "04 43 79 61 6E"},
                                        {39, "43 6F 61 74 65 64"},
                                        {103, "00 00 00 01"},
                                        {107, "09 77 65 61 76 65 2E 74 69 66"},
                                        {367, "40 04 00 00 00 00 00 00"},
                                        {383, "00 02 00 03"},
                                        {387, "3F E0 00 00 00 00 00 00"},
                                        {395, "00 00 00 37"},
                                        {399, "01"},
                                        {400, "02 01 04"},
                                        {403, "FF", 31},
                                        {434, "63"},
                                        {466, "6E 6F 74 65"}});
    const auto made = MakeExtension();
    const CColorationItemEXT& extension = *made;
    Bytes8 written(2161, 0xCC);
    ASSERT_EQ(extension.Flatten(written.data()), 0);
    EXPECT_EQ(Differences(written, golden), "");

    CColorationItemEXT back(&m_allocator, 0, nullptr, nullptr, NPath("/base"), NPath());
    ASSERT_EQ(back.Unflatten(golden.data(), golden.size()), 0);
    EXPECT_EQ(back.GetChannelNumber(), 2);
    char profile[64];
    back.GetProfileName(profile, sizeof profile);
    EXPECT_STREQ(profile, "Coated");
    int32_t unit = 0;
    EXPECT_EQ(back.GetTextureWidth(&unit), 2.5);
    EXPECT_EQ(unit, 2);
    EXPECT_EQ(back.GetTextureScale(), 0.5);
    EXPECT_EQ(back.GetTextureOpacity(), 200);
    EXPECT_EQ(back.GetRipFlag(), 1);
    EXPECT_EQ(back.GetInkLevels()->count, 0x0102);
    EXPECT_EQ(back.GetInkLevels()->levels[0], 99);
    char text[16];
    ASSERT_TRUE(back.GetText(text, sizeof text));
    EXPECT_STREQ(text, "note");
    EXPECT_TRUE(back.IsEqual(extension));
    for (size_t n = 0; n < golden.size(); ++n) {
        CColorationItemEXT target(&m_allocator, 0, nullptr, nullptr, NPath(), NPath());
        ASSERT_EQ(target.Unflatten(golden.data(), n), -1) << n;
    }
}

TEST_F(StreamTest, GoldenColorationBlock)
{
    // No item, no source record, an empty data container (C = 4: its length word 0):
    // 1327 + 2 x 4 = 1335 bytes. Version 0x20000, "Summer", H 0, n 0, empty comments,
    // C, the container, values 1, 2, 3, 5, 6, 7, 4 (11 .. 77, value 4 last), flag 1 9,
    // no selection, flags 0x55, then the reserved bytes and the C bytes not written.
    const Bytes8 golden = Golden(1335, {{0, "00 02 00 00"},
                                        {4, "06 53 75 6D 6D 65 72"},
                                        {299, "00 00 00 04"},
                                        {307, "00 00 00 0B 00 00 00 16 00 00 00 21 00 00 00 37 00 00 00 42 "
                                              "00 00 00 4D 00 00 00 2C"},
                                        {335, "09"},
                                        {848, "00 00 00 55"}});
    CColoration coloration(&m_allocator, nullptr, 0, "", NPath());
    coloration.SetName(Bytes(Pascal("Summer")));
    coloration.SetValue1(11);
    coloration.SetValue2(22);
    coloration.SetValue3(33);
    coloration.SetValue4(44);
    coloration.SetValue5(55);
    coloration.SetValue6(66);
    coloration.SetValue7(77);
    coloration.SetFlag1(9);
    coloration.SetFlags(0x55);
    ASSERT_EQ(coloration.GetFlattenedSize(), 1335);
    Bytes8 written(1335, 0);
    ASSERT_EQ(coloration.Flatten(written.data()), 0);
    EXPECT_EQ(Differences(written, golden), "");

    CColoration back(&m_allocator, nullptr, 0, "", NPath());
    ASSERT_EQ(back.Unflatten(golden.data(), golden.size()), 0);
    unsigned char name[33];
    back.GetName(name);
    EXPECT_EQ(FromPascal(name), "Summer");
    EXPECT_EQ(back.GetCount(), 0);
    EXPECT_EQ((std::vector<int32_t>{back.GetValue1(), back.GetValue2(), back.GetValue3(), back.GetValue4(),
                                    back.GetValue5(), back.GetValue6(), back.GetValue7()}),
              (std::vector<int32_t>{11, 22, 33, 44, 55, 66, 77}));
    EXPECT_EQ(back.GetFlag1(), 9);
    EXPECT_EQ(back.GetFlags(), 0x55);
    EXPECT_TRUE(back.IsEqual(coloration));
    // Everything up to the flags must be there; the reserved bytes and the C bytes after
    // them are not read.
    for (size_t n = 0; n < 852; ++n) {
        CColoration target(&m_allocator, nullptr, 0, "", NPath());
        ASSERT_EQ(target.Unflatten(golden.data(), n), -1) << n;
    }
}

TEST_F(StreamTest, GoldenColorationExtensionBlock)
{
    // One item extension: 3216 + 2161 = 5377 bytes. Version, "Winter"; the profile record
    // (version 0x20000, "Lab Profile", intent 3, space 3, black-point compensation 1,
    // preserve colours 1); the proofing record (version 0x20000, "Coated", intent 1,
    // black-point compensation 1, paper white 1, black ink 0, show gamut 1, gamut space
    // 0, gamut colour 0x80 0x40 0x20, active 1, preserve colours 0); a zero byte; m = 1;
    // the item extension of channel 5 (scale 1); the label "Label", RIP flag 1, the RIP
    // setting "Setting".
    const size_t tail = 2192 + 2161;
    const Bytes8 golden = Golden(5377, {{0, "00 01 00 00"},
                                        {4, "06 57 69 6E 74 65 72"},
                                        {37, "00 02 00 00 4C 61 62 20 50 72 6F 66 69 6C 65"},
                                        {297, "00 00 00 03 00 03 01 01"},
                                        {1109, "00 02 00 00 43 6F 61 74 65 64"},
                                        {1369, "00 00 00 01 01 01 00 01 00 00 80 40 20 00 01 00"},
                                        {2190, "00 01"},
                                        {2192, "00 01 00 00 00 05"},
                                        {2192 + 387, "3F F0 00 00 00 00 00 00"},
                                        {2192 + 402, "FF", 32},
                                        {tail, "4C 61 62 65 6C"},
                                        {tail + 32, "01 53 65 74 74 69 6E 67"}});
    CColorationEXT back(&m_allocator, nullptr, 0, "", NPath(), NPath());
    ASSERT_EQ(back.Unflatten(golden.data(), golden.size()), 0);
    unsigned char name[33];
    back.GetName(name);
    EXPECT_EQ(FromPascal(name), "Winter");
    char text[300];
    const CProfileInfo& profile = *back.GetProfileInfo();
    profile.GetName(text, sizeof text);
    EXPECT_STREQ(text, "Lab Profile");
    EXPECT_EQ(profile.GetRenderingIntent(), 3);
    EXPECT_EQ(profile.GetColorSpace(), 3);
    EXPECT_EQ(profile.GetBlackPointCompensation(), 1);
    EXPECT_EQ(profile.GetPreserveColors(), 1);
    const CProofingInfo& proofing = *back.GetProofingInfo();
    proofing.GetName(text, sizeof text);
    EXPECT_STREQ(text, "Coated");
    EXPECT_EQ(proofing.GetRenderingIntent(), 1);
    EXPECT_EQ(proofing.GetWhitePaper(), 1);
    EXPECT_EQ(proofing.GetBlackInk(), 0);
    EXPECT_EQ(proofing.GetShowGamut(), 1);
    uint8_t gamut[3];
    proofing.GetGamutColor(gamut);
    EXPECT_EQ(Bytes8(gamut, gamut + 3), (Bytes8{0x80, 0x40, 0x20}));
    EXPECT_EQ(proofing.GetActive(), 1);
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.GetItemAt(0)->GetChannelNumber(), 5);
    ASSERT_TRUE(back.GetLabel(text, sizeof text));
    EXPECT_STREQ(text, "Label");
    EXPECT_EQ(back.GetRipFlag(), 1);
    ASSERT_TRUE(back.GetRipSettingName(text, sizeof text));
    EXPECT_STREQ(text, "Setting");

    ASSERT_EQ(back.GetFlattenedSize(), 5377);
    Bytes8 written(5377, 0xCC);
    ASSERT_EQ(back.Flatten(written.data()), 0);
    EXPECT_EQ(Differences(written, golden), "");
    // Everything up to the reserved bytes must be there.
    for (size_t n = 0; n < golden.size() - 927; ++n) {
        CColorationEXT target(&m_allocator, nullptr, 0, "", NPath(), NPath());
        ASSERT_EQ(target.Unflatten(golden.data(), n), -1) << n;
    }
}
