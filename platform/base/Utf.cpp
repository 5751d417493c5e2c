/*
 * Converts text between UTF-8, UTF-16 and Latin-1, and finds where a text can be cut without
 * splitting a character. Broken input does not stop a conversion: an unpaired surrogate or an
 * undecodable byte becomes the caller's replacement, and reading goes on right after it. ASCII is
 * handled in place, and longer UTF-8 sequences are left to utf8proc.
 */
#include "platform/base/Utf.h"

#include <utf8proc.h>

namespace tvrk::base {

namespace {

bool IsHigh(char32_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool IsLow(char32_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

void AppendUnits(std::u16string& out, char32_t c)
{
    if (c >= 0x10000) {
        // U+1F600 leaves 0xF600: the upper bits 0x3D and the lower ten 0x200 give the pair D83D
        // DE00.
        c -= 0x10000;
        out.push_back(char16_t(0xD800 + (c >> 10)));
        out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(char16_t(c));
    }
}

} // namespace

void Utf::AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
        return;
    }
    // These have no valid UTF-8 form, yet utf8proc would encode a surrogate as three bytes.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        c = kReplacement;
    utf8proc_uint8_t buf[4];
    const auto n = utf8proc_encode_char(utf8proc_int32_t(c), buf);
    out.append(reinterpret_cast<const char*>(buf), size_t(n));
}

std::string Utf::Utf16ToUtf8(std::u16string_view text, char32_t replacement)
{
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char32_t u = text[i];
        if (u < 0x80) {
            out.push_back(char(u));
        } else if (IsHigh(u) && i + 1 < n && IsLow(text[i + 1])) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (IsHigh(u) || IsLow(u)) {
            // Only this unit is replaced; the one after a lone high surrogate is read on its own.
            AppendUtf8(out, replacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::u16string Utf::ZeroEndedUtf16LE(const unsigned char* bytes)
{
    std::u16string units;
    if (bytes == nullptr)
        return units;
    // The caller must provide a zero unit at an even distance from the start, as nothing else ends
    // the loop.
    for (const unsigned char* p = bytes; p[0] != 0 || p[1] != 0; p += 2)
        units.push_back(char16_t(p[0] | (p[1] << 8)));
    return units;
}

std::u16string Utf::ZeroEndedUtf16LE(const unsigned char* bytes, size_t size)
{
    std::u16string units;
    if (bytes == nullptr)
        return units;
    for (size_t i = 0; i < size; i += 2) {
        // An odd last byte counts as a low half with a zero high half: 41 00 42 gives "AB".
        const char16_t unit = char16_t(bytes[i] | (i + 1 < size ? bytes[i + 1] << 8 : 0));
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    return units;
}

std::u16string Utf::Utf8ToUtf16(std::string_view text, char32_t replacement)
{
    std::u16string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        if (*p < 0x80) {
            out.push_back(char16_t(*p++));
            continue;
        }
        utf8proc_int32_t cp;
        const utf8proc_ssize_t n = utf8proc_iterate(p, end - p, &cp);
        if (n <= 0) {
            AppendUnits(out, replacement);
            // One byte on, not a whole sequence, so that a valid character right after a bad byte
            // is kept; a cut E2 82 gives two replacements.
            ++p;
        } else {
            AppendUnits(out, char32_t(cp));
            p += n;
        }
    }
    return out;
}

bool Utf::IsValidUtf8(std::string_view text)
{
    return Utf8ValidLength(text) == text.size();
}

size_t Utf::Utf8ValidLength(std::string_view text)
{
    const auto* begin = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const auto* p = begin;
    const auto* end = p + text.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        utf8proc_int32_t cp;
        const utf8proc_ssize_t n = utf8proc_iterate(p, end - p, &cp);
        // A sequence cut off by the end counts as invalid too: 61 C3 gives 1.
        if (n <= 0)
            break;
        p += n;
    }
    return size_t(p - begin);
}

std::string Utf::Latin1ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    // Unsigned, since a negative char would become a huge code point; E9 gives C3 A9.
    for (unsigned char c : bytes)
        AppendUtf8(out, c);
    return out;
}

std::string_view Utf::Unmarked(std::string_view text)
{
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    return text.substr(0, kMark.size()) == kMark ? text.substr(kMark.size()) : text;
}

size_t Utf::Utf8Cut(std::string_view text, size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // The byte at the limit exists, as the text is longer; when it starts a character, the cut
    // before it splits nothing.
    if ((byte(limit) & 0xC0) != 0x80)
        return limit;
    // The start of the sequence that the cut falls into: at most three bytes back.
    size_t start = limit;
    // For 61 E2 82 AC and limit 3 this stops at 1; E2 announces three bytes, which end at 4, so
    // the cut moves back to 1.
    while (start > 0 && limit - start < 3 && (byte(start) & 0xC0) == 0x80)
        --start;
    const unsigned char lead = byte(start);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // Stray continuation bytes belong to no sequence and may be cut anywhere.
    return start + length > limit ? start : limit;
}

size_t Utf::Utf16Cut(std::u16string_view text, size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    // A pair at the start with limit 1 gives 0, so a caller cutting piece by piece must expect no
    // progress.
    return limit > 0 && IsHigh(text[limit - 1]) ? limit - 1 : limit;
}

} // namespace tvrk::base
