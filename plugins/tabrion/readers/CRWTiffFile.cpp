/*
 * Reads and writes TIFF images through libtiff, with a single strip in memory. For reading, Open
 * comes first, then ReadHeader, which turns tags into the image's fields, then PrepareRead, which
 * sizes m_strip; ReadRow finds the strip of a row, has LoadStrip fetch it unless it is already
 * held, and points into it. For writing, WriteHeader sets the tags from the fields and makes each
 * row its own strip, which PrepareWrite, WriteRow and FinishWrite then rely on. m_scanline links
 * the steps: while it is 0, neither prepare call goes ahead. libtiff's messages land in m_message
 * and end up in the failure reasons.
 */
#include "plugins/tabrion/readers/CRWTiffFile.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstring>
#include <new>

namespace tvrk::tabrion {

namespace {

// The most a compressed file may expand to: far above what LZW or PackBits reach, and
// still a bound so that a few header bytes cannot ask for gigabytes.
constexpr uint64_t kMaxExpansion = 4096;
// Strips are buffered whole, so this caps the read buffer at 1 GiB whatever RowsPerStrip says.
constexpr uint64_t kMaxStripBytes = uint64_t(1) << 30;

// Receives both errors and warnings of one open file; user is that reader's m_message. Each
// message replaces the one before, so only the last is kept, cut to 511 characters.
int Message(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    auto* message = static_cast<std::string*>(user);
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    *message = std::string(module != nullptr ? module : "TIFF") + ": " + text;
    return 1; // handled: nothing goes to the standard error stream
}

} // namespace

CRWTiffFile::CRWTiffFile(std::string path) : CRWImageFile(std::move(path))
{
    // 1 is the contiguous layout, the same default that Reset restores.
    m_planar = 1;
}

CRWTiffFile::~CRWTiffFile()
{
    // The file has to be closed here: once this destructor is done, the base class can no longer
    // reach this Close or m_tiff.
    CRWTiffFile::Close();
}

// Returns the read state to its defaults; compression 1 means none. ReadHeader begins with it, but
// WriteHeader does not, so a compression chosen through SetProperty is still there when the tags
// are written.
void CRWTiffFile::Reset()
{
    m_compression = 1;
    m_planar = 1;
    m_rowsPerStrip = 0;
    m_scanline = 0;
    m_strip.clear();
    m_heldStrip = -1;
    m_stripsLoaded = 0;
    std::memset(m_lut, 0, sizeof m_lut);
}

// Only pure reading or pure writing is offered; the read-and-write modes answer -36. The mode is
// checked before Close, so a refused mode leaves a file that was already open as it was.
int16_t CRWTiffFile::Open(int16_t mode)
{
    const char* how = nullptr;
    switch (mode) {
    case 1:
    case 32:
        how = "r";
        break;
    case 2:
    case 16:
        how = "w";
        break;
    default:
        return -36;
    }
    Close();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return -108;
    // Warnings too: libtiff reads a damaged directory on, and its warning says what it
    // dropped (a tag it could not read) when the header then looks like another image.
    m_message.clear();
    // The handlers belong to this one file, not to the whole process. libtiff keeps the pointer to
    // m_message for as long as the file is open, while the options themselves can be freed right
    // after the open.
    TIFFOpenOptionsSetErrorHandlerExtR(options, Message, &m_message);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Message, &m_message);
    m_tiff = TIFFOpenExt(m_path.c_str(), how, options);
    TIFFOpenOptionsFree(options);
    // Remembered for Close, which flushes only a file opened for writing, and for WriteHeader,
    // which refuses one opened for reading.
    m_writing = how[0] == 'w';
    if (m_tiff == nullptr)
        return Fail(-36, m_message.empty() ? std::string("libtiff cannot open it") : m_message);
    return 0;
}

int16_t CRWTiffFile::Close()
{
    if (m_tiff != nullptr) {
        if (m_writing)
            TIFFFlush(m_tiff);
        TIFFClose(m_tiff);
        m_tiff = nullptr;
    }
    // The strip goes with the file: a held strip number from the old file would otherwise match
    // the same number in the next one.
    m_strip.clear();
    m_heldStrip = -1;
    return 0;
}

