/*
 * Copies the root window into a row-by-row array of 0xRRGGBB values, over an X connection opened
 * anew for each call.
 */
#include "tests/support/ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tvrk::test {

std::optional<ScreenPixels> ReadScreen()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return std::nullopt;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    // Stays empty when XGetImage gives null; the display is still closed below.
    std::optional<ScreenPixels> screen;
    if (image) {
        screen.emplace();
        screen->width = attributes.width;
        screen->height = attributes.height;
        screen->rgb.resize(size_t(screen->width) * size_t(screen->height));
        // Row y starts at y * width: on a screen 320 wide, pixel (5, 2) goes to index 645. The
        // mask keeps the low 24 bits.
        for (int32_t y = 0; y < screen->height; ++y)
            for (int32_t x = 0; x < screen->width; ++x)
                screen->rgb[size_t(y) * size_t(screen->width) + size_t(x)] =
                    uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu;
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return screen;
}

} // namespace tvrk::test
