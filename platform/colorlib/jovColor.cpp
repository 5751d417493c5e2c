#include "platform/colorlib/jovColor.h"

#include <array>
#include <cstring>
#include <new>
#include <string>

struct jovColorGradientOpaque
{
    std::array<std::array<float, 4>, JOVCOLOR_GRADIENT_STEPS> entries{};
    std::array<unsigned char, JOVCOLOR_GRADIENT_STEPS> stops{};
    int space = 0;
    std::string name;
};

namespace {

constexpr int kEntryBytes = JOVCOLOR_GRADIENT_STEPS * 4 * 4;
constexpr int kStopBytes = JOVCOLOR_GRADIENT_STEPS;
static_assert(kEntryBytes + kStopBytes + 224 == JOVCOLOR_GRADIENT_BYTES);

// The colour of unprinted paper in each space, in the float convention of the record.
bool PaperColor(int space, const float* color, std::array<float, 4>& paper)
{
    switch (space) {
    case jovColorSpaceRGB:
        paper = {1.0f, 1.0f, 1.0f, color[3]};
        return true;
    case jovColorSpaceHSB:
    case jovColorSpaceHSL:
        // White keeps the hue of the given colour, so the ramp does not turn through
        // other hues on its way.
        paper = {color[0], 0.0f, 1.0f, color[3]};
        return true;
    case jovColorSpaceCMYK:
        paper = {1.0f, 1.0f, 1.0f, 1.0f};
        return true;
    case jovColorSpaceGray:
        paper = {1.0f, color[1], color[2], color[3]};
        return true;
    case jovColorSpaceLab:
        paper = {100.0f, 0.0f, 0.0f, color[3]};
        return true;
    case jovColorSpaceXYZ:
        // The D65 white on the scale 1.
        paper = {0.95047f, 1.0f, 1.08883f, color[3]};
        return true;
    default:
        return false;
    }
}

} // namespace

extern "C" {

void jovColor_DefaultTGradientType(unsigned char* stops, int count)
{
    if (!stops || count < 1)
        return;
    std::memset(stops, 0, static_cast<size_t>(count));
    stops[0] = 255;
    stops[count - 1] = 255;
}

jovColorGradient jovColor_CreateGradient(int steps, const float* color, int space, const char* name, int)
{
    std::array<float, 4> paper{};
    if (steps != JOVCOLOR_GRADIENT_STEPS || !color || !PaperColor(space, color, paper))
        return nullptr;
    auto* gradient = new (std::nothrow) jovColorGradientOpaque;
    if (!gradient)
        return nullptr;
    gradient->space = space;
    try {
        if (name)
            gradient->name = name;
    } catch (...) { // No exception leaves a C call: no room for the name is no gradient.
        delete gradient;
        return nullptr;
    }
    const int last = JOVCOLOR_GRADIENT_STEPS - 1;
    for (int i = 0; i <= last; ++i) {
        const double t = static_cast<double>(i) / last;
        for (int c = 0; c < 4; ++c)
            gradient->entries[i][c] = static_cast<float>(color[c] + (paper[c] - color[c]) * t);
    }
    // The ends are exact whatever the arithmetic.
    std::memcpy(gradient->entries[0].data(), color, sizeof(float) * 4);
    gradient->entries[last] = paper;
    jovColor_DefaultTGradientType(gradient->stops.data(), JOVCOLOR_GRADIENT_STEPS);
    return gradient;
}

int jovColor_GetTGradient(jovColorGradient gradient, void* buffer, int size)
{
    if (!gradient || !buffer || size < JOVCOLOR_GRADIENT_BYTES)
        return -50;
    auto* out = static_cast<unsigned char*>(buffer);
    std::memset(out, 0, JOVCOLOR_GRADIENT_BYTES);
    for (int i = 0; i < JOVCOLOR_GRADIENT_STEPS; ++i)
        std::memcpy(out + i * 16, gradient->entries[i].data(), 16);
    std::memcpy(out + kEntryBytes, gradient->stops.data(), kStopBytes);
    return 0;
}

void jovColor_DeleteGradient(jovColorGradient* gradient)
{
    if (!gradient)
        return;
    delete *gradient;
    *gradient = nullptr;
}

} // extern "C"
