/*
 * Converts single colours between byte, 16-bit and float components and between colour models,
 * with no state kept between calls. RGB and Lab meet in XYZ on the scale 100: RGBToXYZ then
 * XYZToLab8 go one way, LabToXYZ then XYZToRGB8 the other. The two byte helpers are not
 * interchangeable: LowByte rounds and wraps, ClampByte limits and drops the fraction. HSVByteToRGB
 * and HSVFloatToRGB share one sector formula and differ in the final rounding.
 */
#include "framework/cms/ColorArithmetic.h"

#include <algorithm>
#include <cmath>

namespace {

// Half away from zero.
inline int64_t Round(double x)
{
    return x < 0 ? static_cast<int64_t>(std::ceil(x - 0.5)) : static_cast<int64_t>(std::floor(x + 0.5));
}

inline uint8_t LowByte(double x)
{
    return static_cast<uint8_t>(Round(x) & 0xFF);
}

// Drops the fraction, so callers that want rounding add 0.5 first. A NaN passes through the clamp
// and must be screened before the call.
inline uint8_t ClampByte(double x)
{
    return static_cast<uint8_t>(std::clamp(x, 0.0, 255.0));
}

double HueToValue(double m1, double m2, double t)
{
    if (t < 0)
        t += 1;
    else if (t > 1)
        t -= 1;
    if (6 * t < 1)
        return m1 + (m2 - m1) * 6 * t;
    if (2 * t < 1)
        return m2;
    if (3 * t < 2)
        return m1 + (m2 - m1) * (2.0 / 3.0 - t) * 6;
    return m1;
}

// Cube root with a straight line near zero, where the root's slope grows without limit; both
// pieces give about 0.2069 at 0.008856, so they join there.
double LabF(double t)
{
    return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0;
}

} // namespace

uint8_t ColorFloatToBytes(const float c[4], uint8_t bytes[4], int16_t mode)
{
    if (mode == 0 || mode == 1) {
        for (int i = 0; i < 3; ++i)
            bytes[i] = LowByte(static_cast<double>(c[i]) * 255);
        return bytes[2];
    }
    if (mode == 3) {
        bytes[0] = LowByte(static_cast<double>(c[0]) * 255 / 100);
        bytes[1] = LowByte(static_cast<double>(c[1]) + 128);
        bytes[2] = LowByte(static_cast<double>(c[2]) + 128);
        return bytes[2];
    }
    for (int i = 0; i < 4; ++i)
        bytes[i] = LowByte(static_cast<double>(c[i]) * 255);
    return bytes[3];
}

void Color8ToComponents(const uint8_t bytes[4], float c[4], int16_t space)
{
    if (space == 0 || space == 1) {
        for (int i = 0; i < 3; ++i)
            c[i] = static_cast<float>(bytes[i] / 255.0);
    } else if (space == 3) {
        c[0] = static_cast<float>(bytes[0] * 100.0 / 255.0);
        c[1] = static_cast<float>(bytes[1] - 128);
        c[2] = static_cast<float>(bytes[2] - 128);
    } else {
        for (int i = 0; i < 4; ++i)
            c[i] = static_cast<float>(bytes[i] / 255.0);
    }
}

void Color16ToComponents(const uint16_t values[4], float c[4], int16_t space)
{
    if (space == 0 || space == 1) {
        for (int i = 0; i < 3; ++i)
            c[i] = static_cast<float>(values[i] / 65535.0);
    } else if (space == 3) {
        c[0] = static_cast<float>(values[0] * 100.0 / 65535.0);
        // 257 is 65535 / 255, so the neutral 128 x 257 = 32896 gives 0.
        c[1] = static_cast<float>(values[1] / 257.0 - 128);
        c[2] = static_cast<float>(values[2] / 257.0 - 128);
    } else {
        for (int i = 0; i < 4; ++i)
            c[i] = static_cast<float>(values[i] / 65535.0);
    }
}

