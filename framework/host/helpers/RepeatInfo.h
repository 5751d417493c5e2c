#pragma once
// Free functions over the document's repeat description (VRapport of the repeat-records
// library): scaling to a new tile size, reading it from the document's XMP "textile:"
// metadata, and the fraction texts that metadata uses.

#include "libs/rapport/VRapport.h"

#include <cstddef>
#include <cstdint>

// Scales the description to a tile of width x height: horizontal fields (position,
// origin and size) by width / old tile width, vertical ones by height / old tile
// height, a pixel offset (denominator 0) by the ratio of its direction; products round
// half away from zero. The tile becomes (0, 0, height, width); the values at 32 and 36
// stay. A description with an empty tile is left unscaled.
void ScaleRepeatInfo(VRapport* record, int32_t width, int32_t height);

// Resets the record for width, height and maximum, then reads the offset and tile type
// from an XMP packet of length bytes. True only when both were found: "BrickOffset" as
// a code (1 to 9; any other code keeps 1/1) or as a fraction text, "TileType" as 1 or 2
// (the text forms "BrickByRow" and "DropByColumn", without regard to case, set the type
// but do not count as found). A packet that does not parse, or a fraction text that is
// not a number, ends the reading with false and the record as set so far. The XMP
// toolkit is left initialised unless terminate is set. External entities and DTDs of the
// packet are never loaded.
bool ReadRepeatInfoFromXMP(const char* packet, size_t length, VRapport* record, int32_t width, int32_t height,
                           int32_t maximum, bool terminate);

// "numerator/denominator": both parts are leading decimal integers (white space before
// them skipped). No '/' gives false with the outputs unchanged; a part that does not
// start with a number, or one out of the 32-bit range, raises NException; otherwise both
// outputs are written and the result is true when both are non-zero.
bool ParseFraction(const char* text, int32_t* numerator, int32_t* denominator);
