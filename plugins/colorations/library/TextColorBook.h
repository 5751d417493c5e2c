#pragma once
// Text colour books: plain-text tables of named colours, one colour per line, ";"
// between cells, a header line of keywords ("CODE", "NAME", "PERCENT", "INKLEVELS", the
// colour letters R G B, C M Y K or L A B) and text-field names. Books move colour
// libraries in and out of the program (README.md has the format as this code reads and
// writes it). Result codes: 0 done, -1 a space without text form (export), -36 a short
// read or write, or a book whose bytes are not text of its encoding, -43 a missing file
// or one that cannot be made, -108 out of memory or an unexpected failure, -3108 a field
// that could not be found, made, read or written; a database-kit error comes back as
// the kit's code.
//
// A book is text: UTF-8 or UTF-16 by its mark (EF BB BF, FF FE, FE FF), else UTF-8
// unless the caller names its encoding (an iconv name: "latin1", "cp1252", ...). A book
// that is not valid text of its encoding is refused, naming the first line and byte
// that is not, never read with replacement characters.

#include "libs/utilities/NPath.h"
#include "platform/dbkit/Kit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ImportNotes;
struct InkSchemeTable;

// A book's space from its header: 0 RGB, 2 CMYK, 3 Lab, 1024 when a cell is
// "INKLEVELS" (whatever the colour letters), -1 when no colour letter was found or the
// file could not be read as text of its encoding.
int16_t DetectTextColorBookSpace(const NPath& path, const std::string& encoding = {});

// Reads a book into a colour table. Without append every record is deleted first. The
// field list is the index list of ListLibraryExportFields (colour, name, code entries
// first); with none the import makes the fields it needs and owns the field layout: the
// colour field takes the book's space, and becomes a gradient field "Gradient" when the
// first row's name holds a "%" (an ink ramp). With no progress title no progress is
// shown. inks, when given, turns each row's ink-level text into a preview colour for
// books without colour columns. Records written before an error stay. A row with more
// cells than the header (blank cells at its end not counted) is skipped, never read
// with its cells shifted. encoding names the book's encoding (see above; empty: UTF-8).
// The notes, when given, get the reason of a failure and the rows skipped, with their
// lines.
int16_t ImportTextColorBook(fbl::I_Table* table, const NPath& path, bool append, const int32_t* fields,
                            int32_t fieldCount, const char* progressTitle, const InkSchemeTable* inks,
                            const std::string& encoding = {}, ImportNotes* notes = nullptr);

// The same from a book's text already in memory (UTF-8; a mark is taken as a file's is),
// without progress.
int16_t ImportTextColorBookText(fbl::I_Table* table, const std::string& text, bool append,
                                const int32_t* fields, int32_t fieldCount, const InkSchemeTable* inks,
                                ImportNotes* notes = nullptr);

// Writes the table as a book (UTF-8, CR LF, records by ascending code). Only RGB, CMYK
// and Lab libraries have a text form (-1 for the others). The book is saved atomically:
// on any failure an existing file at the path stays byte for byte.
int16_t ExportTextColorBook(fbl::I_Table* table, const NPath& path, const int32_t* fields, int32_t fieldCount,
                            const char* progressTitle);
// The book of every field ExportTextColorBook writes by default, as text in memory (empty
// on failure); the same results.
int16_t BuildTextColorBook(fbl::I_Table* table, std::string& book);

// One entry of the export field list beside its index.
struct VDBExportField
{
    uint8_t type;            // the field's type code
    unsigned char name[256]; // base name, length-prefixed
    int32_t maxLength;
};

// The library's fields as import and export use them: entry 0 the colour field ("Color",
// or minus the index of "Gradient"), entry 1 "Name", entry 2 "Code" (0 where missing),
// then every field that is no system field, in field order (binary fields negated).
// Answers the number of entries (at least 3). descriptors may be null.
int32_t ListLibraryExportFields(fbl::I_Table* table, std::vector<int32_t>& indexes,
                                std::vector<VDBExportField>* descriptors);

// Makes the system fields, then finds or makes "Color" (RGB at depth), "Name" (text of 64
// bytes) and "Code" (4-byte integer); indexes gets their three indexes. 0 or -3108.
int16_t EnsureTextBookFields(fbl::I_Table* table, int32_t indexes[3], int32_t depth);

// The number of a colour cell: an integer part and a fraction after the last "," or
// ".", each read as an integer (blanks around it, one leading "-", more than 9 digits
// read as 2147483647); nothing when neither part is a number.
std::optional<double> ReadBookNumber(std::string_view cell);
// A value with three decimals, trailing zeros and a trailing point removed; halves
// away from zero ("255", "0.5", "-12.346").
std::string FormatBookDecimal(double value);
// The lines of a book's text (any run of CR and LF ends a line) and the cells of one row
// (every ";" ends a cell; at most 32 cells, each cut at 255 bytes at a character
// boundary) as views into the text: the import reads books through these, in one pass.
std::vector<std::string_view> TextColorBookLines(std::string_view text);
int32_t TextColorBookRowCells(std::string_view line, std::string_view cells[32]);
// How many cells a row has against its header: every ";" ends one, with no limit, and
// blank cells at the end (empty or spaces and tabs) do not count.
size_t TextColorBookRowCellCount(std::string_view line);
// A book's bytes as UTF-8 text, read as the header comment says (a UTF-8 mark dropped,
// UTF-16 converted, an unmarked book through the named encoding). False when the bytes
// are not text of their encoding, or no such encoding is known, with the reason:
// "line 3, byte 7 (0xE9) is not UTF-8".
bool BookBytesToUtf8(std::string_view bytes, const std::string& encoding, std::string& text,
                     std::string& reason);
// Whether iconv knows an encoding of that name (empty: UTF-8, known).
bool IsTextBookEncoding(const std::string& encoding);
