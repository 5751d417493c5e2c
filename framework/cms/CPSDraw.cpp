/*
 * Paints colour swatches and image rectangles by describing them as pixel maps for the host's
 * display procedure. The three swatch calls meet in DisplaySwatch, which fills m_pixels, guided by
 * the mask from BuildSwatchMask unless one colour covers everything. Image rectangles skip both
 * buffers and pass their own memory. Every map leaves through Display, which settles the context.
 * The buffers and the remembered mask size are reused between calls without a lock, so one drawer
 * must not draw swatches on two threads at once.
 */
#include "framework/cms/CPSDraw.h"

#include "framework/cms/ColorType.h"
#include "framework/cms/CurrentPort.h"
#include "libs/geometric/TImageRect.h"
#include "platform/psapi/PSCodes.h"

#include <cstdint>
#include <cstring>

namespace {

// Width and height of a swatch, or false for an empty or inverted one.
bool SwatchSize(const Rect16& rect, int32_t& width, int32_t& height)
{
    // Computed in 32 bits: a swatch from -32768 to 32767 is 65535 wide, more than a 16-bit value
    // holds.
    width = int32_t(rect.right) - rect.left;
    height = int32_t(rect.bottom) - rect.top;
    return width > 0 && height > 0;
}

} // namespace

CPSDraw::CPSDraw(DisplayPixelsProc display, CMemoryController* controller, cairo_t* defaultContext,
                 bool makeCurrent)
    : CStDraw(makeCurrent), m_display(display), m_controller(controller), m_defaultContext(defaultContext)
{
}

CPSDraw::~CPSDraw() = default;

uint32_t CPSDraw::GetDrawerType() const
{
    return FourCC("dPSh");
}

int16_t CPSDraw::ImageModeOfColorType(int16_t type)
{
    switch (type) {
    case kColorRGB:
        return psapi::kImageModeRGB;
    case kColorHSB:
        return psapi::kImageModeHSB;
    case kColorCMYK:
        return psapi::kImageModeCMYK;
    case kColorLab:
        return psapi::kImageModeLab;
    case kColorGray:
        return psapi::kImageModeGrayscale;
    case kColorHSL:
        return psapi::kImageModeHSL;
    // DisplaySwatch takes the negative answer as the sign to draw nothing.
    default:
        return -1;
    }
}

int16_t CPSDraw::ColorTypeOfImageMode(int16_t mode)
{
    switch (mode) {
    case psapi::kImageModeRGB:
        return kColorRGB;
    case psapi::kImageModeHSB:
        return kColorHSB;
    case psapi::kImageModeCMYK:
        return kColorCMYK;
    case psapi::kImageModeLab:
        return kColorLab;
    case psapi::kImageModeGrayscale:
        return kColorGray;
    case psapi::kImageModeHSL:
        return kColorHSL;
    default:
        return -1;
    }
}

bool CPSDraw::BuildSwatchMask(const Rect16& rect)
{
    int32_t w = 0, h = 0;
    if (!SwatchSize(rect, w, h))
        return false;
    // Only the size is compared, because the mask does not depend on where the swatch lies: a
    // swatch of equal size elsewhere reuses it.
    if (w == m_maskWidth && h == m_maskHeight && m_mask.GetData())
        return true;
    // At most 65535 x 65535 bytes: within the buffer's 32-bit size.
    const uint64_t size = uint64_t(w) * uint64_t(h);
    if (m_mask.Reserve(uint32_t(size)) != 0) {
        // No valid swatch has a size of 0, so the next call cannot take the failed buffer for a
        // finished mask.
        m_maskWidth = m_maskHeight = 0;
        return false;
    }
    unsigned char* mask = m_mask.GetData();
    // The line test is multiplied out to avoid division, and in 64 bits because the limit can
    // reach 65536 x 65536. For w = 4 and h = 2 the limit is 15: pixel (2, 0) gives 9 + 5 = 14 and
    // is set, (3, 0) gives 12 + 5 = 17 and is cleared. Row 0 thus keeps three pixels and row 1
    // only the first.
    const int64_t limit = int64_t(w + 1) * (h + 1);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            mask[size_t(y) * size_t(w) + size_t(x)] =
                int64_t(x + 1) * (h + 1) + int64_t(y + 1) * (w + 1) > limit ? 0 : 255;
    m_maskWidth = w;
    m_maskHeight = h;
    return true;
}

