#include "libs/adm/ADMText.h"

#include "platform/base/Utf.h"

#include <cstring>
#include <wx/strconv.h>

wxString DecodeADMText(const char* text)
{
    if (!text)
        return wxString();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const size_t n = std::strlen(text);
    if (n >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        // Both signatures are read as little-endian units up to a zero unit, which the
        // text must hold (its units hold zero bytes, so n is not its length); a lone
        // surrogate becomes U+FFFD.
        const std::u16string units = tvrk::base::Utf::ZeroEndedUtf16LE(bytes + 2);
        return wxString::FromUTF8(tvrk::base::Utf::Utf16ToUtf8(units));
    }
    if (n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return wxString::FromUTF8(text + 3);
    // The UTF-7 signature announces UTF-8 text in practice; nothing is decoded as UTF-7.
    if (n >= 5 && std::memcmp(text, "+/v8-", 5) == 0)
        return wxString::FromUTF8(text + 5);
    if (n == 0)
        return wxString();
    return wxString(text, wxConvISO8859_1, n);
}

void EncodeADMText(const wxString& text, char* buffer, int length)
{
    if (!buffer || length <= 0)
        return;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const size_t n = utf8.length();
    if (static_cast<size_t>(length) > n + 3) {
        buffer[0] = '\xEF';
        buffer[1] = '\xBB';
        buffer[2] = '\xBF';
        std::memcpy(buffer + 3, utf8.data(), n);
        buffer[n + 3] = '\0';
    } else {
        buffer[0] = '\0';
    }
}
