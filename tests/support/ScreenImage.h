#pragma once
// What the test's X display shows, read back as pixels: for tests that run the tvrk program
// with a window and look at what a user would see. The display is the test's own (the GUI
// test runner starts one X server per test program, without a window manager), so the
// whole screen is the window under test (tvrk_test_support_screen).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace tvrk::test {

// The screen's pixels, each 0xRRGGBB.
struct ScreenImage
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    static int Red(uint32_t p) { return int((p >> 16) & 0xFF); }
    static int Green(uint32_t p) { return int((p >> 8) & 0xFF); }
    static int Blue(uint32_t p) { return int(p & 0xFF); }
    // Pixels of the rectangle [left, right) x [top, bottom) that pass the test.
    int Count(int left, int top, int right, int bottom, const std::function<bool(uint32_t)>& test) const
    {
        int n = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
            for (int x = std::max(left, 0); x < std::min(right, width); ++x)
                n += test(At(x, y)) ? 1 : 0;
        return n;
    }
};

// The screen of DISPLAY as it is now; false without a display or an image.
bool CaptureScreen(ScreenImage& image);

// Reads the screen every 200 ms until it shows what the test waits for or the time is up;
// the last screen read, and whether it showed it.
bool WaitForScreen(ScreenImage& image, const std::function<bool(const ScreenImage&)>& shows,
                   std::chrono::seconds limit);

} // namespace tvrk::test
