/*
 * Converts text at the C boundary: incoming pointers become strings, names are folded for
 * comparison, and results go into caller-owned buffers with a status code.
 */
#include "platform/cmm/TextUtil.h"

#include "platform/base/Utf.h"
#include "platform/cmm/jovCMM.h"

#include <utf8proc.h>

#include <cstdlib>
#include <cstring>

namespace jovcmm {

std::string TextUtil::FromC(const char* text)
{
    if (!text)
        return {};
    // The tests stop at the first mismatch, so a string shorter than three bytes is not read past
    // its zero.
    if (static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
        text += 3;
    return text;
}

std::string TextUtil::Fold(const std::string& text)
{
    utf8proc_uint8_t* out = nullptr;
    // The length is passed explicitly, so a zero byte inside the text does not end the folding.
    const utf8proc_ssize_t n = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(text.c_str()), static_cast<utf8proc_ssize_t>(text.size()),
        &out, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
    if (n < 0) {
        // Not valid UTF-8: fold ASCII letters only.
        std::string folded = text;
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return folded;
    }
    std::string folded(reinterpret_cast<const char*>(out), static_cast<size_t>(n));
    // utf8proc allocates the result with malloc, hence free rather than delete.
    std::free(out);
    return folded;
}

int TextUtil::CopyOut(const std::string& text, void* buffer, uint32_t size, bool cut)
{
    if (!buffer)
        return kJovCMMNullArgument;
    if (size == 0)
        return kJovCMMBufferTooSmall;
    size_t n = text.size();
    // size counts the final zero: "abcd" with size 4 needs 5 bytes, so a cut keeps "abc".
    if (n + 1 > size) {
        if (!cut)
            return kJovCMMBufferTooSmall;
        n = tvrk::base::Utf::Utf8Cut(text, size - 1); // do not split a UTF-8 sequence
    }
    std::memcpy(buffer, text.data(), n);
    static_cast<char*>(buffer)[n] = '\0';
    return kJovCMMNoErr;
}

} // namespace jovcmm
