/*
 * Narrows a line's crossing test to a finite piece. SetPoints hands the points to NLine and keeps
 * them with a sorted bounding box; the intersection methods let NLine solve for the crossing, then
 * test the result against that box. For a point already on the line, lying in the box means lying
 * between the end points. Output pointers may be null.
 */
#include "libs/utilities/NSegment.h"

#include <algorithm>

N_IMPLEMENT_CLASSINFO(NSegment, NLine)

NSegment::NSegment() = default;

NSegment::NSegment(double x1, double y1, double x2, double y2)
{
    NSegment::SetPoints(x1, y1, x2, y2);
}

NSegment::~NSegment() = default;

void NSegment::SetPoints(double x1, double y1, double x2, double y2)
{
    NLine::SetPoints(x1, y1, x2, y2);
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
    m_minX = std::min(x1, x2);
    m_maxX = std::max(x1, x2);
    m_minY = std::min(y1, y2);
    m_maxY = std::max(y1, y2);
}

bool NSegment::InBounds(double x, double y) const
{
    return x >= m_minX && x <= m_maxX && y >= m_minY && y <= m_maxY;
}

int32_t NSegment::Intersect(const NLine& line, double* x, double* y) const
{
    double xx = 0;
    double yy = 0;
    const int32_t code = NLine::Intersect(line, &xx, &yy);
    if (code != kCross)
        return code;
    // The point is reported even when it lies outside the segment; the returned code alone tells
    // the two cases apart.
    if (x != nullptr)
        *x = xx;
    if (y != nullptr)
        *y = yy;
    return InBounds(xx, yy) ? kCross : kCrossOutside;
}

void NSegment::GetEndpoints(double* x1, double* y1, double* x2, double* y2) const
{
    if (x1 != nullptr)
        *x1 = m_x1;
    if (y1 != nullptr)
        *y1 = m_y1;
    if (x2 != nullptr)
        *x2 = m_x2;
    if (y2 != nullptr)
        *y2 = m_y2;
}

void NSegment::GetBounds(double* minX, double* minY, double* maxX, double* maxY) const
{
    if (minX != nullptr)
        *minX = m_minX;
    if (minY != nullptr)
        *minY = m_minY;
    if (maxX != nullptr)
        *maxX = m_maxX;
    if (maxY != nullptr)
        *maxY = m_maxY;
}

bool NSegment::IsOnSegment(double x, double y, double tolerance) const
{
    // The box, widened by the tolerance on each side, cuts off points of the line beyond the ends.
    return ContainsPoint(x, y, tolerance) && x >= m_minX - tolerance && x <= m_maxX + tolerance &&
           y >= m_minY - tolerance && y <= m_maxY + tolerance;
}

int32_t NSegment::IntersectSegment(const NSegment& other, double* x, double* y) const
{
    double xx = 0;
    double yy = 0;
    const int32_t code = NLine::Intersect(other, &xx, &yy);
    if (code == kParallel)
        return code;
    // Coinciding lines have no single crossing, so x and y stay unwritten. The ends are compared
    // exactly and in order: (0,0)-(1,1) against (1,1)-(0,0) gives kSameLineOtherEnds.
    if (code == kSameLine) {
        const bool sameEnds =
            m_x1 == other.m_x1 && m_y1 == other.m_y1 && m_x2 == other.m_x2 && m_y2 == other.m_y2;
        return sameEnds ? kSameLine : kSameLineOtherEnds;
    }
    if (x != nullptr)
        *x = xx;
    if (y != nullptr)
        *y = yy;
    return InBounds(xx, yy) && other.InBounds(xx, yy) ? kCross : kCrossOutside;
}
