/*
 * Turns the image read from the document into the finished preview picture.
 * RenderRepeatPreviewImage splits the bands into colour, transparency and extra channels, gives
 * the colours a profile or renders them through the coloration, and puts the transparency back. It
 * then lays out the repeat, blends the checkerboard under transparent parts and converts to the
 * monitor's profile if asked. Failures inside are thrown and become status codes at its end;
 * writing the PNG is a separate call.
 */
#include "plugins/ondavel/PreviewRender.h"

#include "libs/utilities/StatusCheck.h"
#include "platform/cmm/jovCMM.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSTypes.h"
#include "plugins/ondavel/OndavelApply.h"
#include "plugins/ondavel/PreviewColoration.h"
#include "plugins/ondavel/PreviewFile.h"
#include "plugins/ondavel/PreviewGeometry.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The rectangle points at the tile's own pixels, so filtering into it writes straight to the tile.
// Samples are taken as one byte each, which makes the pixel size equal to the band count.
jovColor_ImageRect Describe(const JovTile& tile)
{
    jovColor_ImageRect rect{};
    jovColor_InitImageRect(&rect);
    rect.left = tile.left;
    rect.top = tile.top;
    rect.width = tile.width;
    rect.height = tile.height;
    rect.bitsPerSample = 8;
    rect.samplesPerPixel = static_cast<uint16_t>(tile.bands);
    rect.bytesPerPixel = tile.bands;
    rect.bytesPerRow = static_cast<int32_t>(tile.bytesPerLine);
    rect.bytesPerSample = 1;
    rect.data = tile.data;
    return rect;
}

// Handed to jovColoration as its tile callback; the context is the prepared filter, which must not
// be null.
int RenderTile(const JovTile* in, JovTile* out, void* context)
{
    jovColor_ImageRect from = Describe(*in);
    jovColor_ImageRect to = Describe(*out);
    return jovColor_DoFilter(static_cast<NColorationFilter*>(context), &from, &to);
}

} // namespace

int32_t RenderPreviewThroughColoration(const JovVImage& image, JovVImage& result, NColorationFilter* filter,
                                       const void* icc, size_t iccSize)
{
    if (filter == nullptr)
        return -5;
    return jovColoration(image, result, RenderTile, filter, icc, iccSize, 3);
}

