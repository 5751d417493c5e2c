#pragma once
// The work of the indexed import on rows of palette indices: the histogram of the
// palette entries an image uses, the channel of each used entry (in index order), one
// mask plane per channel (0 where the pixel has the channel's colour, 255 elsewhere),
// and the RGB lists of the used colours.

#include "platform/psapi/ImageModes.h"

#include <cstdint>
#include <string>

namespace tvrk::tabrion {

// One index byte per pixel from a row of samples of 1, 2, 4 or 8 bits (high bits
// first); false for other depths or a row shorter than its columns need.
bool UnpackIndices(const uint8_t* row, int64_t length, int depth, int32_t columns, uint8_t* indices);

class IndexedPlanes
{
public:
    // The most channels a document may have.
    static constexpr int kMaxPlanes = psapi::kMaxDocumentChannels;
    // The most characters of an answer string.
    static constexpr size_t kMaxText = 255;

    IndexedPlanes() { Clear(); }

    void Clear();
    // Adds one row of indices to the histogram.
    void Count(const uint8_t* indices, int32_t columns);
    // Gives every used entry, in index order, the next channel from 0; the number used.
    int MapChannels();
    int UsedColours() const { return m_used; }
    // The channel of a palette entry, or -1.
    int ChannelOf(uint8_t index) const { return m_channel[index]; }
    double CountOf(uint8_t index) const { return m_counts[index]; }
    // planes[j][c] for j < count: 0 where the pixel is channel j's colour, 255
    // elsewhere; one scan over the row fills every plane.
    void Masks(const uint8_t* indices, int32_t columns, uint8_t* const* planes, int count) const;
    // The used entries' values of one table, decimal, joined by ",", cut to 255 characters.
    std::string List(const uint8_t (&table)[256]) const;

private:
    double m_counts[256];
    int16_t m_channel[256];
    int m_used = 0;
};

} // namespace tvrk::tabrion
