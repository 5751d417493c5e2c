#pragma once
// The mixer's per-pixel working record and the forms of the operations that a host
// may install in place of the mixer's own (a stored code of -1 selects the function).
#include <cstddef>
#include <cstdint>

namespace colorationmix {
struct Working;
}

struct MixState
{
    int32_t productionMode = 0;
    int32_t productionDarken = 0;
    int32_t darkestLightness = 0;
    // The sort key of the channel filter being applied: lightness, chroma and hue of
    // its full-ink colour.
    int32_t lightness = 0;
    int32_t chroma = 0;
    int32_t hue = 0;
    int32_t pigmentWeight = 0;
    int32_t pigmentColor[4] = {};
    int32_t reserved[4] = {};
};
static_assert(sizeof(MixState) == 15 * sizeof(int32_t), "fifteen 32-bit values");

// Read: the level holds the source sample and receives the ink level.
using MixReadOp = void (*)(uint32_t* level, const int32_t* curveLut);
// Ink: level, full value, support density, ink limit, coverage and ink sum.
using MixInkOp = void (*)(uint32_t* level, uint32_t fullValue, uint32_t supportDensity, uint32_t maxInk,
                          uint32_t* coverage, uint32_t* inkSum);
// Method: level, coverage before the ink step, destination pixel and its sample step,
// predominant colour, state, opacity, table channels, colour table, background table,
// pixel column and row in document coordinates.
using MixKernelOp = void (*)(uint32_t* level, const uint32_t* coverageBefore, void* pixel, int32_t sampleStep,
                             int32_t* predominantColor, MixState* state, double opacity,
                             int32_t tableChannels, const void* table, const void** backgroundTable,
                             int32_t column, int32_t row);
// Row form of a method, for a run of count pixels of one row from (column, row) in document
// coordinates: pixel i at pixel + i x columnStep, its working record (the level after the
// ink step, the predominant colour, the state) at work[i]. Each pixel sees the same
// operations in the same order as through the per-pixel form.
using MixRowKernelOp = void (*)(colorationmix::Working* work, int32_t count, uint8_t* pixel,
                                std::ptrdiff_t columnStep, int32_t sampleStep, const void* table,
                                int32_t column, int32_t row);
// Base: source pixel and step, destination pixel and step, predominant colour, state,
// working channels, unused.
using MixBaseOp = void (*)(const void* source, int32_t sourceStep, void* pixel, int32_t sampleStep,
                           int32_t* predominantColor, MixState* state, int32_t channels, const void* unused);
// Finish: destination pixel and step, predominant colour, state, working channels,
// the filter's dark predominance.
using MixFinishOp = void (*)(void* pixel, int32_t sampleStep, int32_t* predominantColor, MixState* state,
                             int32_t channels, const int32_t* darkPredominance);
// Background: unused, coverage, destination pixel and step, predominant colour, state,
// table channels, background table.
using MixBackgroundOp = void (*)(const void* unused, const uint32_t* coverage, void* pixel,
                                 int32_t sampleStep, int32_t* predominantColor, MixState* state,
                                 int32_t tableChannels, const void* table);