namespace {

constexpr int32_t kParm = 0x5061726d;
// Returned when the pipeline has no channel list or the image read is null.
constexpr int32_t kNoProfile = -50;

void Check(int status, const char* function = __builtin_FUNCTION(), int line = __builtin_LINE())
{
    tvrk::CheckStatus(int32_t(status), function, line, __builtin_FILE());
}

bool Is(uint32_t mode, const char (&code)[5])
{
    return mode == FourCC(code);
}

// The coloration and its filter, deleted on every path.
struct Coloration
{
    NColoration* coloration = nullptr;
    NColorationFilter* filter = nullptr;
    ~Coloration()
    {
        // The filter goes first, as it was prepared from the coloration.
        jovColor_DeleteFilter(&filter);
        jovColor_DeleteColoration(&coloration);
    }
};

// The result is brought to 8 bits here, so callers can join it to other 8-bit bands.
JovVImage Rendered(const JovVImage& image, const PreviewPipeline& p, bool copySource, bool alphaShift)
{
    Coloration c;
    if (CreatePreviewColoration(*p.channels, p.rgbProfileName, p.mode, copySource, alphaShift, &c.coloration,
                                &c.filter) != 0)
        tvrk::ThrowStatus(psapi::kPSMemFullErr, "the preview's coloration could not be made");
    JovVImage rendered, eight;
    Check(RenderPreviewThroughColoration(image, rendered, c.filter, p.rgbIcc, p.rgbIccSize));
    Check(jovBpc(rendered, eight, 8));
    return eight;
}

// The colour bands' profile by mode.
void AttachProfile(JovVImage& image, uint32_t mode, const PreviewPipeline& p)
{
    // The working profile is chosen first even when an embedded one will be used, so a mode
    // without a row here is refused in either case.
    PreviewProfile profile;
    if (Is(mode, "ECMY") || Is(mode, "CMSF"))
        profile.handle = jovCMM_LoadProfileFromName(p.cmykProfileName.c_str(), 0x7f000080);
    else if (Is(mode, "Grys") || Is(mode, "Gryc") || Is(mode, "GryX"))
        profile.handle = jovCMM_LoadProfileFromFile("@GRAY");
    else if (Is(mode, "LbCl") || Is(mode, "LbCF"))
        profile.handle = jovCMM_LoadProfileFromFile("@CIELAB");
    else if (Is(mode, "RGBC") || Is(mode, "RGBF"))
        profile.handle = jovCMM_LoadProfileFromName(p.rgbProfileName.c_str(), 0x7f000010);
    else
        tvrk::ThrowStatus(kParm, "the document's colour mode has no profile for the preview");
    size_t size = 0;
    // The document's own profile, when it has one, wins over the working one.
    if (p.embeddedIcc && p.embeddedIccSize > 0) {
        JovVImage tagged;
        Check(jovAssignCMM(image, tagged, p.embeddedIcc, p.embeddedIccSize));
        image = tagged;
    } else if (const void* bytes = profile.Bytes(size)) {
        // When the working profile yields no bytes, the image goes on untagged.
        JovVImage tagged;
        Check(jovAssignCMM(image, tagged, bytes, size));
        image = tagged;
    }
}

// The checkerboard in the image's colour space, as large as the image.
JovVImage Checkerboard(const JovVImage& image)
{
    const std::array<uint8_t, 768> tile = PreviewCheckerboardTile();
    auto* block = static_cast<unsigned char*>(std::malloc(tile.size()));
    if (block == nullptr)
        tvrk::ThrowStatus(psapi::kPSMemFullErr, "no room for the checkerboard's tile");
    std::memcpy(block, tile.data(), tile.size());
    JovVImage squares(block, 16, 16, 3, JovVImage::kFormatUChar, 1);
    // Marks the squares as one of the three-band types known to PreviewColorBands, before any
    // conversion reads them.
    squares.SetType(22);
    squares.SetXres(image.Xres());
    squares.SetYres(image.Yres());
    const int type = image.Type();
    const char* target = nullptr;
    int space = 0;
    if (type == 1 || type == 26) {
        target = "@GRAY";
        space = 1;
    } else if (type == 13 || type == 16 || type == 21) {
        target = "@CIELAB";
        space = 2;
    } else if (type == 15) {
        target = "@EuroscaleCoated";
        space = 4;
    }
    // The squares must match the picture's colour space and bands to be blended with it. Types
    // without a target here keep the RGB squares.
    if (target != nullptr) {
        const char* names[] = {target};
        const int values[] = {2};
        const int spaces[] = {space};
        JovVImage converted;
        Check(jovProfileCMM(squares, converted, names, values, spaces, 1, 1, 0.0, 0));
        squares = converted;
    }
    // One tile more than the whole quotient covers any remainder, and the crop removes the
    // surplus: a width of 100 takes 100 / 16 + 1 = 7 tiles, 112 pixels, cut to 100.
    return squares.replicate(image.Xsize() / 16 + 1, image.Ysize() / 16 + 1)
        .extract_area(0, 0, image.Xsize(), image.Ysize());
}

} // namespace

