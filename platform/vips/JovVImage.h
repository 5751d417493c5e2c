#pragma once
// JovVImage: a shared, reference-counted image of the suite's image library over
// libvips. Copies share one image; the last copy closes it. Failures throw JovVipsError
// with a host-style 16-bit status.
#include "platform/vips/jovVips.h"

#include <vips/vips8>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#define JOVVIPS_CLASS JOVVIPS_API

class JOVVIPS_CLASS JovVipsError : public std::runtime_error
{
public:
    JovVipsError(int16_t status, const std::string& what);
    int16_t Status() const noexcept { return status_; }

private:
    int16_t status_;
};

class JOVVIPS_CLASS JovVImage
{
public:
    // libvips' band formats the memory constructor takes.
    static constexpr int kFormatUChar = 0;
    static constexpr int kFormatUShort = 2;
    // Largest width or height, and largest pixel block of a memory image.
    static constexpr int kMaxSide = 1 << 20;
    static constexpr uint64_t kMaxMemoryBytes = uint64_t{1} << 36;

    JovVImage() = default;
    // A file image: mode "r" reads an existing file; "w" makes an image that write()
    // saves to the path, in the format its extension names; "t" is a memory image
    // (the path is only its name).
    JovVImage(const char* pathUtf8, const char* mode);
    // An image over a pixel block of width x height x bands samples of bandFormat (0 or
    // 2). With takeOwnership 1 the block was allocated with malloc and the image frees it
    // when it closes; with 0 the caller keeps it alive longer than every copy.
    JovVImage(void* data, int width, int height, int bands, int bandFormat, int takeOwnership);
    explicit JovVImage(const vips::VImage& image);

    bool IsNull() const noexcept { return image_.get_image() == nullptr; }
    _VipsImage* image() const noexcept { return image_.get_image(); }
    const vips::VImage& Vips() const noexcept { return image_; }

    int Xsize() const;
    int Ysize() const;
    int Bands() const;
    int Type() const;
    int BandFmt() const;
    int Coding() const;
    // Bits per band: the file's bits per sample where the loader recorded them (1 for a
    // one-bit image read as bytes), else the band format's size.
    int Bbits() const;
    double Xres() const;
    double Yres() const;
    void SetXres(double pixelsPerMillimetre);
    void SetYres(double pixelsPerMillimetre);
    void SetType(int interpretation);
    void SetCoding(int coding);

    // Replaces the pixels while keeping the path and mode this image was opened with,
    // so that a "w" image can be given the pixels it is to save.
    void Assign(const JovVImage& pixels);
    // Saves the pixels to the path of a "w" image; -1 status when it has none.
    void write() const;
    // Saves to a path of the caller's choosing, in the format its extension names.
    void write(const char* pathUtf8) const;
    // The pixels encoded in the format an extension names (".png"), for a caller that
    // writes the file itself (an atomic save through a temporary name).
    std::vector<unsigned char> write_to_buffer(const char* suffix) const;
    const std::string& Path() const noexcept { return path_; }

    JovVImage extract_bands(int first, int count) const;
    JovVImage bandjoin(const JovVImage& other) const;
    JovVImage replicate(int across, int down) const;
    JovVImage extract_area(int left, int top, int width, int height) const;
    JovVImage invert() const;
    // Resampled by (xScale, yScale) into the scaled area (each side rounded, at least 1
    // pixel). Interpolators: 0 nearest, 1 bilinear, 3 bicubic; any other gives -1.
    JovVImage affine(double xScale, double yScale, int interpolator) const;
    // This image is the condition: per pixel the first image where it is 255, the second
    // where it is 0, a mix in between. The three must share width and height.
    JovVImage blend(const JovVImage& first, const JovVImage& second) const;

private:
    void Require() const;

    vips::VImage image_{nullptr};
    std::string path_;
    std::string mode_;
};

// The operations the plug-ins call on images, each answering 0 with result set, or a
// status (-1 refused or failed, -50 a bad argument, -108 no memory) with result left as
// it was. The input image is never changed.

