/*
 * Reads GRT greyscale files into a document and writes documents back. Each line in the file is
 * one image column stored from the bottom up, so both directions go through the same
 * transposition. Reading checks the header and each block against the file size and keeps the raw
 * blocks as typed resources beside a repeat record. Saving takes two steps: PrepareGrtSave builds
 * the header, output data and raster block from those resources, then WriteGrt completes and
 * serialises them. WriteGrt changes the records it is given and needs their output data to exist.
 */
#include "plugins/storkgrt/GrtFile.h"

#include "libs/rapport/RepeatRecords.h"
#include "platform/base/ByteReader.h"
#include "platform/base/FileFormatError.h"
#include "plugins/storkcommon/StorkClamp.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tvrk::stork {

namespace {

// Bytes taken for a raster or output-data block when reading, and the room set aside for each when
// writing.
constexpr int32_t kResourceSize = 256;

[[noreturn]] void Refuse(const std::string& section, int64_t offset, const std::string& detail)
{
    throw base::FileFormatError("GRT", section, offset, detail);
}

void CheckSide(int32_t value, const char* name, int64_t offset)
{
    // Passing this check also keeps width x height positive for the size computations that follow.
    if (value < 1 || value > kGrtMaxSide)
        Refuse("file header", offset,
               std::string(name) + " " + std::to_string(value) + " is outside 1.." +
                   std::to_string(kGrtMaxSide));
}

// A block of `length` bytes at `at` must lie inside the file.
void CheckBlock(int64_t at, int64_t length, size_t size, const char* name, int64_t field)
{
    // Comparing with size - length avoids the sum at + length, which could overflow, and the
    // middle test keeps that difference from going negative. In a file of 1000 bytes, a 256-byte
    // block may start at 744 at the latest.
    if (at < 0 || length > int64_t(size) || at > int64_t(size) - length)
        Refuse("file header", field,
               std::string(name) + " at " + std::to_string(at) + " (" + std::to_string(length) +
                   " bytes) lies outside the file of " + std::to_string(size) + " bytes");
}

// Line x of a file, byte k, is the pixel of column x, row height - 1 - k: copy(line
// index, row index) for each pair, in square blocks so that neither side is walked a
// whole row apart at each byte.
template <class Copy> void TransposeLines(int32_t width, int32_t height, Copy copy)
{
    constexpr int32_t kBlock = 64;
    // The indexes are computed in size_t, because the product of two sides need not fit in 32
    // bits.
    const size_t w = size_t(width);
    const size_t h = size_t(height);
    for (int32_t x0 = 0; x0 < width; x0 += kBlock) {
        const int32_t x1 = std::min(width, x0 + kBlock);
        for (int32_t k0 = 0; k0 < height; k0 += kBlock) {
            const int32_t k1 = std::min(height, k0 + kBlock);
            for (int32_t x = x0; x < x1; ++x)
                for (int32_t k = k0; k < k1; ++k)
                    copy(size_t(x) * h + size_t(k), (h - 1 - size_t(k)) * w + size_t(x));
        }
    }
}

int32_t SaturateInt32(double v)
{
    // The clamp comes before the narrowing, so a value beyond the range becomes the nearest limit
    // instead of wrapping.
    return int32_t(std::clamp<int64_t>(TruncateToInteger(v), INT32_MIN, INT32_MAX));
}

} // namespace

int64_t GrtFileHeader::DataOffset() const
{
    // The position is spread over a base and three signed 16-bit parts. They are summed in 64
    // bits, so odd values from a file cannot overflow before CheckBlock judges the result.
    return int64_t(DataOffsetBase()) + m_block.Get<100, int16_t>() + m_block.Get<102, int16_t>() +
           m_block.Get<104, int16_t>();
}

void GrtFileHeader::SetRasterOffset(int32_t offset)
{
    m_block.Put<108, int32_t>(offset);
    // A non-zero offset also marks the block as present; an offset of 0 leaves the flag as it was
    // and does not clear it.
    if (offset != 0)
        SetRasterFlags(int16_t(RasterFlags() | kRasterPresent));
}

void GrtFileHeader::SetOutputOffset(int32_t offset)
{
    m_block.Put<112, int32_t>(offset);
    if (offset != 0)
        SetOutputFlags(int16_t(OutputFlags() | kOutputPresent));
}

