/*
 * Turns the parameter groups of a run into stored values: the drop and final area in the repeat
 * description, the distances in the display record, two working resolutions, and a check on the
 * visible colour channels. Lengths go through LengthToPixels, and where it answers false the
 * target field keeps what it held. Nothing is remembered between calls, but the minimum branch of
 * ApplyFinalSizeParameters reads the tileType and offsets that ApplyScriptDrop writes, so a new
 * drop has to be stored first.
 */
#include "plugins/ondavel/OndavelApply.h"

#include "plugins/ondavel/OndavelDialogSeam.h"
#include "plugins/repeatfamily/ParameterUnitCode.h"

#include "platform/psapi/PSCodes.h"

#include <algorithm>
#include <cmath>

namespace {

int16_t Clamp16(double value)
{
    // The clamp comes before the cast because converting a double outside the target range is
    // undefined; 40000.0 is stored as 32767.
    return static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
}

int32_t Clamp32(double value)
{
    // NaN compares false with both bounds and would pass through std::clamp into the cast, so it
    // is caught here.
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

} // namespace

bool LengthToPixels(double value, int32_t unit, double size, double resolution, double& pixels)
{
    // Truncation goes toward zero: -1.7 pixels gives -1, and 1.5 repeats of a size of 101 give
    // 151.
    if (unit == kMeasurePixel || unit == kMeasureNoUnit)
        pixels = std::trunc(value);
    else if (unit == kMeasureRepeat)
        pixels = std::trunc(value * size);
    else if (IsPhysicalLengthUnit(unit))
        pixels = ConvertMeasurement(value, resolution, unit, kMeasurePixel);
    else
        return false;
    return true;
}

void ApplyDistanceParameters(const OndavelParameters& p, const OndavelDocument& d, Repeat& display)
{
    double pixels = 0;
    if (LengthToPixels(p.distanceHorizontal, p.distanceHorizontalUnit, d.width, d.resolution, pixels))
        display.value2 = Clamp16(pixels);
    if (LengthToPixels(p.distanceVertical, p.distanceVerticalUnit, d.height, d.resolution, pixels))
        display.value1 = Clamp16(pixels);
    display.enabled = p.distanceRelative ? 1 : 0;
    display.blendMode = int32_t(p.distanceMethod);
    const uint32_t directions[] = {FourCC("DrRD"), FourCC("DrRU"), FourCC("DrLD"), FourCC("DrLU")};
    // The position in the table is the stored code, so DrLD gives 2; a direction not in the table
    // leaves value3 as it was.
    for (int16_t i = 0; i < 4; ++i)
        if (p.distanceDirection == directions[i])
            display.value3 = i;
    display.colorSpace = int16_t(p.distanceColorSpace);
    std::copy(p.distanceColor.begin(), p.distanceColor.end(), display.color);
}

void ApplyFinalSizeParameters(const OndavelParameters& p, const OndavelDocument& d, bool minimum, VRapport& r)
{
    // An offset of 1/3 on a document 100 wide, with tileType 0, gives extentH 300 and one document
    // height. A zero denominator means the drop is a length, and the given origin and size are
    // used instead.
    if (minimum && r.offsetDen != 0) {
        const double n = double(r.offsetDen) * double(r.offsetNum);
        r.secondBottom = 0;
        r.secondRight = 0;
        r.extentH = Clamp32(std::trunc((r.tileType ? 1.0 : n) * d.width));
        r.extentV = Clamp32(std::trunc((r.tileType ? n : 1.0) * d.height));
        return;
    }
    double left = 0, top = 0, width = 0, height = 0;
    const bool hasLeft =
        LengthToPixels(p.finalOriginHorizontal, p.finalOriginHorizontalUnit, d.width, d.resolution, left);
    const bool hasTop =
        LengthToPixels(p.finalOriginVertical, p.finalOriginVerticalUnit, d.height, d.resolution, top);
    // The final-size fields may hold the dialog's repeats entry (9): repeats of the document.
    const auto size = [&](double value, int32_t unit, double extent, double& out) {
        return LengthToPixels(value, unit == kMeasurePercent ? kMeasureRepeat : unit, extent, d.resolution,
                              out);
    };
    if (hasLeft)
        r.secondRight = Clamp32(left);
    if (hasTop)
        r.secondBottom = Clamp32(top);
    // extentH is an edge and not a width, so the origin must be stored first: left 20 and width
    // 100 give 120. If the origin was refused, the width is added to the old secondRight.
    if (size(p.finalSizeHorizontal, p.finalSizeHorizontalUnit, d.width, width))
        r.extentH = Clamp32(double(r.secondRight) + width);
    if (size(p.finalSizeVertical, p.finalSizeVerticalUnit, d.height, height))
        r.extentV = Clamp32(double(r.secondBottom) + height);
}

void ApplyScriptDrop(const OndavelParameters& p, const OndavelDocument& d, VRapport& r)
{
    r.tileType = p.horizontal ? 1 : 0;
    if (p.dropDenominator != 0.0) {
        r.offsetNum = Clamp32(p.dropValue);
        r.offsetDen = Clamp32(p.dropDenominator);
        return;
    }
    double pixels = 0;
    if (p.dropUnit == kMeasurePercent ||
        !LengthToPixels(p.dropValue, p.dropUnit, p.horizontal ? d.width : d.height, d.resolution, pixels))
        return;
    r.offsetNum = Clamp32(pixels);
    // The zero denominator marks offsetNum as pixels.
    r.offsetDen = 0;
}

double ApplyResolutionParameters(const OndavelParameters& p, const OndavelDocument& d,
                                 double* previewResolution)
{
    if (previewResolution)
        *previewResolution = d.resolution * p.previewResolution / 100.0;
    // Both values are percentages of the document's resolution: 50 on 300 pixels per inch gives
    // 150.
    return d.resolution * p.repeatResolution / 100.0;
}

int32_t CountVisibleChannels(const std::vector<PSChannelInfo>& channels)
{
    return int32_t(
        std::count_if(channels.begin(), channels.end(), [](const PSChannelInfo& c) { return c.visible; }));
}

int32_t CountVisibleAlphaChannels(const std::vector<PSChannelInfo>& channels)
{
    return int32_t(std::count_if(channels.begin(), channels.end(),
                                 [](const PSChannelInfo& c) { return c.visible && c.isAlpha; }));
}

int32_t CountVisibleColorChannels(const std::vector<PSChannelInfo>& channels)
{
    return int32_t(std::count_if(channels.begin(), channels.end(),
                                 [](const PSChannelInfo& c) { return c.visible && !c.isAlpha; }));
}

bool HasEnoughColorChannels(const std::vector<PSChannelInfo>& channels, uint32_t mode)
{
    // A mode missing from the tests below keeps 0, so even an empty channel list is enough for it.
    int32_t needed = 0;
    if (mode == psapi::kModeCMYK16 || mode == psapi::kModeCMYK)
        needed = 4;
    else if (mode == psapi::kModeGray16 || mode == psapi::kModeGrayscaleAlt || mode == psapi::kModeGrayscale)
        needed = 1;
    else if (mode == psapi::kModeLab16 || mode == psapi::kModeLab || mode == psapi::kModeRGB ||
             mode == psapi::kModeRGB16)
        needed = 3;
    return CountVisibleColorChannels(channels) >= needed;
}

int32_t DropUnitOfDialogEntry(int32_t entry)
{
    return ToParameterUnitCode(entry);
}
