#pragma once
// The run-length coding of the document files (PackBits): a header byte n, then
// n + 1 literal bytes (0..127) or one byte repeated 1 - n times (-127..-1); -128 is
// skipped.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvrk::base {

class PackBits
{
public:
    // Appends the coded form of n bytes to out; returns the number of bytes appended.
    static size_t Encode(const uint8_t* src, size_t n, std::vector<uint8_t>& out);
    // Decodes exactly dstLen bytes from srcLen coded bytes; false when the code is
    // short or overruns the destination.
    static bool Decode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen);
    // The largest coded size of n bytes.
    static size_t MaxEncodedSize(size_t n) { return n + (n + 127) / 128; }
};

} // namespace tvrk::base
