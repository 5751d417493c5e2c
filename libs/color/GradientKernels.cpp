/*
 * Fills gradient ramps level by level between a lower and an upper colour, in HSB, in LCH or
 * directly in the gradient's own space. The polar kernels take both stops into their space through
 * the setup, build a hue, a shaped and a linear component for each level, and Emit converts the
 * result back and blends it into the output. The linear kernel works on the components as they
 * are. One transform handle in the setup serves the stops and the levels of a fill. The output is
 * read as well as written, so its slots must hold values before a kernel runs.
 */
#include "libs/color/GradientKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

template <typename T> void GradientValuesOf(const NColor& color, uint32_t count, T* values)
{
    if constexpr (std::is_same_v<T, uint8_t>) {
        color.GetBytes(count, values);
    } else if constexpr (std::is_same_v<T, uint16_t>) {
        color.GetClampedWords(count, values);
    } else {
        for (uint32_t j = 0; j < count; ++j)
            values[j] = static_cast<T>(color.GetFloatValue(j));
    }
}

namespace {

// For integers the added 0.5 makes the truncating cast round to nearest, and the clamp keeps the
// cast in range: a byte slot of 100 with value 201 and weight 0.5 gives 150.5 + 0.5, stored as
// 151.
template <typename T> void Blend(T& slot, T value, double weight)
{
    const double blended = static_cast<double>(static_cast<float>(slot)) * (1.0 - weight) +
                           static_cast<double>(static_cast<float>(value)) * weight;
    if constexpr (std::is_integral_v<T>) {
        const double stored =
            std::clamp(blended + 0.5, 0.0, static_cast<double>(std::numeric_limits<T>::max()));
        slot = static_cast<T>(stored);
    } else {
        slot = static_cast<T>(blended);
    }
}

// Converts a colour given in another space (HSB or LCH) into the gradient's space and
// blends its first three values into out.
template <typename T>
void Emit(GradientKernelSetup& setup, const float from[3], int32_t fromSpace, T* out, double weight)
{
    float converted[NColor::kMaxComponents] = {};
    const int32_t space = setup.GetSpace();
    if (space == fromSpace)
        std::copy(from, from + 3, converted);
    else
        setup.Convert(from, FormatOfSpace(fromSpace, 32), converted, FormatOfSpace(space, 32));
    // A grey space has one component, but three are read below, so the colour is built with at
    // least three.
    const NColor color(space, std::max<uint32_t>(3, static_cast<uint32_t>(ChannelCountOfSpace(space))),
                       converted);
    T values[3] = {};
    GradientValuesOf(color, 3, values);
    for (int j = 0; j < 3; ++j)
        Blend(out[j], values[j], weight);
}

// The position of level i between a and b: 1 at a, 0 at b (levels as unsigned 32-bit
// differences); a segment without length answers its lower stop.
double Position(uint32_t a, uint32_t b, uint32_t i)
{
    if (b == a)
        return 1.0;
    // From a = 10 to b = 30, level 25 gives 5 / 20 = 0.25, a quarter of the lower colour.
    return static_cast<double>(b - i) / static_cast<double>(b - a);
}

// Saturation or chroma shaped by gamma: linear for gamma 1, the shaped fraction held
// to [0, 1] otherwise (a negative number is never raised to a fractional power).
double Shaped(double lower, double upper, double t, double gamma)
{
    if (lower == 0.0)
        return 0.0;
    // With lower 0.8, upper 0.2 and t 0.5 the linear value is 0.5 and u is 0.375; gamma 2 turns u
    // into 0.140625 and the answer from 0.5 into 0.6875.
    const double linear = lower - (lower - upper) * (1.0 - t);
    float u = static_cast<float>(1.0 - linear / lower);
    if (gamma != 1.0)
        u = std::pow(std::clamp(u, 0.0f, 1.0f), static_cast<float>(gamma));
    return lower * (1.0 - u);
}

double Wrap(double value, double period)
{
    // fmod keeps the sign of the value, hence the added period: -30 becomes 330 on a circle of
    // 360. A tiny negative value can round up to the period itself, which the return turns into 0.
    double r = std::fmod(value, period);
    if (r < 0)
        r += period;
    return r >= period ? 0.0 : r;
}

// The hue between lower and upper, the shorter way round the circle.
double Hue(double lower, double upper, double t, double period)
{
    const double d = upper - lower;
    // From 350 to 10 on a circle of 360 the difference is -340, so the upper hue counts as 370 and
    // t = 0.5 gives 370 - 20 x 0.5 = 360, wrapped to 0.
    if (std::fabs(d) >= period / 2) {
        if (upper < lower)
            return Wrap(upper + period - (upper + period - lower) * t, period);
        return Wrap(upper - (upper - lower - period) * t, period);
    }
    return upper - d * t;
}

} // namespace

