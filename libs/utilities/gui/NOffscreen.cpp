/*
 * Keeps 32-bit pixels in one cairo image surface and hands them out in two counted ways: as raw
 * bytes through the pixel lock, or through one shared drawer. Both counts open on the step from 0
 * to 1 and close on the step back to 0, so calls must be paired. The copying constructors draw
 * through that same drawer instead of copying bytes.
 */
#include "libs/utilities/gui/NOffscreen.h"

#include "libs/utilities/NException.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/_GDIPlatformID.h"

struct NOffscreen::Private
{
    cairo_surface_t* surface = nullptr;
    cairo_t* deviceContext = nullptr; // while a drawer is out
    uint8_t* lockedData = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    int32_t pixelLockCount = 0;
    int32_t drawerCount = 0;
    NDrawer* drawer = nullptr;
};

NOffscreen::NOffscreen(int32_t width, int32_t height, float /*resolution*/) : m(std::make_unique<Private>())
{
    (void)_GDIPlatformID::Get();
    if (width < 0 || height < 0)
        throw JovInvalidArgumentException("An offscreen needs a width and height of 0 or more",
                                          std::to_string(width) + " x " + std::to_string(height));
    m->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // cairo signals failure through the status of a non-null error surface, so testing the pointer
    // would miss it.
    const cairo_status_t status = cairo_surface_status(m->surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(m->surface);
        m->surface = nullptr;
        if (status == CAIRO_STATUS_INVALID_SIZE)
            throw JovInvalidArgumentException("An offscreen of this size cannot be made",
                                              std::to_string(width) + " x " + std::to_string(height));
        throw JovOutOfMemoryException("No memory for an offscreen",
                                      std::to_string(width) + " x " + std::to_string(height));
    }
    m->width = width;
    m->height = height;
    // cairo chooses the row length, so step between rows by this value, not by width x 4.
    m->rowBytes = cairo_image_surface_get_stride(m->surface);
}

NOffscreen::NOffscreen(const NOffscreen& source) : NOffscreen(source.GetWidth(), source.GetHeight())
{
    // The delegated constructor has already made the zeroed surface, so the drawer can be used
    // here; if none can be had, the copy stays zeroed.
    if (NDrawer* drawer = GetDrawer()) {
        drawer->DrawOffscreen(const_cast<NOffscreen*>(&source), NDrawerPoint{0, 0});
        ReleaseDrawer(drawer);
    }
}

NOffscreen::NOffscreen(const NOffscreen& source, int32_t width, int32_t height) : NOffscreen(width, height)
{
    if (NDrawer* drawer = GetDrawer()) {
        // The rect takes bottom before right, hence height before width.
        drawer->DrawOffscreenInRect(const_cast<NOffscreen*>(&source), NDrawerRect{0, 0, height, width});
        ReleaseDrawer(drawer);
    }
}

NOffscreen::~NOffscreen()
{
    // An outstanding drawer keeps its own reference to the context (and with
    // it the surface), so it stays safe to delete later.
    if (m->deviceContext)
        cairo_destroy(m->deviceContext);
    if (m->surface)
        cairo_surface_destroy(m->surface);
}

uint8_t* NOffscreen::LockPixels()
{
    if (m->pixelLockCount++ == 0) {
        // Pending cairo drawing must reach memory before the bytes are accessed directly.
        cairo_surface_flush(m->surface);
        m->lockedData = cairo_image_surface_get_data(m->surface);
    }
    return m->lockedData;
}

void NOffscreen::UnlockPixels()
{
    if (m->pixelLockCount == 0)
        return;
    if (--m->pixelLockCount == 0) {
        // Tells cairo that the bytes may have changed behind its back, so it drops anything cached
        // from them.
        cairo_surface_mark_dirty(m->surface);
        m->lockedData = nullptr;
    }
}

int32_t NOffscreen::GetPixelLockCount() const
{
    return m->pixelLockCount;
}

NDrawer* NOffscreen::GetDrawer()
{
    if (m->drawerCount == 0) {
        m->deviceContext = cairo_create(m->surface);
        // On failure the count stays 0, so a later call tries again and the null result needs no
        // release.
        if (cairo_status(m->deviceContext) != CAIRO_STATUS_SUCCESS) {
            cairo_destroy(m->deviceContext);
            m->deviceContext = nullptr;
            return nullptr;
        }
        m->drawer = new NDrawer(this, NDrawerState::ForSurface(m->deviceContext, m->width, m->height));
    }
    // Nested callers share one drawer, so a colour or clip set by one affects the other.
    ++m->drawerCount;
    return m->drawer;
}

void NOffscreen::ReleaseDrawer(NDrawer* drawer)
{
    if (m->drawerCount == 0)
        return;
    // After two GetDrawer calls, the first release only lowers the count from 2 to 1 and the
    // drawer stays usable.
    if (--m->drawerCount == 0) {
        m->drawer = nullptr;
        delete drawer;
        cairo_destroy(m->deviceContext);
        m->deviceContext = nullptr;
    }
}

NDrawer* NOffscreen::GetCurrentDrawer() const
{
    return m->drawer;
}
int32_t NOffscreen::GetDrawerCount() const
{
    return m->drawerCount;
}
int32_t NOffscreen::GetWidth() const
{
    return m->width;
}
int32_t NOffscreen::GetHeight() const
{
    return m->height;
}
int32_t NOffscreen::GetRowBytes() const
{
    return m->rowBytes;
}
cairo_surface_t* NOffscreen::GetSurface() const
{
    return m->surface;
}
