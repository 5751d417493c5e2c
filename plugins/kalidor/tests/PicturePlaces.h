#pragma once
// Where a picture shows in an image read back from a window or an offscreen: the
// top-left corners, one per row of pictures, at which its opaque pixels show (each
// channel within 24 of the picture's on 97 % of them) and stand out from what lies around
// them (half of the picture's clear pixels differ from its colour), so that a strip of the
// picture's own colour is no picture.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>
#include <wx/image.h>

namespace kalidortest {

struct Rgba
{
    int red, green, blue, alpha;
};
using PixelAt = std::function<Rgba(int x, int y)>;

// picture and shown answer for 0 <= x < width, 0 <= y < height of each; only the strip
// [0, stripWidth) of shown is searched.
inline std::vector<std::pair<int, int>> PicturePlaces(int pictureWidth, int pictureHeight,
                                                      const PixelAt& picture, int shownWidth, int shownHeight,
                                                      const PixelAt& shown, int stripWidth)
{
    std::vector<std::pair<int, int>> opaque, clear;
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            (picture(x, y).alpha == 255 ? opaque : clear).emplace_back(x, y);
    std::vector<std::pair<int, int>> places;
    if (opaque.empty())
        return places;
    const Rgba ink = picture(opaque.front().first, opaque.front().second);
    const auto near = [](const Rgba& a, const Rgba& b) {
        return std::abs(a.red - b.red) <= 24 && std::abs(a.green - b.green) <= 24 &&
               std::abs(a.blue - b.blue) <= 24;
    };
    for (int oy = 0; oy + pictureHeight <= shownHeight; ++oy) {
        if (!places.empty() && oy < places.back().second + pictureHeight)
            continue;
        for (int ox = 0; ox + pictureWidth <= std::min(stripWidth, shownWidth); ++ox) {
            size_t same = 0, apart = 0;
            for (const auto& [x, y] : opaque)
                same += near(shown(ox + x, oy + y), picture(x, y));
            for (const auto& [x, y] : clear)
                apart += !near(shown(ox + x, oy + y), ink);
            if (same * 100 >= opaque.size() * 97 && apart * 2 >= clear.size()) {
                places.emplace_back(ox, oy);
                break;
            }
        }
    }
    return places;
}

// The pixels of a picture or screen capture (opaque where it has no alpha).
inline PixelAt PixelsOf(const wxImage& image)
{
    return [&image](int x, int y) {
        return Rgba{image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y),
                    image.HasAlpha() ? image.GetAlpha(x, y) : 255};
    };
}

} // namespace kalidortest