// Splits the offset so that DataOffset adds up to it again. Each part is a noise value scaled by
// the offset, made positive and capped at 32767, and the base takes whatever remains, even if
// negative. An offset of 1000 with parts 500, 250 and 750 gets a base of -500.
void GrtFileHeader::SplitDataOffset(int32_t offset, GrtOffsetNoise& noise)
{
    int16_t parts[3];
    for (int16_t& part : parts) {
        const int64_t v = TruncateToInteger(double(noise.Next()) / 32767.0 * double(offset));
        part = int16_t(std::min<int64_t>(v < 0 ? -v : v, INT16_MAX));
    }
    m_block.Put<100, int16_t>(parts[0]);
    m_block.Put<102, int16_t>(parts[1]);
    m_block.Put<104, int16_t>(parts[2]);
    m_block.Put<0, int32_t>(int32_t(int64_t(offset) - parts[0] - parts[1] - parts[2]));
}

// Returns the first resource of that type, or null. The pointer leads into the vector and is lost
// once resources are added or removed.
const GrtResource* GrtDocument::Find(const std::string& type) const
{
    for (const GrtResource& r : resources)
        if (r.type == type)
            return &r;
    return nullptr;
}

std::vector<uint8_t> GrtRapportBytes(const Rapport& record)
{
    // The bytes are swapped in a copy, so the caller's record stays in host order.
    Rapport big = record;
    rapport::EndianRapport(&big);
    std::vector<uint8_t> bytes(sizeof big);
    std::memcpy(bytes.data(), &big, sizeof big);
    return bytes;
}

std::optional<Rapport> GrtRapportFromBytes(const std::vector<uint8_t>& bytes)
{
    // Too short a resource gives no record; bytes beyond the record's size are ignored.
    if (bytes.size() < sizeof(Rapport))
        return std::nullopt;
    Rapport r;
    std::memcpy(&r, bytes.data(), sizeof r);
    rapport::EndianRapport(&r);
    return r;
}

int32_t GrtDotsPerMetreToFixedDpi(int32_t dotsPerMetre)
{
    // 10000 dots a metre are 254 dpi, stored as 254 x 65536. Results too large for 16.16 are held
    // at the limit.
    return SaturateInt32(dotsPerMetre * 25.4 / 1000.0 * 65536.0);
}

int32_t GrtFixedDpiToDotsPerMetre(int32_t fixedDpi)
{
    const float dpm = float(fixedDpi) / 65536.0f * 1000.0f / 25.4f;
    // Rounding, not cutting, lets 254 dpi return as 10000 even when the float division lands
    // slightly below it.
    return SaturateInt32(RoundHalfAway(dpm));
}

// Fills in all of the document but its pixels and reports where the lines begin. The offset is set
// only after all checks have passed; a failed check leaves by exception.
GrtDocument ReadGrtLayout(const uint8_t* data, size_t size, int64_t& linesOffset)
{
    base::ByteReader reader(data, size, 0, "GRT", "file header", base::ByteOrder::Little);
    const uint8_t* headerBytes = reader.Take(GrtFileHeader::kSize);
    const GrtFileHeader header(headerBytes);
    CheckSide(header.LineCount(), "line count", 4);
    CheckSide(header.LineLength(), "line length", 8);

    GrtDocument doc;
    doc.width = header.LineCount();
    doc.height = header.LineLength();
    doc.hRes = GrtDotsPerMetreToFixedDpi(header.ResolutionX());
    doc.vRes = GrtDotsPerMetreToFixedDpi(header.ResolutionY());
    // The raw header is kept so that a later save can start from it and carry over the fields this
    // code does not interpret.
    doc.resources.push_back({"Hgrt", {headerBytes, headerBytes + GrtFileHeader::kSize}});

    // Any non-zero flag counts as a raster block here, the same test that WriteGrt applies, while
    // the output data is recognised by its own bit.
    if (header.RasterFlags() != 0) {
        CheckBlock(header.RasterOffset(), kResourceSize, size, "raster block", 108);
        const uint8_t* p = data + header.RasterOffset();
        doc.resources.push_back({"Hrsd", {p, p + kResourceSize}});
    }
    // The header's drop holds only until output data is found, whose drop then replaces it in the
    // repeat record.
    int32_t drop = header.Drop();
    if ((header.OutputFlags() & GrtFileHeader::kOutputPresent) != 0) {
        CheckBlock(header.OutputOffset(), kResourceSize, size, "output-data block", 112);
        CSTK_SEP_Outputdata output(data + header.OutputOffset());
        std::vector<uint8_t> block(kResourceSize);
        // The resource gets the block as the output-data class writes it, not the raw bytes of the
        // file.
        output.GetBlock(block.data());
        drop = output.Drop();
        doc.resources.push_back({"Hsep", std::move(block)});
    }
    doc.resources.push_back({"Rapp", GrtRapportBytes(GrtDropToRapport(doc.width, doc.height, drop))});

    const int64_t dataBytes = int64_t(doc.width) * doc.height;
    CheckBlock(header.DataOffset(), dataBytes, size, "pixel lines", 0);
    linesOffset = header.DataOffset();
    return doc;
}

