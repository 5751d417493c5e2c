#pragma once
// An axis-aligned rectangle: left and right are x values, top and bottom y
// values. Operations assume left <= right and top <= bottom unless they say
// otherwise (Normalize restores that order); a reversed rectangle meets nothing.

#include "libs/geometric/TElementGeom.h"

class TSegment;

class TRectangle : public TElementGeom
{
    N_DECLARE_CLASSINFO(TRectangle)
public:
    TRectangle();
    TRectangle(double left, double top, double right, double bottom);
    TRectangle(const TRectangle& other);
    TRectangle& operator=(const TRectangle& other);
    ~TRectangle() override;

    // The constant empty rectangle (left = top = +DBL_MAX, right = bottom =
    // -DBL_MAX) and the unbounded one (the reverse).
    static const TRectangle& Empty();
    static const TRectangle& Unbounded();

    TRectangle* Clone() const override;
    // The bounding box of the four transformed corners; always 0.
    int Transform(const TMatrix& m) override;
    // 5: the outline (left, top), (left, bottom), (right, bottom), (right, top),
    // (left, top) with flags 0, 4, 4, 4, 4.
    int GetPathPoints(TPathPoint* out) const override;
    // The same, written only when out holds at least 5 points.
    int GetPathPoints(TPathPoint* out, int capacity) const;
    // 13: the inscribed ellipse as four cubic pieces, every flag symmetric;
    // written only when out holds at least 13 points.
    int GetEllipsePath(TPathPoint* out, int capacity) const;

    void Set(double left, double top, double right, double bottom);
    void Offset(double dx, double dy);
    void Normalize();
    // this = a ∩ b (always stored); 1 when not empty. Strict: the overlap must
    // have width and height above 1e-7; tolerant: a shared edge (within 1e-7) counts.
    int SetIntersection(const TRectangle& a, const TRectangle& b, int strict);
    int Intersects(const TRectangle& o, int strict) const;
    void SetUnion(const TRectangle& a, const TRectangle& b);
    void Union(const TRectangle& o);
    // The area of the overlap; 0 when apart or when either rectangle is reversed.
    double OverlapArea(const TRectangle& o) const;
    // 1 when s touches the rectangle (an end inside, widened by 1e-7, or an edge crossed).
    int IntersectsSegment(const TSegment& s) const;

    double Left() const { return m_left; }
    double Top() const { return m_top; }
    double Right() const { return m_right; }
    double Bottom() const { return m_bottom; }
    double Width() const { return m_right - m_left; }
    double Height() const { return m_bottom - m_top; }

protected:
    double m_left = 0;
    double m_top = 0;
    double m_right = 0;
    double m_bottom = 0;
};

// The outline of RectanglePath's rectangle: 5, written only when out holds 5.
int RectanglePath(double left, double top, double right, double bottom, TPathPoint* out, int capacity);
// The ellipse of centre (cx, cy) and radii rx, ry: 13, written only when out holds 13.
int EllipsePath(double cx, double cy, double rx, double ry, TPathPoint* out, int capacity);
