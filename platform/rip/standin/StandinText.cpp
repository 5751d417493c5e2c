#include "platform/rip/standin/StandinText.h"

#include <Poco/UnicodeConverter.h>

#include <cstring>

namespace standin {

namespace {

// Length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

ReceivedPath ReadEnginePath(const char* path)
{
    ReceivedPath result;
    if (!path)
        return result;
    if (std::strncmp(path, "\xEF\xBB\xBF", 3) == 0) {
        result.hadMark = true;
        path += 3;
    }
    result.text = path;
    return result;
}

void FillTextBuffer(const std::string& text, BufferEncoding encoding, char* buffer, std::size_t capacity)
{
    if (!buffer || capacity == 0)
        return;
    buffer[0] = 0;
    if (text.empty())
        return;
    if (encoding == BufferEncoding::Utf16LE) {
        if (capacity < 4)
            return;
        std::size_t at = 0;
        buffer[at++] = static_cast<char>(0xFF);
        buffer[at++] = static_cast<char>(0xFE);
        const auto put = [&](char16_t unit) {
            buffer[at++] = static_cast<char>(unit & 0xFF);
            buffer[at++] = static_cast<char>(unit >> 8);
        };
        Poco::UTF16String units;
        Poco::UnicodeConverter::toUTF16(text, units);
        for (std::size_t i = 0; i < units.size(); ++i) {
            // A surrogate pair goes whole or not at all.
            const bool pair = units[i] >= 0xD800 && units[i] < 0xDC00 && i + 1 < units.size();
            if (at + (pair ? 4 : 2) + 2 > capacity)
                break;
            put(units[i]);
            if (pair)
                put(units[++i]);
        }
        buffer[at] = 0;
        buffer[at + 1] = 0;
        return;
    }
    std::size_t at = 0;
    if (encoding == BufferEncoding::Utf8Mark) {
        if (capacity < 4)
            return;
        std::memcpy(buffer, "\xEF\xBB\xBF", 3);
        at = 3;
    }
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
        if (i + length > text.size())
            length = text.size() - i;
        if (at + length + 1 > capacity)
            break;
        std::memcpy(buffer + at, text.data() + i, length);
        at += length;
        i += length;
    }
    buffer[at] = 0;
}

} // namespace standin
