/*
 * Moves pixels, resolution, document resources and colour profile between image files and a host
 * layer port. ReadFile opens the image, and Read shapes the port after it before CopyImageToPort
 * fills the port tile by tile. WriteFile goes the other way: Write has CopyPortToImage fill an
 * image in memory, assigns that to the opened image, and the file is written last. Both copies
 * share TransferSetup, which checks the arguments and owns the region. Results are 16-bit statuses
 * with 0 for success, and the open, close, read, write and copy methods turn exceptions into such
 * statuses.
 */
#include "framework/extensions/CVipsLayerPort.h"

#include "framework/extensions/CPSRsrcController.h"
#include "framework/extensions/SelectionPlanes.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/geometric/TImageRect.h"
#include "libs/geometric/TileGrid.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/cmm/jovCMM.h"
#include "platform/psapi/ImageModes.h"
#include "platform/psapi/PSCodes.h"
#include "platform/vips/jovVips.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

using tvrk::extensions::SelectedPlaneCount;
using tvrk::extensions::SelectedTransparencyPlane;

namespace {

// The statuses down to kTransferFault tell which part of a transfer was absent or failed;
// kFileMissing is OpenImage's answer for a path it does not accept.
constexpr int16_t kNoPort = -29998;
constexpr int16_t kNoImage = -29997;
constexpr int16_t kNoRegion = -29996;
constexpr int16_t kRegionNotPrepared = -29995;
constexpr int16_t kTransferFault = -29999;
constexpr int16_t kFileMissing = -43;
constexpr int32_t kCodingLabq = 2;
constexpr int32_t kInterpretationLab = 13;
constexpr int32_t kLabqFormat = kJovCMMFormatLabPacked;
constexpr int32_t kLab8Format = kJovCMMFormatLab8;

// 25.4 as the single-precision value the stored resolutions were computed with.
const double kMillimetresPerInch = double(25.4f);

int16_t StatusOf(const JovVipsError& error)
{
    // An exception that carries status 0 would read as success to the caller, so it becomes -1.
    return error.Status() != 0 ? error.Status() : int16_t{-1};
}

// A record over a prepared region's pixels, one plane per band.
TImageRect RecordOver(unsigned char* base, const VRect& tile, int32_t bands, size_t sampleBytes,
                      size_t bytesPerLine)
{
    TImageRect record{};
    record.Kind = 3;
    record.Bounds = tile;
    record.FirstChannel = 0;
    record.LastChannel = int16_t(bands - 1);
    // Samples are interleaved: with 4 bands of 2 bytes the next pixel is 8 bytes on, the next band
    // of the same pixel 2 bytes on, and the depth is 16. The row step comes from the caller, since
    // rows in a prepared region may be longer than the tile.
    record.ColumnStep = int32_t(sampleBytes * size_t(bands));
    record.RowStep = int32_t(bytesPerLine);
    record.PlaneStep = int32_t(sampleBytes);
    // Band k is plane k. The second bound keeps the loop inside the record's fixed table.
    for (int32_t k = 0; k < bands && k < kImageRectChannels; ++k)
        record.ChannelTable[k] = int16_t(k);
    record.Data = base;
    record.Depth = int16_t(sampleBytes * 8);
    return record;
}

} // namespace

// ---- the face of file-backed ports: every operation refused ----

int16_t CFileFormatLayerPort::ProbeFile(const char*, int32_t[8])
{
    return -1;
}

int16_t CFileFormatLayerPort::Probe(JovVImage&, int32_t[8])
{
    return -1;
}

int16_t CFileFormatLayerPort::ReadFile(const char*, CPILayerPort*, int32_t*, int32_t*, void**, size_t*,
                                       CPSRsrcController*)
{
    return -1;
}

int16_t CFileFormatLayerPort::Read(JovVImage&, CPILayerPort*, int32_t*, int32_t*, void**, size_t*,
                                   CPSRsrcController*)
{
    return -1;
}

int16_t CFileFormatLayerPort::WriteFile(const char*, CPILayerPort*, int32_t, int32_t, int32_t)
{
    return -1;
}

int16_t CFileFormatLayerPort::Write(JovVImage&, CPILayerPort*, int32_t, int32_t)
{
    return -1;
}

