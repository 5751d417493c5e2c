#pragma once
// The 33-byte name field of the coloration and coloration item blocks: a length byte of
// at most 32, then the name's bytes.

#include "platform/base/ByteReader.h"

#include <cstdint>
#include <string>

constexpr uint64_t kColorationNameField = 33;

// The field, taken from a block. A length byte past the field fails the reader: the name
// would be read from the bytes after the field, or from past the block.
inline const uint8_t* TakeColorationNameField(tvrk::base::ByteReader& in)
{
    const uint64_t offset = in.Offset();
    const uint8_t* field = in.Take(kColorationNameField);
    if (field[0] > kColorationNameField - 1)
        in.FailAt(offset, "name length " + std::to_string(field[0]) + " past its field of " +
                              std::to_string(kColorationNameField - 1) + " bytes");
    return field;
}
