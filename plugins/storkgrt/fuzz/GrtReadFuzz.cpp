// Any bytes as a GRT file, through the format module's read selectors (the data fork a
// memory file) and through the codec: reading must end in a document or a refusal,
// never in a read past the file; a document the codec read must save and read back.
#include "platform/base/FileFormatError.h"
#include "plugins/storkgrt/GrtFile.h"
#include "plugins/storkgrt/fuzz/ModuleReadFuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tvrk::stork;
    tvrk::fuzz::ReadThroughModule(GRT_MODULE, data, size);
    GrtDocument doc;
    try {
        doc = ReadGrt(data, size);
    } catch (const tvrk::base::FileFormatError&) {
        return 0;
    }
    GrtSaveRecords records;
    PrepareGrtSave(doc, records);
    GrtOffsetNoise noise;
    const std::vector<uint8_t> saved = WriteGrt(doc, records, noise);
    const GrtDocument again = ReadGrt(saved.data(), saved.size());
    if (again.pixels != doc.pixels)
        std::abort();
    return 0;
}
