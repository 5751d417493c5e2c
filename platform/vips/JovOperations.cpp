/*
 * Converts colours and bit depth, repeats patterns, renders in tiles and draws rectangles on
 * libvips images. Both profile entry points pass a loader to Convert, which builds a chain
 * beginning with the image's source profile and hands it to ConvertThrough for the pixel work.
 * Images without a usable embedded profile fall back on the working profiles, so those must be set
 * before such images are converted. Functions with a result parameter assign it only on success;
 * they return -50 for rejected arguments, -108 when an allocation fails and -1 when a conversion
 * is refused or libvips throws.
 */
#include "platform/cmm/jovCMM.h"
#include "platform/vips/JovVImage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kSpaceRGB = 0, kSpaceGray = 1, kSpaceLab = 2, kSpaceRGBAlso = 3, kSpaceCMYK = 4;

// Closes its profiles on every way out of Convert, exceptions included. Copying is deleted because
// two holders would close the same handles twice. Null entries are allowed, since Convert stores a
// load result before checking it.
struct ProfileHolder
{
    std::vector<jovCMMProfile> profiles;
    ProfileHolder() = default;
    ProfileHolder(const ProfileHolder&) = delete;
    ProfileHolder& operator=(const ProfileHolder&) = delete;
    ~ProfileHolder()
    {
        for (jovCMMProfile& p : profiles)
            if (p != nullptr)
                jovCMM_CloseProfile(&p);
    }
};

// Folds the second RGB number into the first, so the code that follows has one RGB case to handle.
// Returns -1 if the profile cannot be queried, which ColorBandsOf then turns into 0 bands.
int SpaceOf(jovCMMProfile profile)
{
    int32_t space = -1;
    if (jovCMM_GetProfileInformation(profile, kJovCMMInfoSpace, &space, sizeof space) != 0)
        return -1;
    return space == kSpaceRGBAlso ? kSpaceRGB : space;
}

// The working profile's space for an image's interpretation, -1 for none.
int WorkingSpaceOf(VipsInterpretation interpretation)
{
    switch (interpretation) {
    case VIPS_INTERPRETATION_sRGB:
    case VIPS_INTERPRETATION_RGB:
    case VIPS_INTERPRETATION_RGB16:
        return kSpaceRGB;
    case VIPS_INTERPRETATION_B_W:
    case VIPS_INTERPRETATION_GREY16:
        return kSpaceGray;
    // The three Lab encodings share one space here; ConvertThrough unpacks LABQ and LABS to plain
    // Lab before it reads pixels.
    case VIPS_INTERPRETATION_LAB:
    case VIPS_INTERPRETATION_LABQ:
    case VIPS_INTERPRETATION_LABS:
        return kSpaceLab;
    case VIPS_INTERPRETATION_CMYK:
        return kSpaceCMYK;
    default:
        return -1;
    }
}

// The number of leading bands that carry colour; further bands are extras such as alpha.
// ConvertThrough takes 0 as an unsupported space and refuses the conversion.
int ColorBandsOf(int space)
{
    switch (space) {
    case kSpaceRGB:
    case kSpaceLab:
        return 3;
    case kSpaceGray:
        return 1;
    case kSpaceCMYK:
        return 4;
    default:
        return 0;
    }
}

// The platform/cmm pixel format of a space at 8 or 16 bits (Lab always as floats).
int FormatOf(int space, bool sixteen)
{
    switch (space) {
    case kSpaceRGB:
        return sixteen ? kJovCMMFormatRGB16 : kJovCMMFormatRGB8;
    case kSpaceGray:
        return sixteen ? kJovCMMFormatGrey16 : kJovCMMFormatGrey8;
    case kSpaceCMYK:
        return sixteen ? kJovCMMFormatCMYK16 : kJovCMMFormatCMYK8;
    case kSpaceLab:
        return kJovCMMFormatLabFloat;
    default:
        return 0;
    }
}

// CMYK has one interpretation for both depths, so there the band format alone tells 8 from 16
// bits. The default case serves Lab, as ConvertThrough has already refused unknown spaces.
VipsInterpretation InterpretationOf(int space, bool sixteen)
{
    switch (space) {
    case kSpaceRGB:
        return sixteen ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB;
    case kSpaceGray:
        return sixteen ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W;
    case kSpaceCMYK:
        return VIPS_INTERPRETATION_CMYK;
    default:
        return VIPS_INTERPRETATION_LAB;
    }
}