int16_t CRWTiffFile::GetProperty(uint32_t key, void* buffer, int32_t size)
{
    if (key == FourCC("Cprs")) {
        // The property has its own small codes: 1 for PackBits, 2 for LZW, and 0 for no
        // compression or any other scheme. SetProperty maps them back, and there any code but 1
        // and 2 means no compression.
        const int16_t code = m_compression == COMPRESSION_LZW        ? 2
                             : m_compression == COMPRESSION_PACKBITS ? 1
                                                                     : 0;
        if (buffer == nullptr || size != 2)
            return -50;
        std::memcpy(buffer, &code, 2);
        return 0;
    }
    return CRWImageFile::GetProperty(key, buffer, size);
}

int16_t CRWTiffFile::SetProperty(uint32_t key, const void* buffer, int32_t size)
{
    if (key == FourCC("Cprs")) {
        int16_t code = 0;
        if (buffer == nullptr || size != 2)
            return -50;
        std::memcpy(&code, buffer, 2);
        m_compression = code == 1 ? COMPRESSION_PACKBITS : code == 2 ? COMPRESSION_LZW : COMPRESSION_NONE;
        return 0;
    }
    return CRWImageFile::SetProperty(key, buffer, size);
}

// Collects the tags in locals and stores the image's size and layout only after all checks. On
// failure m_scanline is still the 0 from Reset, so PrepareRead refuses to go on.
int16_t CRWTiffFile::ReadHeader()
{
    Reset();
    m_reason.clear();
    if (m_tiff == nullptr)
        return Fail(-36, "the file is not open");
    uint32_t width = 0, length = 0;
    if (!TIFFGetField(m_tiff, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(m_tiff, TIFFTAG_IMAGELENGTH, &length))
        return Fail(-1, "the TIFF has no ImageWidth (256) or ImageLength (257) tag");
    uint16_t compression = 1;
    if (TIFFGetField(m_tiff, TIFFTAG_COMPRESSION, &compression))
        m_compression = compression;

    float xres = 0, yres = 0;
    if (!TIFFGetField(m_tiff, TIFFTAG_XRESOLUTION, &xres) ||
        !TIFFGetField(m_tiff, TIFFTAG_YRESOLUTION, &yres))
        return Fail(-1, "the TIFF has no XResolution (282) or YResolution (283) tag; the import needs "
                        "the image's resolution");
    double h = xres, v = yres;
    uint16_t unit = 0;
    // The resolution is kept in dots per inch: 100 per centimetre becomes 254. A file that says it
    // has no unit gets 72, since its numbers only give an aspect ratio; without the tag the values
    // are taken as inches.
    if (TIFFGetField(m_tiff, TIFFTAG_RESOLUTIONUNIT, &unit)) {
        if (unit == RESUNIT_NONE)
            h = v = 72;
        else if (unit == RESUNIT_CENTIMETER) {
            h *= 2.54;
            v *= 2.54;
        }
    }

    uint16_t samples = 1, bits = 1;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_BITSPERSAMPLE, &bits);

    // 0 is kModeBitmap, so that is also the result for a photometric value not listed below, and
    // for a missing tag unless the samples have 8 bits.
    int16_t mode = 0;
    uint16_t photometric = 0;
    if (TIFFGetField(m_tiff, TIFFTAG_PHOTOMETRIC, &photometric)) {
        switch (photometric) {
        case PHOTOMETRIC_MINISWHITE:
            mode = kModeBitmap;
            break;
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MASK:
            mode = kModeGray;
            break;
        case PHOTOMETRIC_RGB:
            mode = kModeRGB;
            break;
        case PHOTOMETRIC_PALETTE:
            mode = kModeIndexed;
            break;
        case PHOTOMETRIC_SEPARATED:
            mode = kModeCMYK;
            break;
        case PHOTOMETRIC_CIELAB:
            mode = kModeLab;
            break;
        case PHOTOMETRIC_YCBCR:
            return Fail(-4, "the TIFF holds YCbCr colour (PhotometricInterpretation 6)");
        default:
            break;
        }
    } else if (bits == 8) {
        mode = kModeGray;
    }

    if (mode == kModeIndexed) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(m_tiff, TIFFTAG_COLORMAP, &red, &green, &blue))
            return Fail(-1, "the palette TIFF has no ColorMap (320) tag");
        // libtiff holds 2^bits entries; deeper samples have more than 256.
        const size_t entries = bits >= 8 ? 256 : size_t(1) << bits;
        for (size_t i = 0; i < entries; ++i) {
            // Colour map entries have 16 bits and the high byte is kept: 65535 becomes 255. A
            // 4-bit image fills 16 entries and the others stay 0 from Reset.
            m_lut[0][i] = uint8_t(red[i] >> 8);
            m_lut[1][i] = uint8_t(green[i] >> 8);
            m_lut[2][i] = uint8_t(blue[i] >> 8);
        }
    }

    // libtiff gives an absent PlanarConfiguration the standard's default (contiguous).
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_PLANARCONFIG, &planar);
    uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // libtiff's default for a missing tag is the largest 32-bit number, meaning one strip for
    // everything. Clamping to the image length keeps the strip buffer to the image's own size, and
    // a 0 must not stay because RowsInStrip divides by this value.
    if (rowsPerStrip == 0 || rowsPerStrip > length)
        rowsPerStrip = length;

    // libtiff counts all samples in a contiguous row but just one sample in a planar row: 100 RGB
    // pixels at 8 bits are 300 bytes in the first case and 100 in the second.
    const tmsize_t scanline = TIFFScanlineSize64(m_tiff) > 0 ? tmsize_t(TIFFScanlineSize64(m_tiff)) : 0;
    if (width == 0 || length == 0 || scanline <= 0)
        return Fail(-36, "the TIFF's image of " + std::to_string(width) + " x " + std::to_string(length) +
                             " pixels has rows of no size");
    // The image must be something the file's bytes can hold.
    const uint64_t fileLength = uint64_t(TIFFGetSizeProc(m_tiff)(TIFFClientdata(m_tiff)));
    // A planar scanline covers one sample, so the whole image is that many times larger. With the
    // expansion limit, a file of 1000 bytes may state at most 4096000 bytes of pixels.
    const uint64_t perSample = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    if (uint64_t(scanline) * length * perSample > fileLength * kMaxExpansion ||
        uint64_t(scanline) * rowsPerStrip > kMaxStripBytes || width > 1000000 || length > 1000000)
        return Fail(-36, "the TIFF states an image of " + std::to_string(width) + " x " +
                             std::to_string(length) + " pixels, more than its " + std::to_string(fileLength) +
                             " bytes can hold");

    m_columns = int32_t(width);
    m_rows = int32_t(length);
    m_hRes = h;
    m_vRes = v;
    m_channels = int16_t(samples);
    m_depth = int16_t(bits);
    m_mode = mode;
    m_planar = int16_t(planar);
    m_rowsPerStrip = rowsPerStrip;
    m_scanline = uint64_t(scanline);
    m_reason = m_message; // what libtiff noticed on the way, for a caller that refuses the image
    return 0;
}

