#pragma once
// Small analysis images and ink channels for the separation kernel tests.

#include "framework/filters/CImageFilter.h"
#include "framework/filters/StripRunners.h"
#include "framework/filters/tests/TestImages.h"

#include <cstdint>
#include <vector>

// An analysis image of planes 0..10 (document channel 3 at plane 10).
inline constexpr int32_t kAnalysisPlanes = 11;

// One pixel: the analysis planes given, all others 0. An image of fewer planes (to
// show a kernel leaving a short source alone) drops the values it has no plane for.
inline TestImage OnePixel(std::initializer_list<std::pair<int32_t, uint8_t>> planes, int32_t planeCount = 11)
{
    TestImage image(1, 1, planeCount);
    for (const auto& [plane, value] : planes)
        if (plane < planeCount)
            image.At(0, 0, plane) = value;
    return image;
}

// Runs a kernel once over a 1 x 1 image with the destination byte d (and the
// mask byte m when it is not 255); the resulting destination byte.
inline uint8_t RunOnePixel(CImageFilter& kernel, TestImage& source, uint8_t d, int32_t m = -1)
{
    if (m >= 0)
        source.AddMask({static_cast<uint8_t>(m)}, 1);
    TestImage destination(1, 1, 1);
    destination.At(0, 0, 0) = d;
    const VRect area{0, 0, 1, 1};
    kernel.FilterTile(&source.rect, &destination.rect, &area, &area);
    return destination.At(0, 0, 0);
}

// A whole image through the strip runner with a fixed worker count.
inline std::vector<uint8_t> RunInStrips(CImageFilter& kernel, TestImage& source, const TestImage& destination,
                                        int32_t workers)
{
    TestImage out = destination;
    out.rect.Data = out.pixels.data();
    SetStripWorkerCountForTesting(workers);
    const VRect area = source.rect.Bounds;
    RunFilterInStrips(kernel, &source.rect, &out.rect, &area, &area);
    SetStripWorkerCountForTesting(0);
    return out.pixels;
}
