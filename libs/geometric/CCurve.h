#pragma once
// A curve of an editor: a chain of cubic Bezier points kept in an owning list
// of 24-byte items. The piece between two consecutive points runs from the
// first's anchor through its out control and the second's in control to the
// second's anchor. Which axis is the position and which the value is chosen per
// call; the separation filters take v as the position (tone or hue step) and h
// as the value (percent).

#include "libs/utilities/CList.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

// One list item: the anchor and the controls before and after it.
struct BezierPoint
{
    int32_t h;
    int32_t v;
    int32_t inH;
    int32_t inV;
    int32_t outH;
    int32_t outV;
};
static_assert(sizeof(BezierPoint) == 24);

// One rasterised or polyline point.
struct CurveSample
{
    int32_t h;
    int32_t v;
};
static_assert(sizeof(CurveSample) == 8);

// The parameters of a preset (their use depends on the preset).
struct CurvePresetParameters
{
    int32_t p0 = 0;
    int32_t p1 = 0;
    int32_t p2 = 0;
    int32_t p3 = 0;
    int32_t p4 = 0;
};

class CCurve : public CList
{
public:
    explicit CCurve(CMemoryController* controller);
    CCurve(const CCurve& other);
    ~CCurve() override;

    // One sample per position from the smallest anchor position on the chosen
    // axis (v when positionIsV), inside the rectangle, scaled; the number of
    // positions from the first to the last written.
    virtual int32_t RasterPoints(CurveSample* out, int32_t capacity, bool positionIsV, const VRect& clip,
                                 float scaleV, float scaleH) = 0;
    // steps points per piece (0: one per unit of the piece's larger extent), the
    // point shared by two pieces once; the number of points.
    virtual int32_t GetPolyline(CurveSample* out, int32_t capacity, int32_t steps, const VRect& clip,
                                float scaleV, float scaleH) = 0;
    // Empties the curve, then appends the preset's points.
    virtual void SetPreset(int32_t preset, const CurvePresetParameters& parameters) = 0;

    void AppendPoint(const BezierPoint& point);
    // Anchor and both controls at (h, v).
    void AppendCorner(int32_t h, int32_t v);
};
