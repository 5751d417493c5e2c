/*
 * Computes a colour field in which up to two channels vary, and holds the helpers shared with the
 * slider ramp. DrawContent sorts the channels by role, interpolates the left edge colour down the
 * field and then fills the row from that colour to its right edge colour. DrawSpectrumPixels
 * converts the result where needed and describes it to the global drawer as an image record. The
 * pixels stay in the object's buffer after the render.
 */
#include "framework/layout/CPIColorSpectrumGW.h"

#include "framework/cms/ColorArithmetic.h"
#include "framework/cms/ColorDrawing.h"
#include "framework/cms/ColorRamp.h"
#include "framework/cms/CurrentPort.h"
#include "framework/layout/PainterParams.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/geometric/TImageRect.h"

#include <cstring>

// A name that is null or too long leaves the target empty, since a cut name would denote another
// profile. The search stops one character past the limit, so an unterminated source is not read
// further, and the copy includes the terminator.
void SetSpectrumProfileName(char (&target)[kSpectrumProfileLength + 1], const char* name)
{
    target[0] = 0;
    if (!name)
        return;
    const size_t length = strnlen(name, kSpectrumProfileLength + 1);
    if (length > kSpectrumProfileLength)
        return;
    std::memcpy(target, name, length + 1);
}

const char* SpectrumProfile(const char* name)
{
    return strnlen(name, kSpectrumProfileLength + 1) > kSpectrumProfileLength ? "" : name;
}

// The step is reversed for the interpolation: with n = 5, step 0 is passed as 4 and gives start,
// while step 4 is passed as 0 and gives end.
void SpectrumStep(const uint8_t start[4], const uint8_t end[4], int32_t step, int32_t n, uint8_t out[4])
{
    // The interpolation divides by n - 1: a field one pixel wide or high shows its start.
    if (n <= 1) {
        std::memcpy(out, start, 4);
        return;
    }
    // The ramp interpolation counts its steps from the end colour.
    InterpolateColor4(start, end, n - 1 - step, out, n);
}

void DrawSpectrumPixels(uint8_t* pixels, int32_t width, int32_t height, int32_t mode, const char* profile,
                        cairo_t* context)
{
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The conversion overwrites the pixels, so afterwards the buffer holds RGB; a second call in
    // this mode on the same buffer would convert them again, and the pixels must be computed anew
    // first.
    if (mode == 1) {
        for (size_t i = 0; i < count; ++i) {
            uint8_t* p = pixels + i * 4;
            HSVByteToRGB(p[0], p[1], p[2], p[0], p[1], p[2]);
            p[3] = 255;
        }
    }
    int16_t displayMode = static_cast<int16_t>(mode);
    if (mode == 0 || mode == 1)
        displayMode = 3;
    else if (mode == 2)
        displayMode = 4;
    else if (mode == 3)
        displayMode = 9;
    TImageRect image{};
    image.Kind = 2;
    image.Bounds = VRect{0, 0, height, width};
    image.FirstChannel = 0;
    image.LastChannel = 3;
    // The channels are interleaved: 4 bytes to the next pixel, 1 to the next channel and, for a
    // width of 10, 40 bytes to the next row without padding.
    image.ColumnStep = 4;
    image.RowStep = width * 4;
    image.PlaneStep = 1;
    for (int i = 0; i < kImageRectChannels; ++i)
        image.ChannelTable[i] = static_cast<int16_t>(i);
    image.Data = pixels;
    image.Depth = 8;
    StDrawImageRect(&image, displayMode, 0, 0, context, profile);
}

CPIColorSpectrumGW::CPIColorSpectrumGW() : m_pixels(std::make_unique<CDummyBuffer>()) {}

CPIColorSpectrumGW::~CPIColorSpectrumGW() = default;

int16_t CPIColorSpectrumGW::DrawContent(const VRect& rect, NDrawer* drawer, const void* params)
{
    cairo_t* context = jovADMDrawerSuite5().GetPortRef(drawer);
    SetCurrentPort(context);
    if (!params)
        return -50;
    const auto& p = *static_cast<const SpectrumPainterParams*>(params);
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return 0;
    uint8_t start[4] = {}, end[4] = {};
    int fixed = -1, vertical = -1, horizontal = -1;
    // The first channel with a role takes it and later ones with the same role are ignored; -1
    // means that no channel has it. Channels left without a role keep the value 0.
    for (int c = 0; c < 4; ++c) {
        const SpectrumChannel& channel = p.channels[c];
        if (channel.role == kSpectrumFixed && fixed < 0)
            fixed = c;
        else if (channel.role == kSpectrumVertical && vertical < 0)
            vertical = c;
        else if (channel.role == kSpectrumHorizontal && horizontal < 0)
            horizontal = c;
    }
    if (fixed < 0)
        return -50;
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    // The limit is tested before the cast, which would otherwise drop the upper bits and reserve
    // too little for the loops below.
    if (bytes > UINT32_MAX || m_pixels->Reserve(static_cast<uint32_t>(bytes)) != 0)
        return -108;
    start[fixed] = end[fixed] = p.channels[fixed].value;
    // The vertical channel differs between start and end, so it changes from row to row; without
    // one it is left at 0.
    if (vertical >= 0) {
        start[vertical] = p.channels[vertical].from;
        end[vertical] = p.channels[vertical].to;
    }
    if (horizontal >= 0)
        start[horizontal] = p.channels[horizontal].from;

    uint8_t* pixels = m_pixels->GetData();
    for (int32_t y = 0; y < height; ++y) {
        uint8_t left[4], right[4];
        SpectrumStep(start, end, y, height, left);
        // The right edge starts as a copy of the left so that a row varies in the horizontal
        // channel alone; without such a channel the whole row has one colour.
        std::memcpy(right, left, 4);
        if (horizontal >= 0)
            right[horizontal] = p.channels[horizontal].to;
        uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int32_t x = 0; x < width; ++x)
            SpectrumStep(left, right, x, width, row + static_cast<size_t>(x) * 4);
    }
    DrawSpectrumPixels(pixels, width, height, p.mode, SpectrumProfile(p.profileName), context);
    return 0;
}
