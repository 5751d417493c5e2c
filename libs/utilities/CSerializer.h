#pragma once

#include <cstdint>

// Big-endian reader and writer at a byte cursor owned by the caller: every
// operation works at *cursor and advances it (Back moves it back). Integers are
// two's complement, float and double their IEEE 754 bit patterns, most
// significant byte first. No bounds checks (the caller sizes the buffer); owns
// nothing. Calls chain: s.WriteInt32(a).WriteDouble(b).
class CSerializer
{
public:
    explicit CSerializer(unsigned char** cursor) : m_cursor(cursor) {}
    CSerializer(const CSerializer&) = delete;
    CSerializer& operator=(const CSerializer&) = delete;
    virtual ~CSerializer();

    virtual CSerializer& WriteDouble(double value);
    virtual CSerializer& WriteFloat(float value);
    virtual CSerializer& WriteUInt32(unsigned int value);
    virtual CSerializer& WriteInt32(int value);
    virtual CSerializer& WriteUInt16(unsigned short value);
    virtual CSerializer& WriteInt16(short value);
    virtual CSerializer& WriteUInt8(unsigned char value);
    virtual CSerializer& WriteInt8(char value);
    virtual CSerializer& WriteBytes(const void* source, int n);
    virtual CSerializer& ReadDouble(double& value);
    virtual CSerializer& ReadFloat(float& value);
    virtual CSerializer& ReadUInt32(unsigned int& value);
    virtual CSerializer& ReadInt32(int& value);
    virtual CSerializer& ReadUInt16(unsigned short& value);
    virtual CSerializer& ReadInt16(short& value);
    virtual CSerializer& ReadUInt8(unsigned char& value);
    virtual CSerializer& ReadInt8(char& value);
    virtual CSerializer& ReadBytes(void* target, int n);
    virtual CSerializer& Skip(int n);
    virtual CSerializer& Back(int n);

private:
    void PutBits(uint64_t bits, int bytes);
    uint64_t TakeBits(int bytes);

    unsigned char** m_cursor;
};
