#pragma once
// The FORMAT of a field item, checked before it is used: a template file supplies
// it, and an unchecked printf format would read or write arbitrary memory.
// Accepted: literal text, "%%" and exactly the conversions the field type allows,
// each with flags (- + space # 0), a width and a precision of at most three digits:
//   types 2-9: one integer conversion (d i u o x X);
//   types 12, 13: one floating conversion (f F e E g G a A);
//   types 19, 90: one s;
//   types 16, 17: three unsigned conversions (u o x X).
// No "%n", no "*", no length modifiers. A format the type does not accept is
// replaced by the type's default for that value (the stored format stays). Results
// are at most 255 bytes, ending at a whole UTF-8 character.

#include <cstdint>
#include <string>

constexpr size_t kLayoutFieldTextBytes = 255;

// The default format of a field type; empty for a type without one.
std::string DefaultFieldFormat(uint8_t type);
bool IsFieldFormatAccepted(const std::string& format, uint8_t type);

// The value's 32-bit pattern, read by a signed or an unsigned conversion as it asks.
std::string FormatFieldInteger(const std::string& format, uint8_t type, uint32_t bits);
std::string FormatFieldFloat(const std::string& format, uint8_t type, double value);
std::string FormatFieldText(const std::string& format, uint8_t type, const std::string& text);
std::string FormatFieldTriple(const std::string& format, uint8_t type, uint32_t a, uint32_t b, uint32_t c);

// The value text inside a text the format made: the text without the format's literal
// text before its first and after its last conversion. A text that does not begin and
// end with them comes back as it is.
std::string UnformatFieldText(const std::string& format, uint8_t type, const std::string& text);
