#pragma once

#include <cstdint>

// Big-endian reader and writer at a byte cursor owned by the caller: every
// operation works at *cursor and advances it. No bounds checks (the caller
// sizes the buffer); owns nothing. Calls chain: s.WriteInt32(a).WriteInt32(b).
class CSerializer
{
public:
    explicit CSerializer(unsigned char** cursor) : m_cursor(cursor) {}
    CSerializer(const CSerializer&) = delete;
    CSerializer& operator=(const CSerializer&) = delete;
    virtual ~CSerializer();

    virtual CSerializer& WriteInt32(int value);
    virtual CSerializer& WriteBytes(const void* source, int n);
    virtual CSerializer& ReadInt32(int& value);
    virtual CSerializer& ReadBytes(void* target, int n);

private:
    unsigned char** m_cursor;
};
