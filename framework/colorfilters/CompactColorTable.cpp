#include "framework/colorfilters/CompactColorTable.h"

#include <algorithm>

namespace colorationmix {

bool CompactColorTable::Build(const uint16_t* table, size_t levels, int stride)
{
    Clear();
    if (table == nullptr || levels == 0 || stride < 1 || stride > kBaseSamples)
        return false;
    // Longer blocks first: fewer bases; a steep stretch of the table needs shorter ones.
    for (const int shift : {6, 5, 4})
        if (BuildWith(table, levels, stride, shift))
            return true;
    Clear();
    return false;
}

bool CompactColorTable::BuildWith(const uint16_t* table, size_t levels, int stride, int shift)
{
    const size_t block = size_t{1} << shift;
    const size_t blocks = (levels + block - 1) / block;
    const auto n = static_cast<size_t>(stride);
    m_bases.assign(blocks * kBaseSamples, 0);
    m_deltas.assign(levels * n + kDeltaPadding, 0);
    for (size_t b = 0; b < blocks; ++b) {
        const size_t first = b * block;
        const size_t last = std::min(levels, first + block);
        for (size_t k = 0; k < n; ++k) {
            uint16_t low = table[first * n + k];
            uint16_t high = low;
            for (size_t level = first; level < last; ++level) {
                low = std::min(low, table[level * n + k]);
                high = std::max(high, table[level * n + k]);
            }
            if (high - low > 255)
                return false;
            m_bases[b * kBaseSamples + k] = low;
            for (size_t level = first; level < last; ++level)
                m_deltas[level * n + k] = static_cast<uint8_t>(table[level * n + k] - low);
        }
    }
    m_levels = levels;
    m_stride = stride;
    m_shift = shift;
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
}

} // namespace colorationmix
