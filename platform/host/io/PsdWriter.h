#pragma once
// Writes the host's layered document files: PSD, or PSB for large documents (sides up
// to 300000 pixels). The merged composite is always written (recomputed first when a
// layer changed), so that readers without layer support see the image.

#include "platform/host/doc/Document.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tvrk::host {

struct PsdWriteOptions
{
    bool largeDocument = false;    // PSB
    uint16_t layerCompression = 1; // 0 raw, 1 RLE, 2 ZIP, 3 ZIP with prediction
    uint16_t imageCompression = 1; // 0 raw, 1 RLE
};

class PsdWriter
{
public:
    // Throws NotSupportedError when the document cannot be stored in the chosen format.
    static std::vector<uint8_t> Write(const Document& doc, const PsdWriteOptions& options = {});
    // Saves the file at path through a temporary file beside it (base::AtomicFile):
    // the channels are coded on every core a band of rows at a time and written in
    // order, so that beyond the document the save holds a few MiB per core, not the
    // file (a deflated channel is one stream, coded whole and held until written).
    // On any failure the file at path stays as it was.
    static void Save(const Document& doc, const std::string& path, const PsdWriteOptions& options = {});
};

} // namespace tvrk::host
