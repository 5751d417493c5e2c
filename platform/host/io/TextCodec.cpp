#include "platform/host/io/TextCodec.h"

#include "platform/base/Utf.h"

namespace tvrk::host {

std::string TextCodec::LegacyToUtf8(const std::string& bytes)
{
    return base::Utf::IsValidUtf8(bytes) ? bytes : base::Utf::Latin1ToUtf8(bytes);
}

std::string TextCodec::Utf8ToLegacy(const std::string& s, size_t max)
{
    // Well formed first (what is not becomes '?'), then cut between whole characters.
    std::string out = base::Utf::IsValidUtf8(s) ? s : base::Utf::Utf16ToUtf8(base::Utf::Utf8ToUtf16(s, U'?'));
    out.resize(base::Utf::Utf8Cut(out, max));
    return out;
}

} // namespace tvrk::host
