#pragma once
// Writing numbers in either byte order into a growing byte buffer, with length fields
// patched in later.

#include "platform/base/ByteOrder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvrk::base {

class ByteWriter
{
public:
    explicit ByteWriter(ByteOrder order = ByteOrder::Big) : m_order(order) {}

    std::vector<uint8_t>& Bytes() { return m_buf; }
    size_t Pos() const { return m_buf.size(); }
    ByteOrder Order() const { return m_order; }

    void U8(uint8_t v) { m_buf.push_back(v); }
    void U16(uint16_t v) { Number(v, 2); }
    void U32(uint32_t v) { Number(v, 4); }
    void U64(uint64_t v) { Number(v, 8); }
    void F32(float v);
    void F64(double v);
    // UTF-16 code units in the writer's byte order.
    void Utf16(const std::u16string& s);
    void Tag(const char* four) { Raw(four, 4); }
    void Raw(const void* p, size_t n);
    void Raw(const std::vector<uint8_t>& v) { Raw(v.data(), v.size()); }
    void Zeros(size_t n) { m_buf.insert(m_buf.end(), n, 0); }
    // Zero bytes until (Pos() - from) is a multiple of unit.
    void PadFrom(size_t from, size_t unit);

    // A length field (32 or 64 bits) to fill in by EndLength; returns its position.
    size_t BeginLength(bool wide);
    // Writes the number of bytes after the field at pos (padded first to unit).
    // Throws std::length_error when a 32-bit field cannot hold it.
    void EndLength(size_t pos, bool wide, size_t unit = 1);

private:
    void Number(uint64_t v, int bytes);
    void Patch(size_t pos, uint64_t v, int bytes);

    std::vector<uint8_t> m_buf;
    ByteOrder m_order;
};

} // namespace tvrk::base
