/*
 * Answers two questions for the curve panes: which curve of a filter belongs to an axis, and where
 * a colour falls on that axis. SepFilterCurve decides by the filter's type tag, and
 * SepCurvePosition by the axis after a colour conversion. SepItemRGB prepares an item's colour for
 * the latter. The three functions keep no state between calls.
 */
#include "plugins/kalidor/filterpanes/SepFilterCurves.h"

#include "framework/separation/CSepFilterHSB.h"
#include "framework/separation/CSepFilterHSL.h"
#include "framework/separation/CSepFilterK.h"
#include "framework/separation/CSepFilterMedian.h"
#include "framework/separation/CSepFilterW.h"
#include "framework/separation/CSepFilterWithLevels.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/color/HueArithmetic.h"
#include "libs/geometric/CCurveBright.h"
#include "libs/geometric/CCurveHue256.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/geometric/CCurveLight.h"
#include "libs/geometric/CCurveSaturation.h"
#include "plugins/kalidor/SepItemValues.h"

#include <cstring>

CCurveBezier* SepFilterCurve(const CSeparationFilter* filter, SepCurveAxis axis)
{
    if (!filter)
        return nullptr;
    // The casts below are static, so this tag is the only thing that makes them valid; a new
    // filter kind needs its own branch or it gets null.
    const uint32_t kind = filter->GetFilterType();
    switch (axis) {
    case SepCurveAxis::kHue:
        if (kind == CSepFilterHSB::kType || kind == CSepFilterHSL::kType)
            return static_cast<const CSepFilterHueModel*>(filter)->GetHueCurve();
        return nullptr;
    case SepCurveAxis::kBrightness:
        return kind == CSepFilterHSB::kType ? static_cast<const CSepFilterHSB*>(filter)->GetBrightnessCurve()
                                            : nullptr;
    case SepCurveAxis::kLightness:
        if (kind == CSepFilterHSL::kType)
            return static_cast<const CSepFilterHSL*>(filter)->GetLightCurve();
        if (kind == CSepFilterK::kType)
            return static_cast<const CSepFilterK*>(filter)->GetLightCurve();
        if (kind == CSepFilterW::kType)
            return static_cast<const CSepFilterW*>(filter)->GetLightCurve();
        return nullptr;
    case SepCurveAxis::kSaturation:
        if (kind == CSepFilterHSB::kType || kind == CSepFilterHSL::kType)
            return static_cast<const CSepFilterHueModel*>(filter)->GetSaturationCurve();
        if (kind == CSepFilterK::kType)
            return static_cast<const CSepFilterK*>(filter)->GetSaturationCurve();
        return nullptr;
    case SepCurveAxis::kLevels:
        // Tested ahead of the cast, so a median filter gets no levels curve whatever its base
        // class.
        if (kind == CSepFilterMedian::kType)
            return nullptr;
        if (const auto* levels = dynamic_cast<const CSepFilterWithLevels*>(filter))
            return levels->GetLevelCurve();
        return nullptr;
    }
    return nullptr;
}

int32_t SepCurvePosition(const uint8_t rgb[3], SepCurveAxis axis)
{
    // Brightness is handled first because it needs the HSB conversion; the other axes share the
    // HSL one.
    if (axis == SepCurveAxis::kBrightness) {
        uint8_t h = 0, s = 0, v = 0;
        RGBToHSB(rgb[0], rgb[1], rgb[2], h, s, v);
        return v;
    }
    uint8_t h = 0, s = 0, l = 0;
    RGBToHSL8(rgb[0], rgb[1], rgb[2], h, s, l);
    switch (axis) {
    case SepCurveAxis::kHue:
        // Hue 0 lands on 128, hue 127 on 0 and hue 200 on 73. The result stays within 0..254, and
        // hues 0 and 255 share position 128.
        return (h + 128) % 255;
    case SepCurveAxis::kLightness:
        return l;
    case SepCurveAxis::kSaturation:
        return s;
    default:
        return 255 - l;
    }
}

bool SepItemRGB(const CSeparationItem* item, uint8_t rgb[4])
{
    if (!item)
        return false;
    // Converted in a local copy, so the caller's buffer is untouched on failure. All four bytes
    // are copied on success, so that buffer must hold four even though three carry the colour.
    uint8_t c[4];
    item->GetColor(c);
    if (!ColorBytesToRGB(c, item->GetColorType()))
        return false;
    std::memcpy(rgb, c, 4);
    return true;
}
