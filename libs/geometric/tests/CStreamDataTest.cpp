/*
 * Checks a named-record stream that keeps a position and a size but is handed the byte buffer on
 * each access. The buffer begins with a 4-byte head holding the end of the last record written, so
 * the first record starts at 4. A record is a type byte, a length-prefixed name, a 4-byte data
 * length and the data, with numbers high byte first. A write fills in all but the data and returns
 * a pointer for the caller to fill. The tests build a 96-byte stream, read it back, then cut it
 * short and feed in wrong lengths.
 */
#include "libs/geometric/CStreamData.h"

#include "libs/utilities/CSerializer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// A length-prefixed name.
Bytes Name(const std::string& text)
{
    Bytes name(text.size() + 1);
    // The length is one byte, so a name can have at most 255 characters.
    name[0] = static_cast<unsigned char>(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        name[i + 1] = static_cast<unsigned char>(text[i]);
    return name;
}

// "Color" with 4 data bytes, then "Profile" with 64: 96 bytes in all.
Bytes TwoRecordStream()
{
    // Created without a size, since it first serves to work the size out: 4 + (1 + 6 + 4 + 4) + (1
    // + 8 + 4 + 64) = 96. SetSize must come before the writes, which are refused when they pass
    // the size.
    CStreamData stream;
    const int size = stream.GetHeaderSize() + stream.GetRecordSize(Name("Color").data(), 4) +
                     stream.GetRecordSize(Name("Profile").data(), 64);
    // The filler 0xEE makes a byte that no write reached stand out in the comparison with the
    // expected layout.
    Bytes buffer(static_cast<size_t>(size), 0xEE);
    stream.SetSize(size);
    stream.Rewind();
    unsigned char* color = stream.WriteRecord(1, Name("Color").data(), 4, buffer.data());
    // The fatal ASSERT macros need a function returning void, so this helper uses EXPECT.
    EXPECT_NE(color, nullptr);
    CSerializer(&color).WriteInt32(0x11223344);
    unsigned char* profile = stream.WriteRecord(2, Name("Profile").data(), 64, buffer.data());
    EXPECT_NE(profile, nullptr);
    for (int i = 0; i < 64; ++i)
        profile[i] = static_cast<unsigned char>(i);
    return buffer;
}

TEST(CStreamData, TwoRecordsAreLaidOutByteForByte)
{
    const Bytes buffer = TwoRecordStream();
    ASSERT_EQ(buffer.size(), 96u);
    // The head is 0x60 = 96, the end of the second record, and so counts its own four bytes.
    Bytes expected = {0,    0,    0,    0x60, 1, 5,   'C', 'o', 'l', 'o', 'r', 0,   0, 0, 4, 0x11,
                      0x22, 0x33, 0x44, 2,    7, 'P', 'r', 'o', 'f', 'i', 'l', 'e', 0, 0, 0, 64};
    for (int i = 0; i < 64; ++i)
        expected.push_back(static_cast<unsigned char>(i));
    EXPECT_EQ(buffer, expected);
}

TEST(CStreamData, HeadFollowsEveryRecordAndARecordThatDoesNotFitWritesNothing)
{
    Bytes buffer(30, 0);
    CStreamData stream(30);
    // Takes 1 + 2 + 4 + 3 = 10 bytes from position 4, which puts 14 into the head.
    ASSERT_NE(stream.WriteRecord(0, Name("A").data(), 3, buffer.data()), nullptr);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), (Bytes{0, 0, 0, 14}));
    // The whole buffer is compared, so neither the head nor the free space may change when a
    // record is refused.
    const Bytes before = buffer;
    // 14 + 1 + 10 + 6 = 31 > 30; one byte less fits exactly.
    EXPECT_EQ(stream.WriteRecord(0, Name("B").data(), 10, buffer.data()), nullptr);
    EXPECT_EQ(buffer, before);
    EXPECT_EQ(stream.GetPosition(), 14);
    EXPECT_EQ(stream.WriteRecord(0, Name("B").data(), -1, buffer.data()), nullptr);
    // 14 + 1 + 2 + 4 + 9 = 30, exactly the size, so the stream ends full.
    ASSERT_NE(stream.WriteRecord(0, Name("B").data(), 9, buffer.data()), nullptr);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), (Bytes{0, 0, 0, 30}));
    EXPECT_TRUE(stream.IsAtEnd());
}

