/*
 * Fills the entries between the marked colours of a ramp of 4-byte colours, in place. The builders
 * check their arguments, choose a Kernel from the process-wide ramp mode and the colour type, and
 * have the gaps filled from left to right, since a SegmentFiller carries its working start colour
 * from one gap to the next. BuildMarkedColorRamp converts the marked colours before filling,
 * RescaleColorRamp first spreads the marks over the ramp, and BuildColorRampBetweenEnds treats the
 * ramp as one gap.
 */
#include "framework/cms/ColorRamp.h"

#include "framework/cms/ColorArithmetic.h"
#include "framework/cms/ColorConversion.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {

// Mode and power are atomic one by one, not as a pair. A power changed during a build can show in
// later entries, because CurveByte reads it for each entry.
std::atomic<int16_t> g_rampMode{1};
std::atomic<double> g_rampCurvePower{1.0};

constexpr double kPi = 3.141592654;

// A colour in fractions: hue as a part of a full turn, value as 0..1. Chroma is the Lab radius /
// 255, so it reaches at most about 181 / 255 = 0.71.
struct HueColor
{
    double m_hue = 0;
    double m_saturation = 0; // saturation (HSV) or chroma (LCh)
    double m_value = 0;      // value (HSV) or lightness (LCh)
};

int32_t Round(double value)
{
    return static_cast<int32_t>(std::round(value));
}

uint8_t* Entry(uint8_t* ramp, int32_t index)
{
    return ramp + 4 * index;
}

// Converts in place through the process-wide converter with no profiles; a refusal
// leaves the colour as it was.
void Convert(uint8_t color[4], int16_t from, int16_t to)
{
    if (from == to)
        return;
    // Works on a copy, so a call that fails after writing some bytes cannot leave a half-converted
    // colour.
    uint8_t work[4];
    std::memcpy(work, color, 4);
    if (StConvertColor8(work, ColorConversionArgs(from, to)))
        std::memcpy(color, work, 4);
}

// Near white: squared distance to the type's white at most 9. labMarked compares Lab
// against L 255, a 128, b 128 instead of the written Lab white.
bool NearWhite(const uint8_t color[4], int16_t type, bool labMarked)
{
    uint8_t white[4];
    // A type without a white of its own counts as near white.
    if (!RampWhite(type, white))
        return true;
    if (type == 3 && labMarked)
        white[1] = 128;
    const int32_t count = type == 2 ? 4 : type == 4 ? 1 : 3;
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t d = color[i] - white[i];
        sum += d * d;
    }
    // 9 allows one channel to be 3 off, or three channels to be 2, 2 and 1 off (4 + 4 + 1).
    return sum <= 9;
}

// Compares the bytes the type uses, so a differing fourth byte in an RGB or Lab entry does not
// make two colours different.
bool SameEntry(const uint8_t* a, const uint8_t* b, int16_t type)
{
    const size_t count = type == 2 ? 4 : type == 4 ? 1 : 3;
    return std::memcmp(a, b, count) == 0;
}

int32_t LinearStep(int32_t n, int32_t length, int32_t k)
{
    return static_cast<int32_t>(static_cast<double>(n - 1) - static_cast<double>(n - 1) / length * k);
}

// S0 x (1 - (1 - x / S0)^p), 0 when S0 is 0; a negative base with a fractional power
// (no real value) takes the linear x.
double CurveSaturation(double s0, double x, double p)
{
    // Avoids a division by 0; a gap that starts without saturation stays without it, whatever its
    // end.
    if (s0 == 0)
        return 0;
    // A power of 1 gives x back. With s0 100, x 50 and p 2 the result is 100 x (1 - 0.25) = 75, so
    // a higher power holds the saturation longer on the way to 0.
    const double base = 1.0 - x / s0;
    if (base < 0 && p != std::floor(p))
        return x;
    return s0 * (1.0 - std::pow(base, p));
}

// One correction is enough, since StepHue moves at most half a turn from a hue of 0..1. A result
// of exactly 1 stays, and HSVFloatToRGB reads it as 0.
double WrapHue(double hue)
{
    if (hue > 1)
        return hue - 1;
    if (hue < 0)
        return hue + 1;
    return hue;
}

