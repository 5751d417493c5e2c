#include "platform/host/io/TextCodec.h"

#include <utf8proc.h>

namespace tvrk::host {

namespace {
void Append(std::string& out, int32_t cp)
{
    utf8proc_uint8_t buf[4];
    const auto n = utf8proc_encode_char(cp, buf);
    out.append(reinterpret_cast<const char*>(buf), size_t(n));
}
} // namespace

std::string TextCodec::Utf16ToUtf8(const std::u16string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            Append(out, 0x10000 + ((int32_t(u) - 0xD800) << 10) + (int32_t(s[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            Append(out, 0xFFFD);
        } else {
            Append(out, int32_t(u));
        }
    }
    return out;
}

std::u16string TextCodec::Utf8ToUtf16(const std::string& s)
{
    std::u16string out;
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
    utf8proc_ssize_t left = utf8proc_ssize_t(s.size());
    while (left > 0) {
        utf8proc_int32_t cp;
        utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        if (n <= 0) {
            cp = 0xFFFD;
            n = 1;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        p += n;
        left -= n;
    }
    return out;
}

std::string TextCodec::LegacyToUtf8(const std::string& bytes)
{
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(bytes.data());
    utf8proc_ssize_t left = utf8proc_ssize_t(bytes.size());
    bool valid = true;
    while (left > 0 && valid) {
        utf8proc_int32_t cp;
        const utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        valid = n > 0;
        p += n > 0 ? n : 0;
        left -= n > 0 ? n : 0;
    }
    if (valid)
        return bytes;
    std::string out;
    for (unsigned char c : bytes)
        Append(out, int32_t(c));
    return out;
}

std::string TextCodec::Utf8ToLegacy(const std::string& s, size_t max)
{
    std::string out;
    for (char16_t u : Utf8ToUtf16(s)) {
        if (out.size() >= max)
            break;
        if (u >= 0xDC00 && u <= 0xDFFF)
            continue;
        out.push_back(u < 0x80 ? char(u) : '?');
    }
    return out;
}

} // namespace tvrk::host
