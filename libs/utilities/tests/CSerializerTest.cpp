/*
 * Checks that a serializer stores numbers with the most significant byte first and reads them
 * back, and that byte comparison returns signed differences. A table pairs each write with the
 * bytes it must leave and with a matching read, and one loop runs every row against a freshly
 * marked buffer. Writer and reader both move a pointer owned by the caller, so resetting that
 * pointer is what rewinds between the two halves. A separate test then moves the cursor in both
 * directions within one chain.
 */
#include "libs/utilities/CSerializer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Each width: what a write puts down, byte for byte, and that the matching read
// gives the value back and moves the cursor by the same count.
struct WidthCase
{
    std::string name;
    std::function<void(CSerializer&)> write;
    // Its size is also the distance the cursor must move. It has to stay below 16, since the loop
    // looks at the byte just after it in a 16-byte buffer.
    Bytes expected;
    // Judges only the value; the loop checks the cursor afterwards.
    std::function<bool(CSerializer&)> readsBack;
};

std::vector<WidthCase> WidthCases()
{
    return {
        {"Int32 1",
         [](CSerializer& s) { s.WriteInt32(1); },
         {0, 0, 0, 1},
         [](CSerializer& s) {
             // Starts different from the expected value, so a read that stores nothing fails the
             // row.
             int v = 0;
             s.ReadInt32(v);
             return v == 1;
         }},
        {"Int32 min",
         [](CSerializer& s) { s.WriteInt32(std::numeric_limits<int>::min()); },
         {0x80, 0, 0, 0},
         [](CSerializer& s) {
             int v = 0;
             s.ReadInt32(v);
             return v == std::numeric_limits<int>::min();
         }},
        {"UInt32 max",
         [](CSerializer& s) { s.WriteUInt32(0xFFFFFFFEu); },
         {0xFF, 0xFF, 0xFF, 0xFE},
         [](CSerializer& s) {
             unsigned v = 0;
             s.ReadUInt32(v);
             return v == 0xFFFFFFFEu;
         }},
        {"Int16 -2",
         [](CSerializer& s) { s.WriteInt16(-2); },
         {0xFF, 0xFE},
         [](CSerializer& s) {
             short v = 0;
             s.ReadInt16(v);
             return v == -2;
         }},
        {"UInt16 0xABCD",
         [](CSerializer& s) { s.WriteUInt16(0xABCD); },
         {0xAB, 0xCD},
         [](CSerializer& s) {
             unsigned short v = 0;
             s.ReadUInt16(v);
             return v == 0xABCD;
         }},
        {"Int8 -1",
         [](CSerializer& s) { s.WriteInt8(static_cast<char>(-1)); },
         {0xFF},
         [](CSerializer& s) {
             char v = 0;
             s.ReadInt8(v);
             // Plain char may be unsigned, in which case the stored value is 255 and a comparison
             // with a bare -1 would fail. The cast makes both sides agree on either kind of
             // platform.
             return v == static_cast<char>(-1);
         }},
        {"UInt8 0x80",
         [](CSerializer& s) { s.WriteUInt8(0x80); },
         {0x80},
         [](CSerializer& s) {
             unsigned char v = 0;
             s.ReadUInt8(v);
             return v == 0x80;
         }},
        {"Double 1.0",
         [](CSerializer& s) { s.WriteDouble(1.0); },
         {0x3F, 0xF0, 0, 0, 0, 0, 0, 0},
         [](CSerializer& s) {
             double v = 0;
             s.ReadDouble(v);
             return v == 1.0;
         }},
        {"Double -2.5",
         [](CSerializer& s) { s.WriteDouble(-2.5); },
         {0xC0, 0x04, 0, 0, 0, 0, 0, 0},
         [](CSerializer& s) {
             // -2.5 is -1.25 * 2^1: the sign bit with the biased exponent 1024 gives C00, and the
             // fraction 0.25 gives the 4, hence C0 04 and six zeros.
             double v = 0;
             s.ReadDouble(v);
             return v == -2.5;
         }},
        {"Float 1.0",
         [](CSerializer& s) { s.WriteFloat(1.0f); },
         {0x3F, 0x80, 0, 0},
         [](CSerializer& s) {
             float v = 0;
             s.ReadFloat(v);
             return v == 1.0f;
         }},
        {"Float NaN keeps its bits",
         [](CSerializer& s) { s.WriteFloat(std::bit_cast<float>(0x7FC00001u)); },
         {0x7F, 0xC0, 0, 1},
         [](CSerializer& s) {
             float v = 0;
             s.ReadFloat(v);
             // A NaN never compares equal, not even to itself, so the bits are compared. The set
             // low bit would be lost if a write or read replaced the value with a default NaN.
             return std::bit_cast<uint32_t>(v) == 0x7FC00001u;
         }},
        {"Bytes as they are",
         [](CSerializer& s) { s.WriteBytes("\x01\x02\x03", 3); },
         {1, 2, 3},
         [](CSerializer& s) {
             unsigned char v[3] = {};
             s.ReadBytes(v, 3);
             return v[0] == 1 && v[1] == 2 && v[2] == 3;
         }},
        {"Zero bytes",
         [](CSerializer& s) { s.WriteBytes(nullptr, 0); },
         {},
         [](CSerializer& s) {
             // A null pointer is allowed when the count is zero, and the cursor stays where it is.
             s.ReadBytes(nullptr, 0);
             return true;
         }},
    };
}

