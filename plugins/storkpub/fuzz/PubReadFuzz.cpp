// Any bytes as a PUB file through the format module's read selectors (the data fork a
// memory file): a document or a refusal, never a read past a buffer or the file.
#include "plugins/storkgrt/fuzz/ModuleReadFuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tvrk::fuzz::ReadThroughModule(PUB_MODULE, data, size);
    return 0;
}
