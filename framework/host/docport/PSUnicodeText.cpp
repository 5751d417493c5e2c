/*
 * Carries text between the host's UTF-16 strings and narrow bytes through the host's string suite,
 * leaving the encoding work to NString.
 */
#include "framework/host/docport/PSUnicodeText.h"

#include "framework/host/docport/CommandSuites.h"
#include "libs/utilities/NString.h"

#include <cstring>
#include <vector>

bool PSZStringToNString(ASZString zstring, NString& out)
{
    if (!zstring)
        return false;
    const ASZStringSuite1& strings = RequireZStringSuite();
    size_t length = 0;
    if (strings.LengthAsUnicodeCString(zstring, &length) != 0)
        return false;
    // The extra zero unit gives an empty string a buffer too.
    std::vector<char16_t> units(length + 1, u'\0');
    if (strings.AsUnicodeCString(zstring, units.data(), length, 1) != 0)
        return false;
    out.SetWide(units.data(), static_cast<int32_t>(length));
    return true;
}

bool PSZStringToCString(ASZString zstring, char* buffer, int32_t size)
{
    if (!buffer || size <= 0)
        return false;
    NString text;
    if (!PSZStringToNString(zstring, text))
        return false;
    const std::string marked = text.GetBytesWithBOM(NString::kEncodingUTF8);
    // The mark counts towards the size: 3 + 252 bytes make 255 and pass for a 256-byte buffer,
    // while 3 + 253 make 256 and leave no byte for the terminator.
    if (marked.size() >= static_cast<size_t>(size))
        return false;
    std::memcpy(buffer, marked.c_str(), marked.size() + 1);
    return true;
}

bool PSMakeUnicodeString(const char* text, ASZString* out)
{
    if (!text || !out)
        return false;
    // NString picks the encoding from the mark, and the length is passed along explicitly.
    const std::u16string wide = NString(text).GetWString();
    return RequireZStringSuite().MakeFromUnicode(wide.data(), wide.size(), out) == 0;
}
