/*
 * Steps one cursor through a block of memory and keeps the count of bytes left beside it. The
 * serializer holds the cursor's address, so its writes, reads and skips move m_cursor itself,
 * while the methods here lower m_remaining by hand. Code that moves the cursor past a record must
 * therefore take the record's size off the count. Reads go through ReadHeader first, and a refused
 * one ends in Fail.
 */
#include "libs/geometric/CDummyStreamBuffer.h"

#include "libs/geometric/CDummyBuffer.h"
#include "libs/utilities/CSerializer.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
constexpr int32_t kHeader = 8;
} // namespace

CDummyStreamBuffer::CDummyStreamBuffer(CDummyBuffer& buffer)
    : m_buffer(buffer), m_cursor(buffer.GetData()),
      m_remaining(buffer.GetData() ? static_cast<int32_t>(std::min<uint32_t>(
                                         buffer.GetSize(), std::numeric_limits<int32_t>::max()))
                                   : 0),
      m_serializer(std::make_unique<CSerializer>(&m_cursor))
{
}

CDummyStreamBuffer::~CDummyStreamBuffer() = default;

int32_t CDummyStreamBuffer::WriteRecord(const void* data, int32_t n, uint32_t tag)
{
    // The sum is formed in 64 bits because n + 8 would overflow for an n near the int32 maximum.
    if (n < 0 || int64_t{n} + kHeader > m_remaining)
        return psapi::kPSMemFullErr;
    m_serializer->WriteUInt32(tag).WriteInt32(n).WriteBytes(data, n);
    m_remaining -= n + kHeader;
    return 0;
}

int32_t CDummyStreamBuffer::WriteValueRecord(int32_t value, int32_t n, uint32_t tag)
{
    // The value takes 4 bytes whatever n says; counting fewer would let the
    // cursor run ahead of Remaining.
    const int64_t used = kHeader + std::max<int64_t>(n, 4);
    if (n < 0 || used > m_remaining)
        return psapi::kPSMemFullErr;
    m_serializer->WriteUInt32(tag).WriteInt32(n).WriteInt32(value);
    m_remaining -= static_cast<int32_t>(used);
    return 0;
}

unsigned char* CDummyStreamBuffer::ReserveRecord(int32_t n, uint32_t tag)
{
    if (n < 0 || int64_t{n} + kHeader > m_remaining)
        return nullptr;
    m_serializer->WriteUInt32(tag).WriteInt32(n);
    unsigned char* data = m_cursor;
    m_serializer->Skip(n);
    m_remaining -= n + kHeader;
    return data;
}

void CDummyStreamBuffer::Fail()
{
    // With nothing remaining, later reads and writes are refused too, since a record needs at
    // least its 8 header bytes.
    m_remaining = 0;
}

bool CDummyStreamBuffer::ReadHeader(int32_t* n, uint32_t* tag)
{
    const int32_t r = m_remaining;
    // With 4 to 7 bytes left the tag is still delivered, but n stays unset and the result is
    // false.
    if (r >= 4)
        m_serializer->ReadUInt32(*tag);
    if (r < kHeader)
        return false;
    m_serializer->ReadInt32(*n);
    return *n >= 0 && int64_t{r} - *n - kHeader >= 0;
}

int32_t CDummyStreamBuffer::ReadRecord(void* destination, int32_t capacity, int32_t* n, uint32_t* tag)
{
    // The order matters: *n is compared only after ReadHeader has filled it.
    if (!ReadHeader(n, tag) || *n > capacity) {
        Fail();
        return psapi::kPSMemFullErr;
    }
    m_serializer->ReadBytes(destination, *n);
    m_remaining -= *n + kHeader;
    return 0;
}

int32_t CDummyStreamBuffer::ReadValueRecord(int32_t* destination, int32_t* n, uint32_t* tag)
{
    if (m_remaining < kHeader + 4 || !ReadHeader(n, tag) || *n < 4) {
        Fail();
        return psapi::kPSMemFullErr;
    }
    // A value record with more data than its value: the cursor moves past all of it.
    m_serializer->ReadInt32(*destination).Skip(*n - 4);
    m_remaining -= *n + kHeader;
    return 0;
}

unsigned char* CDummyStreamBuffer::NextRecord(int32_t* n, uint32_t* tag)
{
    if (!ReadHeader(n, tag)) {
        Fail();
        return nullptr;
    }
    unsigned char* data = m_cursor;
    m_serializer->Skip(*n);
    m_remaining -= *n + kHeader;
    return data;
}
