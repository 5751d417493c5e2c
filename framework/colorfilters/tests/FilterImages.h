/*
 * Builds pixel buffers with a matching TImageRect for filter tests, and runs one filter twice over
 * the same source so that the results can be compared. FilterImage works out its steps once, in
 * the constructor, and its pixel accessors then address the bytes through them. RunOnceAndBanded
 * only reads the area from the source, so both destinations must be large enough for it.
 */
#pragma once
// Image records over owned memory for the colour-filter tests: interleaved or planar,
// 8 or 16 bits, filled with a constant or with deterministic noise.

#include "framework/filters/CImageFilter.h"
#include "framework/filters/StripRunners.h"
#include "libs/geometric/TImageRect.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

struct FilterImage
{
    FilterImage(int32_t width, int32_t height, int32_t planes, bool planar = false, int16_t depth = 8)
        : m_bytes(static_cast<size_t>(width) * height * planes * (depth / 8 > 0 ? depth / 8 : 1), 0xEE)
    {
        const int32_t sample = depth / 8 > 0 ? depth / 8 : 1;
        m_rect.Kind = 3;
        m_rect.Bounds = VRect{0, 0, height, width};
        m_rect.LastChannel = static_cast<int16_t>(planes - 1);
        // For 4 by 2 pixels, 3 planes and 8 bits, interleaved steps are 3, 12 and 1 (column, row,
        // plane), planar ones 1, 4 and 8. At(1, 2, 1) is then byte 19 or byte 14.
        m_rect.ColumnStep = planar ? sample : planes * sample;
        m_rect.RowStep = planar ? width * sample : width * planes * sample;
        m_rect.PlaneStep = planar ? width * height * sample : sample;
        for (int16_t i = 0; i < kImageRectChannels; ++i)
            m_rect.ChannelTable[i] = i;
        m_rect.Data = m_bytes.data();
        m_rect.Depth = depth;
    }
    // Data points into this object's own m_bytes, so a memberwise copy would still address the
    // source's pixels. For the same reason m_bytes must not be resized.
    FilterImage(const FilterImage&) = delete;
    FilterImage& operator=(const FilterImage&) = delete;

    void Noise(uint32_t seed)
    {
        // The value depends only on the byte index and the seed, so equal seeds repeat: with seed
        // 0, byte 1 is 187.
        for (size_t i = 0; i < m_bytes.size(); ++i)
            m_bytes[i] = static_cast<uint8_t>((i * 2654435761u + seed * 40503u) >> 13);
    }
    uint8_t& At(int32_t row, int32_t column, int32_t plane)
    {
        return m_bytes[static_cast<size_t>(row * m_rect.RowStep + column * m_rect.ColumnStep +
                                           plane * m_rect.PlaneStep)];
    }
    uint16_t Word(int32_t row, int32_t column, int32_t plane)
    {
        uint16_t w;
        // Copying avoids an aligned 16-bit read through a byte pointer; the value comes in the
        // machine's own byte order.
        std::memcpy(&w, &At(row, column, plane), 2);
        return w;
    }
    VRect Area() const { return m_rect.Bounds; }
    // One pixel's first three planes.
    void SetRgb(int32_t row, int32_t column, uint8_t r, uint8_t g, uint8_t b)
    {
        At(row, column, 0) = r;
        At(row, column, 1) = g;
        At(row, column, 2) = b;
    }

    std::vector<uint8_t> m_bytes;
    TImageRect m_rect{};
};

// The filter over the whole source area into one (a single band) and into banded (16
// bands); the two results.
inline std::pair<int16_t, int16_t> RunOnceAndBanded(CImageFilter& filter, FilterImage& source,
                                                    FilterImage& one, FilterImage& banded)
{
    const VRect area = source.Area();
    SetStripWorkerCountForTesting(1);
    const int16_t once = RunFilterInStrips(filter, &source.m_rect, &one.m_rect, &area, &area);
    SetStripWorkerCountForTesting(16);
    const int16_t inBands = RunFilterInStrips(filter, &source.m_rect, &banded.m_rect, &area, &area);
    SetStripWorkerCountForTesting(0);
    return {once, inBands};
}
