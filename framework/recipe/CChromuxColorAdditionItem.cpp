/*
 * Holds the curves and channel amounts of one addition entry. The tables are looked up by a
 * channel's 16-bit value, where 65535 is no ink and 0 is full ink. Tables 1 and 2 serve the step
 * that joins an addition with a substitution, table 3 the addition alone. The builders have to run
 * before pixels are separated, since the lookups only read what was drawn.
 */
#include "framework/recipe/CChromuxColorAdditionItem.h"

#include "framework/recipe/ChromuxFixedPoint.h"

#include <algorithm>

using chromux::DrawTableLine;
using chromux::kFull;

CChromuxColorAdditionItem::CChromuxColorAdditionItem()
    : m_table3(std::make_unique<uint16_t[]>(chromux::kTableSize))
{
}

CChromuxColorAdditionItem::~CChromuxColorAdditionItem() = default;

void CChromuxColorAdditionItem::Initialize() {}

// The colour and tables 1 and 2 keep their contents, so an item used again needs SetColour and
// BuildTables12 as well.
void CChromuxColorAdditionItem::Reset()
{
    SetIndex(0);
    std::fill_n(m_table3.get(), chromux::kTableSize, uint16_t(0));
    std::fill(std::begin(m_channelAmounts), std::end(m_channelAmounts), uint16_t(0));
}

void CChromuxColorAdditionItem::BuildTables12(int32_t amount)
{
    using namespace chromux;
    const int32_t p = static_cast<int32_t>(inv(static_cast<uint32_t>(pct(knee(ClampPercent(amount))))));
    DrawTableLine(m_table1.get(), 0, 0, p, kFull);
    DrawTableLine(m_table1.get(), p, kFull, kFull, kFull);
    DrawTableLine(m_table2.get(), 0, kFull, p, 0);
    DrawTableLine(m_table2.get(), p, 0, kFull, 0);
}

void CChromuxColorAdditionItem::BuildTable3(int32_t amount)
{
    using namespace chromux;
    // With amount 20, pct gives 13107 and x is 52428: values from 52428 up read 65535, and 26214
    // reads about half.
    const int32_t x = static_cast<int32_t>(inv(static_cast<uint32_t>(pct(ClampPercent(amount)))));
    DrawTableLine(m_table3.get(), 0, 0, x, kFull);
    DrawTableLine(m_table3.get(), x, kFull, kFull, kFull);
}

uint16_t* CChromuxColorAdditionItem::GetTable3()
{
    return m_table3.get();
}

void CChromuxColorAdditionItem::SetColour(int32_t colour)
{
    m_colour = colour;
}

int32_t CChromuxColorAdditionItem::GetColour() const
{
    return m_colour;
}

void CChromuxColorAdditionItem::SetChannelAmounts(const uint16_t* values, int32_t count)
{
    if (values == nullptr)
        return;
    // A negative count copies nothing; `values` must hold as many entries as the clamped count.
    std::copy_n(values, std::clamp(count, 0, kChannelAmounts), m_channelAmounts);
}

uint16_t CChromuxColorAdditionItem::ChannelAmountAt(int32_t k) const
{
    return k >= 0 && k < kChannelAmounts ? m_channelAmounts[k] : 0;
}

uint16_t* CChromuxColorAdditionItem::GetChannelAmounts()
{
    return m_channelAmounts;
}