// Takes the shorter way round the circle. From 0.9 to 0.1 delta is -0.8, so the hue moves up by
// 0.2 x t: at t 0.75 it is 1.05, wrapped to 0.05.
double StepHue(double start, double end, double t)
{
    const double delta = end - start;
    if (std::fabs(delta) < 0.5)
        return WrapHue(start + delta * t);
    const double other = (1.0 - std::fabs(delta)) * t;
    return WrapHue(delta > 0 ? start - other : start + other);
}

HueColor RGBToHSVFloat(const uint8_t rgb[4])
{
    const double r = rgb[0] / 255.0, g = rgb[1] / 255.0, b = rgb[2] / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    HueColor c;
    c.m_value = mx;
    // Black has neither hue nor saturation; both stay 0 and the division by mx is avoided.
    if (mx == 0)
        return c;
    const double d = mx - mn;
    c.m_saturation = d / mx;
    if (d == 0)
        return c;
    double h6;
    // The largest channel picks the third of the circle. Magenta (255, 0, 255) takes the red
    // branch with -1, which becomes 5 and a hue of 5/6.
    if (mx == r)
        h6 = (g - b) / d;
    else if (mx == g)
        h6 = 2 + (b - r) / d;
    else
        h6 = 4 + (r - g) / d;
    if (h6 < 0)
        h6 += 6;
    c.m_hue = h6 / 6;
    return c;
}

double AngleDegrees(double da, double db)
{
    if (da == 0 && db == 0)
        return 0;
    double angle = std::atan2(db, da) * 180.0 / kPi;
    if (angle < 0)
        angle += 360;
    // A tiny negative angle plus 360 can round to exactly 360, which belongs at 0.
    if (angle >= 360)
        angle -= 360;
    return angle;
}

HueColor LabToLChFloat(const uint8_t lab[4])
{
    const double da = lab[1] - 128.0, db = lab[2] - 128.0;
    HueColor c;
    c.m_value = lab[0] / 255.0;
    c.m_saturation = std::sqrt(da * da + db * db) / 255;
    c.m_hue = AngleDegrees(da, db) / 360;
    return c;
}

// The 8-bit steps of the HSB kernels: hue the short way round 256, the rest linear.
void StepHSB8(const uint8_t start[4], const uint8_t end[4], int32_t step, int32_t n, uint8_t out[4])
{
    // Steps the four bytes linearly; the hue byte is then replaced, because its linear path may go
    // the long way round.
    InterpolateColor4(start, end, step, out, n);
    int32_t delta = end[0] - start[0];
    if (delta <= -128)
        delta += 256;
    else if (delta >= 128)
        delta -= 256;
    // From hue 10 to 250 delta is 240, taken as -16. Halfway the hue is 250 + 8 = 258, kept as 2,
    // so the path crosses 0 instead of passing through 130.
    out[0] = static_cast<uint8_t>((end[0] - Round(static_cast<double>(delta) * step / (n - 1))) & 0xFF);
}

uint8_t CurveByte(int32_t s0, int32_t s1, int32_t step, int32_t n)
{
    if (s0 == 0)
        return 0;
    // x is the linear value, s0 at step n - 1 and s1 at step 0, which CurveSaturation then bends.
    const double x = s0 - static_cast<double>(s0 - s1) / (n - 1) * ((n - 1) - step);
    // The curve can leave the byte range when saturation rises: s0 50, s1 200 and a power of 3
    // give 1400 at step 0, limited to 255.
    return static_cast<uint8_t>(std::clamp(Round(CurveSaturation(s0, x, GetRampCurvePower())), 0, 255));
}

// Linear steps the stored bytes as they are. HSB and HSBCurve8 step HSB bytes in FillHSB, while
// HSVCurve and LChCurve work in doubles in FillCurve.
enum class Kernel { Linear, HSB, HSVCurve, LChCurve, HSBCurve8, LChCurve8 };

// Fills the gap between entries s and e. 'start' carries the working start of the
// segment for the HSB and curve kernels (set on the first segment).
struct SegmentFiller
{
    SegmentFiller(uint8_t* ramp, int32_t n, int16_t type, Kernel kernel, bool labMarked)
        : m_ramp(ramp), m_n(n), m_type(type), m_kernel(kernel), m_labMarked(labMarked)
    {
    }

