#pragma once
// Reads the host's layered document files (PSD, and PSB for large documents) from the
// public description of the format. Every length and count is checked against what
// remains; a broken or truncated file throws base::FileFormatError naming the section and
// offset, a mode the model lacks throws NotSupportedError; no half-built document is
// returned. The channels of a large document are decoded on every core; the error a
// file gives is still the one met first reading it from start to end.

#include "platform/host/doc/Document.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tvrk::host {

class PsdReader
{
public:
    static std::unique_ptr<Document> Read(const uint8_t* data, size_t size);
    // The same from a file, read a section at a time with positioned reads (never
    // whole, nor mapped); a file cut short while it is read gives a FileFormatError.
    static std::unique_ptr<Document> ReadFile(const std::string& path);
    // True when the bytes start like a layered document file.
    static bool Sniff(const uint8_t* data, size_t size);
};

} // namespace tvrk::host
