#pragma once
// Writes the composite of a document as a PNG for printing and previews, 16-bit for
// 16- and 32-bit documents and 8-bit for the others: grey
// for bitmap, grey, duotone and multichannel documents (multichannel as the product of
// its inks), RGB otherwise (indexed through the palette; CMYK and Lab by plain formulas,
// without colour management).

#include "platform/host/doc/Document.h"

#include <string>

namespace tvrk::host {

class PngWriter
{
public:
    // Into the empty file open on fd (which stays the caller's; path names it in messages).
    static void Write(const Document& doc, int fd, const std::string& path);
};

} // namespace tvrk::host