    // Borrowed from the caller, with room for 4 x m_n bytes.
    uint8_t* m_ramp;
    int32_t m_n;
    int16_t m_type;
    Kernel m_kernel;
    bool m_labMarked;
    // False until the first gap is filled. Later gaps start from the stored end of the gap before,
    // which may hold a borrowed hue that the ramp entry itself cannot show.
    bool m_haveStart = false;
    uint8_t m_start8[4] = {};
    HueColor m_startF;

    // Entries s and e are read but not written. Neighbouring marks leave nothing to fill, yet the
    // hue kernels still need the call to move their start on to e.
    void Fill(int32_t s, int32_t e)
    {
        const uint8_t* first = Entry(m_ramp, s);
        const uint8_t* last = Entry(m_ramp, e);
        if (m_kernel == Kernel::Linear) {
            for (int32_t k = 1; k < e - s; ++k)
                InterpolateColor4(first, last, LinearStep(m_n, e - s, k), Entry(m_ramp, s + k), m_n);
            return;
        }
        if (m_kernel == Kernel::HSB || m_kernel == Kernel::HSBCurve8)
            FillHSB(s, e);
        else
            FillCurve(s, e);
    }

    void CopyGap(int32_t s, int32_t e)
    {
        for (int32_t k = s + 1; k < e; ++k)
            std::memcpy(Entry(m_ramp, k), Entry(m_ramp, s), 4);
    }

    void FillHSB(int32_t s, int32_t e)
    {
        if (!m_haveStart) {
            std::memcpy(m_start8, Entry(m_ramp, s), 4);
            Convert(m_start8, m_type, 1);
            m_haveStart = true;
        }
        uint8_t end8[4];
        std::memcpy(end8, Entry(m_ramp, e), 4);
        Convert(end8, m_type, 1);
        // Tests the stored entry in its own type, not the converted bytes.
        if (NearWhite(Entry(m_ramp, e), m_type, m_labMarked)) {
            // White has no hue worth aiming for; taking the start's hue lets the gap fade to white
            // without drifting through other hues.
            end8[0] = m_start8[0];
            if (m_type == 2 || m_type == 3)
                end8[1] = 0;
        }
        // Equal ends are copied rather than sent through HSB and back, which could alter their
        // bytes.
        if (SameEntry(Entry(m_ramp, s), Entry(m_ramp, e), m_type)) {
            CopyGap(s, e);
        } else {
            for (int32_t k = 1; k < e - s; ++k) {
                const int32_t step = LinearStep(m_n, e - s, k);
                uint8_t out[4];
                StepHSB8(m_start8, end8, step, m_n, out);
                // Replaces the linear saturation from StepHSB8 with the curved one.
                if (m_kernel == Kernel::HSBCurve8)
                    out[1] = CurveByte(m_start8[1], end8[1], step, m_n);
                Convert(out, 1, m_type);
                std::memcpy(Entry(m_ramp, s + k), out, 4);
            }
        }
        // Runs for equal ends too. After red and white, the next gap starts from white with red's
        // hue, not with the hue the conversion gave white.
        std::memcpy(m_start8, end8, 4);
    }

    HueColor ToHue(const uint8_t* entry, uint8_t fourth[1]) const
    {
        // Reads the entry as Lab bytes, which holds because MarkedKernel picks LChCurve for type 3
        // alone.
        if (m_kernel == Kernel::LChCurve) {
            fourth[0] = entry[3];
            return LabToLChFloat(entry);
        }
        uint8_t rgb[4];
        std::memcpy(rgb, entry, 4);
        if (m_type != 0)
            Convert(rgb, m_type, 0);
        fourth[0] = rgb[3];
        return RGBToHSVFloat(rgb);
    }

