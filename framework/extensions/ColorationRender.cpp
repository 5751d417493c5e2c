/*
 * Renders an image through a coloration filter by giving jovColoration a tile callback, with the
 * filter and source colour space passed along as an opaque context.
 */
#include "framework/extensions/ColorationRender.h"

#include "framework/colorfilters/NColorationFilter.h"
#include "framework/colorfilters/NImageDesc.h"

namespace tvrk::extensions {

namespace {

// Lives on the stack of RenderColoration, so the callback may use it just while jovColoration is
// running.
struct RenderContext
{
    NColorationFilter* filter;
    int16_t space;
    jovCMMProfile profile;
};

NImageDesc Describe(const JovTile& tile)
{
    NImageDesc desc;
    desc.x = tile.left;
    desc.y = tile.top;
    desc.width = tile.width;
    desc.height = tile.height;
    desc.depth = 8;
    desc.channels = static_cast<int16_t>(tile.bands);
    // Samples are interleaved: with 3 bands, band 1 of the pixel in column 2 lies 2 * 3 + 1 = 7
    // bytes into its row.
    desc.columnStep = tile.bands;
    desc.rowStep = static_cast<int32_t>(tile.bytesPerLine);
    desc.sampleStep = 1;
    desc.data = tile.data;
    return desc;
}

int RenderTile(const JovTile* in, JovTile* out, void* context)
{
    const auto* c = static_cast<const RenderContext*>(context);
    NImageDesc from = Describe(*in);
    // Kind, space and profile are set for the source alone.
    from.kind = 2;
    from.space = c->space;
    from.profile = c->profile;
    NImageDesc to = Describe(*out);
    return c->filter->Apply(from, to);
}

} // namespace

int16_t RenderColoration(const JovVImage& image, JovVImage& result, NColorationFilter& filter,
                         int16_t sourceSpace, jovCMMProfile sourceProfile, const void* icc, size_t iccSize,
                         int outputBands)
{
    RenderContext context{&filter, sourceSpace, sourceProfile};
    return static_cast<int16_t>(
        jovColoration(image, result, RenderTile, &context, icc, iccSize, outputBands));
}

} // namespace tvrk::extensions
