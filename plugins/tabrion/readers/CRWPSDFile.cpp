/*
 * Parses a big-endian PSD file into header fields and resources, then hands out rows of its merged
 * image. ReadHeader walks the file front to back, since each section's place follows from the
 * length of the one before, and keeps the resource block, the channel classes and the scanline
 * offsets in members. ReadRow uses those offsets to seek straight to a row, so rows may come in
 * any order, and all rows share one buffer. The resource getters search the kept block without
 * touching the file again. m_headerRead turns true only after the whole header passed its checks,
 * and row reads depend on it.
 */
#include "plugins/tabrion/readers/CRWPSDFile.h"

#include "framework/extensions/records/ImageResourceWalk.h"
#include "libs/rapport/RepeatRecords.h"
#include "platform/base/ByteReader.h"
#include "platform/base/FileFormatError.h"
#include "platform/base/PackBits.h"
#include "platform/psapi/ImageModes.h"

#include <cstring>
#include <new>

namespace tvrk::tabrion {

namespace {

constexpr const char* kFormat = "PSD";

// Reads n bytes at the current position into out; the caller checked n against the file.
bool ReadExact(std::FILE* f, uint8_t* out, size_t n)
{
    // A zero count succeeds without calling fread, because an empty vector may hand over a null
    // data pointer.
    return n == 0 || std::fread(out, 1, n, f) == n;
}

// A section read whole: its 4-byte length, checked against what the file still holds.
std::vector<uint8_t> ReadSection(std::FILE* f, uint64_t fileLength, const char* section)
{
    uint8_t len[4];
    // The position is taken before the length is read, so that both the bound below and the error
    // messages count from the section's start.
    const long at = std::ftell(f);
    if (at < 0 || !ReadExact(f, len, 4))
        throw base::FileFormatError(kFormat, section, at, "the length is cut short");
    base::ByteReader r(len, 4, uint64_t(at), kFormat, section);
    const uint32_t n = r.U32();
    // The sum is made in 64 bits: a stated length near 4 GB would wrap in 32 bits and pass as a
    // small one. The test comes before the vector is made, so a false length cannot ask for the
    // memory.
    if (uint64_t(at) + 4 + n > fileLength)
        throw base::FileFormatError(kFormat, section, at, "the section runs past the end of the file");
    std::vector<uint8_t> bytes(n);
    if (!ReadExact(f, bytes.data(), n))
        throw base::FileFormatError(kFormat, section, at + 4, "the section is cut short");
    return bytes;
}

// A header's mode past the deep modes the reader knows has no colour channels.
int16_t ColourChannelsOf(int16_t mode)
{
    return mode <= kModeDuotone16 ? int16_t(psapi::ColorChannelCount(mode)) : int16_t(0);
}

} // namespace

// Drops everything a header read left behind, so that a second read starts from nothing and a
// failed one leaves no half-filled state. The open file and m_reason are not touched, which lets
// ReadHeader reset first and record the reason afterwards.
void CRWPSDFile::Reset()
{
    m_headerRead = false;
    m_fileChannels = 0;
    m_compression = 0;
    m_rowBytes = 0;
    m_dataStart = 0;
    m_resources.clear();
    m_classes.clear();
    m_counts.clear();
    m_starts.clear();
    m_row.clear();
    m_packed.clear();
    m_rows = m_columns = 0;
    m_depth = m_mode = 0;
    m_hRes = m_vRes = 0;
    std::memset(m_lut, 0, sizeof m_lut);
}

// Turns exceptions from the checked part into codes: the section and field readers throw, while
// plain checks return through Fail. After either kind of failure m_headerRead is false, so Mode,
// Rows and the like answer -1.
int16_t CRWPSDFile::ReadHeader()
{
    m_reason.clear();
    try {
        return ReadHeaderChecked();
    } catch (const std::bad_alloc&) {
        Reset();
        return Fail(-108, "no memory for the file's header");
    } catch (const std::exception& e) {
        Reset();
        return Fail(-36, e.what());
    }
}

// Each ReadSection call leaves the file position at the start of the next section, so the calls
// must stay in file order and none may be left out, even where its bytes are not used.
int16_t CRWPSDFile::ReadHeaderChecked()
{
    Reset();
    if (m_file == nullptr)
        return Fail(-36, "the file is not open");
    m_fileLength = FileLength();
    if (std::fseek(m_file, 0, SEEK_SET) != 0)
        return Fail(-36, "the file cannot be read from its start");
    uint8_t head[26];
    if (!ReadExact(m_file, head, sizeof head))
        return Fail(-36, "the file is shorter than the 26-byte PSD header");
    if (!IsPsd(head, sizeof head))
        return Fail(-36, "the file does not start with \"8BPS\"");
    base::ByteReader h(head, sizeof head, 0, kFormat, "header");
    h.Skip(12); // signature, version (ignored), reserved
    const int16_t channels = h.S16();
    const uint32_t rows = h.U32();
    const uint32_t columns = h.U32();
    const int16_t depth = h.S16();
    const int16_t mode = h.S16();
    // These limits also keep the 64-bit products further down from overflowing: 32767 channels of
    // 300000 rows, at 1200000 bytes for a 32-bit row of 300000 pixels, come to about 1.2e16 bytes.
    if (channels <= 0 || rows == 0 || columns == 0 || rows > 300000 || columns > 300000 ||
        (depth != 1 && depth != 8 && depth != 16 && depth != 32))
        return Fail(-36, "the header states " + std::to_string(channels) + " channels of " +
                             std::to_string(columns) + " x " + std::to_string(rows) + " pixels at " +
                             std::to_string(depth) +
                             " bits (1 to 300000 pixels a side; 1, 8, 16 or 32 "
                             "bits)");

    // Colour-mode data: an indexed image's palette, then skipped by its stated length
    // whatever that is, so a section of another length cannot derail what follows.
    const std::vector<uint8_t> colour = ReadSection(m_file, m_fileLength, "colour mode data");
    if (mode == kModeIndexed) {
        if (colour.size() < 768)
            throw base::FileFormatError(kFormat, "colour mode data", 26,
                                        "the palette is shorter than 768 bytes");
        // One copy fills all three tables, because the section stores 256 red values, then 256
        // green, then 256 blue, just as m_lut lies in memory.
        std::memcpy(m_lut, colour.data(), 768);
    }

    m_resources = ReadSection(m_file, m_fileLength, "image resources");
    // An empty resource block is accepted and leaves both resolutions 0; a block that has
    // resources but no 1005 among them fails the header.
    if (!m_resources.empty()) {
        const uint8_t* resolution = nullptr;
        uint32_t resolutionSize = 0;
        FindResource(1005, &resolution, &resolutionSize);
        if (resolution == nullptr)
            return Fail(-1, "the image resources hold no resolution information (resource 1005)");
        base::ByteReader res(resolution, resolutionSize, 0, kFormat, "resolution information");
        // Both resolutions are 16.16 fixed point: a stored 4718592 divided by 65536 gives 72. The
        // four bytes between them are skipped.
        const int32_t h16 = res.S32();
        res.Skip(4);
        const int32_t v16 = res.S32();
        m_hRes = h16 / 65536.0;
        m_vRes = v16 / 65536.0;
    }

    // Layer and mask information: the first layer record's channel IDs classify the
    // merged image's channels.
    const long layerAt = std::ftell(m_file);
    const std::vector<uint8_t> layers = ReadSection(m_file, m_fileLength, "layer and mask information");
    const int16_t colourChannels = ColourChannelsOf(mode);
    m_classes.assign(size_t(channels), ChannelClass::Extra);
    int colourSeen = 0, transparencySeen = 0;
    // Too short a section for a layer record: the channels are classed by the mode alone. An RGB
    // image of 4 channels gets three Color, and the fourth stays Extra.
    if (layers.size() < 33) {
        for (int16_t c = 0; c < channels && c < colourChannels; ++c)
            m_classes[size_t(c)] = ChannelClass::Color;
    } else {
        // Only the first 1024 bytes are looked at. After the 24 bytes up to and including the
        // channel count, that leaves room for 166 entries of 6 bytes; a record that claims more is
        // counted as far as the window goes.
        const size_t window = layers.size() < 1024 ? layers.size() : 1024;
        base::ByteReader lr(layers.data(), window, uint64_t(layerAt) + 4, kFormat, "layer records");
        // The layer info length, the layer count and the first layer's rectangle (4 + 2 + 16
        // bytes) come before the record's channel count.
        lr.Skip(22);
        const int16_t recordChannels = lr.S16();
        for (int16_t i = 0; i < recordChannels && lr.Remaining() >= 6; ++i) {
            const int16_t id = lr.S16();
            lr.Skip(4);
            if (id == -2)
                continue; // a layer mask is no channel of the merged image
            if (id == -1)
                ++transparencySeen;
            else
                ++colourSeen;
        }
        // Only the counts matter, not the order of the IDs: colour channels come first in the
        // merged image, then transparency, and the rest stay Extra. With IDs -1, 0, 1, 2 and a
        // file of 5 channels, channels 0 to 2 are Color, 3 is Transparency and 4 is Extra.
        int16_t c = 0;
        for (; c < channels && c < colourSeen; ++c)
            m_classes[size_t(c)] = ChannelClass::Color;
        for (int t = 0; c < channels && t < transparencySeen; ++c, ++t)
            m_classes[size_t(c)] = ChannelClass::Transparency;
    }

    const long dataAt = std::ftell(m_file);
    uint8_t comp[2];
    if (dataAt < 0 || !ReadExact(m_file, comp, 2))
        return Fail(-36, "the file ends before its image data");
    m_compression = int16_t((comp[0] << 8) | comp[1]);
    const uint64_t scanlines = uint64_t(uint16_t(channels)) * rows;
    // Rows are padded to whole bytes: 10 columns at 1 bit take (10 + 7) / 8 = 2 bytes.
    m_rowBytes = (uint64_t(uint16_t(depth)) * columns + 7) / 8;
    if (m_compression == 1) {
        // The table holds one 2-byte count for each scanline of every channel and stands in front
        // of all the packed data. Its size is checked against the file before three buffers are
        // sized from the scanline count.
        const uint64_t tableBytes = scanlines * 2;
        if (uint64_t(dataAt) + 2 + tableBytes > m_fileLength)
            return Fail(-36, "the file ends inside the run-length table of the image data");
        std::vector<uint8_t> table(tableBytes);
        if (!ReadExact(m_file, table.data(), table.size()))
            return Fail(-36, "the run-length table of the image data is cut short");
        m_counts.resize(scanlines);
        m_starts.resize(scanlines + 1);
        m_starts[0] = 0;
        // Running sums turn the counts into offsets: counts 10, 20, 5 give starts 0, 10, 30, 35.
        // The extra last entry is the total, which the check below holds against the file length,
        // so no single row can lie past the end.
        for (uint64_t i = 0; i < scanlines; ++i) {
            m_counts[i] = uint16_t((table[2 * i] << 8) | table[2 * i + 1]);
            m_starts[i + 1] = m_starts[i] + m_counts[i];
        }
        m_dataStart = uint64_t(dataAt) + 2 + tableBytes;
        if (m_dataStart + m_starts[scanlines] > m_fileLength)
            return Fail(-36, "the run-length image data runs past the end of the file");
    } else if (m_compression == 0) {
        m_dataStart = uint64_t(dataAt) + 2;
        if (m_dataStart + scanlines * m_rowBytes > m_fileLength)
            return Fail(-36, "the image data runs past the end of the file");
    } else {
        return Fail(-36, "the image data is compressed with method " + std::to_string(m_compression) +
                             " (zip); only raw and run-length data are read");
    }

    // The fields are set only now, after the last check, and m_headerRead last of all.
    m_fileChannels = channels;
    m_rows = int32_t(rows);
    m_columns = int32_t(columns);
    m_depth = depth;
    m_mode = mode;
    m_headerRead = true;
    return 0;
}

void CRWPSDFile::FindResource(int16_t id, const uint8_t** data, uint32_t* size) const
{
    Find(FourCC("8BIM"), id, data, size);
}

void CRWPSDFile::FindTyped(uint32_t type, const uint8_t** data, uint32_t* size) const
{
    // The -1 is a filler: Find compares the number for "8BIM" records only.
    Find(type, -1, data, size);
}

int16_t CRWPSDFile::GetThumbnail(Thumbnail& thumbnail) const
{
    // The fields are read into a local and moved out at the end, so the caller's thumbnail is
    // unchanged when the resource is cut short. The compressed bytes start after 28 bytes of
    // numbers.
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    FindResource(1036, &data, &length);
    if (data == nullptr)
        return -1;
    try {
        base::ByteReader r(data, length, 0, kFormat, "thumbnail resource");
        Thumbnail t;
        t.format = r.S32();
        t.width = r.S32();
        t.height = r.S32();
        t.rowBytes = r.S32();
        t.totalSize = r.S32();
        const uint32_t compressed = r.U32();
        t.bitsPerPixel = r.S16();
        t.planes = r.S16();
        const uint8_t* bytes = r.Take(compressed);
        t.data.assign(bytes, bytes + compressed);
        thumbnail = std::move(t);
    } catch (const base::FileFormatError&) {
        return -36;
    }
    return 0;
}

int16_t CRWPSDFile::GetRepeatDescription(void* buffer, int32_t* size) const
{
    if (size == nullptr)
        return -50;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    // Zeroed first, because a 'VRap' resource shorter than the structure is accepted and its
    // missing tail must read as zero. A 'Rapp' that is too short counts as absent instead.
    VRapport out{};
    FindTyped(FourCC("VRap"), &data, &length);
    if (data != nullptr) {
        std::memcpy(&out, data, length < sizeof out ? length : sizeof out);
        rapport::EndianVRapport(&out);
    } else {
        FindTyped(FourCC("Rapp"), &data, &length);
        if (data == nullptr || length < sizeof(Rapport))
            return -1;
        Rapport stored{};
        std::memcpy(&stored, data, sizeof stored);
        rapport::EndianRapport(&stored);
        rapport::Rapport2VRapport(&out, &stored);
    }
    // The size query comes after the search, so it too answers -1 when the file has no
    // description.
    if (buffer == nullptr) {
        *size = int32_t(sizeof out);
        return 0;
    }
    if (*size < int32_t(sizeof out))
        return -108;
    std::memcpy(buffer, &out, sizeof out);
    *size = int32_t(sizeof out);
    return 0;
}

// The first record of the type: for "8BIM" the one numbered id, for any other type the
// first typed record.
void CRWPSDFile::Find(uint32_t type, int16_t id, const uint8_t** data, uint32_t* size) const
{
    // Returning false ends the walk at the first match. Without a match the outputs are not
    // written, so callers must set data to null beforehand and test it afterwards.
    extensions::WalkImageResources(m_resources.data(), m_resources.size(), 4000,
                                   [&](const psapi::ImageResourceRecord& rec) {
                                       if (rec.type == type && (type != FourCC("8BIM") || rec.id == id)) {
                                           *data = rec.data;
                                           *size = rec.size;
                                           return false;
                                       }
                                       return true;
                                   });
}

CRWPSDFile::ChannelClass CRWPSDFile::ClassOf(int16_t channel) const
{
    // A channel outside the header's range, or any channel before a header was read, counts as
    // Extra.
    if (channel < 0 || size_t(channel) >= m_classes.size())
        return ChannelClass::Extra;
    return m_classes[size_t(channel)];
}

int16_t CRWPSDFile::GetImageResource(int16_t id, void* buffer, int32_t* size) const
{
    if (size == nullptr)
        return -50;
    const uint8_t* found = nullptr;
    uint32_t foundSize = 0;
    FindResource(id, &found, &foundSize);
    if (found == nullptr)
        return -1;
    if (buffer == nullptr) {
        *size = int32_t(foundSize);
        return 0;
    }
    // On entry *size is the room in the buffer; on success it becomes the resource's true length.
    if (*size < int32_t(foundSize))
        return -50;
    std::memcpy(buffer, found, foundSize);
    *size = int32_t(foundSize);
    return 0;
}

int16_t CRWPSDFile::PrepareRead()
{
    if (!m_headerRead || m_rowBytes == 0)
        return -50;
    try {
        m_row.assign(m_rowBytes, 0);
        // Room for a packed row with generous overhead, rounded up to an even size: a 300-byte row
        // gives 300 + 726 / 127 = 305, then 306. ReadRowChecked refuses a count above this, so the
        // buffer is never overrun.
        size_t packed = m_rowBytes + (2 * m_rowBytes + 126) / 127;
        packed += packed & 1;
        m_packed.assign(packed, 0);
    } catch (const std::bad_alloc&) {
        return -108;
    }
    return 0;
}

int16_t CRWPSDFile::ReadRow(int32_t row, int16_t channel, const uint8_t** data, int32_t* length)
{
    try {
        return ReadRowChecked(row, channel, data, length);
    } catch (const std::bad_alloc&) {
        return Fail(-108, "no memory for a row");
    } catch (const std::exception& e) {
        return Fail(-50, e.what());
    }
}

int16_t CRWPSDFile::ReadRowChecked(int32_t row, int16_t channel, const uint8_t** data, int32_t* length)
{
    if (!m_headerRead || m_rowBytes == 0 || data == nullptr || length == nullptr)
        return -50;
    if (row < 0 || row >= m_rows || channel < 0 || channel >= m_fileChannels)
        return -50;
    // Prepares the buffers on demand, so a row can be read without PrepareRead or again after
    // FinishRead.
    if (m_row.size() != m_rowBytes) {
        const int16_t err = PrepareRead();
        if (err != 0)
            return err;
    }
    // Scanlines are stored channel after channel: row 5 of channel 2 in an image of 100 rows is
    // scanline 205. The same index serves the count table and the raw layout.
    const uint64_t i = uint64_t(row) + uint64_t(channel) * uint64_t(m_rows);
    if (m_compression == 1) {
        const uint64_t n = m_counts[i];
        const std::string where = "row " + std::to_string(row) + " of channel " + std::to_string(channel);
        // A count larger than the packed buffer cannot belong to a row of this width.
        if (n > m_packed.size())
            return Fail(-36, where + ": its run-length count " + std::to_string(n) +
                                 " is more than a packed row of this width holds");
        if (std::fseek(m_file, long(m_dataStart + m_starts[i]), SEEK_SET) != 0 ||
            !ReadExact(m_file, m_packed.data(), n))
            return Fail(-36, where + " is cut short");
        if (!base::PackBits::Decode(m_packed.data(), n, m_row.data(), m_row.size()))
            return Fail(-36, where + ": its run-length data does not make one row");
    } else {
        if (std::fseek(m_file, long(m_dataStart + i * m_rowBytes), SEEK_SET) != 0 ||
            !ReadExact(m_file, m_row.data(), m_row.size()))
            return Fail(-36, "row " + std::to_string(row) + " of channel " + std::to_string(channel) +
                                 " is cut short");
    }
    *data = m_row.data();
    *length = int32_t(m_row.size());
    return 0;
}

int16_t CRWPSDFile::FinishRead()
{
    // Only the row buffers go; the header, the resources and the offsets stay usable.
    m_row.clear();
    m_row.shrink_to_fit();
    m_packed.clear();
    m_packed.shrink_to_fit();
    return 0;
}

} // namespace tvrk::tabrion
