#pragma once
// How the tone-curve editors read a curve's point record (BezierPoint). They see
// each of its three pairs as (v, h): v the value axis, measured downward from the
// top of the curve area, h the input axis across. The record keeps each pair's v
// in its h field and the pair's h in its v field:
//   pair A (anchor)      = (h, v)
//   pair B (in control)  = (inH, inV)
//   pair C (out control) = (outH, outV): the dot the user drags
// The anchors are the midpoints that the editors derive from the out controls.

#include "libs/geometric/CCurve.h"

#include <cstdint>

inline int32_t DotH(const BezierPoint& p)
{
    return p.outV;
}
inline int32_t DotV(const BezierPoint& p)
{
    return p.outH;
}
inline void SetDot(BezierPoint& p, int32_t v, int32_t h)
{
    p.outH = v;
    p.outV = h;
}
inline void SetAnchor(BezierPoint& p, int32_t v, int32_t h)
{
    p.h = v;
    p.v = h;
}
inline void SetInControl(BezierPoint& p, int32_t v, int32_t h)
{
    p.inH = v;
    p.inV = h;
}
// A free-hand record: all three pairs at one place.
inline void SetAllPairs(BezierPoint& p, int32_t v, int32_t h)
{
    SetAnchor(p, v, h);
    SetInControl(p, v, h);
    SetDot(p, v, h);
}
