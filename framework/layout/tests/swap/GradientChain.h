#pragma once
// A one-stage layer filter chain for the preview tests and benchmarks: its stage paints a
// known RGB gradient by document position and records every rectangle it computes, and a
// display object writes the pixels the layer drawer hands it into the drawing target
// unchanged (red, green, blue; opaque), recording where it drew.

#include "framework/filters/CImageFilter.h"
#include "framework/host/preview/CPIPixelDisplay.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/tests/InPlaceSourceStage.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"
#include "framework/layout/LayerPreviewParams.h"

#include <cairo.h>

#include <cstring>
#include <string>
#include <vector>

namespace swaptest {

// The gradient's sample of plane k at document (x, y).
inline uint8_t Gradient(int32_t x, int32_t y, int32_t k)
{
    return uint8_t(tvrk::porttest::Pattern(x, y, k, 1));
}

class GradientFilter : public CImageFilter
{
public:
    int16_t FilterTile(const TImageRect*, const TImageRect* destination, const VRect*,
                       const VRect* area) override
    {
        const VRect& b = destination->Bounds;
        computed.push_back(
            VRect{b.top + area->top, b.left + area->left, b.top + area->bottom, b.left + area->right});
        if (failNext != 0) {
            const int16_t code = failNext;
            failNext = 0;
            return code;
        }
        for (int32_t r = area->top; r < area->bottom; ++r)
            for (int32_t c = area->left; c < area->right; ++c)
                for (int32_t k = 0; k <= destination->LastChannel; ++k)
                    *tvrk::porttest::At(*destination, r, c, k) = Gradient(b.left + c, b.top + r, k);
        return 0;
    }
    bool CanFilterInBands() override { return false; }

    std::vector<VRect> computed;
    int16_t failNext = 0;
};

class GradientStage : public tvrk::porttest::InPlaceSourceStage
{
public:
    using InPlaceSourceStage::InPlaceSourceStage;
    int16_t GetOutputColorType() const override { return colorType; }
    bool GetOutputProfileName(char* text, int32_t capacity) const override
    {
        if (profile.empty() || int32_t(profile.size()) >= capacity)
            return false;
        std::memcpy(text, profile.c_str(), profile.size() + 1);
        return true;
    }
    int16_t colorType = 0; // RGB
    std::string profile;
};

// Writes what it is shown straight into the cairo image surface it draws on.
class WritingDisplay : public CPIPixelDisplay
{
public:
    void DisplayPixels(const TImageRect& image, int32_t, int32_t left, int32_t top, void* context,
                       void*) override
    {
        auto* cr = static_cast<cairo_t*>(context);
        cairo_surface_t* surface = cairo_get_target(cr);
        cairo_surface_flush(surface);
        uint8_t* data = cairo_image_surface_get_data(surface);
        const int32_t stride = cairo_image_surface_get_stride(surface);
        const int32_t sw = cairo_image_surface_get_width(surface);
        const int32_t sh = cairo_image_surface_get_height(surface);
        const int32_t w = image.Bounds.right - image.Bounds.left;
        const int32_t h = image.Bounds.bottom - image.Bounds.top;
        drawn.push_back(VRect{top, left, top + h, left + w});
        const int32_t planes = image.LastChannel - image.FirstChannel + 1;
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c) {
                const int32_t x = left + c, y = top + r;
                if (x < 0 || y < 0 || x >= sw || y >= sh)
                    continue;
                uint8_t* px = data + ptrdiff_t(y) * stride + ptrdiff_t(x) * 4;
                for (int32_t k = 0; k < 3; ++k)
                    px[2 - k] = *tvrk::porttest::At(image, r, c, k < planes ? k : 0);
                px[3] = 255;
            }
        cairo_surface_mark_dirty(surface);
    }

    std::vector<VRect> drawn;
};

// The chain, its stage and one client view, prepared for RGB.
struct GradientChain
{
    GradientChain(const PSChannelPortsSuite3* suite, CNewDataController* controller)
        : stage(suite, controller, &filter), chain(suite, controller, &rgb)
    {
        chain.AddStage(&stage);
        id = chain.AddView(nullptr, -2);
        params.chain = &chain;
        params.output = id;
        params.viewData = &rgb;
        params.mode = 3;
        params.profileName = "";
        params.tileState = &rgb;
    }
    ~GradientChain() { chain.DeleteView(id); }
    GradientChain(const GradientChain&) = delete;
    GradientChain& operator=(const GradientChain&) = delete;

    // The request a preview makes for a rectangle of the document at scale 1.
    int16_t Pull(const VRect& request, const VRect& document)
    {
        bool changed = false;
        return chain.PullPixels(request, document, rgb, 3, 1.0, &rgb, 8, &changed, id);
    }

    ChannelSelection rgb = tvrk::porttest::Composite(0b111);
    GradientFilter filter;
    GradientStage stage;
    CPILayerFilterCTNR chain;
    int32_t id = -1;
    LayerPreviewParams params;
};

} // namespace swaptest
