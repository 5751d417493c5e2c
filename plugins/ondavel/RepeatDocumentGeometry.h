#pragma once
// The numbers of a step-and-repeat document: how far the source is resampled, the tile
// it becomes, the area the repeat fills, the repeat and display records the pixel
// helper is handed, and the record that marks the finished document as a plain repeat
// of itself. Plain arithmetic, tested without a host.

#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

struct RepeatDocumentGeometry
{
    // min(1, repeat resolution / document resolution): a document is never enlarged.
    float scale = 1.0f;
    // The resampled document, (0, 0, height, width).
    VRect source{};
    // The final area of the repeat description, in pixels of the resampled document.
    VRect finalArea{};
    // The description with an absolute drop, the tile and the origin at the scale; a
    // fractional drop keeps its ratio.
    VRapport working{};
    // The display record with its two distances at the scale.
    Repeat display{};

    int32_t SourceWidth() const { return source.right - source.left; }
    int32_t SourceHeight() const { return source.bottom - source.top; }
    int32_t FinalWidth() const { return finalArea.right - finalArea.left; }
    int32_t FinalHeight() const { return finalArea.bottom - finalArea.top; }
    // The canvas before the trim: the larger of the final area and the resampled source.
    int32_t CanvasWidth() const;
    int32_t CanvasHeight() const;
};

// The scale of a repeat resolution on a document: 1 for a resolution that is not above
// 0, not a number, or not below the document's.
float RepeatDocumentScale(double repeatResolution, double documentResolution);

// False (out untouched) when a scaled value leaves its range, the resampled source or
// the final area is empty or inverted, or a side is longer than maximumSize pixels.
// The repeat resolution is the display record's first length.
bool ComputeRepeatDocumentGeometry(const VRapport& repeat, const Repeat& display, double width, double height,
                                   double resolution, int32_t maximumSize, RepeatDocumentGeometry& out);

// The description the finished document gets: the working one as a plain repeat (brick,
// 1/1, guides flag) whose tile and final area are the whole final area, the second
// rectangle's corner, the origin and the reserved bytes cleared; the tail is kept.
VRapport ResultRepeatOf(const VRapport& working, const VRect& finalArea);

// Whether the description asks for guides at the first tile (bit 7 of its flags byte).
constexpr bool RepeatWantsGuides(const VRapport& repeat)
{
    return (repeat.extraByte1 & 0x80) != 0;
}
