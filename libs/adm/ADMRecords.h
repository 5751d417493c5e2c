#pragma once
// The records that cross the dialog-manager interface. Integers are
// little-endian and the fields follow each other without padding.

#include "platform/psapi/PSTypes.h" // SPPlugin, SPPlatformFileSpecification

#include <cstddef>
#include <cstdint>

// Left, top, right, bottom; right and bottom exclusive.
struct _t_ADMRect
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(_t_ADMRect) == 16 && offsetof(_t_ADMRect, bottom) == 12);

struct _t_ADMPoint
{
    int32_t h;
    int32_t v;
};
static_assert(sizeof(_t_ADMPoint) == 8 && offsetof(_t_ADMPoint, v) == 4);

// Three 16-bit channels; drawn by their high bytes.
struct _t_ADMRGBColor
{
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};
static_assert(sizeof(_t_ADMRGBColor) == 6);

// Six elements copied in order to and from a drawer's transform
// (m11, m12, m21, m22, dx, dy).
struct _t_ADMRealMatrix
{
    float a;
    float b;
    float c;
    float d;
    float tx;
    float ty;
};
static_assert(sizeof(_t_ADMRealMatrix) == 24);

struct ADMFontInfo
{
    int32_t height;
    int32_t ascent;
    int32_t descent;
    int32_t leading; // external leading
    int32_t widestChar;
};
static_assert(sizeof(ADMFontInfo) == 20);

// Records that only reach operations which do nothing; the library never
// reads or writes them.
struct _t_ADMFixedMatrix
{
    int32_t a, b, c, d, tx, ty;
};
struct _t_ADMAGMImageRecord
{
    void* data;
};
struct _t_ADMAGMPort
{
    void* port;
};
