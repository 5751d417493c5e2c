#pragma once
// Text forms of the document files: UTF-16 big-endian names and legacy Pascal names.

#include <cstdint>
#include <string>

namespace tvrk::host {

class TextCodec
{
public:
    // UTF-16 code units (host order) <-> UTF-8. Invalid input is replaced by U+FFFD.
    static std::string Utf16ToUtf8(const std::u16string& s);
    static std::u16string Utf8ToUtf16(const std::string& s);
    // Bytes of a legacy name: kept when they are valid UTF-8, else taken as Latin-1.
    static std::string LegacyToUtf8(const std::string& bytes);
    // A legacy name for readers without Unicode: ASCII, others become '?', at most max bytes.
    static std::string Utf8ToLegacy(const std::string& s, size_t max);
};

} // namespace tvrk::host
