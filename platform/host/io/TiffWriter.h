#pragma once
// Writes a document as TIFF: the merged composite with its alpha and spot channels as
// extra samples, resolution, ICC profile, XMP and the image resources (guides, channel
// names and display, paths, plug-in resources). Layers are not stored.

#include "platform/host/doc/Document.h"

#include <string>

namespace tvrk::host {

class TiffWriter
{
public:
    // Into the empty file open on fd (which stays the caller's; path names it in
    // messages). bigEndian: Macintosh byte order; lzw: LZW compression with a predictor.
    static void Write(const Document& doc, int fd, const std::string& path, bool bigEndian, bool lzw);
};

} // namespace tvrk::host
