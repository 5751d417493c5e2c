#pragma once
// The arithmetic of a repeat preview: the scale factor of a requested preview size, the
// rounding of scaled values, the document and repeat records scaled to the preview, the
// port mode a document is read in, the colour bands of a read image and the
// transparency checkerboard.

#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "platform/psapi/PSTypes.h"

#include <array>
#include <cstdint>

// x · u rounded with its own rule: below 0 ceil(v - 0.499999), else floor(v + 0.499999),
// so an exact half goes towards zero (150.5 gives 150).
int32_t ScalePreviewValue(int32_t x, double u);
// With a requested size: min(width / final width, height / final height), held to
// 0.0015 .. 1; without one 1.
double PreviewScaleFactor(bool sizeGiven, double width, double height, const VRapport& repeat);

struct PreviewRecords
{
    VRect document{};  // (0, 0, height, width)
    VRect scaled{};    // the document at the factor
    VRapport repeat{}; // the repeat at the factor, its tile the scaled document
    Repeat display{};  // the display record, its two distances scaled
};
// 0, or -50 for an empty document, scaled document or scaled final area. A fractional
// drop (a denominator) keeps its numerator.
int32_t ScalePreviewRecords(double width, double height, double u, const VRapport& repeat,
                            const Repeat& display, PreviewRecords& out);
// The host's port mode of a document mode code (3 RGB, 9 Lab, 7 multichannel, 5 HSL, 6
// HSB, 1 grey, 4 CMYK); 0 for the codes refused ('Indl', 'Btmp' and any other).
int32_t PreviewPortMode(FourCharCode mode);
// The colour bands of an image by its vips interpretation (1, 3 or 4; 0 for others).
int32_t PreviewColorBands(int32_t interpretation);
// 16 x 16 RGB bytes: grey (204) squares of 8 at the top left and bottom right, white
// (255) at the others.
std::array<uint8_t, 768> PreviewCheckerboardTile();
