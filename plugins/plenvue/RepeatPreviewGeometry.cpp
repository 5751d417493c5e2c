/*
 * Turns a document size, a repeat description and display settings into the pixel numbers of a
 * preview. One factor of at most 1 is computed first and then applied to the source rectangle, the
 * final rectangle, the offset, the drop and the distances; the first value that fails a check ends
 * the computation. The guides are derived from the finished record, so their positions are already
 * in preview pixels.
 */
#include "plugins/plenvue/RepeatPreviewGeometry.h"

#include "libs/geometric/CheckedScaling.h"

#include <cmath>
#include <limits>

namespace {

bool SideWithin(int32_t from, int32_t to, int32_t maximum)
{
    // Widened before subtracting, since the difference of two 32-bit edges can overflow. An empty
    // or reversed pair gives 0 or less and is refused below.
    const int64_t side = int64_t{to} - from;
    return side > 0 && side <= maximum;
}

} // namespace

double RepeatPreviewScale(double previewResolution, double documentResolution)
{
    if (!(previewResolution > 0) || !(documentResolution > 0) || !std::isfinite(previewResolution) ||
        previewResolution >= documentResolution)
        return 1.0;
    return previewResolution / documentResolution;
}

bool ComputeRepeatPreviewGeometry(const VRapport& repeat, const Repeat& display, int32_t width,
                                  int32_t height, double resolution, int32_t maximum,
                                  RepeatPreviewGeometry& out)
{
    if (!SideWithin(0, width, maximum) || !SideWithin(0, height, maximum) || !(resolution > 0) ||
        !std::isfinite(resolution))
        return false;
    RepeatPreviewGeometry g;
    g.scale = RepeatPreviewScale(display.length2, resolution);
    const double f = g.scale;
    g.source = VRect{0, 0, height, width};
    if (!ScaleRectChecked(g.source, f) || !SideWithin(g.source.left, g.source.right, maximum) ||
        !SideWithin(g.source.top, g.source.bottom, maximum))
        return false;

    // The final size is kept in pixels of the repeat resolution.
    const double repeatResolution =
        display.length1 > 0 && std::isfinite(display.length1) ? display.length1 : resolution;
    // The fields go in as top, left, bottom, right, so secondBottom and secondRight serve as the
    // upper left corner whatever their names suggest.
    g.finalRect = VRect{repeat.secondBottom, repeat.secondRight, repeat.extentV, repeat.extentH};
    // The quotient turns repeat pixels into document pixels, f turns those into preview pixels.
    // With a document at 300, a repeat at 150 and a preview at 75 the factor is 2 * 0.25 = 0.5, so
    // a width of 1000 becomes 500.
    if (!ScaleRectChecked(g.finalRect, resolution / repeatResolution * f) ||
        !SideWithin(g.finalRect.left, g.finalRect.right, maximum) ||
        !SideWithin(g.finalRect.top, g.finalRect.bottom, maximum))
        return false;

    g.offset = Point32{repeat.originV, repeat.originH};
    if (!ScalePointChecked(g.offset, f))
        return false;
    g.repeat = repeat;
    g.repeat.originV = 0;
    g.repeat.originH = 0;
    g.repeat.tileTop = g.source.top;
    g.repeat.tileLeft = g.source.left;
    g.repeat.tileBottom = g.source.bottom;
    g.repeat.tileRight = g.source.right;
    // With a nonzero offsetDen the drop is a ratio and holds at any scale; with 0, offsetNum is a
    // pixel count and has to shrink with the tile.
    if (repeat.offsetDen == 0 && !ScaleLongChecked(g.repeat.offsetNum, f))
        return false;

    g.display = display;
    Point16 distances{display.value1, display.value2};
    if (!ScalePoint16Checked(distances, f))
        return false;
    g.display.value1 = distances.v;
    g.display.value2 = distances.h;
    out = g;
    return true;
}

std::vector<PreviewGuide> RepeatPreviewGuides(const RepeatPreviewGeometry& g)
{
    std::vector<PreviewGuide> guides;
    if ((g.repeat.extraByte1 & 0x80) == 0)
        return guides;
    const int64_t tileHeight = int64_t{g.repeat.tileBottom} - g.repeat.tileTop;
    const int64_t tileWidth = int64_t{g.repeat.tileRight} - g.repeat.tileLeft;
    const auto add = [&](int64_t position, bool horizontal) {
        if (position >= std::numeric_limits<int32_t>::min() &&
            position <= std::numeric_limits<int32_t>::max())
            guides.push_back({int32_t(position), horizontal});
    };
    // An offset of v 10, h 20 with a tile 100 high and 200 wide gives horizontal guides at 10 and
    // 110 and vertical ones at 20 and 220.
    add(g.offset.v, true);
    add(g.offset.h, false);
    add(g.offset.v + tileHeight, true);
    add(g.offset.h + tileWidth, false);
    return guides;
}