    void FillCurve(int32_t s, int32_t e)
    {
        uint8_t unused[1];
        if (!m_haveStart) {
            m_startF = ToHue(Entry(m_ramp, s), unused);
            m_haveStart = true;
        }
        const uint8_t* endEntry = Entry(m_ramp, e);
        HueColor endF = ToHue(endEntry, unused);
        if (m_kernel == Kernel::LChCurve) {
            if (NearWhite(endEntry, 3, true))
                endF.m_hue = m_startF.m_hue;
        } else {
            const double dv = endF.m_value - 1;
            const double limit = (3.0 / 255) * (3.0 / 255);
            // Within three byte steps of white, with the hue counted in the distance. 255, 255,
            // 255 has hue 0 and passes; 254, 254, 255 has hue 2/3 and keeps it.
            if (endF.m_saturation * endF.m_saturation + endF.m_hue * endF.m_hue + dv * dv <= limit)
                endF.m_hue = m_startF.m_hue;
        }
        if (SameEntry(Entry(m_ramp, s), endEntry, m_type)) {
            CopyGap(s, e);
            // Must be set before this early return as well, or the next gap would start from an
            // outdated colour.
            m_startF = endF;
            return;
        }
        // Read once, so one gap follows one curve even if the power changes meanwhile.
        const double p = GetRampCurvePower();
        for (int32_t k = 1; k < e - s; ++k) {
            // Runs up from the start colour, unlike the byte steps, which run down to 0.
            const double t = static_cast<double>(k) / (e - s);
            HueColor c;
            c.m_hue = StepHue(m_startF.m_hue, endF.m_hue, t);
            const double x = m_startF.m_saturation + (endF.m_saturation - m_startF.m_saturation) * t;
            c.m_saturation = CurveSaturation(m_startF.m_saturation, x, p);
            c.m_value = m_startF.m_value + (endF.m_value - m_startF.m_value) * t;
            uint8_t* out = Entry(m_ramp, s + k);
            if (m_kernel == Kernel::LChCurve) {
                const double angle = c.m_hue * 360 == 0 ? 0 : c.m_hue * 360 * kPi / 180;
                out[0] = static_cast<uint8_t>(Round(c.m_value * 255));
                // Turns angle and radius back into a byte around 128. A hue of 0.25 with chroma
                // 0.2 gives a = 128 and b = 51 + 128 = 179.
                out[1] = static_cast<uint8_t>((Round(std::cos(angle) * c.m_saturation * 255) + 128) & 0xFF);
                out[2] = static_cast<uint8_t>((Round(std::sin(angle) * c.m_saturation * 255) + 128) & 0xFF);
                // Taken from the end colour, not interpolated.
                out[3] = endEntry[3];
                continue;
            }
            uint8_t work[4];
            HSVFloatToRGB(c.m_hue, c.m_saturation, c.m_value, work);
            work[3] = endEntry[3];
            if (m_type != 0)
                Convert(work, 0, m_type);
            std::memcpy(out, work, 4);
        }
        m_startF = endF;
    }
};

// LCh bytes for the between-ends curve: L, chroma = round(radius), hue byte =
// round(angle x 255 / 359).
void LabToLChBytes(const uint8_t lab[4], uint8_t lch[4])
{
    const double da = lab[1] - 128.0, db = lab[2] - 128.0;
    lch[0] = lab[0];
    lch[1] = static_cast<uint8_t>(std::min(Round(std::sqrt(da * da + db * db)), 255));
    // Angles just below a full turn wrap to byte 0: 359.9 gives 255.64, rounded to 256.
    lch[2] = static_cast<uint8_t>(Round(AngleDegrees(da, db) * 255 / 359) & 0xFF);
    lch[3] = 0;
}

void FillLChCurveEnds(uint8_t* ramp, int32_t n)
{
    const uint8_t* first = Entry(ramp, 0);
    const uint8_t* last = Entry(ramp, n - 1);
    if (SameEntry(first, last, 3)) {
        for (int32_t k = 1; k < n - 1; ++k)
            std::memcpy(Entry(ramp, k), first, 4);
        return;
    }
    uint8_t s[4], e[4];
    LabToLChBytes(first, s);
    LabToLChBytes(last, e);
    if (NearWhite(last, 3, false))
        e[2] = s[2];
    for (int32_t k = 1; k < n - 1; ++k) {
        const int32_t step = n - 1 - k;
        // Hue goes first because StepHSB8 takes the short way round for byte 0; lightness comes
        // back in out[2].
        uint8_t hsb[4] = {s[2], s[1], s[0], 0}, hsbEnd[4] = {e[2], e[1], e[0], 0}, out[4];
        StepHSB8(hsb, hsbEnd, step, n, out);
        // Used in place of the linear chroma in out[1].
        const int32_t chroma = CurveByte(s[1], e[1], step, n);
        const double angle = out[0] * 359.0 / 255 * kPi / 180;
        uint8_t* entry = Entry(ramp, k);
        entry[0] = out[2];
        entry[1] = static_cast<uint8_t>((Round(std::cos(angle) * chroma) + 128) & 0xFF);
        entry[2] = static_cast<uint8_t>((Round(std::sin(angle) * chroma) + 128) & 0xFF);
        entry[3] = 0;
    }
}

