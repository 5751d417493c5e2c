/*
 * Reads and changes the mark word: a mask may carry several bits, which are tested, set or cleared
 * together, while a copy replaces the whole word without merging.
 */
#include "libs/geometric/CMarker.h"

CMarker& CMarker::operator=(const CMarker& other)
{
    if (&other != this)
        CopyMarks(other);
    return *this;
}

int32_t CMarker::GetMarks() const
{
    return m_marks;
}

void CMarker::SetMarks(int32_t marks)
{
    m_marks = marks;
}

bool CMarker::HasMark(int32_t mask) const
{
    return (m_marks & mask) != 0;
}

void CMarker::AddMarks(int32_t mask)
{
    m_marks |= mask;
}

void CMarker::RemoveMarks(int32_t mask)
{
    m_marks &= ~mask;
}

void CMarker::CopyMarks(const CMarker& other)
{
    m_marks = other.m_marks;
}
