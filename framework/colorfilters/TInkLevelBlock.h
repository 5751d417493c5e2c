#pragma once
// The ink levels of a coloration item on a RIP print setting: for each of up to 32 inks
// its identifier in the setting's ink table (255: none) and its level (0 to 255).

#include "libs/color/InkLevelTable.h"

#include <cstdint>

// The same record as the colour records' ink table, so that levels pass between the
// framework's colorations, the colour records and the layout chips as they are.
using TInkLevelBlock = InkLevelTable;

// The RIP flag followed by the ink levels, as an item extension keeps them together.
struct TRipInkData
{
    uint8_t ripFlag;
    uint8_t reserved;
    TInkLevelBlock inkLevels;
};
static_assert(sizeof(TRipInkData) == 68, "TRipInkData is 68 bytes");
