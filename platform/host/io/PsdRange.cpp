/*
 * Keeps a bounds-checked cursor over one span of a file and fetches its bytes from a PsdSource it
 * points to but does not own, so the source must outlive the ranges made from it. Small fields go
 * through Ahead; Take, Load and Window ask the source directly and leave the read-ahead alone.
 * Skip, Sub, Load and Take check the count before moving, which keeps the unsigned subtraction in
 * Remaining from wrapping.
 */
#include "platform/host/io/PsdRange.h"

#include "platform/base/FileFormatError.h"

#include <algorithm>

namespace tvrk::host {

namespace {
// Fields are read through this much read-ahead: a run of layer records costs a read
// every 64 KiB, not one a field.
constexpr size_t kAhead = size_t(1) << 16;
} // namespace

PsdRange::PsdRange(const PsdSource& source, uint64_t offset, uint64_t size, std::string format,
                   std::string section)
    : m_source(&source), m_base(offset), m_size(size), m_format(std::move(format)),
      m_section(std::move(section))
{
}

PsdRange::PsdRange(const PsdRange& other)
    : m_source(other.m_source), m_base(other.m_base), m_size(other.m_size), m_pos(other.m_pos),
      m_format(other.m_format), m_section(other.m_section)
{
}

PsdRange& PsdRange::operator=(const PsdRange& other)
{
    // The temporary copy has no read-ahead, so moving it in also drops this range's old one, which
    // may hold another source's bytes.
    if (this != &other)
        *this = PsdRange(other);
    return *this;
}

void PsdRange::Fail(const std::string& detail) const
{
    throw base::FileFormatError(m_format, m_section, int64_t(Offset()), detail);
}

void PsdRange::FailAt(uint64_t offset, const std::string& detail) const
{
    throw base::FileFormatError(m_format, m_section, int64_t(offset), detail);
}

base::ByteReader PsdRange::Ahead(size_t n)
{
    const uint64_t at = Offset();
    const size_t want = size_t(std::min<uint64_t>(n, Remaining()));
    // Reused only when it covers the whole request: with 65536 bytes loaded from 0, 4 bytes at
    // 65534 would end at 65538, so a new read starts at 65534.
    if (m_ahead == nullptr || at < m_aheadAt || at + want > m_aheadAt + m_aheadSize) {
        m_aheadAt = at;
        m_aheadSize = size_t(std::min<uint64_t>(std::max(kAhead, want), Remaining()));
        m_ahead = m_source->Bytes(m_aheadAt, m_aheadSize, m_aheadHold, m_format);
    }
    // With fewer than n bytes left the reader is short, so a field read fails before Field moves
    // the position.
    return base::ByteReader(m_ahead + (at - m_aheadAt), want, at, m_format, m_section);
}

bool PsdRange::Peek4(const char* tag)
{
    if (Remaining() < 4)
        return false;
    const base::ByteReader r = Ahead(4);
    return r.Peek4(tag);
}

void PsdRange::Skip(uint64_t n)
{
    Need(n);
    m_pos += n;
}

PsdRange PsdRange::Sub(uint64_t n, const std::string& section)
{
    Need(n);
    PsdRange sub(*m_source, Offset(), n, m_format, section);
    m_pos += n;
    return sub;
}

base::ByteReader PsdRange::Load(uint64_t n, std::vector<uint8_t>& hold, const std::string& section)
{
    Need(n);
    // Noted before Take moves the position, so the reader's offsets count from the section's
    // start.
    const uint64_t at = Offset();
    const uint8_t* p = Take(n, hold);
    return base::ByteReader(p, size_t(n), at, m_format, section);
}

const uint8_t* PsdRange::Take(uint64_t n, std::vector<uint8_t>& hold)
{
    Need(n);
    const uint64_t at = Offset();
    m_pos += n;
    return m_source->Bytes(at, size_t(n), hold, m_format);
}

base::ByteReader PsdRange::Window(uint64_t n, std::vector<uint8_t>& hold)
{
    const uint64_t at = Offset();
    const size_t want = size_t(std::min<uint64_t>(n, Remaining()));
    return base::ByteReader(m_source->Bytes(at, want, hold, m_format), want, at, m_format, m_section);
}

} // namespace tvrk::host