// The world's start and stop as the plug-ins call them: the operation cache limited to
// maxOperations operations and maxMemoryBytes bytes (0 keeps libvips' default); flags are
// kept for the callers and read as 0. The same counted start and stop as
// jov_vips_init_world and jov_vips_terminate.
JOVVIPS_CLASS int InitWorld(int maxOperations, size_t maxMemoryBytes, int flags);
JOVVIPS_CLASS void Terminate();

// The working RGB, CMYK and grey profiles of the process, by name (null or empty keeps
// the current one); flags are the profile search of jovCMM_LoadProfileFromName. 0, or -1
// when a named profile does not load or is not of its space (the others are still set).
JOVVIPS_CLASS int InitWorkingProfiles(const char* rgbName, int rgbSearch, const char* cmykName,
                                      int cmykSearch, const char* grayName, int graySearch);
// The image with the ICC bytes attached as its "icc-profile-data" (pixels unchanged).
JOVVIPS_CLASS int jovAssignCMM(const JovVImage& image, JovVImage& result, const void* icc, size_t size);
// The image at 8 (or 16) bits per band: 16-bit samples keep their high byte.
JOVVIPS_CLASS int jovBpc(const JovVImage& image, JovVImage& result, int bits);
// Step and repeat of the image, taken as one tile, over the final area (left, top,
// width, height in the plane of tiles whose first tile starts at 0, 0). Orientation 0
// drops each column of tiles by the offset, any other shifts each row (brick); the
// offset is offset / denominator of the tile's side, or pixels when the denominator is
// 0. The unnamed arguments are kept for the callers and read as 0.
JOVVIPS_CLASS int jovRapport(const JovVImage& image, JovVImage& result, int orientation, int offset,
                             int offsetDenominator, int, int, int left, int top, int width, int height, int,
                             int, int);
// Profile conversion through LittleCMS (platform/cmm): from the image's embedded profile,
// else the working profile of its interpretation, through count profiles (the last is the
// destination; earlier ones are proofs). Profiles by name (searched with values[i]) or by
// ICC bytes; spaces[i] is the profile's colour-space code or 0 (not checked). Intent is
// the rendering intent in ICC numbering (0 perceptual, 1 relative colorimetric, 2
// saturation, 3 absolute); flags 1 asks for black-point compensation. The extra bands
// after the colour bands are kept. The result carries the destination's bytes.
JOVVIPS_CLASS int jovProfileCMM(const JovVImage& image, JovVImage& result, const char* const* names,
                                const int* values, const int* spaces, int count, int intent, double reserved,
                                int flags);
JOVVIPS_CLASS int jovProfilesCMM(const JovVImage& image, JovVImage& result, const void* const* data,
                                 const size_t* sizes, const int* values, const int* spaces, int count,
                                 int intent, double reserved, int flags);
// The image rendered tile by tile through a callback (the coloration's render, which the
// framework passes in, since this library does not know the framework): 8-bit input of
// any band count, a result of outputBands 8-bit bands (1 to 16) of the same size with
// interpretation 22 (sRGB) for three bands, the ICC bytes (may be null) attached. Tiles
// are at most 256 x 256 pixels, in row order; the callback's first non-zero status is
// the answer (result unchanged).
JOVVIPS_CLASS int jovColoration(const JovVImage& image, JovVImage& result, JovTileCallback render,
                                void* context, const void* icc, size_t iccSize, int outputBands);
// Renders text (UTF-8) in the font description ("Arial Normal 12") at xres pixels per
// inch, lines wrapped at width pixels (0: no wrapping), align 0 left, 1 centred, 2
// right: a one-band 8-bit image, 255 where the glyphs are, with Xres and Yres of the two
// resolutions. The fonts added to the current configuration are used. 0, -50 for a null
// text or font or a resolution outside 1 to 10000, -1 when nothing can be rendered.
JOVVIPS_CLASS int jovText(JovVImage& result, const char* text, const char* font, int width, int align,
                          int xres, int yres, JovFontMap* map);
