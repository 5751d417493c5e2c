// Texts at the engine boundary as the stand-ins read and write them.
#pragma once

#include <cstddef>
#include <string>

namespace standin {

// A path as received: the UTF-8 text, and whether EF BB BF stood in front.
struct ReceivedPath
{
    std::string text;
    bool hadMark = false;
};

// Strips the UTF-8 byte-order mark; plain UTF-8 is accepted too. Null gives "".
ReceivedPath ReadEnginePath(const char* path);

enum class BufferEncoding {
    Plain,    // UTF-8 without a mark
    Utf8Mark, // EF BB BF, then UTF-8
    Utf16LE   // FF FE, then UTF-16 little-endian, ended by a 16-bit zero
};

// Writes `text` (UTF-8) into buffer[0..capacity) in the encoding, zero-terminated,
// cut at a character boundary when it does not fit. Never writes past capacity.
// An empty text is a single terminator in every encoding.
void FillTextBuffer(const std::string& text, BufferEncoding encoding, char* buffer, std::size_t capacity);

} // namespace standin
