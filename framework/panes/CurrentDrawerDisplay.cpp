#include "framework/panes/CurrentDrawerDisplay.h"

#include "framework/cms/ColorDrawing.h"

#include <cairo.h>
#include <cstring>

namespace {

// A profile name is at most 255 bytes and its terminator; anything longer is no name (and
// is never read past that bound).
constexpr size_t kProfileNameBytes = 256;

const char* ProfileNameOf(const void* extra)
{
    const auto* name = static_cast<const char*>(extra);
    if (!name || !*name || strnlen(name, kProfileNameBytes) >= kProfileNameBytes)
        return nullptr;
    return name;
}

} // namespace

CurrentDrawerDisplay& CurrentDrawerDisplay::Shared()
{
    static CurrentDrawerDisplay display;
    return display;
}

void CurrentDrawerDisplay::DisplayPixels(const TImageRect& image, int32_t displayMode, int32_t left,
                                         int32_t top, void* platformContext, void* extra)
{
    // The drawer converts the block in place: a copy of the record, the layer drawer's own
    // buffer under it, which it fills again before every block.
    TImageRect block = image;
    StDrawImageRect(&block, int16_t(displayMode), left, top, static_cast<cairo_t*>(platformContext),
                    ProfileNameOf(extra));
}
