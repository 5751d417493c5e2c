/*
 * Reads an image file into an offscreen for drawing. Read opens the file, hands the image to
 * ImageToOffscreen and closes it again; ImageToOffscreen brings the image to RGB and 8 bits,
 * creates a black offscreen and lets CopyPixels fill it in strips. Convert enters the same path
 * with an image that is already open. The new offscreen passes to the caller as soon as it exists,
 * so Read keeps it in a unique_ptr until the later steps have succeeded.
 */
#include "plugins/colorations/core/CVipsRWNOffscreenPtr.h"

#include "libs/geometric/PixelRects.h"
#include "libs/geometric/TileGrid.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"
#include "platform/vips/JovVImage.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

namespace {

constexpr int16_t kNoFile = -43;
constexpr int16_t kFailed = -1;
constexpr int16_t kCopyFailed = -29999;
// The largest side of an offscreen (its cairo surface), and of its pixel block.
constexpr int32_t kMaxOffscreenSide = 32767;
// The side limit alone would let 32767 x 32767 x 4 bytes through, past a signed 32-bit size; at
// full width the tallest picture that fits has 16384 rows (2147418112 bytes).
constexpr uint64_t kMaxOffscreenBytes = std::numeric_limits<int32_t>::max();

// The record describes interleaved samples and maps each channel to itself. It borrows the data,
// which must outlive it.
TImageRect Describe(uint8_t* data, const VRect& bounds, int32_t channels, int32_t sampleBytes,
                    int32_t rowBytes)
{
    TImageRect record{};
    record.Kind = 3;
    record.Bounds = bounds;
    record.FirstChannel = 0;
    record.LastChannel = static_cast<int16_t>(channels - 1);
    record.ColumnStep = sampleBytes * channels;
    record.RowStep = rowBytes;
    record.PlaneStep = sampleBytes;
    for (int32_t k = 0; k < channels; ++k)
        record.ChannelTable[k] = static_cast<int16_t>(k);
    record.Data = data;
    record.Depth = static_cast<int16_t>(sampleBytes * 8);
    return record;
}

// Unlocks the offscreen's pixels on every way out of the copy.
class PixelLock
{
public:
    explicit PixelLock(NOffscreen& offscreen) : m_offscreen(offscreen), m_pixels(offscreen.LockPixels()) {}
    ~PixelLock() { m_offscreen.UnlockPixels(); }
    // A copy would unlock the same pixels twice.
    PixelLock(const PixelLock&) = delete;
    PixelLock& operator=(const PixelLock&) = delete;
    uint8_t* Pixels() const { return m_pixels; }

private:
    NOffscreen& m_offscreen;
    uint8_t* m_pixels;
};

} // namespace

CVipsRWNOffscreenPtr::~CVipsRWNOffscreenPtr() = default;