void CPSDraw::DisplaySwatch(Fill fill, const uint8_t color1[4], const uint8_t color2[4], int16_t type,
                            const Rect16& rect, uint32_t options, cairo_t* context)
{
    const int16_t mode = ImageModeOfColorType(type);
    int32_t w = 0, h = 0;
    // Everything that can be refused without memory is refused before the buffers are touched. The
    // second colour is required only for a pair.
    if (mode < 0 || !color1 || (fill == Fill::kPair && !color2) || !SwatchSize(rect, w, h))
        return;
    const uint64_t pixels = uint64_t(w) * uint64_t(h);
    const uint64_t bytes = pixels * 4;
    // The buffer's size is 32 bits: 40000 x 30000 pixels would need 4,800,000,000 bytes, so such a
    // swatch is not drawn.
    if (bytes > UINT32_MAX || m_pixels.Reserve(uint32_t(bytes)) != 0)
        return;
    if (fill != Fill::kAll && !BuildSwatchMask(rect))
        return;
    unsigned char* out = m_pixels.GetData();
    // With kAll the mask may be missing or belong to another size, so the loop tests for that fill
    // before it reads mask[i]. For the other fills, mask and pixels share the index i: both run
    // row by row without padding.
    const unsigned char* mask = m_mask.GetData();
    for (uint64_t i = 0; i < pixels; ++i) {
        if (fill == Fill::kAll)
            std::memcpy(out + i * 4, color1, 4);
        else if (mask[i])
            std::memcpy(out + i * 4, color1, 4);
        else if (fill == Fill::kPair)
            std::memcpy(out + i * 4, color2, 4);
    }
    // The map's mask field stays null: the two halves are already worked into the pixels.
    PSPixelMap map{};
    map.version = kPixelMapVersion;
    map.bounds = VRect{rect.top, rect.left, rect.bottom, rect.right};
    map.imageMode = mode;
    map.rowBytes = w * 4;
    map.colBytes = 4;
    map.planeBytes = 1;
    map.baseAddr = out;
    map.colorManagementOptions = options;
    Display(map, rect.top, rect.left, context);
}

// The map, and the mask it may point to, are locals of the calling method, so they are valid only
// until the host's procedure returns.
void CPSDraw::Display(const PSPixelMap& map, int32_t row, int32_t column, cairo_t* context) const
{
    if (!m_display)
        return;
    // What the host answers changes nothing here: drawing reports no failure.
    // Without a context of the call or of the drawer, the painter drawing now.
    cairo_t* target = context ? context : m_defaultContext;
    if (!target)
        target = GetCurrentPort();
    m_display(&map, &map.bounds, row, column, target);
}

void CPSDraw::DisplayColor(const uint8_t color[4], int16_t type, const Rect16& rect, uint32_t options,
                           cairo_t* context)
{
    DisplaySwatch(Fill::kAll, color, nullptr, type, rect, options, context);
}

void CPSDraw::DisplayColorPair(const uint8_t color1[4], const uint8_t color2[4], int16_t type,
                               const Rect16& rect, int32_t, uint32_t options, cairo_t* context)
{
    DisplaySwatch(Fill::kPair, color1, color2, type, rect, options, context);
}

void CPSDraw::DisplayColorMasked(const uint8_t color[4], int16_t type, const Rect16& rect, uint32_t options,
                                 cairo_t* context)
{
    DisplaySwatch(Fill::kMasked, color, nullptr, type, rect, options, context);
}

// Copies no pixels, so the rectangle's data and mask must stay valid during the call. Column comes
// before row here, while Display takes row first.
void CPSDraw::DisplayImageRect(const TImageRect& pixels, int16_t imageMode, int32_t column, int32_t row,
                               uint32_t options, cairo_t* context)
{
    // Declared outside the condition below because the map keeps its address until Display has
    // run.
    PSPixelMask mask{};
    PSPixelMap map{};
    map.version = kPixelMapVersion;
    map.bounds = pixels.Bounds;
    map.imageMode = imageMode;
    map.rowBytes = pixels.RowStep;
    map.colBytes = pixels.ColumnStep;
    map.planeBytes = pixels.PlaneStep;
    map.baseAddr = pixels.Data;
    if (pixels.Mask && pixels.Mask->data) {
        mask.maskData = pixels.Mask->data;
        mask.rowBytes = pixels.Mask->rowBytes;
        mask.colBytes = pixels.Mask->colBytes;
        map.mask = &mask;
    }
    map.colorManagementOptions = options;
    Display(map, row, column, context);
}
