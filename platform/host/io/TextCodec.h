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
    // A legacy name for readers that do not read the Unicode name: UTF-8, which
    // ImageMagick and GIMP show as it is (both take these bytes without converting
    // them), cut at a character boundary to at most max bytes; invalid bytes become '?'.
    static std::string Utf8ToLegacy(const std::string& s, size_t max);
};

} // namespace tvrk::host
