// The rectangle tracker's arithmetic: the zone table at its boundaries, every edge and
// corner crossing as one table, the drag limits shifted by the grabbed sides, and steps
// larger than 16 bits (a drag at the smallest zoom) landing where the arithmetic says.
#include "plugins/colorations/core/RectTrackerGeometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

// T 100, L 200, B 300, R 400.
const TrackerRect kRect{100, 200, 300, 400};

[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const TrackerRect& r)
{
    return out << "(" << r.top << ", " << r.left << ", " << r.bottom << ", " << r.right << ")";
}

TEST(RectTracker, ZonesIncludeTheirLowerBoundsAndTheFirstMatchWins)
{
    const struct
    {
        int64_t x, y;
        int32_t zone;
    } cases[] = {
        {204, 150, 1},
        {203, 150, 2},
        {396, 150, 4},
        {395, 150, 1}, // inside starts at L+4, ends before R-4
        {195, 150, 2},
        {194, 150, 0},
        {204, 104, 1},
        {204, 103, 6},
        {205, 103, 3}, // the left edge from L-5;
                       // near L at T+3 the corner
        {200, 100, 6},
        {200, 105, 2},
        {205, 100, 3},
        {194, 94, 6}, // corners only outside the edge bands
        {193, 94, 0},
        {205, 95, 3},
        {205, 94, 6},
        {400, 100, 7},
        {200, 300, 8},
        {400, 300, 9},
        {405, 305, 9},
        {406, 300, 0},
        {300, 295, 1},
        {300, 296, 5},
        {300, 304, 5},
        {300, 305, 0},
        {404, 150, 4},
        {405, 150, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RectTrackerZone(c.x, c.y, kRect), c.zone) << "(" << c.x << ", " << c.y << ")";
    EXPECT_STREQ(RectTrackerCursor(1), "Cursor_Offset");
    EXPECT_STREQ(RectTrackerCursor(2), "Cursor_Scale_LR");
    EXPECT_STREQ(RectTrackerCursor(5), "Cursor_Scale_TB");
    EXPECT_STREQ(RectTrackerCursor(6), "Cursor_Scale_TLBR");
    EXPECT_STREQ(RectTrackerCursor(7), "Cursor_Scale_TRBL");
    EXPECT_STREQ(RectTrackerCursor(8), "Cursor_Scale_TRBL");
    EXPECT_STREQ(RectTrackerCursor(9), "Cursor_Scale_TLBR");
    EXPECT_EQ(RectTrackerCursor(0), nullptr);
}

TEST(RectTracker, EdgesAndCornersThatCrossSwapAndChangeZone)
{
    const struct
    {
        int32_t zone;
        int64_t dx, dy;
        TrackerRect rect;
        int32_t zoneAfter;
    } cases[] = {
        {1, 10, -20, {80, 210, 280, 410}, 1},    {2, 50, 0, {100, 250, 300, 400}, 2},
        {2, 250, 0, {100, 400, 300, 450}, 4}, // left past right: a right-edge drag
        {4, -300, 0, {100, 100, 300, 200}, 2},   {3, 0, 250, {300, 200, 350, 400}, 5},
        {5, 0, -250, {50, 200, 100, 400}, 3},    {6, 250, 250, {300, 400, 350, 450}, 9}, // both cross
        {6, 250, 10, {110, 400, 300, 450}, 7},                                           // only the left
        {6, 10, 250, {300, 210, 350, 400}, 8},                                           // only the top
        {7, -250, 250, {300, 150, 350, 200}, 8}, {7, -250, 0, {100, 150, 300, 200}, 6},
        {7, 0, 250, {300, 200, 350, 400}, 9},    {8, 250, -250, {50, 400, 100, 450}, 7},
        {8, 250, 0, {100, 400, 300, 450}, 9},    {8, 0, -250, {50, 200, 100, 400}, 6},
        {9, -250, -250, {50, 150, 100, 200}, 6}, {9, -250, 0, {100, 150, 300, 200}, 8},
        {9, 0, -250, {50, 200, 100, 400}, 7},    {0, 50, 50, kRect, 0}, // elsewhere: nothing moves
    };
    for (const auto& c : cases) {
        TrackerRect rect = kRect;
        int32_t zone = c.zone;
        RectTrackerStep(rect, zone, c.dx, c.dy);
        EXPECT_EQ(rect, c.rect) << "zone " << c.zone << " by (" << c.dx << ", " << c.dy << ")";
        EXPECT_EQ(zone, c.zoneAfter) << "zone " << c.zone << " by (" << c.dx << ", " << c.dy << ")";
        EXPECT_LE(rect.left, rect.right);
        EXPECT_LE(rect.top, rect.bottom);
    }
}

// Limits 0..1000 both ways; the pointer grabs at (x, y).
TEST(RectTracker, DragLimitsKeepTheGrabbedSidesInside)
{
    const TrackerRect limits{0, 0, 1000, 1000};
    const struct
    {
        int32_t zone;
        int64_t x, y;
        TrackerRect shifted;
    } cases[] = {
        {1, 250, 150, {50, 50, 850, 850}}, // a move: each limit by the pointer's distance to its side
        {2, 200, 150, {0, 0, 1000, 1000}}, // on the left edge: the pointer is the side
        {2, 203, 150, {0, 3, 1000, 1003}}, // an edge shifts its own axis only
        {5, 300, 298, {-2, 0, 998, 1000}}, {6, 198, 97, {-3, -2, 997, 998}},
        {9, 404, 305, {5, 4, 1005, 1004}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RectTrackerDragLimits(c.zone, c.x, c.y, kRect, limits), c.shifted) << "zone " << c.zone;
    // The card selector's limits are the whole 32-bit range: shifts stop at its ends.
    const TrackerRect widest{-2147483647, -2147483647, 2147483647, 2147483647};
    const TrackerRect shifted = RectTrackerDragLimits(1, 250, 150, kRect, widest);
    EXPECT_EQ(shifted.right, 2147483647 - 150);
    EXPECT_EQ(shifted.left, -2147483647 + 50);
    const TrackerRect far =
        RectTrackerDragLimits(1, -2000000000, 150, TrackerRect{0, 2000000000, 10, 2000000010}, widest);
    EXPECT_EQ(far.left, std::numeric_limits<int32_t>::min()) << "64-bit shift, clamped";
}

// At zoom 0.002 a step of 80 view pixels is 40000 document pixels: more than 16 bits.
TEST(RectTracker, LargeStepsAreNotWrapped)
{
    TrackerRect rect = kRect;
    int32_t zone = 1;
    RectTrackerStep(rect, zone, 40000, -40000);
    EXPECT_EQ(rect, (TrackerRect{100 - 40000, 40200, 300 - 40000, 40400}));
    rect = TrackerRect{0, 2147483600, 10, 2147483640};
    zone = 4;
    RectTrackerStep(rect, zone, 1000, 0);
    EXPECT_EQ(rect.right, std::numeric_limits<int32_t>::max()) << "stops at the end of the range";
    TrackerRect crossed{300, 400, 100, 200};
    NormaliseTrackerRect(crossed);
    EXPECT_EQ(crossed, kRect);
}

} // namespace
