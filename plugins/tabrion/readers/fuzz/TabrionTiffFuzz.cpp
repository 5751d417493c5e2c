// Any bytes through the TIFF reader (libtiff beneath): header, properties, every row.
#include "plugins/tabrion/readers/CRWTiffFile.h"
#include "plugins/tabrion/readers/fuzz/ReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tvrk::tabrion::fuzz::ReadAll<tvrk::tabrion::CRWTiffFile>(data, size);
    return 0;
}
