/*
 * Every read goes through Need or an equal test before the position moves, so a failed read leaves
 * the reader where it was and the reported offset is the start of the value that did not fit. The
 * bytes are borrowed, not copied: they must outlive the reader and each reader made from it by
 * Sub.
 */
#include "platform/base/ByteReader.h"

#include "platform/base/FileFormatError.h"

#include <cstring>

namespace tvrk::base {

// Null data counts as an empty range whatever size says, so the first read fails as truncated.
ByteReader::ByteReader(const uint8_t* data, size_t size, uint64_t fileOffset, std::string format,
                       std::string section, ByteOrder order)
    : m_data(data), m_size(data != nullptr ? size : 0), m_base(fileOffset), m_format(std::move(format)),
      m_section(std::move(section)), m_order(order)
{
}

void ByteReader::Fail(const std::string& detail) const
{
    throw FileFormatError(m_format, m_section, int64_t(Offset()), detail);
}

void ByteReader::FailAt(uint64_t offset, const std::string& detail) const
{
    throw FileFormatError(m_format, m_section, int64_t(offset), detail);
}

void ByteReader::Truncated(uint64_t n) const
{
    Fail("truncated: needs " + std::to_string(n) + " bytes, " + std::to_string(Remaining()) + " remain");
}

uint64_t ByteReader::U64()
{
    // Asked for as a whole: with 4 to 7 bytes left, the first U32 would otherwise succeed and move
    // the position before the second failed.
    Need(8);
    const uint64_t first = U32();
    const uint64_t second = U32();
    return m_order == ByteOrder::Big ? (first << 32) | second : (second << 32) | first;
}

float ByteReader::F32()
{
    const uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

double ByteReader::F64()
{
    const uint64_t bits = U64();
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// Halving the remainder avoids 2 * n, which could wrap; 5 remaining bytes admit 2 units.
std::u16string ByteReader::Utf16(uint64_t n)
{
    // Checked before anything is allocated: a hostile count fails here.
    if (n > Remaining() / 2)
        Fail("truncated: needs " + std::to_string(n) + " UTF-16 units, " + std::to_string(Remaining()) +
             " bytes remain");
    std::u16string s(size_t(n), u'\0');
    for (char16_t& c : s)
        c = char16_t(U16());
    return s;
}

ByteReader ByteReader::Sub(uint64_t n, const std::string& section)
{
    Need(n);
    // Built before m_pos moves, as both the pointer and Offset() depend on it.
    ByteReader sub(m_data + m_pos, size_t(n), Offset(), m_format, section, m_order);
    m_pos += n;
    return sub;
}

bool ByteReader::Peek4(const char* tag) const
{
    return Remaining() >= 4 && std::memcmp(m_data + m_pos, tag, 4) == 0;
}

} // namespace tvrk::base
