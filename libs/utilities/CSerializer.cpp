/*
 * Converts scalars to and from big-endian bytes at the caller's cursor. The typed methods turn a
 * value into its unsigned bit pattern and leave the byte work and the cursor to PutBits and
 * TakeBits; the unsigned integer methods go through their signed counterparts. Reads must repeat
 * the order and widths of the writes, since the bytes carry no type marks.
 */
#include "libs/utilities/CSerializer.h"

#include <bit>
#include <cstring>

// The byte counts below are written as literals, so a platform with other type sizes must fail to
// compile.
static_assert(sizeof(int) == 4 && sizeof(short) == 2 && sizeof(float) == 4 && sizeof(double) == 8);

CSerializer::~CSerializer() = default;

// Fills the bytes from last to first, taking the low eight bits each time, so the most significant
// byte ends up in front. For 0x01020304 in 4 bytes, 04 goes to p[3], then 03 and 02, and 01 to
// p[0]. The cursor moves once, after the loop.
void CSerializer::PutBits(uint64_t bits, int bytes)
{
    unsigned char* p = *m_cursor;
    for (int i = bytes - 1; i >= 0; --i) {
        p[i] = static_cast<unsigned char>(bits);
        bits >>= 8;
    }
    *m_cursor = p + bytes;
}

// Each step shifts the bits so far up by eight and puts the next byte below them: bytes 01 02 give
// 0x01, then 0x0102. With fewer than 8 bytes the upper bits stay zero.
uint64_t CSerializer::TakeBits(int bytes)
{
    const unsigned char* p = *m_cursor;
    uint64_t bits = 0;
    for (int i = 0; i < bytes; ++i)
        bits = (bits << 8) | p[i];
    *m_cursor += bytes;
    return bits;
}

CSerializer& CSerializer::WriteDouble(double value)
{
    // bit_cast keeps the exact bit pattern, where a numeric conversion would lose the fraction.
    PutBits(std::bit_cast<uint64_t>(value), 8);
    return *this;
}

CSerializer& CSerializer::WriteFloat(float value)
{
    PutBits(std::bit_cast<uint32_t>(value), 4);
    return *this;
}

CSerializer& CSerializer::WriteUInt32(unsigned int value)
{
    // The conversion keeps the bits: 0xFFFFFFFF passes as -1 and is written as FF FF FF FF. The
    // call is virtual, so a subclass that overrides WriteInt32 changes this method too.
    return WriteInt32(static_cast<int>(value));
}

CSerializer& CSerializer::WriteInt32(int value)
{
    PutBits(static_cast<uint32_t>(value), 4);
    return *this;
}

CSerializer& CSerializer::WriteUInt16(unsigned short value)
{
    return WriteInt16(static_cast<short>(value));
}

CSerializer& CSerializer::WriteInt16(short value)
{
    PutBits(static_cast<uint16_t>(value), 2);
    return *this;
}

CSerializer& CSerializer::WriteUInt8(unsigned char value)
{
    return WriteInt8(static_cast<char>(value));
}

CSerializer& CSerializer::WriteInt8(char value)
{
    PutBits(static_cast<unsigned char>(value), 1);
    return *this;
}

CSerializer& CSerializer::WriteBytes(const void* source, int n)
{
    // With a count of 0 nothing is copied and source is not touched.
    if (n > 0)
        std::memcpy(*m_cursor, source, static_cast<size_t>(n));
    *m_cursor += n;
    return *this;
}

CSerializer& CSerializer::ReadDouble(double& value)
{
    value = std::bit_cast<double>(TakeBits(8));
    return *this;
}

CSerializer& CSerializer::ReadFloat(float& value)
{
    value = std::bit_cast<float>(static_cast<uint32_t>(TakeBits(4)));
    return *this;
}

CSerializer& CSerializer::ReadUInt32(unsigned int& value)
{
    int signedValue = 0;
    ReadInt32(signedValue);
    value = static_cast<unsigned int>(signedValue);
    return *this;
}

CSerializer& CSerializer::ReadInt32(int& value)
{
    // Cutting to 32 unsigned bits before the signed conversion brings the sign back: FF FF FF FE
    // reads as 4294967294 and becomes -2.
    value = static_cast<int>(static_cast<uint32_t>(TakeBits(4)));
    return *this;
}

CSerializer& CSerializer::ReadUInt16(unsigned short& value)
{
    short signedValue = 0;
    ReadInt16(signedValue);
    value = static_cast<unsigned short>(signedValue);
    return *this;
}

CSerializer& CSerializer::ReadInt16(short& value)
{
    value = static_cast<short>(static_cast<uint16_t>(TakeBits(2)));
    return *this;
}

CSerializer& CSerializer::ReadUInt8(unsigned char& value)
{
    char signedValue = 0;
    ReadInt8(signedValue);
    value = static_cast<unsigned char>(signedValue);
    return *this;
}

CSerializer& CSerializer::ReadInt8(char& value)
{
    value = static_cast<char>(static_cast<unsigned char>(TakeBits(1)));
    return *this;
}

CSerializer& CSerializer::ReadBytes(void* target, int n)
{
    if (n > 0)
        std::memcpy(target, *m_cursor, static_cast<size_t>(n));
    *m_cursor += n;
    return *this;
}

CSerializer& CSerializer::Skip(int n)
{
    *m_cursor += n;
    return *this;
}

CSerializer& CSerializer::Back(int n)
{
    *m_cursor -= n;
    return *this;
}