// ---- mapping tables ----

int32_t CVipsLayerPort::ToFixedInch(double pixelsPerMillimetre)
{
    // The result is in 16.16 dots per inch: 10 pixels per millimetre give 16646143.75, cut to
    // 16646143, just under 254 times 65536 because the single-precision 25.4 is slightly small.
    // The negated test below also catches a NaN, for which both comparisons are false and the cast
    // would be undefined.
    const double fixed = std::trunc(pixelsPerMillimetre * kMillimetresPerInch * 65536.0);
    // A file's resolution is outside input: one that does not fit 16.16 is no resolution.
    if (!(fixed >= 0.0 && fixed <= double(std::numeric_limits<int32_t>::max())))
        return 0;
    return int32_t(fixed);
}

double CVipsLayerPort::FromFixedInch(int32_t fixed)
{
    // Divides by the same single-precision constant that ToFixedInch multiplies by, so a value
    // survives the round trip except for the fraction cut there. 19660800 is 300 dots per inch and
    // gives about 11.811 pixels per millimetre.
    return double(fixed) / 65536.0 / kMillimetresPerInch;
}

// The interpretation picks a row and the bits pick a column: 22 with 16 bits gives mode 11, and 15
// with 32 bits is refused because its row has -1 there. The outputs are written after the last
// check, so a refused pair leaves them alone.
bool CVipsLayerPort::HostModeOf(int32_t interpretation, int32_t bits, int32_t* mode, int32_t* depth)
{
    struct Row
    {
        int32_t modes[4]; // 1, 8, 16, 32 bits; -1 for none
    };
    Row row{};
    switch (interpretation) {
    case 0: // multiband
        row = {{-1, 7, 14, -1}};
        break;
    case 1:  // B_W
    case 26: // GREY16
        row = {{0, 1, 10, -1}};
        break;
    case 13: // LAB
        row = {{-1, 9, 12, -1}};
        break;
    case 15: // CMYK
        row = {{-1, 4, 13, -1}};
        break;
    case 17: // RGB
    case 22: // sRGB
    case 25: // RGB16
        row = {{-1, 3, 11, 16}};
        break;
    default:
        return false;
    }
    int32_t column = 0;
    switch (bits) {
    case 1:
        column = 0;
        break;
    case 8:
        column = 1;
        break;
    case 16:
        column = 2;
        break;
    case 32:
        column = 3;
        break;
    default:
        return false;
    }
    if (row.modes[column] < 0)
        return false;
    *mode = row.modes[column];
    *depth = bits;
    return true;
}

// The way back from a port's mode to an image's band format and interpretation. The depth and not
// the mode chooses between the narrow and the wide form: mode 3 gives 17 with 8-bit samples at
// depth 8, and 25 with 16-bit samples at depth 16.
bool CVipsLayerPort::FileFormOf(int32_t mode, int32_t depth, int32_t* bandFormat, int32_t* interpretation)
{
    const bool grey = mode == 0 || mode == 1 || mode == 10;
    if (depth == 1 && !grey)
        return false;
    // A depth of 32 has no file form here, although HostModeOf accepts it for RGB when reading.
    if (depth != 1 && depth != 8 && depth != 16)
        return false;
    const bool wide = depth == 16;
    // Some families use one number for both widths, such as 15 for modes 4 and 13; there the band
    // format alone tells the widths apart.
    int32_t narrow = -1, broad = -1;
    if (grey) {
        narrow = 1;
        broad = 26;
    } else if (mode == 3 || mode == 11 || mode == 16) {
        narrow = 17;
        broad = 25;
    } else if (mode == 4 || mode == 13) {
        narrow = 15;
        broad = 15;
    } else if (mode == 7 || mode == 14) {
        narrow = 0;
        broad = 0;
    } else if (mode == 9 || mode == 12) {
        narrow = 13;
        broad = 21;
    } else {
        return false;
    }
    *bandFormat = wide ? JovVImage::kFormatUShort : JovVImage::kFormatUChar;
    *interpretation = wide ? broad : narrow;
    return true;
}

// ---- files ----

