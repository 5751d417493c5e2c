/*
 * Grows a box by minimum and maximum from inverted bounds, which lets Add work without a test for
 * the first point.
 */
#include "libs/geometric/TLimits.h"

#include <algorithm>
#include <cfloat>

N_IMPLEMENT_CLASSINFO(TLimits, TRectangle)

TLimits::TLimits() : TRectangle(DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX) {}

TLimits::TLimits(double left, double top, double right, double bottom) : TRectangle(left, top, right, bottom)
{
}

TLimits::TLimits(const TLimits& other) = default;

TLimits& TLimits::operator=(const TLimits& other) = default;

TLimits::~TLimits() = default;

const TLimits& TLimits::Empty()
{
    static const TLimits empty;
    return empty;
}

const TLimits& TLimits::Unbounded()
{
    static const TLimits unbounded(-DBL_MAX, -DBL_MAX, DBL_MAX, DBL_MAX);
    return unbounded;
}

TLimits* TLimits::Clone() const
{
    return new TLimits(*this);
}

// From empty, (3, 4) and then (1, 6) give left 1, top 4, right 3, bottom 6. A NaN coordinate fails
// the comparisons and changes nothing.
void TLimits::Add(double x, double y)
{
    m_left = std::min(m_left, x);
    m_top = std::min(m_top, y);
    m_right = std::max(m_right, x);
    m_bottom = std::max(m_bottom, y);
}
