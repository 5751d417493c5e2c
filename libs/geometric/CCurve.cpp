/*
 * Stores points through the list's AddItems; since a corner's controls sit on its anchor, two
 * corners in a row are joined by a straight piece.
 */
#include "libs/geometric/CCurve.h"

CCurve::CCurve(CMemoryController* controller) : CList(controller, static_cast<int32_t>(sizeof(BezierPoint)))
{
}

CCurve::CCurve(const CCurve& other) = default;

CCurve::~CCurve() = default;

void CCurve::AppendPoint(const BezierPoint& point)
{
    AddItems(&point, 1);
}

void CCurve::AppendCorner(int32_t h, int32_t v)
{
    AppendPoint({h, v, h, v, h, v});
}
