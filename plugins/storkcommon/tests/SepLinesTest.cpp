/*
 * Checks the run-length code of SEP lines and the pixel reversal that goes with it. Fixed examples
 * pin the exact bytes; random lines then pass through reversal, coding, decoding and a second
 * reversal, and must come back unchanged. Small helpers size the buffers and fill them beforehand
 * with a pattern, so a byte left unwritten shows up in the comparison.
 */
#include "plugins/storkcommon/SepLines.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tvrk::stork {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Reversed(const Bytes& in, int32_t pixels)
{
    Bytes out(in.size(), 0xAA);
    ReverseLinePixels(in.data(), out.data(), pixels);
    return out;
}

Bytes Encoded(const Bytes& raw, int64_t* set = nullptr)
{
    // The worst line changes at each bit and needs one code byte a bit, hence eight times the raw
    // size, with one byte to spare. The returned length then cuts the buffer down to the code.
    Bytes out(raw.size() * 8 + 1, 0xEE);
    out.resize(size_t(EncodeSepLine(raw.data(), int32_t(raw.size()), out.data(), set)));
    return out;
}

Bytes Decoded(const Bytes& code, size_t rawBytes)
{
    Bytes out(rawBytes, 0x55);
    DecodeSepLine(code.data(), int32_t(code.size()), out.data(), int32_t(rawBytes));
    return out;
}

TEST(SepLines, StoredLinesOfTheExamples)
{
    struct Case
    {
        const char* name;
        int32_t pixels;
        Bytes document; // the column top to bottom, padding 0
        Bytes stored;   // reversed
        Bytes code;
    };
    // A code byte holds the run length in its low seven bits and the pixel value in its top bit.
    // Stored 0x03 0x40 is six clear, two set, one clear, one set and six clear bits, thus 06 82 01
    // 81 06: the padding is coded too. 304 set pixels split into 127 + 127 + 50.
    const Case cases[] = {
        {"rows 0, 2 and 3 of ten", 10, {0xB0, 0x00}, {0x03, 0x40}, {0x06, 0x82, 0x01, 0x81, 0x06}},
        {"304 set pixels", 304, Bytes(38, 0xFF), Bytes(38, 0xFF), {0xFF, 0xFF, 0xB2}},
        {"blank line of 9", 9, {0x00, 0x00}, {0x00, 0x00}, {0x10}},
        {"one pixel set", 1, {0x80}, {0x80}, {0x81, 0x07}},
        {"a byte of eight, last row set", 8, {0x01}, {0x80}, {0x81, 0x07}},
        {"alternating",
         16,
         {0xAA, 0xAA},
         {0x55, 0x55},
         {0x01, 0x81, 0x01, 0x81, 0x01, 0x81, 0x01, 0x81, 0x01, 0x81, 0x01, 0x81, 0x01, 0x81, 0x01, 0x81}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Reversed(c.document, c.pixels), c.stored);
        EXPECT_EQ(Reversed(c.stored, c.pixels), c.document) << "reversing twice gives the line back";
        int64_t set = 0;
        EXPECT_EQ(Encoded(c.stored, &set), c.code);
        int64_t expected = 0;
        for (uint8_t b : c.stored)
            expected += __builtin_popcount(b);
        EXPECT_EQ(set, expected);
        EXPECT_EQ(Decoded(c.code, c.stored.size()), c.stored);
    }
}

TEST(SepLines, PaddingBitsOfTheInputAreNotRead)
{
    // Ten pixels with garbage in the six padding bits: the reversed line is the same.
    EXPECT_EQ(Reversed({0xB0, 0x3F}, 10), (Bytes{0x03, 0x40}));
}

TEST(SepLines, DecodingStopsAtTheEndOfTheLine)
{
    // Runs beyond R x 8 bits, and a run that crosses the end, write nothing past it.
    Bytes out(3, 0x00);
    out.resize(1);
    // Five set bits, then runs of 127, the first of which needs only three bits to fill the line.
    const Bytes code{0x85, 0xFF, 0xFF, 0xFF};
    DecodeSepLine(code.data(), int32_t(code.size()), out.data(), 1);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(Decoded({}, 2), (Bytes{0, 0})) << "no code bytes: a blank line";
    EXPECT_EQ(Decoded({0x00, 0x00, 0x88}, 1), (Bytes{0xFF})) << "empty runs advance nothing";
}

TEST(SepLines, AnyLineCodesAndDecodesBack)
{
    std::mt19937 random(7);
    // Lengths on both sides of a byte boundary and of 127, the longest single run.
    for (int32_t pixels : {1, 7, 8, 9, 127, 128, 129, 1000, 1001}) {
        for (int density : {0, 1, 50, 99, 100}) {
            const size_t bytes = size_t(SepLineBytes(pixels));
            Bytes line(bytes, 0);
            for (int32_t k = 0; k < pixels; ++k)
                if (int(random() % 100) < density)
                    line[size_t(k) >> 3] = uint8_t(line[size_t(k) >> 3] | (0x80 >> (k & 7)));
            const Bytes stored = Reversed(line, pixels);
            const Bytes code = Encoded(stored);
            ASSERT_LE(code.size(), bytes * 8) << pixels;
            EXPECT_EQ(Reversed(Decoded(code, bytes), pixels), line) << pixels << " at " << density << " %";
        }
    }
}

} // namespace
} // namespace tvrk::stork
