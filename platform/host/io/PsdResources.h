#pragma once
// The image resources that the document model holds in fields of its own: resolution,
// channel names, identifiers and display settings, guides, ICC profile, XMP, print
// scale, layer links and targets, and paths. Everything else stays in the document's
// resource block as read.

#include "platform/host/doc/Document.h"
#include "platform/host/doc/ImageResourceBlock.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tvrk::host {

class PsdResources
{
public:
    // Applies the known resources of block to doc (its channels and layers exist; the
    // channels after the mode's components receive names and display settings) and
    // keeps every other record in doc.Resources(). offsets: file offset of each record.
    static void Apply(const ImageResourceBlock& block, const std::vector<uint64_t>& offsets,
                      const std::string& format, Document& doc);
    // The resources of doc in file form: its known fields, then its resource block.
    // withLayers: include the layer links and targets.
    static ImageResourceBlock Build(const Document& doc, bool withLayers);
    static bool IsKnown(int16_t id);
};

} // namespace tvrk::host
