/*
 * Keeps copies of what the drawing code hands out, so that tests can inspect it after the call.
 * CaptureDisplay flattens each pixel map and its mask into tightly packed bytes and appends them
 * to the list behind Displayed. RecordingConverter notes every request, then inverts the colour or
 * refuses it. The list of maps lasts for the whole process, so a test must clear it before
 * counting on its contents.
 */
#include "framework/cms/tests/DrawerFakes.h"

#include "libs/geometric/TImageRect.h"

namespace {

// Copies the names, since the argument pointers need not outlive the call. Null and empty names
// both become "", so whether the proof name and gamut colour were null is kept in separate flags.
ConversionRequest Request(const ColorConversionArgs& a, bool pixels)
{
    auto text = [](const char* s) { return std::string(s ? s : ""); };
    return ConversionRequest{a.m_sourceType,
                             text(a.m_sourceProfile),
                             a.m_destinationType,
                             text(a.m_destinationProfile),
                             a.m_intent,
                             a.m_blackPoint,
                             a.m_paperWhite,
                             a.m_blackInk,
                             a.m_proofActive,
                             a.m_gamutWarning,
                             a.m_proofProfile == nullptr,
                             a.m_gamutColor == nullptr,
                             pixels};
}

} // namespace

// The copy is packed at 4 bytes a pixel whatever the original steps were: in a map 3 wide, pixel
// (2, 1) starts at (1 x 3 + 2) x 4 = 20. The coordinates must lie inside the map, as nothing
// checks them.
std::vector<uint8_t> DisplayedMap::Pixel(int32_t x, int32_t y) const
{
    const int32_t width = map.bounds.right - map.bounds.left;
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return std::vector<uint8_t>(pixels.begin() + ptrdiff_t(at), pixels.begin() + ptrdiff_t(at + 4));
}

std::vector<DisplayedMap>& Displayed()
{
    static std::vector<DisplayedMap> maps;
    return maps;
}

PSErr CaptureDisplay(const PSPixelMap* source, const VRect* sourceRect, int32_t row, int32_t column,
                     void* platformContext)
{
    DisplayedMap d;
    // A shallow copy: its pointers still lead to the caller's memory, so tests should read the
    // pixels and mask vectors instead.
    d.map = *source;
    d.source = *sourceRect;
    d.row = row;
    d.column = column;
    d.context = platformContext;
    const int32_t w = source->bounds.right - source->bounds.left,
                  h = source->bounds.bottom - source->bounds.top;
    const auto* base = static_cast<const uint8_t*>(source->baseAddr);
    // The three steps cover interleaved and planar layouts alike. Four planes are read for every
    // pixel, so the source must have all four.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t k = 0; k < 4; ++k)
                d.pixels.push_back(
                    base[y * source->rowBytes + x * source->colBytes + k * source->planeBytes]);
    if (source->mask) {
        const auto* m = static_cast<const uint8_t*>(source->mask->maskData);
        // The mask has row and column steps of its own, which need not match those of the pixels.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                d.mask.push_back(m[y * source->mask->rowBytes + x * source->mask->colBytes]);
    }
    Displayed().push_back(std::move(d));
    return 0;
}

// Leaves the fourth byte alone, and inverting twice gives back the original colour, so a double
// conversion looks like none in the pixels but shows in m_requests.
bool RecordingConverter::Convert8BitColor(uint8_t color[4], const ColorConversionArgs& args)
{
    m_requests.push_back(Request(args, false));
    // The request is already in the list, so refused ones are recorded too. With m_refuseFrom at
    // 2, requests 0 and 1 succeed and the third, making the size 3, is refused before anything is
    // changed.
    if (m_refuseFrom >= 0 && int(m_requests.size()) > m_refuseFrom)
        return false;
    for (int i = 0; i < 3; ++i)
        color[i] = uint8_t(255 - color[i]);
    return true;
}

// Shares the list and the refusal count with the single-colour form, so the two kinds are numbered
// together in the order they arrive.
bool RecordingConverter::ConvertPixels(TImageRect* pixels, const ColorConversionArgs& args)
{
    m_requests.push_back(Request(args, true));
    if (m_refuseFrom >= 0 && int(m_requests.size()) > m_refuseFrom)
        return false;
    const int32_t w = pixels->Bounds.right - pixels->Bounds.left,
                  h = pixels->Bounds.bottom - pixels->Bounds.top;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t k = 0; k < 3; ++k) {
                // Addresses by the rectangle's own steps, so any layout works; the loop stops at
                // three planes, which leaves a fourth untouched.
                uint8_t& v =
                    pixels->Data[y * pixels->RowStep + x * pixels->ColumnStep + k * pixels->PlaneStep];
                v = uint8_t(255 - v);
            }
    return true;
}
