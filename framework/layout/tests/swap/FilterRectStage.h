#pragma once
// The gradient stage as a filter-rectangle item's bound stage, for the item's tests and
// benchmarks: it takes the row's source and answers its colour mode code (RGB unless
// set), its profile name and a 100 x 50 image.

#include "framework/layout/CLayoutFilterRectItem.h"
#include "framework/layout/tests/swap/GradientChain.h"

#include <cstring>
#include <string>
#include <vector>

namespace swaptest {

class PictureStage : public GradientStage, public CLayoutFilterRectSource
{
public:
    using GradientStage::GradientStage;
    void SetSourceReference(uint64_t reference) override { taken = reference; }
    int16_t GetColorModeCode() const override { return code; }
    bool GetSourceProfileName(char* text, int32_t capacity) const override
    {
        std::strncpy(text, source.c_str(), size_t(capacity) - 1);
        return true;
    }
    void GetImageSize(double& w, double& h) const override
    {
        w = width;
        h = height;
    }
    uint64_t taken = 0;
    int16_t code = 0;
    std::string source;
    double width = 100, height = 50;
};

// An 8-bit planar record of planes channels over bounds, its bytes (filled with fill)
// in bytes.
inline TImageRect PlanarRecord(std::vector<uint8_t>& bytes, const VRect& bounds, int16_t planes, uint8_t fill)
{
    const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    bytes.assign(size_t(width) * size_t(height) * size_t(planes), fill);
    TImageRect image{};
    image.Kind = 3;
    image.Bounds = bounds;
    image.LastChannel = int16_t(planes - 1);
    image.ColumnStep = 1;
    image.RowStep = width;
    image.PlaneStep = width * height;
    for (int16_t i = 0; i < planes; ++i)
        image.ChannelTable[i] = i;
    image.Data = bytes.data();
    image.Depth = 8;
    return image;
}

} // namespace swaptest
