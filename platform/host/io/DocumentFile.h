#pragma once
// Opening and saving documents: PSD and PSB (the native form, carrying everything the
// model holds), TIFF (the merged image with channels and resources) and a PNG of the
// composite for printing and previews. Saves are atomic.

#include "platform/host/doc/Document.h"

#include <memory>
#include <string>

namespace tvrk::host {

class DocumentFile
{
public:
    // Opens a PSD, PSB or TIFF file (told by its first bytes). The document's title is
    // the file name, its path the given path, and it is not dirty.
    static std::unique_ptr<Document> Open(const std::string& path);

    // Save targets. The document takes the new path and title and is no longer dirty.
    static void SaveAsPSD(Document& doc, const std::string& path);
    static void SaveAsPSB(Document& doc, const std::string& path);
    // Macintosh byte order is big-endian (otherwise little-endian); lzw compresses.
    static void SaveAsTIFF(Document& doc, const std::string& path, bool macByteOrder, bool lzw);
    // Saves to the document's own path in the format its extension names (.psb, .tif or
    // .tiff, else PSD).
    static void Save(Document& doc);
    // A PNG of the composite (RGB or grey; 16 bits for 16- and 32-bit documents, else 8);
    // the document is not changed.
    static void ExportPNG(const Document& doc, const std::string& path);
};

} // namespace tvrk::host
