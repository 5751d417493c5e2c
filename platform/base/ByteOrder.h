#pragma once
// The order of the bytes of a number in a file.

namespace tvrk::base {

enum class ByteOrder {
    Big,   // most significant byte first
    Little // least significant byte first
};

} // namespace tvrk::base
