#pragma once
// The arithmetic of the rectangle tracker over a preview: which drag zone the pointer is
// in, how far the pointer may go while a drag holds the grabbed sides inside the limits,
// and what a step of the drag does to the rectangle (an edge that crosses the opposite
// one swaps with it and the drag goes on as the other side's). Steps are 32-bit, limit
// shifts 64-bit and clamped back to 32 bits, so a drag at the smallest zoom, where a
// step covers more than 32767 document pixels, lands where the arithmetic says.
//
// Zones: 0 elsewhere, 1 inside (move), 2 left, 3 top, 4 right, 5 bottom edge, 6 top-left,
// 7 top-right, 8 bottom-left, 9 bottom-right corner.

#include <cstdint>

struct TrackerRect
{
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    bool operator==(const TrackerRect&) const = default;
};

// The first zone whose band holds the pointer (lower bounds included, upper excluded):
// inside L+4..R-4 x T+4..B-4, the edges 5 pixels either side of their line between the
// corners' bands, the corners 6 pixels either side of both lines; r in view pixels.
int32_t RectTrackerZone(int64_t x, int64_t y, const TrackerRect& r);

// The cursor picture of a zone ("Cursor_Offset", "Cursor_Scale_LR", ...), or null for 0.
const char* RectTrackerCursor(int32_t zone);

// The range the pointer is clamped to during a drag that starts at (x, y) in zone: the
// limits (view pixels) shifted by the pointer's distance to the grabbed sides, so that
// those sides cannot leave the limits; an edge shifts only its own axis.
TrackerRect RectTrackerDragLimits(int32_t zone, int64_t x, int64_t y, const TrackerRect& r,
                                  const TrackerRect& limits);

// One step of a drag by (dx, dy) document pixels: the sides the zone grabs move, a side
// that passes its opposite swaps with it and zone becomes the one of the side now grabbed.
// Sides that would leave 32 bits stop at the end of the range.
void RectTrackerStep(TrackerRect& rect, int32_t& zone, int64_t dx, int64_t dy);

// Left and right swapped when left > right, top and bottom likewise.
void NormaliseTrackerRect(TrackerRect& rect);
