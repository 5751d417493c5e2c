#pragma once
// Text of a code page turned into UTF-16 for the toolkit. Code pages are the
// Windows numbers callers pass: a negative code page, 0 (the system's) and
// 65001 mean UTF-8; 20127 ASCII; 28591 to 28599, 28603 and 28605 the
// ISO 8859 parts; any other number n is the code page "CPn" of the system's
// converter (iconv), for example 1252. Bytes that cannot be read
// become '?'; an unknown code page gives an empty text.

#include <cstdint>
#include <string>

std::u16string ToWideString(const std::string& bytes, int32_t codePage);
