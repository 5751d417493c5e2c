#pragma once
// The coloration mixer by rows: the same operations as the per-pixel mixer
// (ColorationMixKernels.h), in the same order for every pixel, with each operation's
// choice made once a call instead of once a pixel. A run of pixels keeps its working
// values in arrays of its own (one array a sample), so that every step of a channel
// filter goes over the whole run as one plain loop. It covers the operations a
// prepared coloration uses at 8 and 16 bits in RGB, CMYK and Lab; a call that needs
// another (a host's own function, a row form, ink channels, floating point, pigment
// accumulation, a background item) is left to the per-pixel mixer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/colorfilters/NImageDesc.h"
#include "platform/base/CpuPaths.h"

namespace colorationmix {

class CompactColorTable;

// One participating channel filter as the mixer gathered it.
struct RowChannel
{
    int32_t sourceOffset = 0; // bytes into the source pixel
    uint32_t fullValue = 255;
    double opacity = 1.0;
    const int32_t* lut = nullptr;
    int32_t readCode = 0;
    int32_t inkCode = 0;
    int32_t methodCode = 0;
    const void* table = nullptr;
    // Bytes of the table (0: not known, so its last level is never read).
    size_t tableBytes = 0;
    // The table's compact form, when it has one (16-bit tables of every level); the
    // wider way reads it in place of the table.
    const CompactColorTable* compact = nullptr;
    int32_t lightness = 0;
};

struct RowSettings
{
    int32_t baseCode = 0;
    int32_t finishCode = 0;
    int32_t productionMode = 0;
    bool productionDarken = false;
    uint32_t maxInk = 0;
    uint32_t supportDensity = 0;
    uint32_t darkPredominance = 0;
    // The 16-bit source's samples on the host's scale (0..32768): the rows bring each
    // level read to the full scale; only calls whose base reads no source samples.
    bool sourceOnHostScale = false;
};

// The finishes that work in a format of their own (8 or 16 bits, three or four
// channels); the register and byte rows leave them to the run arrays.
inline bool FinishHasItsOwnFormat(int32_t code)
{
    switch (code) {
    case 2:
    case 3:
    case 6:
    case 7:
    case 11:
    case 12:
    case 17:
    case 18:
        return true;
    default:
        return false;
    }
}

// True when the call was mixed by rows; false, with nothing written, when some
// operation has no row form here (the per-pixel mixer then does it).
using RowsFn = bool (*)(const RowSettings& settings, const RowChannel* channels, size_t count,
                        const NImageDesc& source, const NImageDesc& destination);
// The paths this process runs the rows by: scalar C++, AVX2 and, for the 8-bit RGB calls
// the byte rows cover (ColorationMixBytes.h), byte permutations over 512-bit vectors
// (AVX2 for the rest of the calls). Every path gives the same bytes.
using RowPath = tvrk::base::CpuPathOf<RowsFn>;
std::vector<RowPath> RowPaths();
// By the fastest of them.
bool MixRows(const RowSettings& settings, const RowChannel* channels, size_t count, const NImageDesc& source,
             const NImageDesc& destination);
// By the given path; false, with nothing written, when this process does not run it.
bool MixRowsBy(tvrk::base::CpuPath path, const RowSettings& settings, const RowChannel* channels,
               size_t count, const NImageDesc& source, const NImageDesc& destination);

} // namespace colorationmix
