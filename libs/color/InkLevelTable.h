#pragma once
// The fixed ink table of a coloration item, one record for every layer that holds it
// (the colour records, the framework's colorations and their item extensions, the
// layout chips and the colour pickers): a count, then for each of up to 32 inks its
// identifier in an ink table (255: none) and its level (0 to 255). 66 bytes.
#include <cstddef>
#include <cstdint>

struct InkLevelTable
{
    static constexpr int kMaxInks = 32;
    static constexpr uint8_t kNoInk = 255;

    uint16_t count;
    uint8_t ids[32];
    uint8_t levels[32];

    // The count as far as the arrays reach.
    int UsedCount() const { return count < kMaxInks ? count : kMaxInks; }
};
static_assert(sizeof(InkLevelTable) == 66, "InkLevelTable is 66 bytes");
static_assert(offsetof(InkLevelTable, ids) == 2, "ids at 2");
static_assert(offsetof(InkLevelTable, levels) == 34, "levels at 34");
