#pragma once
// Legacy Pascal names of the document files. UTF-16 names go through tvrk::base::Utf.

#include <cstddef>
#include <string>

namespace tvrk::host {

class TextCodec
{
public:
    // Bytes of a legacy name: kept when they are valid UTF-8, else taken as Latin-1.
    static std::string LegacyToUtf8(const std::string& bytes);
    // A legacy name for readers without Unicode: ASCII, others become '?', at most max bytes.
    static std::string Utf8ToLegacy(const std::string& s, size_t max);
};

} // namespace tvrk::host
