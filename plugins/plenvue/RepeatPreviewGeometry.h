#pragma once
// The numbers of a repeat preview: the scale of the preview resolution on the document,
// the source rectangle at that scale, the final rectangle the preview document covers,
// the repeat and display records handed to the channel-pixels helper, and the guides of
// the first repeat. Plain arithmetic, tested without a host.

#include "libs/geometric/GridRecords.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <vector>

struct RepeatPreviewGeometry
{
    // min(1, preview resolution / document resolution): a preview is never enlarged.
    double scale = 1.0;
    // The document at the scale, (0, 0, height, width).
    VRect source{};
    // The description's final-size rectangle in pixels of the preview.
    VRect finalRect{};
    // The description's offset at the scale; the working copy's own offset is 0.
    Point32 offset{};
    // The description with its tile the scaled document, its pixel drop at the scale
    // (a ratio stays) and its offset 0.
    VRapport repeat{};
    // The display settings with their two distances at the scale.
    Repeat display{};

    int32_t FinalWidth() const { return finalRect.right - finalRect.left; }
    int32_t FinalHeight() const { return finalRect.bottom - finalRect.top; }
};

// The scale of a preview resolution on a document: 1 for a resolution that is not above
// 0, not a number, or not below the document's.
double RepeatPreviewScale(double previewResolution, double documentResolution);

// False (out untouched) when a scaled value leaves the range of the checked scaling
// (rounding at 0.499999), or the document or the final rectangle is empty or has a side
// longer than maximum pixels. The repeat resolution is the display settings' first
// length, the preview resolution their second; a repeat resolution that is not above 0
// counts as the document's.
bool ComputeRepeatPreviewGeometry(const VRapport& repeat, const Repeat& display, int32_t width,
                                  int32_t height, double resolution, int32_t maximum,
                                  RepeatPreviewGeometry& out);

struct PreviewGuide
{
    int32_t position = 0;
    bool horizontal = false;
    bool operator==(const PreviewGuide&) const = default;
};

// The guides of the first repeat when the description asks for them (bit 7 of its flags):
// horizontal at the offset's vertical position and that plus the tile height, vertical at
// its horizontal position and that plus the tile width; none otherwise. Sums that leave
// 32 bits are left out.
std::vector<PreviewGuide> RepeatPreviewGuides(const RepeatPreviewGeometry& geometry);