void AttachProfile(vips::VImage& image, const void* data, size_t size)
{
    // The blob is copied because the bytes may belong to a caller's buffer or to a profile that is
    // closed when Convert returns.
    vips_image_set_blob_copy(image.get_image(), "icc-profile-data", data, size);
}

// Converts through the chain (source first; the holder owns every profile).
int ConvertThrough(const JovVImage& image, JovVImage& result, ProfileHolder& chain, int intent, int flags)
{
    const vips::VImage& source = image.Vips();
    const int sourceSpace = SpaceOf(chain.profiles.front());
    const int destinationSpace = SpaceOf(chain.profiles.back());
    const int sourceBands = ColorBandsOf(sourceSpace);
    const int destinationBands = ColorBandsOf(destinationSpace);
    if (sourceBands == 0 || destinationBands == 0)
        return -1;
    vips::VImage in = source;
    if (in.coding() == VIPS_CODING_LABQ)
        in = in.LabQ2Lab();
    else if (in.interpretation() == VIPS_INTERPRETATION_LABS)
        in = in.LabS2Lab();
    // After unpacking, any coding still left means that the bands are not plain samples. Too few
    // bands would make the engine read past the end of each row.
    if (in.coding() != VIPS_CODING_NONE || in.bands() < sourceBands)
        return -1;
    bool sixteen = false;
    if (sourceSpace == kSpaceLab) {
        in = in.cast(VIPS_FORMAT_FLOAT);
    } else if (in.format() == VIPS_FORMAT_USHORT) {
        sixteen = true;
    } else if (in.format() != VIPS_FORMAT_UCHAR) {
        return -1;
    }
    // For a Lab source the branch above only casts to float, so the depth of the output is decided
    // here from the original image: 16-bit input gives 16-bit output, anything else 8-bit.
    if (source.format() == VIPS_FORMAT_USHORT)
        sixteen = true;
    const int width = in.width(), height = in.height();
    vips::VImage extras;
    // Extra bands are split off because the engine's formats describe colour only; they are joined
    // back unconverted at the end. An RGBA image with an RGB source gives 3 colour bands and 1
    // extra.
    const bool hasExtras = in.bands() > sourceBands;
    if (hasExtras)
        extras = in.extract_band(sourceBands, vips::VImage::option()->set("n", in.bands() - sourceBands));
    // libvips computes images lazily, so copy_memory makes the pixels available as one block that
    // the row loop can address.
    const vips::VImage color =
        (hasExtras ? in.extract_band(0, vips::VImage::option()->set("n", sourceBands)) : in).copy_memory();

    // ICC numbering (1 relative colorimetric, 2 saturation) into the library's (2 and 1).
    const int cmmIntent = intent == 1 ? 2 : intent == 2 ? 1 : intent;
    // One intent is needed for each step between neighbouring profiles: a source with two more
    // profiles makes a chain of 3 and takes 2 intents.
    std::vector<int> intents(chain.profiles.size() - 1, cmmIntent);
    jovCMMTransform transform = jovCMM_CreateProfileColorTrans(chain.profiles.data(), intents.data(),
                                                               int(chain.profiles.size()), flags, 0, nullptr);
    if (transform == nullptr)
        return -1;
    const int sourceFormat = FormatOf(sourceSpace, sixteen);
    const int destinationFormat = FormatOf(destinationSpace, sixteen);
    const size_t sampleBytes = destinationSpace == kSpaceLab ? sizeof(float) : (sixteen ? 2 : 1);
    // Widened to size_t before multiplying so that large images do not overflow int. A row of 100
    // pixels going to 16-bit CMYK takes 100 * 4 * 2 = 800 bytes.
    const size_t rowBytes = size_t(width) * size_t(destinationBands) * sampleBytes;
    std::vector<unsigned char> pixels;
    // Caught here rather than left to Convert, because the transform is a plain handle that must
    // be closed before leaving.
    try {
        pixels.resize(rowBytes * size_t(height));
    } catch (const std::bad_alloc&) {
        jovCMM_CloseTransform(&transform, nullptr);
        return -108;
    }
    const auto* from = static_cast<const unsigned char*>(color.data());
    const size_t sourceRow = VIPS_IMAGE_SIZEOF_LINE(color.get_image());
    int status = 0;
    // Rows are converted one at a time because source and destination have different row lengths.
    // The first failing row ends the loop, and its status is checked once the transform is closed.
    for (int y = 0; y < height && status == 0; ++y)
        status =
            jovCMM_ConvertColors(transform, from + size_t(y) * sourceRow, sourceFormat,
                                 pixels.data() + size_t(y) * rowBytes, destinationFormat, width, nullptr);
    jovCMM_CloseTransform(&transform, nullptr);
    if (status != 0)
        return -1;
    const VipsBandFormat format = destinationSpace == kSpaceLab ? VIPS_FORMAT_FLOAT
                                  : sixteen                     ? VIPS_FORMAT_USHORT
                                                                : VIPS_FORMAT_UCHAR;
    // A copy of the block: a memory image over the vector would outlive it.
    VipsImage* copied = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), width, height,
                                                        destinationBands, format);
    if (copied == nullptr) {
        vips_error_clear();
        return -108;
    }
    vips::VImage out(copied);
    // The cast gives the extras the colour bands' format without rescaling them: with a Lab
    // destination, an 8-bit alpha of 255 becomes 255.0.
    if (hasExtras)
        out = out.bandjoin(extras.cast(format));
    // An image built from bare memory knows neither its colour space nor its resolution, so both
    // are set here, the resolution from the source.
    out = out.copy(vips::VImage::option()
                       ->set("interpretation", InterpretationOf(destinationSpace, sixteen))
                       ->set("xres", source.xres())
                       ->set("yres", source.yres()));
    uint32_t size = 0;
    const void* data = nullptr;
    // The profile goes on the output only if both its size and its data can be had; failing that,
    // the converted image is still returned, without one.
    if (jovCMM_GetProfileInformation(chain.profiles.back(), kJovCMMInfoDataSize, &size, sizeof size) == 0 &&
        jovCMM_GetProfileInformation(chain.profiles.back(), kJovCMMInfoDataPointer, &data, sizeof data) ==
            0 &&
        data != nullptr)
        AttachProfile(out, data, size);
    result = JovVImage(out);
    return 0;
}