GrtDocument ReadGrt(const uint8_t* data, size_t size)
{
    int64_t linesOffset = 0;
    GrtDocument doc = ReadGrtLayout(data, size, linesOffset);
    // The buffer is allocated after the layout check has shown that the file holds that many
    // bytes, so a false size in the header cannot ask for more.
    doc.pixels.assign(size_t(doc.width) * size_t(doc.height), 0);
    const uint8_t* lines = data + linesOffset;
    uint8_t* rows = doc.pixels.data();
    TransposeLines(doc.width, doc.height, [&](size_t line, size_t row) { rows[row] = lines[line]; });
    return doc;
}

std::array<uint8_t, kGrtPreviewSide * kGrtPreviewSide> MakeGrtPreview(const GrtDocument& document)
{
    std::array<uint8_t, kGrtPreviewSide * kGrtPreviewSide> preview{};
    const uint32_t a = uint32_t(document.width);  // lines
    const uint32_t b = uint32_t(document.height); // pixels a line
    // A document without its pixels, as ReadGrtLayout returns it, gets an all-zero preview.
    if (a == 0 || b == 0 || document.pixels.size() < size_t(a) * b)
        return preview;
    uint32_t ni, nj;
    if (a >= b) {
        ni = kGrtPreviewSide;
        // The longer side fills the preview and the shorter is scaled in proportion; cells outside
        // that area stay 0.
        nj = uint32_t(float(b) / float(a) * kGrtPreviewSide);
    } else {
        ni = uint32_t(float(a) / float(b) * kGrtPreviewSide);
        nj = kGrtPreviewSide;
    }
    // At least one sample and a step of one pixel each way, however thin or small.
    ni = std::max(ni, 1u);
    nj = std::max(nj, 1u);
    // The steps look crossed, but both come out as the same reduction. If the preview side were
    // 100, a 400 x 200 image would take 100 x 50 samples, with steps 200 / 50 = 4 and 400 / 100 =
    // 4.
    const float lineStep = float(std::max(b / nj, 1u));
    const float posStep = float(std::max(a / ni, 1u));
    for (uint32_t i = 0; i < ni; ++i) {
        // An image smaller than the preview still steps by one pixel, so the index is held at the
        // last column and the edge repeats.
        const uint32_t x = std::min(uint32_t(float(i) * lineStep), a - 1);
        for (uint32_t j = 0; j < nj; ++j) {
            const uint32_t y = std::min(uint32_t(float(j) * posStep), b - 1);
            preview[j * kGrtPreviewSide + i] = document.pixels[size_t(y) * a + x];
        }
    }
    return preview;
}

