// Any bytes through the PSD reader: header, properties, every row of every channel.
#include "plugins/tabrion/readers/CRWPSDFile.h"
#include "plugins/tabrion/readers/fuzz/ReaderFuzz.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tvrk::tabrion::fuzz::ReadAll<tvrk::tabrion::CRWPSDFile>(data, size, [](tvrk::tabrion::CRWPSDFile& psd) {
        // The resources a caller may ask for, whatever the block holds.
        tvrk::tabrion::CRWPSDFile::Thumbnail thumbnail;
        psd.GetThumbnail(thumbnail);
        uint8_t repeat[520];
        int32_t size = sizeof repeat;
        psd.GetRepeatDescription(repeat, &size);
        for (int16_t id : {1039, 1007, 1006}) {
            int32_t n = 0;
            if (psd.GetImageResource(id, nullptr, &n) == 0 && n >= 0 && n < (1 << 24)) {
                std::vector<uint8_t> bytes(static_cast<size_t>(n));
                psd.GetImageResource(id, bytes.data(), &n);
            }
        }
    });
    return 0;
}
