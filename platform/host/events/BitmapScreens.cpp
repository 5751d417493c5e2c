#include "platform/host/events/BitmapScreens.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace tvrk::host {

namespace {

constexpr uint8_t kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                  {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                  {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                  {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

} // namespace

void BitmapScreens::Threshold(std::vector<uint8_t>& pixels)
{
    for (auto& v : pixels)
        v = v >= 128 ? 255 : 0;
}

void BitmapScreens::Pattern(std::vector<uint8_t>& pixels, int32_t width, int32_t height)
{
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = pixels.data() + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x)
            row[x] = row[x] >= 4 * kBayer[y & 7][x & 7] + 2 ? 255 : 0;
    }
}

void BitmapScreens::Diffusion(std::vector<uint8_t>& pixels, int32_t width, int32_t height)
{
    // Errors of this row and the next, one guard cell at each end.
    std::vector<int32_t> cur(size_t(width) + 2), next(size_t(width) + 2);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = pixels.data() + size_t(y) * size_t(width);
        std::fill(next.begin(), next.end(), 0);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t want = int32_t(row[x]) + cur[size_t(x) + 1];
            const int32_t got = want >= 128 ? 255 : 0;
            row[x] = uint8_t(got);
            const int32_t e = want - got;
            const int32_t r = e * 7 / 16, dl = e * 3 / 16, d = e * 5 / 16;
            cur[size_t(x) + 2] += r;
            next[size_t(x)] += dl;
            next[size_t(x) + 1] += d;
            next[size_t(x) + 2] += e - r - dl - d;
        }
        std::swap(cur, next);
    }
}

double BitmapScreens::Spot(Shape shape, double u, double v)
{
    const double au = std::abs(u), av = std::abs(v);
    switch (shape) {
    case Shape::Round:
        return 1.0 - 4.0 * (u * u + v * v); // 1 at the centre, -1 at the cell's corners
    case Shape::Diamond:
        return 1.0 - 2.0 * (au + av);
    case Shape::Ellipse:
        return 1.0 - 4.0 * (u * u + 1.5625 * v * v) / 1.28125;
    case Shape::Line:
        return 1.0 - 4.0 * av;
    case Shape::Square:
        return 1.0 - 4.0 * std::max(au, av);
    case Shape::Cross:
        return 1.0 - 4.0 * std::min(au, av);
    }
    return 0.0;
}

void BitmapScreens::Screen(std::vector<uint8_t>& pixels, int32_t width, int32_t height, double resolution,
                           double frequency, double angle, Shape shape)
{
    // The spot values over a fine grid of one cell, sorted: a value's rank is the share of
    // the cell that darkens after it, so the black area follows the grey level.
    constexpr int kGrid = 128;
    std::vector<double> ranks;
    ranks.reserve(size_t(kGrid) * kGrid);
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i)
            ranks.push_back(Spot(shape, (i + 0.5) / kGrid - 0.5, (j + 0.5) / kGrid - 0.5));
    std::sort(ranks.begin(), ranks.end());
    // A pixel of grey g is black where the share of ranks below its spot value, k / n,
    // times 255 reaches g + 0.5. The share only grows with the spot value, so each grey
    // level has one spot value to pass: with k the fewest ranks that reach it, black is
    // ranks[k - 1] < spot (k = 0 never reaches, and no k does for 255).
    const size_t n = ranks.size();
    std::array<double, 256> passes{};
    for (int g = 0; g < 256; ++g) {
        size_t lo = 1, hi = n + 1; // the fewest k in [1, n] that reach, or n + 1
        while (lo < hi) {
            const size_t k = lo + (hi - lo) / 2;
            if (double(k) / double(n) * 255.0 >= g + 0.5)
                hi = k;
            else
                lo = k + 1;
        }
        passes[size_t(g)] = lo <= n ? ranks[lo - 1] : std::numeric_limits<double>::infinity();
    }
    const double cell = resolution / frequency;
    const double a = angle * std::numbers::pi / 180.0;
    const double c = std::cos(a) / cell, s = std::sin(a) / cell;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = pixels.data() + size_t(y) * size_t(width);
        const double py = y + 0.5;
        for (int32_t x = 0; x < width; ++x) {
            const double px = x + 0.5;
            double u = px * c + py * s, v = py * c - px * s;
            u -= std::floor(u) + 0.5;
            v -= std::floor(v) + 0.5;
            row[x] = passes[row[x]] < Spot(shape, u, v) ? 0 : 255;
        }
    }
}

} // namespace tvrk::host
