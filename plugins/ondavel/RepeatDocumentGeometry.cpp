/*
 * Turns a repeat description and a document's size and resolution into checked pixel numbers. The
 * scale is settled first, then applied to the source rectangle, an absolute drop, the origin and
 * the display distances, while the final area is taken over unscaled. ResultRepeatOf afterwards
 * rebases a working record and its final area to zero. The functions share no state, so the
 * records carry everything between them.
 */
#include "plugins/ondavel/RepeatDocumentGeometry.h"

#include "libs/geometric/CheckedScaling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int32_t RepeatDocumentGeometry::CanvasWidth() const
{
    return std::max(FinalWidth(), SourceWidth());
}

int32_t RepeatDocumentGeometry::CanvasHeight() const
{
    return std::max(FinalHeight(), SourceHeight());
}

float RepeatDocumentScale(double repeatResolution, double documentResolution)
{
    // The negated comparisons also catch NaN, which fails every ordering test. For example, 150 on
    // 300 passes and gives 0.5, while 300 on 150 gives 1.
    if (!(repeatResolution > 0) || !(documentResolution > 0) || !std::isfinite(repeatResolution) ||
        repeatResolution >= documentResolution)
        return 1.0f;
    return float(repeatResolution / documentResolution);
}

namespace {

// A side of a rectangle, computed in 64 bits: the sides come from stored records.
bool SideWithin(int32_t from, int32_t to, int32_t maximum)
{
    // Widening first matters: -2000000000 to 2000000000 is 4000000000, beyond 32 bits.
    const int64_t side = int64_t{to} - from;
    return side > 0 && side <= maximum;
}

} // namespace

bool ComputeRepeatDocumentGeometry(const VRapport& repeat, const Repeat& display, double width, double height,
                                   double resolution, int32_t maximumSize, RepeatDocumentGeometry& out)
{
    // Written so that NaN fails too, which keeps the casts to int32_t below in range.
    if (!(width >= 1 && width <= maximumSize && height >= 1 && height <= maximumSize))
        return false;
    RepeatDocumentGeometry g;
    g.scale = RepeatDocumentScale(display.length1, resolution);
    const double c = g.scale;
    g.source = VRect{0, 0, int32_t(height), int32_t(width)};
    if (!ScaleRectChecked(g.source, c) || !SideWithin(g.source.left, g.source.right, maximumSize) ||
        !SideWithin(g.source.top, g.source.bottom, maximumSize))
        return false;
    g.finalArea = VRect{repeat.secondBottom, repeat.secondRight, repeat.extentV, repeat.extentH};
    if (!SideWithin(g.finalArea.left, g.finalArea.right, maximumSize) ||
        !SideWithin(g.finalArea.top, g.finalArea.bottom, maximumSize))
        return false;

    g.working = repeat;
    // A zero denominator marks offsetNum as a distance; a ratio such as 1/2 holds at any scale.
    if (repeat.offsetDen == 0 && !ScaleLongChecked(g.working.offsetNum, c))
        return false;
    g.working.tileTop = g.source.top;
    g.working.tileLeft = g.source.left;
    g.working.tileBottom = g.source.bottom;
    g.working.tileRight = g.source.right;
    Point32 origin{repeat.originV, repeat.originH};
    if (!ScalePointChecked(origin, c))
        return false;
    g.working.originV = origin.v;
    g.working.originH = origin.h;

    g.display = display;
    Point16 distances{display.value1, display.value2};
    if (!ScalePoint16Checked(distances, c))
        return false;
    g.display.value1 = distances.v;
    g.display.value2 = distances.h;
    // Assigned only after the last check, so a failure leaves the caller's record as it was.
    out = g;
    return true;
}

VRapport ResultRepeatOf(const VRapport& working, const VRect& finalArea)
{
    VRapport r = working;
    r.tileType = 1;
    r.offsetNum = 1;
    r.offsetDen = 1;
    // Sets bit 7, which RepeatWantsGuides tests, and clears the other flags.
    r.extraByte1 = 128;
    const int32_t height = finalArea.bottom - finalArea.top;
    const int32_t width = finalArea.right - finalArea.left;
    r.tileTop = 0;
    r.tileLeft = 0;
    r.tileBottom = height;
    r.tileRight = width;
    r.secondTop = 0;
    r.secondLeft = 0;
    r.secondBottom = 0;
    r.secondRight = 0;
    r.extentV = height;
    r.extentH = width;
    r.originV = 0;
    r.originH = 0;
    std::memset(r.reserved, 0, sizeof r.reserved);
    return r;
}
