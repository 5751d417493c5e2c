#pragma once
// Reads one pixel of an 8-bit image taken as the repeat tile at any position:
// wrapped everywhere (mode 0), within the repeat area (mode 1) or within the
// tile (mode 2). The image's samples are addressed from its Data with its
// steps; the repeat comes from a VRapport (a default one, made by the repeat
// records' reset for the image's size, when none is given).

#include "libs/geometric/TImageRect.h"
#include "libs/rapport/VRapport.h"

#include <cstdint>

class CImageRapp
{
public:
    CImageRapp();
    CImageRapp(const TImageRect* image, const VRapport* record);
    virtual ~CImageRapp();

    virtual void Init(const TImageRect* image, const VRapport* record);
    // The pixel's samples (first to last channel) into out: 1, or 0 with
    // nothing copied outside the mode's region, for another mode or a tile
    // without area.
    virtual int GetPixel(int32_t x, int32_t y, uint8_t* out, int32_t originX, int32_t originY,
                         int mode) const;

    // The address of the first sample of each of count pixels along a row from (x, y), as
    // GetPixel reads them (the next sample a plane step further on); null for a pixel that
    // GetPixel answers 0 for. The repeat is worked out once for the run and then followed
    // pixel by pixel, so a run costs no division per pixel.
    void SampleRow(int32_t x, int32_t y, int32_t count, int32_t originX, int32_t originY, int mode,
                   const uint8_t** out) const;
    // The image as read, for its plane step.
    const TImageRect& Image() const { return m_image; }

    int32_t GetShift() const { return m_shift; }

private:
    TImageRect m_image{};
    VRapport m_record{};
    bool m_brick = false;
    int32_t m_tileWidth = 0;
    int32_t m_tileHeight = 0;
    int32_t m_numerator = 0;
    int32_t m_denominator = 0;
    int32_t m_shift = 0;
    int32_t m_areaWidth = 0;
    int32_t m_areaHeight = 0;
};
