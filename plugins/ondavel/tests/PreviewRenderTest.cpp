// A multichannel document rendered through its preview coloration tile by tile: inks
// over white, where both inks are full their product, no ink white.
#include "plugins/ondavel/PreviewRender.h"
#include "plugins/ondavel/PreviewColoration.h"

#include "platform/psapi/PSTypes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

PSChannelInfo Spot(const char* name, int16_t r, int16_t g, int16_t b)
{
    PSChannelInfo c{};
    std::strncpy(c.name, name, sizeof c.name - 1);
    c.visible = 1;
    c.isAlpha = 1;
    c.opacity = 100;
    c.colorIndicates = static_cast<int32_t>(FourCC("Spot"));
    c.colorKind = 0;
    c.color[0] = r;
    c.color[1] = g;
    c.color[2] = b;
    return c;
}

TEST(PreviewRenderTest, AMultichannelDocumentIsRenderedThroughItsColoration)
{
    ASSERT_EQ(InitWorld(0, 0, 0), 0);
    NColoration* coloration = nullptr;
    NColorationFilter* filter = nullptr;
    ASSERT_EQ(CreatePreviewColoration({Spot("Red", 255, 0, 0), Spot("Blue", 0, 0, 255)}, "sRGB IEC61966-2.1",
                                      FourCC("Mlth"), false, false, &coloration, &filter),
              0);
    // 300 x 20 pixels (two of jovVips' tiles): the first band full ink (0) in the left
    // half, the second band full ink in the top half.
    constexpr int kWidth = 300, kHeight = 20;
    auto* block = static_cast<unsigned char*>(std::malloc(size_t(kWidth) * kHeight * 2));
    ASSERT_NE(block, nullptr);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            block[(size_t(y) * kWidth + x) * 2] = x < kWidth / 2 ? 0 : 255;
            block[(size_t(y) * kWidth + x) * 2 + 1] = y < kHeight / 2 ? 0 : 255;
        }
    const JovVImage image(block, kWidth, kHeight, 2, JovVImage::kFormatUChar, 1);
    JovVImage rendered;
    ASSERT_EQ(RenderPreviewThroughColoration(image, rendered, filter, nullptr, 0), 0);
    ASSERT_EQ(rendered.Bands(), 3);
    ASSERT_EQ(rendered.Xsize(), kWidth);
    struct Probe
    {
        int x, y;
        int r, g, b;
    };
    for (const Probe& p : {Probe{250, 15, 255, 255, 255}, Probe{10, 15, 255, 0, 0}, Probe{250, 2, 0, 0, 255},
                           Probe{10, 2, 0, 0, 0}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const std::vector<double> pixel = rendered.Vips().getpoint(p.x, p.y);
        ASSERT_EQ(pixel.size(), 3u);
        EXPECT_NEAR(pixel[0], p.r, 3);
        EXPECT_NEAR(pixel[1], p.g, 3);
        EXPECT_NEAR(pixel[2], p.b, 3);
    }
    EXPECT_EQ(RenderPreviewThroughColoration(image, rendered, nullptr, nullptr, 0), -5);
    jovColor_DeleteFilter(&filter);
    jovColor_DeleteColoration(&coloration);
    Terminate();
}

} // namespace
