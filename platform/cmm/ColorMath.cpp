/*
 * Converts pixels between colour spaces through a three-float intermediate in the caller's scratch
 * buffer. Device spaces are first turned into RGB and colorimetric ones into Lab; if source and
 * target lie in different groups, an lcms transform between sRGB and Lab then rewrites the scratch
 * in place. A second helper takes the intermediate to the target space. Convert does not check the
 * pair itself, so CanConvert has to approve it first. Adapt stands apart and only moves XYZ values
 * from one white to another.
 */
#include "platform/cmm/ColorMath.h"

#include "platform/cmm/BuiltinProfiles.h"
#include "platform/cmm/ProfileData.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace jovcmm {

namespace {

bool IsDevice(SpaceKind k)
{
    return k == SpaceKind::Gray || k == SpaceKind::RGB || k == SpaceKind::CMYK || k == SpaceKind::HSB ||
           k == SpaceKind::HSL;
}

bool IsColorimetric(SpaceKind k)
{
    return k == SpaceKind::Lab || k == SpaceKind::LCh || k == SpaceKind::XYZ;
}

// The sRGB <-> Lab float transforms that join the two groups, made once.
struct Bridge
{
    cmsHTRANSFORM toLab = nullptr;
    cmsHTRANSFORM toRgb = nullptr;
    Bridge()
    {
        // The profiles are needed only while the transforms are made: lcms transforms do not refer
        // to them afterwards, so these local pointers may go at the end of the constructor.
        auto srgb = BuiltinProfiles::Get(BuiltinProfiles::kSRGB);
        auto lab = BuiltinProfiles::Get(BuiltinProfiles::kLab);
        std::lock_guard lock(ProfileData::LcmsMutex());
        // cmsFLAGS_NOCACHE turns off lcms's one-pixel cache, so the shared transforms keep no last
        // colour between calls.
        toLab = cmsCreateTransform(srgb->Handle(), TYPE_RGB_FLT, lab->Handle(), TYPE_Lab_FLT,
                                   INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
        toRgb = cmsCreateTransform(lab->Handle(), TYPE_Lab_FLT, srgb->Handle(), TYPE_RGB_FLT,
                                   INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
        if (!toLab || !toRgb)
            throw std::runtime_error("sRGB bridge");
    }
};

const Bridge& TheBridge()
{
    // The first mixed conversion builds the bridge. If the constructor throws, the static stays
    // uninitialised and the next call tries again.
    static const Bridge bridge;
    return bridge;
}

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The hue shared by HSB and HSL, in [0, 1): mx is the largest channel, d the
// distance from the smallest; a grey (d = 0) has hue 0.
float Hue(float r, float g, float b, float mx, float d)
{
    // Written as a negation so that a NaN distance also gives hue 0.
    if (!(d > 0.0f))
        return 0.0f;
    float h;
    // Exact comparison works because mx is a copy of one of the channels. For (0.2, 0.4, 1.0) blue
    // is largest and d is 0.8, so h = 4 - 0.25 = 3.75, and 3.75 / 6 = 0.625.
    if (mx == r)
        h = (g - b) / d;
    else if (mx == g)
        h = 2.0f + (b - r) / d;
    else
        h = 4.0f + (r - g) / d;
    h /= 6.0f;
    // Only the red case can go below zero: (1, 0, 0.5) gives -0.5 / 6 = -0.083, which wraps to
    // 0.917.
    if (h < 0.0f)
        h += 1.0f;
    return h;
}

void RgbToHsb(const float* rgb, float* hsb)
{
    const float r = rgb[0], g = rgb[1], b = rgb[2];
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    hsb[0] = Hue(r, g, b, mx, d);
    // Black has no largest channel to divide by and gets saturation 0.
    hsb[1] = mx > 0.0f ? d / mx : 0.0f;
    hsb[2] = mx;
}

void HsbToRgb(const float* hsb, float* rgb)
{
    // A hue that is not a finite number counts as 0: its sector is an integer.
    const float h = std::isfinite(hsb[0]) ? hsb[0] - std::floor(hsb[0]) : 0.0f, s = Clamp01(hsb[1]),
                v = hsb[2];
    const float h6 = h * 6.0f;
    // A tiny negative hue can round to exactly 1 after the floor is subtracted, which makes h6 6;
    // the modulo brings it back to sector 0.
    const int sector = static_cast<int>(h6) % 6;
    const float f = h6 - std::floor(h6);
    // Hue 0.625, saturation 0.8 and v = 1 give h6 = 3.75, sector 3 and f = 0.75, hence p = 0.2 and
    // q = 0.4. Sector 3 then writes (0.2, 0.4, 1.0), the colour that Hue started from. Saturation
    // is clamped, v is not.
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0:
        rgb[0] = v, rgb[1] = t, rgb[2] = p;
        break;
    case 1:
        rgb[0] = q, rgb[1] = v, rgb[2] = p;
        break;
    case 2:
        rgb[0] = p, rgb[1] = v, rgb[2] = t;
        break;
    case 3:
        rgb[0] = p, rgb[1] = q, rgb[2] = v;
        break;
    case 4:
        rgb[0] = t, rgb[1] = p, rgb[2] = v;
        break;
    default:
        rgb[0] = v, rgb[1] = p, rgb[2] = q;
        break;
    }
}

void RgbToHsl(const float* rgb, float* hsl)
{
    const float r = rgb[0], g = rgb[1], b = rgb[2];
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    const float l = (mx + mn) / 2.0f;
    float s = 0.0f;
    // A grey keeps saturation 0; without this test black and white would divide 0 by 0. For (0.2,
    // 0.4, 1.0) l is 0.6 and s = 0.8 / (2 - 1.2) = 1.
    if (d > 0.0f)
        s = l < 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
    hsl[0] = Hue(r, g, b, mx, d);
    hsl[1] = s;
    hsl[2] = l;
}

// Reads one channel off a curve over the hue circle: it rises from p to q in the first sixth,
// stays at q up to one half, falls back to p by two thirds and rests there. Callers shift a hue in
// 0..1 by at most a third, so one wrap in either direction is enough.
float HueToChannel(float p, float q, float t)
{
    if (t < 0.0f)
        t += 1.0f;
    if (t > 1.0f)
        t -= 1.0f;
    if (t < 1.0f / 6.0f)
        return p + (q - p) * 6.0f * t;
    if (t < 0.5f)
        return q;
    if (t < 2.0f / 3.0f)
        return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

void HslToRgb(const float* hsl, float* rgb)
{
    const float h = hsl[0] - std::floor(hsl[0]), s = Clamp01(hsl[1]), l = hsl[2];
    if (s <= 0.0f) {
        rgb[0] = rgb[1] = rgb[2] = l;
        return;
    }
    // p and q are the smallest and largest channel, with l midway between them. Hue 0.625, s = 1
    // and l = 0.6 give q = 1 and p = 0.2; green at t = 0.625 comes out as 0.2 + 0.8 * 0.0417 * 6 =
    // 0.4.
    const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    rgb[0] = HueToChannel(p, q, h + 1.0f / 3.0f);
    rgb[1] = HueToChannel(p, q, h);
    rgb[2] = HueToChannel(p, q, h - 1.0f / 3.0f);
}

// Device space -> RGB (3 floats per pixel).
void DeviceToRgb(SpaceKind k, const float* in, float* rgb, int count)
{
    for (int i = 0; i < count; ++i, rgb += 3) {
        switch (k) {
        case SpaceKind::Gray:
            rgb[0] = rgb[1] = rgb[2] = in[i];
            break;
        case SpaceKind::RGB:
            std::copy_n(in + 3 * i, 3, rgb);
            break;
        case SpaceKind::CMYK: {
            const float* c = in + 4 * i;
            // Black scales what the other inks leave: cyan 0.2 with black 0.5 gives red 0.8 * 0.5
            // = 0.4, and green and blue 0.5.
            const float k1 = 1.0f - Clamp01(c[3]);
            for (int j = 0; j < 3; ++j)
                rgb[j] = (1.0f - Clamp01(c[j])) * k1;
            break;
        }
        case SpaceKind::HSB:
            HsbToRgb(in + 3 * i, rgb);
            break;
        case SpaceKind::HSL:
            HslToRgb(in + 3 * i, rgb);
            break;
        default:
            break;
        }
    }
}

void RgbToDevice(SpaceKind k, const float* rgb, float* out, int count)
{
    for (int i = 0; i < count; ++i, rgb += 3) {
        switch (k) {
        case SpaceKind::Gray:
            // The weights add up to 1, so an RGB grey keeps its value.
            out[i] = 0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2];
            break;
        case SpaceKind::RGB:
            std::copy_n(rgb, 3, out + 3 * i);
            break;
        case SpaceKind::CMYK: {
            float* c = out + 4 * i;
            const float r = Clamp01(rgb[0]), g = Clamp01(rgb[1]), b = Clamp01(rgb[2]);
            // As much as possible goes into black, so at least one of the other inks is 0. RGB
            // (0.4, 0.5, 0.5) gives black 0.5 and cyan 0.1 / 0.5 = 0.2, but an equal mix of 0.5
            // cyan, magenta and yellow returns as black 0.5 alone.
            const float k1 = std::max({r, g, b});
            c[3] = 1.0f - k1;
            // Pure black would divide by zero below; it becomes black ink only.
            if (k1 <= 0.0f) {
                c[0] = c[1] = c[2] = 0.0f;
            } else {
                c[0] = (k1 - r) / k1;
                c[1] = (k1 - g) / k1;
                c[2] = (k1 - b) / k1;
            }
            break;
        }
        case SpaceKind::HSB:
            RgbToHsb(rgb, out + 3 * i);
            break;
        case SpaceKind::HSL:
            RgbToHsl(rgb, out + 3 * i);
            break;
        default:
            break;
        }
    }
}

void ColorimetricToLab(SpaceKind k, const float* in, float* lab, int count)
{
    for (int i = 0; i < count; ++i, in += 3, lab += 3) {
        if (k == SpaceKind::Lab) {
            std::copy_n(in, 3, lab);
        } else if (k == SpaceKind::LCh) {
            const cmsCIELCh lch{in[0], in[1], in[2]};
            cmsCIELab v;
            cmsLCh2Lab(&v, &lch);
            lab[0] = static_cast<float>(v.L), lab[1] = static_cast<float>(v.a),
            lab[2] = static_cast<float>(v.b);
        } else {
            // Canonical XYZ puts white at Y = 100 while lcms puts it at 1, hence the division here
            // and the factor 100 in LabToColorimetric.
            const cmsCIEXYZ xyz{in[0] / 100.0, in[1] / 100.0, in[2] / 100.0};
            cmsCIELab v;
            cmsXYZ2Lab(cmsD50_XYZ(), &v, &xyz);
            lab[0] = static_cast<float>(v.L), lab[1] = static_cast<float>(v.a),
            lab[2] = static_cast<float>(v.b);
        }
    }
}

void LabToColorimetric(SpaceKind k, const float* lab, float* out, int count)
{
    for (int i = 0; i < count; ++i, lab += 3, out += 3) {
        const cmsCIELab v{lab[0], lab[1], lab[2]};
        if (k == SpaceKind::Lab) {
            std::copy_n(lab, 3, out);
        } else if (k == SpaceKind::LCh) {
            cmsCIELCh lch;
            cmsLab2LCh(&lch, &v);
            out[0] = static_cast<float>(lch.L), out[1] = static_cast<float>(lch.C),
            out[2] = static_cast<float>(lch.h);
        } else {
            cmsCIEXYZ xyz;
            cmsLab2XYZ(cmsD50_XYZ(), &xyz, &v);
            out[0] = static_cast<float>(xyz.X * 100.0), out[1] = static_cast<float>(xyz.Y * 100.0);
            out[2] = static_cast<float>(xyz.Z * 100.0);
        }
    }
}

} // namespace

bool ColorMath::CanConvert(Space from, Space to)
{
    // Equal spaces need only a copy, so an NChannel space passes here although it belongs to
    // neither group and converts to nothing else.
    if (from == to)
        return from.kind != SpaceKind::None;
    return (IsDevice(from.kind) || IsColorimetric(from.kind)) &&
           (IsDevice(to.kind) || IsColorimetric(to.kind));
}

void ColorMath::Convert(Space from, const float* in, Space to, float* out, int count, float* scratch)
{
    if (from == to) {
        std::copy_n(in, static_cast<size_t>(count) * from.channels, out);
        return;
    }
    if (IsDevice(from.kind) && IsDevice(to.kind)) {
        DeviceToRgb(from.kind, in, scratch, count);
        RgbToDevice(to.kind, scratch, out, count);
    } else if (IsColorimetric(from.kind) && IsColorimetric(to.kind)) {
        ColorimetricToLab(from.kind, in, scratch, count);
        LabToColorimetric(to.kind, scratch, out, count);
    } else if (IsDevice(from.kind)) {
        DeviceToRgb(from.kind, in, scratch, count);
        // Source and destination may be the same buffer because both formats take three floats per
        // pixel.
        cmsDoTransform(TheBridge().toLab, scratch, scratch, static_cast<cmsUInt32Number>(count));
        LabToColorimetric(to.kind, scratch, out, count);
    } else {
        ColorimetricToLab(from.kind, in, scratch, count);
        cmsDoTransform(TheBridge().toRgb, scratch, scratch, static_cast<cmsUInt32Number>(count));
        RgbToDevice(to.kind, scratch, out, count);
    }
}

void ColorMath::Adapt(const float* xyz, const float* sourceWhite, float* out, const float* destinationWhite,
                      int count)
{
    const cmsCIEXYZ src{sourceWhite[0], sourceWhite[1], sourceWhite[2]};
    const cmsCIEXYZ dst{destinationWhite[0], destinationWhite[1], destinationWhite[2]};
    for (int i = 0; i < count; ++i) {
        // The whole pixel is read before anything is written, so out may be the same array as xyz.
        const cmsCIEXYZ v{xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};
        cmsCIEXYZ r;
        // lcms reports failure when it cannot build the adaptation matrix; the colour then passes
        // through unchanged.
        if (!cmsAdaptToIlluminant(&r, &src, &dst, &v))
            r = v;
        out[3 * i] = static_cast<float>(r.X);
        out[3 * i + 1] = static_cast<float>(r.Y);
        out[3 * i + 2] = static_cast<float>(r.Z);
    }
}

} // namespace jovcmm
