#pragma once
// Converts the colour planes of an area from one colour space and profile to another
// through the process-wide colour converter (StConvertPixels). The source's first planes
// (as many as the source space has) are copied into an interleaved scratch image of the
// source area (each thread's own), converted there, and copied into the destination's
// first planes; planes past the colour planes on both sides (a transparency plane) are
// carried over as they are. 8 and 16 bits. Several tiles or bands of one filter convert
// at once, without a lock of the filter's: the parameters must not change during a run,
// and the converters keep what they share to themselves.
//
// Colour-space codes: 0 RGB, 1 HSB, 2 CMYK, 3 Lab, 4 gray, 5 HSL.

#include "framework/filters/CImageFilter.h"

#include <cstddef>

class CConvertColorProfileIF : public CImageFilter
{
public:
    struct Parameters
    {
        int16_t m_sourceSpace = 0;
        int16_t m_destinationSpace = 0;
        char m_sourceProfile[256] = {};
        char m_destinationProfile[256] = {};
        int32_t m_intent = -1;      // -1: the colour settings' default
        uint8_t m_blackPoint = 255; // 255: the colour settings' value
        uint8_t m_reserved = 0;
        uint8_t m_sameSize = 0;
        uint8_t m_padding[5] = {};
    };
    static_assert(sizeof(Parameters) == 528 && offsetof(Parameters, m_intent) == 516);

    void SetParameters(const void* params) override;
    // As asked, with a composite mask (target or merged) widened to every channel, in the
    // image mode of the source space; -50 for a source space above 5.
    int16_t GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels, int32_t& sourceMode,
                             const VRect& bounds, const ChannelSelection& channels, int32_t mode) override;
    // -1 for a depth other than 8 or 16 or an exception in the conversion, -108 for an
    // unknown space or a refused conversion, else a copy's code (0 success).
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;

private:
    Parameters m_parameters;
};
