/*
 * Fills a raster block with its reset values and limits later changes, all in one byte array with
 * fields at fixed offsets. Each setter writes its own field, and setting the raster type may also
 * reset the threshold. The tone curve is indexed at run time, so it is handled as raw bytes.
 */
#include "plugins/storkcommon/GrtRasterBlock.h"

#include "plugins/storkcommon/StorkClamp.h"

namespace tvrk::stork {

namespace {
constexpr size_t kToneCurve = 32;
constexpr int kToneEntries = 101;
} // namespace

GrtRasterBlock::GrtRasterBlock()
{
    m_block.PutText<0, 8>("RSTDATEN");
    m_block.Put<12, int16_t>(1);
    m_block.Put<14, int16_t>(-1);
    m_block.Put<16, float>(27.0f);
    m_block.Put<20, float>(15.0f);
    m_block.Put<24, float>(10.0f);
    m_block.Put<28, float>(10.0f);
    uint8_t bytes[kSize];
    m_block.CopyOut(bytes);
    for (int k = 0; k < kToneEntries; ++k) {
        // Integer division gives 255 at k = 0, 255 - 127 = 128 at k = 50 and 0 at k = 100. The 101
        // entries end at byte 233, just before the dot name at 234.
        const int value = 255 - (255 * k) / 100;
        bytes[kToneCurve + 2 * k] = uint8_t(value & 0xFF);
        bytes[kToneCurve + 2 * k + 1] = uint8_t((value >> 8) & 0xFF);
    }
    m_block.CopyIn(bytes);
}

int16_t GrtRasterBlock::ToneCurve(int k) const
{
    if (k < 0 || k >= kToneEntries)
        return 0;
    const auto& b = m_block.Bytes();
    return int16_t(uint16_t(b[kToneCurve + 2 * k] | (b[kToneCurve + 2 * k + 1] << 8)));
}

void GrtRasterBlock::SetRasterType(int16_t type)
{
    m_block.Put<12, int16_t>(type);
    // A threshold of 0 or a negative code passes unchanged, while 128 with type 1 becomes -1.
    if (type != 0 && Threshold() > 0)
        m_block.Put<14, int16_t>(-1);
}

void GrtRasterBlock::SetThreshold(int16_t threshold)
{
    m_block.Put<14, int16_t>(threshold < 0 ? threshold : int16_t(std::min<int>(threshold, 255)));
}

void GrtRasterBlock::SetFrequency(float v)
{
    m_block.Put<16, float>(Clamp(v, 0.1f, 100.0f));
}
void GrtRasterBlock::SetAngle(float v)
{
    m_block.Put<20, float>(Clamp(v, -360.0f, 360.0f));
}
void GrtRasterBlock::SetResolutionX(float v)
{
    m_block.Put<24, float>(Clamp(v, 0.1f, 100.0f));
}
void GrtRasterBlock::SetResolutionY(float v)
{
    m_block.Put<28, float>(Clamp(v, 0.1f, 100.0f));
}

} // namespace tvrk::stork
