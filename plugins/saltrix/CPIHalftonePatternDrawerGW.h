#pragma once
// The shape of one trap: a round or square spot, black inside, whose edge
// fades to white over a band that narrows as the hardness rises. The trapping
// stage renders one spot per trap into this painter's image and copies the
// image's words into the kernel's shape mask (white = outside the shape).
//
// Render's parameters point at two int32_t: the shape (1 round, 2 square, any
// other value draws no spot) and the level (0 to 255, 255 full hardness;
// values outside are clamped). The spot fills the rendered rectangle.
//
// Round spots are cairo paths of the ellipse inscribed in the rectangle
// enlarged by one pixel at the right and at the bottom, filled without
// anti-aliasing; a rectangle exactly 2 pixels wide or high is filled whole.

#include "framework/layout/CPIDrawerGW.h"

#include <cstdint>

inline constexpr int32_t kHalftoneRound = 1;
inline constexpr int32_t kHalftoneSquare = 2;

struct HalftonePatternParams
{
    int32_t shape;
    int32_t level;
};
static_assert(sizeof(HalftonePatternParams) == 8);

class CPIHalftonePatternDrawerGW : public CPIDrawerGW
{
protected:
    int16_t DrawContent(const VRect& rect, NDrawer* drawer, const void* params) override;
};
