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
namespace fbl {
class I_Table;
}

struct LibraryListEntry
{
    std::string name;
    std::string path;    // folder + name + ".vdb"; empty when the entry is refused
    int16_t error = 0;   // -1: no "Name", or one that is not a plain file name
    int32_t element = 0; // the entry's place among the "ColorLibrary" elements
};

// The records of a library travel in its "ColorLibrary" element as a text colour book's
// lines (library/TextColorBook.h): one "Header" element holding the book's header line
// ("CODE;L;A;B;NAME" ...), then one "Color" element per book row, in order. An element
// without a "Header" holds no records.
//
// The element's records into the library's colour table, which the import lays out as a
// book's (0 also for none); a row the header does not hold is skipped, never shifted.
// The text import's codes otherwise (-36 for text that is not UTF-8, -3108 for a field).
int16_t ImportLibraryListRecords(fbl::I_Table* table, const NXML& element);
// The "ColorLibrary" element at a place (LibraryListEntry::element) of the document;
// false when there is none.
bool FindLibraryListElement(const NXML& document, int32_t place, NXML& element);
// A "ColorLibrary" element of the name and the table's records; 0, or -1 for a library of
// a space without a text form (then the element has no records).
int16_t WriteLibraryListElement(fbl::I_Table* table, const std::string& name, NXML& element);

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