// Builds the three records to save, reusing a stored block if it is present and long enough and
// starting from defaults if not. Sizes, drop and resolutions come from the document in either
// case, so edits win over the stored values.
void PrepareGrtSave(const GrtDocument& doc, GrtSaveRecords& records)
{
    int32_t drop = 0;
    if (const GrtResource* rapp = doc.Find("Rapp"))
        if (auto record = GrtRapportFromBytes(rapp->bytes))
            drop = GrtDropFromRapport(*record, doc.height);
    const int32_t rx = GrtFixedDpiToDotsPerMetre(doc.hRes);
    const int32_t ry = GrtFixedDpiToDotsPerMetre(doc.vRes);

    const GrtResource* hgrt = doc.Find("Hgrt");
    if (hgrt && hgrt->bytes.size() >= GrtFileHeader::kSize) {
        records.header = GrtFileHeader(hgrt->bytes.data());
        const int32_t lineLength = std::clamp(doc.height, 1, 100000);
        records.header.SetLineCount(std::clamp(doc.width, 1, 100000));
        records.header.SetLineLength(lineLength);
        const int32_t d = std::clamp(drop, 0, lineLength);
        // A drop of the full length is the same as none and is stored as 0.
        records.header.SetDrop(d == lineLength ? 0 : d);
        records.header.SetResolutionX(std::clamp(rx, 100, 100000));
        records.header.SetResolutionY(std::clamp(ry, 100, 100000));
    } else {
        records.header = GrtFileHeader();
        records.header.SetLineCount(doc.width);
        records.header.SetLineLength(doc.height);
        records.header.SetDrop(drop);
        records.header.SetResolutionX(rx);
        records.header.SetResolutionY(ry);
    }

    // From 16.16 dpi to pixels per millimetre: 254 x 65536 gives 10.
    const float pxPerMmX = float(doc.hRes) / 65536.0f / 25.4f;
    const float pxPerMmY = float(doc.vRes) / 65536.0f / 25.4f;
    const GrtResource* hsep = doc.Find("Hsep");
    if (hsep && hsep->bytes.size() >= CSTK_SEP_Header::kSize) {
        records.output = std::make_unique<CSTK_SEP_Outputdata>(hsep->bytes.data());
        records.output->SetSizeX(doc.width);
        records.output->SetSizeY(doc.height);
        // The sizes are set first because the drop is judged against the height: a drop equal to
        // it becomes 0.
        records.output->SetDrop(drop);
        records.output->SetResolutionX(pxPerMmX);
        records.output->SetResolutionY(pxPerMmY);
        records.output->SyncGeometry();
    } else {
        records.output =
            std::make_unique<CSTK_SEP_Outputdata>(doc.width, doc.height, drop, pxPerMmX, pxPerMmY);
    }

    const GrtResource* hrsd = doc.Find("Hrsd");
    if (hrsd && hrsd->bytes.size() >= GrtRasterBlock::kSize)
        records.raster.SetBytes(hrsd->bytes.data());
    else
        records.raster = GrtRasterBlock();
    // Set even if the document brought no raster block, so a save then writes the default one.
    records.header.SetRasterFlags(int16_t(records.header.RasterFlags() | GrtFileHeader::kRasterPresent));
    // Linked once the block is filled, since its resolution decides the focus. The output data
    // refers to the raster in these same records, so the two must stay together until WriteGrt is
    // done.
    records.output->SetRaster(&records.raster);
}

std::vector<uint8_t> WriteGrt(const GrtDocument& doc, GrtSaveRecords& records, GrtOffsetNoise& noise)
{
    // A wrong image is the caller's error and throws invalid_argument, unlike the format error
    // used for bad files.
    if (doc.width < 1 || doc.width > kGrtMaxSide || doc.height < 1 || doc.height > kGrtMaxSide ||
        doc.pixels.size() != size_t(doc.width) * size_t(doc.height))
        throw std::invalid_argument("a GRT file holds greyscale images of 1 to " +
                                    std::to_string(kGrtMaxSide) + " pixels each way");
    GrtFileHeader& header = records.header;
    header.SplitDataOffset(int32_t(kGrtDataOffset), noise);
    // With this bit set, the output block below is written on each save.
    header.SetOutputFlags(int16_t(header.OutputFlags() | GrtFileHeader::kOutputPresent));
    records.output->SetOpenArea(0.0f);

    const size_t lineBytes = size_t(doc.height);
    std::vector<uint8_t> file;
    file.reserve(size_t(kGrtDataOffset) + size_t(doc.width) * lineBytes + 2 * kResourceSize);
    // The zero fill covers the header, the preview area and any gap before the lines; the header's
    // place is filled last.
    file.resize(size_t(kGrtDataOffset) + size_t(doc.width) * lineBytes, 0);
    const auto preview = MakeGrtPreview(doc);
    std::copy(preview.begin(), preview.end(), file.begin() + kGrtPreviewOffset);
    uint8_t* lines = file.data() + kGrtDataOffset;
    const uint8_t* rows = doc.pixels.data();
    TransposeLines(doc.width, doc.height, [&](size_t line, size_t row) { lines[line] = rows[row]; });
    if (header.RasterFlags() != 0) {
        // The offset is the file size before the insert, which is where the block is about to
        // start.
        header.SetRasterOffset(int32_t(file.size()));
        file.insert(file.end(), records.raster.Bytes().begin(), records.raster.Bytes().end());
    }
    if ((header.OutputFlags() & GrtFileHeader::kOutputPresent) != 0) {
        header.SetOutputOffset(int32_t(file.size()));
        uint8_t block[CSTK_SEP_Header::kSize];
        records.output->GetBlock(block);
        file.insert(file.end(), block, block + sizeof block);
    }
    // Copied last, because the block offsets and flags are complete only now; an earlier copy
    // would lack them.
    std::copy(header.Bytes().begin(), header.Bytes().end(), file.begin());
    return file;
}

} // namespace tvrk::stork
