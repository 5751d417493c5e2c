/*
 * Implements the shared image object over vips::VImage: opening or wrapping pixels, reading and
 * changing header fields, saving, and deriving new images. Accessors and operations first call
 * Require, because a default-constructed or freshly opened "w" image holds no pixels. A "w" image
 * therefore goes through Assign before write. Derived images are built inside Wrap, which turns
 * libvips exceptions into JovVipsError. Copies share one underlying image, so a header change made
 * through one shows in the others.
 */
#include "platform/vips/JovVImage.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Joins the caller's text and libvips' pending detail, then empties the error buffer so that the
// next failure does not repeat this one's detail.
std::string VipsMessage(const char* what)
{
    std::string message = what;
    const char* detail = vips_error_buffer();
    if (detail != nullptr && *detail != '\0') {
        message += ": ";
        message += detail;
    }
    vips_error_clear();
    return message;
}

// libvips reads bilevel TIFFs as bytes of 0 and 255 and keeps no note of the one bit
// they had, which callers need to tell a bitmap from a grey image: take it from the file.
void NoteTiffBits(VipsImage* image, const char* path)
{
    const char* loader = nullptr;
    // The type is asked first because a missing field reads as 0 there. Images from loaders other
    // than the two TIFF ones are left without a note.
    if (vips_image_get_typeof(image, "vips-loader") == 0 ||
        vips_image_get_string(image, "vips-loader", &loader) != 0 ||
        (std::strcmp(loader, "tiffload") != 0 && std::strcmp(loader, "tiffload_source") != 0)) {
        vips_error_clear();
        return;
    }
    // Opens the file a second time, for its header only. On failure the image stays usable and
    // Bbits falls back to the band format's size.
    TIFF* tif = TIFFOpen(path, "r");
    if (tif == nullptr)
        return;
    uint16_t bits = 0;
    // The defaulted read also answers for files that omit the tag. A bilevel file stores 1 here,
    // so Bbits gives 1 where the byte format alone would give 8.
    if (TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits) == 1 && bits > 0)
        vips_image_set_int(image, "bits-per-sample", bits);
    TIFFClose(tif);
}

// Handler for the image's "postclose" signal: the block is released only once libvips has closed
// the image and no longer reads from it.
void FreeBlock(VipsImage*, void* block)
{
    std::free(block);
}

} // namespace

JovVipsError::JovVipsError(int16_t status, const std::string& what)
    : std::runtime_error(what), status_(status)
{
}

JovVImage::JovVImage(const char* pathUtf8, const char* mode)
{
    if (pathUtf8 == nullptr || mode == nullptr)
        throw JovVipsError(-1, "image: no path or mode");
    const std::string m = mode;
    if (m == "r") {
        // Random access: the ports read the file tile by tile in any order. Loaded from a
        // source of its own, not by file name: libvips caches loads by name, and a file
        // rewritten since must be read again.
        VipsImage* image = nullptr;
        if (VipsSource* source = vips_source_new_from_file(pathUtf8)) {
            // Finding a loader first tells whether the format can be read from a source at all; if
            // not, image stays null and the load by file name below is tried.
            if (vips_foreign_find_load_source(source) != nullptr)
                image = vips_image_new_from_source(source, "", "access", VIPS_ACCESS_RANDOM, nullptr);
            // Drops only this function's reference; a loaded image keeps the source alive for its
            // later random reads.
            g_object_unref(source);
        }
        if (image == nullptr) {
            // Discards the first attempt's message so that an error reports only why the second
            // one failed.
            vips_error_clear();
            image = vips_image_new_from_file(pathUtf8, "access", VIPS_ACCESS_RANDOM, nullptr);
        }
        if (image == nullptr)
            throw JovVipsError(-43, VipsMessage("image cannot be read"));
        NoteTiffBits(image, pathUtf8);
        // The wrapper takes over the reference, so the raw pointer is not released here.
        image_ = vips::VImage(image);
    } else if (m == "w") {
        // Checks only that the extension has a saver. Nothing is written yet, and image_ stays
        // null until Assign supplies pixels.
        if (vips_foreign_find_save(pathUtf8) == nullptr)
            throw JovVipsError(-1, VipsMessage("no image format for this file name"));
    } else if (m == "t") {
        image_ = vips::VImage::new_memory();
    } else {
        throw JovVipsError(-1, "image: unknown mode " + m);
    }
    path_ = pathUtf8;
    mode_ = m;
}

