/*
 * Builds two helpers on the virtual methods: one calls GetPathPoints to count and then to fill,
 * the other inverts a matrix copy before calling Transform.
 */
#include "libs/geometric/TElementGeom.h"

N_IMPLEMENT_CLASSINFO(TElementGeom, NBaseObject)

TElementGeom::~TElementGeom() = default;

TPathPoint* TElementGeom::NewPathPoints(int& count) const
{
    count = GetPathPoints(nullptr);
    if (count <= 0)
        return nullptr;
    auto* points = new TPathPoint[static_cast<size_t>(count)]();
    GetPathPoints(points);
    return points;
}

int TElementGeom::InverseTransform(const TMatrix& m)
{
    TMatrix inverse = m;
    if (inverse.Invert() != 0)
        return -1;
    return Transform(inverse);
}