int16_t CVipsLayerPort::OpenImage(const char* path, JovVImage** image, const char* mode)
{
    try {
        // On success the caller owns the new image and gives it back through CloseImage; on
        // failure the pointer is not set.
        if (path == nullptr || image == nullptr || mode == nullptr)
            return -1;
        namespace fs = std::filesystem;
        // With an error code the file system queries report trouble as a false answer instead of
        // an exception.
        std::error_code error;
        const fs::path file(path);
        const std::string m = mode;
        if (m == "w") {
            // A new file may be written into an existing folder; an existing path must be
            // a regular file.
            const fs::file_status status = fs::status(file, error);
            // A bare name such as out.tif has an empty parent path, which is no folder to test, so
            // the current folder stands in for it.
            const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
            if (!fs::is_directory(folder, error) || (fs::exists(status) && !fs::is_regular_file(status)))
                return kFileMissing;
        } else if (!fs::is_regular_file(file, error)) {
            // A folder or a device is refused in the same way as an absent file, before the image
            // library sees the path.
            return kFileMissing;
        }
        *image = new JovVImage(path, mode);
        return 0;
    } catch (const JovVipsError& e) {
        return StatusOf(e);
    } catch (...) {
        tvrk::TellCurrentFailure("CVipsLayerPort::OpenImage");
        return -1;
    }
}

// Renders into a local image and hands it over after the last step, so a failure leaves the
// caller's image as it was. The resolutions are 16.16 dots per inch, as ToFixedInch makes them.
int16_t CVipsLayerPort::RenderText(JovVImage& image, const char* text, int32_t size, int32_t width,
                                   int32_t hRes, int32_t vRes)
{
    JovFontMap* map = jov_text_newfmap();
    if (map == nullptr)
        return -108;
    const std::string font = "Arial Normal " + std::to_string(size);
    char path[4096] = {};
    void* configuration = jov_text_fcConfigGetCurrent();
    int16_t status = 0;
    // The font file's path has to be known before it can be added, and the short circuit skips the
    // adding when it is not.
    if (jov_text_fontfile(path, sizeof path) != 0 || jov_text_addfontfile(configuration, path) != 0) {
        status = -1;
    } else {
        // 4718592 becomes 72.0; the renderer takes it rounded to a whole number, while the image
        // below keeps the fraction.
        const double h = hRes / 65536.0, v = vRes / 65536.0;
        JovVImage rendered;
        status = static_cast<int16_t>(
            jovText(rendered, text, font.c_str(), width, 0, int(std::lround(h)), int(std::lround(v)), map));
        // Comes before the status is looked at, so the configuration is cleared after a failed
        // rendering too.
        jov_text_fcConfigFontClear(configuration);
        if (status == 0) {
            try {
                // An image stores pixels per millimetre, so 72 dots per inch become about 2.83.
                rendered.SetXres(float(h) / 25.4f);
                rendered.SetYres(float(v) / 25.4f);
                image = rendered.invert();
            } catch (const JovVipsError& e) {
                status = e.Status();
            }
        }
    }
    jov_text_deletefmap(&map);
    return status;
}

int16_t CVipsLayerPort::CloseImage(JovVImage** image)
{
    try {
        if (image != nullptr) {
            // Deleting a null image does nothing, and the pointer is set to null afterwards, so
            // closing twice is harmless.
            delete *image;
            *image = nullptr;
        }
        return 0;
    } catch (const JovVipsError& e) {
        return StatusOf(e);
    } catch (...) {
        tvrk::TellCurrentFailure("CVipsLayerPort::CloseImage");
        return -1;
    }
}

int16_t CVipsLayerPort::ProbeFile(const char* path, int32_t values[8])
{
    JovVImage* image = nullptr;
    int16_t status = OpenImage(path, &image, "r");
    if (status != 0)
        return status;
    const int16_t probed = Probe(*image, values);
    status = CloseImage(&image);
    (void)probed; // the probe learns nothing yet
    return status;
}

int16_t CVipsLayerPort::Probe(JovVImage&, int32_t[8])
{
    return 777;
}

