#pragma once
// An interleaved 8-bit test image of width x height pixels, its channels in order, filled
// with a repeating pattern (or the bytes given), described by a TImageRect of kind 3.

#include "libs/geometric/TImageRect.h"

#include <cstdint>
#include <utility>
#include <vector>

struct InterleavedImage
{
    InterleavedImage(int32_t width, int32_t height, int16_t channels, std::vector<uint8_t> bytes = {})
        : m_bytes(std::move(bytes))
    {
        if (m_bytes.empty()) {
            m_bytes.resize(static_cast<size_t>(width) * height * channels);
            for (size_t i = 0; i < m_bytes.size(); ++i)
                m_bytes[i] = static_cast<uint8_t>(i % 251);
        }
        m_rect.Kind = 3;
        m_rect.Bounds = VRect{0, 0, height, width};
        m_rect.LastChannel = static_cast<int16_t>(channels - 1);
        m_rect.ColumnStep = channels;
        m_rect.RowStep = width * channels;
        m_rect.PlaneStep = 1;
        for (int16_t i = 0; i < channels; ++i)
            m_rect.ChannelTable[i] = i;
        m_rect.Depth = 8;
        m_rect.Data = m_bytes.data();
    }
    InterleavedImage(const InterleavedImage&) = delete;
    InterleavedImage& operator=(const InterleavedImage&) = delete;

    std::vector<uint8_t> m_bytes;
    TImageRect m_rect{};
};
