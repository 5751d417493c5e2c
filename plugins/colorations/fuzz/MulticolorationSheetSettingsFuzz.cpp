// A document's 'mccf' record comes from documents made elsewhere: any bytes must decode
// or be refused, the clamped record must give a cell size without dividing by zero or
// running away, and what it writes back must read back as the same record.
#include "libs/geometric/LengthUnits.h"
#include "plugins/colorations/dialogs/MulticolorationSheetSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MulticolorationSheetSettings settings;
    settings.documentInfo = {1200, 800, 300};
    settings.selectionArea.width = 100;
    settings.selectionArea.height = 50;
    settings.selectionArea.widthUnits = settings.selectionArea.heightUnits = kLengthMillimetres;
    if (DecodeSheetSettings(data, size, settings) != 0)
        return 0;
    ClampSheetSettings(settings);
    if (settings.samplesH < 1 || settings.samplesH > kSheetMaxCellsAcross || settings.samplesV < 1 ||
        settings.samplesV > kSheetMaxCellsDown)
        std::abort();
    for (int32_t unit = kLengthPixels; unit <= kLengthMetres; ++unit) {
        double w = 0;
        double h = 0;
        settings.GetCellSize(unit, w, h);
        (void)settings.GetSampleArea(settings.sampleSizeMode, unit);
    }
    settings.DetectSampleSizeMode();
    std::array<uint8_t, kSheetSettingsBytes> first{};
    EncodeSheetSettings(settings, first.data());
    MulticolorationSheetSettings again;
    if (DecodeSheetSettings(first.data(), first.size(), again) != 0)
        std::abort();
    std::array<uint8_t, kSheetSettingsBytes> second{};
    EncodeSheetSettings(again, second.data());
    if (std::memcmp(first.data(), second.data(), first.size()) != 0)
        std::abort();
    return 0;
}
