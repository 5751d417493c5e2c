#pragma once
// The host's native document format, big-endian: the header, the palette of an
// indexed image, the resolution resource (1005), the channel classes of the first
// layer record, and the merged image data, raw or run-length (PackBits) rows addressed
// by scanline index row + channel x rows.

#include "plugins/tabrion/readers/CRWImageFile.h"

#include <cstdint>
#include <vector>

namespace tvrk::tabrion {

class CRWPSDFile : public CRWImageFile
{
public:
    enum class ChannelClass : uint8_t { Color, Transparency, LayerMask, Extra };

    using CRWImageFile::CRWImageFile;

    int16_t ReadHeader() override;
    int16_t PrepareRead() override;
    int16_t ReadRow(int32_t row, int16_t channel, const uint8_t** data, int32_t* length) override;
    int16_t FinishRead() override;
    // The write side does nothing.
    int16_t WriteRow(int32_t, int16_t, const uint8_t*, int32_t) override { return 0; }

    // Each -1 before a header was read.
    int16_t Mode() const { return m_headerRead ? m_mode : int16_t(-1); }
    int32_t Rows() const { return m_headerRead ? m_rows : -1; }
    int32_t Columns() const { return m_headerRead ? m_columns : -1; }
    int16_t Depth() const { return m_headerRead ? m_depth : int16_t(-1); }
    int16_t Channels() const { return m_headerRead ? m_fileChannels : int16_t(-1); }
    double HorizontalResolution() const { return m_headerRead ? m_hRes : -1; }
    double VerticalResolution() const { return m_headerRead ? m_vRes : -1; }
    // The bytes of an image resource of the file (1039 ICC profile, 1007 display
    // information, 1006 alpha names): a null buffer asks for the size in *size; -50 for a
    // null size or a buffer smaller than the resource, -1 when the file has none.
    int16_t GetImageResource(int16_t id, void* buffer, int32_t* size) const;
    // The file's repeat description as a native VRapport (520 bytes): its first 'VRap'
    // resource, else its first 'Rapp' widened. A null buffer asks for the size; a size
    // under 520 gives -108, a file without either -1.
    int16_t GetRepeatDescription(void* buffer, int32_t* size) const;
    // The thumbnail resource (1036): its numbers and its compressed bytes.
    struct Thumbnail
    {
        int32_t format = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t rowBytes = 0;
        int32_t totalSize = 0;
        int16_t bitsPerPixel = 0;
        int16_t planes = 0;
        std::vector<uint8_t> data;
    };
    // -1 without the resource, -36 when it is shorter than it says.
    int16_t GetThumbnail(Thumbnail& thumbnail) const;
    ChannelClass ClassOf(int16_t channel) const;
    int16_t Compression() const { return m_compression; }
    void Reset();

private:
    int16_t ReadHeaderChecked();
    // The first plain resource of the number in the file's block; data stays null without one.
    void FindResource(int16_t id, const uint8_t** data, uint32_t* size) const;
    // The first typed resource of the type; data stays null without one.
    void FindTyped(uint32_t type, const uint8_t** data, uint32_t* size) const;
    void Find(uint32_t type, int16_t id, const uint8_t** data, uint32_t* size) const;
    int16_t ReadRowChecked(int32_t row, int16_t channel, const uint8_t** data, int32_t* length);

    bool m_headerRead = false;
    int16_t m_fileChannels = 0;
    int16_t m_compression = 0;
    uint64_t m_rowBytes = 0;
    uint64_t m_dataStart = 0;
    uint64_t m_fileLength = 0;
    std::vector<uint8_t> m_resources;
    std::vector<ChannelClass> m_classes;
    // Run-length byte counts per scanline, and the offset of each scanline's bytes from
    // the data start (one more than the scanlines).
    std::vector<uint16_t> m_counts;
    std::vector<uint64_t> m_starts;
    std::vector<uint8_t> m_row;
    std::vector<uint8_t> m_packed;
};

} // namespace tvrk::tabrion
