#pragma once
// The choice tables of the coloration filter: which per-pixel operations a prepared
// coloration runs, by working depth, mixing space, simulation mode and method, and the
// per-ink operations that move one colour-engine sample into the ink image. The
// operations themselves are the mixer's; here they are numbers.
#include "libs/color/MixMethods.h"

#include <cstdint>

namespace colorationops {

// The method kinds of a channel filter are the colour library's mixing methods.
using namespace colormix;

// Simulation modes of the coloration's "SimulationType".
enum SimulationMode : int32_t {
    kModeMethods = 0,
    kModeProduction = 1,
    kModeProductionPigment = 2,
    kModeAbstract = 3
};

constexpr int32_t kErrSpace = -100;
constexpr int32_t kErrDepth = -103;

// Method code that only hands an extra item's table to the mixer as the background.
constexpr int32_t kMethodCodeBackground = 1;

struct FilterOpCodes
{
    int32_t base = 0;
    int32_t finish = 0;
    int32_t background = 0;
    int16_t workChannels = 0;
};

// The base, finish and background codes and the working channels. 0, -100 for a
// mixing space the depth does not support, -103 for a depth other than 8, 16 or 32.
int32_t SelectFilterOps(int32_t workDepth, int32_t mixSpace, bool copySource, int32_t simulationMode,
                        int32_t extraMethodKind, FilterOpCodes& out);

// The method code of a channel filter with a colour table (kinds 2 to 5). An extra
// item's Pigment or Corrosion takes the background code. 0, -100 or -103.
int32_t SelectMethodCode(int32_t tableDepth, int32_t tableSpace, int32_t methodKind, bool extraItem,
                         int32_t& code);

struct ReadInkCodes
{
    int32_t read8 = 0;
    int32_t read16 = 0;
    int32_t ink8 = 0;
    int32_t ink16 = 0;
};

// Read and ink codes of a channel filter with a colour table (kinds 2 to 5). 0, or
// -103 for a curve with a floating-point table or a depth other than 8, 16 or 32.
int32_t SelectReadInkCodes(bool extraItem, int32_t methodKind, bool hasCurve, int32_t tableDepth,
                           ReadInkCodes& out);

// The codes of a channel filter that mixes nothing (hidden, disabled, Texture).
constexpr ReadInkCodes kIdleReadInkCodes = {0, 2, 1, 6};

// Moves the sample at engine channel index of one engine pixel into one ink sample.
using InkOutputOp = void (*)(const void* enginePixel, void* outSample, int32_t index);

enum class InkOutput { Copy, InvertedCopy, NoInk };

// The operation for an engine sample of engineDepth bits written as an ink sample of
// inkDepth bits (8 → 8, 16 → 16, and 16 → 8 by the high byte); null for other pairs.
InkOutputOp SelectInkOutputOp(InkOutput kind, int32_t engineDepth, int32_t inkDepth);

} // namespace colorationops
