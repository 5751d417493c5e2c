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
    // A text for JSON (this report, tvrk's event log and plug-in list) as a file, its
    // name or a module holds it, which need not be UTF-8: JSON holds only UTF-8, so
    // what is not becomes the replacement character.
    static std::string JsonText(const std::string& text);
};

} // namespace tvrk::host::cli
