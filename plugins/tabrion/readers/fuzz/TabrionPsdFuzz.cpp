// Any bytes through the PSD reader: header, properties, every row of every channel.
#include "plugins/tabrion/readers/CRWPSDFile.h"
#include "plugins/tabrion/readers/fuzz/ReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tvrk::tabrion::fuzz::ReadAll<tvrk::tabrion::CRWPSDFile>(data, size);
    return 0;
}
