/*
 * Formats into a local array first, so the length of the text is known before the caller's buffer
 * is touched.
 */
#include "framework/panes/IntToDecimal.h"

#include <charconv>
#include <cstring>

void IntToDecimal(int32_t value, char* buffer, int32_t length)
{
    if (!buffer || length < 0)
        return;
    // The longest text, "-2147483648", has 11 characters, so the conversion always fits.
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    const auto size = static_cast<int32_t>(end - text);
    if (size <= length) {
        std::memcpy(buffer, text, static_cast<size_t>(size));
        buffer[size] = 0;
    } else {
        std::memcpy(buffer, text, static_cast<size_t>(length));
    }
}