int16_t CRWTiffFile::PrepareRead()
{
    // A zero scanline means that no header was read with success.
    if (m_tiff == nullptr || m_scanline == 0)
        return -50;
    try {
        m_strip.assign(m_scanline * m_rowsPerStrip, 0);
    } catch (const std::bad_alloc&) {
        return -108;
    }
    // The buffer was just zeroed and holds no strip, so the next LoadStrip must read.
    m_heldStrip = -1;
    m_stripsLoaded = 0;
    return 0;
}

// The last strip may be shorter than the others. With 100 rows at 32 per strip there are 4 strips
// down, and strip 3 starts at row 96 and has 4 rows. In a planar file the numbering runs on
// through the planes, so strip 7 is 7 % 4 = 3 and has 4 rows as well. m_rowsPerStrip must not be
// 0.
uint32_t CRWTiffFile::RowsInStrip(uint32_t strip) const
{
    const uint32_t stripsDown = (uint32_t(m_rows) + m_rowsPerStrip - 1) / m_rowsPerStrip;
    const uint32_t down = strip % stripsDown;
    const uint32_t first = down * m_rowsPerStrip;
    return uint32_t(m_rows) - first < m_rowsPerStrip ? uint32_t(m_rows) - first : m_rowsPerStrip;
}

// Fills m_strip with the given strip, or does nothing if it is already there. Going down the rows
// of one channel reads each strip once; switching between the channels of a planar file at every
// row reads a strip on every call.
int16_t CRWTiffFile::LoadStrip(uint32_t strip)
{
    if (int64_t(strip) == m_heldStrip)
        return 0;
    if (strip >= TIFFNumberOfStrips(m_tiff))
        return Fail(-39, "the TIFF has no strip " + std::to_string(strip));
    const tmsize_t want = tmsize_t(uint64_t(RowsInStrip(strip)) * m_scanline);
    if (uint64_t(want) > m_strip.size())
        return Fail(-39, "strip " + std::to_string(strip) + " is larger than the strips of the TIFF");
    // Marked as empty before the read, because a failed read may have overwritten part of the
    // buffer; otherwise a later call would take the old strip as still held.
    m_heldStrip = -1;
    m_message.clear();
    // Uncompressed strips are read as their stored bytes; the others go through libtiff's decoder.
    // Both get the same limit, which was just checked against the buffer.
    const tmsize_t got = m_compression == COMPRESSION_NONE
                             ? TIFFReadRawStrip(m_tiff, strip, m_strip.data(), want)
                             : TIFFReadEncodedStrip(m_tiff, strip, m_strip.data(), want);
    if (got < 0)
        return Fail(-39, "strip " + std::to_string(strip) + " does not read" +
                             (m_message.empty() ? std::string() : ": " + m_message));
    if (got < want) // a short strip leaves no bytes of an earlier one behind
        std::memset(m_strip.data() + got, 0, size_t(want - got));
    m_heldStrip = strip;
    // Counts real reads only, not rows served from the held strip.
    ++m_stripsLoaded;
    return 0;
}

