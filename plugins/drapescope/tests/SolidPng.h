#pragma once
// Small PNG files of one colour for the texture tests, written through libvips.

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <cstdint>
#include <string>
#include <vector>

namespace drapescope::test {

// A width x height PNG at path whose every pixel is pixel (its size is the bands).
inline void WriteSolidPng(const std::string& path, int width, int height, const std::vector<uint8_t>& pixel)
{
    const int bands = int(pixel.size());
    std::vector<uint8_t> bytes;
    for (int i = 0; i < width * height; ++i)
        bytes.insert(bytes.end(), pixel.begin(), pixel.end());
    VipsImage* image =
        vips_image_new_from_memory_copy(bytes.data(), bytes.size(), width, height, bands, VIPS_FORMAT_UCHAR);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(vips_pngsave(image, path.c_str(), nullptr), 0);
    g_object_unref(image);
}

} // namespace drapescope::test
