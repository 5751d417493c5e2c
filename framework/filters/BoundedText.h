#pragma once
// Texts of the fixed-size fields of framework records: zero-ended texts in a field of N
// bytes and length-prefixed texts (a length byte, then the bytes). Stores cut a text that
// is too long at a UTF-8 character boundary, never inside a sequence; reads never pass
// the field, whatever its bytes say.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The longest prefix of text of at most max bytes that ends on a character boundary.
inline size_t Utf8PrefixLength(std::string_view text, size_t max)
{
    if (text.size() <= max)
        return text.size();
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// A zero-ended field of size bytes: the text cut to maxLength (at most size - 1) bytes,
// the rest of the field zero.
inline void StoreFieldText(char* field, size_t size, size_t maxLength, std::string_view text)
{
    const size_t n = Utf8PrefixLength(text, std::min(maxLength, size - 1));
    std::memset(field, 0, size);
    if (n > 0)
        std::memcpy(field, text.data(), n);
}

inline std::string_view ReadFieldText(const char* field, size_t size)
{
    const void* zero = std::memchr(field, 0, size);
    return {field, zero ? static_cast<size_t>(static_cast<const char*>(zero) - field) : size};
}

// A length-prefixed field of size bytes: at most maxLength (at most size - 1) bytes.
inline void StorePrefixedText(uint8_t* field, size_t size, size_t maxLength, std::string_view text)
{
    const size_t n = Utf8PrefixLength(text, std::min({maxLength, size - 1, size_t{255}}));
    std::memset(field, 0, size);
    field[0] = static_cast<uint8_t>(n);
    if (n > 0)
        std::memcpy(field + 1, text.data(), n);
}

inline std::string_view ReadPrefixedText(const uint8_t* field, size_t size)
{
    return {reinterpret_cast<const char*>(field) + 1, std::min<size_t>(field[0], size - 1)};
}

// The text of a caller's length-prefixed string (null reads as empty).
inline std::string_view PrefixedView(const unsigned char* pascal)
{
    return pascal == nullptr ? std::string_view{}
                             : std::string_view{reinterpret_cast<const char*>(pascal) + 1, pascal[0]};
}
