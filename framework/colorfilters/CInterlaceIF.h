#pragma once
// Moves 8-bit pixels between layouts: every destination plane k of every pixel takes the
// source's plane k, each record addressed with its own column, row and plane bytes (a
// planar source fills an interleaved destination, or the reverse). A source with fewer
// planes than the destination answers -1 and writes nothing.

#include "framework/filters/CImageFilter.h"

class CInterlaceIF : public CImageFilter
{
public:
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;
    virtual int16_t ReservedOperation() { return 0; }
    virtual int16_t FilterPixels(const TImageRect* source, const TImageRect* destination,
                                 const VRect* sourceArea, const VRect* destinationArea);
};
