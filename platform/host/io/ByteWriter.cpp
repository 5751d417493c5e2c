/*
 * Appends values high byte first, and fills in section lengths once their content is known.
 * BeginLength reserves a zeroed field and EndLength patches it, so calls come in pairs with the
 * same width.
 */
#include "platform/host/io/ByteWriter.h"

#include <cstring>
#include <stdexcept>

namespace tvrk::host {

void ByteWriter::U16(uint16_t v)
{
    buf_.push_back(uint8_t(v >> 8));
    buf_.push_back(uint8_t(v));
}

void ByteWriter::U32(uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        buf_.push_back(uint8_t(v >> s));
}

void ByteWriter::U64(uint64_t v)
{
    U32(uint32_t(v >> 32));
    U32(uint32_t(v));
}

void ByteWriter::F32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
}

void ByteWriter::Raw(const void* p, size_t n)
{
    const auto* b = static_cast<const uint8_t*>(p);
    buf_.insert(buf_.end(), b, b + n);
}

void ByteWriter::PadFrom(size_t from, size_t unit)
{
    // Alignment counts from the given position, not the buffer's start: from 10, size 17 and unit
    // 4 add one zero.
    while ((buf_.size() - from) % unit != 0)
        buf_.push_back(0);
}

size_t ByteWriter::BeginLength(bool wide)
{
    const size_t pos = buf_.size();
    Zeros(wide ? 8 : 4);
    return pos;
}

void ByteWriter::EndLength(size_t pos, bool wide, size_t unit)
{
    const size_t start = pos + (wide ? 8 : 4);
    PadFrom(start, unit);
    // Padding is counted, the field itself isn't: three bytes with unit 2 store 4.
    const uint64_t len = buf_.size() - start;
    if (!wide && len > 0xFFFFFFFFull)
        throw std::length_error("section longer than 4 GB: save as a large document");
    // Taken after padding, which may reallocate the buffer.
    uint8_t* p = buf_.data() + pos;
    const int bytes = wide ? 8 : 4;
    for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(len >> (8 * (bytes - 1 - i)));
}

} // namespace tvrk::host
