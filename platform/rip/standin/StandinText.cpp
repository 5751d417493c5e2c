/*
 * Converts texts crossing the engine boundary: incoming paths lose their byte-order mark, and
 * outgoing texts are encoded into fixed-size caller buffers.
 */
#include "platform/rip/standin/StandinText.h"

#include "platform/base/Utf.h"

#include <cstring>

namespace standin {

ReceivedPath ReadEnginePath(const char* path)
{
    ReceivedPath result;
    if (!path)
        return result;
    // strncmp stops at a terminator, so a path shorter than three bytes is not read past its end.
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
    // Terminated first, so the early returns below still leave an empty string.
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
        const std::u16string units = tvrk::base::Utf::Utf8ToUtf16(text);
        // The mark, the units and a 16-bit zero; a surrogate pair goes whole or not at all.
        const std::size_t count = tvrk::base::Utf::Utf16Cut(units, (capacity - 4) / 2);
        for (std::size_t i = 0; i < count; ++i)
            put(units[i]);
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
    // Utf8Mark with capacity 32 leaves 32 - 3 - 1 = 28 bytes for text, Plain leaves 31.
    const std::size_t length = tvrk::base::Utf::Utf8Cut(text, capacity - at - 1);
    std::memcpy(buffer + at, text.data(), length);
    at += length;
    buffer[at] = 0;
}

} // namespace standin