int16_t CVipsLayerPort::ReadFile(const char* path, CPILayerPort* port, int32_t* hRes, int32_t* vRes,
                                 void** profile, size_t* profileSize, CPSRsrcController* resources)
{
    JovVImage* image = nullptr;
    const int16_t opened = OpenImage(path, &image, "r");
    if (opened != 0)
        return opened;
    // Every failure is answered: the read's own status unless closing failed first.
    const int16_t read = Read(*image, port, hRes, vRes, profile, profileSize, resources);
    // The image is closed after a failed read as well. Whatever Read hands out must therefore not
    // point into the image.
    const int16_t closed = CloseImage(&image);
    return read != 0 ? read : closed;
}

int16_t CVipsLayerPort::WriteFile(const char* path, CPILayerPort* port, int32_t hRes, int32_t vRes, int32_t)
{
    JovVImage* image = nullptr;
    const int16_t opened = OpenImage(path, &image, "w");
    if (opened != 0)
        return opened;
    int16_t status = Write(*image, port, hRes, vRes);
    // The file is written only when the pixels have arrived complete in the image; a failed
    // transfer goes straight to closing.
    if (status == 0) {
        try {
            image->write();
        } catch (const JovVipsError& e) {
            status = StatusOf(e);
        } catch (...) {
            tvrk::TellCurrentFailure("CVipsLayerPort::WriteFile");
            status = -1;
        }
    }
    const int16_t closed = CloseImage(&image);
    return status != 0 ? status : closed;
}

// ---- image to port ----

int16_t CVipsLayerPort::Read(JovVImage& image, CPILayerPort* port, int32_t* hRes, int32_t* vRes,
                             void** profile, size_t* profileSize, CPSRsrcController* resources)
{
    try {
        if (port == nullptr)
            return kNoPort;
        int32_t mode = 0, depth = 0;
        // The mode is set before the depth and the channels, because the colour mask below is
        // asked for the mode the port then reports.
        if (!HostModeOf(image.Type(), image.Bbits(), &mode, &depth))
            return -1;
        if (const int16_t status = port->SetMode(mode))
            return status;
        if (const int16_t status = port->SetDepth(depth))
            return status;

        ChannelSelection selection{};
        selection.mode = -1;
        selection.mask[kChannelListComposite] = psapi::ColorChannelMask(port->GetMode());
        // A band count that differs from the colour planes means transparency: an RGB image with 4
        // bands has 3 expected and gets the transparency channel. Packed Lab holds its three
        // colours in 4 bytes, so one more is expected and its fourth band is not taken for
        // transparency.
        const int32_t expected = SelectedPlaneCount(selection) + (image.Coding() == kCodingLabq ? 1 : 0);
        if (image.Bands() != expected)
            selection.mask[kChannelListTransparency] = 1;
        if (const int16_t status = port->SetChannels(selection))
            return status;
        // The order is top, left, bottom, right, so the height comes before the width.
        if (const int16_t status = port->SetRect(VRect{0, 0, image.Ysize(), image.Xsize()}))
            return status;

        if (hRes != nullptr)
            *hRes = ToFixedInch(image.Xres());
        if (vRes != nullptr)
            *vRes = ToFixedInch(image.Yres());

        if (resources != nullptr) {
            if (JovRsrcCtrl* handle = jov_RsrcCtrl_Init(image.image())) {
                // The bytes come from the handle, so SetData takes its copy before the handle is
                // disposed of. Its status is not passed on: a block with a malformed record keeps
                // the records before it, and the pixels are still read.
                size_t size = 0;
                const void* data = nullptr;
                if (jov_RsrcCtrl_GetRsrcData(handle, &size, &data) == 0 && data != nullptr && size > 0)
                    resources->SetData(data, int32_t(size)); // at most JOV_RSRC_MAX_BYTES
                jov_RsrcCtrl_Dispose(handle);
            }
        }

        const void* bytes = nullptr;
        size_t size = 0;
        // A profile embedded in the image wins. Without one, a checksum stored in the image may
        // name a profile in the colour module's cache. When neither is found the outputs are not
        // written, so the caller sets them to null and 0 beforehand.
        if (jov_meta_get_blob(image.image(), "icc-profile-data", &bytes, &size) != 0) {
            bytes = nullptr;
            size = 0;
            int checksum = 0;
            if (jov_image_get_int(image.image(), "jov-icc-checksum", &checksum) == 0) {
                if (jovCMMProfile cached = jovCMM_GetProfileFromCache(uint32_t(checksum))) {
                    const void* pointer = nullptr;
                    // The size query fills exactly 32 bits, so it needs a variable of that width
                    // and not the size_t used elsewhere.
                    uint32_t count = 0;
                    if (jovCMM_GetProfileInformation(cached, kJovCMMInfoDataPointer, &pointer,
                                                     sizeof pointer) == 0 &&
                        jovCMM_GetProfileInformation(cached, kJovCMMInfoDataSize, &count, sizeof count) ==
                            0) {
                        bytes = pointer;
                        size = count;
                    }
                }
            }
        }
        if (bytes != nullptr && size > 0 && profile != nullptr && profileSize != nullptr) {
            // The copy outlives the image, and the caller frees it with free. It is handed over
            // before the pixels are copied, so it has to be freed even when the read then fails.
            void* block = std::malloc(size);
            if (block == nullptr)
                return psapi::kPSMemFullErr;
            std::memcpy(block, bytes, size);
            *profile = block;
            *profileSize = size;
        }
        // Comes last because the transfer needs the port's mode, depth, channels and rectangle in
        // place.
        return CopyImageToPort(port, &image, 0);
    } catch (const JovVipsError& e) {
        return StatusOf(e);
    } catch (...) {
        tvrk::TellCurrentFailure("CVipsLayerPort::Read");
        return -1;
    }
}