// The count is capped because the linear kernel holds a level in arrays of kMaxComponents.
GradientKernelSetup::GradientKernelSetup(int32_t space, uint32_t componentCount, double gamma)
    : m_space(space), m_count(std::min(componentCount, NColor::kMaxComponents)), m_gamma(gamma)
{
}

GradientKernelSetup::~GradientKernelSetup()
{
    colorcmm::CloseTransform(&m_direct, nullptr);
}

bool GradientKernelSetup::Convert(const float* in, int32_t fromFormat, float* out, int32_t toFormat)
{
    // FormatOfSpace answers 0 for a space without such a format, so this stops the call before a
    // transform is made.
    if (fromFormat == 0 || toFormat == 0)
        return false;
    if (m_direct == nullptr)
        m_direct = colorcmm::CreateDirectColorTrans(nullptr);
    return m_direct != nullptr &&
           colorcmm::ConvertColors(m_direct, in, fromFormat, out, toFormat, 1, nullptr) == 0;
}

bool GradientKernelSetup::ToSpace(const NColor& color, int32_t space, float out[3])
{
    float in[NColor::kMaxComponents] = {};
    color.GetFloatValues(color.GetCount(), in);
    if (color.GetSpace() == space) {
        std::copy(in, in + 3, out);
        return true;
    }
    float converted[NColor::kMaxComponents] = {};
    if (!Convert(in, FormatOfSpace(color.GetSpace(), 32), converted, FormatOfSpace(space, 32)))
        return false;
    std::copy(converted, converted + 3, out);
    return true;
}

namespace {

// HSB and LCH share one kernel: a hue on a circle, a component shaped by gamma and a
// linear one, in the positions of their space.
struct PolarSpace
{
    int32_t space;
    int hue;
    int shaped;
    int linear;
    double period;
    // An upper colour this close (squared, hue left out) to the space's default takes the
    // lower hue, so that a ramp to white keeps its hue.
    float nearDefault;
};

// The indices follow the component order of each space: hue comes first in HSB, with a full circle
// of 1, and last in LCH, with a full circle of 360.
constexpr PolarSpace kHSB{kSpaceHSB, 0, 1, 2, 1.0, 0.00784313725490196f};
constexpr PolarSpace kLCH{kSpaceLCH, 2, 1, 0, 360.0, 50.0f};

template <typename T>
uint32_t InterpolatePolar(const PolarSpace& polar, GradientKernelSetup& setup, const NColor& lower,
                          const NColor& upper, uint32_t a, uint32_t b, T* out, uint32_t first, uint32_t last,
                          double weight)
{
    float L[3] = {};
    float U[3] = {};
    // Both stops are converted before anything is written, so a failure returns 0 with the output
    // untouched.
    if (first > last || !setup.ToSpace(lower, polar.space, L) || !setup.ToSpace(upper, polar.space, U))
        return 0;
    // The hue is zeroed in this copy alone, so that the upper colour's own hue has no part in the
    // distance.
    NColor plain(polar.space, 3, U);
    plain.SetValue(static_cast<uint32_t>(polar.hue), 0.0);
    if (plain.DistanceSquared(NColor::InitDefault(polar.space)) < polar.nearDefault)
        U[polar.hue] = L[polar.hue];
    uint32_t written = 0;
    for (uint32_t i = first; i <= last; ++i, written += 3) {
        const double t = Position(a, b, i);
        float value[3] = {};
        value[polar.hue] = static_cast<float>(Hue(L[polar.hue], U[polar.hue], t, polar.period));
        value[polar.shaped] =
            static_cast<float>(Shaped(L[polar.shaped], U[polar.shaped], t, setup.GetGamma()));
        value[polar.linear] =
            static_cast<float>(U[polar.linear] - (double(U[polar.linear]) - L[polar.linear]) * t);
        Emit(setup, value, polar.space, out + written, weight);
    }
    return written;
}

} // namespace

