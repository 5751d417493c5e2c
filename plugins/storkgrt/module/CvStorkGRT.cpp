// Cv_StorkGRT: the file-format module of Stork GRT engraving files. Reading hands the
// host the file's lines as document columns (the host turns them) with the file's
// parameter blocks and drop as document resources; writing takes them back, shows the
// GRT options dialog and writes the file from the document's columns.

#include "framework/formatshell/FormatWXMain.h"
#include "platform/base/FileFormatError.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/storkgrt/GrtFile.h"
#include "plugins/storkgrt/module/StorkGRTDialog.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

using namespace tvrk::stork;

namespace {

// Message 16005: the module works on greyscale images only.
constexpr int32_t kOnlyGreyscaleMessage = 16005;

struct GrtGlobals
{
    FormatShellGlobals shell;
    // The records of a read or a write, from its start to its finish.
    GrtFileHeader* header;
    CSTK_SEP_Outputdata* output;
    GrtRasterBlock* raster;
    // The image being read: its layout, and the file's bytes with where its lines start.
    GrtDocument* document;
    std::vector<uint8_t>* file;
    int64_t linesOffset;
    uint8_t zeros[1024];
};

GrtGlobals& Of(FormatShellGlobals* g)
{
    return *reinterpret_cast<GrtGlobals*>(g);
}

// The split data offset draws from one sequence for the whole process.
GrtOffsetNoise g_noise;

void FreeRecords(FormatShellGlobals* g)
{
    GrtGlobals& grt = Of(g);
    delete grt.header;
    delete grt.output;
    delete grt.raster;
    delete grt.document;
    delete grt.file;
    grt.file = nullptr;
    grt.header = nullptr;
    grt.output = nullptr;
    grt.raster = nullptr;
    grt.document = nullptr;
}

void InitGlobals(FormatShellGlobals* g)
{
    InitFormatShellGlobals(g);
    GrtGlobals& grt = Of(g);
    grt.header = nullptr;
    grt.output = nullptr;
    grt.raster = nullptr;
    grt.document = nullptr;
    grt.file = nullptr;
    grt.linesOffset = 0;
}

void ReadStart(FormatShellGlobals* g)
{
    FormatRecord* r = g->record;
    if (!CheckHostProcs(g))
        return;
    int64_t size = 0;
    if ((*g->result = GetDataForkSize(r->dataFork, &size)) != 0)
        return;
    // Offsets in a GRT file are 32-bit: nothing past 2 GiB belongs to it.
    GrtGlobals& grt = Of(g);
    grt.file = new std::vector<uint8_t>(size_t(std::min<int64_t>(size, INT32_MAX)));
    std::vector<uint8_t>& bytes = *grt.file;
    SeekFile(g, 0);
    ReadFileBytes(g, int32_t(bytes.size()), bytes.data());
    if (*g->result != 0)
        return;
    try {
        grt.document = new GrtDocument(ReadGrtLayout(bytes.data(), bytes.size(), grt.linesOffset));
    } catch (const tvrk::base::FileFormatError& e) {
        ShowFormatAlert(std::string("This is not a GRT file that can be read: ") + e.what());
        *g->result = kFormatToldUser;
        return;
    }
    const GrtDocument& doc = *grt.document;
    r->imageMode = psapi::kImageModeGrayscale;
    r->imageSize.v = int16_t(doc.width); // the file's lines are the document's columns
    r->imageSize.h = int16_t(doc.height);
    r->depth = 8;
    r->planes = 1;
    r->imageHRes = doc.hRes;
    r->imageVRes = doc.vRes;
    int16_t id = 4000;
    for (const GrtResource& resource : doc.resources)
        AddFormatResource(r, resource.type.c_str(), id++, resource.bytes.data(), resource.bytes.size());
    RequestTranspose(g);
}

void ReadContinue(FormatShellGlobals* g)
{
    FormatRecord* r = g->record;
    const GrtDocument* doc = Of(g).document;
    if (doc == nullptr || Of(g).file == nullptr) {
        *g->result = int16_t(psapi::kPSParamErr);
        return;
    }
    if (!AllocFormatBuffers(g, doc->height))
        return;
    SetRowTransfer(g, doc->height);
    const size_t length = size_t(doc->height);
    for (int32_t i = 0; *g->result == 0 && i < doc->width; ++i) {
        // Module row i is document column i, top to bottom: file line i reversed.
        const uint8_t* line = Of(g).file->data() + Of(g).linesOffset + size_t(i) * length;
        std::reverse_copy(line, line + length, g->row);
        *g->result = TransferRow(g, i);
        if (r->progressProc)
            r->progressProc(i + 1, doc->width);
    }
    r->data = nullptr;
    FreeFormatBuffers(g);
}

void EstimateStart(FormatShellGlobals* g)
{
    FormatRecord* r = g->record;
    if (!CheckHostProcs(g))
        return;
    const int64_t bytes =
        int64_t(r->imageSize.v) * ((int64_t(r->depth) * r->imageSize.h + 7) / 8) + kGrtDataOffset - 1024;
    r->minDataBytes = r->maxDataBytes = int32_t(std::min<int64_t>(bytes, INT32_MAX));
    r->data = nullptr;
}

void WriteStart(FormatShellGlobals* g)
{
    FormatRecord* r = g->record;
    if (!CheckHostProcs(g))
        return;
    if (r->imageMode != psapi::kImageModeGrayscale || r->depth != 8) {
        const std::string text = FormatMessageText(kOnlyGreyscaleMessage);
        ShowFormatAlert(text.empty() ? "This module works on greyscale images only." : text);
        *g->result = kFormatToldUser;
        return;
    }
    if (!RequestTranspose(g))
        return;
    GrtDocument doc;
    doc.width = r->imageSize.h;
    doc.height = r->imageSize.v;
    doc.hRes = r->imageHRes;
    doc.vRes = r->imageVRes;
    for (const char* type : {"Hgrt", "Hsep", "Hrsd", "Rapp"})
        if (auto bytes = FindFormatResource(r, type))
            doc.resources.push_back({type, std::move(*bytes)});
    GrtSaveRecords records;
    PrepareGrtSave(doc, records);

    // The options dialog comes before anything is written.
    r->needTranspose = 0;
    int32_t answer = kFormatToldUser + 1;
    if (FormatDialogsAvailable()) {
        answer = RunStorkGRTDialog(FormatPluginRef(), *records.output, &records.raster);
    } else {
        ShowFormatAlert("The GRT options dialog needs a display; the file was not written.");
    }
    if (answer != 1) {
        *g->result = answer == -148 ? int16_t(-148) : kFormatToldUser;
        return;
    }
    r->needTranspose = 1;

    if (!AllocFormatBuffers(g, doc.height))
        return;
    doc.pixels.assign(size_t(doc.width) * size_t(doc.height), 0);
    SetRowTransfer(g, doc.height);
    const size_t width = size_t(doc.width);
    for (int32_t i = 0; *g->result == 0 && i < doc.width; ++i) {
        *g->result = TransferRow(g, i);
        for (int32_t k = 0; k < doc.height; ++k)
            doc.pixels[size_t(k) * width + size_t(i)] = g->row[k];
        if (r->progressProc)
            r->progressProc(i + 1, doc.width);
    }
    r->data = nullptr;
    FreeFormatBuffers(g);
    if (*g->result != 0)
        return;
    const std::vector<uint8_t> file = WriteGrt(doc, records, g_noise);
    SeekFile(g, 0);
    WriteFileBytes(g, int32_t(file.size()), file.data());
    if (*g->result == 0)
        *g->result = SetDataForkEnd(r->dataFork, int32_t(file.size()));
}

constexpr FormatPluginTable g_table =
    MakeFormatPluginTable("StorkGRTUI", int32_t(sizeof(GrtGlobals)), InitGlobals,
                          {.readStart = ReadStart,
                           .readContinue = ReadContinue,
                           .readFinish = FreeRecords,
                           .estimateStart = EstimateStart,
                           .writeStart = WriteStart,
                           .writeFinish = FreeRecords});

} // namespace

const FormatPluginTable& GetFormatPluginTable()
{
    return g_table;
}