// The image's embedded profile, else the working profile of its interpretation.
jovCMMProfile SourceProfile(const JovVImage& image)
{
    const void* data = nullptr;
    size_t size = 0;
    // The loader takes a 32-bit size, so a larger blob is passed over rather than cut short. A
    // blob that does not load as a profile also leads to the working profile.
    if (jov_meta_get_blob(image.image(), "icc-profile-data", &data, &size) == 0 && size <= UINT32_MAX)
        if (jovCMMProfile embedded = jovCMM_LoadProfileFromBuffer(data, uint32_t(size)))
            return embedded;
    const int space = WorkingSpaceOf(image.Vips().interpretation());
    return space < 0 ? nullptr : jovCMM_GetWorkingProfile(space);
}

// Loads the profiles for indexes 0 to count - 1 through load, in order, and stops at the first
// that fails. With the source in front, a chain holds 2 to 9 profiles.
template <typename Load>
int Convert(const JovVImage& image, JovVImage& result, int count, const int* spaces, int intent, int flags,
            Load load)
{
    if (image.IsNull() || count < 1 || count > 8)
        return -50;
    try {
        ProfileHolder chain;
        chain.profiles.push_back(SourceProfile(image));
        if (chain.profiles.back() == nullptr)
            return -1;
        for (int i = 0; i < count; ++i) {
            chain.profiles.push_back(load(i));
            if (chain.profiles.back() == nullptr)
                return -1;
            // A spaces entry above 0 demands that the profile be of that space. Entries of 0 or
            // less are not checked, so RGB, being 0, cannot be demanded this way.
            if (spaces != nullptr && spaces[i] > 0 && SpaceOf(chain.profiles.back()) != spaces[i])
                return -1;
        }
        return ConvertThrough(image, result, chain, intent, flags);
    } catch (const vips::VError&) {
        vips_error_clear();
        return -1;
    } catch (const JovVipsError& e) {
        return e.Status();
    } catch (const std::bad_alloc&) {
        return -108;
    }
}

