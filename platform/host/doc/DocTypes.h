#pragma once
// Small value types of the host's document model.

#include "platform/psapi/PSTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tvrk::host {

// A rectangle in document pixels; empty unless top < bottom and left < right. The
// same fields as the interface's VRect, with the helpers the model needs.
struct PixelRect
{
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;

    int32_t Width() const { return right > left ? right - left : 0; }
    int32_t Height() const { return bottom > top ? bottom - top : 0; }
    bool IsEmpty() const { return !(top < bottom && left < right); }
    bool operator==(const PixelRect&) const = default;
    VRect ToVRect() const { return VRect{top, left, bottom, right}; }
    static PixelRect FromVRect(const VRect& r) { return PixelRect{r.top, r.left, r.bottom, r.right}; }
};

// A display colour as the document files keep it: a colour-space number of the
// file format (0 RGB, 1 HSB, 2 CMYK, 7 Lab, 8 grey) and four 16-bit components in
// that space's own ranges (RGB 0..65535; CMYK 0..65535 with 65535 = no ink).
struct DocColor
{
    int16_t space = 0;
    std::array<uint16_t, 4> components{};
    bool operator==(const DocColor&) const = default;
};

// A ruler guide: position in pixels (fractions allowed), vertical or horizontal line.
struct Guide
{
    double position = 0.0;
    bool horizontal = false;
    bool operator==(const Guide&) const = default;
};

// Print options of a document: print resolution (pixels per inch), page placement
// and scale in percent, and the printer's own settings as opaque bytes.
struct PrintOptions
{
    double resolution = 0.0;
    bool centered = true;
    double positionX = 0.0;
    double positionY = 0.0;
    double scale = 100.0;
    std::vector<uint8_t> printerSettings;
    bool operator==(const PrintOptions&) const = default;
};

// A point of the document in pixels.
struct PixelPoint
{
    double v = 0.0;
    double h = 0.0;
    bool operator==(const PixelPoint&) const = default;
};

// One anchor of a path: the anchor itself and its two control points.
struct PathKnot
{
    PixelPoint preceding;
    PixelPoint anchor;
    PixelPoint leaving;
    bool linked = true;
    bool operator==(const PathKnot&) const = default;
};

struct Subpath
{
    bool closed = true;
    std::vector<PathKnot> knots;
    bool operator==(const Subpath&) const = default;
};

// A block of additional layer information the model does not interpret, kept as read.
struct LayerInfoBlock
{
    std::array<char, 4> signature{'8', 'B', 'I', 'M'};
    std::array<char, 4> key{};
    std::vector<uint8_t> data;
    bool operator==(const LayerInfoBlock&) const = default;
};

// Channel data of a layer whose channel id the model does not interpret, kept as read
// (compression code and bytes).
struct RawLayerChannel
{
    int16_t id = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const RawLayerChannel&) const = default;
};

std::string FourCCText(uint32_t code);

} // namespace tvrk::host