int32_t RenderRepeatPreviewImage(const JovVImage& read, const PreviewPipeline& p, JovVImage& out)
{
    if (p.channels == nullptr || read.IsNull())
        return kNoProfile;
    try {
        JovVImage image = read;
        const int32_t colorBands = PreviewColorBands(image.Type());
        JovVImage alpha;
        bool hasAlpha = false;
        // Number of leading bands already accounted for. An RGB image with transparency has 3
        // colour bands and used is 4, so its extra channels start at band 4.
        int32_t used = colorBands;
        if (colorBands > 0 && image.Bands() > colorBands && p.transparency) {
            alpha = image.extract_bands(colorBands, 1);
            hasAlpha = true;
            used = colorBands + 1;
        }
        // With enough colour channels the colour bands are kept and tagged, and only extra
        // channels need the coloration. Multichannel documents, and those with too few colour
        // channels, are rendered from their separate channels instead.
        if (!Is(p.mode, "Mlth") && HasEnoughColorChannels(*p.channels, p.mode)) {
            JovVImage extra;
            const bool hasExtra = image.Bands() > used;
            if (hasExtra)
                extra = image.extract_bands(used, image.Bands() - used);
            if (hasExtra || hasAlpha)
                image = image.extract_bands(0, colorBands);
            // Done after the split, so that the profile is assigned to the colour bands alone.
            AttachProfile(image, p.mode, p);
            if (hasExtra && CountVisibleAlphaChannels(*p.channels) > 0) {
                JovVImage extra8;
                Check(jovBpc(extra, extra8, 8));
                // The transparency band has been taken out, so the extra bands follow the colours
                // directly and no shift is passed.
                image = Rendered(image.bandjoin(extra8), p, true, false);
            }
        } else {
            // Here the image still contains its transparency band, so the extra channels' band
            // numbers must skip it.
            image = Rendered(image, p, false, hasAlpha);
        }
        if (hasAlpha) {
            JovVImage alpha8;
            // Transparency rejoins as the last band before the repeat is laid out, so it moves
            // with the colours; the code below relies on that position.
            Check(jovBpc(alpha, alpha8, 8));
            image = image.bandjoin(alpha8);
        }
        const VRapport& w = p.scaledRepeat;
        JovVImage repeated;
        // The final area is passed as origin and size: secondRight 10 and extentH 110 give a width
        // of 100 starting at 10.
        Check(jovRapport(image, repeated, p.orientation ? 1 : 0, w.offsetNum, w.offsetDen, 0, 0,
                         w.secondRight, w.secondBottom, w.extentH - w.secondRight, w.extentV - w.secondBottom,
                         0, 0, 0));
        image = repeated;
        if (hasAlpha) {
            // Made after the repeat at the size of the whole picture, so the squares run on evenly
            // instead of being repeated and shifted with the tile.
            const JovVImage background = Checkerboard(image);
            const JovVImage colours = image.extract_bands(0, image.Bands() - 1);
            // Inverted because the blend takes the background where the mask is high: alpha 0
            // becomes 255 and shows the checkerboard.
            const JovVImage transparent = image.extract_bands(image.Bands() - 1, 1).invert();
            image = transparent.blend(background, colours);
        }
        if (p.toMonitor) {
            PreviewProfile monitor;
            monitor.handle = jovCMM_LoadMonitorProfile();
            size_t size = 0;
            // Without monitor profile bytes the picture stays in its own colours, and this is not
            // an error.
            if (const void* bytes = monitor.Bytes(size)) {
                const void* data[] = {bytes};
                const size_t sizes[] = {size};
                const int values[] = {2};
                const int spaces[] = {0};
                JovVImage shown;
                Check(jovProfilesCMM(image, shown, data, sizes, values, spaces, 1, 1, 0.0, 0));
                image = shown;
            }
        }
        // Set only after every step has succeeded, so a failure leaves the caller's image as it
        // was.
        out = image;
        return 0;
    } catch (const NException& e) {
        tvrk::TellCurrentFailure("RenderRepeatPreviewImage");
        // An exception carrying code 0 is returned as -1, since 0 would read as success.
        return e.GetCode() != 0 ? e.GetCode() : -1;
    } catch (const JovVipsError& e) {
        tvrk::TellCurrentFailure("RenderRepeatPreviewImage");
        return e.Status() != 0 ? e.Status() : -1;
    } catch (const std::bad_alloc&) {
        tvrk::TellCurrentFailure("RenderRepeatPreviewImage");
        return psapi::kPSMemFullErr;
    }
}

void WriteRepeatPreviewPNG(const JovVImage& picture, const std::string& path)
{
    // The PNG is encoded completely in memory before the file is written, so an encoding error
    // leaves the reserved file untouched.
    WriteRepeatPreviewFile(path, picture.write_to_buffer(".png"));
}

PreviewProfile::~PreviewProfile()
{
    jovCMM_CloseProfile(&handle);
}

const void* PreviewProfile::Bytes(size_t& size) const
{
    uint32_t length = 0;
    const void* data = nullptr;
    // Asks for the length first and then for the data pointer. The size is set only when both
    // succeed, and nothing here frees the data.
    if (handle == nullptr || jovCMM_GetProfileInformation(handle, 2, &length, sizeof length) != 0 ||
        jovCMM_GetProfileInformation(handle, 3, &data, sizeof data) != 0)
        return nullptr;
    size = length;
    return data;
}
