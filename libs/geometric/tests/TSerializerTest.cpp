/*
 * Drives the record-file reader and writer with files built on disk and fixes the result code
 * expected in each situation. A file is an 18-byte header followed by records, each with an
 * identifier, a level, a size and its data. The tests either call the helpers that take a path, or
 * open a serializer, read the file header and then step through the records in order. The steps
 * inside a test depend on each other: a read that wants another identifier or level pushes the
 * record header back, so the next call meets the same record again.
 */
#include "libs/geometric/TSerializer.h"
#include "libs/geometric/tests/RecordFileFixture.h"

#include <cstdlib>

namespace {

std::vector<uint8_t> Data(size_t n, uint8_t fill)
{
    return std::vector<uint8_t>(n, fill);
}

struct CancelAlways : TSerializerHook
{
    bool ShouldCancel() const override { return true; }
};

} // namespace

using TSerializerTest = RecordFileTest;

TEST_F(TSerializerTest, HeaderOnlyFile)
{
    // The 18 bytes are four 16-bit values in bytes 0 to 7 and a signature in bytes 8 to 17, the
    // layout that BadHeadersAreRefused changes piece by piece.
    const std::string path = Write("empty.rec", 5, {});
    EXPECT_EQ(std::filesystem::file_size(path), 18u);
    // With -1 the file passes whatever value it was written with; 5 and 6 are compared with that
    // value.
    EXPECT_EQ(IsRecordFile(path, -1), 1);
    EXPECT_EQ(IsRecordFile(path, 5), 1);
    EXPECT_EQ(IsRecordFile(path, 6), 0);
    void* buffer = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(FindRecordInFile(path, 7, &buffer, &size), kRecordNotFound);
    EXPECT_EQ(buffer, nullptr);
    // A header into a file that is not empty is refused.
    TSerializer* serializer = OpenRecordFile(path, true);
    ASSERT_NE(serializer, nullptr);
    EXPECT_EQ(serializer->WriteHeader(1, 0, 0, 0), kRecordFileNotEmpty);
    CloseRecordFile(serializer);
    // Closing null is allowed, so the result of a failed open can be handed on without a test.
    CloseRecordFile(nullptr);
    EXPECT_EQ(OpenRecordFile(PathOf("missing.rec"), false), nullptr);
    EXPECT_EQ(FindRecordInFile(PathOf("missing.rec"), 7, &buffer, &size), -1);
    EXPECT_EQ(LoadRecordFromFile(PathOf("missing.rec"), 7, &size), nullptr);
}

TEST_F(TSerializerTest, BadHeadersAreRefused)
{
    const std::string path = Write("header.rec", 0, {});
    const std::vector<uint8_t> good = FileBytes(path);
    // Each signature byte changed, each value made negative, and a short header.
    for (size_t i = 8; i < 18; ++i) {
        std::vector<uint8_t> bad = good;
        // Flipping one bit guarantees a byte that differs from the good one, and starting from a
        // fresh copy keeps the change to that single byte.
        bad[i] ^= 0x01;
        Put(path, bad);
        EXPECT_EQ(IsRecordFile(path, -1), 0) << i;
        void* buffer = nullptr;
        uint32_t size = 0;
        EXPECT_EQ(FindRecordInFile(path, 1, &buffer, &size), kRecordFileBadHeader) << i;
    }
    for (size_t field = 0; field < 4; ++field) {
        std::vector<uint8_t> bad = good;
        // The values are stored low byte first, so 0x00 then 0x80 reads as -32768. Field 3 changes
        // bytes 6 and 7, the last two before the signature.
        bad[2 * field] = 0x00;
        bad[2 * field + 1] = 0x80; // 0x8000
        Put(path, bad);
        NFileStream stream;
        ASSERT_EQ(stream.Open(NFile(path), NFileStream::kInBinary), 0);
        TSerializer serializer(&stream);
        int16_t values[4] = {9, 9, 9, 9};
        EXPECT_EQ(serializer.ReadHeader(&values[0], &values[1], &values[2], &values[3]),
                  kRecordFileBadHeader);
        // A refused header leaves the caller's variable as it was; 9 is the value set before the
        // call.
        EXPECT_EQ(values[0], 9);
    }
    // At 17 bytes the header is one byte short, and the result is -1.
    Put(path, std::vector<uint8_t>(good.begin(), good.begin() + 17));
    void* buffer = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(FindRecordInFile(path, 1, &buffer, &size), -1);
}

