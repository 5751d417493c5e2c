#pragma once
// The Stork GRT engraving file: 8-bit greyscale lines, one a document column, each
// running from the bottom row to the top, after a 256-byte file header, a 150 x 150
// preview and a block of zeros; a raster block and an output-data block may follow.
// Reading checks every size and offset against the file before it touches a pixel;
// writing keeps the header bytes it does not own.
#include "libs/rapport/Rapport.h"
#include "plugins/storkcommon/GrtRasterBlock.h"
#include "plugins/storkcommon/LittleEndianBlock.h"
#include "plugins/storkcommon/StorkDrops.h"
#include "plugins/storkcommon/StorkHeader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tvrk::stork {

constexpr int32_t kGrtPreviewSide = 150;
constexpr int64_t kGrtPreviewOffset = 256;
constexpr int64_t kGrtDataOffset = 23780; // header, preview and 1024 zeros
// The largest width or height the plug-in handles (its 'mxsz').
constexpr int32_t kGrtMaxSide = 32767;

// Pseudo-random numbers 0..32767 for the split data offset: a fixed sequence of our own,
// the same on every platform (only the sum of the parts matters to a reader).
class GrtOffsetNoise
{
public:
    explicit GrtOffsetNoise(uint32_t seed = 1) : m_state(seed) {}
    int32_t Next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return int32_t((m_state >> 16) & 0x7FFF);
    }

private:
    uint32_t m_state;
};

class GrtFileHeader
{
public:
    static constexpr size_t kSize = 256;
    static constexpr int16_t kOutputPresent = 1 << 2;
    static constexpr int16_t kRasterPresent = 1 << 1;

    // A fresh header: zeros, with 1 in the output flags.
    GrtFileHeader() { m_block.Put<30, int16_t>(1); }
    explicit GrtFileHeader(const uint8_t* bytes) { m_block.CopyIn(bytes); }

    const std::array<uint8_t, kSize>& Bytes() const { return m_block.Bytes(); }

    int32_t DataOffsetBase() const { return m_block.Get<0, int32_t>(); }
    int32_t LineCount() const { return m_block.Get<4, int32_t>(); }
    int32_t LineLength() const { return m_block.Get<8, int32_t>(); }
    int32_t Drop() const { return m_block.Get<12, int32_t>(); }
    int32_t ResolutionX() const { return m_block.Get<16, int32_t>(); } // dots per metre
    int32_t ResolutionY() const { return m_block.Get<20, int32_t>(); }
    int16_t OutputFlags() const { return m_block.Get<30, int16_t>(); }
    int16_t RasterFlags() const { return m_block.Get<34, int16_t>(); }
    int32_t RasterOffset() const { return m_block.Get<108, int32_t>(); }
    int32_t OutputOffset() const { return m_block.Get<112, int32_t>(); }
    // The sum of the four parts, in 64 bits (a hostile file cannot overflow it).
    int64_t DataOffset() const;

    void SetLineCount(int32_t v) { m_block.Put<4, int32_t>(v); }
    void SetLineLength(int32_t v) { m_block.Put<8, int32_t>(v); }
    void SetDrop(int32_t v) { m_block.Put<12, int32_t>(v); }
    void SetResolutionX(int32_t v) { m_block.Put<16, int32_t>(v); }
    void SetResolutionY(int32_t v) { m_block.Put<20, int32_t>(v); }
    void SetOutputFlags(int16_t v) { m_block.Put<30, int16_t>(v); }
    void SetRasterFlags(int16_t v) { m_block.Put<34, int16_t>(v); }
    // Each also marks its block present when the offset is not 0.
    void SetRasterOffset(int32_t offset);
    void SetOutputOffset(int32_t offset);
    // Three 16-bit parts from the noise, the 32-bit part the remainder.
    void SplitDataOffset(int32_t offset, GrtOffsetNoise& noise);

private:
    LittleEndianBlock<kSize> m_block;
};

// A document resource as the reader makes it: a four-character type and its bytes.
struct GrtResource
{
    std::string type;
    std::vector<uint8_t> bytes;
};

// A greyscale document: rows top to bottom; resolutions in 16.16 fixed dots per inch;
// resources in the order the reader adds them (ids 4000 + index).
struct GrtDocument
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
    int32_t hRes = 0;
    int32_t vRes = 0;
    std::vector<GrtResource> resources;

    const GrtResource* Find(const std::string& type) const;
};

// The 'Rapp' record (native order) for a drop along a column: GrtDropToRapport and
// GrtDropFromRapport of plugins/storkcommon/StorkDrops.h.
// 'Rapp' resource bytes are big-endian.
std::vector<uint8_t> GrtRapportBytes(const Rapport& record);
std::optional<Rapport> GrtRapportFromBytes(const std::vector<uint8_t>& bytes);

// Dots per metre to 16.16 dots per inch and back (rounded half away from zero).
int32_t GrtDotsPerMetreToFixedDpi(int32_t dotsPerMetre);
int32_t GrtFixedDpiToDotsPerMetre(int32_t fixedDpi);

// Reads a whole file; throws base::FileFormatError naming the field that is wrong.
GrtDocument ReadGrt(const uint8_t* data, size_t size);
// The same checks and resources without the pixels: linesOffset receives where the
// lines start (line x, byte k: column x, row height - 1 - k).
GrtDocument ReadGrtLayout(const uint8_t* data, size_t size, int64_t& linesOffset);

// The preview of a document: 150 x 150, upright, scaled by one step both ways, black
// where the image does not reach. At least one sample is taken each way.
std::array<uint8_t, kGrtPreviewSide * kGrtPreviewSide> MakeGrtPreview(const GrtDocument& document);

// The records a save writes, taken from the document's resources or made fresh; the
// options dialog edits them between PrepareGrtSave and WriteGrt.
// The output data stays linked to the raster block (so the records do not move).
struct GrtSaveRecords
{
    GrtSaveRecords() = default;
    GrtSaveRecords(const GrtSaveRecords&) = delete;
    GrtSaveRecords& operator=(const GrtSaveRecords&) = delete;

    GrtFileHeader header;
    GrtRasterBlock raster;
    std::unique_ptr<CSTK_SEP_Outputdata> output;
};
void PrepareGrtSave(const GrtDocument& document, GrtSaveRecords& records);
// The file's bytes. Sizes outside 1..32767 are refused (std::invalid_argument).
std::vector<uint8_t> WriteGrt(const GrtDocument& document, GrtSaveRecords& records, GrtOffsetNoise& noise);

} // namespace tvrk::stork
