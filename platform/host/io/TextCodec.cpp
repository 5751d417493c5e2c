#include "platform/host/io/TextCodec.h"

#include "platform/base/Utf.h"

namespace tvrk::host {

std::string TextCodec::LegacyToUtf8(const std::string& bytes)
{
    return base::Utf::IsValidUtf8(bytes) ? bytes : base::Utf::Latin1ToUtf8(bytes);
}

std::string TextCodec::Utf8ToLegacy(const std::string& s, size_t max)
{
    std::string out;
    for (char16_t u : base::Utf::Utf8ToUtf16(s)) {
        if (out.size() >= max)
            break;
        if (u >= 0xDC00 && u <= 0xDFFF)
            continue;
        out.push_back(u < 0x80 ? char(u) : '?');
    }
    return out;
}

} // namespace tvrk::host
