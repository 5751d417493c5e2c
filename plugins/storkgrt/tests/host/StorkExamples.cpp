/*
 * Draws one motif by formula into a host document, row by row, and saves it as a PSD with a 'Rapp'
 * resource. The three public functions only pick the mode and depth for the shared painter, so
 * size, drop and pattern stay the same.
 */
#include "plugins/storkgrt/tests/host/StorkExamples.h"

#include "platform/host/io/DocumentFile.h"
#include "plugins/storkgrt/GrtFile.h"

#include <cmath>
#include <vector>

namespace tvrk::stork::examples {

namespace {

constexpr int32_t kWidth = 512;
constexpr int32_t kHeight = 400;

void WriteMotif(const std::string& path, int16_t mode, int depth)
{
    host::Document doc(mode, kWidth, kHeight, depth, 254.0);
    std::vector<uint8_t> row(kWidth);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const double dx = x - 256.0, dy = y - 200.0;
            const bool disc = dx * dx + dy * dy < 120.0 * 120.0;
            const uint8_t band = uint8_t(((x / 32 + y / 40) % 2) != 0 ? 200 : 90);
            // The disc fades from 255 at its centre to 135 at the rim, over bands of 90 and 200.
            const uint8_t grey = disc ? uint8_t(255 - std::lround(std::sqrt(dx * dx + dy * dy))) : band;
            // Even at depth 1 the row holds one byte a pixel, here 0 or 255.
            row[size_t(x)] = depth == 1 ? (grey < 160 ? 0 : 255) : grey;
        }
        for (size_t c = 0; c < doc.Channels().size(); ++c) {
            std::vector<uint8_t> tinted(row);
            // A 200 becomes 180 in channel 1 and 160 in channel 2.
            for (auto& v : tinted)
                v = uint8_t(v * (4 - c) / 4 + c * 30); // the channels apart, one tint each
            doc.MutableChannels()[c].plane.WriteRow(y, 0, kWidth, c == 0 ? row.data() : tinted.data());
        }
    }
    doc.Resources().Add(0x52617070, // 'Rapp'
                        GrtRapportBytes(GrtDropToRapport(kWidth, kHeight, kHeight / 2)));
    host::DocumentFile::SaveAsPSD(doc, path);
}

} // namespace

void WriteGreyMotif(const std::string& path)
{
    WriteMotif(path, host::Document::kGrayscale, 8);
}

void WriteBitmapMotif(const std::string& path)
{
    WriteMotif(path, host::Document::kBitmap, 1);
}

void WriteRgbMotif(const std::string& path)
{
    WriteMotif(path, host::Document::kRGB, 8);
}

} // namespace tvrk::stork::examples
