#pragma once
// UTF-8 <-> UTF-16 conversion and cutting text at a character boundary. Input that is
// not well formed never stops a conversion: each byte that does not start a valid UTF-8
// sequence, and each unpaired surrogate, becomes one replacement character (U+FFFD
// unless the caller names another, such as '?').

#include <cstddef>
#include <string>
#include <string_view>

namespace tvrk::base {

class Utf
{
public:
    static constexpr char32_t kReplacement = 0xFFFD;

    // UTF-16 code units (host order) to UTF-8.
    static std::string Utf16ToUtf8(std::u16string_view text, char32_t replacement = kReplacement);
    // UTF-8 to UTF-16 code units (host order). Overlong forms, encoded surrogates and
    // values past U+10FFFF are not valid.
    static std::u16string Utf8ToUtf16(std::string_view text, char32_t replacement = kReplacement);

    static bool IsValidUtf8(std::string_view text);
    // The length of the longest prefix that is valid UTF-8: the offset of the first byte
    // that begins no valid sequence, the text's size when there is none.
    static size_t Utf8ValidLength(std::string_view text);
    // Bytes taken as Latin-1 (each byte is the code point of the same value).
    static std::string Latin1ToUtf8(std::string_view bytes);
    // Appends the UTF-8 form of a code point; a surrogate or a value past U+10FFFF
    // appends the replacement character instead.
    static void AppendUtf8(std::string& out, char32_t c);
    // The text after one leading UTF-8 mark (EF BB BF, which the dialog manager puts in
    // front of the texts it hands out), the whole text when it does not start with one.
    static std::string_view Unmarked(std::string_view text);

    // The UTF-16 little-endian units of a text handed over as zero-terminated bytes (after its FF FE
    // mark), in host order, up to its first zero unit, two zero bytes at a unit boundary; any other unit
    // is a character, U+0041 (41 00), U+0100 (00 01) and the other units with a zero byte included. The
    // bytes must hold that zero unit. Nothing else can end the text: the bytes tell nothing of where the
    // buffer ends, and the 41 00 of a text ended by a single zero byte is also the A of "AB" (41 00 42
    // 00 00 00), so such a text is read past its end. A text whose size is known goes to the form below.
    static std::u16string ZeroEndedUtf16LE(const unsigned char* bytes);
    // The same within size bytes: the units up to the first zero unit or to the end of the bytes; a
    // last odd byte is a unit of its own (its high byte the zero that ends a C string there). Nothing
    // past size is read.
    static std::u16string ZeroEndedUtf16LE(const unsigned char* bytes, size_t size);

    // The length of the longest prefix of at most limit bytes that does not end inside
    // a UTF-8 sequence (continuation bytes are never the first ones left out).
    static size_t Utf8Cut(std::string_view text, size_t limit);
    // The length of the longest prefix of at most limit units that does not end with a
    // high surrogate (half of a pair).
    static size_t Utf16Cut(std::u16string_view text, size_t limit);
};

} // namespace tvrk::base
