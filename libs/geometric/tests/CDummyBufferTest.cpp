/*
 * Checks a growing byte buffer, a record cursor over it, and functions that read, write and size
 * whole files. The buffer holds the memory, and a stream built on it starts at the first byte and
 * moves forward. So the tests write through one stream and read through a second one over the same
 * buffer. A record is a 4-byte tag and a 4-byte length, both high byte first, followed by the
 * data. Refused record calls give -108, or null where a pointer is returned. The file tests work
 * on real files in a temporary folder.
 */
#include "libs/geometric/CDummyBuffer.h"
#include "libs/geometric/CDummyStreamBuffer.h"
#include "libs/geometric/WholeFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Stored high byte first, so the letters can be read in the expected bytes, and kTag + 1 turns the
// last letter into 'u'.
constexpr uint32_t kTag = 0x54657374; // 'Test'

TEST(CDummyBuffer, KeepsALargerArrayAndReallocatesWhenItGrows)
{
    CDummyBuffer buffer;
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(buffer.GetData(), nullptr);
    ASSERT_EQ(buffer.Reserve(200), 0);
    unsigned char* first = buffer.GetData();
    ASSERT_NE(first, nullptr);
    first[0] = 42;
    // A request below the present size changes nothing: after asking for 100 the size is still
    // 200, and the address and the first byte stay as they were.
    ASSERT_EQ(buffer.Reserve(100), 0);
    EXPECT_EQ(buffer.GetData(), first);
    EXPECT_EQ(buffer.GetSize(), 200u);
    EXPECT_EQ(buffer.GetData()[0], 42);
    // Growing may move the array, so the pointer taken earlier must not be used from here on.
    ASSERT_EQ(buffer.Reserve(300), 0);
    EXPECT_EQ(buffer.GetSize(), 300u);
    EXPECT_NE(buffer.GetData(), nullptr);
}

TEST(CDummyStreamBuffer, AStreamOverAnEmptyBufferHasNoRoom)
{
    CDummyBuffer buffer;
    CDummyStreamBuffer stream(buffer);
    // The buffer has not been reserved, so its data pointer is null and the stream must refuse
    // before touching it.
    EXPECT_EQ(stream.GetRemaining(), 0);
    EXPECT_EQ(stream.WriteRecord("x", 1, kTag), -108);
    int32_t n = 0;
    uint32_t tag = 0;
    EXPECT_EQ(stream.NextRecord(&n, &tag), nullptr);
}

TEST(CDummyStreamBuffer, RecordsWriteAndReadBack)
{
    CDummyBuffer buffer;
    // Four records with 8 header bytes each: 11 + 8 + 12 + 10 = 41 bytes, so the last write ends
    // exactly at the end and leaves 0 remaining.
    ASSERT_EQ(buffer.Reserve(8 + 3 + 8 + 12 + 8 + 2), 0);
    {
        CDummyStreamBuffer writer(buffer);
        EXPECT_EQ(writer.WriteRecord("abc", 3, kTag), 0);
        // A null source is accepted with length 0; the record is then just its header.
        EXPECT_EQ(writer.WriteRecord(nullptr, 0, kTag + 1), 0);
        EXPECT_EQ(writer.WriteValueRecord(-7, 4, kTag + 2), 0);
        // The header is written and the position moved past both data bytes at once; the caller
        // fills them in afterwards through the returned pointer.
        unsigned char* reserved = writer.ReserveRecord(2, kTag + 3);
        ASSERT_NE(reserved, nullptr);
        reserved[0] = 'h';
        reserved[1] = 'i';
        EXPECT_EQ(writer.GetRemaining(), 0);
    }
    // The value -7 appears as FF FF FF F9, high byte first like the tags and lengths.
    const Bytes expected = {'T',  'e',  's',  't', 0,   0,   0,   3,   'a', 'b', 'c', 'T', 'e', 's',
                            'u',  0,    0,    0,   0,   'T', 'e', 's', 'v', 0,   0,   0,   4,   0xFF,
                            0xFF, 0xFF, 0xF9, 'T', 'e', 's', 'w', 0,   0,   0,   2,   'h', 'i'};
    EXPECT_EQ(Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize()), expected);

    // The writer stands at the end of the buffer, so reading takes a new stream, which begins at
    // byte 0.
    CDummyStreamBuffer reader(buffer);
    char text[3] = {};
    int32_t n = -1;
    uint32_t tag = 0;
    EXPECT_EQ(reader.ReadRecord(text, 3, &n, &tag), 0);
    EXPECT_EQ(std::string(text, 3), "abc");
    EXPECT_EQ(tag, kTag);
    // A capacity of 0 is enough for the empty record, and the stream still moves past its header.
    EXPECT_EQ(reader.ReadRecord(text, 0, &n, &tag), 0);
    EXPECT_EQ(n, 0);
    int32_t value = 0;
    EXPECT_EQ(reader.ReadValueRecord(&value, &n, &tag), 0);
    EXPECT_EQ(value, -7);
    // Gives a pointer to the data where ReadRecord fills an array of the caller, so no capacity is
    // passed.
    unsigned char* data = reader.NextRecord(&n, &tag);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 2), "hi");
    EXPECT_EQ(reader.GetRemaining(), 0);
    EXPECT_EQ(reader.NextRecord(&n, &tag), nullptr);
}

