#pragma once
// The geometry of a coloration's row in the coloration list (units of 1/72 inch): a
// preview on top, then one 12 x 12 colour chip per channel in rows 14 apart from top 75,
// the name below the chips and the location icons. A row holds K chips, the most that fit
// the body's width at 13 each plus one (9 for the built-in width 124); a single short row
// starts at left 5, full rows are centred. The "Name" field starts at top 92 and moves 14
// lower with every further row of chips; the body ends 16 below it.

#include <cstdint>
#include <vector>

struct RowChipLayout
{
    std::vector<int32_t> lefts;
    std::vector<int32_t> tops;
    int32_t nameTop = 0;
    int32_t bodyHeight = 0;
    bool operator==(const RowChipLayout&) const = default;
};

// The chips of a row layout that has its "Name" field.
RowChipLayout PlaceRowChips(int32_t bodyWidth, int32_t chipCount);

// The four icons of the rows for the host's panel brightness, in the order padlock,
// folder, world, old version: the light-grey pictures for brightness 2 and 3, the dark-grey
// ones otherwise.
struct RowIconNames
{
    const char* padlock;
    const char* folder;
    const char* world;
    const char* oldVersion;
};
RowIconNames RowIconsForBrightness(int32_t brightness);
