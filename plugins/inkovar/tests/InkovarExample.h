#pragma once
// The ink coverage example: an 8-bit CMYK document of 96 x 64 pixels at 150 ppi without
// layers but its background, and a spot channel "Gold". Cyan is full ink on its left
// half, magenta 128 everywhere, yellow without ink, black a ramp from full ink on the
// left to none on the right, "Gold" a full-ink square of 32 x 32 in the middle.

#include "platform/host/Host.h"

#include <cstdint>
#include <string>

namespace inkovar::test {

inline constexpr int32_t kExampleWidth = 96;
inline constexpr int32_t kExampleHeight = 64;

// The example's sample of channel (0 cyan .. 4 "Gold") at (x, y).
uint8_t ExampleSample(int32_t channel, int32_t x, int32_t y);
// Adds the example to the host as a document titled title; its id.
int32_t MakeExampleDocument(tvrk::host::Host& host, const std::string& title, int16_t mode, int32_t depth);

} // namespace inkovar::test
