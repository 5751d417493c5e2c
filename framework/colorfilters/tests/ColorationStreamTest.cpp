// The coloration binary stream: byte layouts at their offsets, write -> read -> equal,
// versions that are read but not written, unknown versions, the older item extension
// blocks, undo through the stream, and every truncation of each block refused without a
// read past it.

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
    const std::string name = Pascal("Cyan");
    CColorationItemEXT extension(&m_allocator, 2, Bytes(name), nullptr, NPath("/base"), NPath());
    extension.SetProfileName("Coated");
    extension.StoreTexturePath(NPath("weave.tif"));
    extension.SetTextureWidth(2.5, 2);
    extension.SetTextureScale(0.5);
    extension.SetTextureOpacity(200);
    extension.SetRipFlag(1);
    extension.GetInkLevels()->count = 0x0102;
    extension.GetInkLevels()->ids[0] = 4;
    extension.GetInkLevels()->levels[0] = 99;
    extension.SetText("note");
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
