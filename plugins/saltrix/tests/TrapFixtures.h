#pragma once
// Small hand-made images and masks for the trap kernel: an interleaved 8-bit
// source of a few channels, one destination byte per pixel, and shape masks of
// 32-bit words as the shape painter leaves them (top byte 0xFF).

#include "plugins/saltrix/CTrappingIF.h"
#include "plugins/saltrix/TrappingParams.h"

#include "libs/utilities/CNewDataController.h"

#include <cstdint>
#include <vector>

namespace traptest {

// A word inside the shape with lightness m, as a drawn opaque grey.
inline uint32_t InsideWord(uint8_t m)
{
    return 0xFF000000u | uint32_t(m) * 0x010101u;
}
inline constexpr uint32_t kWhiteWord = 0xFFFFFFFFu;

struct Image
{
    Image(int32_t width, int32_t height, int32_t channels, uint8_t fill = 255)
        : width(width), height(height), channels(channels),
          bytes(size_t(width) * size_t(height) * channels, fill)
    {
    }
    uint8_t& At(int32_t x, int32_t y, int32_t channel)
    {
        return bytes[(size_t(y) * size_t(width) + size_t(x)) * channels + channel];
    }
    TImageRect Rect()
    {
        TImageRect r{};
        r.Kind = 2;
        r.Bounds = VRect{0, 0, height, width};
        r.LastChannel = static_cast<int16_t>(channels - 1);
        r.ColumnStep = channels;
        r.RowStep = width * channels;
        r.PlaneStep = 1;
        r.Data = bytes.data();
        return r;
    }
    int32_t width, height, channels;
    std::vector<uint8_t> bytes;
};

struct Mask
{
    Mask(int32_t side, uint32_t word) : side(side), words(size_t(side) * size_t(side), word) {}
    uint32_t& At(int32_t x, int32_t y) { return words[size_t(y) * size_t(side) + size_t(x)]; }
    TImageRect Rect()
    {
        TImageRect r{};
        r.Kind = 2;
        r.Bounds = VRect{0, 0, side, side};
        r.LastChannel = 3;
        r.ColumnStep = 4;
        r.RowStep = side * 4;
        r.PlaneStep = 1;
        r.Data = reinterpret_cast<uint8_t*>(words.data());
        return r;
    }
    int32_t side;
    std::vector<uint32_t> words;
};

// A block with target channel 0, the given tolerance and margin, and no entries.
inline TrappingParams Block(int32_t tolerance, int32_t margin)
{
    TrappingParams p{};
    p.margin = margin;
    p.targetChannel = 0;
    p.tolerance = tolerance;
    return p;
}

inline void AddEntry(TrappingParams& p, int32_t sourceChannel, Mask& mask, int32_t method, int32_t threshold)
{
    const int32_t j = p.entryCount++;
    p.thresholds[j] = threshold;
    p.sourceChannels[j] = sourceChannel;
    p.masks[j] = mask.Rect();
    p.methods[j] = method;
}

struct OnePixel
{
    int16_t result;
    uint8_t value; // 7 when nothing was written
};

// Traps the pixel at (margin, margin) of the source with a new filter.
inline OnePixel TrapOnePixel(const TrappingParams& p, Image& source)
{
    CNewDataController controller;
    CTrappingPreciseIF filter(&controller);
    filter.SetParameters(&p);
    Image destination(1, 1, 1, 7);
    const TImageRect s = source.Rect(), d = destination.Rect();
    const int16_t result = filter.FilterPixels(&s, &d, VPoint{0, 0}, VRect{0, 0, 1, 1});
    return OnePixel{result, destination.bytes[0]};
}

} // namespace traptest
