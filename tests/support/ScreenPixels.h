#pragma once
// What a window test sees on its display: the root window read back through Xlib while a
// program of the build shows its window, and counts of the pixels of a colour in a part
// of it. The test links tvrk_test_support_screen. Runs on the display DISPLAY names (the test's own
// Xvfb server).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

namespace tvrk::test {

struct ScreenPixels
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> rgb; // 0xRRGGBB, row by row

    uint32_t At(int32_t x, int32_t y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
    // The pixels of [left, right) x [top, bottom) within tolerance of colour in each of
    // red, green and blue.
    int64_t Count(uint32_t colour, int32_t tolerance, int32_t left, int32_t top, int32_t right,
                  int32_t bottom) const
    {
        int64_t n = 0;
        for (int32_t y = std::max(top, 0); y < std::min(bottom, height); ++y)
            for (int32_t x = std::max(left, 0); x < std::min(right, width); ++x) {
                const uint32_t p = At(x, y);
                bool near = true;
                for (int shift : {16, 8, 0})
                    near = near && std::abs(int32_t((p >> shift) & 0xFF) -
                                            int32_t((colour >> shift) & 0xFF)) <= tolerance;
                n += near;
            }
        return n;
    }
};

// The whole screen of the display, or nothing when it cannot be opened or read.
std::optional<ScreenPixels> ReadScreen();

// Runs run() on a thread of its own (a command that shows a window for a while) and
// reads the screen every 200 ms while it runs, until seen(screen) holds: that screen, or
// nothing when the run ended first. The run is always waited for.
template <class Run, class Seen> std::optional<ScreenPixels> WatchScreenWhile(Run run, Seen seen)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        run();
        done = true;
    });
    std::optional<ScreenPixels> found;
    while (!done && !found) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (std::optional<ScreenPixels> screen = ReadScreen(); screen && seen(*screen))
            found = std::move(screen);
    }
    worker.join();
    return found;
}

} // namespace tvrk::test
