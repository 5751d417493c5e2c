// Text of any origin, taken as UTF-8 and as UTF-16: conversion and cutting must answer
// any bytes without crashing or reading past them, and what they give back is valid.
#include "platform/base/Utf.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using tvrk::base::Utf;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string utf8 = Utf::Utf16ToUtf8(Utf::Utf8ToUtf16(bytes));
    if (!Utf::IsValidUtf8(utf8) || (Utf::IsValidUtf8(bytes) && utf8 != bytes))
        std::abort();
    std::u16string units(size / 2, u'\0');
    if (!units.empty())
        std::memcpy(units.data(), data, units.size() * 2);
    const std::string fromUnits = Utf::Utf16ToUtf8(units, U'?');
    if (!Utf::IsValidUtf8(fromUnits))
        std::abort();
    const size_t limit = size > 0 ? data[0] : 0;
    if (Utf::Utf8Cut(bytes, limit) > limit && Utf::Utf8Cut(bytes, limit) != bytes.size())
        std::abort();
    if (Utf::Utf16Cut(units, limit) > std::max(limit, units.size()))
        std::abort();
    (void)Utf::Latin1ToUtf8(bytes);
    // Zero-ended UTF-16: within exactly the bytes, and as zero-terminated bytes that end
    // with the zero unit the form needs (padded to a unit boundary first).
    const std::u16string bounded = Utf::ZeroEndedUtf16LE(data, size);
    if (bounded.size() > (size + 1) / 2 || bounded.find(u'\0') != std::u16string::npos)
        std::abort();
    std::vector<unsigned char> ended(data, data + size);
    ended.resize(size + (size % 2 == 1 ? 3 : 2), 0);
    if (Utf::ZeroEndedUtf16LE(ended.data()) != bounded)
        std::abort();
    return 0;
}