namespace {

// What both directions of a transfer need of the port and the image: the selection,
// where the transparency lies among the record's planes, a region and the sample layout.
struct TransferSetup
{
    ChannelSelection selection{};
    // A plane number from 0 within the selection, or negative when no transparency is selected.
    int32_t transparencyAt = -1;
    _VipsRegion* region = nullptr;
    int32_t width = 0, height = 0, bands = 0;
    size_t sampleBytes = 0;

    TransferSetup() = default;
    // A copy would hold the same region and free it a second time.
    TransferSetup(const TransferSetup&) = delete;
    TransferSetup& operator=(const TransferSetup&) = delete;
    // Frees the region on each way out of a transfer, exceptions included.
    ~TransferSetup() { jov_region_free(region); }

    // Has to succeed before the other members are used. Port and image are tested first because
    // the lines below call into both, and each failure has its own status.
    int16_t Start(CPILayerPort* port, JovVImage* image)
    {
        if (port == nullptr)
            return kNoPort;
        if (image == nullptr || image->IsNull())
            return kNoImage;
        port->GetChannels(&selection);
        transparencyAt = SelectedTransparencyPlane(selection);
        region = jov_region_create(image->image());
        if (region == nullptr)
            return kNoRegion;
        width = image->Xsize();
        height = image->Ysize();
        bands = image->Bands();
        // An unknown band format shows as 0 bytes and is refused below, along with more bands than
        // the record's channel table can hold.
        sampleBytes = jov_format_sizeof(image->BandFmt());
        if (sampleBytes == 0 || bands <= 0 || bands > kImageRectChannels)
            return -1;
        return 0;
    }

    // The record over a tile's pixels, with the transparency plane as its mask.
    TImageRect Record(unsigned char* base, const VRect& tile, size_t bytesPerLine, TImageMask& mask) const
    {
        TImageRect record = RecordOver(base, tile, bands, sampleBytes, bytesPerLine);
        // The mask lies in the same interleaved pixels: with 4 bands of 1 byte and transparency at
        // plane 3 it starts at base + 3 and steps 4 bytes per pixel. The record keeps a pointer to
        // the caller's mask, so the mask has to live as long as the record is used.
        if (transparencyAt >= 0 && transparencyAt < bands) {
            mask = TImageMask{};
            mask.data = base + size_t(transparencyAt) * sampleBytes;
            mask.rowBytes = record.RowStep;
            mask.colBytes = record.ColumnStep;
            record.Mask = &mask;
        }
        return record;
    }
};

} // namespace

