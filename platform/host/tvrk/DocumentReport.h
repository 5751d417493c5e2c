#pragma once
// What `tvrk info` prints of a document: the observable state tests compare (mode,
// depth, size, resolution, profile name, layer tree, channels, resources with type,
// index, size and CRC-32, XMP, guides, paths, print options), as text or JSON.

#include "platform/host/doc/Document.h"

#include <string>

namespace tvrk::host::cli {

class DocumentReport
{
public:
    static std::string Json(const Document& doc);
    static std::string Text(const Document& doc);
};

} // namespace tvrk::host::cli
