#pragma once
// The fourteen toolkit fonts that ADMFont values 0 to 13 select for items.
// Created on first use, not when the library loads: a wxFont needs the
// toolkit running. Internal to the library.

#include <cstdint>

class wxFont;

class ADMFontTable
{
public:
    static constexpr int32_t kCount = 14;

    // The table font of an ADMFont value (0 to 13); null for any other value.
    static wxFont* Get(int32_t admFont);
    // Whether the value belongs to the small size group (2, 4, 6, 8).
    static bool IsSmall(int32_t admFont);
    // Sets the point size of the small-group fonts and of the normal-group fonts.
    static void SetSizes(int32_t small, int32_t normal);
    // Frees the fonts (at unload); the next Get creates them again.
    static void Destroy();
};
