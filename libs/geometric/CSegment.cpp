/*
 * Adds end points and a bounding box to a line, and uses the box to decide whether a point on the
 * endless line belongs to the segment. SetFromPoints fills line, ends and box together. The
 * crossing methods leave the geometry to CLine::Intersect and refine its result code.
 */
#include "libs/geometric/CSegment.h"

#include <algorithm>

CSegment::CSegment() = default;

CSegment::CSegment(double x1, double y1, double x2, double y2)
{
    CSegment::SetFromPoints(x1, y1, x2, y2);
}

CSegment::~CSegment() = default;

void CSegment::SetFromPoints(double x1, double y1, double x2, double y2)
{
    CLine::SetFromPoints(x1, y1, x2, y2);
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
    // The ends keep the order given while the bounds are sorted: (5, 1) to (2, 7) gives x from 2
    // to 5 and y from 1 to 7.
    m_minX = std::min(x1, x2);
    m_maxX = std::max(x1, x2);
    m_minY = std::min(y1, y2);
    m_maxY = std::max(y1, y2);
}

int CSegment::Intersect(const CLine& line, double& x, double& y) const
{
    const int result = CLine::Intersect(line, x, y);
    if (result != kCross)
        return result;
    return x >= m_minX && x <= m_maxX && y >= m_minY && y <= m_maxY ? kCross : kCrossOutside;
}

void CSegment::GetEndPoints(double& x1, double& y1, double& x2, double& y2) const
{
    x1 = m_x1;
    y1 = m_y1;
    x2 = m_x2;
    y2 = m_y2;
}

void CSegment::GetBounds(double& minX, double& minY, double& maxX, double& maxY) const
{
    minX = m_minX;
    minY = m_minY;
    maxX = m_maxX;
    maxY = m_maxY;
}

bool CSegment::IsNear(double x, double y, double tolerance) const
{
    // For ends (0, 0) and (10, 0) with tolerance 2, a point at x = 13 is refused even when it lies
    // on the line.
    return ContainsPoint(x, y, tolerance) && x >= m_minX - tolerance && x <= m_maxX + tolerance &&
           y >= m_minY - tolerance && y <= m_maxY + tolerance;
}

int CSegment::IntersectSegment(const CSegment& other, double& x, double& y) const
{
    // Calling the base version keeps the plain line result, so that both boxes can be tested
    // together below.
    const int result = CLine::Intersect(other, x, y);
    if (result == kCross) {
        const bool inside = x >= m_minX && x <= m_maxX && y >= m_minY && y <= m_maxY && x >= other.m_minX &&
                            x <= other.m_maxX && y >= other.m_minY && y <= other.m_maxY;
        return inside ? kCross : kCrossOutside;
    }
    if (result == kSameLine) {
        // The ends are compared exactly and in order, so the same segment run backwards counts as
        // having other ends.
        const bool sameEnds =
            m_x1 == other.m_x1 && m_y1 == other.m_y1 && m_x2 == other.m_x2 && m_y2 == other.m_y2;
        return sameEnds ? kSameLine : kSameLineOtherEnds;
    }
    return result;
}
