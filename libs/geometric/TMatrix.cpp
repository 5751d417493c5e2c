/*
 * Builds, combines, applies and analyses affine transforms. The setters overwrite all six values,
 * Multiply is the single place where two transforms are composed, and the length functions reuse
 * the vector functions, so that translation never enters a length. The recognisers run the
 * setters' formulas backwards to recover centres and angles, comparing with a small tolerance
 * because composed matrices carry rounding. Decompose works on the images of the two axes and
 * returns angles in degrees, unlike the radians used elsewhere.
 */
#include "libs/geometric/TMatrix.h"

#include "libs/geometric/GeomAngles.h"
#include "libs/geometric/TRecta.h"
#include "libs/geometric/TRectangle.h"

#include <cmath>

// The translation is chosen so that (cx, cy) maps to itself. A quarter turn about (2, 1) has k = 0
// and s = 1 (up to rounding), so e = 3 and f = -1, and (2, 1) gives (-1 + 3, 2 - 1) = (2, 1).
void TMatrix::SetRotation(double cx, double cy, const double* angle)
{
    const double s = std::sin(*angle);
    const double k = std::cos(*angle);
    *this = {k, s, -s, k, cx - k * cx + s * cy, cy - s * cx - k * cy};
}

void TMatrix::SetScale(double cx, double cy, double sx, double sy)
{
    *this = {sx, 0, 0, sy, (1 - sx) * cx, (1 - sy) * cy};
}

void TMatrix::SetSkew(double cx, double cy, const double* ax, const double* ay)
{
    const double tx = std::tan(*ax);
    const double ty = std::tan(*ay);
    *this = {1, ty, tx, 1, -tx * cy, -ty * cx};
}

void TMatrix::SetAxes(const TPoint& origin, const TPoint& xAxis, const TPoint& yAxis)
{
    *this = {xAxis.x, xAxis.y, yAxis.x, yAxis.y, origin.x, origin.y};
}

void TMatrix::SetRectToRect(const TRectangle& from, const TRectangle& to)
{
    SetRectToRect(from.Left(), from.Top(), from.Right(), from.Bottom(), to.Left(), to.Top(), to.Right(),
                  to.Bottom());
}

void TMatrix::SetRectToRect(double l1, double t1, double r1, double b1, double l2, double t2, double r2,
                            double b2)
{
    // Keeps the divisions below from a zero width or height; callers get no sign that the matrix
    // was left as it was.
    if (IsGeomZero(r1 - l1) || IsGeomZero(b1 - t1))
        return;
    // Mapping 10..20 onto 0..5 gives sx = 0.5 and a translation of 0 - 0.5 * 10 = -5, so 10 goes
    // to 0 and 20 to 5.
    const double sx = (r2 - l2) / (r1 - l1);
    const double sy = (b2 - t2) / (b1 - t1);
    *this = {sx, 0, 0, sy, l2 - sx * l1, t2 - sy * t1};
}

bool TMatrix::operator==(const TMatrix& o) const
{
    return a == o.a && b == o.b && c == o.c && d == o.d && e == o.e && f == o.f;
}

void TMatrix::Multiply(TMatrix& out, const TMatrix& src) const
{
    // The product is completed in r before out is written, since out may be this matrix or src;
    // operator*= passes this matrix as out.
    const TMatrix r{a * src.a + c * src.b, b * src.a + d * src.b,     a * src.c + c * src.d,
                    b * src.c + d * src.d, a * src.e + c * src.f + e, b * src.e + d * src.f + f};
    out = r;
}

TMatrix& TMatrix::operator*=(const TMatrix& o)
{
    Multiply(*this, o);
    return *this;
}

// Scales the translation along with the rest, so this is no geometric scaling; with += it forms
// weighted sums of matrices.
TMatrix& TMatrix::operator*=(double k)
{
    a *= k;
    b *= k;
    c *= k;
    d *= k;
    e *= k;
    f *= k;
    return *this;
}

TMatrix& TMatrix::operator+=(const TMatrix& o)
{
    a += o.a;
    b += o.b;
    c += o.c;
    d += o.d;
    e += o.e;
    f += o.f;
    return *this;
}

TMatrix operator+(const TMatrix& m, const TMatrix& n)
{
    TMatrix sum = m;
    sum += n;
    return sum;
}

