/*
 * Writes a TIFF, a text file or a JPEG under a temporary name first and reports the outcome as a
 * bool. The two image writers hand a lambda to Save, which passes it the temporary path; a false
 * from the lambda becomes an exception that makes AtomicFile give up the write, and Save turns
 * that exception back into false. The text writer already holds its content, so it calls
 * AtomicFile directly. libjpeg errors leave EncodeJpeg by longjmp, so objects with destructors
 * stay in its caller.
 */
#include "platform/ripengine/StandinOutput.h"

#include "platform/base/AtomicFile.h"

#include <jpeglib.h>
#include <tiffio.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace standin {

namespace {

// Saves atomically through write, which fills the temporary file it is given and
// says whether that worked; a failure leaves whatever was at path before.
bool Save(const std::string& path, const std::function<bool(const std::string&)>& write)
{
    try {
        tvrk::base::AtomicFile::WriteWith(path, [&](const std::string& temporary) {
            if (!write(temporary))
                throw std::runtime_error("not written");
        });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// manager must stay the first member: libjpeg hands back only a pointer to it, and JpegErrorExit
// casts that pointer to the whole struct to reach jump.
struct JpegFailure
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info)
{
    // libjpeg's default ends the process; go back to the caller instead.
    std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

void JpegSilent(j_common_ptr, int) {}

// Plain C data only between setjmp and longjmp.
bool EncodeJpeg(std::FILE* file, int width, int height, unsigned char* row)
{
    jpeg_compress_struct cinfo;
    JpegFailure failure;
    cinfo.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = JpegErrorExit;
    failure.manager.emit_message = JpegSilent;
    // Set before the first libjpeg call that can fail, since a longjmp needs a live target. Any
    // later error resumes here, frees the compressor and returns false.
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red runs from 0 at the left to 255 at the right: for width 128, x = 127 gives 255 *
            // 127 / 127 = 255. A width of 1 would divide by zero, so the divisor is then 1.
            row[3 * x] = static_cast<unsigned char>(255 * x / (width > 1 ? width - 1 : 1));
            row[3 * x + 1] = static_cast<unsigned char>(255 * y / (height > 1 ? height - 1 : 1));
            row[3 * x + 2] = 128;
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

bool WriteTiffOutput(const std::string& path)
{
    return Save(path, [](const std::string& temporary) {
        constexpr int kSize = 16;
        TIFF* tiff = TIFFOpen(temporary.c_str(), "w");
        if (!tiff)
            return false;
        bool ok =
            TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kSize) && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kSize) &&
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) &&
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK) &&
            TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kSize);
        std::vector<unsigned char> row(kSize);
        for (int y = 0; ok && y < kSize; ++y) {
            // The largest sum, 15 + 15, gives 30 * 255 / 30 = 255, so the gradient fills the byte
            // without overflowing it.
            for (int x = 0; x < kSize; ++x)
                row[x] = static_cast<unsigned char>((x + y) * 255 / (2 * (kSize - 1)));
            ok = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
        }
        // The strip and the directory reach the file only when flushed, and TIFFClose
        // reports no failure: flush first, so that a full disk is noticed.
        ok = ok && TIFFFlush(tiff) == 1;
        TIFFClose(tiff);
        return ok;
    });
}

bool WriteTextOutput(const std::string& path, const std::string& content)
{
    try {
        tvrk::base::AtomicFile::Write(path, std::string_view(content));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool WriteJpegPreview(const std::string& path, int width, int height)
{
    // The upper bound also keeps the gradient arithmetic and the row size small: 255 * 8191 is far
    // below the int limit.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return false;
    return Save(path, [&](const std::string& temporary) {
        std::FILE* file = std::fopen(temporary.c_str(), "wb");
        if (!file)
            return false;
        // Allocated here and not in EncodeJpeg, so that a longjmp there cannot skip the vector's
        // destructor.
        std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
        bool ok = EncodeJpeg(file, width, height, row.data());
        // fclose stands first so that it runs even after a failed encoding; its own result counts
        // because buffered bytes may fail to be written only now.
        ok = std::fclose(file) == 0 && ok;
        return ok;
    });
}

} // namespace standin
