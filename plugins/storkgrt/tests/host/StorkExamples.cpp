#include "plugins/storkgrt/tests/host/StorkExamples.h"

#include "platform/host/io/DocumentFile.h"
#include "plugins/storkgrt/GrtFile.h"

#include <cmath>
#include <vector>

namespace tvrk::stork::examples {

void WriteGreyMotif(const std::string& path)
{
    constexpr int32_t kWidth = 512;
    constexpr int32_t kHeight = 400;
    host::Document doc(host::Document::kGrayscale, kWidth, kHeight, 8, 254.0);
    std::vector<uint8_t> row(kWidth);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const double dx = x - 256.0, dy = y - 200.0;
            const bool disc = dx * dx + dy * dy < 120.0 * 120.0;
            const uint8_t band = uint8_t(((x / 32 + y / 40) % 2) != 0 ? 200 : 90);
            row[size_t(x)] = disc ? uint8_t(255 - std::lround(std::sqrt(dx * dx + dy * dy))) : band;
        }
        doc.MutableChannels()[0].plane.WriteRow(y, 0, kWidth, row.data());
    }
    doc.Resources().Add(0x52617070, // 'Rapp'
                        GrtRapportBytes(GrtDropToRapport(kWidth, kHeight, kHeight / 2)));
    host::DocumentFile::SaveAsPSD(doc, path);
}

} // namespace tvrk::stork::examples