int TMatrix::Invert()
{
    const double det = a * d - b * c;
    if (IsGeomZero(det))
        return -1;
    const double na = d / det;
    const double nb = -b / det;
    const double nc = -c / det;
    const double nd = a / det;
    *this = {na, nb, nc, nd, -(e * na + f * nc), -(e * nb + f * nd)};
    return 0;
}

void TMatrix::TransformPoint(TPoint& p) const
{
    // Both coordinates are computed before p changes, so the second still sees the old x.
    p = {a * p.x + c * p.y + e, b * p.x + d * p.y + f};
}

void TMatrix::TransformVector(TPoint& v) const
{
    v = {a * v.x + c * v.y, b * v.x + d * v.y};
}

void TMatrix::InverseTransformXY(double& x, double& y) const
{
    // Cramer's rule on the point less the translation. The second quotient has numerator and
    // denominator both negated, which cancels out.
    const double nx = ((x - e) * d - (y - f) * c) / (a * d - b * c);
    const double ny = ((x - e) * b - (y - f) * a) / (b * c - a * d);
    x = nx;
    y = ny;
}

void TMatrix::InverseTransformPoint(TPoint& p) const
{
    InverseTransformXY(p.x, p.y);
}

// Subtracting the inverse image of the origin cancels the translation, leaving only the linear
// part.
void TMatrix::InverseTransformVector(TPoint& v) const
{
    TPoint origin;
    InverseTransformPoint(origin);
    InverseTransformPoint(v);
    v = v - origin;
}

namespace {
// len becomes the length of image, signed like len; 1 for a negative input.
int SignedLength(double& len, const TPoint& image)
{
    const bool negative = len < 0;
    len = negative ? -image.Length() : image.Length();
    return negative ? 1 : 0;
}
} // namespace

int TMatrix::TransformLengthX(double& len) const
{
    return SignedLength(len, {a * len, b * len});
}

int TMatrix::TransformLengthY(double& len) const
{
    return SignedLength(len, {c * len, d * len});
}

int TMatrix::InverseTransformLengthX(double& len) const
{
    TPoint v{len, 0};
    InverseTransformVector(v);
    return SignedLength(len, v);
}

int TMatrix::InverseTransformLengthY(double& len) const
{
    TPoint v{0, len};
    InverseTransformVector(v);
    return SignedLength(len, v);
}

int TMatrix::IsTranslation(double& tx, double& ty) const
{
    if (!IsGeomEqual(a, 1) || !IsGeomEqual(d, 1) || !IsGeomZero(b) || !IsGeomZero(c))
        return 0;
    tx = e;
    ty = f;
    // The identity answers 0, although tx and ty have been written by then.
    return IsGeomZero(tx) && IsGeomZero(ty) ? 0 : 1;
}

int TMatrix::IsScale(double& cx, double& cy, double& sx, double& sy) const
{
    if (!IsGeomZero(b) || !IsGeomZero(c))
        return 0;
    sx = a;
    sy = d;
    cx = 0;
    cy = 0;
    const bool scalesX = !IsGeomEqual(sx, 1);
    const bool scalesY = !IsGeomEqual(sy, 1);
    // SetScale stores e = (1 - sx) * cx, solved here for cx: sx = 2 and e = -3 give 3. An unscaled
    // axis has no fixed centre and would divide by zero, so its centre stays 0.
    if (scalesX)
        cx = e / (1 - sx);
    if (scalesY)
        cy = f / (1 - sy);
    return scalesX || scalesY ? 1 : 0;
}

int TMatrix::IsSkew(double& cx, double& cy, double& ax, double& ay) const
{
    if (!IsGeomEqual(a, 1) || !IsGeomEqual(d, 1) || (IsGeomZero(b) && IsGeomZero(c)))
        return 0;
    ax = NormalizeAngle(std::atan(c));
    ay = NormalizeAngle(std::atan(b));
    // Undoes SetSkew, where f = -b * cx and e = -c * cy. A direction without skew leaves its
    // centre coordinate undetermined, and 0 is given.
    cx = IsGeomZero(b) ? 0 : -f / b;
    cy = IsGeomZero(c) ? 0 : -e / c;
    return 1;
}