void ComponentsToColor16(const float c[4], uint16_t values[4], int16_t space)
{
    // Limited to 0..65535 after rounding: a component just above white must not wrap
    // to a near-black value.
    auto store = [](double x) { return static_cast<uint16_t>(std::clamp<int64_t>(Round(x), 0, 65535)); };
    if (space == 0 || space == 1) {
        for (int i = 0; i < 3; ++i)
            values[i] = store(static_cast<double>(c[i]) * 65535);
    } else if (space == 3) {
        values[0] = store(static_cast<double>(c[0]) * 65535 / 100);
        values[1] = store((static_cast<double>(c[1]) + 128) * 257);
        values[2] = store((static_cast<double>(c[2]) + 128) * 257);
    } else {
        for (int i = 0; i < 4; ++i)
            values[i] = store(static_cast<double>(c[i]) * 65535);
    }
}

namespace {

// The six-sector HSV to RGB formula on 0..1 components (a hue of 1 is hue 0), before the
// caller's rounding to bytes.
void HSVSectorToRGB(double h, double s, double v, double rgb[3])
{
    if (s == 0) {
        rgb[0] = rgb[1] = rgb[2] = v;
        return;
    }
    if (h >= 1.0)
        h = 0;
    h *= 6;
    // Example: h 0.5 becomes 3, sector 3 with f 0, and at full s and v the row p, q, v is 0, 1, 1,
    // a cyan.
    const int sector = static_cast<int>(std::floor(h));
    const double f = h - sector;
    const double p = (1 - s) * v;
    const double q = (1 - f * s) * v;
    const double t = (1 - (1 - f) * s) * v;
    const double table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    // Keeps the row inside the table when a hue below 0 gives a negative sector.
    const double* row = table[std::clamp(sector, 0, 5)];
    rgb[0] = row[0], rgb[1] = row[1], rgb[2] = row[2];
}

} // namespace

void HSVByteToRGB(uint8_t h, uint8_t s, uint8_t v, uint8_t& r, uint8_t& g, uint8_t& b)
{
    double rgb[3];
    HSVSectorToRGB(h / 255.0, s / 255.0, v / 255.0, rgb);
    r = static_cast<uint8_t>(rgb[0] * 255);
    g = static_cast<uint8_t>(rgb[1] * 255);
    b = static_cast<uint8_t>(rgb[2] * 255);
}

void HSVFloatToRGB(double h, double s, double v, uint8_t rgb[3])
{
    double out[3];
    HSVSectorToRGB(h, s, v, out);
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<uint8_t>(std::lround(out[i] * 255));
}

void HSLToRGBUnit(double h, double s, double l, double rgb[3])
{
    // m2 and m1 are the highest and lowest channel levels, with l midway between them. Hue 0, s 1,
    // l 0.5 gives 1 and 0, and so pure red.
    const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const double m1 = 2 * l - m2;
    rgb[0] = HueToValue(m1, m2, h + 1.0 / 3.0);
    rgb[1] = HueToValue(m1, m2, h);
    rgb[2] = HueToValue(m1, m2, h - 1.0 / 3.0);
}

void HSLToRGB(uint8_t h, uint8_t s, uint8_t l, uint8_t& r, uint8_t& g, uint8_t& b)
{
    double rgb[3];
    HSLToRGBUnit(h / 255.0, s / 255.0, l / 255.0, rgb);
    r = LowByte(rgb[0] * 255);
    g = LowByte(rgb[1] * 255);
    b = LowByte(rgb[2] * 255);
}

void RGBToXYZ(uint8_t r, uint8_t g, uint8_t b, double& x, double& y, double& z)
{
    auto linear = [](uint8_t v) {
        const double c = v / 255.0;
        return (c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92) * 100;
    };
    const double R = linear(r), G = linear(g), B = linear(b);
    x = 0.4124 * R + 0.3576 * G + 0.1805 * B;
    y = 0.2126 * R + 0.7152 * G + 0.0722 * B;
    z = 0.0193 * R + 0.1192 * G + 0.9505 * B;
}

void XYZToRGB8(float x, float y, float z, uint8_t& r, uint8_t& g, uint8_t& b)
{
    const float X = x / 100.0f, Y = y / 100.0f, Z = z / 100.0f;
    const float c[3] = {3.2406f * X - 1.5372f * Y - 0.4986f * Z, -0.9689f * X + 1.8758f * Y + 0.0415f * Z,
                        0.0557f * X - 0.2040f * Y + 1.0570f * Z};
    uint8_t* out[3] = {&r, &g, &b};
    for (int i = 0; i < 3; ++i) {
        // The straight piece also takes negative channels, so pow is not given a negative base.
        const float v = c[i] > 0.0031308f ? 1.055f * std::pow(c[i], 0.41666666f) - 0.055f : 12.92f * c[i];
        // A colour far outside every gamut (or a failed Lab decode) can reach here as NaN;
        // it gives 0 rather than an undefined conversion.
        *out[i] = std::isnan(v) ? 0 : ClampByte(std::trunc(static_cast<double>(v) * 255 + 0.5));
    }
}