int16_t CRWTiffFile::ReadRow(int32_t row, int16_t channel, const uint8_t** data, int32_t* length)
{
    // An empty m_strip means that PrepareRead was not called or that FinishRead has released the
    // buffer; this reader does not prepare itself.
    if (m_tiff == nullptr || m_strip.empty() || data == nullptr || length == nullptr || row < 0 ||
        row >= m_rows)
        return -50;
    uint16_t sample = 0;
    if (m_planar == PLANARCONFIG_CONTIG) {
        // An interleaved row cannot be given out as one channel, so with several samples the
        // caller must pass -1 and gets the whole interleaved row. Channel 0 is accepted only when
        // there is a single sample.
        if (!((m_channels == 1 && channel == 0) || (m_channels > 1 && channel == -1)))
            return Fail(-36, "the TIFF holds " + std::to_string(m_channels) +
                                 " samples a pixel, interleaved: channel " + std::to_string(channel) +
                                 " is not one row");
    } else {
        // The same as channel >= m_channels: with 3 planes, channels 0 to 2 pass.
        if (channel < 0 || channel + 1 >= m_channels + 1)
            return Fail(-36, "the TIFF has no channel " + std::to_string(channel));
        sample = uint16_t(channel);
    }
    // libtiff numbers the samples of separate planes from 0.
    const uint32_t strip = TIFFComputeStrip(m_tiff, uint32_t(row), sample);
    const int16_t err = LoadStrip(strip);
    if (err != 0)
        return err;
    *data = m_strip.data() + uint64_t(uint32_t(row) % m_rowsPerStrip) * m_scanline;
    *length = int32_t(m_scanline);
    return 0;
}

int16_t CRWTiffFile::FinishRead()
{
    m_strip.clear();
    m_strip.shrink_to_fit();
    m_heldStrip = -1;
    return 0;
}

