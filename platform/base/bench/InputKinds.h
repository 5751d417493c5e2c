#pragma once
// The three kinds of input every speed comparison runs on, so that no figure comes from
// a design that favours one side: a repeating design (flat patches of a few colours in
// a small tile, what shortcuts for runs of one colour are good at), a photograph-like
// image (smooth gradients under fine noise, cut by hard edges, repeating nowhere) and
// noise (every sample on its own). Each is an 8-bit plane, one per channel index, made
// the same way on every run.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tvrk::bench {

enum class InputKind { Repeat = 0, Photo = 1, Noise = 2 };

inline const char* InputKindName(InputKind kind)
{
    switch (kind) {
    case InputKind::Repeat:
        return "repeat";
    case InputKind::Photo:
        return "photo";
    case InputKind::Noise:
        return "noise";
    }
    return "?";
}

// For benchmark arguments: 0, 1, 2 as above.
inline InputKind InputKindOf(int64_t arg)
{
    return arg == 0 ? InputKind::Repeat : arg == 1 ? InputKind::Photo : InputKind::Noise;
}

// width x height samples of channel `channel` (0, 1, 2, ... give different but related
// planes, as the channels of one picture are).
inline std::vector<uint8_t> MakePlane(InputKind kind, int32_t width, int32_t height, int channel)
{
    std::vector<uint8_t> px(size_t(width) * size_t(height));
    uint32_t s = 2463534242u + uint32_t(channel) * 977u;
    auto next = [&s] {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    };
    const double w = width, h = height;
    // The photograph's waves, a row and a column of them (sines are slow).
    std::vector<double> across(kind == InputKind::Photo ? size_t(width) : 0), down;
    for (size_t x = 0; x < across.size(); ++x)
        across[x] = std::sin(6.0 * double(x) / w + channel);
    for (int32_t y = 0; kind == InputKind::Photo && y < height; ++y)
        down.push_back(std::cos(4.0 * y / h));
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = px.data() + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            switch (kind) {
            case InputKind::Repeat: {
                // A 64 x 48 tile of four flat colours: blocks and a band.
                const int32_t tx = x % 64, ty = y % 48;
                const int patch = (tx < 32) + 2 * (ty < 20) + (tx > 40 && ty > 30);
                row[x] = uint8_t(patch * 55 + channel * 30 + 20);
                break;
            }
            case InputKind::Photo: {
                // Two slow waves and a ramp, a few regions with a hard edge between them
                // (a disc and a diagonal), and noise of a few levels on top.
                const double u = x / w, v = y / h;
                double g = 90.0 + 60.0 * across[size_t(x)] * down[size_t(y)] + 50.0 * u;
                const double dx = u - 0.6, dy = v - 0.4;
                if (dx * dx + dy * dy < 0.04)
                    g = 230.0 - 80.0 * v - channel * 20.0;
                else if (u + v < 0.5)
                    g *= 0.45;
                g += double(int32_t(next() >> 28) - 8);
                row[x] = uint8_t(std::fmin(255.0, std::fmax(0.0, g)) + 0.5);
                break;
            }
            case InputKind::Noise:
                row[x] = uint8_t(next() >> 24);
                break;
            }
        }
    }
    return px;
}

} // namespace tvrk::bench