TEST(CDummyStreamBuffer, WritesThatDoNotFitWriteNothing)
{
    // Each write against a stream with exactly its room, then one byte less.
    struct Row
    {
        const char* what;
        // The exact size of the record: 8 header bytes plus the data, for example 8 + 5 = 13.
        uint32_t room;
        // Reduces a status or a pointer to one answer, true when the record was written, so one
        // loop can check all the write methods.
        bool (*write)(CDummyStreamBuffer&);
    };
    // The value record claiming 0 bytes still needs 12, because its four value bytes are written
    // whatever length is stated.
    const Row rows[] = {
        {"record of 5", 13, [](CDummyStreamBuffer& s) { return s.WriteRecord("12345", 5, kTag) == 0; }},
        {"value record", 12, [](CDummyStreamBuffer& s) { return s.WriteValueRecord(1, 4, kTag) == 0; }},
        {"value record claiming 0 bytes", 12,
         [](CDummyStreamBuffer& s) { return s.WriteValueRecord(1, 0, kTag) == 0; }},
        {"reserved record of 6", 14,
         [](CDummyStreamBuffer& s) { return s.ReserveRecord(6, kTag) != nullptr; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (uint32_t room : {row.room, row.room - 1}) {
            CDummyBuffer buffer;
            ASSERT_EQ(buffer.Reserve(room), 0);
            // A header started before the room was checked would replace the first 0xCC with 'T',
            // which the last check in the loop would notice.
            std::memset(buffer.GetData(), 0xCC, room);
            CDummyStreamBuffer stream(buffer);
            const bool fits = room == row.room;
            EXPECT_EQ(row.write(stream), fits);
            // A refused write must not move the position: with 12 bytes of room for a 13-byte
            // record, 12 remain.
            EXPECT_EQ(stream.GetRemaining(), fits ? 0 : static_cast<int32_t>(room));
            if (!fits) {
                EXPECT_EQ(buffer.GetData()[0], 0xCC);
            }
        }
    }
    // With 64 bytes of room, space cannot be the reason for a refusal; the negative length alone
    // is.
    CDummyBuffer buffer;
    ASSERT_EQ(buffer.Reserve(64), 0);
    CDummyStreamBuffer stream(buffer);
    EXPECT_EQ(stream.WriteRecord("x", -1, kTag), -108);
    EXPECT_EQ(stream.ReserveRecord(-1, kTag), nullptr);
    EXPECT_EQ(stream.WriteValueRecord(0, -1, kTag), -108);
}

// Hostile record bytes: every read refuses with -108 (null), leaves Remaining 0
// and never reads past the buffer.
TEST(CDummyStreamBuffer, BrokenRecordsAreRefused)
{
    struct Row
    {
        const char* what;
        Bytes bytes;
        // Destination size passed to ReadRecord; the value 3 also marks the one row whose bytes
        // form a valid record.
        int32_t capacity;
    };
    // The length FF FF FF F0 is -16 as a signed number, so a check against the upper end alone
    // would let it pass.
    const Row rows[] = {
        {"seven bytes", {'T', 'e', 's', 't', 0, 0, 0}, 16},
        {"data past the end", {'T', 'e', 's', 't', 0, 0, 0, 5, 1, 2, 3, 4}, 16},
        {"negative length", {'T', 'e', 's', 't', 0xFF, 0xFF, 0xFF, 0xF0, 1, 2, 3, 4}, 16},
        {"empty", {}, 16},
        {"more data than the destination holds", {'T', 'e', 's', 't', 0, 0, 0, 4, 1, 2, 3, 4}, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CDummyBuffer buffer;
        ASSERT_EQ(buffer.Reserve(static_cast<uint32_t>(row.bytes.size())), 0);
        // An empty vector may give a null pointer, which memcpy must not receive even for zero
        // bytes.
        if (!row.bytes.empty())
            std::memcpy(buffer.GetData(), row.bytes.data(), row.bytes.size());
        unsigned char destination[16] = {};
        int32_t n = 0;
        uint32_t tag = 0;
        {
            CDummyStreamBuffer stream(buffer);
            EXPECT_EQ(stream.ReadRecord(destination, row.capacity, &n, &tag), -108);
            EXPECT_EQ(stream.GetRemaining(), 0);
        }
        // NextRecord has no destination to overflow, so the row with capacity 3 would succeed here
        // and is left out. A second stream is needed because the failed read left the first one at
        // the end.
        if (row.capacity == 16) {
            CDummyStreamBuffer stream(buffer);
            EXPECT_EQ(stream.NextRecord(&n, &tag), nullptr);
            EXPECT_EQ(stream.GetRemaining(), 0);
        }
    }
    CDummyBuffer buffer;
    ASSERT_EQ(buffer.Reserve(7), 0);
    // Six characters and the literal's closing zero make 7 bytes: a full tag and three of the four
    // length bytes.
    std::memcpy(buffer.GetData(), "Test\0\0", 7);
    CDummyStreamBuffer stream(buffer);
    uint32_t tag = 0;
    int32_t n = 0;
    EXPECT_EQ(stream.ReadRecord(nullptr, 0, &n, &tag), -108);
    EXPECT_EQ(tag, kTag) << "the tag is read before the length is found missing";
}

TEST(CDummyStreamBuffer, ValueRecordsNeedTheirWholeValue)
{
    struct Row
    {
        const char* what;
        Bytes bytes;
        int32_t status;
        int32_t remainingAfter;
    };
    // The bytes 0, 0, 1, 0 are 256. A length of 2 is refused although four bytes follow. In the
    // last row the record takes 8 + 6 = 14 of 15 bytes, so 1 remains.
    const Row rows[] = {
        {"whole", {'V', 'a', 'l', 'u', 0, 0, 0, 4, 0, 0, 1, 0}, 0, 0},
        {"eleven bytes", {'V', 'a', 'l', 'u', 0, 0, 0, 4, 0, 0, 1}, -108, 0},
        {"length below 4", {'V', 'a', 'l', 'u', 0, 0, 0, 2, 0, 0, 1, 0}, -108, 0},
        {"length past the end", {'V', 'a', 'l', 'u', 0, 0, 0, 8, 0, 0, 1, 0}, -108, 0},
        {"longer data is skipped whole", {'V', 'a', 'l', 'u', 0, 0, 0, 6, 0, 0, 1, 0, 9, 9, 1}, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CDummyBuffer buffer;
        ASSERT_EQ(buffer.Reserve(static_cast<uint32_t>(row.bytes.size())), 0);
        std::memcpy(buffer.GetData(), row.bytes.data(), row.bytes.size());
        CDummyStreamBuffer stream(buffer);
        int32_t value = -1;
        int32_t n = 0;
        uint32_t tag = 0;
        EXPECT_EQ(stream.ReadValueRecord(&value, &n, &tag), row.status);
        EXPECT_EQ(stream.GetRemaining(), row.remainingAfter);
        if (row.status == 0) {
            EXPECT_EQ(value, 256);
            // The stream must skip the stated length, not just the four value bytes, or the next
            // header would be read from the middle of this record's data.
            EXPECT_EQ(stream.GetCursor(), buffer.GetData() + 8 + n);
        }
    }
}

// Gives a test an empty folder before it runs and deletes the folder with its contents afterwards.
class WholeFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder =
            std::filesystem::temp_directory_path() /
            ("jovGeometric-wholefile-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left, since an old file would change the results
        // for missing files and kept tails. Removing a folder that does not exist is not an error.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string Path(const char* name) const { return (m_folder / name).string(); }

    // Reads through the standard library, so that checks of WriteFileAtPath do not depend on
    // ReadFileAtPath. Binary mode keeps line ends as they are, and a file that cannot be opened
    // gives an empty string.
    static std::string Contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path m_folder;
};

TEST_F(WholeFile, WritesReadsAndSizesAFile)
{
    const std::string path = Path("a.bin");
    EXPECT_EQ(WriteFileAtPath("hello", 5, path.c_str(), 0x53657020, 0x5476726B, false), 0);
    EXPECT_EQ(Contents(path), "hello");
    int32_t size = -1;
    EXPECT_EQ(GetFileSizeAtPath(&size, path.c_str()), 0);
    EXPECT_EQ(size, 5);
    char back[8] = {};
    // Takes 3 of the 5 bytes; the array was zeroed, so the text ends after "hel".
    EXPECT_EQ(ReadFileAtPath(back, 3, path.c_str()), 0);
    EXPECT_EQ(std::string(back), "hel");
    EXPECT_EQ(ReadFileAtPath(back, 8, path.c_str()), 0) << "a shorter file is not an error";

    // A path behind a UTF-8 byte-order mark names the same file.
    const std::string marked = "\xEF\xBB\xBF" + path;
    // Reset so that the 5 from the first query cannot pass for a new result.
    size = -1;
    EXPECT_EQ(GetFileSizeAtPath(&size, marked.c_str()), 0);
    EXPECT_EQ(size, 5);
}

TEST_F(WholeFile, AnExistingFileKeepsItsTailUnlessEmptiedFirst)
{
    const std::string path = Path("b.bin");
    ASSERT_EQ(WriteFileAtPath("0123456789", 10, path.c_str(), 0, 0, false), 0);
    // Writing starts at byte 0 and does not shorten the file: two bytes replace "01" and the other
    // eight stay.
    EXPECT_EQ(WriteFileAtPath("ab", 2, path.c_str(), 0, 0, false), 0);
    EXPECT_EQ(Contents(path), "ab23456789");
    EXPECT_EQ(WriteFileAtPath("xyz", 3, path.c_str(), 0, 0, true), 0);
    EXPECT_EQ(Contents(path), "xyz");
    // Null with length 0 is a valid write; with the last argument true it leaves an existing file
    // empty.
    EXPECT_EQ(WriteFileAtPath(nullptr, 0, path.c_str(), 0, 0, true), 0);
    EXPECT_EQ(Contents(path), "");
}

TEST_F(WholeFile, MissingFilesAndFoldersFailWithTheOpenStatus)
{
    const std::string missing = Path("none.bin");
    // A recognisable value that must survive, showing that a failed call leaves the output alone.
    int32_t size = 77;
    EXPECT_NE(GetFileSizeAtPath(&size, missing.c_str()), 0);
    EXPECT_EQ(size, 77);
    char back[4] = {'k', 'e', 'e', 'p'};
    EXPECT_NE(ReadFileAtPath(back, 4, missing.c_str()), 0);
    EXPECT_EQ(back[0], 'k');
    const std::string inMissingFolder = Path("no/such/folder.bin");
    // Missing parent folders are not created, so the write fails and no file appears.
    EXPECT_NE(WriteFileAtPath("x", 1, inMissingFolder.c_str(), 0, 0, true), 0);
    EXPECT_FALSE(std::filesystem::exists(inMissingFolder));
}

} // namespace
