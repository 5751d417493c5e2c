/*
 * Works out the reduced size at which a document's pixels are counted, leaving 0 x 0 on failure.
 */
#include "plugins/kalidor/MaskedHistogramRun.h"

#include "libs/geometric/CheckedScaling.h"

#include <algorithm>
#include <cmath>

bool AnalysisSize(double width, double height, int32_t& scaledWidth, int32_t& scaledHeight)
{
    scaledWidth = scaledHeight = 0;
    // Written as a negation so that NaN is refused too; the upper limit keeps the casts below
    // within int32_t.
    if (!(width >= 1 && height >= 1) || width > 2147483647.0 || height > 2147483647.0)
        return false;
    int32_t w = static_cast<int32_t>(width);
    int32_t h = static_cast<int32_t>(height);
    // 4000 x 2000 gives 1024 / 4000, so 1024 x 512; 3000 x 500 gives 500 / 3000, so 500 x 83.
    const double factor = double(std::min({w, h, 1024})) / double(std::max(w, h));
    if (!ScaleLongChecked(w, factor) || !ScaleLongChecked(h, factor))
        return false;
    // A long, thin image keeps its short side rather than losing it to rounding.
    w = std::max(w, 1);
    h = std::max(h, 1);
    scaledWidth = w;
    scaledHeight = h;
    return true;
}
