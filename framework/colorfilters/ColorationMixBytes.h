#pragma once
// The coloration mixer's 8-bit RGB rows by byte look-ups: 64 pixels of a run are one
// vector of bytes a sample, their levels are taken out of the interleaved source by byte
// permutations, each channel filter's colours are read by 64 at once from its table (one
// 256-byte table a sample held in four vectors) and the ink limit and the methods work on
// 16-bit lanes. It covers the calls the mixer by rows makes most at 8 bits: RGB by
// methods (Multiply, Add, Corrosion and idle items), a constant or copied base, no
// production finish, plain levels or a curve read as bytes, the ink limit; it needs
// processors with byte permutations over 512-bit vectors and gives the bytes of the
// other ways.
#include <cstddef>
#include <cstdint>

#include "framework/colorfilters/ColorationMixRows.h"
#include "framework/colorfilters/NImageDesc.h"

namespace colorationmix {

// What a channel filter does to its pixels' colours.
enum class ByteMethod { None, Multiply, Add, Corrosion };

struct ByteRowChannel
{
    const RowChannel* channel = nullptr;
    ByteMethod method = ByteMethod::None;
};

// Whether this process runs the byte rows (the processor has what they need and the
// CPU paths let them through).
bool HasByteRows();

// Mixes the call by byte rows; false, with nothing written, when it does not fit them
// (the caller then mixes it another way). The channels' methods come from their method
// codes as the mixer by rows reads them.
bool MixByteRows(const RowSettings& settings, const ByteRowChannel* channels, size_t count,
                 const NImageDesc& source, const NImageDesc& destination);

} // namespace colorationmix