TEST(CStreamData, ReadsBackFindsByExactNameAndSkips)
{
    Bytes buffer = TwoRecordStream();
    CStreamData stream(96);
    char type = 0;
    // Room for the length byte and the longest possible name of 255 characters.
    unsigned char name[256] = {};
    int length = 0;
    unsigned char* data = stream.ReadRecord(type, name, length, buffer.data());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(Bytes(name, name + 6), Name("Color"));
    EXPECT_EQ(length, 4);
    // 4 for the head, 1 for the type, 6 for the name and 4 for the length put the data at 15; its
    // four bytes end at 19.
    EXPECT_EQ(data, buffer.data() + 15);
    EXPECT_EQ(stream.GetPosition(), 19);

    // With 1 the search starts at the first record, with 0 at the present position. A hit leaves
    // the position at the start of the record, which for "Profile" is 19.
    EXPECT_TRUE(stream.FindRecord(Name("Profile").data(), 1, buffer.data()));
    EXPECT_EQ(stream.GetPosition(), 19);
    // Names must match in case and in full length, and a miss leaves the position where it was.
    EXPECT_FALSE(stream.FindRecord(Name("profile").data(), 1, buffer.data()));
    EXPECT_EQ(stream.GetPosition(), 19);
    EXPECT_FALSE(stream.FindRecord(Name("Colo").data(), 1, buffer.data()));
    // From the position, not the start: the first record lies behind it.
    EXPECT_FALSE(stream.FindRecord(Name("Color").data(), 0, buffer.data()));
    EXPECT_TRUE(stream.FindRecord(Name("Color").data(), 1, buffer.data()));
    EXPECT_EQ(stream.GetPosition(), 4);

    stream.SeekToEnd();
    // Counted from the first record there are just two to skip, so three fail. Skipping none
    // succeeds even at the end.
    EXPECT_FALSE(stream.SkipRecords(3, 1, buffer.data()));
    EXPECT_EQ(stream.GetPosition(), 96);
    EXPECT_TRUE(stream.SkipRecords(0, 0, buffer.data()));
    EXPECT_TRUE(stream.SkipRecords(2, 1, buffer.data()));
    EXPECT_EQ(stream.GetPosition(), 96);
    EXPECT_EQ(CountStreamRecords(96, buffer.data()), 2);
}

TEST(CStreamData, LongNameReadsBackWhole)
{
    const std::string longName(200, 'n');
    // 4 for the head, 200 for the letters, 6 for the type, name length and data length, and 2 for
    // the data.
    Bytes buffer(4 + 200 + 6 + 2, 0);
    CStreamData stream(static_cast<int>(buffer.size()));
    unsigned char* data = stream.WriteRecord(9, Name(longName).data(), 2, buffer.data());
    ASSERT_NE(data, nullptr);
    data[0] = 'x';
    data[1] = 'y';
    stream.Rewind();
    char type = 0;
    unsigned char name[256] = {};
    int length = 0;
    ASSERT_NE(stream.ReadRecord(type, name, length, buffer.data()), nullptr);
    // 200 lies above 127, so the name length must be treated as unsigned or it would turn
    // negative.
    EXPECT_EQ(name[0], 200);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), 200), longName);
    EXPECT_EQ(length, 2);
}

