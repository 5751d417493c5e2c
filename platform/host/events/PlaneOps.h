#pragma once
// Whole-plane operations of the reshaping events: a plane moved onto a new canvas,
// resampled to a new size, and brought to another sample depth.

#include "platform/host/doc/DocTypes.h"
#include "platform/host/doc/TiledPlane.h"

#include <cstdint>
#include <functional>

namespace tvrk::host {

class PlaneOps
{
public:
    // A width x height plane holding the source moved by (dx, dy); uncovered samples are
    // fill.
    static TiledPlane Shift(const TiledPlane& src, int32_t width, int32_t height, int32_t dx, int32_t dy,
                            uint32_t fill);
    // The source resampled to width x height: bilinear, or nearest neighbour. rowsDone,
    // when given, hears now and then how many more output rows are made.
    static TiledPlane Resample(const TiledPlane& src, int32_t width, int32_t height, bool nearest,
                               const std::function<void(int32_t)>& rowsDone = {});
    // The source with samples of another size (1, 2 or 4 bytes: 8-bit, 16-bit on
    // 0..32768, float 0..1).
    static TiledPlane ConvertDepth(const TiledPlane& src, int bytesPerSample);
    // The plane over dstBounds whose pixel at document point p is the source (lying over
    // srcBounds) sampled bilinearly at inverse(p): inverse = {a, b, c, d, e, f} maps
    // (x, y) to (a x + b y + c, d x + e y + f). Points outside the source read as fill.
    static TiledPlane Transform(const TiledPlane& src, const PixelRect& srcBounds, const PixelRect& dstBounds,
                                const double inverse[6], uint32_t fill);
    // A sample as a float 0..1 of its depth, and back.
    static float ToUnit(uint32_t raw, int bytes);
    static uint32_t FromUnit(float v, int bytes);
};

} // namespace tvrk::host
