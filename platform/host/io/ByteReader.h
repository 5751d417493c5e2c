#pragma once
// Big-endian reading of a byte range of a file, every read checked against what
// remains. A failure throws FileFormatError with the current section and the absolute
// file offset.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tvrk::host {

class ByteReader
{
public:
    ByteReader(const uint8_t* data, size_t size, uint64_t fileOffset, std::string format,
               std::string section);

    uint8_t U8();
    uint16_t U16();
    int16_t S16() { return int16_t(U16()); }
    uint32_t U32();
    int32_t S32() { return int32_t(U32()); }
    uint64_t U64();
    float F32();
    // A section length: 32 bits, or 64 when wide.
    uint64_t Length(bool wide) { return wide ? U64() : U32(); }
    // n bytes; the pointer stays valid as long as the file's bytes.
    const uint8_t* Take(uint64_t n);
    void Skip(uint64_t n) { Take(n); }
    // The next n bytes as a reader of their own (named section), consumed here.
    ByteReader Sub(uint64_t n, const std::string& section);
    bool Peek4(const char* tag) const;

    uint64_t Remaining() const { return size_ - pos_; }
    bool AtEnd() const { return pos_ >= size_; }
    uint64_t Offset() const { return base_ + pos_; }
    const std::string& Section() const { return section_; }
    void SetSection(std::string s) { section_ = std::move(s); }

    [[noreturn]] void Fail(const std::string& detail) const;
    [[noreturn]] void FailAt(uint64_t offset, const std::string& detail) const;

private:
    void Need(uint64_t n) const;

    const uint8_t* data_;
    uint64_t size_;
    uint64_t pos_ = 0;
    uint64_t base_;
    std::string format_;
    std::string section_;
};

} // namespace tvrk::host