int32_t CVipsRWNOffscreenPtr::ResolutionOf(double pixelsPerMillimetre)
{
    // 25.4f is slightly below 25.4, so 10 pixels per millimetre give 16646143.75, truncated to
    // 16646143, one less than 254 * 65536.
    const double fixed = pixelsPerMillimetre * static_cast<double>(25.4f) * 65536.0;
    // The negated comparison also catches NaN, which becomes 0. Both ends are clamped before the
    // cast, which is undefined for values outside int32_t.
    if (!(fixed > std::numeric_limits<int32_t>::min()))
        return std::isnan(fixed) ? 0 : std::numeric_limits<int32_t>::min();
    if (fixed >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(fixed);
}

bool CVipsRWNOffscreenPtr::IsAlphaFirst(int32_t bands, std::span<const uint8_t> channelMap)
{
    if (bands != 4 || channelMap.size() < 24)
        return false;
    uint64_t value = 0;
    // Bytes 16 to 23 are read, hence the minimum of 24; memcpy copes with a blob that is not
    // aligned for a 64-bit load.
    std::memcpy(&value, channelMap.data() + 16, sizeof value);
    return value != 0;
}

int16_t CVipsRWNOffscreenPtr::Read(NPath path, NOffscreen** offscreens, int32_t* horizontal,
                                   int32_t* vertical)
{
    if (!offscreens || !horizontal || !vertical)
        return kFailed;
    try {
        JovVImage* image = nullptr;
        int16_t result = OpenImage(path, image, "r");
        if (result != 0)
            return result;
        NOffscreen* made = nullptr;
        int32_t h = 0, v = 0;
        result = ImageToOffscreen(*image, made, h, v);
        // Takes ownership before the result is looked at, because ImageToOffscreen can fail after
        // it has created the offscreen.
        std::unique_ptr<NOffscreen> offscreen(made);
        const int16_t closed = CloseImage(image);
        if (result == 0)
            result = closed;
        // A picture that did not arrive whole is not handed out: the caller draws
        // nothing rather than a black or partial picture.
        if (result != 0)
            return result;
        offscreens[0] = offscreen.release();
        *horizontal = h;
        *vertical = v;
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure("CVipsRWNOffscreenPtr::Read");
        return kFailed;
    }
}

int16_t CVipsRWNOffscreenPtr::Convert(const JovVImage& image, NOffscreen*& offscreen, int32_t& horizontal,
                                      int32_t& vertical)
{
    // On failure offscreen may already be set, and the caller still has to delete it.
    return ImageToOffscreen(image, offscreen, horizontal, vertical);
}

int16_t CVipsRWNOffscreenPtr::OpenImage(const NPath& path, JovVImage*& image, const char* mode)
{
    try {
        const std::string file = path.GetUtf8();
        std::error_code error;
        // The error_code overload keeps a failed lookup from throwing; it counts as no file.
        if (file.empty() || !std::filesystem::is_regular_file(std::filesystem::path(file), error))
            return kNoFile;
        image = new JovVImage(file.c_str(), mode);
        return 0;
    } catch (const JovVipsError& error) {
        // An exception with status 0 becomes -1, since 0 would tell the caller that the image was
        // opened.
        return error.Status() != 0 ? error.Status() : kFailed;
    } catch (...) {
        tvrk::TellCurrentFailure("CVipsRWNOffscreenPtr::OpenImage");
        return kFailed;
    }
}

int16_t CVipsRWNOffscreenPtr::CloseImage(JovVImage*& image)
{
    delete image;
    image = nullptr;
    return 0;
}

int16_t CVipsRWNOffscreenPtr::ImageToOffscreen(const JovVImage& source, NOffscreen*& offscreen,
                                               int32_t& horizontal, int32_t& vertical)
{
    try {
        // Later steps replace this local handle, so the caller's image stays as it was.
        JovVImage image = source;
        const int interpretation = image.Type();
        // Bands past the third are dropped only for images already in RGB; a converted image keeps
        // the bands the conversion delivers, and CopyPixels checks their number.
        if (interpretation != VIPS_INTERPRETATION_RGB && interpretation != VIPS_INTERPRETATION_sRGB) {
            const char* const names[] = {"@sRGB"};
            const int values[] = {2};
            const int spaces[] = {-1};
            JovVImage converted;
            if (const int status = jovProfileCMM(image, converted, names, values, spaces, 1, 1, 0.0, 0))
                return static_cast<int16_t>(status);
            image = converted;
        } else if (image.Bands() > 3) {
            image = image.extract_bands(0, 3);
        }
        // The offscreen takes 8-bit samples; 16-bit files keep their high bytes.
        if (image.BandFmt() == VIPS_FORMAT_USHORT) {
            JovVImage bytes;
            if (const int status = jovBpc(image, bytes, 8))
                return static_cast<int16_t>(status);
            image = bytes;
        }
        const int32_t width = image.Xsize(), height = image.Ysize();
        if (width <= 0 || height <= 0 || width > kMaxOffscreenSide || height > kMaxOffscreenSide ||
            uint64_t(width) * uint64_t(height) * 4 > kMaxOffscreenBytes)
            return kFailed;
        offscreen = new NOffscreen(width, height);
        horizontal = ResolutionOf(image.Xres());
        vertical = ResolutionOf(image.Yres());

        const void* blob = nullptr;
        size_t blobSize = 0;
        // A view into the blob, not a copy, so image has to stay alive until CopyPixels returns.
        std::span<const uint8_t> channelMap;
        if (jov_meta_get_blob(image.image(), "photoshop-channel-map", &blob, &blobSize) == 0 && blob)
            channelMap = {static_cast<const uint8_t*>(blob), blobSize};

        NDrawer* drawer = offscreen->GetDrawer();
        drawer->SetForeColor(NRGBColor{0, 0, 0});
        // Must come before CopyPixels: a three-band picture writes no alpha byte and keeps the one
        // left by this fill.
        drawer->PaintRect(NDrawerRect{0, 0, height, width});
        offscreen->ReleaseDrawer(drawer);
        return CopyPixels(*offscreen, image, channelMap);
    } catch (const JovVipsError& error) {
        return error.Status() != 0 ? error.Status() : kFailed;
    } catch (...) {
        tvrk::TellCurrentFailure("CVipsRWNOffscreenPtr::ImageToOffscreen");
        return kFailed;
    }
}

int16_t CVipsRWNOffscreenPtr::CopyPixels(NOffscreen& offscreen, const JovVImage& image,
                                         std::span<const uint8_t> channelMap)
{
    try {
        const int32_t bands = image.Bands();
        if (bands != 3 && bands != 4)
            return kFailed;
        const bool alphaFirst = IsAlphaFirst(bands, channelMap);
        const int32_t width = image.Xsize(), height = image.Ysize();
        if (width != offscreen.GetWidth() || height != offscreen.GetHeight())
            return kFailed;
        const auto sampleBytes =
            static_cast<int32_t>(vips_format_sizeof(static_cast<VipsBandFormat>(image.BandFmt())));
        const uint64_t sourceRow = uint64_t(sampleBytes) * uint64_t(width) * uint64_t(bands);
        if (sampleBytes <= 0 || sourceRow > uint64_t(std::numeric_limits<int32_t>::max()))
            return kFailed;

        PixelLock lock(offscreen);
        const VRect whole{0, 0, height, width};
        TImageRect destination = Describe(lock.Pixels(), whole, 4, 1, offscreen.GetRowBytes());
        // Memory order blue, green, red, alpha: alpha-first sources fill all four bytes,
        // the others the colour bytes over the opaque fill.
        const int16_t alphaFirstMap[] = {3, 2, 1, 0};
        const int16_t colourMap[] = {2, 1, 0, 3};
        // Each entry is the byte within a destination pixel where that channel goes: with three
        // bands, red (channel 0) lands in byte 2 and blue in byte 0. Both maps have four entries,
        // so one sizeof serves either.
        std::memcpy(destination.ChannelTable, alphaFirst ? alphaFirstMap : colourMap, sizeof colourMap);
        const int32_t lastDestination = alphaFirst ? 3 : 2;

        // Evaluates the image into memory so that the strips can address its rows directly.
        JovVImage memory("tile-mem", "t");
        image.Vips().write(memory.Vips());
        auto* pixels = static_cast<uint8_t*>(const_cast<void*>(vips_image_get_data(memory.image())));
        if (!pixels)
            return kCopyFailed;

        VRect strip{};
        RectFirstTile(whole, width, kStripRows, 0, 0, strip);
        do {
            // The source record starts at the strip's first row, so its top is 0 while the
            // destination keeps whole-picture coordinates. A strip of rows 256 to 300 gets bounds
            // 0 to 44 and data starting 256 rows in.
            const VRect moved{0, strip.left, strip.bottom - strip.top, strip.right};
            const TImageRect source = Describe(pixels + uint64_t(strip.top) * sourceRow, moved, bands,
                                               sampleBytes, int32_t(sourceRow));
            // Four bands that are not alpha-first pair four source channels with three destination
            // channels; the copy refuses this and its code is passed on.
            const int16_t result =
                CopyPixelRectChannels(source, destination, moved, strip, 0, bands - 1, 0, lastDestination);
            if (result != 0)
                return result;
        } while (RectNextTile(whole, width, kStripRows, 0, 0, strip, true));
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure("CVipsRWNOffscreenPtr::CopyPixels");
        return kCopyFailed;
    }
}
