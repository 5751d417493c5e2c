/*
 * Writes the fields of the two PUB records into their byte blocks and keeps them within limits.
 * Some limits are read from fields already in the block, so the order of calls matters: the line
 * length goes before the drop, and the repeat height before the drop length. Some setters also
 * recompute a dependent field, which replaces a value set there earlier. The constructor stores
 * the document's five values unclamped and derives the rest from them.
 */
#include "plugins/storkcommon/PubRecords.h"

#include "plugins/storkcommon/StorkClamp.h"

#include <cmath>

namespace tvrk::stork {

namespace {

constexpr uint32_t kMaxSize = 100000;

} // namespace

// A negative count ends at the top of the range: -1 is seen as 4294967295 and stored as 100000.
void PubHeader::SetLineCount(int32_t v)
{
    m_block.Put<4, uint32_t>(ClampUnsigned(v, 1, kMaxSize));
}

void PubHeader::SetLineLength(int32_t v)
{
    m_block.Put<8, uint32_t>(ClampUnsigned(v, 1, kMaxSize));
}

void PubHeader::SetDrop(int32_t v)
{
    // The limit is the line length stored at this moment. A drop of a whole line equals no drop,
    // so with length 500 both 500 and -1 are stored as 0.
    const uint32_t d = ClampUnsigned(v, 0, LineLength());
    m_block.Put<12, uint32_t>(d == LineLength() ? 0 : d);
}

void PubHeader::SetResolutionX(int32_t v)
{
    m_block.Put<16, uint32_t>(ClampUnsigned(v, 1, kMaxSize));
}

void PubHeader::SetResolutionY(int32_t v)
{
    m_block.Put<20, uint32_t>(ClampUnsigned(v, 1, kMaxSize));
}

PubOutputData::PubOutputData(double repeatWidth, double repeatHeight, double dropLength, double resolutionX,
                             double resolutionY)
{
    m_block.Put<0, double>(repeatWidth);
    m_block.Put<8, double>(repeatHeight);
    m_block.Put<16, double>(dropLength);
    m_block.Put<24, double>(resolutionX);
    m_block.Put<32, double>(resolutionY);
    m_block.Put<40, int32_t>(1);
    // The circumference must be in place before UpdateRepeats, which divides it by the repeat
    // height.
    m_block.Put<64, double>(640.0);
    UpdateRepeats();
    m_block.Put<72, double>(repeatWidth);
    m_block.Put<80, double>(repeatHeight);
    m_block.Put<112, double>(6.4);
    // The same rule as in SetResolutionX: a resolution of 10 gives 1000 / 10 * 1.25 = 125. Here
    // the resolution is not clamped, so 0 is caught before the division.
    m_block.Put<120, double>(resolutionX != 0.0 ? Clamp(std::round(1000.0 / resolutionX * 1.25), 10.0, 500.0)
                                                : 500.0);
    m_block.Put<128, double>(500.0);
    m_block.Put<146, int16_t>(2);
    m_block.Put<148, int16_t>(-1);
    m_block.Put<152, double>(27.0);
    m_block.Put<160, double>(15.0);
    // Put takes its offset as a template argument, which a loop index cannot be, so the curve is
    // filled in a copy and the whole block copied back.
    std::array<uint8_t, kSize> bytes = m_block.Bytes();
    for (int k = 0; k < 256; ++k) {
        bytes[size_t(188 + 2 * k)] = uint8_t(255 - k); // 255 .. 0, high bytes 0
        bytes[size_t(189 + 2 * k)] = 0;
    }
    m_block.CopyIn(bytes.data());
}

int16_t PubOutputData::ToneCurve(int k) const
{
    if (k < 0 || k > 255)
        return 0;
    const uint8_t* p = m_block.Bytes().data() + 188 + 2 * k;
    return int16_t(p[0] | p[1] << 8);
}

void PubOutputData::UpdateRepeats()
{
    const double height = RepeatHeight();
    // +0.5 and truncated; a height of 0 (a hostile block) gives the top of the range.
    const double n = height > 0.0 ? std::trunc(ScreenCircumference() / height + 0.5) : 9999.0;
    // Clamping comes before the cast because a tiny height gives a quotient too large for int32_t.
    // Circumference 640 and height 250 give 2.56 + 0.5, so 3 repeats.
    m_block.Put<44, int32_t>(int32_t(Clamp(n, 1.0, 9999.0)));
}

void PubOutputData::SetRepeatWidth(double v)
{
    m_block.Put<0, double>(Clamp(v, 1.0, 100000.0));
    // A narrower repeat pulls the output start back with it: a start of 300 becomes 200 when the
    // width is set to 200.
    m_block.Put<88, double>(Clamp(OutputStart(), 0.0, RepeatWidth()));
}

void PubOutputData::SetRepeatHeight(double v)
{
    // One repeat may not be taller than the screen's circumference; the inner max keeps the upper
    // bound from falling below the lower one.
    m_block.Put<8, double>(Clamp(v, 1.0, std::max(1.0, ScreenCircumference())));
    UpdateRepeats();
}

void PubOutputData::SetDropLength(double v)
{
    const double d = Clamp(v, 0.0, RepeatHeight());
    m_block.Put<16, double>(d == RepeatHeight() ? 0.0 : d);
}

void PubOutputData::SetResolutionX(double v)
{
    m_block.Put<24, double>(Clamp(v, 0.1, 100.0));
    // This replaces any focus set before, so a focus of one's own has to be set after the
    // resolution. The division reads the stored value, which is at least 0.1.
    m_block.Put<120, double>(Clamp(std::round(1000.0 / ResolutionX() * 1.25), 10.0, 500.0));
}

void PubOutputData::SetResolutionY(double v)
{
    m_block.Put<32, double>(Clamp(v, 0.1, 100.0));
}

void PubOutputData::SetRepeatsPerCircumference(int32_t n)
{
    // The number holds only until the repeat height or the circumference is set, as both compute
    // it anew.
    m_block.Put<44, int32_t>(Clamp(n, 1, 9999));
}

void PubOutputData::SetScreenCircumference(double v)
{
    m_block.Put<64, double>(Clamp(v, 1.0, 100000.0));
    // The repeat height is left alone even when it now exceeds the circumference: 300 / 640 + 0.5
    // truncates to 0, which is raised to 1 repeat.
    UpdateRepeats();
}

void PubOutputData::SetOutputWidth(double v)
{
    m_block.Put<72, double>(Clamp(v, 1.0, 100000.0));
}

void PubOutputData::SetOutputHeight(double v)
{
    m_block.Put<80, double>(Clamp(v, 1.0, 100000.0));
}

void PubOutputData::SetOutputStart(double v)
{
    m_block.Put<88, double>(Clamp(v, 0.0, OutputWidth()));
}

void PubOutputData::SetStartDeltaX(double v)
{
    m_block.Put<96, double>(Clamp(v, 0.0, 100000.0));
}

void PubOutputData::SetStartDeltaY(double v)
{
    m_block.Put<104, double>(Clamp(v, 0.0, 100000.0));
}

void PubOutputData::SetCutSpeed(double v)
{
    m_block.Put<112, double>(Clamp(v, 0.05, 25.0));
}

void PubOutputData::SetOutputFocus(double v)
{
    m_block.Put<120, double>(Clamp(v, 10.0, 500.0));
}

void PubOutputData::SetOutputPower(double v)
{
    m_block.Put<128, double>(Clamp(v, 0.0, 1000.0));
}

void PubOutputData::SetPulseLength(double v)
{
    m_block.Put<136, double>(Clamp(v, 0.0, 300.0));
}

} // namespace tvrk::stork