JovVImage::JovVImage(void* data, int width, int height, int bands, int bandFormat, int takeOwnership)
{
    if (data == nullptr || width <= 0 || height <= 0 || bands <= 0 || width > kMaxSide || height > kMaxSide ||
        bands > 64 || (bandFormat != kFormatUChar && bandFormat != kFormatUShort))
        throw JovVipsError(-1, "memory image: bad size, bands or band format");
    const uint64_t sample = bandFormat == kFormatUShort ? 2 : 1;
    // Widened before multiplying: the largest permitted values give 2^20 * 2^20 * 64 * 2 = 2^47
    // bytes, which fits 64 bits but would overflow an int. The 2^36 limit is then tested on the
    // true product.
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(bands) * sample;
    if (bytes > kMaxMemoryBytes)
        throw JovVipsError(-108, "memory image too large");
    VipsImage* image = vips_image_new_from_memory(data, size_t(bytes), width, height, bands,
                                                  static_cast<VipsBandFormat>(bandFormat));
    if (image == nullptr)
        throw JovVipsError(-1, VipsMessage("memory image cannot be made"));
    // Connected only after the image exists, so each throw above leaves the block with the caller,
    // who must still free it.
    if (takeOwnership != 0)
        g_signal_connect(image, "postclose", G_CALLBACK(FreeBlock), data);
    image_ = vips::VImage(image);
    mode_ = "t";
}

// Shares the given image and leaves path and mode empty, so write() without a path refuses it.
JovVImage::JovVImage(const vips::VImage& image) : image_(image) {}

// Guards direct header access: image() is null for an image without pixels, and the accessors
// would dereference it.
void JovVImage::Require() const
{
    if (IsNull())
        throw JovVipsError(-1, "no image");
}

int JovVImage::Xsize() const
{
    Require();
    return image()->Xsize;
}

int JovVImage::Ysize() const
{
    Require();
    return image()->Ysize;
}

int JovVImage::Bands() const
{
    Require();
    return image()->Bands;
}

int JovVImage::Type() const
{
    Require();
    return image()->Type;
}

int JovVImage::BandFmt() const
{
    Require();
    return image()->BandFmt;
}

int JovVImage::Coding() const
{
    Require();
    return image()->Coding;
}

int JovVImage::Bbits() const
{
    Require();
    int bits = 0;
    // A recorded value wins only when it is an int above zero.
    if (vips_image_get_typeof(image(), "bits-per-sample") != 0 &&
        vips_image_get_int(image(), "bits-per-sample", &bits) == 0 && bits > 0)
        return bits;
    vips_error_clear();
    // Bytes per sample times eight: a kFormatUShort image without a recorded value gives 2 * 8 =
    // 16.
    return int(vips_format_sizeof_unsafe(static_cast<VipsBandFormat>(image()->BandFmt))) * 8;
}

double JovVImage::Xres() const
{
    Require();
    return image()->Xres;
}

double JovVImage::Yres() const
{
    Require();
    return image()->Yres;
}

void JovVImage::SetXres(double pixelsPerMillimetre)
{
    Require();
    // Written straight into the shared header without resampling, so the pixel count stays the
    // same and each copy of this image sees the new value.
    image()->Xres = pixelsPerMillimetre;
}

void JovVImage::SetYres(double pixelsPerMillimetre)
{
    Require();
    image()->Yres = pixelsPerMillimetre;
}

void JovVImage::SetType(int interpretation)
{
    Require();
    image()->Type = static_cast<VipsInterpretation>(interpretation);
}

void JovVImage::SetCoding(int coding)
{
    Require();
    image()->Coding = static_cast<VipsCoding>(coding);
}

void JovVImage::Assign(const JovVImage& pixels)
{
    // Shares the other image rather than copying its pixels; later header changes through either
    // object show in both.
    image_ = pixels.image_;
}

