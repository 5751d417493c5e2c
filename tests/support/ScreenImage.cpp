#include "tests/support/ScreenImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <thread>

namespace tvrk::test {

bool CaptureScreen(ScreenImage& image)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XImage* shot = XGetImage(display, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                             AllPlanes, ZPixmap);
    bool ok = false;
    if (shot) {
        image.width = attributes.width;
        image.height = attributes.height;
        image.pixels.resize(size_t(image.width) * size_t(image.height));
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.pixels[size_t(y) * size_t(image.width) + size_t(x)] =
                    uint32_t(XGetPixel(shot, x, y)) & 0xFFFFFFu;
        XDestroyImage(shot);
        ok = true;
    }
    XCloseDisplay(display);
    return ok;
}

bool WaitForScreen(ScreenImage& image, const std::function<bool(const ScreenImage&)>& shows,
                   std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (CaptureScreen(image) && shows(image))
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

} // namespace tvrk::test
