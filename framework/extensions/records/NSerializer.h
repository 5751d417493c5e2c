#pragma once
// Big-endian reader and writer over a byte cursor the caller owns, in the base-object
// family. Every operation works at *cursor, advances it by the value's size and
// returns the serializer, so calls chain. The byte work is CSerializer's.
//
// The unbounded form checks nothing: the caller sizes the buffer (the writers). The
// bounded form knows where the bytes end: an operation that would pass the end throws
// NException with code -39 and leaves the cursor where it was (the readers of
// outside bytes).

#include "libs/utilities/CSerializer.h"
#include "libs/utilities/NBaseObject.h"

class NSerializer : public NBaseObject
{
public:
    static constexpr int32_t kEndOfData = -39;

    explicit NSerializer(unsigned char** cursor);
    NSerializer(unsigned char** cursor, const unsigned char* end);
    NSerializer(const NSerializer&) = delete;
    NSerializer& operator=(const NSerializer&) = delete;
    ~NSerializer() override;

    N_DECLARE_CLASSINFO(NSerializer)

    NSerializer& ReadInt8(char& value);
    NSerializer& ReadUInt8(unsigned char& value);
    NSerializer& ReadInt16(short& value);
    NSerializer& ReadUInt16(unsigned short& value);
    NSerializer& ReadInt32(int& value);
    NSerializer& ReadUInt32(unsigned int& value);
    NSerializer& ReadFloat(float& value);
    NSerializer& ReadDouble(double& value);
    NSerializer& ReadBytes(void* target, int n);

    NSerializer& WriteInt8(char value);
    NSerializer& WriteUInt8(unsigned char value);
    NSerializer& WriteInt16(short value);
    NSerializer& WriteUInt16(unsigned short value);
    NSerializer& WriteInt32(int value);
    NSerializer& WriteUInt32(unsigned int value);
    NSerializer& WriteFloat(float value);
    NSerializer& WriteDouble(double value);
    NSerializer& WriteBytes(const void* source, int n);

    NSerializer& Skip(int n);
    // Steps the cursor back by n bytes.
    NSerializer& Rewind(int n);

private:
    // Throws when n bytes from the cursor pass the end of a bounded serializer.
    void Require(int n) const;

    unsigned char** m_cursor;
    const unsigned char* m_end; // null: unbounded
    CSerializer m_bytes;
};
