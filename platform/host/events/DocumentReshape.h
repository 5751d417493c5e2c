#pragma once
// The reshaping events' work on a whole document: canvas size, image size, crop, depth
// and mode conversion. Each throws before it changes anything when the document cannot
// take the change.

#include "platform/host/doc/Document.h"

#include <functional>

namespace tvrk::host {

class DocumentReshape
{
public:
    // The canvas becomes width x height with the old image at (dx, dy); new areas are
    // paper (components), unselected and empty (alpha 0, spot no ink).
    static void Canvas(Document& doc, int32_t width, int32_t height, int32_t dx, int32_t dy);
    // Every plane resampled to the new size; the resolution set. amount, when given,
    // hears the work done of the total now and then.
    static void ImageSize(Document& doc, int32_t width, int32_t height, double resolution, bool nearest,
                          const std::function<void(double, double)>& amount = {});
    static void Crop(Document& doc, const PixelRect& rect);
    static void Depth(Document& doc, int depth);
    // Grey, RGB, CMYK and Lab among each other (8 and 16 bits, through the working
    // profiles); any of them to multichannel; bitmap to grey and grey to bitmap; indexed
    // to RGB or grey.
    static void Mode(Document& doc, int16_t mode);
    // Flattens the layers into a background layer.
    static void Flatten(Document& doc);
};

} // namespace tvrk::host
