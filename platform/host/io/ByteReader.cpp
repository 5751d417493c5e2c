/*
 * Walks a byte range with one cursor, pos_, that moves only after Need has confirmed the bytes
 * exist. Larger reads are built from the small ones, and Sub hands part of the range to a child
 * reader that shares the bytes but has its own cursor. Nothing is copied, so the underlying data
 * must outlive the readers.
 */
#include "platform/host/io/ByteReader.h"

#include "platform/host/io/FileFormatError.h"

#include <cstring>

namespace tvrk::host {

ByteReader::ByteReader(const uint8_t* data, size_t size, uint64_t fileOffset, std::string format,
                       std::string section)
    : data_(data), size_(size), base_(fileOffset), format_(std::move(format)), section_(std::move(section))
{
}

void ByteReader::Fail(const std::string& detail) const
{
    throw FileFormatError(format_, section_, int64_t(Offset()), detail);
}

void ByteReader::FailAt(uint64_t offset, const std::string& detail) const
{
    throw FileFormatError(format_, section_, int64_t(offset), detail);
}

void ByteReader::Need(uint64_t n) const
{
    // Comparing with what remains, instead of adding n to the position, can't overflow for a huge
    // length field.
    if (n > Remaining())
        Fail("truncated: needs " + std::to_string(n) + " bytes, " + std::to_string(Remaining()) + " remain");
}

uint8_t ByteReader::U8()
{
    Need(1);
    return data_[pos_++];
}

uint16_t ByteReader::U16()
{
    Need(2);
    const uint8_t* p = data_ + pos_;
    pos_ += 2;
    return uint16_t((p[0] << 8) | p[1]);
}

uint32_t ByteReader::U32()
{
    Need(4);
    const uint8_t* p = data_ + pos_;
    pos_ += 4;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint64_t ByteReader::U64()
{
    // The high half is read in its own statement because the operands of | have no fixed
    // evaluation order.
    const uint64_t hi = U32();
    return (hi << 32) | U32();
}

float ByteReader::F32()
{
    const uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

const uint8_t* ByteReader::Take(uint64_t n)
{
    Need(n);
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
}

ByteReader ByteReader::Sub(uint64_t n, const std::string& section)
{
    Need(n);
    // The child starts at the absolute offset: Sub(20) at offset 100 gives a child based at 100
    // and leaves this reader at 120.
    ByteReader sub(data_ + pos_, size_t(n), Offset(), format_, section);
    pos_ += n;
    return sub;
}

bool ByteReader::Peek4(const char* tag) const
{
    // Fewer than four bytes left answers false instead of throwing.
    return Remaining() >= 4 && std::memcmp(data_ + pos_, tag, 4) == 0;
}

} // namespace tvrk::host
