#pragma once
// The record the automatic-separation dialog edits, and its exchange with the
// separation list's options:
//
//   record field   option            record field   option
//   mode           mode              overprint      overprint (neighbour flag)
//   tolerance      tolerance (%)     separateWhite  separateWhite (include white)
//   intensities    intensities       reserved       reserved (second flag)
//
// colorCount is the number of colours of the document's palette (input only).

#include "plugins/kalidor/AutoSeparationOptions.h"

#include <cstdint>

struct AutomaticSeparationParams
{
    int32_t mode = 0;
    int32_t intensities = 0;
    uint8_t overprint = 0;
    uint8_t reserved = 0;
    uint8_t separateWhite = 0;
    int32_t tolerance = 0;
    int32_t colorCount = 0;
};

AutomaticSeparationParams ParamsFromOptions(const AutoSeparationOptions& options, int32_t colorCount);
// The hue-fitting tolerance is the list's own and stays.
void OptionsFromParams(const AutomaticSeparationParams& params, AutoSeparationOptions& options);
