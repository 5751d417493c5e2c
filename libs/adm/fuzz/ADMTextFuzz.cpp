// Texts handed to the dialog manager by plug-ins are zero-terminated bytes whose mark
// names their encoding: decoding must stay within the text, whatever its bytes, and a
// decoded text written back into a buffer must decode to itself.
#include "libs/adm/ADMText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes as a C string: they end at their own first zero byte or at the zero
    // added here. A text marked as UTF-16 ends at its first zero unit, so the bytes get
    // one more zero when they would end inside a unit and then the zero unit; they get
    // nothing else, so a reader going past that unit leaves the buffer.
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    if (size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF))) {
        if (size % 2 == 1)
            text.push_back('\0');
        text.push_back('\0');
    }
    const wxString decoded = DecodeADMText(text.data());
    std::vector<char> buffer(decoded.utf8_str().length() + 4, '\x7F');
    EncodeADMText(decoded, buffer.data(), static_cast<int>(buffer.size()));
    if (DecodeADMText(buffer.data()) != decoded)
        std::abort();
    return 0;
}
