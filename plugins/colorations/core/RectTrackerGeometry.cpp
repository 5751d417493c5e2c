/*
 * Holds the arithmetic for dragging a rectangle by its inside, edges or corners, as functions
 * without state of their own. A drag takes its zone from RectTrackerZone and its pointer range
 * from RectTrackerDragLimits, both in view pixels, then feeds steps in document pixels to
 * RectTrackerStep. That function updates the rectangle and the zone in place, so the next step
 * must be given the zone the previous one left.
 */
#include "plugins/colorations/core/RectTrackerGeometry.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

int32_t Clamp32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Half open, so a band whose end is not beyond its start holds nothing.
bool In(int64_t value, int64_t from, int64_t to)
{
    return value >= from && value < to;
}

} // namespace

int32_t RectTrackerZone(int64_t x, int64_t y, const TrackerRect& r)
{
    // Widened to 64 bits so that the offsets below cannot overflow at the ends of the 32-bit
    // range.
    const int64_t t = r.top, l = r.left, b = r.bottom, rr = r.right;
    // The bands overlap and the first match wins, so their order matters. For a rectangle from 0
    // to 100 both ways, (4, 50) is inside although the left band reaches it too, (3, 50) is left,
    // and (3, 3) is the top-left corner. In an 8 by 8 rectangle the inside and edge bands are
    // empty and only corners can be hit.
    const struct
    {
        int64_t x0, x1, y0, y1;
    } bands[] = {
        {l + 4, rr - 4, t + 4, b - 4},  // 1 inside
        {l - 5, l + 5, t + 5, b - 5},   // 2 left
        {l + 5, rr - 5, t - 5, t + 5},  // 3 top
        {rr - 5, rr + 5, t + 5, b - 5}, // 4 right
        {l + 5, rr - 5, b - 5, b + 5},  // 5 bottom
        {l - 6, l + 6, t - 6, t + 6},   // 6 top-left
        {rr - 6, rr + 6, t - 6, t + 6}, // 7 top-right
        {l - 6, l + 6, b - 6, b + 6},   // 8 bottom-left
        {rr - 6, rr + 6, b - 6, b + 6}, // 9 bottom-right
    };
    for (int32_t zone = 1; zone <= 9; ++zone) {
        const auto& band = bands[zone - 1];
        if (In(x, band.x0, band.x1) && In(y, band.y0, band.y1))
            return zone;
    }
    return 0;
}

const char* RectTrackerCursor(int32_t zone)
{
    // Indexed by zone, so the order must follow the zone numbers. Opposite edges and diagonally
    // opposite corners share a picture.
    static const char* const cursors[] = {nullptr,
                                          "Cursor_Offset",
                                          "Cursor_Scale_LR",
                                          "Cursor_Scale_TB",
                                          "Cursor_Scale_LR",
                                          "Cursor_Scale_TB",
                                          "Cursor_Scale_TLBR",
                                          "Cursor_Scale_TRBL",
                                          "Cursor_Scale_TRBL",
                                          "Cursor_Scale_TLBR"};
    return zone >= 0 && zone <= 9 ? cursors[zone] : nullptr;
}

TrackerRect RectTrackerDragLimits(int32_t zone, int64_t x, int64_t y, const TrackerRect& r,
                                  const TrackerRect& limits)
{
    int64_t dl = 0, dr = 0, dt = 0, db = 0;
    // A move needs its own distance for each side. With left 10, right 30, the pointer at 15 and
    // limits 0 to 100, the pointer may go from 5 to 85; at 85 the right side is exactly at 100.
    if (zone == 1) {
        dl = x - r.left;
        dr = x - r.right;
        dt = y - r.top;
        db = y - r.bottom;
    } else {
        const bool grabsLeft = zone == 2 || zone == 6 || zone == 8;
        const bool grabsRight = zone == 4 || zone == 7 || zone == 9;
        const bool grabsTop = zone == 3 || zone == 6 || zone == 7;
        const bool grabsBottom = zone == 5 || zone == 8 || zone == 9;
        // Just one side moves on this axis, so both limits shift by the same distance: a left side
        // at 10 grabbed at 12 lets the pointer go from 2 to 102. Zone 0 grabs nothing and gets the
        // limits unchanged.
        if (grabsLeft || grabsRight)
            dl = dr = x - (grabsLeft ? r.left : r.right);
        if (grabsTop || grabsBottom)
            dt = db = y - (grabsTop ? r.top : r.bottom);
    }
    return TrackerRect{Clamp32(limits.top + dt), Clamp32(limits.left + dl), Clamp32(limits.bottom + db),
                       Clamp32(limits.right + dr)};
}

void RectTrackerStep(TrackerRect& rect, int32_t& zone, int64_t dx, int64_t dy)
{
    // The sum is formed in 64 bits and clamped afterwards; adding in 32 bits could overflow first.
    const auto move = [](int32_t& side, int64_t by) { side = Clamp32(int64_t(side) + by); };
    const auto crossH = [&] {
        // Sides that merely meet have not crossed, so the zone stays.
        if (rect.left <= rect.right)
            return false;
        std::swap(rect.left, rect.right);
        return true;
    };
    const auto crossV = [&] {
        if (rect.top <= rect.bottom)
            return false;
        std::swap(rect.top, rect.bottom);
        return true;
    };
    // The zone after a crossing: [zone][h crossed][v crossed].
    switch (zone) {
    case 1:
        move(rect.left, dx);
        move(rect.right, dx);
        move(rect.top, dy);
        move(rect.bottom, dy);
        return;
    case 2:
        // With left 10, right 20 and a step of 15, left becomes 25 and is swapped, giving 20 to 25
        // in zone 4; the next step then moves the right side.
        move(rect.left, dx);
        if (crossH())
            zone = 4;
        return;
    case 4:
        move(rect.right, dx);
        if (crossH())
            zone = 2;
        return;
    case 3:
        move(rect.top, dy);
        if (crossV())
            zone = 5;
        return;
    case 5:
        move(rect.bottom, dy);
        if (crossV())
            zone = 3;
        return;
    default:
        break;
    }
    const struct
    {
        bool left, top;
        int32_t both, onlyH, onlyV;
    } corners[] = {
        {true, true, 9, 7, 8},   // 6 top-left
        {false, true, 8, 6, 9},  // 7 top-right
        {true, false, 7, 9, 6},  // 8 bottom-left
        {false, false, 6, 8, 7}, // 9 bottom-right
    };
    // Guards the table index below; zone 0 and unknown zones leave the rectangle untouched.
    if (zone < 6 || zone > 9)
        return;
    const auto& c = corners[zone - 6];
    move(c.left ? rect.left : rect.right, dx);
    move(c.top ? rect.top : rect.bottom, dy);
    // Both are called before the test because each one also swaps its sides; inside a single &&
    // the vertical swap would be skipped whenever the horizontal sides had not crossed. A top-left
    // corner that crosses only horizontally becomes zone 7, the top-right one.
    const bool h = crossH(), v = crossV();
    if (h && v)
        zone = c.both;
    else if (h)
        zone = c.onlyH;
    else if (v)
        zone = c.onlyV;
}

// Orders the sides without reporting a crossing, so it does not suit the middle of a drag, where
// the zone has to follow the swap.
void NormaliseTrackerRect(TrackerRect& rect)
{
    if (rect.left > rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom)
        std::swap(rect.top, rect.bottom);
}
