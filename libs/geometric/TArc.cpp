/*
 * Builds a circular arc from its values or from three points and derives its end points and
 * emptiness from centre, radius, start and signed sweep. The three-point constructor relies on
 * SetThroughPoints, which takes the centre from two perpendicular bisectors and the sweep from the
 * order of the angles. The end points are computed from the fields on each call, so nothing needs
 * refreshing after a change.
 */
#include "libs/geometric/TArc.h"

#include "libs/geometric/GeomAngles.h"
#include "libs/geometric/TSegment.h"

#include <cmath>

N_IMPLEMENT_CLASSINFO(TArc, TElementGeom)

TArc::TArc() = default;

TArc::TArc(const TArc& other)
    : TElementGeom(other), m_center(other.m_center), m_radius(other.m_radius), m_sweep(other.m_sweep),
      m_start(other.m_start)
{
}

TArc::TArc(const TPoint& center, double radius, const TAngle& sweep, const TAngle& start)
    : m_center(center), m_radius(radius), m_sweep(sweep), m_start(start)
{
}

TArc::TArc(const TPoint& a, const TPoint& b, const TPoint& c)
{
    // The attempt runs on a local arc because SetThroughPoints can fail after replacing centre,
    // radius and start; *this then keeps its defaults.
    TArc working;
    if (working.SetThroughPoints(a, b, c))
        *this = working;
}

TArc& TArc::operator=(const TArc& other)
{
    m_center = other.m_center;
    m_radius = other.m_radius;
    m_sweep = other.m_sweep;
    m_start = other.m_start;
    return *this;
}

TArc::~TArc() = default;

TArc* TArc::Clone() const
{
    return new TArc(*this);
}

int TArc::Transform(const TMatrix&)
{
    return -1;
}

int TArc::GetPathPoints(TPathPoint*) const
{
    return 0;
}

bool TArc::SetThroughPoints(const TPoint& a, const TPoint& b, const TPoint& c)
{
    const TSegment first(a, b);
    const TSegment second(b, c);
    if (first.IsDegenerate() || second.IsDegenerate())
        return false;
    // A point on both bisectors is equally far from a, b and c, hence the centre.
    TRecta bisectorA;
    TRecta bisectorB;
    first.GetPerpendicular(first.PointAt(0.5), 1, bisectorA);
    second.GetPerpendicular(second.PointAt(0.5), 1, bisectorB);
    TPoint center;
    if (!bisectorA.Intersect(bisectorB, center))
        return false;
    const TPoint xAxis{1, 0};
    m_center = center;
    m_radius = (a - center).Length();
    m_start = TAngle(NormalizeAngle(AngleBetween(a - center, xAxis)));
    const double f = m_start.Value();
    const double g = TAngle(AngleBetween(b - center, xAxis), 1).Value();
    const double h = TAngle(AngleBetween(c - center, xAxis), 1).Value();
    if (IsGeomEqual(f, g) || IsGeomEqual(g, h) || IsGeomEqual(f, h))
        return false;
    // The sweep must pass through b. With f = 0, g = π and h = π/2, b is not between the ends, so
    // the arc goes the other way: -(0 + 2π - π/2) = -3π/2.
    if (f < h)
        m_sweep = TAngle(f < g && g < h ? NormalizeAngle(h - f) : -(f + kAnglePeriod - h));
    else
        m_sweep = TAngle(h < g && g < f ? h - f : kAnglePeriod - f + h);
    return true;
}

bool TArc::IsEmpty() const
{
    return m_radius <= kGeomEpsilon || IsGeomEqual(m_sweep.Value(), kAngle0.Value());
}

TPoint& TArc::GetStartPoint(TPoint& out) const
{
    out = {m_center.x + m_radius * std::cos(m_start.Value()),
           m_center.y + m_radius * std::sin(m_start.Value())};
    return out;
}

TPoint& TArc::GetEndPoint(TPoint& out) const
{
    const double end = NormalizeAngle(m_start.Value() + m_sweep.Value());
    out = {m_center.x + m_radius * std::cos(end), m_center.y + m_radius * std::sin(end)};
    return out;
}
