/*
 * Maps rectangles between two coordinate frames by a separate ratio for each axis. SetRects stores
 * both frames and derives the ratios, so the frames and ratios change together. MapRect and
 * UnmapRect share one span routine and differ in which frame is the origin and whether the ratio
 * multiplies or divides.
 */
#include "libs/geometric/CProportionalVRects.h"

#include "libs/geometric/GridAlgorithms.h"

#include <cmath>

CProportionalVRects::CProportionalVRects()
{
    SetRects({}, {});
}

CProportionalVRects::CProportionalVRects(const VRect& source, const VRect& destination)
{
    SetRects(source, destination);
}

CProportionalVRects::~CProportionalVRects() = default;

void CProportionalVRects::Assign(const CProportionalVRects& other)
{
    *this = other;
}

void CProportionalVRects::SetRects(const VRect& source, const VRect& destination)
{
    m_source = source;
    m_destination = destination;
    // Widened to double before subtracting, since the difference of two int32 edges may not fit in
    // int32.
    const double sw = static_cast<double>(source.right) - source.left;
    const double sh = static_cast<double>(source.bottom) - source.top;
    m_ratioH = sw == 0 ? 0 : (static_cast<double>(destination.right) - destination.left) / sw;
    m_ratioV = sh == 0 ? 0 : (static_cast<double>(destination.bottom) - destination.top) / sh;
}

bool CProportionalVRects::IsDegenerate() const
{
    return m_ratioH == 0 && m_ratioV == 0;
}

namespace {
// One axis: lo and hi mapped from the from-origin to the to-origin; a span that
// rounds to nothing keeps one pixel.
void MapSpan(int32_t lo, int32_t hi, int32_t fromOrigin, int32_t toOrigin, double ratio, bool divide,
             int32_t& outLo, int32_t& outHi)
{
    // A ratio of 0 sends every distance to 0, so dividing by it is avoided and the span lands on
    // the target origin.
    const auto scale = [ratio, divide](double d) {
        return divide ? (ratio == 0 ? 0.0 : d / ratio) : d * ratio;
    };
    const double a = scale(static_cast<double>(lo) - fromOrigin);
    const double b = scale(static_cast<double>(hi) - fromOrigin);
    outLo = grid::To32(toOrigin + static_cast<double>(grid::To32(a)));
    outHi = grid::To32(toOrigin + static_cast<double>(grid::To32(b)));
    if (outLo == outHi && a != b) {
        // The extra pixel goes toward the origin, except within its first pixel. Distances 5.1 and
        // 5.3 give k = 5, so lo steps back; 0.1 and 0.3 give k = 0, so hi steps forward. Equal
        // distances never get here, so an empty span stays empty.
        const double k = a < 0 ? std::floor(a + 0.99999) : std::floor(a);
        if (k <= 0)
            ++outHi;
        else
            --outLo;
    }
}
} // namespace

VRect& CProportionalVRects::MapRect(VRect& output, const VRect& input) const
{
    VRect o{};
    MapSpan(input.left, input.right, m_source.left, m_destination.left, m_ratioH, false, o.left, o.right);
    MapSpan(input.top, input.bottom, m_source.top, m_destination.top, m_ratioV, false, o.top, o.bottom);
    output = o;
    return output;
}

VRect& CProportionalVRects::UnmapRect(VRect& output, const VRect& input) const
{
    VRect o{};
    MapSpan(input.left, input.right, m_destination.left, m_source.left, m_ratioH, true, o.left, o.right);
    MapSpan(input.top, input.bottom, m_destination.top, m_source.top, m_ratioV, true, o.top, o.bottom);
    output = o;
    return output;
}

double CProportionalVRects::GetRatioH() const
{
    return m_ratioH;
}

double CProportionalVRects::GetRatioV() const
{
    return m_ratioV;
}
