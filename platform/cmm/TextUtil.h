// Text helpers of the C interface: byte-order marks, case-insensitive names.
#pragma once

#include <cstdint>
#include <string>

namespace jovcmm {

class TextUtil
{
public:
    // The text of a C string, without a leading UTF-8 byte-order mark; empty for null.
    static std::string FromC(const char* text);
    // Unicode case folding, for names compared without regard to case.
    static std::string Fold(const std::string& text);
    // Copies text with its zero into buffer; when it does not fit and cut is true the
    // text is cut at a character boundary, else nothing is written. Returns a status.
    static int CopyOut(const std::string& text, void* buffer, uint32_t size, bool cut);
};

} // namespace jovcmm