int16_t CVipsLayerPort::CopyImageToPort(CPILayerPort* port, JovVImage* image, int32_t)
{
    try {
        TransferSetup setup;
        if (const int16_t status = setup.Start(port, image))
            return status;
        const int32_t width = setup.width, height = setup.height, bands = setup.bands;
        const size_t sampleBytes = setup.sampleBytes;
        const bool labq = image->Type() == kInterpretationLab && image->Coding() == kCodingLabq;
        // The unpacking below counts on 4 bytes per pixel, so any other layout is refused before a
        // pixel is touched.
        if (labq && (bands != 4 || sampleBytes != 1))
            return -1;
        // Packed Lab is unpacked into a tile of our own, never in libvips' buffers: a
        // memory image's region addresses the image itself, which must stay packed.
        std::vector<unsigned char> unpacked;
        // One line of converted pixels, 3 bytes each, before they are spread to 4.
        std::vector<unsigned char> row;
        const VRect all{0, 0, height, width};
        CNewDataController controller;
        VRect tile{};
        // The tiles start at the image's corner and are cut at its edges, so the last ones may be
        // smaller.
        RectFirstTile(all, kReadTile, kReadTile, 0, 0, tile);
        do {
            const JovRect rect{tile.left, tile.top, tile.right - tile.left, tile.bottom - tile.top};
            JovRegionView view{};
            if (jov_region_prepare(setup.region, &rect, &view) != 0)
                return kRegionNotPrepared;
            // The prepared view may begin above or left of the tile. With view.left 240, tile.left
            // 256 and 3 bands of 1 byte, the tile starts 48 bytes into the line.
            unsigned char* base = view.data + size_t(tile.top - view.top) * view.bytesPerLine +
                                  size_t(tile.left - view.left) * sampleBytes * size_t(bands);
            size_t bytesPerLine = view.bytesPerLine;
            if (labq) {
                // The rows of the own tile follow each other without a gap: a tile 256 pixels wide
                // has lines of 1024 bytes, whatever the view's line length is.
                const size_t line = size_t(rect.width) * 4;
                unpacked.resize(line * size_t(rect.height));
                row.resize(size_t(rect.width) * 3);
                for (int32_t y = 0; y < rect.height; ++y) {
                    unsigned char* to = unpacked.data() + size_t(y) * line;
                    // Converted line by line because the view's lines can be longer than the
                    // tile's pixels.
                    if (jovCMM_ConvertLab2Lab(base + size_t(y) * view.bytesPerLine, kLabqFormat, row.data(),
                                              kLab8Format, rect.width) != 0)
                        return kTransferFault;
                    for (int32_t x = 0; x < rect.width; ++x) {
                        // The three Lab bytes go to the front of a 4-byte pixel and the fourth is
                        // set to 0. Keeping the 4-band layout lets the record below be built from
                        // the image's band count, as for any other image.
                        std::memcpy(to + size_t(x) * 4, row.data() + size_t(x) * 3, 3);
                        to[size_t(x) * 4 + 3] = 0;
                    }
                }
                base = unpacked.data();
                bytesPerLine = line;
            }
            TImageMask mask{};
            // From here on base and bytesPerLine describe either the library's view or the
            // unpacked tile, and the transfer need not know which.
            const TImageRect record = setup.Record(base, tile, bytesPerLine, mask);
            // Read has set the port's rectangle to start at 0, 0, so the tile's corner in the
            // image is its corner in the port too.
            if (const int16_t status =
                    CPSLayerProcs::TransferChannelTiles(port->GetPortsSuite(), &controller, record, *port,
                                                        setup.selection, tile, tile.left, tile.top))
                return status;
        } while (RectNextTile(all, kReadTile, kReadTile, 0, 0, tile, true));
        return 0;
    } catch (const JovVipsError& e) {
        return StatusOf(e);
    } catch (...) {
        tvrk::TellCurrentFailure("CVipsLayerPort::CopyImageToPort");
        return kTransferFault;
    }
}

// ---- port to image ----