// A null or empty name leaves that working profile as it is and counts as success. The handle
// loaded here is closed whether or not setting it worked.
int SetWorking(int space, const char* name, int search)
{
    if (name == nullptr || *name == '\0')
        return 0;
    jovCMMProfile profile = jovCMM_LoadProfileFromName(name, uint32_t(search));
    if (profile == nullptr)
        return -1;
    const int status = jovCMM_SetWorkingProfile(space, profile) == 0 ? 0 : -1;
    jovCMM_CloseProfile(&profile);
    return status;
}

// Rounds towards minus infinity, where C++ division rounds towards zero: -150 by 100 gives -((150
// + 99) / 100) = -2, not -1. jovRapport needs this to find the strip that holds a negative
// coordinate.
int64_t FloorDiv(int64_t a, int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

// Uses this image as the mask: 255 takes the first image, 0 the second, and values between mix the
// two. Unlike the functions below, it reports failure by throwing JovVipsError.
JovVImage JovVImage::blend(const JovVImage& first, const JovVImage& second) const
{
    Require();
    first.Require();
    second.Require();
    try {
        return JovVImage(
            image_.ifthenelse(first.image_, second.image_, vips::VImage::option()->set("blend", true)));
    } catch (const vips::VError& e) {
        vips_error_clear();
        throw JovVipsError(-1, e.what());
    }
}

// A negative operation limit is passed on as 0, and the third argument is ignored. The two limits
// swap places in the inner call.
int InitWorld(int maxOperations, size_t maxMemoryBytes, int)
{
    return jov_vips_init_world(maxMemoryBytes, maxOperations < 0 ? 0 : maxOperations);
}

void Terminate()
{
    jov_vips_terminate();
}

// All three are tried even if an earlier one fails, so one bad name does not keep the others from
// being set. The status returned is the first failure in the order RGB, CMYK, gray.
int InitWorkingProfiles(const char* rgbName, int rgbSearch, const char* cmykName, int cmykSearch,
                        const char* grayName, int graySearch)
{
    const int rgb = SetWorking(kSpaceRGB, rgbName, rgbSearch);
    const int cmyk = SetWorking(kSpaceCMYK, cmykName, cmykSearch);
    const int gray = SetWorking(kSpaceGray, grayName, graySearch);
    return rgb != 0 ? rgb : (cmyk != 0 ? cmyk : gray);
}

// Labels the image with a profile without converting its pixels. The profile is attached to a
// copy, so the input keeps its own metadata.
int jovAssignCMM(const JovVImage& image, JovVImage& result, const void* icc, size_t size)
{
    if (image.IsNull() || icc == nullptr || size == 0)
        return -50;
    try {
        vips::VImage out = image.Vips().copy();
        AttachProfile(out, icc, size);
        result = JovVImage(out);
        return 0;
    } catch (const vips::VError&) {
        vips_error_clear();
        return -1;
    }
}

int jovBpc(const JovVImage& image, JovVImage& result, int bits)
{
    if (image.IsNull() || (bits != 8 && bits != 16))
        return -50;
    try {
        const vips::VImage& in = image.Vips();
        const VipsBandFormat format = bits == 8 ? VIPS_FORMAT_UCHAR : VIPS_FORMAT_USHORT;
        if (in.format() == format) {
            result = image;
            return 0;
        }
        if (in.format() != VIPS_FORMAT_UCHAR && in.format() != VIPS_FORMAT_USHORT)
            return -1;
        // Shift rescales the samples to the new range; a plain cast would clip instead. Going to 8
        // bits, 0x8000 becomes 0x80 rather than 255.
        result = JovVImage(in.cast(format, vips::VImage::option()->set("shift", true)));
        return 0;
    } catch (const vips::VError&) {
        vips_error_clear();
        return -1;
    }
}

// Fills a window of width by height, whose corner is at left, top in an endless repeat of the
// tile. It walks the strips that touch the window, cuts the visible part of each from a replicated
// tile and inserts it into a black canvas. Window coordinates may be negative.
int jovRapport(const JovVImage& image, JovVImage& result, int orientation, int offset, int offsetDenominator,
               int, int, int left, int top, int width, int height, int, int, int)
{
    if (image.IsNull() || width <= 0 || height <= 0 || width > JovVImage::kMaxSide ||
        height > JovVImage::kMaxSide)
        return -50;
    try {
        const vips::VImage& tile = image.Vips();
        const bool drop = orientation == 0;
        // Strips of tiles along one axis (columns for a drop, rows for a brick), each
        // shifted along the other by its index times the offset.
        const int64_t thickness = drop ? tile.width() : tile.height();
        const int64_t side = drop ? tile.height() : tile.width();
        // With a denominator the offset is a fraction of the tile's side, otherwise it is in
        // pixels. It is then brought into 0 to side - 1: for a side of 100, -1/4 gives -25 and
        // then 75.
        int64_t shift = offsetDenominator != 0 ? side * offset / offsetDenominator : offset;
        shift %= side;
        if (shift < 0)
            shift += side;
        const int64_t from = drop ? left : top;
        const int64_t extent = drop ? width : height;
        const int64_t crossFrom = drop ? top : left;
        const int64_t crossExtent = drop ? height : width;
        vips::VImage out =
            vips::VImage::black(width, height, vips::VImage::option()->set("bands", tile.bands()))
                .cast(tile.format());
        // With 100-pixel strips and a window from -30 to 170, c runs from -1 to 1. The first strip
        // shows only its last 30 pixels, the next all 100 and the last its first 70.
        for (int64_t c = FloorDiv(from, thickness); c * thickness < from + extent; ++c) {
            const int64_t a = std::max(from, c * thickness);
            const int64_t b = std::min(from + extent, (c + 1) * thickness);
            // The position within the tile where the strip begins. Reducing c by side changes
            // nothing, as side shifts add up to whole tiles, and keeps the product small. Adding
            // side before the last remainder lifts a negative value: side 100, shift 50, c 1 and
            // crossFrom 0 give 50.
            const int64_t start = ((crossFrom - (c % side) * shift) % side + side) % side;
            // Rounded up so that the cut stays inside the replicated tile: a start of 50 and an
            // extent of 250 on a side of 100 need 300 pixels, thus 3 copies.
            const int64_t copies = (start + crossExtent + side - 1) / side;
            const vips::VImage strip =
                drop ? tile.replicate(1, int(copies))
                           .extract_area(int(a - c * thickness), int(start), int(b - a), int(crossExtent))
                     : tile.replicate(int(copies), 1)
                           .extract_area(int(start), int(a - c * thickness), int(crossExtent), int(b - a));
            out = drop ? out.insert(strip, int(a - from), 0) : out.insert(strip, 0, int(a - from));
        }
        out = out.copy(vips::VImage::option()
                           ->set("interpretation", tile.interpretation())
                           ->set("xres", tile.xres())
                           ->set("yres", tile.yres()));
        result = JovVImage(out);
        return 0;
    } catch (const vips::VError&) {
        vips_error_clear();
        return -1;
    }
}

int jovProfileCMM(const JovVImage& image, JovVImage& result, const char* const* names, const int* values,
                  const int* spaces, int count, int intent, double, int flags)
{
    if (names == nullptr)
        return -50;
    return Convert(image, result, count, spaces, intent, flags, [&](int i) -> jovCMMProfile {
        if (names[i] == nullptr)
            return nullptr;
        // Each name is tried first as a profile name, with its entry in values as the search
        // argument or 0 if values is null, and then as a file path.
        if (jovCMMProfile named = jovCMM_LoadProfileFromName(names[i], values ? uint32_t(values[i]) : 0))
            return named;
        return jovCMM_LoadProfileFromFile(names[i]);
    });
}

int jovProfilesCMM(const JovVImage& image, JovVImage& result, const void* const* data, const size_t* sizes,
                   const int*, const int* spaces, int count, int intent, double, int flags)
{
    if (data == nullptr || sizes == nullptr)
        return -50;
    return Convert(image, result, count, spaces, intent, flags, [&](int i) -> jovCMMProfile {
        if (data[i] == nullptr || sizes[i] == 0 || sizes[i] > UINT32_MAX)
            return nullptr;
        return jovCMM_LoadProfileFromBuffer(data[i], uint32_t(sizes[i]));
    });
}

// Hands the image to render in tiles of at most 256 by 256, left to right and then downwards. A
// 600 by 300 image makes 6 tiles, with a last column 88 wide and a last row 44 high.
int jovColoration(const JovVImage& image, JovVImage& result, JovTileCallback render, void* context,
                  const void* icc, size_t iccSize, int outputBands)
{
    constexpr int kTile = 256;
    if (image.IsNull() || render == nullptr || outputBands < 1 || outputBands > 16)
        return -50;
    try {
        const vips::VImage in = image.Vips();
        if (in.format() != VIPS_FORMAT_UCHAR || in.coding() != VIPS_CODING_NONE)
            return -1;
        const vips::VImage source = in.copy_memory();
        const int width = source.width(), height = source.height(), bands = source.bands();
        const size_t sourceLine = VIPS_IMAGE_SIZEOF_LINE(source.get_image());
        const size_t outputLine = size_t(width) * size_t(outputBands);
        std::vector<unsigned char> pixels(outputLine * size_t(height));
        auto* from = static_cast<unsigned char*>(const_cast<void*>(source.data()));
        for (int top = 0; top < height; top += kTile)
            for (int left = 0; left < width; left += kTile) {
                const int w = std::min(kTile, width - left), h = std::min(kTile, height - top);
                // A tile is a view into the whole image: its pointer marks the tile's first pixel,
                // and its row step is the full image's line, not the tile's width.
                const JovTile tileIn{from + size_t(top) * sourceLine + size_t(left) * size_t(bands),
                                     sourceLine,
                                     left,
                                     top,
                                     w,
                                     h,
                                     bands};
                JovTile tileOut{pixels.data() + size_t(top) * outputLine + size_t(left) * size_t(outputBands),
                                outputLine,
                                left,
                                top,
                                w,
                                h,
                                outputBands};
                // Any non-zero status from render stops the work and is returned unchanged,
                // leaving result as it was.
                if (const int status = render(&tileIn, &tileOut, context))
                    return status;
            }
        VipsImage* copied = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), width, height,
                                                            outputBands, VIPS_FORMAT_UCHAR);
        if (copied == nullptr) {
            vips_error_clear();
            return -108;
        }
        vips::VImage out(copied);
        out = out.copy(
            vips::VImage::option()
                ->set("interpretation", outputBands >= 3 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W)
                ->set("xres", in.xres())
                ->set("yres", in.yres()));
        if (icc != nullptr && iccSize > 0)
            AttachProfile(out, icc, iccSize);
        result = JovVImage(out);
        return 0;
    } catch (const vips::VError&) {
        vips_error_clear();
        return -1;
    } catch (const std::bad_alloc&) {
        return -108;
    }
}

// Draws into the given image itself rather than making a new one. The ink must hold one byte for
// each band, and a fill of 0 draws only the outline.
extern "C" int jov_draw_rect(VipsImage* image, int left, int top, int width, int height, int fill,
                             const unsigned char* ink)
{
    if (image == nullptr || ink == nullptr || width <= 0 || height <= 0)
        return -1;
    const int bands = vips_image_get_bands(image);
    if (bands < 1 || bands > 16 || vips_image_get_format(image) != VIPS_FORMAT_UCHAR)
        return -1;
    // Summed in 64 bits because left + width may exceed an int. A rectangle wholly outside the
    // image is refused: left -5 with width 5 has its right edge at 0 and touches no pixel. One
    // that overlaps partly goes on to libvips, which clips it.
    const int64_t right = int64_t(left) + width, bottom = int64_t(top) + height;
    if (right <= 0 || bottom <= 0 || left >= vips_image_get_width(image) ||
        top >= vips_image_get_height(image))
        return -1;
    double values[16];
    for (int k = 0; k < bands; ++k)
        values[k] = ink[k];
    if (vips_draw_rect(image, values, bands, left, top, width, height, "fill", fill != 0, nullptr) != 0) {
        vips_error_clear();
        return -1;
    }
    return 0;
}
