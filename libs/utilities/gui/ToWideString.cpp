/*
 * Turns bytes in a numbered code page into UTF-16 by mapping the number to a charset name and
 * letting GLib convert to UTF-16LE, whose byte pairs are then joined into char16_t units. UTF-8
 * input gets a second attempt after a repair; when no conversion succeeds, the result is empty.
 */
#include "libs/utilities/gui/ToWideString.h"

#include <glib.h>

#include <string>

namespace {

// The converter's name of a Windows code page number.
std::string CharsetOf(int32_t codePage)
{
    if (codePage < 0 || codePage == 0 || codePage == 65001)
        return "UTF-8";
    // The offset is the part number: 28592 - 28590 gives ISO-8859-2.
    if (codePage >= 28591 && codePage <= 28599)
        return "ISO-8859-" + std::to_string(codePage - 28590);
    if (codePage == 28603)
        return "ISO-8859-13";
    if (codePage == 28605)
        return "ISO-8859-15";
    if (codePage == 20127)
        return "ASCII";
    return "CP" + std::to_string(codePage);
}

} // namespace

std::u16string ToWideString(const std::string& bytes, int32_t codePage)
{
    if (bytes.empty())
        return {};
    const std::string from = CharsetOf(codePage);
    const bool utf8 = from == "UTF-8";
    gsize written = 0;
    gchar* converted = g_convert_with_fallback(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-16LE",
                                               from.c_str(), "?", nullptr, &written, nullptr);
    if (!converted && utf8) {
        // Invalid UTF-8 that the fallback cannot mend: replace it first.
        gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
        converted = g_convert(valid, -1, "UTF-16LE", "UTF-8", nullptr, &written, nullptr);
        g_free(valid);
    }
    if (!converted)
        return {};
    std::u16string text(written / 2, u'\0');
    // Low byte first on any host. The uint8_t casts stop a negative gchar from sign-extending: E9
    // 00 gives 0x00E9.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<uint8_t>(converted[2 * i]) |
                                        (static_cast<uint8_t>(converted[2 * i + 1]) << 8));
    g_free(converted);
    return text;
}
