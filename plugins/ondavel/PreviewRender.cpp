#include "plugins/ondavel/PreviewRender.h"

namespace {

jovColor_ImageRect Describe(const JovTile& tile)
{
    jovColor_ImageRect rect{};
    jovColor_InitImageRect(&rect);
    rect.left = tile.left;
    rect.top = tile.top;
    rect.width = tile.width;
    rect.height = tile.height;
    rect.bitsPerSample = 8;
    rect.samplesPerPixel = static_cast<uint16_t>(tile.bands);
    rect.bytesPerPixel = tile.bands;
    rect.bytesPerRow = static_cast<int32_t>(tile.bytesPerLine);
    rect.bytesPerSample = 1;
    rect.data = tile.data;
    return rect;
}

int RenderTile(const JovTile* in, JovTile* out, void* context)
{
    jovColor_ImageRect from = Describe(*in);
    jovColor_ImageRect to = Describe(*out);
    return jovColor_DoFilter(static_cast<NColorationFilter*>(context), &from, &to);
}

} // namespace

int32_t RenderPreviewThroughColoration(const JovVImage& image, JovVImage& result, NColorationFilter* filter,
                                       const void* icc, size_t iccSize)
{
    if (filter == nullptr)
        return -5;
    return jovColoration(image, result, RenderTile, filter, icc, iccSize, 3);
}
