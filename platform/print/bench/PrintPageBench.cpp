// An A3 page at 300 ppi (3508 x 4961 RGB) printed to PNG beside libvips's pngsave of
// the same buffer at the same zlib level and row filters, and printed to PDF alone.
#include "platform/base/PrivateTemp.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/print/PrintPage.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <filesystem>
#include <vector>

namespace {

using namespace tvrk::print;

// Both sizes are int32_t, so buffer sizes are worked out from a size_t operand to keep the
// products out of 32-bit arithmetic.
constexpr int32_t kWidth = 3508, kHeight = 4961;

// A printed motif: gradients under a coarse pattern, neither flat nor noise.
const std::vector<uint8_t>& Pixels()
{
    // Built once, on the first call, and shared by both benchmarks. They call it before their
    // timed part, so making the pattern is not measured.
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(size_t(kWidth) * kHeight * 3);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                uint8_t* q = &p[(size_t(y) * kWidth + size_t(x)) * 3];
                // Tiles of 97 x 131 pixels, lit where the two tile indices add up to a multiple of
                // 3: x = 0 and x = 291 are lit in the top row, x = 97 is not.
                const bool on = ((x / 97) + (y / 131)) % 3 == 0;
                q[0] = uint8_t(on ? 200 : x * 255 / kWidth);
                q[1] = uint8_t(on ? 40 : y * 255 / kHeight);
                q[2] = uint8_t((x ^ y) >> 4);
            }
        return p;
    }();
    return pixels;
}

// Owns its directory and removes it with its contents at the end of the scope. A copy would remove
// the same tree twice.
struct Folder
{
    Folder() : path(tvrk::base::PrivateTemp::MakeUniqueFolder("print-bench-")) {}
    ~Folder() { tvrk::base::PrivateTemp::RemoveTree(path); }
    // Empties the folder but keeps it, so that the next print finds number 001 free again instead
    // of trying past the pages of earlier rounds.
    void Clear() const
    {
        for (const auto& e : std::filesystem::directory_iterator(path))
            std::filesystem::remove(e.path());
    }
    std::string path;
};

void PngPage(benchmark::State& state)
{
    if (VIPS_INIT("tvrk_print_bench") != 0) {
        state.SkipWithError("libvips did not start");
        return;
    }
    const Folder folder;
    const PageImage page{kWidth, kHeight, size_t(kWidth) * 3, Pixels().data()};
    // libvips reads the caller's buffer in place here, so the pixels must outlive the image; the
    // static vector does.
    VipsImage* image = vips_image_new_from_memory(page.pixels, size_t(kWidth) * kHeight * 3, kWidth, kHeight,
                                                  3, VIPS_FORMAT_UCHAR);
    const std::string anchorPath = folder.path + "/vips.png";
    bool ok = true;
    tvrk::bench::SideBySide(
        state,
        [&] {
            PrintPage::Write(page, {300.0, 100.0}, folder.path, "a3", PageFormat::Png);
        },
        [&] {
            // After one failed save the short circuit skips the rest, and the error is reported
            // once the runs are over.
            ok = ok && vips_pngsave(image, anchorPath.c_str(), "compression", PrintPage::kPngCompression,
                                    "filter", VIPS_FOREIGN_PNG_FILTER_ALL, nullptr) == 0;
        },
        [&] { folder.Clear(); });
    g_object_unref(image);
    if (!ok)
        state.SkipWithError(vips_error_buffer());
}
BENCHMARK(PngPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void PdfPage(benchmark::State& state)
{
    const Folder folder;
    const PageImage page{kWidth, kHeight, size_t(kWidth) * 3, Pixels().data()};
    for (auto _ : state) {
        PrintPage::Write(page, {300.0, 100.0}, folder.path, "a3", PageFormat::Pdf);
        // Deleting the page is kept out of the measured time.
        state.PauseTiming();
        folder.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(PdfPage)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