bool Acceptable(const void* ramp, const void* marks, int32_t n)
{
    // A count of 0 or less passes, since the filling loops then do nothing; RescaleColorRamp,
    // which writes both ends, tests for it itself. Buffer sizes cannot be checked here: 4 x n
    // bytes of ramp and n marks are the caller's duty.
    return ramp != nullptr && marks != nullptr && n <= kMaxRampEntries;
}

void Walk(uint8_t* ramp, const uint8_t* marks, int32_t n, int16_t type, Kernel kernel)
{
    SegmentFiller filler(ramp, n, type, kernel, true);
    // Entry 0 serves as the first start whether or not it is marked.
    int32_t s = 0;
    while (s < n - 1) {
        const int32_t e = NextRampMark(marks, n, s);
        // No further mark: entries after the last one keep their contents, and the loop ends
        // instead of repeating the same position.
        if (e <= s)
            return;
        filler.Fill(s, e);
        s = e;
    }
}

// The kernel of the marked builders for the mode and type; false for an undefined mode.
bool MarkedKernel(int16_t type, bool rescale, Kernel& kernel)
{
    switch (GetRampMode()) {
    case 1:
        kernel = Kernel::Linear;
        return true;
    case 2:
        kernel = Kernel::HSB;
        return true;
    case 4:
        // CMYK has no curve here and falls back to linear steps; gray does so too, except when
        // rescaling, where it takes the HSV curve.
        if (type == 2 || (type == 4 && !rescale))
            kernel = Kernel::Linear;
        else if (type == 3)
            kernel = Kernel::LChCurve;
        else
            kernel = Kernel::HSVCurve;
        return true;
    default:
        return false;
    }
}

bool FillMarked(uint8_t* ramp, const uint8_t* marks, int32_t n, int16_t type, bool rescale)
{
    Kernel kernel;
    // An undefined mode leaves the unmarked entries as they were and still counts as success.
    if (MarkedKernel(type, rescale, kernel))
        Walk(ramp, marks, n, type, kernel);
    return true;
}

} // namespace

int16_t GetRampMode()
{
    return g_rampMode.load();
}

void SetRampMode(int16_t mode)
{
    g_rampMode.store(mode);
}

double GetRampCurvePower()
{
    return g_rampCurvePower.load();
}

void SetRampCurvePower(double power)
{
    g_rampCurvePower.store(power);
}

bool RampWhite(int16_t colorType, uint8_t white[4])
{
    static const uint8_t kWhites[7][4] = {{255, 255, 255, 0}, {0, 0, 255, 0}, {255, 255, 255, 255},
                                          {255, 127, 128, 0}, {255, 0, 0, 0}, {0, 0, 255, 0},
                                          {0, 0, 0, 0}};
    if (colorType < 0 || colorType > 6)
        return false;
    std::memcpy(white, kWhites[colorType], 4);
    return true;
}

void InitRampMarks(uint8_t* marks, int32_t n)
{
    if (marks == nullptr || n <= 0)
        return;
    for (int32_t i = 1; i < n - 1; ++i)
        marks[i] = 0;
    // Set after the loop without a special case: with n 1 both lines write the same mark.
    marks[0] = 255;
    marks[n - 1] = 255;
}

int32_t NextRampMark(const uint8_t* marks, int32_t n, int32_t position)
{
    // Any non-zero mark ends a gap, not just 255. Returning the position itself means that none
    // was found.
    for (int32_t i = position + 1; i < n; ++i)
        if (marks[i] != 0)
            return i;
    return position;
}

void InterpolateColor4(const uint8_t first[4], const uint8_t second[4], int32_t step, uint8_t output[4],
                       int32_t n)
{
    for (int32_t c = 0; c < 4; ++c) {
        // Fewer than two entries would make the divisor 0 or negative.
        if (n < 2) {
            output[c] = second[c];
            continue;
        }
        // Counts back from the second colour: step n - 1 gives the first and step 0 the second.
        // From 10 to 20 with n 11, step 3 gives 20 - 3 = 17.
        const double d = static_cast<double>(second[c] - first[c]) / (n - 1) * step;
        output[c] = static_cast<uint8_t>(second[c] - Round(d));
    }
}

