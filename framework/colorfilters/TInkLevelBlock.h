#pragma once
// The ink levels of a coloration item on a RIP print setting: for each of up to 32 inks
// its identifier in the setting's ink table (255: none) and its level (0 to 255).

#include <cstddef>
#include <cstdint>

struct TInkLevelBlock
{
    static constexpr int kMaxInks = 32;
    static constexpr uint8_t kNoInk = 255;

    uint16_t count;
    uint8_t ids[32];
    uint8_t levels[32];

    // The count as far as the arrays reach.
    int UsedCount() const { return count < kMaxInks ? count : kMaxInks; }
};
static_assert(sizeof(TInkLevelBlock) == 66, "TInkLevelBlock is 66 bytes");
static_assert(offsetof(TInkLevelBlock, ids) == 2, "ids at 2");
static_assert(offsetof(TInkLevelBlock, levels) == 34, "levels at 34");

// The RIP flag followed by the ink levels, as an item extension keeps them together.
struct TRipInkData
{
    uint8_t ripFlag;
    uint8_t reserved;
    TInkLevelBlock inkLevels;
};
static_assert(sizeof(TRipInkData) == 68, "TRipInkData is 68 bytes");
