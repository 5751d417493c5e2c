#pragma once
// The records through which views and data sources read a container's children:
// the child info record (what is under a point, or the field of a name) and the
// child value record (a child's value for editing, copy and paste).

#include "libs/color/InkSchemeTable.h"
#include "libs/color/NInkLevels.h"

#include <cstdint>

struct LayoutChildInfo
{
    int32_t index = 0;
    uint32_t kind = 0;
    // The child's rectangle in template units at scale 1, truncated.
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
    uint8_t fieldType = 0;           // for field, colour and gradient children
    char dataName[256] = {};         // zero-terminated, empty without one
    int32_t gradientColumn = 0;      // gradient children only
    uint8_t gradientLabel[256] = {}; // length byte, then the label
};

struct LayoutChildValue
{
    char text[256] = {};    // the value of a text-like field, zero-terminated
    uint8_t color[16] = {}; // a colour child's value
    // A gradient child's value: 256 entries in the field type's storage (4 bytes,
    // 4 x 16-bit or 4 floats each), then 256 stop bytes (255 marks a stop).
    uint8_t gradient[4576] = {};
    char colorName[256] = {};
    uint8_t extraPresent = 0;
    uint8_t secondInks = 0;
    InkLevelTable inkSelection{};
    InkSchemeTable inkTable{};
    int32_t sourceNumber = 0;
    int16_t sourceIndex = 0;
    char sourceText[256] = {};
    char secondSourceText[256] = {};
};
