#include "framework/colorfilters/CompactColorTable.h"

#include <algorithm>

namespace colorationmix {

bool CompactColorTable::Build(const uint16_t* table, size_t levels, int stride, Order order)
{
    Clear();
    if (table == nullptr || levels == 0 || stride < 1 || stride > kBaseSamples)
        return false;
    // The order asked first, then the levels' own (its neighbours lie closer in value);
    // longer blocks first: fewer bases; a steep stretch of the table needs shorter ones.
    const int first = order == Order::EvenThenOdd && levels == 65536 ? 1 : 0;
    for (int rotation = first; rotation >= 0; --rotation)
        for (const int shift : {6, 5, 4})
            if (BuildWith(table, levels, stride, shift, rotation))
                return true;
    Clear();
    return false;
}

bool CompactColorTable::BuildWith(const uint16_t* table, size_t levels, int stride, int shift, int rotation)
{
    const size_t block = size_t{1} << shift;
    const size_t blocks = (levels + block - 1) / block;
    const auto n = static_cast<size_t>(stride);
    // Sample k of the level at a place: turned back, the place's lowest bit its highest.
    const auto entry = [&](size_t place, size_t k) {
        const size_t level = rotation == 0 ? place : ((place << 1) | (place >> 15)) & 0xFFFFu;
        return table[level * n + k];
    };
    m_bases.assign(blocks * kBaseSamples, 0);
    m_deltas.assign(levels * n + kDeltaPadding, 0);
    for (size_t b = 0; b < blocks; ++b) {
        const size_t first = b * block;
        const size_t last = std::min(levels, first + block);
        for (size_t k = 0; k < n; ++k) {
            uint16_t low = entry(first, k);
            uint16_t high = low;
            for (size_t place = first; place < last; ++place) {
                low = std::min(low, entry(place, k));
                high = std::max(high, entry(place, k));
            }
            if (high - low > 255)
                return false;
            m_bases[b * kBaseSamples + k] = low;
            for (size_t place = first; place < last; ++place)
                m_deltas[place * n + k] = static_cast<uint8_t>(entry(place, k) - low);
        }
    }
    m_levels = levels;
    m_stride = stride;
    m_shift = shift;
    m_rotation = rotation;
    // Read back every level: the mixer takes these values for the table's.
    for (size_t level = 0; level < levels; ++level)
        for (size_t k = 0; k < n; ++k)
            if (At(level, static_cast<int>(k)) != table[level * n + k])
                return false;
    return true;
}

void CompactColorTable::Clear()
{
    m_bases.clear();
    m_deltas.clear();
    m_levels = 0;
    m_stride = 0;
    m_shift = 0;
    m_rotation = 0;
}

} // namespace colorationmix
