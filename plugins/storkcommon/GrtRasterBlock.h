#pragma once
// The halftone raster with which the engraver turns a greyscale image into dots: a
// 256-byte little-endian block stored after the pixel lines of an engraving file and kept
// in a document between opening and saving. Setters keep each value in its range.
#include "plugins/storkcommon/LittleEndianBlock.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tvrk::stork {

class GrtRasterBlock
{
public:
    static constexpr size_t kSize = 256;
    static constexpr size_t kDotNameLength = 22;

    // The reset values: type 1, threshold -1, 27 points per cm at 15 degrees, 10 pixels
    // per mm each way, a falling linear tone curve, no dot name.
    GrtRasterBlock();
    explicit GrtRasterBlock(const uint8_t* bytes) { SetBytes(bytes); }

    // The 256 bytes as they stand; the magic is neither checked nor changed.
    void SetBytes(const uint8_t* bytes) { m_block.CopyIn(bytes); }
    void GetBytes(uint8_t* bytes) const { m_block.CopyOut(bytes); }
    const std::array<uint8_t, kSize>& Bytes() const { return m_block.Bytes(); }

    std::string Magic() const { return m_block.GetText<0, 8>(); }
    int16_t RasterType() const { return m_block.Get<12, int16_t>(); }
    int16_t Threshold() const { return m_block.Get<14, int16_t>(); }
    float Frequency() const { return m_block.Get<16, float>(); }
    float Angle() const { return m_block.Get<20, float>(); }
    float ResolutionX() const { return m_block.Get<24, float>(); }
    float ResolutionY() const { return m_block.Get<28, float>(); }
    int16_t ToneCurve(int k) const;
    std::string GetDotName() const { return m_block.GetText<234, kDotNameLength>(); }

    // Any type; a type other than 0 (threshold raster) turns a positive threshold into -1.
    void SetRasterType(int16_t type);
    // Negative values are correction codes kept as they are; others are limited to 0..255.
    void SetThreshold(int16_t threshold);
    void SetFrequency(float pointsPerCm);
    void SetAngle(float degrees);
    void SetResolutionX(float pixelsPerMm);
    void SetResolutionY(float pixelsPerMm);
    void SetDotName(std::string_view name) { m_block.PutText<234, kDotNameLength>(name); }

private:
    LittleEndianBlock<kSize> m_block;
};

} // namespace tvrk::stork
