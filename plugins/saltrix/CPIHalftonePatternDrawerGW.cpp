/*
 * Paints one black spot on a white ground, with an edge that steps from light grey to near black.
 * The painter fills the whole rectangle white, then either one solid shape at full level or a
 * stack of shrinking shapes, each over the last. The level sets the width of the soft band, from
 * which the ring count and the inset per ring follow. The order matters, because a later ring
 * covers the middle of the earlier ones.
 */
#include "plugins/saltrix/CPIHalftonePatternDrawerGW.h"

#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/utilities/NLine.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr _t_ADMRGBColor kWhite{65535, 65535, 65535};

// Fills the shape over (left, top, right, bottom) in the current colour.
void FillShape(jovADMDrawerSuite5& drawers, NDrawer* drawer, int32_t shape, int64_t left, int64_t top,
               int64_t right, int64_t bottom)
{
    const auto clamp = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, -(1 << 30), 1 << 30));
    };
    // The test runs on the ring after its inset, so a round spot that has shrunk to 2 pixels on
    // one axis ends as a rectangle.
    if (shape == kHalftoneSquare || (shape == kHalftoneRound && (right - left == 2 || bottom - top == 2))) {
        const _t_ADMRect r{clamp(left), clamp(top), clamp(right), clamp(bottom)};
        drawers.FillRect(drawer, &r);
    } else if (shape == kHalftoneRound) {
        const _t_ADMRect r{clamp(left), clamp(top), clamp(right + 1), clamp(bottom + 1)};
        drawers.FillOval(drawer, &r);
    }
}

// A ring's inset: i x factor rounded, kept within the rectangle's extent so
// that a factor without bound (a zero soft band on one axis) empties the ring
// instead of overflowing.
int64_t Inset(int32_t ring, double factor, int64_t extent)
{
    // Ring 0 must skip the product: 0 times an infinite factor is not a number, and the test below
    // would then empty the outermost ring.
    if (ring == 0)
        return 0;
    const double inset = ring * factor;
    if (!std::isfinite(inset) || inset >= double(extent))
        return extent;
    return RoundToInt(inset);
}

} // namespace

int16_t CPIHalftonePatternDrawerGW::DrawContent(const VRect& rect, NDrawer* drawer, const void* params)
{
    if (!params)
        return 0;
    const auto& p = *static_cast<const HalftonePatternParams*>(params);
    const int32_t shape = p.shape;
    const int32_t level = std::clamp(p.level, 0, 255);
    jovADMDrawerSuite5 drawers;
    const int64_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;

    drawers.SetRGBColor(drawer, &kWhite);
    const _t_ADMRect whole{rect.left, rect.top, rect.right, rect.bottom};
    drawers.FillRect(drawer, &whole);
    if (level == 255) {
        const _t_ADMRGBColor black{0, 0, 0};
        drawers.SetRGBColor(drawer, &black);
        FillShape(drawers, drawer, shape, l, t, r, b);
        return 0;
    }

    // The soft band's widths, then the ring count and the insets per ring.
    const int64_t width = r - l, height = b - t;
    // Width 100, height 200 and level 128 give bands of 100 - 50 = 50 and 200 - 100 = 100. Then n
    // is 25, fx 1 and fy 2, so the last ring is inset by 25 and 50 and leaves a 50 by 100 core.
    const int64_t m = width - RoundToInt(double(width) * level / 255.0);
    const int64_t g = height - RoundToInt(double(height) * level / 255.0);
    int32_t n = 0;
    double fx = 1, fy = 1;
    if (m < g) {
        n = m > 510 ? 255 : static_cast<int32_t>(m / 2);
        fx = m > 510 ? double(m) / 510.0 : 1.0;
        fy = double(g) / double(m);
    } else {
        n = m > 510 ? 255 : static_cast<int32_t>(g / 2);
        fx = double(m) / double(g);
        fy = m > 510 ? double(g) / 510.0 : 1.0;
    }
    for (int32_t i = 0; i <= n; ++i) {
        // Grey rises from the first ring to 255 at i = n, where the channel is 65535 - 65280 =
        // 255. With n = 25 the first ring has grey 10 and channel 62975.
        const int32_t grey = RoundToInt((i + 1) * 255.0 / (n + 1));
        const uint16_t channel = static_cast<uint16_t>(65535 - 256 * grey);
        const _t_ADMRGBColor colour{channel, channel, channel};
        drawers.SetRGBColor(drawer, &colour);
        const int64_t dx = Inset(i, fx, std::max<int64_t>(width, 0));
        const int64_t dy = Inset(i, fy, std::max<int64_t>(height, 0));
        FillShape(drawers, drawer, shape, l + dx, t + dy, r - dx, b - dy);
    }
    return 0;
}
