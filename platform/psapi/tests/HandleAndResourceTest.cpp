// Host handles through the handle suite and procedures, alias handles, and the
// image-resource record format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/psapi/AliasHandle.h"
#include "platform/psapi/HostHandle.h"
#include "platform/psapi/ImageResourceFormat.h"
#include "platform/psapi/PSCodes.h"

using namespace psapi;

TEST(HostHandle, SuiteAndProceduresShareOneHandle)
{
    const PSHandleSuite2& suite = *GetHandleSuite();
    const HandleProcs& procs = *GetHandleProcs();
    EXPECT_EQ(procs.handleProcsVersion, 1);
    EXPECT_EQ(procs.numHandleProcs, 8);

    PSHandle h = suite.New(5);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(procs.getSizeProc(h), 5);
    void* address = nullptr;
    uint8_t wasLocked = 1;
    suite.SetLock(h, 1, &address, &wasLocked);
    EXPECT_EQ(wasLocked, 0);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(std::memcmp(address, "\0\0\0\0\0", 5), 0); // new handles are zero-filled
    std::memcpy(address, "abcde", 5);
    EXPECT_EQ(procs.lockProc(h, 0), address); // nested lock, same block
    procs.unlockProc(h);
    EXPECT_TRUE(h->IsLocked());
    // Lock and restore the previous state (as alias readers do) on a locked handle.
    void* again = nullptr;
    suite.SetLock(h, 1, &again, &wasLocked);
    EXPECT_EQ(wasLocked, 1);
    suite.SetLock(h, wasLocked, &again, nullptr);
    EXPECT_EQ(h->GetLockCount(), 1);
    suite.SetLock(h, 0, &address, &wasLocked);
    EXPECT_EQ(wasLocked, 1);
    EXPECT_EQ(address, nullptr);
    EXPECT_FALSE(h->IsLocked());
    procs.unlockProc(h); // unlocking an unlocked handle does nothing
    EXPECT_EQ(h->GetLockCount(), 0);

    EXPECT_EQ(procs.setSizeProc(h, 8), 0);
    EXPECT_EQ(std::memcmp(h->Data(), "abcde\0\0\0", 8), 0); // kept, grown with zeros
    EXPECT_EQ(suite.SetSize(h, 2), 0);
    EXPECT_EQ(suite.GetSize(h), 2);
    EXPECT_EQ(suite.SetSize(h, -1), kPSMemFullErr);
    EXPECT_EQ(suite.GetSize(h), 2);
    EXPECT_EQ(suite.SetSize(nullptr, 4), kPSNilHandleResizeErr);
    EXPECT_EQ(suite.GetSize(nullptr), 0);
    EXPECT_EQ(suite.New(-1), nullptr);
    procs.disposeProc(h);
    suite.Dispose(nullptr);
}

TEST(AliasHandle, PathStartsTwelveBytesIn)
{
    PSHandle alias = MakeAliasHandle(u"/home/ana/Muster ä.psd");
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->GetSize(), kAliasPathOffset + static_cast<int32_t>((22 + 1) * sizeof(char16_t)));
    char16_t first;
    std::memcpy(&first, alias->Data() + kAliasPathOffset, sizeof first);
    EXPECT_EQ(first, u'/');
    EXPECT_EQ(AliasHandlePath(alias), u"/home/ana/Muster ä.psd");

    // A handle without terminator reads up to its end, never past it.
    alias->SetSize(kAliasPathOffset + 4);
    EXPECT_EQ(AliasHandlePath(alias), u"/h");
    alias->SetSize(kAliasPathOffset);
    EXPECT_EQ(AliasHandlePath(alias), u"");
    EXPECT_EQ(AliasHandlePath(nullptr), u"");
    HostHandle::Dispose(alias);
}

