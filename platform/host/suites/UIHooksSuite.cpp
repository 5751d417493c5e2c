// The user-interface hooks: abort test, tick count, the display procedure, cursors and
// plug-in names.
#include "platform/base/Utf.h"
#include "platform/host/doc/SampleScale.h"
#include "platform/host/suites/ColorTransform.h"
#include "platform/host/suites/HostSuites.h"
#include "platform/host/suites/SuiteGuard.h"
#include "platform/psapi/ZString.h"

#include <cairo.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace tvrk::host::suites {

namespace {

// Supplies the user-interface callbacks a plug-in can call. The largest one paints a rectangle of
// a plug-in's pixel map on a cairo context: it checks the map, gathers a row of samples as
// interleaved 8-bit values, converts the row to screen RGB, applies the optional mask and paints
// the finished surface once. TickCount and DisplayPixels stand outside the unnamed namespace, so
// other host code can call them directly; the rest is reached through the suite table.
uint8_t TestAbort()
{
    Host* host = Host::Current();
    return host && host->TestAbort() ? 1 : 0;
}

// Bytes of one sample as 8 bits: 16-bit modes hold 0..32768.
uint8_t Sample8(const uint8_t* p, bool sixteen)
{
    if (!sixteen)
        return *p;
    uint16_t v;
    // Copied byte by byte because the sample may lie at an odd address, where a direct 16-bit read
    // would be undefined.
    std::memcpy(&v, p, 2);
    return Scale16To8(v);
}

SPErr SetCursor(const char* name)
{
    return Guarded([&]() -> SPErr {
        if (!name)
            return psapi::kErrParm;
        if (HostDialogs* d = CurrentHost().Dialogs())
            d->SetCursor(name);
        return psapi::kNoErr;
    });
}

SPErr GetPluginName(SPPlugin* plugin, ASZString* name)
{
    return Guarded([&]() -> SPErr {
        if (!plugin || !name)
            return psapi::kErrParm;
        *name = nullptr;
        // The output is already null at this point, so a failed look-up leaves no stale string
        // with the caller.
        PluginDirectory* dir = CurrentHost().Plugins();
        std::string text;
        if (!dir || !dir->Name(plugin, text))
            return psapi::kPSIndexRangeErr;
        *name = psapi::ZString::Make(base::Utf::Utf8ToUtf16(text));
        return psapi::kNoErr;
    });
}

const PSUIHooksSuite1 kSuite = {TestAbort, TickCount, DisplayPixels, SetCursor, GetPluginName};

} // namespace

uint32_t TickCount()
{
    // The clock starts at the first call and cannot jump when the time of day is set. Ticks are
    // sixtieths of a second: 500 ms give 30.
    static const auto start = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() * 60 / 1000);
}

PSErr DisplayPixels(const PSPixelMap* map, const VRect* rect, int32_t row, int32_t column,
                    void* platformContext)
{
    try {
        if (!map || !rect || !map->baseAddr)
            return psapi::kPSParamErr;
        if (map->version < 1 || map->version > kPixelMapVersion)
            return psapi::kPSParamErr;
        ColorTransform::ScreenSource layout;
        if (!ColorTransform::ScreenSourceOf(map->imageMode, layout))
            return psapi::kPSParamErr;
        const VRect& b = map->bounds;
        // The rectangle is in the map's own coordinates and is refused, not clipped, when it
        // reaches outside the bounds; the sample offsets below rely on that.
        if (VRectIsEmpty(*rect) || rect->top < b.top || rect->left < b.left || rect->bottom > b.bottom ||
            rect->right > b.right)
            return psapi::kPSParamErr;
        // Nothing to paint on without a context (a host without a screen).
        if (!platformContext)
            return psapi::kPSNoErr;
        const int32_t w = rect->right - rect->left, h = rect->bottom - rect->top;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return psapi::kPSMemFullErr;
        }
        ColorTransform toScreen(layout.space, ColorTransform::kScreen);
        const auto* base = static_cast<const uint8_t*>(map->baseAddr);
        const int sampleBytes = layout.sixteen ? 2 : 1;
        // One row of source samples and one row of RGB, reused from row to row.
        std::vector<uint8_t> gathered(size_t(w) * size_t(layout.components)), rgb(size_t(w) * 3);
        // Cairo wants a flush before its pixels are written directly and a mark_dirty afterwards.
        cairo_surface_flush(surface);
        uint8_t* out = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int32_t y = 0; y < h; ++y) {
            // Offsets count from the bounds' corner in 64 bits: with bounds top 4, rectangle top
            // 10 and y 2 this is row 8 of the map.
            const int64_t rowOffset = int64_t(rect->top - b.top + y) * map->rowBytes;
            for (int32_t x = 0; x < w; ++x) {
                const int64_t at = rowOffset + int64_t(rect->left - b.left + x) * map->colBytes;
                for (int c = 0; c < layout.components; ++c)
                    gathered[size_t(x * layout.components + c)] =
                        Sample8(base + at + int64_t(c) * map->planeBytes, layout.sixteen && sampleBytes == 2);
            }
            if (!toScreen.Convert(gathered.data(), layout.format, rgb.data(), kJovCMMFormatRGB8, w)) {
                cairo_surface_destroy(surface);
                return psapi::kPSCantErr;
            }
            auto* line = reinterpret_cast<uint32_t*>(out + ptrdiff_t(y) * stride);
            for (int32_t x = 0; x < w; ++x) {
                // Without a mask the pixel stays opaque. The mask is addressed from the same
                // corner as the map, with its own row and column steps.
                uint32_t alpha = 255;
                if (map->mask && map->mask->maskData)
                    alpha = static_cast<const uint8_t*>(
                        map->mask->maskData)[int64_t(rect->top - b.top + y) * map->mask->rowBytes +
                                             int64_t(rect->left - b.left + x) * map->mask->colBytes];
                // Cairo keeps premultiplied pixels.
                auto pre = [alpha](uint8_t v) { return (uint32_t(v) * alpha + 127) / 255; };
                // One native 32-bit word, alpha in the top byte. A value of 200 under alpha 128 is
                // stored as (25600 + 127) / 255 = 100.
                line[x] = (alpha << 24) | (pre(rgb[size_t(x) * 3]) << 16) |
                          (pre(rgb[size_t(x) * 3 + 1]) << 8) | pre(rgb[size_t(x) * 3 + 2]);
            }
        }
        cairo_surface_mark_dirty(surface);
        auto* cr = static_cast<cairo_t*>(platformContext);
        // Saved and restored around the paint, because the context belongs to the caller and its
        // source must not stay changed.
        cairo_save(cr);
        cairo_set_source_surface(cr, surface, column, row);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(surface);
        return psapi::kPSNoErr;
    } catch (const std::bad_alloc&) {
        return psapi::kPSMemFullErr;
    } catch (...) { // no exception crosses a suite: the host's code is the answer
        return psapi::kPSCantErr;
    }
}

const PSUIHooksSuite1* GetUIHooksSuite()
{
    return &kSuite;
}

} // namespace tvrk::host::suites
