#pragma once
// A proportional mapping between a source and a destination rectangle that
// never lets a non-empty rectangle collapse: a rectangle that would round to no
// width or height keeps one pixel. Ratios are destination over source extents
// (0 for an empty source extent).

#include "platform/psapi/PSTypes.h"

class CProportionalVRects
{
public:
    CProportionalVRects();
    CProportionalVRects(const VRect& source, const VRect& destination);
    CProportionalVRects(const CProportionalVRects&) = default;
    CProportionalVRects& operator=(const CProportionalVRects&) = default;
    virtual ~CProportionalVRects();

    virtual void Assign(const CProportionalVRects& other);
    virtual void SetRects(const VRect& source, const VRect& destination);
    // Both ratios 0.
    virtual bool IsDegenerate() const;
    // A source rectangle in the destination; returns output.
    virtual VRect& MapRect(VRect& output, const VRect& input) const;
    // A destination rectangle back in the source; returns output.
    virtual VRect& UnmapRect(VRect& output, const VRect& input) const;
    virtual double GetRatioH() const;
    virtual double GetRatioV() const;

private:
    VRect m_source{};
    VRect m_destination{};
    double m_ratioH = 0;
    double m_ratioV = 0;
};