TEST(ImageResource, TypedAndPlainRecords)
{
    std::vector<uint8_t> block;
    const uint8_t data[3] = {1, 2, 3};
    AppendImageResourceRecord(block, FourCC("VRap"), kImageResourceTypedBase, "", data, 3);
    AppendImageResourceRecord(block, kImageResourceSignature, 1039, "abc", data, 2);
    AppendImageResourceRecord(block, kImageResourceSignature, 1040, "abcd", data, 0);

    // "8BIM", id, empty name (2), size (4), type (4), 3 data bytes and a pad byte.
    EXPECT_EQ(block[4], 0x0F);
    EXPECT_EQ(block[5], 0xA0);
    EXPECT_EQ(block[11], 7); // size counts the type
    std::vector<ImageResourceRecord> records;
    std::string error;
    ASSERT_TRUE(ParseImageResourceBlock(block.data(), block.size(), kImageResourceTypedBase, PadRule::Strict,
                                        records, &error))
        << error;
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].type, FourCC("VRap"));
    EXPECT_EQ(records[0].id, 4000);
    EXPECT_EQ(records[0].size, 3u);
    EXPECT_EQ(std::memcmp(records[0].data, data, 3), 0);
    EXPECT_EQ(records[0].length, 4u + 2 + 2 + 4 + 4 + 3 + 1);
    EXPECT_EQ(records[1].type, kImageResourceSignature);
    EXPECT_EQ(records[1].name, "abc");
    EXPECT_EQ(records[1].length, 4u + 2 + 4 + 4 + 2); // a 3-character name takes 4 bytes
    EXPECT_EQ(records[2].name, "abcd");
    EXPECT_EQ(records[2].length, 4u + 2 + 6 + 4); // a 4-character name takes 6
}

TEST(ImageResource, EveryCutOfARecordIsRefusedNamingItsField)
{
    // One plain record of 16 bytes: signature and identifier (6), empty name with its
    // pad (2), size (4), data (4). Each cut is read from a buffer of exactly its bytes.
    const uint8_t data[4] = {1, 2, 3, 4};
    std::vector<uint8_t> block;
    AppendImageResourceRecord(block, kImageResourceSignature, 1000, "", data, 4);
    ASSERT_EQ(block.size(), 16u);
    ImageResourceRecord record;
    std::string error;
    ASSERT_TRUE(ParseImageResourceRecord(block.data(), block.size(), 0, kImageResourceTypedBase,
                                         PadRule::Strict, record, &error))
        << error;
    EXPECT_EQ(record.size, 4u);
    for (size_t cut = 0; cut < block.size(); ++cut) {
        const std::vector<uint8_t> exact(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(cut));
        const char* expected = cut < 8    ? "header runs past"
                               : cut < 12 ? "name or size field runs past"
                                          : "data size runs past";
        EXPECT_FALSE(ParseImageResourceRecord(exact.data(), exact.size(), 0, kImageResourceTypedBase,
                                              PadRule::Strict, record, &error))
            << cut;
        EXPECT_NE(error.find(expected), std::string::npos) << cut << ": " << error;
    }
}

TEST(ImageResource, NamesLongerThanTheirLengthByteAreCut)
{
    const uint8_t data[2] = {7, 8};
    for (const size_t length : {size_t{254}, size_t{255}, size_t{256}, size_t{300}}) {
        std::vector<uint8_t> block;
        AppendImageResourceRecord(block, kImageResourceSignature, 1000, std::string(length, 'n'), data, 2);
        std::vector<ImageResourceRecord> records;
        std::string error;
        ASSERT_TRUE(ParseImageResourceBlock(block.data(), block.size(), kImageResourceTypedBase,
                                            PadRule::Strict, records, &error))
            << length << ": " << error;
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].name, std::string(std::min<size_t>(length, 255), 'n')) << length;
        EXPECT_EQ(records[0].size, 2u) << length;
    }
}

TEST(ImageResource, MissingPadBytesAndOverrunningSizes)
{
    const uint8_t one = 9;
    std::vector<uint8_t> block;
    AppendImageResourceRecord(block, kImageResourceSignature, 1000, "", &one, 1, false);
    AppendImageResourceRecord(block, kImageResourceSignature, 1001, "", &one, 1, false);

    std::vector<ImageResourceRecord> records;
    std::string error;
    ASSERT_TRUE(ParseImageResourceBlock(block.data(), block.size(), kImageResourceTypedBase,
                                        PadRule::MissingPadOk, records, &error))
        << error;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].id, 1001);
    EXPECT_FALSE(ParseImageResourceBlock(block.data(), block.size(), kImageResourceTypedBase, PadRule::Strict,
                                         records, &error));

    std::vector<uint8_t> big;
    AppendImageResourceRecord(big, kImageResourceSignature, 1000, "", &one, 1);
    big[11] = 200; // size runs past the block
    EXPECT_FALSE(ParseImageResourceBlock(big.data(), big.size(), kImageResourceTypedBase, PadRule::Strict,
                                         records, &error));
    EXPECT_NE(error.find("data size runs past"), std::string::npos) << error;
    big[0] = 'X';
    EXPECT_FALSE(ParseImageResourceBlock(big.data(), big.size(), kImageResourceTypedBase, PadRule::Strict,
                                         records, &error));
    EXPECT_NE(error.find("signature"), std::string::npos) << error;
    for (size_t cut = 1; cut < block.size() / 2; ++cut) {
        EXPECT_FALSE(ParseImageResourceBlock(block.data(), cut, kImageResourceTypedBase, PadRule::Strict,
                                             records, &error))
            << cut;
    }
}