bool BuildColorRamp(uint8_t* ramp, const uint8_t* marks, int32_t n, int16_t colorType)
{
    if (!Acceptable(ramp, marks, n))
        return false;
    return FillMarked(ramp, marks, n, colorType, false);
}

bool BuildMarkedColorRamp(uint8_t* ramp, const uint8_t* marks, int32_t n, int16_t sourceType,
                          int16_t rampType, const char* sourceProfile, const char* destinationProfile,
                          int16_t intent, int8_t blackPoint)
{
    if (!Acceptable(ramp, marks, n))
        return false;
    for (int32_t i = 0; i < n; ++i) {
        // Other non-zero marks still bound a gap, but their colours are used as they stand and so
        // must already be in the ramp type.
        if (marks[i] != 255)
            continue;
        uint8_t* entry = Entry(ramp, i);
        // Near white becomes the exact white of the ramp type, so the converter cannot tint it.
        if (NearWhite(entry, sourceType, true)) {
            RampWhite(rampType, entry);
            continue;
        }
        ColorConversionArgs args(sourceType, rampType);
        args.m_sourceProfile = sourceProfile;
        args.m_destinationProfile = destinationProfile;
        args.m_intent = intent;
        args.m_blackPoint = blackPoint;
        uint8_t work[4];
        std::memcpy(work, entry, 4);
        if (StConvertColor8(work, args))
            std::memcpy(entry, work, 4);
    }
    // Comes after the conversions, because the gaps are interpolated between colours of the ramp
    // type.
    return BuildColorRamp(ramp, marks, n, rampType);
}

bool RescaleColorRamp(const uint8_t* sourceRamp, const uint8_t* sourceMarks, int32_t start, uint8_t* ramp,
                      uint8_t* marks, int32_t n, int16_t colorType)
{
    if (!Acceptable(sourceRamp, sourceMarks, n) || !Acceptable(ramp, marks, n) || n < 1 || start < 0 ||
        start > n - 1)
        return false;
    // Source and destination marks must be separate arrays, or this would erase the marks before
    // they are read.
    std::memset(marks, 0, static_cast<size_t>(n));
    const double scale = static_cast<double>(n) / (n - start);
    for (int32_t j = start + 1; j <= n - 2; ++j) {
        if (sourceMarks[j] == 0)
            continue;
        // With n 256 and start 128 the scale is 2, so a mark at 192 moves to 128. The scale is at
        // least 1, so two marks cannot land on one entry, and the results stay within 1..n - 2,
        // clear of the ends.
        const int32_t position = Round(scale * (j - start));
        std::memcpy(Entry(ramp, position), sourceRamp + 4 * j, 4);
        marks[position] = sourceMarks[j];
    }
    // The colour at start becomes the first entry even if it carries no mark in the source.
    std::memcpy(Entry(ramp, 0), sourceRamp + 4 * start, 4);
    std::memcpy(Entry(ramp, n - 1), sourceRamp + 4 * (n - 1), 4);
    marks[0] = 255;
    marks[n - 1] = 255;
    return FillMarked(ramp, marks, n, colorType, true);
}

bool BuildColorRampBetweenEnds(uint8_t* ramp, int32_t n, int16_t colorType)
{
    if (ramp == nullptr || n > kMaxRampEntries)
        return false;
    // Two entries or fewer leave nothing between the ends.
    if (n < 3)
        return true;
    const int16_t mode = GetRampMode();
    Kernel kernel;
    if (mode == 1 || (mode == 4 && colorType == 2))
        kernel = Kernel::Linear;
    else if (mode == 2)
        kernel = Kernel::HSB;
    else if (mode == 4 && colorType == 3) {
        FillLChCurveEnds(ramp, n);
        return true;
    } else if (mode == 4)
        kernel = Kernel::HSBCurve8;
    else
        return true;
    SegmentFiller filler(ramp, n, colorType, kernel, false);
    // One gap from first to last entry; whatever the entries between held is overwritten, not
    // read.
    filler.Fill(0, n - 1);
    return true;
}
