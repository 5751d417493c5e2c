#pragma once
// A 16-bit colour table of every ink level held in a third of the bytes or less: for
// each block of levels the lowest value of each sample, and for each level one byte a
// sample above it. Three items' tables of 65,536 levels then stay in a core's second-
// level cache together, where the full tables (384 KB each in RGB) push each other
// out. The mixer by rows reads it in place of the full table; the values are the full
// table's, checked level by level when it is built.
//
// A 16-bit sample the host hands on its scale (0..32768) reaches only 32,769 levels on
// the full scale: the even ones up to 32768 and the odd ones above. A table of 65,536
// levels may hold its even levels first and its odd ones after (a level's lowest bit
// taken as its highest), so that those levels stand in its first and last quarters and
// a tile from the host reads half of the table's bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace colorationmix {

class CompactColorTable
{
public:
    // Samples a block's base holds, whatever the table's samples a level.
    static constexpr int kBaseSamples = 4;
    // Bytes past the last level's deltas, so that a four-byte read there stays inside.
    static constexpr size_t kDeltaPadding = 4;

    enum class Order { Levels, EvenThenOdd };

    // Builds the compact form of `levels` levels of `stride` (1..4) samples, in the
    // order asked where the table takes it (even then odd: tables of 65,536 levels
    // whose samples still fit a byte a block), else in the levels' own order; false,
    // and empty, when some block's samples spread wider than a byte at every block
    // length tried, or when a level would not read back its table's value.
    bool Build(const uint16_t* table, size_t levels, int stride, Order order = Order::Levels);
    void Clear();

    bool Empty() const { return m_levels == 0; }
    size_t Levels() const { return m_levels; }
    int Stride() const { return m_stride; }
    // Levels a block holds, as a shift.
    int BlockShift() const { return m_shift; }
    Order LevelOrder() const { return m_rotation != 0 ? Order::EvenThenOdd : Order::Levels; }
    // Where level (0..65535) stands: its 16 bits turned right by Rotation() (0 or 1).
    int Rotation() const { return m_rotation; }
    static uint32_t PlaceOf(uint32_t level, int rotation)
    {
        return ((level | (level << 16)) >> rotation) & 0xFFFFu;
    }
    uint16_t At(size_t level, int k) const
    {
        const size_t place = m_rotation == 0 ? level : PlaceOf(static_cast<uint32_t>(level), m_rotation);
        return static_cast<uint16_t>(
            m_bases[(place >> m_shift) * kBaseSamples + static_cast<size_t>(k)] +
            m_deltas[place * static_cast<size_t>(m_stride) + static_cast<size_t>(k)]);
    }
    const uint16_t* Bases() const { return m_bases.data(); }
    const uint8_t* Deltas() const { return m_deltas.data(); }
    size_t Bytes() const { return m_bases.size() * sizeof(uint16_t) + m_deltas.size(); }

private:
    bool BuildWith(const uint16_t* table, size_t levels, int stride, int shift, int rotation);

    std::vector<uint16_t> m_bases;
    std::vector<uint8_t> m_deltas;
    size_t m_levels = 0;
    int m_stride = 0;
    int m_shift = 0;
    int m_rotation = 0;
};

} // namespace colorationmix
