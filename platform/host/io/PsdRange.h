#pragma once
// A range of a layered document file being read, checked as base::ByteReader checks
// (the same errors, with the format, the section and the file offset), that reads only
// what is asked of it: fields through a small read-ahead, sections whole when asked
// for, and large ranges (channel data) not at all until someone reads them, a piece at
// a time. Copies read on their own, so a copy may be read on another thread.

#include "platform/base/ByteReader.h"
#include "platform/host/io/PsdSource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvrk::host {

class PsdRange
{
public:
    PsdRange(const PsdSource& source, uint64_t offset, uint64_t size, std::string format,
             std::string section);
    // A copy starts without the read-ahead, which belongs to the original.
    PsdRange(const PsdRange& other);
    PsdRange& operator=(const PsdRange& other);
    PsdRange(PsdRange&&) = default;
    PsdRange& operator=(PsdRange&&) = default;

    uint8_t U8()
    {
        return Field<uint8_t>(1, [](base::ByteReader& r) { return r.U8(); });
    }
    uint16_t U16()
    {
        return Field<uint16_t>(2, [](base::ByteReader& r) { return r.U16(); });
    }
    int16_t S16() { return int16_t(U16()); }
    uint32_t U32()
    {
        return Field<uint32_t>(4, [](base::ByteReader& r) { return r.U32(); });
    }
    int32_t S32() { return int32_t(U32()); }
    uint64_t Length(bool wide)
    {
        return Field<uint64_t>(wide ? 8 : 4, [&](base::ByteReader& r) { return r.Length(wide); });
    }
    bool Peek4(const char* tag);
    void Skip(uint64_t n);

    // The next n bytes as a range of their own (named section), consumed here.
    PsdRange Sub(uint64_t n, const std::string& section);
    // The next n bytes read as a reader of their own (named section), consumed here;
    // hold keeps them when they had to be read.
    base::ByteReader Load(uint64_t n, std::vector<uint8_t>& hold, const std::string& section);
    // The next n bytes, consumed here; in hold when they had to be read.
    const uint8_t* Take(uint64_t n, std::vector<uint8_t>& hold);
    // A reader of the next n bytes, or of all that remain when fewer do (so that reading
    // past them fails as reading this range would), in this range's section; nothing is
    // consumed.
    base::ByteReader Window(uint64_t n, std::vector<uint8_t>& hold);

    uint64_t Remaining() const { return m_size - m_pos; }
    bool AtEnd() const { return m_pos >= m_size; }
    uint64_t Offset() const { return m_base + m_pos; }
    const std::string& Format() const { return m_format; }
    const std::string& Section() const { return m_section; }
    void SetSection(std::string s) { m_section = std::move(s); }
    const PsdSource& Source() const { return *m_source; }

    [[noreturn]] void Fail(const std::string& detail) const;
    [[noreturn]] void FailAt(uint64_t offset, const std::string& detail) const;

private:
    template <class T, class Read> T Field(size_t n, Read read)
    {
        base::ByteReader r = Ahead(n);
        const T value = read(r);
        m_pos += n;
        return value;
    }
    // A reader of the next n bytes (or fewer, when fewer remain) from the read-ahead.
    base::ByteReader Ahead(size_t n);
    void Need(uint64_t n) const
    {
        if (n > Remaining())
            Fail("truncated: needs " + std::to_string(n) + " bytes, " + std::to_string(Remaining()) +
                 " remain");
    }

    const PsdSource* m_source;
    uint64_t m_base;
    uint64_t m_size;
    uint64_t m_pos = 0;
    std::string m_format;
    std::string m_section;
    // Read-ahead for fields: file bytes [m_aheadAt, m_aheadAt + m_aheadSize).
    const uint8_t* m_ahead = nullptr;
    uint64_t m_aheadAt = 0;
    size_t m_aheadSize = 0;
    std::vector<uint8_t> m_aheadHold;
};

} // namespace tvrk::host
