#pragma once
// The font a drawer selects for its text: the face name mapped as the drawing
// surface always has ("Geneva" -> "Arial", "Charcoal" -> "Garamont"), the
// style, and the character height in device units. fontconfig resolves the
// face ("Arial" to a metric-compatible font, unknown faces to a fallback).

#include <cstdint>
#include <string>

struct NDrawerFont
{
    std::string face;
    int32_t weight = 400; // 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    int32_t pixelSize = 12; // em height in device units

    // Style 1 bold, 2 italic, 4 underline, 0 plain; any other value (the bits
    // are not combined) leaves the plain font. Size 0 gives 1.
    static NDrawerFont Select(const char* name, int32_t style, int32_t size);
};
