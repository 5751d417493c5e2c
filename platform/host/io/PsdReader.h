#pragma once
// Reads the host's layered document files (PSD, and PSB for large documents) from the
// public description of the format. Every length and count is checked against what
// remains; a broken or truncated file throws base::FileFormatError naming the section and
// offset, a mode the model lacks throws NotSupportedError; no half-built document is
// returned.

#include "platform/host/doc/Document.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tvrk::host {

class PsdReader
{
public:
    static std::unique_ptr<Document> Read(const uint8_t* data, size_t size);
    // True when the bytes start like a layered document file.
    static bool Sniff(const uint8_t* data, size_t size);
};

} // namespace tvrk::host
