#pragma once
// One channel of a lookup-table map: its number (-1 when not given), its
// points, two percentages (A and the channel's share of the output scale), and
// its measurement blocks of 96 bytes (byte 0: flags, bit value 2 marks a block
// with values; doubles at bytes 8, 16 and 24; the other bytes kept as read).
#include "libs/geometric/NItemLUT.h"

#include <array>
#include <cstdint>
#include <vector>

class NCurveItem : public NBaseObject
{
    N_DECLARE_CLASSINFO(NCurveItem)
public:
    using Block = std::array<uint8_t, 96>;

    NCurveItem();
    NCurveItem(const NCurveItem& other);
    NCurveItem& operator=(const NCurveItem& other);
    ~NCurveItem() override;

    virtual void Assign(const NCurveItem& other);
    // Deletes the points and the blocks.
    virtual void Clear();
    // Number, percentages, block value and blocks; the other's points are
    // appended to these.
    virtual void CopyFrom(const NCurveItem& other);

    int32_t m_number = -1;
    std::vector<NItemLUT> m_points;
    double m_percentA = 0;
    double m_outputPercent = 0;
    double m_blockValue = 0;
    std::vector<Block> m_blocks;

    // The three values of a block (bytes 8, 16, 24, little-endian).
    static double BlockValue(const Block& block, int which);
};
