/*
 * Drives NSerializer over byte vectors and checks the values, the bytes and the position left
 * behind. The serializer receives the address of the test's own cursor and moves that cursor, so
 * comparing it with the buffer shows how many bytes a chain of calls used. Built with an end
 * pointer as well, it throws an NException instead of passing the end.
 */
#include "framework/extensions/records/NSerializer.h"

#include "libs/utilities/NException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

TEST(NSerializer, ReadsEveryWidthBigEndianFromFixedBytes)
{
    // The 28 bytes are laid out as 1+1+2+2+4+4+4+8+2. 0xFFFE must come out as -2 through the
    // signed short, while 0x8001 stays positive through the unsigned one.
    Bytes bytes = {0xFE, 0x81, 0xFF, 0xFE, 0x80, 0x01, 0xFF, 0xFF, 0xFF, 0xFD, 0x80, 0x00, 0x00, 0x02,
                   0x3F, 0xC0, 0x00, 0x00, 0xC0, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18, 'a',  'b'};
    unsigned char* cursor = bytes.data();
    NSerializer s(&cursor);
    char i8 = 0;
    unsigned char u8 = 0;
    short i16 = 0;
    unsigned short u16 = 0;
    int i32 = 0;
    unsigned int u32 = 0;
    float f = 0;
    double d = 0;
    char text[2] = {};
    s.ReadInt8(i8).ReadUInt8(u8).ReadInt16(i16).ReadUInt16(u16).ReadInt32(i32).ReadUInt32(u32).ReadFloat(f);
    s.ReadDouble(d).ReadBytes(text, 2);
    // The cast keeps this comparison right whether plain char is signed or unsigned on the
    // platform.
    EXPECT_EQ(i8, static_cast<char>(-2));
    EXPECT_EQ(u8, 0x81);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u16, 0x8001);
    EXPECT_EQ(i32, -3);
    EXPECT_EQ(u32, 0x80000002u);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -3.141592653589793);
    EXPECT_EQ(std::memcmp(text, "ab", 2), 0);
    EXPECT_EQ(cursor, bytes.data() + bytes.size());
}

TEST(NSerializer, WritesWhatItReadsBackAndFloatsKeepTheirBitPatterns)
{
    // A signalling NaN and a negative zero survive only when converted through their bits.
    float nan;
    const uint32_t nanBits = 0x7FA00001;
    std::memcpy(&nan, &nanBits, 4);
    // Room for float, double, int, short, char and three raw bytes, 22 in all, so the cursor must
    // end exactly at the buffer's end.
    Bytes buffer(4 + 8 + 4 + 2 + 1 + 3);
    unsigned char* cursor = buffer.data();
    NSerializer out(&cursor);
    out.WriteFloat(nan).WriteDouble(-0.0).WriteInt32(-123456).WriteUInt16(0xBEEF).WriteInt8('z').WriteBytes(
        "xyz", 3);
    EXPECT_EQ(cursor, buffer.data() + buffer.size());
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), (Bytes{0x7F, 0xA0, 0x00, 0x01}));
    // Negative zero has just its sign bit set, so the double's first byte, at offset 4, is 0x80.
    EXPECT_EQ(buffer[4], 0x80);

    // Writing left the cursor at the end; it has to go back before the same bytes can be read.
    cursor = buffer.data();
    NSerializer in(&cursor, buffer.data() + buffer.size());
    float f = 0;
    double d = 1;
    int i = 0;
    unsigned short u = 0;
    in.ReadFloat(f).ReadDouble(d);
    // A NaN compares unequal even to itself, so the bits are compared instead.
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    EXPECT_EQ(bits, nanBits);
    EXPECT_TRUE(std::signbit(d));
    in.ReadInt32(i).ReadUInt16(u);
    EXPECT_EQ(i, -123456);
    EXPECT_EQ(u, 0xBEEF);
    // The four reads used 18 bytes, so Skip goes to 19 and Rewind returns to the 'z' at 18.
    in.Skip(1).Rewind(1);
    char c = 0;
    in.ReadInt8(c);
    EXPECT_EQ(c, 'z');
}

TEST(NSerializer, TheBoundedFormRefusesToPassTheEndAndKeepsTheCursor)
{
    Bytes bytes = {1, 2, 3};
    unsigned char* cursor = bytes.data();
    NSerializer s(&cursor, bytes.data() + bytes.size());
    unsigned short u = 0;
    s.ReadUInt16(u);
    EXPECT_EQ(u, 0x0102);
    int i = 0;
    try {
        s.ReadInt32(i);
        FAIL() << "read past the end";
    } catch (const NException& e) {
        EXPECT_EQ(e.GetCode(), -39);
    }
    // Two of three bytes are used and the int needs four; the refused read must not move the
    // cursor.
    EXPECT_EQ(cursor, bytes.data() + 2);
    EXPECT_THROW(s.Skip(2), NException);
    EXPECT_THROW(s.WriteUInt16(1), NException);
    EXPECT_THROW(s.ReadBytes(&i, -1), NException);
    // Reading the last byte shows that the refused skip, write and negative count left the cursor
    // alone too.
    unsigned char last = 0;
    s.ReadUInt8(last);
    EXPECT_EQ(last, 3);
}

TEST(NSerializer, HasItsClassRecord)
{
    unsigned char* cursor = nullptr;
    NSerializer s(&cursor);
    EXPECT_EQ(s.GetClassInfo(), NSerializer::GetThisClass());
    EXPECT_TRUE(s.IsKindOf(NBaseObject::GetThisClass()));
}

} // namespace
