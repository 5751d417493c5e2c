#pragma once
// Colour swatch files ("aco"): one or two sections of big-endian swatches (version 1:
// space and four components; version 2: the same with a UTF-16 name), imported into a
// colour table one record per swatch. Result codes: 0 done, -43 a missing file, -36 a
// file shorter than its counts say (swatches before the cut stay), -150 a first swatch
// whose space no library holds (when the import makes the fields), -3108 a field that
// could not be found, made or written, -108 out of memory or an unexpected failure; a
// database-kit error comes back as the kit's code. The import's notes, when given, get
// the reason of a failure in words.

#include "libs/utilities/NPath.h"
#include "platform/dbkit/Kit.h"

#include <cstdint>
#include <string>
#include <string_view>

struct ImportNotes;

// The colour field (negative for a gradient field) and the name field of a library.
struct SwatchFieldPair
{
    int32_t colorField = 0;
    int32_t nameField = 0;
};

// Imports the swatches of a file. Without append every record is deleted first. With no
// field pair the import makes "Color" and "Name" on the first swatch, in its space. No
// progress is shown without a title.
int16_t ImportSwatchFile(fbl::I_Table* table, const NPath& path, bool append, const SwatchFieldPair* fields,
                         const char* progressTitle, ImportNotes* notes = nullptr);

// "Color", else minus "Gradient", else 0; "Name", else 0.
void FindSwatchTargetFields(fbl::I_Table* table, SwatchFieldPair& fields);
// The system fields, "Color" of the space and depth (or "Gradient", negated in the pair)
// and "Name" (text of 63 bytes), found or made. 0 or -3108.
int16_t EnsureSwatchColorFields(fbl::I_Table* table, int32_t spaceIndex, SwatchFieldPair& fields,
                                int32_t depth);
int16_t EnsureGradientNameFields(fbl::I_Table* table, int32_t spaceIndex, SwatchFieldPair& fields,
                                 int32_t depth);

// The library space of a swatch space id (0 RGB, 1 HSB, 2 CMYK, 7 Lab, 8 Gray), -1 for
// any other.
int32_t SwatchLibrarySpace(uint16_t spaceId);
// The components of a swatch as 16-bit values: Lab L x 6.5535 and (a or b + 128) x 256,
// gray x 6.5535, the others as read.
void ScaleSwatchComponents(uint16_t spaceId, const uint16_t in[4], uint16_t out[4]);
// A swatch name as the 8-bit bytes the format gives it (the low byte of each unit,
// accented letters to their Mac OS Roman codes, "." for those it lacks), up to the first
// zero unit and at most 255 bytes.
std::string SwatchNameBytes(std::u16string_view units);
// Mac OS Roman bytes as UTF-8.
std::string MacRomanToUtf8(std::string_view bytes);