TEST_F(TSerializerTest, FindSkipsSubRecords)
{
    const std::string path = Write(
        "levels.rec", 1, {{5, 0, Data(4, 5)}, {7, 1, Data(3, 71)}, {9, 1, Data(2, 9)}, {7, 0, Data(6, 70)}});
    uint32_t size = 0;
    // The first record 7 has level 1 and holds 3 bytes of 71, so it must be passed over. The 6
    // bytes of 70 come from the level 0 record at the end.
    void* data = LoadRecordFromFile(path, 7, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(static_cast<uint8_t*>(data)[0], 70);
    // The caller owns the returned block and releases it with free, not delete.
    std::free(data);
    EXPECT_EQ(LoadRecordFromFile(path, 9, &size), nullptr); // only a sub-record of 5
}

TEST_F(TSerializerTest, LevelsPushBackAndSkippedData)
{
    const std::string path = Write("read.rec", 1, {{1, 1, Data(20, 1)}, {2, 0, Data(4, 2)}, {3, 0, {}}});
    NFileStream stream;
    ASSERT_EQ(stream.Open(NFile(path), NFileStream::kInBinary), 0);
    TSerializer serializer(&stream);
    int16_t v[4];
    ASSERT_EQ(serializer.ReadHeader(&v[0], &v[1], &v[2], &v[3]), 0);
    TRecordHeader header;
    // Wanting level 2 at a record of level 1 pushes it back.
    EXPECT_EQ(serializer.ReadRecordHeader(&header, 2), 0);
    EXPECT_EQ(header.id, 1u);
    EXPECT_EQ(serializer.ReadRecordHeader(&header, -1), 1);
    EXPECT_EQ(header.id, 1u);
    EXPECT_EQ(header.size, 20u);
    // 4 of 20 bytes read; the next header read skips the other 16.
    uint8_t four[4];
    EXPECT_EQ(serializer.ReadData(four, 4), 1);
    // More than the record holds is refused.
    uint8_t big[32];
    // After 4 of 20 bytes 16 are left, so 17 is the smallest request that has to fail.
    EXPECT_EQ(serializer.ReadData(big, 17), 0);
    EXPECT_EQ(serializer.ReadRecordHeader(&header, 0), 1);
    EXPECT_EQ(header.id, 2u);
    uint8_t rest[4];
    // A length of -1 takes all that is left of the record, here 4 bytes, which is exactly the size
    // of the array.
    EXPECT_EQ(serializer.ReadData(rest, -1), 1);
    EXPECT_EQ(rest[3], 2);
    void* buffer = nullptr;
    uint32_t size = 99;
    EXPECT_EQ(serializer.ReadRecord(3, &buffer, &size, -1), 0); // an empty record
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(serializer.ReadRecordHeader(&header, -1), 0); // the end
    CancelAlways cancel;
    EXPECT_EQ(serializer.ReadRecordHeader(&header, -1, &cancel), 0);
}

TEST_F(TSerializerTest, ReadRecordForms)
{
    const std::string path =
        Write("forms.rec", 1, {{4, 0, Data(20, 4)}, {6, 0, Data(8, 6)}, {8, 0, Data(3, 8)}});
    TSerializer* serializer = OpenRecordFile(path, false);
    ASSERT_NE(serializer, nullptr);
    int16_t v[4];
    ASSERT_EQ(serializer->ReadHeader(&v[0], &v[1], &v[2], &v[3]), 0);
    uint8_t eight[8] = {};
    uint32_t count = 0;
    // The record has 20 bytes and the array 8: the first 8 are delivered, the result is 1 instead
    // of 0, and the other 12 do not disturb the next read.
    EXPECT_EQ(serializer->ReadRecordInto(4, eight, 8, &count, -1), 1); // longer than the capacity
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(serializer->ReadRecordInto(9, eight, 8, &count, -1), -1); // another identifier, pushed back
    EXPECT_EQ(serializer->ReadRecordInto(6, eight, 8, &count, -1), 0);
    EXPECT_EQ(eight[7], 6);
    void* buffer = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(serializer->ReadRecord(5, &buffer, &size, -1), -1);
    TRecordHeader header;
    // Record 8 is still waiting because the request for identifier 5 pushed it back.
    EXPECT_EQ(serializer->ReadAnyRecord(&header, &buffer, &size, -1), 0);
    EXPECT_EQ(header.id, 8u);
    EXPECT_EQ(size, 3u);
    ASSERT_NE(buffer, nullptr);
    std::free(buffer);
    EXPECT_EQ(serializer->ReadAnyRecord(&header, &buffer, &size, -1), -1);
    CloseRecordFile(serializer);
}

TEST_F(TSerializerTest, LevelOperations)
{
    const std::string path = Write("level.rec", 1, {});
    TSerializer* serializer = OpenRecordFile(path, true);
    ASSERT_NE(serializer, nullptr);
    EXPECT_EQ(serializer->SetLevel(3), 3);
    // 0x8000 means one step, so 3 becomes 4. Another argument is the new level itself: 7 gives 7,
    // not 4 + 7. DecrementLevel follows the same rule, 7 to 6 and then straight to 2.
    EXPECT_EQ(serializer->IncrementLevel(0x8000), 4);
    EXPECT_EQ(serializer->IncrementLevel(7), 7);
    EXPECT_EQ(serializer->DecrementLevel(0x8000), 6);
    EXPECT_EQ(serializer->DecrementLevel(2), 2);
    EXPECT_EQ(serializer->GetLevel(), 2);
    // Changing the level writes nothing, so the file still has only its header.
    EXPECT_EQ(serializer->GetFileSize(), 18);
    CloseRecordFile(serializer);
}

TEST_F(TSerializerTest, HostileFilesFailCleanly)
{
    const std::string path = Write("hostile.rec", 1, {{7, 0, Data(10, 7)}});
    const std::vector<uint8_t> good = FileBytes(path);
    // Rewrites the size field of the only record, bytes 22 to 25, low byte first. The data stays
    // 10 bytes long, so a size of 11 is the smallest that runs past the end.
    auto withSize = [&](uint32_t size) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[22 + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
        return bytes;
    };
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        // Holds for FindRecordInFile only. A file cut at 25 bytes loses the last size byte and
        // counts as not found there, while ReadAnyRecord below gives -1 for each row.
        int32_t expected;
    } cases[] = {
        {"size past the end", withSize(11), -1},
        {"size of 4 GiB - 1", withSize(0xFFFFFFFFu), -1},
        {"size of 2 GiB", withSize(0x80000000u), -1},
        {"header cut inside the record header", std::vector<uint8_t>(good.begin(), good.begin() + 25),
         kRecordNotFound},
        {"data cut", std::vector<uint8_t>(good.begin(), good.end() - 1), -1},
    };
    for (const auto& c : cases) {
        Put(path, c.bytes);
        void* buffer = nullptr;
        uint32_t size = 0;
        EXPECT_EQ(FindRecordInFile(path, 7, &buffer, &size), c.expected) << c.name;
        EXPECT_EQ(buffer, nullptr) << c.name;
        TSerializer* serializer = OpenRecordFile(path, false);
        ASSERT_NE(serializer, nullptr);
        int16_t v[4];
        ASSERT_EQ(serializer->ReadHeader(&v[0], &v[1], &v[2], &v[3]), 0);
        TRecordHeader header;
        void* data = nullptr;
        EXPECT_EQ(serializer->ReadAnyRecord(&header, &data, &size, -1), -1) << c.name;
        // A failed read must not leave a pointer behind, since the caller would take it for a
        // block to free.
        EXPECT_EQ(data, nullptr) << c.name;
        CloseRecordFile(serializer);
    }
}
