#pragma once
// Reads a TIFF through libtiff into a document: grey, bitmap, palette, RGB, CMYK and
// Lab images in strips, 1, 8, 16 or 32 bits, extra samples as alpha channels, with
// resolution, ICC profile, XMP and the image resources of the file.

#include "platform/host/doc/Document.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tvrk::host {

class TiffReader
{
public:
    static std::unique_ptr<Document> Read(const std::string& path);
    static bool Sniff(const uint8_t* data, size_t size);
};

} // namespace tvrk::host
