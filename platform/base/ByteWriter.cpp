/*
 * Numbers are appended by growing the buffer and then filling the new bytes through Patch, which
 * also fills the length fields later. BeginLength hands out an index, not a pointer, so it stays
 * good when the buffer reallocates, and sections can nest.
 */
#include "platform/base/ByteWriter.h"

#include <cstring>
#include <stdexcept>

namespace tvrk::base {

void ByteWriter::Number(uint64_t v, int bytes)
{
    const size_t at = m_buf.size();
    m_buf.resize(at + size_t(bytes));
    Patch(at, v, bytes);
}

void ByteWriter::Patch(size_t pos, uint64_t v, int bytes)
{
    uint8_t* p = m_buf.data() + pos;
    for (int i = 0; i < bytes; ++i) {
        // For 0x1234 in 2 bytes, big-endian shifts by 8 then 0 (12 34), little-endian by 0 then 8
        // (34 12).
        const int shift = m_order == ByteOrder::Big ? 8 * (bytes - 1 - i) : 8 * i;
        p[i] = uint8_t(v >> shift);
    }
}

void ByteWriter::F32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
}

void ByteWriter::F64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    U64(bits);
}

void ByteWriter::Utf16(const std::u16string& s)
{
    for (char16_t c : s)
        U16(uint16_t(c));
}

void ByteWriter::Raw(const void* p, size_t n)
{
    const auto* b = static_cast<const uint8_t*>(p);
    m_buf.insert(m_buf.end(), b, b + n);
}

void ByteWriter::PadFrom(size_t from, size_t unit)
{
    while ((m_buf.size() - from) % unit != 0)
        m_buf.push_back(0);
}

size_t ByteWriter::BeginLength(bool wide)
{
    const size_t pos = m_buf.size();
    Zeros(wide ? 8 : 4);
    return pos;
}

// wide must match the BeginLength call, since it sets where the content starts. Padding counts
// towards the length: 5 bytes with unit 4 are stored as 8.
void ByteWriter::EndLength(size_t pos, bool wide, size_t unit)
{
    const size_t start = pos + (wide ? 8 : 4);
    PadFrom(start, unit);
    const uint64_t len = m_buf.size() - start;
    if (!wide && len > 0xFFFFFFFFull)
        throw std::length_error("section longer than 4 GB: save as a large document");
    Patch(pos, len, wide ? 8 : 4);
}

} // namespace tvrk::base