int TMatrix::IsRotation(double& cx, double& cy, double& angle) const
{
    if (!IsGeomEqual(a, d) || !IsGeomEqual(b, -c) || std::fabs(a) > 1.0000001 || std::fabs(b) > 1.0000001)
        return 0;
    angle = NormalizeAngle(std::atan2(b, a));
    if (IsGeomZero(angle))
        return 0;
    cx = 0;
    cy = 0;
    // The centre is the point the matrix leaves in place, and q is the determinant of that pair of
    // equations. For a = 0, b = 1, e = 3, f = -1, q is 2, cx = (3 + 1) / 2 = 2 and cy = (2 - 1) /
    // 1 = 1.
    const double q = (a - 1) * (a - 1) + b * b;
    if (!IsGeomZero(q))
        cx = ((1 - a) * e - b * f) / q;
    if (!IsGeomZero(1 - a))
        cy = (cx * b + f) / (1 - a);
    return 1;
}

int TMatrix::IsConformal() const
{
    const TPoint x{a, b};
    const TPoint y{c, d};
    if (x.IsDegenerate() || y.IsDegenerate())
        return 0;
    if (!IsGeomEqual(x.Length(), y.Length()))
        return 0;
    // Equal axis lengths alone would admit mirrored matrices; the signed turn from x to y tells
    // them apart. Both sides are normalised so that they compare within the same range.
    const double turn = NormalizeAngle(DirectionAngle(y) - DirectionAngle(x));
    return IsGeomEqual(turn, NormalizeAngle(kQuarterTurn)) ? 1 : 0;
}

namespace {
// An angle in degrees folded by whole turns into [-(180 + tol) - 1e-7, 180 + tol + 1e-7].
double FoldDegrees(double degrees, double tol)
{
    const double limit = 180 + tol + kGeomEpsilon;
    // Subtracting 360 from an infinite value leaves it infinite, so the loops below would not end.
    if (!std::isfinite(degrees))
        return degrees;
    while (degrees > limit)
        degrees -= 360;
    while (degrees < -limit)
        degrees += 360;
    return degrees;
}

// The angle of an axis' image from the axis, in degrees; 0 for a degenerate image.
double AxisTurnDegrees(const TPoint& axis, const TMatrix& m)
{
    TRecta line;
    line.SetFromPointAndDirection({0, 0}, axis);
    line.Transform(m);
    return -AngleBetween(axis, line.Direction()) * kDegreesPerRadian;
}

} // namespace

void TMatrix::Decompose(TMatrix& out, double& angle1, double& angle2, double& angle3, const double size[2],
                        double tol) const
{
    (void)size;
    angle1 = 0;
    const TPoint xAxis{1, 0};
    const TPoint yAxis{0, 1};
    double fx = FoldDegrees(AxisTurnDegrees(xAxis, *this), tol);
    double fy = FoldDegrees(AxisTurnDegrees(yAxis, *this), tol);
    bool flipped = false;
    // A half turn of an axis within tol counts as no turn and is remembered in flipped, which
    // changes how o is obtained.
    if (std::fabs(std::fabs(fx) - 180) <= tol) {
        fx = 0;
        flipped = true;
    }
    if (std::fabs(std::fabs(fy) - 180) <= tol) {
        fy = 0;
        flipped = true;
    }
    TPoint xImage = xAxis;
    TPoint yImage = yAxis;
    TransformVector(xImage);
    TransformVector(yImage);
    double o = 0;
    if (flipped)
        o = IsGeomZero(fy) ? fx : fy;
    else
        o = AngleBetween(xImage, yImage) * kDegreesPerRadian;
    // u is the turn taken out of both axes when their images stand more than a right angle apart.
    // With fx = 10, fy = 40 and o in that range, u = 2 * 10 - 40 = -20, leaving fx = 30 and fy =
    // 60.
    double u = 0;
    if (o > tol + 90 + kGeomEpsilon && o < 270 - tol - kGeomEpsilon && !IsGeomZero(fy))
        u = fy >= fx - kGeomEpsilon ? 2 * fx - fy : fx;
    fx -= u;
    fy -= u;
    // Axes at quarter turns get the same answer as any other: the copy of this
    // transform with these angles reproduces it (nothing rebuilds it into a
    // scale matrix).
    out = *this;
    // When both axes have turned alike and nothing was taken out, one rotation describes the
    // result and the axis angles are 0.
    if (std::fabs(fy - fx) <= tol && (std::fabs(u) <= tol || std::fabs(u - 360) <= tol)) {
        angle1 = fy;
        angle2 = 0;
        angle3 = 0;
    } else {
        // The y axis angle goes to angle2 and the x axis angle to angle3. Adding angle1 to either
        // gives back that axis' turn from before u was subtracted.
        angle1 = u;
        angle2 = fy;
        angle3 = fx;
    }
}
