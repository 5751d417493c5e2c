#pragma once
// Texts the instrument drivers hand to callers, and readings turned into bytes.

#include <cstdint>
#include <string>
#include <string_view>

namespace tvrk::instruments {

// Longest text of a length-prefixed string.
constexpr size_t kMaxPascalText = 255;

// text into out as a length byte and at most 255 bytes, cut where no UTF-8 sequence is
// split. A null out is ignored.
void ToPascal(std::string_view text, unsigned char* out);

// At most limit bytes of text, cut where no UTF-8 sequence is split.
std::string CutUtf8(std::string_view text, size_t limit);

// value x 255 rounded half away from zero, held to 0..255 (NaN gives 0).
uint8_t ToByte(float value);

} // namespace tvrk::instruments
