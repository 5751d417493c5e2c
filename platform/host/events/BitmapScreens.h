#pragma once
// The host's ways of turning an 8-bit grey plane into black and white: a threshold, an
// ordered pattern, error diffusion and an amplitude-modulated screen. Each reads and
// writes whole rows of `width` bytes; the result holds only 0 (black) and 255 (white).

#include <cstdint>
#include <vector>

namespace tvrk::host {

class BitmapScreens
{
public:
    enum class Shape { Round, Diamond, Ellipse, Line, Square, Cross };

    // White where the value is 128 or more.
    static void Threshold(std::vector<uint8_t>& pixels);
    // White where the value reaches 4 * B + 2, B the 8 x 8 Bayer index (0 to 63) at
    // (x mod 8, y mod 8).
    static void Pattern(std::vector<uint8_t>& pixels, int32_t width, int32_t height);
    // Floyd-Steinberg, rows left to right, threshold 128; of an error e the right pixel
    // gets e*7/16, the lower-left e*3/16, the lower e*5/16 (divisions towards zero) and
    // the lower-right what is left, so no error is lost.
    static void Diffusion(std::vector<uint8_t>& pixels, int32_t width, int32_t height);
    // Cells of resolution / frequency pixels turned by `angle` degrees. A pixel is black
    // where the share of the cell whose spot value lies below the value at the pixel's
    // centre, times 255, passes v: a cell darkens from its highest spot values down, and
    // its black area is 1 - v / 255 whatever the shape.
    static void Screen(std::vector<uint8_t>& pixels, int32_t width, int32_t height, double resolution,
                       double frequency, double angle, Shape shape);
    // The spot value of a shape at (u, v), both in -0.5 to 0.5 from the cell's centre.
    static double Spot(Shape shape, double u, double v);
};

} // namespace tvrk::host
