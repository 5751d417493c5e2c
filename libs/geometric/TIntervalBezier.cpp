#include "libs/geometric/TIntervalBezier.h"

TIntervalBezier::TIntervalBezier() = default;

TIntervalBezier::TIntervalBezier(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3,
                                 double t0, double t1, int index)
{
    Set(p0, p1, p2, p3, t0, t1, index);
}

TIntervalBezier::TIntervalBezier(const TIntervalBezier& other) = default;

TIntervalBezier& TIntervalBezier::operator=(const TIntervalBezier& other) = default;

TIntervalBezier::~TIntervalBezier() = default;

void TIntervalBezier::Set(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3, double t0,
                          double t1, int index)
{
    m_p0 = p0;
    m_p1 = p1;
    m_p2 = p2;
    m_p3 = p3;
    m_t0 = t0;
    m_t1 = t1;
    m_marked = 0;
    m_index = index;
    TLimits::operator=(TLimits::Empty());
    for (const TPoint* p : {&p0, &p1, &p2, &p3})
        Add(p->x, p->y);
}
