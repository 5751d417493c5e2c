#pragma once
// The interpolation kernels of the gradients. Each computes, for the levels first to
// last, a colour between a lower colour L (at level a) and an upper colour U (at
// level b), with t = (b - i) / (b - a) (1 at a, 0 at b), converts it into the
// gradient's space and blends each value v into its output slot o as
// o * (1 - weight) + v * weight. Values pass through 32-bit floats; the 8-bit and
// 16-bit forms store the integer part of the blended value plus 0.5. A kernel
// returns the number of values it wrote: levels x 3 for HSB and LCH, levels x the
// component count for the linear kernel. When a and b are equal it answers L.
#include <cstdint>

#include "libs/color/ColorCMM.h"
#include "libs/color/NColor.h"

// What the kernels need of the gradient, and the one direct transform a fill shares
// for all its levels (made on first use, closed with the setup).
class GradientKernelSetup
{
public:
    GradientKernelSetup(int32_t space, uint32_t componentCount, double gamma);
    ~GradientKernelSetup();
    GradientKernelSetup(const GradientKernelSetup&) = delete;
    GradientKernelSetup& operator=(const GradientKernelSetup&) = delete;

    int32_t GetSpace() const { return m_space; }
    uint32_t GetComponentCount() const { return m_count; }
    double GetGamma() const { return m_gamma; }
    // One colour's floats from one float format to another; false when it cannot.
    bool Convert(const float* in, int32_t fromFormat, float* out, int32_t toFormat);
    // The first three components of a colour in another space (HSB or LCH); false
    // when it cannot be converted.
    bool ToSpace(const NColor& color, int32_t space, float out[3]);

private:
    int32_t m_space;
    uint32_t m_count;
    double m_gamma;
    TransformHandle m_direct = nullptr;
};

// The values of a colour of the gradient's space in an output form: the integer forms
// clamped to their range, so a component beyond it (a colour converted into a smaller
// gamut) keeps the nearest value instead of the low bits of its rounded number.
template <typename T> void GradientValuesOf(const NColor& color, uint32_t count, T* values);

template <typename T>
uint32_t InterpolateHSB(GradientKernelSetup& setup, const NColor& lower, const NColor& upper, uint32_t a,
                        uint32_t b, T* out, uint32_t first, uint32_t last, double weight);
template <typename T>
uint32_t InterpolateLCH(GradientKernelSetup& setup, const NColor& lower, const NColor& upper, uint32_t a,
                        uint32_t b, T* out, uint32_t first, uint32_t last, double weight);
template <typename T>
uint32_t InterpolateLinear(GradientKernelSetup& setup, const NColor& lower, const NColor& upper, uint32_t a,
                           uint32_t b, T* out, uint32_t first, uint32_t last, double weight);

// Built for four output forms: double, float, uint16_t (16-bit words) and uint8_t (bytes).