int16_t CVipsLayerPort::Write(JovVImage& image, CPILayerPort* port, int32_t hRes, int32_t vRes)
{
    try {
        if (port == nullptr)
            return kNoPort;
        const VRect bounds = port->GetRect();
        ChannelSelection selection{};
        port->GetChannels(&selection);
        // Counts the planes selected in the port, so selected transparency becomes a band of the
        // file.
        const int32_t bands = SelectedPlaneCount(selection);
        int32_t format = 0, interpretation = 0;
        if (!FileFormOf(port->GetMode(), port->GetDepth(), &format, &interpretation))
            return -1;
        // Widened first, since the difference of two 32-bit edges can exceed 32 bits.
        const int64_t width = int64_t(bounds.right) - bounds.left,
                      height = int64_t(bounds.bottom) - bounds.top;
        // An empty rectangle or selection is refused here, and the sides are limited before they
        // are multiplied.
        if (width <= 0 || height <= 0 || bands <= 0 || width > JovVImage::kMaxSide ||
            height > JovVImage::kMaxSide)
            return -1;
        // 1000 by 800 pixels with 4 bands of 16 bits make 6400000 bytes. The limit is tested in 64
        // bits, before the cast to size_t.
        const uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(bands) *
                               (format == JovVImage::kFormatUShort ? 2u : 1u);
        if (bytes > JovVImage::kMaxMemoryBytes)
            return psapi::kPSMemFullErr;
        void* block = std::malloc(size_t(bytes));
        if (block == nullptr)
            return psapi::kPSMemFullErr;
        JovVImage memory(block, int32_t(width), int32_t(height), bands, format, 1);
        memory.SetCoding(0);
        memory.SetType(interpretation);
        // The port's resolution is in 16.16 dots per inch, while the image stores pixels per
        // millimetre.
        memory.SetXres(FromFixedInch(hRes));
        memory.SetYres(FromFixedInch(vRes));
        if (const int16_t status = CopyPortToImage(&memory, port, 0))
            return status;
        // Reached when all pixels have been copied, so after a failure the caller's image is
        // unchanged. The file itself is written later, by WriteFile.
        image.Assign(memory);
        return 0;
    } catch (const JovVipsError& e) {
        return StatusOf(e);
    } catch (...) {
        tvrk::TellCurrentFailure("CVipsLayerPort::Write");
        return -1;
    }
}

int16_t CVipsLayerPort::CopyPortToImage(JovVImage* image, CPILayerPort* port, int32_t)
{
    try {
        TransferSetup setup;
        if (const int16_t status = setup.Start(port, image))
            return status;
        const int32_t width = setup.width, height = setup.height;
        // Only a memory image has pixels to write into; a file image is read-only.
        unsigned char* memory = static_cast<unsigned char*>(image->image()->data);
        if (memory == nullptr)
            return -1;
        // Reading along the port's own tile size matches the pieces to the way the port stores its
        // pixels; a port that reports no usable size is read in pieces of 128 by 128.
        VPoint origin{}, size{};
        port->GetTileGrid(&origin, &size);
        if (size.h <= 0 || size.v <= 0)
            size = VPoint{128, 128};
        const VRect all{0, 0, height, width};
        // The record covers the whole image from its origin, so that the transfer's
        // positions and the record's agree whatever the tile.
        TImageMask mask{};
        // The memory rows have no padding: 1000 pixels of 4 bands with 2 bytes give 8000 bytes per
        // line, which matches the block Write allocates. The mask is declared outside the loop
        // because this one record serves all tiles.
        const TImageRect record =
            setup.Record(memory, all, size_t(width) * size_t(setup.bands) * setup.sampleBytes, mask);
        CNewDataController controller;
        VRect tile{};
        RectFirstTile(all, size.h, size.v, 0, 0, tile);
        do {
            // The record stays the same on each pass, and the tile selects the part of it to fill.
            // The first failure ends the copy with its status and leaves the remaining tiles
            // unread.
            if (const int16_t status =
                    CPSLayerProcs::ReadPortPixelsTiled(port->GetPortsSuite(), &controller, *port,
                                                       setup.selection, record, tile, tile.left, tile.top))
                return status;
        } while (RectNextTile(all, size.h, size.v, 0, 0, tile, true));
        return 0;
    } catch (const JovVipsError& e) {
        return StatusOf(e);
    } catch (...) {
        tvrk::TellCurrentFailure("CVipsLayerPort::CopyPortToImage");
        return kTransferFault;
    }
}
