#pragma once
// The fixed ink table of a print scheme, handed to dialogs and to the exported
// colour interface: up to 32 inks with their identifiers, names (NUL-ended,
// 3 and 63 bytes at most), preview colours and colour-engine positions. A plain
// in-memory record.
#include <cstddef>
#include <cstdint>

struct InkSchemeTable
{
    // Colour kinds of the preview colours.
    enum : int16_t { kKindUnknown = -1, kKindRGB = 0, kKindCMYK = 2, kKindLab = 3 };
    static constexpr int kMaxInks = 32;
    static constexpr uint8_t kNoPosition = 255;

    int16_t count;
    int16_t kind;
    uint8_t ids[32];
    char shortNames[32][4];
    char longNames[32][64];
    // RGB and Lab in the first three bytes, CMYK in all four.
    uint8_t colors[32][4];
    uint8_t positions[32];
};
static_assert(sizeof(InkSchemeTable) == 2372, "InkSchemeTable is 2,372 bytes");
static_assert(offsetof(InkSchemeTable, kind) == 2, "kind at 2");
static_assert(offsetof(InkSchemeTable, ids) == 4, "ids at 4");
static_assert(offsetof(InkSchemeTable, shortNames) == 36, "short names at 36");
static_assert(offsetof(InkSchemeTable, longNames) == 164, "long names at 164");
static_assert(offsetof(InkSchemeTable, colors) == 2212, "colours at 2212");
static_assert(offsetof(InkSchemeTable, positions) == 2340, "positions at 2340");

// The empty table: no inks, the preview kind set to the mode byte, identifiers and
// colours 0, names empty, every engine position kNoPosition.
void ResetInkTable(InkSchemeTable& table, uint8_t mode);
