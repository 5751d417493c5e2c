#pragma once
// Tagged records over a CDummyBuffer, read and written at a cursor that starts
// at the buffer's first byte. A record, all integers big-endian:
//
//   tag (4, usually a four-character code), data length n (4), data (n bytes)
//
// Remaining counts the bytes left behind the cursor. Every operation checks it
// first: a write that does not fit writes nothing and returns -108 (null for
// ReserveRecord); a read that fails sets Remaining to 0 and returns -108 (null
// for NextRecord), the header bytes it had read staying consumed.

#include <cstdint>
#include <memory>

class CDummyBuffer;
class CSerializer;

class CDummyStreamBuffer
{
public:
    // Over the buffer's bytes as they are now; the buffer is not owned and must
    // not be reserved again while the stream is in use.
    explicit CDummyStreamBuffer(CDummyBuffer& buffer);
    CDummyStreamBuffer(const CDummyStreamBuffer&) = delete;
    CDummyStreamBuffer& operator=(const CDummyStreamBuffer&) = delete;
    ~CDummyStreamBuffer();

    // tag, n, then the n bytes of data: n + 8 bytes.
    virtual int32_t WriteRecord(const void* data, int32_t n, uint32_t tag);
    // tag, n, then the value in 4 bytes (callers pass n = 4); the record takes
    // at least 12 bytes.
    virtual int32_t WriteValueRecord(int32_t value, int32_t n, uint32_t tag);
    // tag and n; returns the n data bytes for the caller to fill.
    virtual unsigned char* ReserveRecord(int32_t n, uint32_t tag);
    // Copies the next record's data into destination, which holds capacity bytes.
    virtual int32_t ReadRecord(void* destination, int32_t capacity, int32_t* n, uint32_t* tag);
    // The first 4 data bytes of the next record as a value; the record's data must hold them.
    virtual int32_t ReadValueRecord(int32_t* destination, int32_t* n, uint32_t* tag);
    // The next record's data in place.
    virtual unsigned char* NextRecord(int32_t* n, uint32_t* tag);

    int32_t GetRemaining() const { return m_remaining; }
    unsigned char* GetCursor() const { return m_cursor; }

private:
    // Reads tag and n as the Remaining on entry allows; true when the header was
    // read whole, n is not negative and the n data bytes remain.
    bool ReadHeader(int32_t* n, uint32_t* tag);
    void Fail();

    CDummyBuffer& m_buffer;
    unsigned char* m_cursor;
    int32_t m_remaining;
    std::unique_ptr<CSerializer> m_serializer;
};