template <typename T>
uint32_t InterpolateHSB(GradientKernelSetup& setup, const NColor& lower, const NColor& upper, uint32_t a,
                        uint32_t b, T* out, uint32_t first, uint32_t last, double weight)
{
    return InterpolatePolar(kHSB, setup, lower, upper, a, b, out, first, last, weight);
}

template <typename T>
uint32_t InterpolateLCH(GradientKernelSetup& setup, const NColor& lower, const NColor& upper, uint32_t a,
                        uint32_t b, T* out, uint32_t first, uint32_t last, double weight)
{
    return InterpolatePolar(kLCH, setup, lower, upper, a, b, out, first, last, weight);
}

// Both stops must already be in the gradient's space: components are paired by index and the
// result is labelled with that space without a conversion. Lower 0.2, upper 0.6 and t 0.25 give
// 0.6 - 0.4 x 0.25 = 0.5.
template <typename T>
uint32_t InterpolateLinear(GradientKernelSetup& setup, const NColor& lower, const NColor& upper, uint32_t a,
                           uint32_t b, T* out, uint32_t first, uint32_t last, double weight)
{
    const uint32_t count = setup.GetComponentCount();
    uint32_t written = 0;
    for (uint32_t i = first; i <= last && first <= last; ++i, written += count) {
        const double t = Position(a, b, i);
        float values[NColor::kMaxComponents] = {};
        for (uint32_t j = 0; j < count; ++j)
            values[j] = static_cast<float>(upper.GetValue(j) - (upper.GetValue(j) - lower.GetValue(j)) * t);
        const NColor color(setup.GetSpace(), count, values);
        T converted[NColor::kMaxComponents] = {};
        GradientValuesOf(color, count, converted);
        for (uint32_t j = 0; j < count; ++j)
            Blend(out[written + j], converted[j], weight);
    }
    return written;
}

// The templates are defined here and the header only declares them, so an output form links only
// if it is instantiated below.
#define TVRK_GRADIENT_KERNELS(T)                                                                             \
    template uint32_t InterpolateHSB<T>(GradientKernelSetup&, const NColor&, const NColor&, uint32_t,        \
                                        uint32_t, T*, uint32_t, uint32_t, double);                           \
    template uint32_t InterpolateLCH<T>(GradientKernelSetup&, const NColor&, const NColor&, uint32_t,        \
                                        uint32_t, T*, uint32_t, uint32_t, double);                           \
    template uint32_t InterpolateLinear<T>(GradientKernelSetup&, const NColor&, const NColor&, uint32_t,     \
                                           uint32_t, T*, uint32_t, uint32_t, double);                        \
    template void GradientValuesOf<T>(const NColor&, uint32_t, T*);
TVRK_GRADIENT_KERNELS(double)
TVRK_GRADIENT_KERNELS(float)
TVRK_GRADIENT_KERNELS(uint16_t)
TVRK_GRADIENT_KERNELS(uint8_t)
