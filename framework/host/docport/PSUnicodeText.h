#pragma once
// The host's Unicode strings and the narrow texts of the document port. Narrow text
// handed out from a host string is "marked UTF-8": the bytes EF BB BF, the text in
// UTF-8 and a zero byte, so NString takes it as UTF-8 whatever its content. Texts
// going to the host are taken as UTF-8 when they carry that mark and as the system
// encoding (UTF-8 on Linux) when they do not.

#include "platform/psapi/PSTypes.h"

#include <cstdint>

class NString;

// The host string as UTF-8 text (NString encoding 4): false, with out unchanged, when
// the host cannot give its UTF-16 form.
bool PSZStringToNString(ASZString zstring, NString& out);
// The host string as marked UTF-8 text into a buffer of size bytes: false, with the
// buffer untouched, when the conversion fails or the mark, text and terminator do not
// fit (a 256-byte buffer holds 252 bytes of text).
bool PSZStringToCString(ASZString zstring, char* buffer, int32_t size);
// A new host string from a zero-terminated text (the caller releases it): true when the
// host made it. False for a null text.
bool PSMakeUnicodeString(const char* text, ASZString* out);
