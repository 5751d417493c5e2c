#pragma once
// The libraries of a library list document: a "ColorLibraries" element holding one
// "ColorLibrary" element per library, each with a "Name" value. The shared-library list
// of the web service is such a document, and so is an XML file the user opens. Each
// library becomes a ".vdb" file of that name in a folder, made or replaced there, so a
// name must be one plain file-name component: no "/" or "\", no NUL, not empty, "." or
// "..". A name that is not is refused, and the library's path stays empty.

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

class NXML;

struct LibraryListEntry
{
    std::string name;
    std::string path;    // folder + name + ".vdb"; empty when the entry is refused
    int16_t error = 0;   // -1: no "Name", or one that is not a plain file name
    int32_t element = 0; // the entry's place among the "ColorLibrary" elements
};

// The largest list document read (the web service's reply included).
constexpr int64_t kLibraryListLimit = 16 * 1024 * 1024;

bool IsPlainFileName(std::string_view name);
// 0 with an entry per "ColorLibrary", in order; -36 when the document has no
// "ColorLibraries" element or no "ColorLibrary" in it.
int16_t ReadLibraryListEntries(const NXML& document, const std::string& folder,
                               std::vector<LibraryListEntry>& out);
// The document from a stream of at most kLibraryListLimit bytes: false for more bytes or
// for XML that does not parse.
bool LoadLibraryListDocument(std::istream& stream, NXML& document);
