#pragma once
// The records of a Stork PUB file: the 100-byte header at its start (also the document
// resource 'Hpub') and the 704-byte block of engraving output parameters (at the
// header's outputOffset, also the resource 'Hout'). Little-endian, read and written
// field by field. The output block's setters clamp each value and then update the
// fields that depend on it, in the order the record gives.
#include "plugins/storkcommon/LittleEndianBlock.h"

#include <cstdint>

namespace tvrk::stork {

// The five PUB pixel formats.
enum class PubFormat : int16_t { C15 = 0, GRT = 1, C08 = 2, SEP = 3, C24 = 4 };

class PubHeader
{
public:
    static constexpr size_t kSize = 100;

    PubHeader() = default; // every field 0
    explicit PubHeader(const uint8_t* bytes) { m_block.CopyIn(bytes); }
    const std::array<uint8_t, kSize>& Bytes() const { return m_block.Bytes(); }

    uint32_t LineCount() const { return m_block.Get<4, uint32_t>(); }
    uint32_t LineLength() const { return m_block.Get<8, uint32_t>(); }
    uint32_t Drop() const { return m_block.Get<12, uint32_t>(); }
    uint32_t ResolutionX() const { return m_block.Get<16, uint32_t>(); } // dots per metre
    uint32_t ResolutionY() const { return m_block.Get<20, uint32_t>(); }
    uint32_t OutputOffset() const { return m_block.Get<28, uint32_t>(); }
    int16_t Format() const { return m_block.Get<32, int16_t>(); }

    // Each 1..100000 (the argument taken as unsigned first); the drop 0..lineLength,
    // lineLength itself stored as 0.
    void SetLineCount(int32_t v);
    void SetLineLength(int32_t v);
    void SetDrop(int32_t v);
    void SetResolutionX(int32_t v);
    void SetResolutionY(int32_t v);
    void SetOutputOffset(uint32_t v) { m_block.Put<28, uint32_t>(v); }
    void SetFormat(PubFormat f) { m_block.Put<32, int16_t>(int16_t(f)); }

private:
    LittleEndianBlock<kSize> m_block;
};

class PubOutputData
{
public:
    static constexpr size_t kSize = 704;

    // A new record: the five values from the document as they are, the other fields at
    // their defaults (screen circumference 640, speed 6.4, power 500, raster type 2,
    // threshold -1, frequency 27, angle 15, a falling tone curve, the block written).
    PubOutputData(double repeatWidth, double repeatHeight, double dropLength, double resolutionX,
                  double resolutionY);
    explicit PubOutputData(const uint8_t* bytes) { m_block.CopyIn(bytes); }
    const std::array<uint8_t, kSize>& Bytes() const { return m_block.Bytes(); }
    void SetBytes(const uint8_t* bytes) { m_block.CopyIn(bytes); }

    double RepeatWidth() const { return m_block.Get<0, double>(); }
    double RepeatHeight() const { return m_block.Get<8, double>(); }
    double DropLength() const { return m_block.Get<16, double>(); }
    double ResolutionX() const { return m_block.Get<24, double>(); }
    double ResolutionY() const { return m_block.Get<32, double>(); }
    int32_t WriteOutputBlock() const { return m_block.Get<40, int32_t>(); }
    int32_t RepeatsPerCircumference() const { return m_block.Get<44, int32_t>(); }
    double ScreenCircumference() const { return m_block.Get<64, double>(); }
    double OutputWidth() const { return m_block.Get<72, double>(); }
    double OutputHeight() const { return m_block.Get<80, double>(); }
    double OutputStart() const { return m_block.Get<88, double>(); }
    double StartDeltaX() const { return m_block.Get<96, double>(); }
    double StartDeltaY() const { return m_block.Get<104, double>(); }
    double CutSpeed() const { return m_block.Get<112, double>(); }
    double OutputFocus() const { return m_block.Get<120, double>(); }
    double OutputPower() const { return m_block.Get<128, double>(); }
    double PulseLength() const { return m_block.Get<136, double>(); }
    int16_t EngraveMode() const { return m_block.Get<144, int16_t>(); }
    int16_t RasterType() const { return m_block.Get<146, int16_t>(); }
    int16_t Threshold() const { return m_block.Get<148, int16_t>(); }
    double Frequency() const { return m_block.Get<152, double>(); }
    double Angle() const { return m_block.Get<160, double>(); }
    int16_t ToneCurve(int k) const;

    void SetRepeatWidth(double v);
    void SetRepeatHeight(double v);
    void SetDropLength(double v);
    void SetResolutionX(double v);
    void SetResolutionY(double v);
    void SetWriteOutputBlock(bool on) { m_block.Put<40, int32_t>(on ? 1 : 0); }
    void SetRepeatsPerCircumference(int32_t n);
    void SetScreenCircumference(double v);
    void SetOutputWidth(double v);
    void SetOutputHeight(double v);
    void SetOutputStart(double v);
    void SetStartDeltaX(double v);
    void SetStartDeltaY(double v);
    void SetCutSpeed(double v);
    void SetOutputFocus(double v);
    void SetOutputPower(double v);
    void SetPulseLength(double v);
    void SetEngraveMode(int16_t v) { m_block.Put<144, int16_t>(v); }

private:
    void UpdateRepeats();
    LittleEndianBlock<kSize> m_block;
};

} // namespace tvrk::stork