void JovVImage::write() const
{
    // The mode is tested before the pixels: a "w" image that was never given any passes here and
    // is refused by Require in the overload below.
    if (mode_ != "w")
        throw JovVipsError(-1, "image was not opened for writing");
    write(path_.c_str());
}

void JovVImage::write(const char* pathUtf8) const
{
    Require();
    if (pathUtf8 == nullptr || vips_image_write_to_file(image(), pathUtf8, nullptr) != 0)
        throw JovVipsError(-1, VipsMessage("image cannot be saved"));
}

std::vector<unsigned char> JovVImage::write_to_buffer(const char* suffix) const
{
    Require();
    void* data = nullptr;
    size_t size = 0;
    if (suffix == nullptr || vips_image_write_to_buffer(image(), suffix, &data, &size, nullptr) != 0)
        throw JovVipsError(-1, VipsMessage("image cannot be encoded"));
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::vector<unsigned char> out(bytes, bytes + size);
    // libvips hands over a GLib allocation, which must go back through g_free once the vector
    // holds its own copy.
    g_free(data);
    return out;
}

namespace {

// Runs op and wraps its image. The exception holds its own copy of the text, so the error buffer
// can be cleared before e.what() is read. Exceptions other than VError pass through unchanged.
template <typename Op> JovVImage Wrap(Op op)
{
    try {
        return JovVImage(op());
    } catch (const vips::VError& e) {
        vips_error_clear();
        throw JovVipsError(-1, e.what());
    }
}

} // namespace

JovVImage JovVImage::extract_bands(int first, int count) const
{
    Require();
    // Bands count from 0, so first 1 with count 2 takes the second and third bands. The count must
    // be passed as "n", as libvips otherwise extracts a single band.
    return Wrap([&] { return image_.extract_band(first, vips::VImage::option()->set("n", count)); });
}

JovVImage JovVImage::bandjoin(const JovVImage& other) const
{
    Require();
    // Both operands need pixels; checking the other here gives the same "no image" error for
    // either side.
    other.Require();
    return Wrap([&] { return image_.bandjoin(other.image_); });
}

JovVImage JovVImage::replicate(int across, int down) const
{
    Require();
    return Wrap([&] { return image_.replicate(across, down); });
}

JovVImage JovVImage::extract_area(int left, int top, int width, int height) const
{
    Require();
    return Wrap([&] { return image_.extract_area(left, top, width, height); });
}

JovVImage JovVImage::invert() const
{
    Require();
    return Wrap([&] { return image_.invert(); });
}

JovVImage JovVImage::affine(double xScale, double yScale, int interpolator) const
{
    Require();
    const char* name = interpolator == 0   ? "nearest"
                       : interpolator == 1 ? "bilinear"
                       : interpolator == 3 ? "bicubic"
                                           : nullptr;
    // Written as a negated comparison so that NaN is refused along with zero and negative scales.
    if (name == nullptr || !(xScale > 0.0) || !(yScale > 0.0))
        throw JovVipsError(-1, "affine: bad scale or interpolator");
    // A width of 101 at scale 0.5 gives 50.5 and rounds to 51; a width of 10 at 0.01 gives 0.1,
    // rounds to 0 and is raised to 1.
    const double width = std::max(1.0, std::round(double(image()->Xsize) * xScale));
    const double height = std::max(1.0, std::round(double(image()->Ysize) * yScale));
    // Compared while still double, because converting a huge or infinite value to int would be
    // undefined.
    if (width > kMaxSide || height > kMaxSide)
        throw JovVipsError(-108, "affine: result too large");
    return Wrap([&] {
        // Left, top, width and height of the output. Fixing the area makes the result exactly the
        // rounded size instead of one libvips derives from the transform.
        std::vector<int> area = {0, 0, int(width), int(height)};
        // The zero off-diagonal terms leave pure scaling, with no rotation or shear.
        return image_.affine({xScale, 0.0, 0.0, yScale},
                             vips::VImage::option()
                                 ->set("interpolate", vips::VInterpolate::new_from_name(name))
                                 ->set("oarea", area));
    });
}