// Needs the size, mode, depth, channels and resolution to be set beforehand. Modes without a case
// below, the 16-bit ones among them, answer -1.
int16_t CRWTiffFile::WriteHeader()
{
    if (m_tiff == nullptr || !m_writing)
        return -36;
    uint16_t photometric = 0;
    switch (m_mode) {
    case kModeBitmap:
        photometric = PHOTOMETRIC_MINISWHITE;
        break;
    case kModeGray:
        photometric = PHOTOMETRIC_MINISBLACK;
        break;
    case kModeIndexed:
        photometric = PHOTOMETRIC_PALETTE;
        break;
    case kModeRGB:
        photometric = PHOTOMETRIC_RGB;
        break;
    case kModeCMYK:
        photometric = PHOTOMETRIC_SEPARATED;
        break;
    case kModeLab:
        photometric = PHOTOMETRIC_CIELAB;
        break;
    default:
        return -1;
    }
    if (m_planar == 0)
        m_planar = 1;
    TIFF* t = m_tiff;
    // The chain stops at the first tag libtiff refuses, and the header then fails with -1.
    // RowsPerStrip 1 makes each row a strip of its own, so WriteRow can finish a row with one
    // call. BitsPerSample has to be set before the colour map further down, because libtiff takes
    // the number of map entries from it.
    bool ok = TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0) &&
              TIFFSetField(t, TIFFTAG_HOSTCOMPUTER, "Apple Mac & PowerMac") &&
              TIFFSetField(t, TIFFTAG_MAKE, "Tavorin Software") &&
              TIFFSetField(t, TIFFTAG_MODEL, "PS 3.xx") && TIFFSetField(t, TIFFTAG_SOFTWARE, "Plug-Ins") &&
              TIFFSetField(t, TIFFTAG_DOCUMENTNAME, m_path.c_str()) &&
              TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(m_planar)) &&
              TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(m_columns)) &&
              TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(m_rows)) &&
              TIFFSetField(t, TIFFTAG_COMPRESSION, m_compression) &&
              TIFFSetField(t, TIFFTAG_XPOSITION, 0.0f) && TIFFSetField(t, TIFFTAG_YPOSITION, 0.0f) &&
              TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
              TIFFSetField(t, TIFFTAG_XRESOLUTION, float(m_hRes)) &&
              TIFFSetField(t, TIFFTAG_YRESOLUTION, float(m_vRes)) &&
              TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric) &&
              TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(m_channels)) &&
              TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(m_depth)) &&
              TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1u);
    if (ok && !m_icc.empty())
        ok = TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(m_icc.size()), m_icc.data());
    if (ok && m_mode == kModeIndexed) {
        const size_t entries = m_depth >= 8 ? 256 : size_t(1) << (m_depth > 0 ? m_depth : 1);
        // Three tables of 256 entries, one after the other. A value is moved to the high byte, so
        // 255 is stored as 65280 and comes back as 255 when ReadHeader shifts it down.
        std::vector<uint16_t> map(3 * 256, 0);
        for (size_t i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                map[size_t(c) * 256 + i] = uint16_t(m_lut[c][i] << 8);
        (void)entries; // libtiff reads 2^bits entries of each table
        ok = TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
    if (!ok)
        return -1;
    // Kept in step with the tag set above. The scanline size can be asked for only now, since
    // libtiff works it out from the width, samples, depth and layout.
    m_rowsPerStrip = 1;
    m_scanline = uint64_t(TIFFScanlineSize64(t));
    return m_scanline > 0 ? 0 : -1;
}

int16_t CRWTiffFile::PrepareWrite()
{
    // The scanline size comes from WriteHeader, which therefore has to succeed first. One scanline
    // is enough, because a strip is one row here.
    if (m_tiff == nullptr || m_scanline == 0)
        return -50;
    try {
        m_strip.assign(m_scanline, 0);
    } catch (const std::bad_alloc&) {
        return -108;
    }
    return 0;
}

int16_t CRWTiffFile::WriteRow(int32_t row, int16_t channel, const uint8_t* data, int32_t length)
{
    if (m_tiff == nullptr || data == nullptr || row < 0 || row >= m_rows || length < 0 || m_strip.empty())
        return -50;
    // Only planar files have strips for each channel; for interleaved rows, and for a negative
    // channel, the sample is 0.
    const uint16_t sample = m_planar == PLANARCONFIG_SEPARATE && channel > 0 ? uint16_t(channel) : 0;
    const uint32_t strip = TIFFComputeStrip(m_tiff, uint32_t(row), sample);
    // Bytes past one scanline are ignored. The row is copied because libtiff's write calls take a
    // buffer that is not const, while the caller's data is.
    const size_t n = size_t(length) < m_strip.size() ? size_t(length) : m_strip.size();
    std::memcpy(m_strip.data(), data, n);
    const tmsize_t written =
        m_compression == COMPRESSION_NONE
            ? TIFFWriteRawStrip(m_tiff, strip, m_strip.data(), tmsize_t(m_strip.size()))
            : TIFFWriteEncodedStrip(m_tiff, strip, m_strip.data(), tmsize_t(m_strip.size()));
    return written < 0 ? int16_t(-34) : int16_t(0);
}

int16_t CRWTiffFile::FinishWrite()
{
    m_strip.clear();
    // The flush is done here so that a failed write reaches the caller as -34; Close flushes too
    // but drops the result.
    if (m_tiff != nullptr && !TIFFFlush(m_tiff))
        return -34;
    return 0;
}

} // namespace tvrk::tabrion
