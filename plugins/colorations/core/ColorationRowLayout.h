#pragma once
// The geometry of a coloration's row in the coloration list (units of 1/72 inch): a
// preview on top, then one 12 x 12 colour chip per channel in rows 14 apart from top 75,
// the name below the chips and the location icons. A row holds K chips, the most that fit
// the body's width at 13 each plus one (9 for the built-in width 124); a single short row
// starts at left 5, full rows are centred. The "Name" field starts at top 92 and moves 14
// lower with every further row of chips; the body ends 16 below it.

#include <cstdint>
#include <string>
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

// The built-in layouts in the layout markup, each ending with its terminating zero:
//   the coloration row: title "Coloration", body 124 x 130 with the field "Name" at top
//   111, left 5, 114 x 11 (Geneva 9);
//   the channel: title "Channel extended", body 100 x 110 with the colour "Color" at 0, 0,
//   100 x 60 and the fields "ChannelName" (top 68), "Name" (top 80, bold) and "Library"
//   (top 92), each at left 5, 90 x 11 (Geneva 9).
const std::string& ColorationRowLayoutText();
const std::string& ChannelLayoutText();
