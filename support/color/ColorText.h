#pragma once
// The text rules at the library's boundary: byte-order marks on the way in, the
// system code page (UTF-8 here) on the way out, and the size-query answer of the
// text getters.
#include <string>

namespace tvrk::color {

// A text handed in with a length: EF BB BF marks UTF-8, FF FE UTF-16LE (converted);
// the mark is dropped; anything else is the system code page, which is UTF-8.
std::string DecodeLengthText(const char* text, unsigned length);

// The text in the system code page: every byte that does not belong to a
// well-formed UTF-8 character becomes "?", so the result is never longer.
std::string ToSystemText(const std::string& utf8);

// ASCII letters compared without regard to case.
bool SameNoCase(const std::string& a, const std::string& b);

// The size-query answer: null destination: *size = length + 1, 0; *size not above
// the length: -4, nothing written; else the text, its NUL and *size = length + 1, 0.
int AnswerText(const std::string& utf8, char* destination, unsigned* size);

// The first bytes of text that fit in capacity - 1 bytes without cutting a
// character, NUL-terminated into destination.
void CopyCut(const std::string& text, char* destination, size_t capacity);

} // namespace tvrk::color
