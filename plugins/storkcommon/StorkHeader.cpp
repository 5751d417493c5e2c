/*
 * Keeps the engraver and plotter parameters in one byte block, with m_geometry beside it as the
 * image that the resets derive sizes from. A reset writes the base values first, then works out
 * focus, time and usability from them, so the order of its writes matters. Setters write their own
 * field and then call the updates that read it back from the block. The focus updates are virtual:
 * the output data takes its focus from the linked raster or the image resolution instead of the
 * engrave and plot resolutions.
 */
#include "plugins/storkcommon/StorkHeader.h"

#include "plugins/storkcommon/StorkClamp.h"

#include <algorithm>

namespace tvrk::stork {

namespace {

constexpr uint32_t kMaxPixels = 100000;

float ClampF(float v, float lo, float hi)
{
    return Clamp(v, lo, hi);
}

// A NaN fails both comparisons and so counts as out of range.
bool Within(float v, float lo, float hi)
{
    return v >= lo && v <= hi;
}

} // namespace

uint32_t ParseFractionText(std::string_view text)
{
    text = text.substr(0, 255);
    uint16_t numerator = 0;
    uint16_t denominator = 0;
    const size_t slash = text.find('/');
    auto parse = [](std::string_view part) {
        uint16_t value = 0;
        for (char c : part)
            if (c >= '0' && c <= '9')
                value = uint16_t(value * 10u + uint16_t(c - '0'));
        return value;
    };
    // Text without a slash is read as the denominator with numerator 0, so "12" gives 0 and 12.
    // Only the first slash splits: "1/2/3" gives 1 and 23, because the second slash is skipped
    // like any other non-digit.
    if (slash == std::string_view::npos) {
        denominator = parse(text);
    } else {
        numerator = parse(text.substr(0, slash));
        denominator = parse(text.substr(slash + 1));
    }
    return (uint32_t(numerator) << 16) | denominator;
}

CSTK_SEP_Header::CSTK_SEP_Header(int32_t width, int32_t height, int32_t drop, float resolutionX,
                                 float resolutionY)
{
    m_block.Put<48, int32_t>(width);
    m_block.Put<52, int32_t>(height);
    m_block.Put<56, int32_t>(drop);
    m_block.Put<60, float>(resolutionX);
    m_block.Put<64, float>(resolutionY);
    m_geometry = {width, height, drop, resolutionX, resolutionY};
    m_hasGeometry = true;
    // Virtual calls do not reach a derived class during construction. An output-data object built
    // through this constructor therefore carries the header's stamp and preview flag until its own
    // Reset is called.
    CSTK_SEP_Header::Reset();
}

CSTK_SEP_Header::CSTK_SEP_Header(const uint8_t* bytes)
{
    SetBlock(bytes);
}

void CSTK_SEP_Header::SetBlock(const uint8_t* bytes)
{
    m_block.CopyIn(bytes);
    SyncGeometry();
}

void CSTK_SEP_Header::GetBlock(uint8_t* bytes)
{
    // Validation is virtual and changes flags in the block, so it must run before the copy;
    // otherwise the stored bytes would carry the old flags.
    Validate();
    m_block.CopyOut(bytes);
}

void CSTK_SEP_Header::SyncGeometry()
{
    // The first sync takes the block's values as they stand; later ones limit them. An object
    // built from sizes already has its geometry, so even its first SetBlock takes the limiting
    // path. The block itself is not changed either way.
    if (!m_hasGeometry) {
        m_geometry = {SizeX(), SizeY(), Drop(), ResolutionX(), ResolutionY()};
        m_hasGeometry = true;
        return;
    }
    m_geometry.width = std::clamp(SizeX(), 1, int32_t(kMaxPixels));
    m_geometry.height = std::clamp(SizeY(), 1, int32_t(kMaxPixels));
    // The height is limited before it serves as the upper bound here, because std::clamp needs its
    // low bound not above its high one. A drop of a full height equals no drop: height 500 and
    // drop 700 give 500, then 0.
    m_geometry.drop = std::clamp(Drop(), 0, m_geometry.height);
    if (m_geometry.drop == m_geometry.height)
        m_geometry.drop = 0;
    m_geometry.resolutionX = ClampF(ResolutionX(), 0.1f, 100.0f);
    m_geometry.resolutionY = ClampF(ResolutionY(), 0.1f, 100.0f);
}

// Size, drop and image resolution are left alone, as the resets below depend on them. The flags
// are replaced as a whole, which also clears kValidated.
void CSTK_SEP_Header::ResetWith(float stamp, uint16_t flags)
{
    m_block.Put<0, int32_t>(0);
    m_block.Put<4, float>(stamp);
    m_block.Put<68, float>(0.0f);
    m_block.Put<72, uint16_t>(flags);
    m_block.Put<78, uint16_t>(0);
    m_block.Put<82, int16_t>(1);
    m_block.PutText<168, kRemarksLength>("");
    m_block.Put<196, int32_t>(0);
    // Unlinked before the two resets, so they write resolutions into the block and not into a
    // raster. After a full reset the link has to be set again.
    m_raster = nullptr;
    ResetEngraver();
    ResetPlotter();
}

void CSTK_SEP_Header::Reset()
{
    ResetWith(9.0f, kWritePreview);
}

void CSTK_SEP_Header::ResetEngraver()
{
    m_block.Put<76, uint16_t>(0);
    m_block.Put<80, int16_t>(1);
    m_block.Put<88, float>(640.0f);
    // Example: 1000 x 2000 pixels at 10 per mm are 100 x 200 mm. 640 / 200 + 0.5 = 3.7 gives 3
    // repeats of 213.33 mm, and the width grows by the same factor, 1.0667, to 106.67 mm, which
    // keeps the proportions.
    const float heightMm = float(m_geometry.height) / m_geometry.resolutionY;
    const float widthMm = float(m_geometry.width) / m_geometry.resolutionX;
    // At least one repeat around the screen: an image taller than the screen would
    // otherwise give no repeat and a division by zero.
    const int32_t repeats =
        int32_t(std::clamp<int64_t>(TruncateToInteger(640.0f / heightMm + 0.5f), 1, INT32_MAX));
    m_block.Put<84, int32_t>(repeats);
    const float repeatHeight = ScreenCircumference() / float(repeats);
    m_block.Put<96, float>(repeatHeight);
    const float scale = repeatHeight / heightMm;
    m_block.Put<92, float>(widthMm * scale);
    // Both branches divide by the repeat sizes just written, so those must be in the block first.
    // With a raster linked, the raster takes the new resolution and the block's own engrave
    // resolution stays as it was.
    if (m_raster) {
        m_raster->SetResolutionX(float(m_geometry.width) / EngraveRepeatWidth());
        m_raster->SetResolutionY(float(m_geometry.height) / EngraveRepeatHeight());
    } else {
        SetEngraveResolution(float(SizeX()) / EngraveRepeatWidth());
    }
    m_block.Put<104, float>(1600.0f);
    m_block.Put<108, float>(0.0f);
    m_block.Put<112, float>(6.4f);
    m_block.Put<120, float>(500.0f);
    m_block.Put<124, int16_t>(2);
    // Focus and time read the resolution, speed, mode and circumference back from the block, so
    // they come after those writes, and the validation comes last.
    UpdateEngraveFocus();
    UpdateEngraveTime();
    m_block.Put<204, float>(0.0f);
    m_block.Put<208, float>(0.0f);
    m_block.Put<212, float>(0.0f);
    ValidateEngraver();
}

void CSTK_SEP_Header::ResetPlotter()
{
    m_block.Put<78, uint16_t>(0);
    m_block.Put<82, int16_t>(1);
    // Unlike the engraver's, the plotter's repeat keeps the image's real size, with no fitting to
    // a circumference. The plot area set below starts as exactly one repeat.
    m_block.Put<128, float>(float(m_geometry.height) / m_geometry.resolutionY);
    m_block.Put<132, float>(float(m_geometry.width) / m_geometry.resolutionX);
    if (m_raster) {
        m_raster->SetResolutionX(float(m_geometry.width) / PlotRepeatWidth());
        m_raster->SetResolutionY(float(m_geometry.height) / PlotRepeatHeight());
    } else {
        SetPlotResolution(float(SizeX()) / PlotRepeatWidth());
    }
    m_block.Put<140, float>(PlotRepeatHeight());
    m_block.Put<144, float>(PlotRepeatWidth());
    m_block.Put<148, float>(0.0f);
    m_block.Put<156, float>(100.0f);
    m_block.Put<160, float>(18.0f);
    m_block.Put<164, int16_t>(1);
    UpdatePlotFocus();
    UpdatePlotTime();
    ValidatePlotter();
}

void CSTK_SEP_Header::Validate()
{
    ValidateEngraver();
    ValidatePlotter();
    // Set whatever the two checks found: the flag says that they ran, while Engravable and
    // Plotable hold their results.
    SetFlag(kValidated, true);
}

void CSTK_SEP_Header::ValidateEngraver()
{
    // The unsigned cast lets one comparison reject negative drops too: -1 becomes 4294967295.
    const bool ok = Within(EngraveRepeatWidth(), 0.1f, 6000.0f) &&
                    Within(EngraveRepeatHeight(), 0.1f, 3000.0f) && uint32_t(Drop()) <= kMaxPixels &&
                    RepeatsPerCircumference() >= 1 && RepeatsPerCircumference() <= 9999 &&
                    Within(EngraveBegin(), 0.0f, 6000.0f) && Within(EngraveWidth(), 0.0f, 6000.0f) &&
                    Within(EngraveSpeed(), 0.05f, 25.0f) && Within(EngraveFocus(), 10.0f, 500.0f) &&
                    Within(LaserPower(), 1.0f, 1000.0f) && Within(PulseLength(), 0.0f, 300.0f);
    SetEngravable(ok);
}

void CSTK_SEP_Header::ValidatePlotter()
{
    const bool ok = Within(PlotRepeatWidth(), 0.1f, 6000.0f) && Within(PlotRepeatHeight(), 0.1f, 6000.0f) &&
                    uint32_t(Drop()) <= kMaxPixels && Within(PlotWidth(), 0.0f, 6000.0f) &&
                    Within(PlotHeight(), 0.0f, 6000.0f) && Within(PlotBegin(), 0.0f, 6000.0f) &&
                    Within(StartDeltaX(), -2000.0f, 2000.0f) && Within(StartDeltaY(), 0.0f, 1000.0f) &&
                    Within(PlotPower(), 0.0f, 255.0f) && Within(PlotSpeed(), 1.0f, 25.0f) &&
                    Within(PlotFocus(), 15.0f, 250.0f);
    SetPlotable(ok);
}

void CSTK_SEP_Header::SetRaster(GrtRasterBlock*)
{
    m_raster = nullptr;
}

void CSTK_SEP_Header::UpdateEngraveFocus()
{
    // Rounded to a whole number before it is limited: 16 pixels per mm give 62.5 * 1.25 = 78.125,
    // stored as 78. The plotter's focus keeps the fraction.
    SetEngraveFocus(float(RoundHalfAway(1000.0 / double(EngraveResolution()) * 1.25)));
}

void CSTK_SEP_Header::UpdatePlotFocus()
{
    SetPlotFocus(1000.0f / PlotResolution() * 1.25f);
}

void CSTK_SEP_Header::UpdateEngraveTime()
{
    // A circumference of 640 at speed 6.4 takes 640 / 6400 = 0.1 second a turn.
    const double secondsPerTurn = double(ScreenCircumference()) / (double(EngraveSpeed()) * 1000.0);
    double t = (double(SizeX()) * double(EngraveResolution()) + 0.5) * secondsPerTurn;
    if (EngraveMode() == 0 || EngraveMode() == 3)
        t *= 2.5;
    uint16_t time = uint16_t(TruncateToInteger(t));
    if (time < 30)
        time = 30;
    m_block.Put<126, uint16_t>(time);
}

void CSTK_SEP_Header::UpdatePlotTime()
{
    // Width 100 at resolution 10 and speed 18 gives 1000.5 / 18 = 55.6, cut to 55 seconds; modes 0
    // and 2 take half as long again.
    double t = (double(PlotWidth()) * double(PlotResolution()) + 0.5) / double(PlotSpeed());
    if (PlotMode() == 0 || PlotMode() == 2)
        t *= 1.5;
    uint16_t seconds = uint16_t(TruncateToInteger(t));
    if (seconds < 30)
        seconds = 30;
    // Stored in whole minutes, rounded: 55 seconds give 1. The floor of 30 seconds is the smallest
    // count that still rounds to 1, so a short job does not show 0.
    m_block.Put<166, uint16_t>(uint16_t(TruncateToInteger(seconds / 60.0 + 0.5)));
}

void CSTK_SEP_Header::SetFlag(uint16_t bit, bool on)
{
    const uint16_t flags = Flags();
    m_block.Put<72, uint16_t>(on ? uint16_t(flags | bit) : uint16_t(flags & ~bit));
}

void CSTK_SEP_Header::RescaleDrop(float repeatHeightMm)
{
    const int32_t height = SizeY();
    if (height <= 0) {
        m_block.Put<56, int32_t>(0);
        return;
    }
    // Height 600 and drop 200 with a new repeat of 100 mm at 10 pixels per mm: 1000 * 1/3 gives
    // 333. A height of 0 or less is handled above, since it has no fraction.
    const double fraction = double(Drop()) / double(height);
    const int64_t drop = TruncateToInteger(double(repeatHeightMm) * double(ResolutionY()) * fraction);
    m_block.Put<56, int32_t>(int32_t(std::clamp<int64_t>(drop, 0, kMaxPixels)));
}

void CSTK_SEP_Header::SetSizeX(int32_t v)
{
    m_block.Put<48, int32_t>(int32_t(ClampUnsigned(v, 1, kMaxPixels)));
}
void CSTK_SEP_Header::SetSizeY(int32_t v)
{
    m_block.Put<52, int32_t>(int32_t(ClampUnsigned(v, 1, kMaxPixels)));
}

void CSTK_SEP_Header::SetDrop(int32_t v)
{
    int32_t drop = int32_t(ClampUnsigned(v, 0, kMaxPixels));
    // A drop of one full height is no drop. The test uses the height now in the block, so set the
    // height before the drop.
    if (drop == SizeY())
        drop = 0;
    m_block.Put<56, int32_t>(drop);
}

void CSTK_SEP_Header::SetResolutionX(float v)
{
    m_block.Put<60, float>(ClampF(v, 0.1f, 100.0f));
    UpdatePlotTime();
}

void CSTK_SEP_Header::SetResolutionY(float v)
{
    m_block.Put<64, float>(ClampF(v, 0.1f, 100.0f));
}

void CSTK_SEP_Header::SetPreviewOffset(int32_t v)
{
    m_block.Put<196, int32_t>(v);
    // The flag follows the offset: 0 turns the preview off, any other value on.
    SetWritePreview(v != 0);
}

void CSTK_SEP_Header::SetScreenCircumference(float v)
{
    m_block.Put<88, float>(ClampF(v, 100.0f, 1200.0f));
    // Picks the count that keeps the repeat height closest to its old value. Going from 640 to 800
    // with repeats of 213.33 mm gives 800 / 213.33 + 0.5 = 4.25, so 4 repeats of 200 mm. The new
    // circumference has to be stored first.
    SetRepeatsPerCircumference(int32_t(std::clamp<int64_t>(
        TruncateToInteger(ScreenCircumference() / EngraveRepeatHeight() + 0.5f), 0, INT32_MAX)));
    UpdateEngraveTime();
}

void CSTK_SEP_Header::SetRepeatsPerCircumference(int32_t n)
{
    m_block.Put<84, int32_t>(int32_t(ClampUnsigned(n, 1, 9999)));
    // The old height is needed for the width's ratio and must be read before it is overwritten. At
    // circumference 640, going from 2 to 4 repeats halves the height from 320 to 160, and a width
    // of 160 becomes 80.
    const float old = EngraveRepeatHeight();
    m_block.Put<96, float>(ScreenCircumference() / float(RepeatsPerCircumference()));
    m_block.Put<92, float>(EngraveRepeatHeight() / old * EngraveRepeatWidth());
    RescaleDrop(EngraveRepeatHeight());
    if (!m_raster)
        SetEngraveResolution(float(SizeX()) / EngraveRepeatWidth());
}

void CSTK_SEP_Header::SetEngraveRepeatWidth(float v)
{
    m_block.Put<92, float>(ClampF(v, 0.1f, 6000.0f));
    if (!m_raster)
        SetEngraveResolution(float(SizeX()) / EngraveRepeatWidth());
    // The begin may not pass the repeat width, so it is limited again after the width changes.
    SetEngraveBegin(EngraveBegin());
}

void CSTK_SEP_Header::SetEngraveRepeatHeight(float v)
{
    m_block.Put<96, float>(ClampF(v, 0.1f, ScreenCircumference()));
    // The height is fitted to a whole number of repeats. With circumference 640, a request for 150
    // gives 4.27, cut to 4, and the height becomes 160.
    const float repeats = ClampF(ScreenCircumference() / EngraveRepeatHeight(), 1.0f, 9999.0f);
    m_block.Put<84, int32_t>(int32_t(TruncateToInteger(repeats)));
    m_block.Put<96, float>(ScreenCircumference() / float(RepeatsPerCircumference()));
    // The drop is rescaled with the vertical resolution as it was before the last line replaces
    // it. After that write, height times resolution would come back to SizeY.
    RescaleDrop(EngraveRepeatHeight());
    if (!m_raster)
        m_block.Put<64, float>(float(SizeY()) / EngraveRepeatHeight());
}

void CSTK_SEP_Header::SetEngraveResolution(float v)
{
    m_block.Put<100, float>(ClampF(v, 5.0f, 80.0f));
    // A virtual call: in the output data the focus does not follow the value just set.
    UpdateEngraveFocus();
}

void CSTK_SEP_Header::SetEngraveWidth(float v)
{
    m_block.Put<104, float>(ClampF(v, 0.0f, 6000.0f));
}
void CSTK_SEP_Header::SetEngraveBegin(float v)
{
    m_block.Put<108, float>(ClampF(v, 0.0f, EngraveRepeatWidth()));
}

void CSTK_SEP_Header::SetEngraveSpeed(float v)
{
    m_block.Put<112, float>(ClampF(v, 0.05f, 25.0f));
    UpdateEngraveTime();
}

void CSTK_SEP_Header::SetEngraveFocus(float v)
{
    m_block.Put<116, float>(ClampF(v, 10.0f, 500.0f));
}
void CSTK_SEP_Header::SetLaserPower(float v)
{
    m_block.Put<120, float>(ClampF(v, 1.0f, 1000.0f));
}
void CSTK_SEP_Header::SetPulseLength(float v)
{
    m_block.Put<212, float>(ClampF(v, 0.0f, 300.0f));
}

void CSTK_SEP_Header::SetPlotRepeatWidth(float v)
{
    m_block.Put<132, float>(ClampF(v, 0.1f, 6000.0f));
    m_block.Put<136, float>(float(SizeX()) / PlotRepeatWidth());
    UpdatePlotFocus();
}

void CSTK_SEP_Header::SetPlotRepeatHeight(float v)
{
    m_block.Put<128, float>(ClampF(v, 0.1f, 6000.0f));
    RescaleDrop(PlotRepeatHeight());
    UpdatePlotFocus();
}

void CSTK_SEP_Header::SetPlotResolution(float v)
{
    m_block.Put<136, float>(ClampF(v, 5.0f, 80.0f));
    UpdatePlotFocus();
}

void CSTK_SEP_Header::SetPlotWidth(float v)
{
    m_block.Put<144, float>(ClampF(v, 0.0f, 6000.0f));
    UpdatePlotTime();
}

void CSTK_SEP_Header::SetPlotHeight(float v)
{
    m_block.Put<140, float>(ClampF(v, 0.1f, 6000.0f));
}
void CSTK_SEP_Header::SetPlotBegin(float v)
{
    // Limited by the current plot width, so set the width first.
    m_block.Put<148, float>(ClampF(v, 0.0f, PlotWidth()));
}
void CSTK_SEP_Header::SetPlotFocus(float v)
{
    m_block.Put<152, float>(ClampF(v, 15.0f, 250.0f));
}
void CSTK_SEP_Header::SetPlotPower(float v)
{
    m_block.Put<156, float>(ClampF(v, 0.0f, 255.0f));
}

void CSTK_SEP_Header::SetPlotSpeed(float v)
{
    m_block.Put<160, float>(ClampF(v, 1.0f, 25.0f));
    UpdatePlotTime();
}

void CSTK_SEP_Header::SetStartDeltaX(float v)
{
    m_block.Put<204, float>(ClampF(v, -2000.0f, 2000.0f));
}
void CSTK_SEP_Header::SetStartDeltaY(float v)
{
    m_block.Put<208, float>(ClampF(v, 0.0f, 1000.0f));
}

void CSTK_SEP_Outputdata::Reset()
{
    ResetWith(0.0f, 0);
}

void CSTK_SEP_Outputdata::Validate()
{
    // The base checks come first and set kValidated, which stays; just the compression and preview
    // requests are withdrawn. The offset is zeroed to agree with the cleared preview flag.
    CSTK_SEP_Header::Validate();
    SetCompressLines(false);
    SetWritePreview(false);
    m_block.Put<196, int32_t>(0);
}

void CSTK_SEP_Outputdata::SetRaster(GrtRasterBlock* raster)
{
    // The raster is borrowed and must outlive the link. Both focus values are worked out at once
    // from the new source; a later change of the raster's resolution does not update them by
    // itself.
    m_raster = raster;
    UpdatePlotFocus();
    UpdateEngraveFocus();
}

void CSTK_SEP_Outputdata::UpdateEngraveFocus()
{
    if (m_raster)
        SetEngraveFocus(1000.0f / m_raster->ResolutionX() * 1.25f);
    else
        SetEngraveFocus(float(RoundHalfAway(1000.0 / double(ResolutionX()) * 1.25)));
}

void CSTK_SEP_Outputdata::UpdatePlotFocus()
{
    const float r = m_raster ? m_raster->ResolutionX() : ResolutionX();
    SetPlotFocus(1000.0f / r * 1.25f);
}

} // namespace tvrk::stork
