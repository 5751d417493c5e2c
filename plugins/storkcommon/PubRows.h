#pragma once
// The rows of a Stork PUB file in its five pixel formats, to and from the planes of one
// document row (a document column when the host turns the image). Every format stores
// its row mirrored: bytes for GRT and C08, 16-bit little-endian words of five bits per
// component for C15 (red lowest), 4-byte pixels (red, green, blue, 0) for C24, and bits
// for SEP with the padding bits of the last byte left where they are.
#include "plugins/storkcommon/PubRecords.h"

#include <cstdint>

namespace tvrk::stork {

// Bytes of one file row of `length` pixels.
int64_t PubFileRowBytes(PubFormat format, int64_t length);

// planes[0..2] hold `length` samples (one plane, packed bits for SEP; three for C15 and
// C24); file holds PubFileRowBytes bytes.
void DecodePubRow(PubFormat format, int32_t length, const uint8_t* file, uint8_t* const planes[3]);
void EncodePubRow(PubFormat format, int32_t length, const uint8_t* const planes[3], uint8_t* file);

} // namespace tvrk::stork
