#pragma once
// Big-endian writing into a growing byte buffer, with length fields patched later.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvrk::host {

class ByteWriter
{
public:
    std::vector<uint8_t>& Bytes() { return buf_; }
    size_t Pos() const { return buf_.size(); }

    void U8(uint8_t v) { buf_.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void U64(uint64_t v);
    void F32(float v);
    void Tag(const char* four) { Raw(four, 4); }
    void Raw(const void* p, size_t n);
    void Raw(const std::vector<uint8_t>& v) { Raw(v.data(), v.size()); }
    void Zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }
    // Zero bytes until (Pos() - from) is a multiple of unit.
    void PadFrom(size_t from, size_t unit);

    // A length field (32 or 64 bits) to fill in by EndLength; returns its position.
    size_t BeginLength(bool wide);
    // Writes the number of bytes after the field at pos (padded first to unit).
    void EndLength(size_t pos, bool wide, size_t unit = 1);

private:
    std::vector<uint8_t> buf_;
};

} // namespace tvrk::host