TEST(CSerializer, EveryWidthIsBigEndianAndReadsBack)
{
    for (const WidthCase& row : WidthCases()) {
        SCOPED_TRACE(row.name);
        unsigned char buffer[16];
        // Marks the unwritten bytes, so that a write one byte too long changes the marker checked
        // below.
        std::memset(buffer, 0xAA, sizeof buffer);
        unsigned char* cursor = buffer;
        CSerializer writer(&cursor);
        row.write(writer);
        // Stops the test on a wrong count, because the next line builds a range up to the cursor,
        // which could then lie outside the buffer.
        ASSERT_EQ(cursor - buffer, static_cast<std::ptrdiff_t>(row.expected.size()));
        EXPECT_EQ(Bytes(buffer, cursor), row.expected);
        EXPECT_EQ(buffer[row.expected.size()], 0xAA) << "wrote past its width";

        cursor = buffer;
        CSerializer reader(&cursor);
        EXPECT_TRUE(row.readsBack(reader));
        EXPECT_EQ(cursor - buffer, static_cast<std::ptrdiff_t>(row.expected.size()));
    }
}

TEST(CSerializer, ChainsSkipsAndStepsBack)
{
    unsigned char buffer[12] = {};
    unsigned char* cursor = buffer;
    CSerializer s(&cursor);
    // The offset goes 0, 2, 5, 6, 0, 1. Skip writes nothing, so bytes 2 to 4 keep their zeros;
    // Back returns to the start, where the 7 replaces the 1 written first.
    s.WriteInt16(0x0102).Skip(3).WriteInt8(9).Back(6).WriteUInt8(7);
    EXPECT_EQ(cursor, buffer + 1);
    const Bytes expected = {7, 2, 0, 0, 0, 9};
    EXPECT_EQ(Bytes(buffer, buffer + 6), expected);
}

} // namespace

#include "libs/utilities/BytesEqual.h"

TEST(CompareBytes, DifferencesAndLengths)
{
    const unsigned char a[] = {1, 2, 200, 4, 5};
    const unsigned char b[] = {1, 2, 3, 4, 5};
    // The first difference is at index 2: 200 - 3 = 197. Read as signed bytes, 200 would be -56
    // and the result -59.
    EXPECT_EQ(CompareBytes(a, b, 5), 197) << "bytes as unsigned values";
    EXPECT_EQ(CompareBytes(b, a, 5), -197);
    EXPECT_EQ(CompareBytes(a, b, 2), 0);
    EXPECT_EQ(CompareBytes(a, b, 0), 0);
    // The three shared bytes are equal, so the lengths decide: 3 - 5 = -2.
    EXPECT_EQ(CompareBytesLength(b, b, 3, 5), -2);
    EXPECT_EQ(CompareBytesLength(b, b, 5, 3), 2);
    // A difference within the shared bytes wins over the lengths: the result is 197, not 5 - 3 =
    // 2.
    EXPECT_EQ(CompareBytesLength(a, b, 5, 3), 197);
}
