#pragma once
// Reads a TIFF through libtiff into a document: grey, bitmap, palette, RGB, CMYK and
// Lab images in strips, 1, 8, 16 or 32 bits, extra samples as alpha channels, with
// resolution, ICC profile, XMP and the image resources of the file. A large file is
// decoded on every core, each thread through a libtiff handle of its own.

#include "platform/base/CpuPaths.h"
#include "platform/host/doc/Document.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tvrk::host {

class TiffReader
{
public:
    static std::unique_ptr<Document> Read(const std::string& path);
    static bool Sniff(const uint8_t* data, size_t size);
};

// Splits an interleaved row of 3 or 4 8-bit samples a pixel into its channels (channel c's
// w samples at out + c x w), each sample moved by add[c] and flipped by flip[c]: the
// forms this processor runs, scalar first, for the reader and its tests.
using TiffSplitRow = void (*)(const uint8_t* src, uint32_t w, const uint8_t* add, const uint8_t* flip,
                              uint8_t* out);
std::vector<base::CpuPathOf<TiffSplitRow>> TiffSplitRowPaths(size_t samples);

} // namespace tvrk::host
