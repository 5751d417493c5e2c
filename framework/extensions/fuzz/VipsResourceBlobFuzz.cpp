// Any bytes as the resource block ("photoshop-data", tag 34377) of a TIFF: the file is
// written with libtiff, opened through jovVips, its block handed out and read into a
// resource controller, which then counts, reads, removes and adds records; the block left
// behind must read strictly.
#include "framework/extensions/fuzz/ControllerExercise.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/vips/JovVImage.h"
#include "platform/vips/jovVips.h"
#include "platform/vips/tests/VipsTestSupport.h"

#include <tiffio.h>

#include <cstdint>
#include <string>

namespace {

// A 1 x 1 grey TIFF carrying the bytes as its resource block: false when it cannot be
// written (libtiff refuses an empty tag).
bool WriteTiff(const std::string& path, const uint8_t* data, size_t size)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOSHOP, uint32_t(size), data);
    unsigned char pixel = 0;
    const bool written = TIFFWriteScanline(tif, &pixel, 0, 0) == 1;
    TIFFClose(tif);
    return written;
}

void Silence(const char*, const char*, va_list) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        TIFFSetWarningHandler(Silence);
        TIFFSetErrorHandler(Silence);
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    // The scratch file's path, then the TIFF written over it.
    const std::string path = tvrk::test::WriteScratchImage(data, 0);
    if (path.empty() || !WriteTiff(path, data, size))
        return 0;
    try {
        JovVImage image(path.c_str(), "r");
        JovRsrcCtrl* handle = jov_RsrcCtrl_Init(image.image());
        size_t length = 0;
        const void* block = nullptr;
        if (handle != nullptr && jov_RsrcCtrl_GetRsrcData(handle, &length, &block) == 0 && block != nullptr) {
            if (length != size)
                std::abort();
            CNewDataController memory;
            CPSRsrcController controller(&memory);
            controller.SetData(block, static_cast<int32_t>(length));
            tvrk::fuzz::ExerciseController(controller);
        }
        jov_RsrcCtrl_Dispose(handle);
    } catch (const JovVipsError&) {
    }
    return 0;
}
