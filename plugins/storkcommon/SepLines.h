#pragma once
// The lines of a Stork SEP file: L pixels in R = (L + 7) / 8 bytes, most significant bit
// first, 1 a set pixel; stored with their pixels reversed (the last document row first)
// and the padding bits at the end, raw or run-length coded. A code byte is
// (value << 7) | count, count 1 to 127 pixels of that value; the runs cover all R x 8
// bits, padding included.

#include <cstdint>

namespace tvrk::stork {

constexpr int32_t SepLineBytes(int32_t pixels)
{
    return (pixels + 7) / 8;
}

// out pixel k = in pixel L - 1 - k; the padding bits of out are 0 (those of in are not
// read). in and out are R bytes and do not overlap.
void ReverseLinePixels(const uint8_t* in, uint8_t* out, int32_t pixels);

// Codes the R bytes of in into out, which holds 8 x R bytes (a line of alternating
// pixels takes one byte a pixel); answers the number of code bytes. setBits, when
// given, grows by the number of set bits.
int32_t EncodeSepLine(const uint8_t* in, int32_t rawBytes, uint8_t* out, int64_t* setBits = nullptr);

// Decodes count code bytes into the R bytes of out (cleared first); decoding stops after
// the last bit of the R-th byte, so code bytes beyond it are ignored.
void DecodeSepLine(const uint8_t* code, int32_t count, uint8_t* out, int32_t rawBytes);

} // namespace tvrk::stork
