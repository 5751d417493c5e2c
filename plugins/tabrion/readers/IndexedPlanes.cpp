/*
 * Turns packed palette rows into one mask plane per used colour, in two passes over an image. Rows
 * are widened to one index per byte and counted; once the whole image is counted, channels are
 * handed out and a second pass paints the masks. Counts and the channel map live in the object, so
 * a later count shows in the masks only after the channels are mapped again.
 */
#include "plugins/tabrion/readers/IndexedPlanes.h"

#include <cstring>

namespace tvrk::tabrion {

bool UnpackIndices(const uint8_t* row, int64_t length, int depth, int32_t columns, uint8_t* indices)
{
    if (row == nullptr || indices == nullptr || columns < 0)
        return false;
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8)
        return false;
    // Rounded up to whole bytes, in 64 bits: 3 columns of 4 bits need (12 + 7) / 8 = 2 bytes.
    if ((int64_t(columns) * depth + 7) / 8 > length)
        return false;
    if (depth == 8) {
        std::memcpy(indices, row, size_t(columns));
        return true;
    }
    const int perByte = 8 / depth;
    const auto mask = uint8_t((1 << depth) - 1);
    for (int32_t c = 0; c < columns; ++c) {
        // For depth 2, columns 0 to 3 shift by 6, 4, 2 and 0, so the leftmost pixel comes from the
        // high bits.
        const int shift = 8 - depth * (c % perByte + 1);
        indices[c] = uint8_t((row[c / perByte] >> shift) & mask);
    }
    return true;
}

void IndexedPlanes::Clear()
{
    for (int i = 0; i < 256; ++i) {
        m_counts[i] = 0;
        m_channel[i] = -1;
    }
    m_used = 0;
}

void IndexedPlanes::Count(const uint8_t* indices, int32_t columns)
{
    // Whole numbers of pixels: integer counts per row, added to the totals once.
    uint32_t row[256] = {};
    for (int32_t c = 0; c < columns; ++c)
        ++row[indices[c]];
    for (int i = 0; i < 256; ++i)
        m_counts[i] += row[i];
}

int IndexedPlanes::MapChannels()
{
    m_used = 0;
    for (int i = 0; i < 256; ++i)
        m_channel[i] = m_counts[i] > 0 ? int16_t(m_used++) : int16_t(-1);
    return m_used;
}

void IndexedPlanes::Masks(const uint8_t* indices, int32_t columns, uint8_t* const* planes, int count) const
{
    for (int j = 0; j < count; ++j)
        std::memset(planes[j], 255, size_t(columns));
    for (int32_t c = 0; c < columns; ++c) {
        // Uncounted entries (-1) and channels from count upwards leave the pixel at 255.
        const int j = m_channel[indices[c]];
        if (j >= 0 && j < count)
            planes[j][c] = 0;
    }
}

std::string IndexedPlanes::List(const uint8_t (&table)[256]) const
{
    std::string text;
    for (int i = 0; i < 256; ++i) {
        if (m_counts[i] <= 0)
            continue;
        if (!text.empty())
            text += ',';
        text += std::to_string(table[i]);
    }
    // Digits and commas only: any cut is at a character boundary.
    if (text.size() > kMaxText)
        text.resize(kMaxText);
    return text;
}

} // namespace tvrk::tabrion
