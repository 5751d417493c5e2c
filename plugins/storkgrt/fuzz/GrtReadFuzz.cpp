// Any bytes as a GRT file: reading must end in a document or a FileFormatError, never in
// a read past the file; a document that was read must save and read back again.
#include "platform/base/FileFormatError.h"
#include "plugins/storkgrt/GrtFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tvrk::stork;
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
