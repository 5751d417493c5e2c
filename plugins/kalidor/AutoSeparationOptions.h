#pragma once
// The options of the automatic separation that the separation list keeps and the
// automatic-separation dialog edits (through AutomaticSeparationParams).

#include <cstdint>

struct AutoSeparationOptions
{
    int32_t mode = 0;          // 0 plain ink (palette separation), 1 gradients (histograms)
    int32_t tolerance = 2;     // 0..16, per cent of the image's pixels
    uint8_t separateWhite = 1; // also separate the white
    uint8_t reserved = 0;      // carried along; it changes nothing
    int32_t intensities = 2;   // 0..4 bands per level, 0 no limit; 0 after a plain-ink run
    uint8_t overprint = 0;     // overprint intensities
    int32_t hueTolerance = 1;  // of the hue fitting of the rebuild
};
