/*
 * Owns the two lookup tables and the plain settings that channel-mapping entries share. Both
 * tables start zero-filled, and nothing in this class draws them: a derived item or a caller
 * writes them through the pointers, which stay valid as long as the item lives.
 */
#include "framework/recipe/CChromuxTransformation.h"

#include "framework/recipe/ChromuxFixedPoint.h"

#include <algorithm>

CChromuxTransformation::CChromuxTransformation()
    : m_table1(std::make_unique<uint16_t[]>(chromux::kTableSize)),
      m_table2(std::make_unique<uint16_t[]>(chromux::kTableSize))
{
}

CChromuxTransformation::~CChromuxTransformation() = default;

void CChromuxTransformation::Initialize()
{
    SetEnabled(1);
}

// The index, channel, values and enabled flag keep their settings, so the tables must be drawn
// again before the item is used.
void CChromuxTransformation::Reset()
{
    std::fill_n(m_table1.get(), chromux::kTableSize, uint16_t(0));
    std::fill_n(m_table2.get(), chromux::kTableSize, uint16_t(0));
}

void CChromuxTransformation::SetIndex(int32_t index)
{
    m_index = index;
}
void CChromuxTransformation::SetChannel(int32_t channel)
{
    m_channel = channel;
}
void CChromuxTransformation::SetValue1(int32_t value)
{
    m_value1 = value;
}
void CChromuxTransformation::SetValue2(int32_t value)
{
    m_value2 = value;
}
int32_t CChromuxTransformation::GetIndex() const
{
    return m_index;
}
int32_t CChromuxTransformation::GetChannel() const
{
    return m_channel;
}
int32_t CChromuxTransformation::GetValue1() const
{
    return m_value1;
}
int32_t CChromuxTransformation::GetValue2() const
{
    return m_value2;
}
uint16_t* CChromuxTransformation::GetTable2()
{
    return m_table2.get();
}
uint16_t* CChromuxTransformation::GetTable1()
{
    return m_table1.get();
}
// A uint16_t index cannot run past a table of 65,536 entries, so no range check is needed.
uint16_t CChromuxTransformation::Table2At(uint16_t v) const
{
    return m_table2[v];
}
uint16_t CChromuxTransformation::Table1At(uint16_t v) const
{
    return m_table1[v];
}