void XYZToLab8(double x, double y, double z, uint8_t& l, uint8_t& a, uint8_t& b)
{
    // Dividing by the white point makes white 1, 1, 1, hence L 100 and a = b = 0.
    const double fx = LabF(x / 95.047), fy = LabF(y / 100.0), fz = LabF(z / 108.883);
    const double L = 116 * fy - 16;
    const double A = 500 * (fx - fy);
    const double B = 200 * (fy - fz);
    l = ClampByte(L * 255 / 100 + 0.5);
    a = ClampByte(A + 128);
    b = ClampByte(B + 128);
}

void LabToXYZ(uint8_t l8, uint8_t a8, uint8_t b8, float& x, float& y, float& z)
{
    const double fy = (l8 * 100.0 / 255.0 + 16) / 116;
    const double fx = (a8 - 128) / 500.0 + fy;
    const double fz = fy - (b8 - 128) / 200.0;
    auto inverse = [](double f) {
        const double f3 = f * f * f;
        // Tests the cube so that the split falls at the same ratio as in LabF.
        return f3 > 0.008856 ? f3 : (f - 16.0 / 116.0) / 7.787;
    };
    x = static_cast<float>(95.047 * inverse(fx));
    y = static_cast<float>(100.0 * inverse(fy));
    z = static_cast<float>(108.883 * inverse(fz));
}

void RGBToCMYK8(const uint8_t rgb[3], uint8_t cmyk[4])
{
    const double c = (255 - rgb[0]) / 255.0, m = (255 - rgb[1]) / 255.0, y = (255 - rgb[2]) / 255.0;
    const double k = std::min({c, m, y, 1.0});
    double C = 0, M = 0, Y = 0;
    // Pure black has k 1 and would divide by 0; its C, M and Y stay without ink, giving 255, 255,
    // 255, 0.
    if (k != 1) {
        C = (c - k) / (1 - k);
        M = (m - k) / (1 - k);
        Y = (y - k) / (1 - k);
    }
    cmyk[0] = static_cast<uint8_t>((1 - C) * 255);
    cmyk[1] = static_cast<uint8_t>((1 - M) * 255);
    cmyk[2] = static_cast<uint8_t>((1 - Y) * 255);
    cmyk[3] = static_cast<uint8_t>((1 - k) * 255);
}

void CMYKToRGB8(const uint8_t cmyk[4], uint8_t rgb[3])
{
    // x is the black ink. The coloured ink acts on the remaining 1 - x, so at x 1 the channel is 0
    // whatever the other bytes hold.
    const double x = (255 - cmyk[3]) / 255.0;
    for (int i = 0; i < 3; ++i)
        rgb[i] = ClampByte(255 - ((255 - cmyk[i]) / 255.0 * (1 - x) + x) * 255);
}

uint8_t RGBToGray8(uint8_t r, uint8_t g, uint8_t b)
{
    // The weights sum to 1 and the 0.5 makes the truncation round; white reaches 255.5 and is
    // limited to 255.
    return ClampByte(r * 0.299 + 0.5 + g * 0.587 + b * 0.114);
}

uint8_t CMYKToGray8(const uint8_t cmyk[4])
{
    const double g = 255 - (0.3 * cmyk[0] + 0.59 * cmyk[1] + 0.11 * cmyk[2]);
    // l is darkness: a third of a squared black term added to the coloured ink, or the black ink
    // alone when there is no coloured ink. Full ink in the four channels gives about 340, past the
    // byte range, and answers 0.
    const double l = g > 0 ? (255 - cmyk[3] * 0.00392 * cmyk[3]) * 0.333 + g : 255 - cmyk[3];
    return l > 255 ? 0 : ClampByte(255 - l + 0.5);
}