TEST(CStreamData, SeekReserveAndAppendStayInsideTheStream)
{
    Bytes buffer(20, 0);
    CStreamData stream(20);
    // Mode 1 counts from the first record, so 16 leads to 4 + 16 = 20, the end, and 17 is refused.
    // Mode 2 counts from the present position, and mode 0 succeeds without moving.
    EXPECT_TRUE(stream.Seek(16, 1, buffer.data()));
    EXPECT_EQ(stream.GetPosition(), 20);
    EXPECT_FALSE(stream.Seek(17, 1, buffer.data()));
    EXPECT_FALSE(stream.Seek(1, 2, buffer.data()));
    EXPECT_TRUE(stream.Seek(-16, 2, buffer.data()));
    EXPECT_FALSE(stream.Seek(-1, 2, buffer.data())) << "before the first record";
    EXPECT_EQ(stream.GetPosition(), 4);
    EXPECT_TRUE(stream.Seek(99, 0, buffer.data()));
    EXPECT_EQ(stream.GetPosition(), 4);

    // From position 4 there are 16 bytes left, one too few for this request.
    EXPECT_EQ(stream.Reserve(17, buffer.data()), nullptr);
    EXPECT_EQ(stream.Reserve(-1, buffer.data()), nullptr);
    EXPECT_EQ(stream.GetPosition(), 4);
    // Moves the position to 10 without recording it in the head. AppendBlock then starts at 10 and
    // also sets the head to the new end, 20.
    EXPECT_EQ(stream.Reserve(6, buffer.data()), buffer.data() + 4);
    EXPECT_EQ(buffer[3], 0) << "Reserve leaves the head alone";
    EXPECT_EQ(stream.AppendBlock(10, buffer.data()), buffer.data() + 10);
    EXPECT_EQ(buffer[3], 20);
    EXPECT_EQ(stream.AppendBlock(1, buffer.data()), nullptr);
}

// Broken streams: every truncation of the two-record stream and records whose
// lengths point past the end. Nothing is read outside the given size (the
// buffers are exactly that long, so AddressSanitizer would see it).
TEST(CStreamData, BrokenStreamsAreRefusedWithoutReadingPastTheEnd)
{
    const Bytes good = TwoRecordStream();
    for (int size = 0; size <= 96; ++size) {
        SCOPED_TRACE("size " + std::to_string(size));
        Bytes cut(good.begin(), good.begin() + size);
        // The head still says 96 in every cut of four bytes or more, so the count must go by the
        // given size. "Color" ends at 19 and "Profile" at 96, which are the two steps.
        const int expected = size >= 96 ? 2 : size >= 19 ? 1 : 0;
        EXPECT_EQ(CountStreamRecords(size, cut.data()), expected);
        CStreamData stream(size);
        EXPECT_EQ(stream.FindRecord(Name("Profile").data(), 1, cut.data()), size == 96);
        EXPECT_EQ(stream.SkipRecords(2, 1, cut.data()), size == 96);
    }

    struct Row
    {
        const char* what;
        Bytes bytes;
    };
    // The length FF FF FF FF is -1 when signed and could wrap a 32-bit sum when unsigned, so it
    // must be compared with the bytes left before it is added to a position.
    const Row rows[] = {
        {"data length past the end", {0, 0, 0, 12, 0, 1, 'a', 0, 0, 0, 3, 'x'}},
        {"data length near 4 GiB", {0, 0, 0, 12, 0, 1, 'a', 0xFF, 0xFF, 0xFF, 0xFF, 'x'}},
        {"name length past the end", {0, 0, 0, 8, 0, 200, 'a', 'b'}},
        {"lone type byte", {0, 0, 0, 5, 7}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Bytes bytes = row.bytes;
        const int size = static_cast<int>(bytes.size());
        CStreamData stream(size);
        char type = 0;
        unsigned char name[256] = {};
        // A value that no record could yield; it must still be there, since a refused read leaves
        // both the length and the position unchanged.
        int length = -5;
        EXPECT_EQ(stream.ReadRecord(type, name, length, bytes.data()), nullptr);
        EXPECT_EQ(stream.GetPosition(), 4);
        EXPECT_EQ(length, -5);
        EXPECT_FALSE(stream.SkipRecords(1, 1, bytes.data()));
        EXPECT_FALSE(stream.FindRecord(Name("a").data(), 1, bytes.data()));
        EXPECT_EQ(CountStreamRecords(size, bytes.data()), 0);
    }
}

} // namespace
