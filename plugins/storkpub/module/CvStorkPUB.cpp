// Cv_StorkPUB: the file-format module of Stork PUB engraving files: a 100-byte header,
// the rows in one of five pixel formats (each row mirrored), the colour table of C08
// files and the 704-byte output block at the end. A file row is a document column when
// the host turns the image. Reading keeps the header as 'Hpub', the drop as 'Rapp' and
// the output block as 'Hout'; writing takes them back and shows the options dialog.

#include "framework/formatshell/FormatWXMain.h"
#include "libs/rapport/Rapport.h"
#include "libs/rapport/RepeatRecords.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/storkcommon/PubRecords.h"
#include "plugins/storkcommon/PubRows.h"
#include "plugins/storkcommon/StorkClamp.h"
#include "plugins/storkcommon/StorkDrops.h"
#include "plugins/storkpub/module/StorkPUBDialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace tvrk::stork;

namespace {

constexpr int32_t kOnlyModesMessage = 16005;
constexpr int32_t kHeaderBytes = int32_t(PubHeader::kSize);
constexpr int32_t kOutputBytes = int32_t(PubOutputData::kSize);
// The largest side that the int16_t fields of imageSize can hold.
constexpr int32_t kMaxSide = 32767;

// The header of the file being read or written.
using PubGlobals = FormatGlobalsWithRecord<PubHeader>;

// Returns void, so a caller can tell the user, set the result and leave in one return statement.
void Refuse(FormatShellGlobals* g, const std::string& what)
{
    ShowFormatAlert("This is not a PUB file that can be read: " + what);
    *g->result = kFormatToldUser;
}

// A part of the file that lies past its end: told, and ended with the read error of the
// file services.
void RefuseShort(FormatShellGlobals* g, const std::string& what, int64_t size)
{
    ShowFormatAlert("This is not a PUB file that can be read: " + what + " runs past the end of the file (" +
                    std::to_string(size) + " bytes)");
    *g->result = kFormatReadError;
}

// Checks the header against the file size before any image field is set, then fills in mode, size,
// resolution and resources. The rows themselves are left to ReadContinue, which finds the header
// in the globals.
void ReadStart(FormatShellGlobals* g)
{
    FormatRecord* r = g->record;
    RequestTranspose(g);
    *g->result = 0; // a host that does not turn images reads the rows as rows
    if (!CheckHostProcs(g))
        return;
    int64_t size = 0;
    if ((*g->result = GetDataForkSize(r->dataFork, &size)) != 0)
        return;
    uint8_t bytes[kHeaderBytes];
    // The size is compared first, so a short file gets its own message instead of a failed read.
    if (size < kHeaderBytes)
        return RefuseShort(g, "the 100-byte header", size);
    SeekFile(g, 0);
    ReadFileBytes(g, kHeaderBytes, bytes);
    if (*g->result != 0)
        return;
    auto* header = new PubHeader(bytes);
    // Stored before the field checks, so an early return below does not lose the pointer.
    PubGlobals::Of(g).record = header;
    const int16_t format = header->Format();
    if (format < 0 || format > 4)
        return Refuse(g, "format (offset 32) is " + std::to_string(format) + ", not 0 to 4");
    // Both are held unsigned, so a value with the top bit set fails the upper bound rather than
    // passing as negative.
    const uint32_t lines = header->LineCount(), length = header->LineLength();
    if (lines < 1 || lines > uint32_t(kMaxSide))
        return Refuse(g, "lineCount (offset 4) is " + std::to_string(lines) + ", outside 1..32767");
    if (length < 1 || length > uint32_t(kMaxSide))
        return Refuse(g, "lineLength (offset 8) is " + std::to_string(length) + ", outside 1..32767");
    const auto kind = PubFormat(format);
    // The product is formed in 64 bits: 32767 lines of 32767 bytes already make 1,073,676,289, and
    // a row may take more than one byte a pixel.
    const int64_t rowsEnd = kHeaderBytes + int64_t(lines) * PubFileRowBytes(kind, length);
    if (rowsEnd > size)
        return Refuse(g, "its " + std::to_string(lines) + " rows run past the end of the file");
    switch (kind) {
    case PubFormat::C15:
    case PubFormat::C24:
        r->imageMode = psapi::kImageModeRGB;
        r->depth = 8;
        r->planes = 3;
        break;
    case PubFormat::GRT:
        r->imageMode = psapi::kImageModeGrayscale;
        r->depth = 8;
        r->planes = 1;
        break;
    case PubFormat::C08:
        r->imageMode = psapi::kImageModeIndexed;
        r->depth = 8;
        r->planes = 1;
        break;
    case PubFormat::SEP:
        r->imageMode = psapi::kImageModeBitmap;
        r->depth = 1;
        r->planes = 1;
        break;
    }
    // A file line gives the width and the number of lines the height; the bound of 32767 above
    // keeps both casts exact.
    r->imageSize.h = int16_t(length);
    r->imageSize.v = int16_t(lines);
    // The header counts dots per metre: 10000 * 25.4 / 1000 gives 254 dots per inch. DotsPerMetre
    // is the way back.
    r->imageHRes = tvrk::stork::FixedResolution(double(header->ResolutionX()) * 25.4 / 1000.0);
    r->imageVRes = tvrk::stork::FixedResolution(double(header->ResolutionY()) * 25.4 / 1000.0);
    int16_t id = 4000;
    AddFormatResource(r, "Hpub", id++, bytes, sizeof bytes);
    Rapport rapp = PubDropToRapport(int32_t(lines), int32_t(length), header->Drop());
    // Converted before its bytes are stored; WriteStart makes the same call after copying them
    // out, so the two must stay paired.
    rapport::EndianRapport(&rapp);
    AddFormatResource(r, "Rapp", id++, reinterpret_cast<const uint8_t*>(&rapp), sizeof rapp);
    if (kind == PubFormat::C08) {
        uint8_t table[768];
        if (rowsEnd + int64_t(sizeof table) > size)
            return RefuseShort(
                g, "the colour table of 768 bytes after the rows, at offset " + std::to_string(rowsEnd) + ",",
                size);
        // The table follows the rows at one byte a pixel: 400 lines of 512 put it at 100 + 204,800
        // = 204,900.
        SeekFile(g, int32_t(100 + int64_t(lines) * length));
        ReadFileBytes(g, sizeof table, table);
        // The file interleaves red, green and blue, while the host keeps three separate tables.
        for (int i = 0; i < 256; ++i) {
            r->redLUT[i] = table[3 * i];
            r->greenLUT[i] = table[3 * i + 1];
            r->blueLUT[i] = table[3 * i + 2];
        }
    }
    // An offset of 0 means that the file has no output block; WriteStart leaves it at 0 when it
    // writes none.
    if (header->OutputOffset() != 0) {
        uint8_t output[kOutputBytes];
        // The block length is taken from the size, not added to the offset. A 500-byte file gives
        // -204, so even offset 1 is refused.
        if (int64_t(header->OutputOffset()) > size - kOutputBytes)
            return RefuseShort(g,
                               "the 704-byte output block at outputOffset (offset 28) " +
                                   std::to_string(header->OutputOffset()),
                               size);
        SeekFile(g, int32_t(header->OutputOffset()));
        ReadFileBytes(g, kOutputBytes, output);
        if (*g->result == 0)
            AddFormatResource(r, "Hout", id++, output, sizeof output);
    }
}

// The row's planes through advanceState: one call per plane.
int16_t TransferPlanes(FormatShellGlobals* g, int32_t row, std::vector<std::vector<uint8_t>>& planes)
{
    // Serves both directions: ReadContinue passes decoded planes for the host to take, WriteStart
    // passes cleared ones for it to fill. The first error ends the row and is returned.
    FormatRecord* r = g->record;
    for (size_t p = 0; p < planes.size(); ++p) {
        r->loPlane = r->hiPlane = int16_t(p);
        r->data = planes[p].data();
        if (const int16_t err = TransferRow(g, row))
            return err;
    }
    return 0;
}

// Decodes one file row at a time into separate planes and hands them to the host, until the lines
// run out or a result is non-zero. It needs the header that ReadStart left in the globals and ends
// with a parameter error without it.
void ReadContinue(FormatShellGlobals* g)
{
    FormatRecord* r = g->record;
    const PubHeader* header = PubGlobals::Of(g).record;
    if (header == nullptr) {
        *g->result = int16_t(psapi::kPSParamErr);
        return;
    }
    const auto format = PubFormat(header->Format());
    const int32_t length = int32_t(header->LineLength()), lines = int32_t(header->LineCount());
    // Rounded up to whole bytes: 513 pixels take 65 bytes at depth 1 and 513 at depth 8.
    const int32_t planeBytes = (r->depth * length + 7) / 8;
    std::vector<std::vector<uint8_t>> planes(size_t(r->planes), std::vector<uint8_t>(size_t(planeBytes)));
    std::vector<uint8_t> file(size_t(PubFileRowBytes(format, length)));
    g->rowSize = planeBytes;
    // ReadStart may have left the position after the colour table or the output block, so the rows
    // need their own seek.
    SeekFile(g, kHeaderBytes);
    SetRowTransfer(g, length);
    for (int32_t row = 0; *g->result == 0 && row < lines; ++row) {
        ReadFileBytes(g, int32_t(file.size()), file.data());
        if (*g->result != 0)
            break;
        // Planes that the mode lacks are passed as null pointers.
        uint8_t* p[3] = {planes[0].data(), planes.size() > 1 ? planes[1].data() : nullptr,
                         planes.size() > 2 ? planes[2].data() : nullptr};
        DecodePubRow(format, length, file.data(), p);
        *g->result = TransferPlanes(g, row, planes);
        if (r->progressProc)
            r->progressProc(row + 1, lines);
    }
    // The plane buffers die with this function, so the host's record must not keep a pointer into
    // them.
    r->data = nullptr;
}

void EstimateStart(FormatShellGlobals* g)
{
    FormatRecord* r = g->record;
    if (!CheckHostProcs(g))
        return;
    const int64_t w = r->imageSize.h, h = r->imageSize.v;
    int64_t bytes = 0;
    switch (r->imageMode) {
    case psapi::kImageModeBitmap:
        // The height is rounded, not the width, because a file row is a document column. For 512 x
        // 400 this gives 407 * 512 / 8 + 100 = 26,148, a little above the 25,600 bytes of packed
        // columns plus header.
        bytes = (h + 7) * w / 8 + 100;
        break;
    case psapi::kImageModeGrayscale:
        bytes = w * h + 100;
        break;
    case psapi::kImageModeIndexed:
        // 868 is the 100-byte header plus the 768-byte colour table.
        bytes = w * h + 868;
        break;
    case psapi::kImageModeRGB:
        bytes = 2 * w * h + 100;
        break;
    default:
        break;
    }
    r->minDataBytes = r->maxDataBytes = int32_t(std::min<int64_t>(bytes, INT32_MAX));
    r->data = nullptr;
}

// Turns a 16.16 fixed-point resolution in dots per inch into whole dots per metre: 254 dpi arrives
// as 16,646,144 and gives 10000. A zero or negative input gives 1, so the result can serve as a
// divisor in WriteStart.
uint32_t DotsPerMetre(int32_t fixedDpi)
{
    const double v = double(fixedDpi) / 65536.0 * 1000.0 / 25.4;
    return uint32_t(std::clamp(std::round(v), 1.0, 100000.0)); // std::round: half away from zero
}

// Does the whole of writing: builds both records from the document and its kept resources, lets
// the dialog edit them, then writes header, rows, colour table and output block in file order. The
// header goes out a second time when there is an output block, as its offset is known only then.
void WriteStart(FormatShellGlobals* g)
{
    FormatRecord* r = g->record;
    if (!CheckHostProcs(g))
        return;
    if (r->imageMode > psapi::kImageModeRGB) {
        const std::string text = FormatMessageText(kOnlyModesMessage);
        ShowFormatAlert(text.empty() ? "This module works on greyscale, indexed-colour or RGB images only."
                                     : text);
        *g->result = kFormatToldUser;
        return;
    }
    // Once turned, v counts document columns and h their height, so a 512 x 400 image is written
    // as 512 lines of 400 pixels.
    const bool turn = r->canTranspose != 0;
    if (turn) {
        r->needTranspose = 1;
        std::swap(r->imageSize.v, r->imageSize.h);
    }
    const int32_t lines = r->imageSize.v, length = r->imageSize.h;
    // 'Hpub' and 'Hout' of another length than the records are ignored: fresh records.
    PubHeader header;
    // A kept header supplies the fields that are not set here; line sizes, resolution, drop and
    // format are then replaced from the document.
    if (auto bytes = FindFormatResource(r, "Hpub"); bytes && bytes->size() == PubHeader::kSize)
        header = PubHeader(bytes->data());
    header.SetLineCount(lines);
    header.SetLineLength(length);
    header.SetResolutionX(int32_t(DotsPerMetre(r->imageHRes)));
    header.SetResolutionY(int32_t(DotsPerMetre(r->imageVRes)));
    int32_t drop = 0;
    // A longer 'Rapp' is accepted and only its leading record used; a missing or shorter one
    // leaves the drop at 0.
    if (auto bytes = FindFormatResource(r, "Rapp"); bytes && bytes->size() >= sizeof(Rapport)) {
        Rapport rapp;
        std::memcpy(&rapp, bytes->data(), sizeof rapp);
        rapport::EndianRapport(&rapp);
        drop = PubDropFromRapport(rapp, int32_t(header.LineLength()));
    }
    header.SetDrop(drop);
    switch (r->imageMode) {
    case psapi::kImageModeBitmap:
        header.SetFormat(PubFormat::SEP);
        break;
    case psapi::kImageModeGrayscale:
        header.SetFormat(PubFormat::GRT);
        break;
    case psapi::kImageModeIndexed:
        header.SetFormat(PubFormat::C08);
        break;
    // RGB starts as C24; the dialog can change it to C15, which is why the format is read from the
    // header again afterwards.
    default:
        header.SetFormat(PubFormat::C24);
        break;
    }
    // Lengths in whole millimetres, cut and not rounded: 512 lines at 10000 dots per metre are
    // 51.2 and become 51. The repeat width comes from the line count because each file row is a
    // document column.
    const float rx = float(header.ResolutionX()), ry = float(header.ResolutionY());
    const double repeatWidth = std::trunc(float(header.LineCount()) / rx * 1000.0f);
    const double repeatHeight = std::trunc(float(header.LineLength()) / ry * 1000.0f);
    const double dropLength = std::trunc(float(header.Drop()) / ry * 1000.0f);
    // The division comes before the conversion to double, so 11811 dots per metre become 11 per
    // millimetre, not 11.811.
    const double resolutionX = double(header.ResolutionX() / 1000),
                 resolutionY = double(header.ResolutionY() / 1000);
    PubOutputData output(repeatWidth, repeatHeight, dropLength, resolutionX, resolutionY);
    // A kept block brings back the engraving settings, but its repeat, drop and resolution must
    // follow the document as it is now.
    if (auto bytes = FindFormatResource(r, "Hout"); bytes && bytes->size() == PubOutputData::kSize) {
        output.SetBytes(bytes->data());
        output.SetRepeatWidth(repeatWidth);
        output.SetRepeatHeight(repeatHeight);
        output.SetDropLength(dropLength);
        output.SetResolutionX(resolutionX);
        output.SetResolutionY(resolutionY);
    }

    // While the dialog is up the host's record describes the document unturned; lines and length
    // keep the turned sizes for the loop below.
    if (turn) {
        r->needTranspose = 0;
        std::swap(r->imageSize.v, r->imageSize.h);
    }
    const int32_t answer =
        FormatDialogsAvailable() ? RunStorkPUBDialog(FormatPluginRef(), header, output) : 0;
    if (answer == 0)
        ShowFormatAlert("The PUB options dialog needs a display; the file was not written.");
    // Nothing has been written yet, so a Cancel leaves the file as it was. -148 goes on to the
    // host as it is; 0 and Cancel both end as kFormatToldUser.
    if (answer != 1) {
        *g->result = answer == -148 ? int16_t(-148) : kFormatToldUser;
        return;
    }
    if (turn) {
        r->needTranspose = 1;
        std::swap(r->imageSize.v, r->imageSize.h);
    }
    const auto format = PubFormat(header.Format());
    // A header kept from 'Hpub' may still hold the offset of its old block, so it is cleared
    // before the first write.
    header.SetOutputOffset(0);
    SeekFile(g, 0);
    WriteFileBytes(g, kHeaderBytes, header.Bytes().data());
    const int32_t planeBytes = (r->depth * length + 7) / 8;
    std::vector<std::vector<uint8_t>> planes(size_t(r->planes == 3 ? 3 : 1),
                                             std::vector<uint8_t>(size_t(planeBytes)));
    std::vector<uint8_t> file(size_t(PubFileRowBytes(format, length)));
    g->rowSize = planeBytes;
    SetRowTransfer(g, length);
    for (int32_t row = 0; *g->result == 0 && row < lines; ++row) {
        // Cleared for each row, so pixels the host does not fill are encoded as 0 and not as those
        // of the row before.
        for (auto& p : planes)
            std::fill(p.begin(), p.end(), 0);
        if ((*g->result = TransferPlanes(g, row, planes)) != 0)
            break;
        uint8_t* p[3] = {planes[0].data(), planes.size() > 1 ? planes[1].data() : nullptr,
                         planes.size() > 2 ? planes[2].data() : nullptr};
        EncodePubRow(format, length, p, file.data());
        WriteFileBytes(g, int32_t(file.size()), file.data());
        if (r->progressProc)
            r->progressProc(row + 1, lines);
    }
    r->data = nullptr;
    if (format == PubFormat::C08) {
        // 240 colours are written; entries 240 to 255 as black.
        uint8_t table[768] = {};
        for (int i = 0; i < 240; ++i) {
            table[3 * i] = r->redLUT[i];
            table[3 * i + 1] = r->greenLUT[i];
            table[3 * i + 2] = r->blueLUT[i];
        }
        WriteFileBytes(g, sizeof table, table);
    }
    // The position after the rows and any table is where the output block goes. A C08 file of 512
    // x 400 puts it at 100 + 204,800 + 768 = 205,668.
    int32_t end = 0;
    if (*g->result == 0)
        *g->result = GetDataForkPosition(r->dataFork, &end);
    if (*g->result == 0 && output.WriteOutputBlock() != 0) {
        header.SetOutputOffset(uint32_t(end));
        WriteFileBytes(g, kOutputBytes, output.Bytes().data());
        end += kOutputBytes;
        SeekFile(g, 0);
        WriteFileBytes(g, kHeaderBytes, header.Bytes().data());
    }
    // Ends the fork after the last byte written, which drops the tail of a longer file written
    // over. The count in end is needed because the second header write moved the position back to
    // the start.
    if (*g->result == 0)
        *g->result = SetDataForkEnd(r->dataFork, end);
}

// Reading is split over start, continue and finish, while writing runs entirely inside writeStart.
constexpr FormatPluginTable g_table =
    MakeFormatPluginTable("StorkPUBUI", int32_t(sizeof(PubGlobals)), PubGlobals::Init,
                          {.readStart = ReadStart,
                           .readContinue = ReadContinue,
                           .readFinish = PubGlobals::Free,
                           .estimateStart = EstimateStart,
                           .writeStart = WriteStart});

} // namespace

const FormatPluginTable& GetFormatPluginTable()
{
    return g_table;
}
