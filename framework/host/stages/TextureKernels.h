#pragma once
// The per-pixel texture kernels and density functions that the coloration stage
// installs in the channel filter of an item mixed with a texture. A kernel samples the
// slot's texture (its kernel context) at the pixel's view position through the slot's
// repeat and mixes it into the destination pixel:
//
//   d  = ((255 - density) x opacity + 255) >> 8        strength (opacity: low byte)
//   e  = d, or max(d, sample[extra]) with an extra channel   erase weight
//   ceil256(x) = (x + 255) >> 8;  kf = 255 - ceil256(d x (255 - f))
//   CMYK: m1 = 255 - ceil256(v x (255 - e));  v' = 255 - ceil256(kf x m1)
//   RGB:  m1 = 255 - ceil256((255 - v) x (255 - e));  v' = ceil256(kf x m1)
//   Lab:  L as RGB with kf of the first plane; a and b:
//         m1 = 128 + ceil256((v - 128) x (255 - e))
//         v' = m1 + (((256 - 2|m1 - 128|) x ceil256((f - 128) x d)) >> 8)  (arithmetic)
//
// At 16 bits d, e and kf are the 8-bit values x 257 (the density stays 8-bit), with
// 65535, 32896 and 0x10000 for 255, 128 and 256 and ceilings over 65536.
//
// Nothing happens at density 255, outside the repeat mode's region, or where d and e
// are both 0 (nothing to mix). The CMYK and RGB kernels then keep the accumulator as the
// mixer's own colouring does, with the texture's colour for the item's: production (1)
// keeps per plane the minimum of the running value and kf, and the darkest lightness;
// production with pigment (2) blends the colour (CMYK 255 - f, RGB f) with weight from
// b = 1 - d / 255. The CMYK kernels mark the accumulator as touched; the Lab kernels
// leave it alone.
//
// Density functions stand in for the channel filter's ink step: the channel's level is
// the current density p (8-bit; at 16 bits its high byte) and the channel filter's full
// value a (its high byte at 16 bits) scales it: the replace form (the extra item, which
// has no document channel) sets p = 255 - a, the scale form leaves 255 and otherwise sets
// p = 255 - (((255 - p) x a + 255) >> 8).
//
// Nothing is allocated, nothing virtual is called and nothing is divided per pixel of a
// run; the slot is only read.

#include "framework/colorfilters/MixState.h"

#include <cstdint>

struct TextureSlot;

// The accumulator's spare word the CMYK kernels set to 1.
inline constexpr int kTouchedWord = 0;

// The kernel for a channel filter's table space (RGB 1, Lab 3, CMYK 4) and depth (8 or
// 16); null for any other.
MixKernelOp SelectTextureKernel(int32_t space, int32_t depth);
// The same kernel a run of a row at a time (the mixer's row form): the texture's pixels
// of the run are found in one walk along the repeat, without a division per pixel.
MixRowKernelOp SelectTextureRowKernel(int32_t space, int32_t depth);
// The replace or scale form for depth 8 or 16; null for any other depth.
MixInkOp SelectDensityFunction(bool replace, int32_t depth);
// The planes a kernel of that space reads (4 for CMYK, 3 otherwise).
int32_t TextureKernelPlanes(int32_t space);
