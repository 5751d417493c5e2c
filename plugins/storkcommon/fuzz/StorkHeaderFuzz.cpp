// Any 256 bytes as a Stork header block, as a separation file's head or a document's
// resource hands them over: taking them in, validating and storing them again must stay
// inside the block whatever the numbers say, for both kinds of record.
#include "plugins/storkcommon/StorkHeader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tvrk::stork;
    uint8_t block[CSTK_SEP_Header::kSize] = {};
    std::memcpy(block, data, size < sizeof block ? size : sizeof block);
    uint8_t out[CSTK_SEP_Header::kSize];

    CSTK_SEP_Header header(block);
    header.Validate();
    header.GetBlock(out);
    (void)header.GetRemarks();

    CSTK_SEP_Outputdata output(block);
    GrtRasterBlock raster(block);
    output.SetRaster(&raster);
    output.GetBlock(out);
    // A reset from a hostile geometry must not divide by zero or overflow either.
    output.Reset();
    output.GetBlock(out);
    return 0;
}
