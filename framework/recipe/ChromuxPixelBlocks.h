#pragma once
// The first steps of the separation pipeline for many colours at once: the
// component reduction, black, normalisation, hue and lightness, the hue masks and
// the channel contacts. They are the bulk of a pixel's work and the same for every
// colour, so a row of colours is worked out several at a time in vector lanes,
// with the same operations in the same order as one colour alone: every way gives
// the values of ChromuxFirstSteps to the last bit. The build targets the plain
// x86-64 instruction set, so the AVX2 way is compiled for its own instructions and
// picked at run time from what the processor reports.

#include "framework/recipe/CChromuxChannelsContactContainer.h"
#include "framework/recipe/CChromuxMasksContainer.h"
#include "platform/base/CpuPaths.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What these steps read of a recipe, gathered once per call.
struct ChromuxPixelPlan
{
    // The active masks within the pixel, in the step's order.
    const CChromuxMasksContainer::PreparedMask* masks = nullptr;
    size_t maskCount = 0;
    // The contacts within the pixel, in the step's order.
    const CChromuxChannelsContactContainer::PreparedContact* contacts = nullptr;
    size_t contactCount = 0;
    int32_t round[3] = {};
    int32_t black = 0;
    int32_t blackMode = 0;
    // Held as the contact step holds it.
    int64_t inkLimitWeight = 0;
    // Values per pixel, 0..16.
    int32_t channels = 0;
};

// One 16-bit RGB colour into its `plan.channels` values: every channel cleared,
// black on the black channel, the masks' values, then the contacts.
void ChromuxFirstSteps(const ChromuxPixelPlan& plan, uint32_t r, uint32_t g, uint32_t b, uint16_t* values);

// The colours in + 3 * pixels[j] into out + pixels[j] * plan.channels, for j below
// count.
using ChromuxBlockFn = void (*)(const ChromuxPixelPlan& plan, const uint16_t* in, const uint32_t* pixels,
                                uint32_t count, uint16_t* out);

// The paths this process runs: one colour at a time (scalar) first, then SSE2 and AVX2
// where they run.
using ChromuxBlockPath = tvrk::base::CpuPathOf<ChromuxBlockFn>;
std::vector<ChromuxBlockPath> ChromuxBlockPaths();
// The fastest of them, picked once.
ChromuxBlockFn ChromuxFastestBlocks();
