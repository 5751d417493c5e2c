/*
 * Holds the third table of a second-colour entry and the copy flag beside it. In table values
 * 65535 means no ink and 0 full ink, so a cleared table 3 stands for full ink until BuildTable3
 * draws it.
 */
#include "framework/recipe/CChromuxSecondColorItem.h"

#include "framework/recipe/ChromuxFixedPoint.h"

#include <algorithm>
#include <cmath>

CChromuxSecondColorItem::CChromuxSecondColorItem()
    : m_table3(std::make_unique<uint16_t[]>(chromux::kTableSize))
{
}

CChromuxSecondColorItem::~CChromuxSecondColorItem() = default;

// Leaves out the base version, so the enabled flag is not set here.
void CChromuxSecondColorItem::Initialize() {}

void CChromuxSecondColorItem::Reset()
{
    CChromuxTransformation::Reset();
    m_copy = 0;
    std::fill_n(m_table3.get(), chromux::kTableSize, uint16_t(0));
}

void CChromuxSecondColorItem::SetCopy(int32_t on)
{
    m_copy = on;
}

void CChromuxSecondColorItem::BuildTable3(int32_t p1, int32_t p2)
{
    p1 = chromux::ClampPercent(p1);
    p2 = chromux::ClampPercent(p2);
    const int32_t x = static_cast<int32_t>(chromux::inv(static_cast<uint32_t>(chromux::pct(p1))));
    // The root is undone when the step squares the ink: p2 = 25 gives y0 = 32767, half ink, which
    // squares to a quarter.
    const int32_t y0 = static_cast<int32_t>(65535.0 - std::sqrt(p2 / 100.0) * 100.0 * 65535.0 / 100.0);
    chromux::DrawTableLine(m_table3.get(), 0, y0, x, chromux::kFull);
    chromux::DrawTableLine(m_table3.get(), x, chromux::kFull, chromux::kFull, chromux::kFull);
}

bool CChromuxSecondColorItem::IsCopy() const
{
    return (m_copy & 0xFF) != 0;
}

uint16_t CChromuxSecondColorItem::Table3At(uint16_t v) const
{
    return m_table3[v];
}
