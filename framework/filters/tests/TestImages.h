#pragma once
// Interleaved 8-bit images for the filter tests, and one-row 16-bit records.

#include "libs/geometric/TImageRect.h"

#include <cstdint>
#include <vector>

struct TestImage
{
    std::vector<uint8_t> pixels;
    TImageMask mask{};
    std::vector<uint8_t> maskBytes;
    TImageRect rect{};

    TestImage(int32_t width, int32_t height, int32_t planes, int32_t padding = 0)
        : pixels(static_cast<size_t>((width * planes + padding) * height))
    {
        rect.Kind = 3;
        rect.Bounds = VRect{0, 0, height, width};
        rect.FirstChannel = 0;
        rect.LastChannel = static_cast<int16_t>(planes - 1);
        rect.ColumnStep = planes;
        rect.RowStep = width * planes + padding;
        rect.PlaneStep = 1;
        for (int i = 0; i < kImageRectChannels; ++i)
            rect.ChannelTable[i] = static_cast<int16_t>(i);
        rect.Data = pixels.data();
        rect.Mask = nullptr;
        rect.Depth = 8;
    }
    // A mask of one byte per pixel, rows of the image's width.
    void AddMask(const std::vector<uint8_t>& bytes, int32_t width)
    {
        maskBytes = bytes;
        mask.data = maskBytes.data();
        mask.rowBytes = width;
        mask.colBytes = 1;
        rect.Mask = &mask;
    }
    // Deterministic noise.
    void Fill(uint32_t seed)
    {
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>((i * 2654435761u + seed * 40503u) >> 13);
    }
    uint8_t& At(int32_t row, int32_t column, int32_t plane)
    {
        return pixels[static_cast<size_t>(row * rect.RowStep + column * rect.ColumnStep + plane)];
    }
};

// A one-plane record over a row of width 16-bit samples (the host's 0..32768 scale).
inline TImageRect SixteenBitRow(uint16_t* samples, int32_t width)
{
    TImageRect r{};
    r.Kind = 3;
    r.Bounds = VRect{0, 0, 1, width};
    r.ColumnStep = 2;
    r.RowStep = 2 * width;
    r.PlaneStep = 2 * width;
    for (int i = 0; i < kImageRectChannels; ++i)
        r.ChannelTable[i] = static_cast<int16_t>(i);
    r.Data = reinterpret_cast<uint8_t*>(samples);
    r.Depth = 16;
    return r;
}
