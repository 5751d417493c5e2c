/*
 * Turns a reading of the X screen into a ScreenImage, and polls until the caller's predicate
 * accepts one.
 */
#include "tests/support/ScreenImage.h"

#include "tests/support/ScreenPixels.h"

#include <thread>
#include <utility>

namespace tvrk::test {

bool CaptureScreen(ScreenImage& image)
{
    std::optional<ScreenPixels> screen = ReadScreen();
    if (!screen)
        return false;
    // Assigned only after a successful read, so a failed one leaves the caller's previous image
    // unchanged.
    image.width = screen->width;
    image.height = screen->height;
    image.pixels = std::move(screen->rgb);
    return true;
}

bool WaitForScreen(ScreenImage& image, const std::function<bool(const ScreenImage&)>& shows,
                   std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (CaptureScreen(image) && shows(image))
            return true;
        // Tested after the capture, so even a zero limit reads the screen once.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

} // namespace tvrk::test
