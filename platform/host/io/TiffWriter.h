#pragma once
// Writes a document as TIFF: the merged composite with its alpha and spot channels as
// extra samples, resolution, ICC profile, XMP and the image resources (guides, channel
// names and display, paths, plug-in resources). Layers are not stored.

#include "platform/base/CpuPaths.h"
#include "platform/host/doc/Document.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvrk::host {

class TiffWriter
{
public:
    // Into the empty file open on fd (which stays the caller's; path names it in
    // messages). bigEndian: Macintosh byte order; lzw: LZW compression with a predictor.
    static void Write(const Document& doc, int fd, const std::string& path, bool bigEndian, bool lzw);
};

// Interleaves the rows of 1 to 4 8-bit channels (channel c's w samples at planes + c x w)
// into one row of the file, each sample flipped by flip[c]: the forms this processor
// runs, scalar first, for the writer and its tests.
using TiffInterleaveRow = void (*)(const uint8_t* planes, uint32_t w, const uint8_t* flip, uint8_t* out);
std::vector<base::CpuPathOf<TiffInterleaveRow>> TiffInterleaveRowPaths(size_t samples);

} // namespace tvrk::host
