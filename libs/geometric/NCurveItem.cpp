/*
 * Copies and clears the data of one lookup-table channel and decodes the numbers in its raw
 * blocks.
 */
#include "libs/geometric/NCurveItem.h"

#include "platform/base/ByteReader.h"

N_IMPLEMENT_DYNCREATE(NCurveItem, NBaseObject)

NCurveItem::NCurveItem() = default;

NCurveItem::NCurveItem(const NCurveItem& other) : NBaseObject(other)
{
    CopyFrom(other);
}

NCurveItem& NCurveItem::operator=(const NCurveItem& other)
{
    Assign(other);
    return *this;
}

NCurveItem::~NCurveItem() = default;

void NCurveItem::Assign(const NCurveItem& other)
{
    if (&other != this)
        CopyFrom(other);
}

void NCurveItem::Clear()
{
    m_points.clear();
    m_blocks.clear();
}

// Everything but the points is replaced: 2 points held and 3 copied make 5. The self test matters
// because a vector cannot insert a range of its own elements.
void NCurveItem::CopyFrom(const NCurveItem& other)
{
    m_number = other.m_number;
    m_percentA = other.m_percentA;
    m_outputPercent = other.m_outputPercent;
    m_blockValue = other.m_blockValue;
    m_blocks = other.m_blocks;
    if (&other != this)
        m_points.insert(m_points.end(), other.m_points.begin(), other.m_points.end());
}

// which must be 0, 1 or 2: 2 skips 8 + 16 = 24 bytes and reads bytes 24 to 31.
double NCurveItem::BlockValue(const Block& block, int which)
{
    tvrk::base::ByteReader r(block.data(), block.size(), 0, "lookup table", "block",
                             tvrk::base::ByteOrder::Little);
    r.Skip(8 + 8 * static_cast<uint64_t>(which));
    return r.F64();
}
