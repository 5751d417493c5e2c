#include "plugins/storkcommon/PubRows.h"

#include <gtest/gtest.h>

#include <vector>

namespace tvrk::stork {
namespace {

// Each format: the bytes of a 3-pixel row written by hand (the last pixel first), read
// back to the planes and written again.
TEST(PubRows, EachFormatMirrorsItsRow)
{
    struct Case
    {
        const char* name;
        PubFormat format;
        std::vector<std::vector<uint8_t>> planes;
        std::vector<uint8_t> file;
        std::vector<std::vector<uint8_t>> back; // the planes read from the file
    };
    const Case cases[] = {
        {"GRT", PubFormat::GRT, {{1, 2, 3}}, {3, 2, 1}, {{1, 2, 3}}},
        {"C08", PubFormat::C08, {{250, 0, 7}}, {7, 0, 250}, {{250, 0, 7}}},
        {"C24",
         PubFormat::C24,
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
         {3, 6, 9, 0, 2, 5, 8, 0, 1, 4, 7, 0},
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
        // Five bits each, red lowest: the low three bits of every sample are lost.
        {"C15",
         PubFormat::C15,
         {{0xFF, 0x08, 0x07}, {0x00, 0x10, 0xF8}, {0x80, 0x18, 0x00}},
         {0xE0, 0x03, 0x41, 0x0C, 0x1F, 0x40},
         {{0xF8, 0x08, 0x00}, {0x00, 0x10, 0xF8}, {0x80, 0x18, 0x00}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(PubFileRowBytes(c.format, 3), int64_t(c.file.size()));
        std::vector<std::vector<uint8_t>> planes = c.planes;
        planes.resize(3, std::vector<uint8_t>(3));
        const uint8_t* in[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
        std::vector<uint8_t> file(c.file.size(), 0xEE);
        EncodePubRow(c.format, 3, in, file.data());
        EXPECT_EQ(file, c.file);
        std::vector<std::vector<uint8_t>> out(3, std::vector<uint8_t>(3));
        uint8_t* o[3] = {out[0].data(), out[1].data(), out[2].data()};
        DecodePubRow(c.format, 3, c.file.data(), o);
        out.resize(c.back.size());
        EXPECT_EQ(out, c.back);
    }
}

TEST(PubRows, SepRowsMirrorBitsOfOddLengths)
{
    // 10 pixels: 1100000001 mirrored is itself; 1000000000 becomes 0000000001.
    EXPECT_EQ(PubFileRowBytes(PubFormat::SEP, 10), 2);
    const uint8_t one[2] = {0x80, 0x00};
    uint8_t file[2] = {};
    const uint8_t* in[3] = {one, nullptr, nullptr};
    EncodePubRow(PubFormat::SEP, 10, in, file);
    EXPECT_EQ(file[0], 0x00);
    EXPECT_EQ(file[1] & 0xC0, 0x40);
    uint8_t back[2] = {};
    uint8_t* out[3] = {back, nullptr, nullptr};
    DecodePubRow(PubFormat::SEP, 10, file, out);
    EXPECT_EQ(back[0], 0x80);
    EXPECT_EQ(back[1] & 0xC0, 0x00);
    EXPECT_EQ(PubFileRowBytes(PubFormat::C24, 32767), 131068) << "no 32-bit overflow of sizes";
}

} // namespace
} // namespace tvrk::stork
