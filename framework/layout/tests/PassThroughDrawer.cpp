/*
 * Makes itself the current drawer on construction and puts the former one back on destruction, so
 * nested instances must end in reverse order of creation. Each image draw replaces the recorded
 * mode, profile, size and bytes, then copies the pixels into the target if that is a cairo image
 * surface. Pixels that fall outside the surface are still recorded.
 */
#include "framework/layout/tests/PassThroughDrawer.h"

#include "libs/geometric/TImageRect.h"

#include <cairo.h>

namespace painttest {

PassThroughDrawer::PassThroughDrawer() : CStDraw(false), m_previous(CStDraw::GetCurrent())
{
    CStDraw::SetCurrent(this);
}

PassThroughDrawer::~PassThroughDrawer()
{
    CStDraw::SetCurrent(m_previous);
}

void PassThroughDrawer::DrawImageRect(TImageRect* pixels, int16_t imageMode, int32_t column, int32_t row,
                                      cairo_t* context, const char* profile)
{
    ++calls;
    lastMode = imageMode;
    lastProfile = profile ? profile : "";
    const int32_t width = pixels->Bounds.right - pixels->Bounds.left;
    const int32_t height = pixels->Bounds.bottom - pixels->Bounds.top;
    lastWidth = width;
    lastHeight = height;
    lastFourthBytes.clear();
    lastPixels.clear();
    // Without a context or an image surface, data stays null and the loop only records.
    cairo_surface_t* surface = context ? cairo_get_target(context) : nullptr;
    uint8_t* data = nullptr;
    int stride = 0, surfaceWidth = 0, surfaceHeight = 0;
    if (surface && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
        // Pending cairo drawing must land before the bytes are touched directly; marking the
        // surface dirty afterwards makes cairo notice them.
        cairo_surface_flush(surface);
        data = cairo_image_surface_get_data(surface);
        stride = cairo_image_surface_get_stride(surface);
        surfaceWidth = cairo_image_surface_get_width(surface);
        surfaceHeight = cairo_image_surface_get_height(surface);
    }
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // With ColumnStep 1, RowStep 4 and PlaneStep 16, channel 2 of pixel (1, 1) lies at 5 +
            // 32 = 37.
            const uint8_t* p = pixels->Data + y * pixels->RowStep + x * pixels->ColumnStep;
            const uint8_t sample[4] = {p[pixels->ChannelTable[0] * pixels->PlaneStep],
                                       p[pixels->ChannelTable[1] * pixels->PlaneStep],
                                       p[pixels->ChannelTable[2] * pixels->PlaneStep],
                                       p[pixels->ChannelTable[3] * pixels->PlaneStep]};
            lastPixels.insert(lastPixels.end(), sample, sample + 4);
            lastFourthBytes.push_back(sample[3]);
            const int32_t tx = column + x, ty = row + y;
            if (!data || tx < 0 || ty < 0 || tx >= surfaceWidth || ty >= surfaceHeight)
                continue;
            // Samples 128, 255, 0 become the word 0xFF80FF00.
            auto* out = reinterpret_cast<uint32_t*>(data + ty * stride) + tx;
            *out = 0xFF000000u | uint32_t(sample[0]) << 16 | uint32_t(sample[1]) << 8 | sample[2];
        }
    if (data)
        cairo_surface_mark_dirty(surface);
}

} // namespace painttest
