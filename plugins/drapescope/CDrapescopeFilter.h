#pragma once
// The per-pixel kernel that drapes one panel of the design over the model
// photograph. For every output pixel inside one of the panel's model-grid cells it
// finds the matching texture point through the cell's perspective (its two
// vanishing points), takes a colour there (the texture, the fill colour, or a
// checkerboard showing the mapping), shades it with the model's light and shadow
// and blends it over the output, weighted by the mask.
//
// The preview's layer runs it once per visible panel and tile: it declines row
// bands, and every run answers 0.

#include "framework/filters/CImageFilter.h"

#include <cstdint>

class CDrapescopePanel;

// The texture's repeat: a brick (rows shifted sideways) or drop (columns shifted
// down) tile with its shift as a fraction, in texture pixels.
struct DrapescopeRepeat
{
    uint8_t brick = 0;
    int16_t numerator = 0;
    int16_t denominator = 0;
    uint8_t unused[2] = {};
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
    uint8_t reserved[16] = {};
};

struct DrapescopeFilterParams
{
    const CDrapescopePanel* panel = nullptr;
    int16_t displayMode = 1;             // 1 checkerboard, 2 fill
    uint8_t smooth = 0;                  // 1: the average over the pixel's footprint in the texture
    uint8_t blendBase = 1;               // 1 over the destination pixel, 0 over the source pixel
    const TImageRect* mask = nullptr;    // aligned with the source; null: opaque
    const TImageRect* shadows = nullptr; // aligned with the source
    const TImageRect* texture = nullptr; // in its own coordinates; null: none
    int16_t textureMode = 3;             // 1 grey, 2 indexed, 3 RGB, 4 CMYK
    double textureScale = 1.0;
    uint8_t palette[3][256] = {};
    DrapescopeRepeat repeat;
    uint8_t fillColor[4] = {};
    int16_t fillSpace = 0;
    int16_t alphaPlane = -1; // else the texture has an alpha plane after its colour planes
    double angleOffset = 0;
    double modelScale = 1.0;
    int16_t documentMode = 3;  // 1 grey, 3 RGB, 4 CMYK
    int16_t fillMode = 1;      // 1 image, 2 colour, 3 sampled as 1
    int16_t shadowsIndex = -2; // -2 none, -1 the model's own luminance, else the shadows plane
    int16_t checkerSize = 8;
    uint8_t checkerA[4] = {};
    uint8_t checkerB[4] = {};
};

class CDrapescopeFilter : public CImageFilter
{
public:
    CDrapescopeFilter() = default;

    void SetParameters(const void* params) override;
    void* GetParameters() override;
    int16_t End() override;
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;
    bool CanFilterInBands() override;

    // The shading table of a panel's contrast, brightness and light: entries 0..510,
    // those above 255 lighten towards white.
    static void BuildShadingTable(int16_t contrast, int16_t brightness, int16_t light, int16_t table[256]);
    // One colour byte c shaded by the table value t.
    static int32_t Shade(int32_t t, int32_t c)
    {
        if (t <= 255)
            return (t * c + 255) >> 8;
        return int32_t(255 - (255 - c) / 255.0 * (510 - t));
    }
    // The texture-space rounding of the filter: floor, or (for negative values) the
    // floor of the value plus 0.99999; ceiling likewise with minus 0.99999.
    static int32_t FloorSide(double value);
    static int32_t CeilSide(double value);

private:
    DrapescopeFilterParams m_params;
};
