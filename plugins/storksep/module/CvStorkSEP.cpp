// Cv_StorkSEP: the file-format module of Stork SEP engraving files, 1-bit separations.
// A file line is a document column (the host turns the image): blank, raw or
// run-length coded after the header block and the line table, with an optional
// preview. Reading keeps the header as 'Hsep' and the drop as 'Rapp'; writing takes
// them back and shows the SEP options dialog first.

#include "framework/formatshell/FormatWXMain.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/storkcommon/SepLines.h"
#include "plugins/storkcommon/StorkClamp.h"
#include "plugins/storkcommon/StorkHeader.h"
#include "plugins/storkgrt/GrtFile.h"
#include "plugins/storksep/module/StorkSEPDialog.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace tvrk::stork;

namespace {

constexpr int32_t kOnlyBitmapMessage = 16005;
// Also the offset of the line table, which follows the header block directly.
constexpr int32_t kHeaderBytes = 256;
// The sides go into the 16-bit fields of imageSize, where 32768 would turn into -32768.
constexpr int32_t kMaxSide = 32767;

// The header of the file being read or written.
using SepGlobals = FormatGlobalsWithRecord<CSTK_SEP_Header>;

void LineMemory(FormatShellGlobals* g)
{
    g->record->maxData = 3 * g->record->imageSize.v + 22756;
}

// A damaged file: the reason shown, and the read ends with 1.
void Refuse(FormatShellGlobals* g, const std::string& what)
{
    ShowFormatAlert("This is not a SEP file that can be read: " + what);
    *g->result = kFormatToldUser;
}

// Fills in the host's image fields only once the sides and offsets of the header have passed their
// checks. The record made here is what ReadContinue later takes the data offset from.
void ReadStart(FormatShellGlobals* g)
{
    FormatRecord* r = g->record;
    if (!CheckHostProcs(g))
        return;
    int64_t fileSize = 0;
    if ((*g->result = GetDataForkSize(r->dataFork, &fileSize)) != 0)
        return;
    uint8_t block[kHeaderBytes];
    SeekFile(g, 0);
    ReadFileBytes(g, kHeaderBytes, block);
    if (*g->result != 0)
        return;
    auto* header = new CSTK_SEP_Header(block);
    // Handed to the globals before the checks below, so that the finish step can reach the record
    // of a refused file too.
    SepGlobals::Of(g).record = header;
    const int32_t lines = header->SizeX(), length = header->SizeY();
    if (lines < 1 || lines > kMaxSide)
        return Refuse(g, "sizeX (offset 48) is " + std::to_string(lines) + ", outside 1..32767");
    if (length < 1 || length > kMaxSide)
        return Refuse(g, "sizeY (offset 52) is " + std::to_string(length) + ", outside 1..32767");
    // The table has two bytes a line: with 100 lines it ends at 256 + 200 = 456, the lowest
    // dataOffset accepted. An offset equal to the file size passes, as a file of blank lines has
    // no line data.
    const int64_t tableEnd = kHeaderBytes + 2 * int64_t(lines);
    if (tableEnd > fileSize || header->DataOffset() < tableEnd || header->DataOffset() > fileSize)
        return Refuse(g, "the line table or dataOffset (offset 0, " + std::to_string(header->DataOffset()) +
                             ") lies outside the file of " + std::to_string(fileSize) + " bytes");
    r->imageMode = psapi::kImageModeBitmap;
    r->imageSize.v = int16_t(lines); // the file's lines are the document's columns
    r->imageSize.h = int16_t(length);
    r->depth = 1;
    r->planes = 1;
    // The header counts pixels per millimetre, the host per inch: 12 becomes 304.8. WriteStart
    // divides by the same 25.4.
    r->imageHRes = tvrk::stork::FixedResolution(double(header->ResolutionX()) * 25.4);
    r->imageVRes = tvrk::stork::FixedResolution(double(header->ResolutionY()) * 25.4);
    uint8_t validated[kHeaderBytes];
    // The block is taken from the record rather than from the bytes read, and WriteStart builds
    // its header from this resource when the document is saved again.
    header->GetBlock(validated);
    AddFormatResource(r, "Hsep", 4000, validated, sizeof validated);
    const std::vector<uint8_t> rapp = GrtRapportBytes(GrtDropToRapport(lines, length, header->Drop()));
    AddFormatResource(r, "Rapp", 4001, rapp.data(), rapp.size());
    RequestTranspose(g);
}

// Reads the whole line table first, then the lines one after the other. The table holds lengths
// and no offsets, so each line starts where the one before it ended, and a wrong length would
// shift all later lines.
void ReadContinue(FormatShellGlobals* g)
{
    FormatRecord* r = g->record;
    const CSTK_SEP_Header* header = SepGlobals::Of(g).record;
    // ReadStart leaves no record when it ends before the header block has been read.
    if (header == nullptr) {
        *g->result = int16_t(psapi::kPSParamErr);
        return;
    }
    const int32_t lines = r->imageSize.v, length = r->imageSize.h;
    const int32_t raw = SepLineBytes(length);
    if (!AllocFormatBuffers(g, raw, 8))
        return;
    std::vector<uint8_t> tableBytes(size_t(lines) * 2);
    // Eight times the raw length is the most a coded line may take. The check on each entry below
    // holds it to this size, so the read cannot run past the buffer.
    std::vector<uint8_t> coded(size_t(raw) * 8);
    SeekFile(g, kHeaderBytes);
    ReadFileBytes(g, int32_t(tableBytes.size()), tableBytes.data());
    SeekFile(g, header->DataOffset());
    SetRowTransfer(g, length);
    for (int32_t i = 0; *g->result == 0 && i < lines; ++i) {
        // The entry is little-endian and signed: bytes 44 and 1 give 300, while a high byte of 128
        // or more gives a negative length, which is refused.
        const auto entry = int16_t(tableBytes[size_t(i) * 2] | tableBytes[size_t(i) * 2 + 1] << 8);
        if (entry < 0 || entry > int32_t(coded.size())) {
            Refuse(g, "line " + std::to_string(i) + " has the table entry " + std::to_string(entry) +
                          " (its line holds at most " + std::to_string(coded.size()) + " coded bytes)");
            break;
        }
        // The length alone tells how a line is stored. With a raw length of 25, an entry of 0 is a
        // blank line that takes no file bytes, 25 is a raw line, and 1 to 24 or 26 to 200 are
        // run-length coded. Raw and decoded lines pass through flip, since the file holds their
        // pixels in the opposite order to the host.
        if (entry == 0) {
            std::memset(g->row, 0, size_t(raw));
        } else if (entry == raw) {
            ReadFileBytes(g, raw, g->flip);
            ReverseLinePixels(g->flip, g->row, length);
        } else {
            ReadFileBytes(g, entry, coded.data());
            DecodeSepLine(coded.data(), entry, g->flip, raw);
            ReverseLinePixels(g->flip, g->row, length);
        }
        if (*g->result != 0)
            break;
        *g->result = TransferRow(g, i);
        if (r->progressProc)
            r->progressProc(i + 1, lines);
    }
    // Reached after a refused line as well, so the host is left without a pointer into the row
    // buffer when the buffers are freed.
    r->data = nullptr;
    FreeFormatBuffers(g);
}

void EstimateStart(FormatShellGlobals* g)
{
    FormatRecord* r = g->record;
    if (!CheckHostProcs(g))
        return;
    const int64_t raw = (int64_t(r->depth) * r->imageSize.h + 7) / 8;
    r->minDataBytes = 22756;
    // Counted in 64 bits and capped, because the depth is not checked here and a deep, large image
    // could pass 32 bits. For 7 rows of 13 pixels at depth 1 a row takes 2 bytes, which gives 7 x
    // (2 + 2) + 256 = 284.
    r->maxDataBytes = int32_t(std::min<int64_t>(int64_t(r->imageSize.v) * (raw + 2) + 256, INT32_MAX));
    r->data = nullptr;
}

// The 150 x 150 preview: the document upright, one step both ways; a set pixel is one
// of 127, 63 .. 0 by its place in its byte, a clear one 255.
int16_t MakeSepPreview(FormatShellGlobals* g, int32_t lines, int32_t length)
{
    // The shorter side does not fill the square; what lies beyond it keeps this 0.
    std::memset(g->preview, 0, kFormatPreviewBytes);
    const uint32_t a = uint32_t(lines), b = uint32_t(length);
    uint32_t ni = 150, nj = 150;
    if (a >= b)
        nj = uint32_t(float(b) / float(a) * 150.0f);
    else
        ni = uint32_t(float(a) / float(b) * 150.0f);
    // At least one sample each way, however thin the image.
    ni = std::max(ni, 1u);
    nj = std::max(nj, 1u);
    // For 300 lines of 150 pixels, ni is 150 and nj 75, so both steps are 2. An image smaller than
    // the square would get a step of 0, hence the lower bound of 1; samples past its edge then
    // repeat the last line or pixel.
    const float lineStep = float(std::max(b / nj, 1u));
    const float posStep = float(std::max(a / ni, 1u));
    for (uint32_t i = 0; i < ni; ++i) {
        const uint32_t line = std::min(uint32_t(float(i) * lineStep), a - 1);
        // The host is asked for the row again, so this must run while the row transfer and buffers
        // of WriteStart are still set up.
        if (const int16_t err = TransferRow(g, int32_t(line)))
            return err;
        for (uint32_t j = 0; j < nj; ++j) {
            const uint32_t p = std::min(uint32_t(float(j) * posStep), b - 1);
            // Pixel 3 of a byte has the mask 16 and gives 15 when set; a clear one gives 0 - 1,
            // which wraps to 255. Lines run across the preview and pixels down, which sets the
            // document upright.
            g->preview[j * 150 + i] = uint8_t(((0x80u >> (p % 8)) & g->row[p / 8]) - 1u);
        }
    }
    return 0;
}

// Writes the file in two passes. The header and an empty table go out first to hold their places,
// then the lines, whose lengths are known only once they are coded, then the preview; at the end
// header and table are written again with their final values.
void WriteStart(FormatShellGlobals* g)
{
    FormatRecord* r = g->record;
    if (!CheckHostProcs(g))
        return;
    if (r->imageMode != psapi::kImageModeBitmap || r->depth != 1) {
        const std::string text = FormatMessageText(kOnlyBitmapMessage);
        ShowFormatAlert(text.empty() ? "This module works on bitmap images only." : text);
        *g->result = kFormatToldUser;
        return;
    }
    if (!RequestTranspose(g))
        return;
    // From here on imageSize.v is the number of lines and imageSize.h their length.
    std::swap(r->imageSize.v, r->imageSize.h);
    const int32_t lines = r->imageSize.v, length = r->imageSize.h;
    const int32_t raw = SepLineBytes(length);
    int32_t drop = 0;
    if (auto bytes = FindFormatResource(r, "Rapp"))
        if (auto record = GrtRapportFromBytes(*bytes))
            drop = GrtDropFromRapport(*record, length);
    const float rx = float(r->imageHRes) / 65536.0f / 25.4f;
    const float ry = float(r->imageVRes) / 65536.0f / 25.4f;
    CSTK_SEP_Header* header = nullptr;
    // A header kept from an earlier read carries its other parameters over, while size, drop and
    // resolution are taken from the document as it is now. A resource shorter than 256 bytes is
    // passed over, since the record is built from a full block.
    if (auto bytes = FindFormatResource(r, "Hsep"); bytes && bytes->size() >= size_t(kHeaderBytes)) {
        header = new CSTK_SEP_Header(bytes->data());
        header->SetSizeX(lines);
        header->SetSizeY(length);
        header->SetDrop(drop);
        header->SetResolutionX(rx);
        header->SetResolutionY(ry);
        header->SyncGeometry();
    } else {
        header = new CSTK_SEP_Header(lines, length, drop, rx, ry);
    }
    // Stored before the dialog runs, so that the finish step can free the record after a cancel
    // too.
    SepGlobals::Of(g).record = header;
    header->SetDataOffset(kHeaderBytes + 2 * lines);

    // An answer of 0 means here that no display is there. Only 1 goes on to the first write.
    const int32_t answer = FormatDialogsAvailable() ? RunStorkSEPDialog(FormatPluginRef(), *header) : 0;
    if (answer == 0)
        ShowFormatAlert("The SEP options dialog needs a display; the file was not written.");
    if (answer != 1) {
        *g->result = answer == -148 ? int16_t(-148) : kFormatToldUser;
        return;
    }
    if (!AllocFormatBuffers(g, raw, 8))
        return;
    uint8_t block[kHeaderBytes];
    header->GetBlock(block);
    SeekFile(g, 0);
    WriteFileBytes(g, kHeaderBytes, block);
    std::vector<uint8_t> table(size_t(lines) * 2, 0);
    SeekFile(g, kHeaderBytes);
    WriteFileBytes(g, int32_t(table.size()), table.data());
    SetRowTransfer(g, length);
    header->SetOpenArea(0.0f);
    int64_t setBits = 0;
    std::vector<uint8_t> coded(size_t(raw) * 8);
    for (int32_t i = 0; *g->result == 0 && i < lines; ++i) {
        std::memset(g->row, 0, size_t(raw));
        if ((*g->result = TransferRow(g, i)) != 0)
            break;
        int32_t entry = 0;
        if (std::any_of(g->row, g->row + raw, [](uint8_t v) { return v != 0; })) {
            ReverseLinePixels(g->row, g->flip, length);
            // With compression off n equals raw, which sends the line to the raw branch below.
            const int32_t n =
                header->CompressLines() ? EncodeSepLine(g->flip, raw, coded.data(), &setBits) : raw;
            // A coded line of R bytes or more is stored raw: an entry of R reads as raw,
            // and every entry stays within 16 bits.
            if (n < raw) {
                WriteFileBytes(g, n, coded.data());
                entry = n;
            } else {
                WriteFileBytes(g, raw, g->flip);
                entry = raw;
            }
        }
        // Low byte first, as ReadContinue puts it together: 300 is stored as 44 and 1. A blank
        // line keeps the entry 0 and adds nothing to the file.
        table[size_t(i) * 2] = uint8_t(entry);
        table[size_t(i) * 2 + 1] = uint8_t(entry >> 8);
        if (r->progressProc)
            r->progressProc(i + 1, lines);
    }
    int32_t end = 0;
    // The position after the last line is where the preview goes. It has to be taken now, because
    // the seeks back to the header and table below lose it.
    if (*g->result == 0)
        *g->result = GetDataForkPosition(r->dataFork, &end);
    if (*g->result == 0 && header->WritePreview()) {
        if (MakeSepPreview(g, lines, length) == 0) {
            header->SetPreviewOffset(end);
            WriteFileBytes(g, kFormatPreviewBytes, g->preview);
            end += kFormatPreviewBytes;
        }
    } else {
        header->SetPreviewOffset(0);
    }
    header->SetOpenArea(float(double(setBits) / (double(length) * double(lines)) * 100.0));
    header->GetBlock(block);
    SeekFile(g, 0);
    WriteFileBytes(g, kHeaderBytes, block);
    SeekFile(g, kHeaderBytes);
    WriteFileBytes(g, int32_t(table.size()), table.data());
    if (*g->result == 0)
        *g->result = SetDataForkEnd(r->dataFork, end);
    // The host must not keep a pointer to the row buffer, which is freed next.
    r->data = nullptr;
    FreeFormatBuffers(g);
}

// One record serves a whole read or write: the start step creates it, and the finish step, the
// same for both, frees it. All writing happens in writeStart, so no continue step is given for it.
constexpr FormatPluginTable g_table =
    MakeFormatPluginTable("StorkSEPUI", int32_t(sizeof(SepGlobals)), SepGlobals::Init,
                          {.readPrepare = LineMemory,
                           .readStart = ReadStart,
                           .readContinue = ReadContinue,
                           .readFinish = SepGlobals::Free,
                           .estimateStart = EstimateStart,
                           .writePrepare = LineMemory,
                           .writeStart = WriteStart,
                           .writeFinish = SepGlobals::Free});

} // namespace

const FormatPluginTable& GetFormatPluginTable()
{
    return g_table;
}
