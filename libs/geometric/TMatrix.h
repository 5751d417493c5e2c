#pragma once
// A 2-D affine transform: x' = a·x + c·y + e, y' = b·x + d·y + f. (a, b) is the
// image of the unit x vector, (c, d) that of the unit y vector, (e, f) the
// translation; a new matrix is the identity. A plain value.
//
// Angles are radians passed by pointer, as the path and angle functions take
// them. Only Invert detects a singular matrix: the inverse application
// operations divide by the determinant unchecked (invert or test first).

#include "libs/geometric/TPoint.h"

class TRectangle;

struct TMatrix
{
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double e = 0;
    double f = 0;

    // Rotation by angle (not normalised) about (cx, cy).
    void SetRotation(double cx, double cy, const double* angle);
    void SetScale(double cx, double cy, double sx, double sy);
    // Skew by the angles ax (of the y axis) and ay (of the x axis) about (cx, cy).
    void SetSkew(double cx, double cy, const double* ax, const double* ay);
    void SetAxes(const TPoint& origin, const TPoint& xAxis, const TPoint& yAxis);
    // Maps one rectangle onto the other; unchanged when from has no width or height.
    void SetRectToRect(const TRectangle& from, const TRectangle& to);
    void SetRectToRect(double l1, double t1, double r1, double b1, double l2, double t2, double r2,
                       double b2);

    // All six values exactly equal.
    bool operator==(const TMatrix& o) const;
    // out = this applied after src.
    void Multiply(TMatrix& out, const TMatrix& src) const;
    // this = this applied after o.
    TMatrix& operator*=(const TMatrix& o);
    TMatrix& operator*=(double k);
    TMatrix& operator+=(const TMatrix& o);
    // 0; -1 (unchanged) when the determinant is zero within 1e-7.
    int Invert();

    void TransformPoint(TPoint& p) const;
    void TransformVector(TPoint& v) const;
    void InverseTransformPoint(TPoint& p) const;
    void InverseTransformXY(double& x, double& y) const;
    void InverseTransformVector(TPoint& v) const;
    // len becomes the length of the image of (len, 0), with the sign of the
    // input; 1 when the input was negative, else 0. Y: of (0, len).
    int TransformLengthX(double& len) const;
    int TransformLengthY(double& len) const;
    int InverseTransformLengthX(double& len) const;
    int InverseTransformLengthY(double& len) const;

    // Recognisers: 1 when the matrix is such a transform, with its parameters;
    // the outputs may be written before a 0 answer (see the source).
    int IsTranslation(double& tx, double& ty) const;
    int IsScale(double& cx, double& cy, double& sx, double& sy) const;
    int IsSkew(double& cx, double& cy, double& ax, double& ay) const;
    int IsRotation(double& cx, double& cy, double& angle) const;
    // A rotation with uniform scale: no skew, no mirror.
    int IsConformal() const;

    // A rotation angle and two axis angles in degrees (tol in degrees) and a
    // matrix that, with them, reproduces this transform for the given size.
    void Decompose(TMatrix& out, double& angle1, double& angle2, double& angle3, const double size[2],
                   double tol) const;
};

TMatrix operator+(const TMatrix& m, const TMatrix& n);
