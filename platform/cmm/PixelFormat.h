// Pixel formats of the library: what each code holds and how it converts to and
// from the canonical float form of its colour space.
#pragma once

#include <cstdint>

namespace jovcmm {

// Colour spaces as the conversions see them.
enum class SpaceKind : uint8_t { None, Gray, RGB, CMYK, Lab, LCh, HSB, HSL, XYZ, NChannel };

struct Space
{
    SpaceKind kind = SpaceKind::None;
    int channels = 0;
    bool operator==(const Space&) const = default;
};

// How the samples of a format relate to the canonical floats of its space.
// Canonical floats: grey, RGB, HSB, HSL 0..1; CMYK and n-channel ink 0..1;
// Lab and LCh in their own units (L 0..100, h in degrees); XYZ with Y = 100 for white.
enum class Encoding : uint8_t {
    Float,     // canonical floats, times `scale`
    Unit8,     // v / 255
    Unit16,    // v / 65535
    Host16,    // v / 32768
    HostInk16, // ink v / 32768; the host's stored form 32768 - ink when asked
    Inverted8, // (255 - v) / 255
    Lab8,
    Lab16,
    LabQ,
    LabHost16,
    LCh8,
    Xyz16, // LittleCMS 1.15 fixed point of XYZ with Y = 1 for white
};

// Internal formats that carry pixels to LittleCMS where a public format has no
// LittleCMS layout of its own.
enum : int {
    kCarrierCMYKFloat = 1010, // ink 0..100
    kCarrierXYZFloat = 1038,  // Y = 1
    kCarrierXYZ16 = 1039,
    kCarrierNChannelFloat = 1100 // + channels: ink 0..100
};

class PixelFormat
{
public:
    int code = 0;
    Space space;
    int sampleBytes = 0; // 1, 2 or 4 (float)
    int pixelBytes = 0;
    Encoding encoding = Encoding::Float;
    float scale = 1.0f;    // Float encoding: stored = canonical * scale
    uint32_t lcmsType = 0; // LittleCMS layout when the samples can go to it as they are
    int carrier = 0;       // format to recode into for LittleCMS when lcmsType is 0
    int carrier16 = 0;     // 16-bit LittleCMS format of the space (gamut marking)

    // The format of a code, or null for an unknown or reserved code.
    static const PixelFormat* Find(int code);

    // Samples to canonical floats (channels per pixel) and back. hostStored selects
    // the host's stored form of format 40.
    void Unpack(const void* source, int count, float* canonical, bool hostStored) const;
    void Pack(const float* canonical, int count, void* destination, bool hostStored) const;
};

} // namespace jovcmm
