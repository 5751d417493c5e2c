#pragma once
// Expands 8-bit RGB into RGB, Lab and HSB planes: destination planes 0-2 the source's R,
// G, B; 3-5 L, a, b (sRGB, D65, L scaled to 0..255, a and b offset by 128); 6-9 hue,
// saturation, brightness and (max + min) / 2; 10 on the source's planes 3 on. The
// destination must hold the source's planes + 7, else -1 and nothing is written.
//
// Every power, cube root, division and hue mapping comes from tables (about 1.1 MB) that
// are built once per process, on first use and thread-safely, and shared read-only by
// every filter object. Each call keeps the values of the colours it has met in a small
// cache of its own, so a design's few hundred colours are worked out once per tile.

#include "framework/filters/CImageFilter.h"

class CConvertRGBLABHSBIF : public CImageFilter
{
public:
    CConvertRGBLABHSBIF();
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;

    struct Tables;

private:
    const Tables& m_tables;
};