namespace {

// A code as earlier builds stored it through the resources helper: last character first.
uint32_t Reversed(const char (&code)[5])
{
    return __builtin_bswap32(FourCC(code));
}

// The records of a block the test made, which must read.
std::vector<ImageResourceRecord> RecordsOf(const std::vector<uint8_t>& block)
{
    std::vector<ImageResourceRecord> records;
    std::string error;
    EXPECT_TRUE(ParseImageResourceBlock(block.data(), block.size(), kImageResourceTypedBase, PadRule::Strict,
                                        records, &error))
        << error;
    return records;
}

} // namespace

TEST(ImageResource, CodesStoredReversedByEarlierBuildsReadAsTheirTrueCodes)
{
    struct Case
    {
        uint32_t stored;
        uint32_t read;
        bool wasReversed;
    };
    const Case cases[] = {
        {Reversed("VRap"), FourCC("VRap"), true},
        {Reversed("Rapp"), FourCC("Rapp"), true},
        {Reversed("RapD"), FourCC("RapD"), true},
        {Reversed("XCM "), FourCC("XCM "), true},
        {Reversed("Sep "), FourCC("Sep "), true},
        {Reversed("HtSc"), FourCC("HtSc"), true},
        {FourCC("VRap"), FourCC("VRap"), false},
        {FourCC("Hgrt"), FourCC("Hgrt"), false},
        // A code no plug-in stored through the helper is read as it is, either way round.
        {Reversed("Hgrt"), Reversed("Hgrt"), false},
        {kImageResourceSignature, kImageResourceSignature, false},
    };
    for (const Case& c : cases) {
        bool wasReversed = !c.wasReversed;
        EXPECT_EQ(TrueImageResourceType(c.stored, &wasReversed), c.read) << std::hex << c.stored;
        EXPECT_EQ(wasReversed, c.wasReversed) << std::hex << c.stored;
    }

    // The record reader gives the true code and marks the record; a plain record is never
    // marked.
    std::vector<uint8_t> block;
    const uint8_t data[2] = {5, 6};
    AppendImageResourceRecord(block, Reversed("VRap"), 4000, "", data, 2);
    AppendImageResourceRecord(block, kImageResourceSignature, 1039, "", data, 2);
    AppendImageResourceRecord(block, FourCC("RapD"), 4000, "", data, 2);
    const std::vector<ImageResourceRecord> records = RecordsOf(block);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].type, FourCC("VRap"));
    EXPECT_TRUE(records[0].reversedType);
    EXPECT_EQ(std::memcmp(records[0].data, data, 2), 0);
    EXPECT_FALSE(records[1].reversedType);
    EXPECT_EQ(records[2].type, FourCC("RapD"));
    EXPECT_FALSE(records[2].reversedType);
}

TEST(ImageResource, ReversedRecordsGoFirstAmongTheirTypeOnly)
{
    // As a document of an earlier build holds them: the true 'Rapp' it was opened with,
    // then what a plug-in wrote through the helper (reversed), among records of other types.
    struct Stored
    {
        uint32_t type;
        int16_t id;
        uint8_t mark;
    };
    const Stored stored[] = {
        {FourCC("Rapp"), 4000, 1},   {kImageResourceSignature, 1005, 2}, {FourCC("Hgrt"), 4001, 3},
        {Reversed("VRap"), 4000, 4}, {Reversed("Rapp"), 4000, 5},        {FourCC("Rapp"), 4002, 6},
        {Reversed("Rapp"), 4001, 7}, {Reversed("RapD"), 4000, 8},
    };
    std::vector<uint8_t> block;
    for (const Stored& s : stored) {
        AppendImageResourceRecord(block, s.type, s.id, "", &s.mark, 1);
    }
    std::vector<ImageResourceRecord> records = RecordsOf(block);
    ASSERT_EQ(records.size(), 8u);
    PutReversedRecordsFirst(records);
    std::vector<int> marks;
    for (const ImageResourceRecord& r : records) {
        marks.push_back(r.data[0]);
    }
    // The 'Rapp' places (1, 5, 6, 7 in block order) take the reversed ones first; the
    // plain record, 'Hgrt', 'VRap' (reversed only) and 'RapD' keep their places.
    EXPECT_EQ(marks, (std::vector<int>{5, 2, 3, 4, 7, 1, 6, 8}));
    EXPECT_EQ(records[0].type, FourCC("Rapp"));
    EXPECT_EQ(records[4].type, FourCC("Rapp"));
}
