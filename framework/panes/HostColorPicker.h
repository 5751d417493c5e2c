#pragma once
// The host's own colour picker through its colour-space suite. Each call creates a host
// colour, stops at the first step the host refuses, always deletes the colour again and
// answers 0, the host's first non-zero code (-128 when the user cancelled) or -1 for
// an exception. While a call runs HostPickerActive is true (the preview does not
// render meanwhile).

#include <cstdint>

extern bool HostPickerActive;

// The bytes go in as components of *space; the colour comes back in the space the user
// picked in, which is written to *space.
int32_t HostPickColorNative8(uint8_t color[4], int16_t* space, uint8_t* gamut);
// The colour comes back in the given space.
int32_t HostPickColor8(uint8_t color[4], int16_t space, uint8_t* gamut);
// The same on 16-bit values: the host's 16-to-8-bit conversion first, its 8-to-16-bit
// conversion of the answer last.
int32_t HostPickColorNative16(uint16_t color[4], int16_t* space, uint8_t* gamut);
int32_t HostPickColor16(uint16_t color[4], int16_t space, uint8_t* gamut);
