/*
 * Decodes marked text on the way in, and on the way out keeps malformed bytes and overlong text
 * from a caller's buffer. CharLength decides what a character is for both ToSystemText, which
 * replaces a bad byte, and CopyCut, which keeps it as a unit of one byte. AnswerText relies on the
 * replacement being byte for byte, so the size taken from the raw text also fits the converted
 * one. The functions share no state.
 */
#include "support/color/ColorText.h"

#include "libs/utilities/NString.h"

#include <cstring>
#include <limits>

namespace tvrk::color {

namespace {

// The length of the well-formed UTF-8 character at p (at most n bytes), or 0.
size_t CharLength(const unsigned char* p, size_t n)
{
    // Reads the first byte unchecked, so n must be at least 1; both loops that call this guarantee
    // it.
    const unsigned char c = p[0];
    size_t length = 0;
    if (c < 0x80)
        return 1;
    // C0 and C1 could only start overlong forms, bytes 80 to BF only continue a character, and
    // anything above F4 lies past U+10FFFF; all of these give 0.
    if (c >= 0xC2 && c <= 0xDF)
        length = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        length = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        length = 4;
    else
        return 0;
    // A character cut off by the end of the text is refused here, before its missing bytes are
    // read.
    if (length > n)
        return 0;
    for (size_t i = 1; i < length; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0) || (c == 0xF0 && p[1] < 0x90) ||
        (c == 0xF4 && p[1] >= 0x90))
        return 0;
    return length;
}

} // namespace

std::string DecodeLengthText(const char* text, unsigned length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (length >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return std::string(text + 3, length - 3);
    // Seven bytes, for example, hold the mark, two units and one byte that is left out.
    if (length >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        // An odd last byte is no character and is dropped.
        const unsigned units = (length - 2) / 2;
        // NString takes a signed count; at most half its maximum also keeps the count in bytes
        // within 31 bits.
        if (units > static_cast<unsigned>(std::numeric_limits<int32_t>::max() / 2))
            return std::string();
        // The length is counted in 16-bit units.
        return NString(text + 2, static_cast<int32_t>(units), NString::kEncodingUTF16LE).GetUtf8();
    }
    return std::string(text, length);
}

std::string ToSystemText(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    size_t i = 0;
    while (i < utf8.size()) {
        const size_t length = CharLength(p + i, utf8.size() - i);
        if (length == 0) {
            out.push_back('?');
            ++i;
        } else {
            out.append(utf8, i, length);
            i += length;
        }
    }
    return out;
}

bool SameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Bytes outside A to Z pass unchanged, so accented letters match only when their bytes are
        // equal.
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

int AnswerText(const std::string& utf8, char* destination, unsigned* size)
{
    if (size == nullptr)
        return -5;
    // Keeps the length plus its NUL within unsigned.
    if (utf8.size() >= std::numeric_limits<unsigned>::max())
        return -1;
    const auto needed = static_cast<unsigned>(utf8.size() + 1);
    if (destination == nullptr) {
        *size = needed;
        return 0;
    }
    // The NUL needs a place too: a text of 5 bytes is refused at *size 5 and accepted at 6. A
    // refusal leaves *size as it was.
    if (utf8.size() >= *size)
        return -4;
    const std::string text = ToSystemText(utf8);
    std::memcpy(destination, text.c_str(), text.size() + 1);
    *size = needed;
    return 0;
}

void CopyCut(const std::string& text, char* destination, size_t capacity)
{
    if (capacity == 0)
        return;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t used = 0;
    while (used < text.size()) {
        size_t length = CharLength(p + used, text.size() - used);
        if (length == 0)
            length = 1;
        // One byte is held back for the NUL. With capacity 4, "ab" followed by a two-byte
        // character stops after "ab", because 2 + 2 is more than 3.
        if (used + length > capacity - 1)
            break;
        used += length;
    }
    std::memcpy(destination, text.data(), used);
    destination[used] = '\0';
}

} // namespace tvrk::color
