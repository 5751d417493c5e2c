#pragma once
// The byte form of an image-resource block: records of "8BIM", a 16-bit identifier, a
// padded short name, a 32-bit data size and the data padded to an even length. The
// same form serves the document files and the format plug-ins' resource blocks.

#include "platform/base/ByteReader.h"
#include "platform/base/ByteWriter.h"
#include "platform/host/doc/ImageResourceBlock.h"

#include <cstdint>
#include <vector>

namespace tvrk::host {

class ResourceBlockCodec
{
public:
    // Reads records until the reader's end. A record whose odd data has no pad byte is
    // accepted when the next record's signature follows at once. A code an earlier build
    // stored reversed is read as its true code (psapi::TrueImageResourceType), and such
    // records go first among those of their type (psapi::PutReversedRecordsFirst), so a
    // save writes the true code. dataOffsets, when given, receives the file offset of
    // each record's data (for messages about it).
    static ImageResourceBlock Decode(base::ByteReader& r, std::vector<uint64_t>* dataOffsets = nullptr);
    // Appends every record, padded.
    static void Encode(const ImageResourceBlock& block, base::ByteWriter& w);
    static void EncodeRecord(const ImageResource& rec, base::ByteWriter& w);
};

} // namespace tvrk::host
