#pragma once
// The recorded or played drop and offsets turned into the pixels of the repeat
// description, and the checks a stored automatic-rapport record passes before its slots
// are taken as moves.

#include "framework/host/helpers/AutoRapport.h"
#include "plugins/repeatfamily/OndavelParameters.h"

#include <cstdint>
#include <vector>

struct VRapport;

// The document a length is measured against.
struct ScriptDocument
{
    double width = 0, height = 0; // pixels
    double resolution = 72;       // pixels per inch
};

// A length as pixels: lengths (mm, cm, m, inch, point, pica) converted at the resolution
// and rounded half away from zero, pixels (5) and no unit (-1) as given, repeats (8) times
// size; false for every other code (4, 9, unknown), which leaves the caller's value. The
// result is not yet cut to 32 bits.
bool ScriptLengthToPixels(double value, int32_t unit, double size, double resolution, double& pixels);

// A pixel value as int32: truncated, clamped to the 32-bit range, NaN as 0.
int32_t TruncateToInt32(double value);

// The offsets (vertical, horizontal) the parameters name; an offset in a unit that gives no
// pixels keeps the value it comes in with.
void GetScriptOffsets(const OndavelParameters& p, const ScriptDocument& doc, int32_t& vertical,
                      int32_t& horizontal);

// The drop of the parameters into repeat: its orientation, then a ratio (numerator and
// denominator truncated) or a distance by its unit (the denominator then 0; an unknown
// unit leaves the drop).
void ApplyScriptDrop(const OndavelParameters& p, const ScriptDocument& doc, VRapport& repeat);

// A record read from the document file: a slot whose id names none of the document's
// layers, or whose move values are not all finite, is freed, so it never counts as a move.
void FreeUntrustedSlots(tvrk::framework::AutoRapport& record, const std::vector<int32_t>& layerIds);
