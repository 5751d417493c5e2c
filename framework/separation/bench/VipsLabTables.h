#pragma once
// libvips' comparable work for a separation's items on the same pixels, what the
// separation benchmarks set beside their runs: interleaved 8-bit RGB to Lab, to 8 bits,
// then one look-up table per item over the 8-bit Lab image, the items joined and every
// result pixel computed into memory.
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstddef>
#include <cstdint>
#include <vector>

inline bool VipsLabTables(const uint8_t* rgb, size_t bytes, int32_t side, int32_t items)
{
    VipsImage* image = vips_image_new_from_memory(rgb, bytes, side, side, 3, VIPS_FORMAT_UCHAR);
    if (!image)
        return false;
    image->Type = VIPS_INTERPRETATION_sRGB;
    VipsImage *lab = nullptr, *lab8 = nullptr, *joined = nullptr;
    std::vector<VipsImage*> inks(static_cast<size_t>(items), nullptr);
    std::vector<VipsImage*> tables(static_cast<size_t>(items), nullptr);
    bool ok = vips_colourspace(image, &lab, VIPS_INTERPRETATION_LAB, nullptr) == 0 &&
              vips_cast(lab, &lab8, VIPS_FORMAT_UCHAR, nullptr) == 0;
    for (size_t i = 0; ok && i < inks.size(); ++i) {
        uint8_t table[256];
        for (int32_t v = 0; v < 256; ++v)
            table[v] = static_cast<uint8_t>((v * int32_t(i + 3)) % 256);
        tables[i] = vips_image_new_from_memory_copy(table, sizeof table, 256, 1, 1, VIPS_FORMAT_UCHAR);
        ok = tables[i] && vips_maplut(lab8, &inks[i], tables[i], nullptr) == 0;
    }
    if (ok)
        ok = vips_bandjoin(inks.data(), &joined, items, nullptr) == 0;
    if (ok) {
        size_t length = 0;
        void* out = vips_image_write_to_memory(joined, &length);
        ok = out != nullptr;
        benchmark::DoNotOptimize(out);
        g_free(out);
    }
    for (VipsImage* made : {image, lab, lab8, joined})
        if (made)
            g_object_unref(made);
    for (size_t i = 0; i < inks.size(); ++i) {
        if (inks[i])
            g_object_unref(inks[i]);
        if (tables[i])
            g_object_unref(tables[i]);
    }
    return ok;
}
