/*
 * Draws the two tables of a light mask from percentages, with Initialize and Reset leaving them
 * alone.
 */
#include "framework/recipe/CChromuxMaskLightItem.h"

#include "framework/recipe/ChromuxFixedPoint.h"

using chromux::DrawTableLine;
using chromux::inv;
using chromux::kFull;
using chromux::pct;

CChromuxMaskLightItem::CChromuxMaskLightItem() = default;

CChromuxMaskLightItem::~CChromuxMaskLightItem() = default;

void CChromuxMaskLightItem::Initialize() {}

void CChromuxMaskLightItem::Reset() {}

void CChromuxMaskLightItem::BuildTable2(int32_t p1, int32_t p2)
{
    p1 = chromux::ClampPercent(p1);
    p2 = chromux::ClampPercent(p2);
    const int32_t x = static_cast<int32_t>(inv(static_cast<uint32_t>(pct(p1))));
    const int32_t y = static_cast<int32_t>(inv(static_cast<uint32_t>(pct(p2))));
    // Index and value both count inverted ink, with kFull meaning none. Entries up to x, the
    // heavier source inks, hold y; the second line starts at that same point and climbs to no ink.
    DrawTableLine(m_table2.get(), 0, y, x, y);
    DrawTableLine(m_table2.get(), x, y, kFull, kFull);
}

void CChromuxMaskLightItem::BuildTable1(int32_t p1, int32_t)
{
    chromux::DrawLightRamp(m_table1.get(), p1);
}
