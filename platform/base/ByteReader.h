#pragma once
// Reading of a byte range of a file in either byte order, every read checked against
// what remains. A failure throws FileFormatError with the format, the current section
// and the absolute file offset; nothing is ever read past the end of the range.

#include "platform/base/ByteOrder.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tvrk::base {

class ByteReader
{
public:
    // data[0..size) sits at fileOffset in the file; format and section name it in errors.
    ByteReader(const uint8_t* data, size_t size, uint64_t fileOffset, std::string format, std::string section,
               ByteOrder order = ByteOrder::Big);

    uint8_t U8()
    {
        Need(1);
        return m_data[m_pos++];
    }
    uint16_t U16()
    {
        Need(2);
        const uint8_t* p = m_data + m_pos;
        m_pos += 2;
        return m_order == ByteOrder::Big ? uint16_t((p[0] << 8) | p[1]) : uint16_t((p[1] << 8) | p[0]);
    }
    int16_t S16() { return int16_t(U16()); }
    uint32_t U32()
    {
        Need(4);
        const uint8_t* p = m_data + m_pos;
        m_pos += 4;
        if (m_order == ByteOrder::Big)
            return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
        return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
    }
    int32_t S32() { return int32_t(U32()); }
    uint64_t U64();
    float F32();
    double F64();
    // A section length: 32 bits, or 64 when wide.
    uint64_t Length(bool wide) { return wide ? U64() : U32(); }
    // n bytes; the pointer stays valid as long as the file's bytes.
    const uint8_t* Take(uint64_t n)
    {
        Need(n);
        const uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    void Skip(uint64_t n) { Take(n); }
    // n UTF-16 code units in the reader's byte order.
    std::u16string Utf16(uint64_t n);
    // The next n bytes as a reader of their own (named section, same format and order),
    // consumed here.
    ByteReader Sub(uint64_t n, const std::string& section);
    bool Peek4(const char* tag) const;

    uint64_t Remaining() const { return m_size - m_pos; }
    bool AtEnd() const { return m_pos >= m_size; }
    // Absolute offset of the next byte in the file.
    uint64_t Offset() const { return m_base + m_pos; }
    // Offset of the next byte from the start of this reader's range.
    uint64_t Position() const { return m_pos; }
    ByteOrder Order() const { return m_order; }
    const std::string& Format() const { return m_format; }
    const std::string& Section() const { return m_section; }
    void SetSection(std::string s) { m_section = std::move(s); }

    [[noreturn]] void Fail(const std::string& detail) const;
    [[noreturn]] void FailAt(uint64_t offset, const std::string& detail) const;

private:
    void Need(uint64_t n) const
    {
        if (n > m_size - m_pos)
            Truncated(n);
    }
    [[noreturn]] void Truncated(uint64_t n) const;

    const uint8_t* m_data;
    uint64_t m_size;
    uint64_t m_pos = 0;
    uint64_t m_base;
    std::string m_format;
    std::string m_section;
    ByteOrder m_order;
};

} // namespace tvrk::base
