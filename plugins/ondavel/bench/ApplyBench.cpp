// The repeat plug-in's commands in a host of this process (the module and its helpers
// loaded). 'Aply': a 1024 x 1024 RGB document of four layers repeated with a half drop
// over a 4096 x 4096 final area, beside the same Pixlane 'RdWr' calls alone (one a layer,
// the tile over the final area) on a document of that size, so that what the command
// adds around the pixel work shows: the duplicate, the resampling and canvas steps, the
// selections, the trim and the marking. 'Save': a 4000 x 4000 RGB document with
// transparency (the direct way) and a six-channel multichannel one (the coloration way)
// into a 400 x 400 preview; and the image steps alone, from the read image to the PNG,
// beside the same step and repeat written directly on libvips (replicate, extract_area,
// pngsave) so that the wrapper's cost shows.
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "platform/base/Utf.h"
#include "platform/base/bench/InputKinds.h"
#include "platform/base/bench/PeakMemory.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/host/Host.h"
#include "platform/host/bench/PlaneDigest.h"
#include "platform/host/doc/Document.h"
#include "platform/host/events/StringIds.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/psapi/ActionDescriptor.h"
#include "platform/psapi/ActionSuites.h"
#include "platform/psapi/Address.h"
#include "platform/psapi/DescriptorJson.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/helperframe/bench/PlayBesideMemcpy.h"
#include "plugins/ondavel/PreviewRender.h"

#include <benchmark/benchmark.h>
#include <vips/vips8>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

// The module starts the toolkit in this process, which keeps its allocations for the
// life of the process.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr int32_t kTile = 1024;
constexpr int32_t kFinal = 4096;
constexpr int kLayers = 4;

using tvrk::host::Document;

// A document of the size with a background and three layers; the tile's corner of each
// holds a pattern of its own.
std::unique_ptr<Document> Layered(int32_t size, const std::string& title)
{
    auto doc = std::make_unique<Document>(Document::kRGB, size, size, 8, 300.0);
    doc->SetTitle(title);
    for (int k = 0; k < kLayers; ++k) {
        tvrk::host::DocLayer& layer = doc->AddLayer("Layer " + std::to_string(k), {0, 0, size, size});
        std::vector<uint8_t> row(static_cast<size_t>(kTile));
        for (size_t c = 0; c < layer.colorPlanes.size(); ++c)
            for (int32_t y = 0; y < kTile; ++y) {
                for (int32_t x = 0; x < kTile; ++x)
                    row[size_t(x)] = uint8_t(uint32_t(x * (k + 1) + y * int32_t(c + 2)) & 0xFF);
                layer.colorPlanes[c].WriteRow(y, 0, kTile, row.data());
            }
        for (int32_t y = 0; y < kTile; ++y) {
            for (int32_t x = 0; x < kTile; ++x)
                row[size_t(x)] = ((x >> 4) + (y >> 4) + k) % 3 == 0 ? 0 : 255;
            layer.transparency.WriteRow(y, 0, kTile, row.data());
        }
    }
    return doc;
}

// The classic parameters of the command: a half drop, four repeats each way, the
// document's own resolution, the repeat made now.
psapi::ActionDescriptor ApplyParameters()
{
    const std::string text =
        R"({"format": "tvrk.descriptor", "version": 1, "keys": [)"
        R"({"key": "Drop", "type": "TEXT", "value": "1/2"}, {"key": "Md  ", "type": "enum", "enumType": "RpMd", "value": "Vrtc"},)"
        R"( {"key": "ROrH", "type": "TEXT", "value": "0.000 px"}, {"key": "ROrV", "type": "TEXT", "value": "0.000 px"},)"
        R"( {"key": "RWdt", "type": "TEXT", "value": "4.000 rep"}, {"key": "RHgt", "type": "TEXT", "value": "4.000 rep"},)"
        R"( {"key": "RaRp", "type": "TEXT", "value": "100.00 %"}, {"key": "MkRp", "type": "bool", "value": true}]})";
    psapi::ActionDescriptor d;
    psapi::DescriptorFromJson(text, d, nullptr);
    return d;
}

using helperbench::PutRect;

// 'RdWr' of the target layer's colour and transparency: the tile over the final area.
psapi::ActionDescriptor LayerRepeat(const VRapport* repeat, const Repeat* display)
{
    const auto& s = *psapi::GetActionDescriptorSuite();
    psapi::ActionDescriptor request;
    s.PutEnumerated(&request, FourCC("Cmd "), FourCC("TCmd"), FourCC("RdWr"));
    s.PutFloat(&request, FourCC("Pntr"), psapi::AddressToDouble(nullptr));
    s.PutFloat(&request, FourCC("Rapp"), psapi::AddressToDouble(repeat));
    s.PutFloat(&request, FourCC("RapD"), psapi::AddressToDouble(display));
    PutRect(request, FourCC("From"), VRect{0, 0, kTile, kTile});
    PutRect(request, FourCC("T   "), VRect{0, 0, kFinal, kFinal});
    psapi::ActionDescriptor offset;
    s.PutInteger(&offset, FourCC("Hrzn"), 0);
    s.PutInteger(&offset, FourCC("Vrtc"), 0);
    s.PutObject(&request, FourCC("DOff"), FourCC("Pnt "), &offset);
    const int64_t all = 0x01FFFFFFFFFFFFFF;
    s.PutInteger64(&request, FourCC("CMCm"), all);
    s.PutInteger64(&request, FourCC("CMLM"), all);
    s.PutInteger64(&request, FourCC("CMTr"), all);
    for (DescriptorKeyID key : {FourCC("CMMC"), FourCC("CMMT"), FourCC("CMAC"), FourCC("CMSl")})
        s.PutInteger64(&request, key, 0);
    return request;
}

constexpr int32_t kPreviewSource = 4000;
constexpr int32_t kPreview = 400;

// An RGB document whose layer is transparent in a quarter of its squares.
std::unique_ptr<Document> Transparent(int32_t size, const std::string& title)
{
    auto doc = std::make_unique<Document>(Document::kRGB, size, size, 8, 300.0);
    doc->SetTitle(title);
    tvrk::host::DocLayer& layer = doc->AddLayer("motif", {0, 0, size, size});
    std::vector<uint8_t> row(static_cast<size_t>(size));
    for (size_t c = 0; c < layer.colorPlanes.size(); ++c)
        for (int32_t y = 0; y < size; ++y) {
            for (int32_t x = 0; x < size; ++x)
                row[size_t(x)] = uint8_t(uint32_t(x * int32_t(c + 1) + y) & 0xFF);
            layer.colorPlanes[c].WriteRow(y, 0, size, row.data());
        }
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x)
            row[size_t(x)] = ((x >> 6) + (y >> 6)) % 4 == 0 ? 0 : 255;
        layer.transparency.WriteRow(y, 0, size, row.data());
    }
    return doc;
}

// A multichannel document of six inks.
std::unique_ptr<Document> SixInks(int32_t size, const std::string& title)
{
    auto doc = std::make_unique<Document>(Document::kMultichannel, size, size, 8, 300.0);
    doc->SetTitle(title);
    for (int k = 0; k < 6; ++k) {
        tvrk::host::DocColor color;
        color.space = 2;
        color.components = {uint16_t(65535 - 10000 * k), uint16_t(10000 * k), 30000, 65535};
        tvrk::host::DocChannel& ink =
            doc->AddChannel("Ink " + std::to_string(k + 1), FourCC("Spot"), color, 100);
        std::vector<uint8_t> row(static_cast<size_t>(size));
        for (int32_t y = 0; y < size; ++y) {
            for (int32_t x = 0; x < size; ++x)
                row[size_t(x)] = uint8_t(uint32_t((x >> (k + 2)) ^ (y >> 3)) & 0xFF);
            ink.plane.WriteRow(y, 0, size, row.data());
        }
    }
    return doc;
}

// The command form of 'Save' into a 400 x 400 preview.
psapi::ActionDescriptor SaveParameters()
{
    const std::string text =
        R"({"format": "tvrk.descriptor", "version": 1, "keys": [)"
        R"({"key": "Cmd ", "type": "enum", "enumType": "TCmd", "value": "Save"},)"
        R"( {"key": "XPsz", "type": "TEXT", "value": "<object><property id = \"PreviewSizeHorizontal_Pix\" >)"
        R"(<number>400</number></property><property id = \"PreviewSizeVertical_Pix\" ><number>400</number>)"
        R"(</property></object>"}]})";
    psapi::ActionDescriptor d;
    psapi::DescriptorFromJson(text, d, nullptr);
    return d;
}

// The file the answer names, removed: every iteration writes a picture of its own.
void RemoveAnsweredPreview(const psapi::ActionDescriptor* answer)
{
    if (!answer)
        return;
    const psapi::ActionValue* value = answer->Find(FourCC("XFph"));
    if (!value || value->type != psapi::kTypeText)
        return;
    const std::u16string& wide = value->text;
    const std::string text = tvrk::base::Utf::Utf16ToUtf8(wide);
    const std::string key = "ExportPath\" ><string>";
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return;
    const size_t end = text.find('<', at + key.size());
    std::error_code ignored;
    std::filesystem::remove(text.substr(at + key.size(), end - at - key.size()), ignored);
}

struct Bench
{
    Bench()
    {
        config =
            std::filesystem::temp_directory_path() / ("tvrk-ondavel-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(config);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        host = std::make_unique<tvrk::host::Host>();
        host->LoadPluginFolder(TVRK_PLUGIN_FOLDER);
        module = host->Modules().FindByUniqueString("Tvrk Cv Ondavel");
        source = host->AddDocument(Layered(kTile, "motif"));
        alone = host->AddDocument(Layered(kFinal, "alone"));
        transparent = host->AddDocument(Transparent(kPreviewSource, "transparent"));
        inks = host->AddDocument(SixInks(kPreviewSource, "inks"));
    }
    ~Bench() { std::filesystem::remove_all(config); }
    std::filesystem::path config;
    std::unique_ptr<tvrk::host::Host> host;
    tvrk::host::PluginModule* module = nullptr;
    int32_t source = 0;
    int32_t alone = 0;
    int32_t transparent = 0;
    int32_t inks = 0;
};

// The bench's configuration folder, removed when the process ends although the bench
// itself is never destroyed.
struct RemovedAtExit
{
    std::filesystem::path folder;
    ~RemovedAtExit()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

Bench& Shared()
{
    static Bench* bench = new Bench; // lives to the end of the process, with the host's ports
    static const RemovedAtExit removed{bench->config};
    return *bench;
}

void ApplyBesideItsTransfers(benchmark::State& state)
{
    Bench& b = Shared();
    if (!b.module) {
        state.SkipWithError("the repeat plug-in is not in the plug-in folder");
        return;
    }
    const psapi::ActionDescriptor parameters = ApplyParameters();
    const DescriptorEventID event = b.host->Modules().EventOf(*b.module);
    VRapport repeat{};
    repeat.offsetNum = 1;
    repeat.offsetDen = 2;
    Repeat display{};
    std::memset(display.color, 255, 4);
    display.blendMode = FourCC("Nrml");
    psapi::ActionDescriptor transfer = LayerRepeat(&repeat, &display);
    const DescriptorEventID pixlane = b.host->Strings().ToId("TvrkRdWrChannelPixels_UniqueString");
    SPErr failed = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            b.host->SetTargetDocument(b.source);
            std::unique_ptr<psapi::ActionDescriptor> result;
            if (const SPErr err = b.host->Play(event, &parameters, 2, &result))
                failed = err;
        },
        [&] {
            b.host->SetTargetDocument(b.alone);
            Document& doc = *b.host->FindDocument(b.alone)->doc;
            for (const tvrk::host::DocLayer& layer : doc.Layers()) {
                doc.TargetLayerIds() = {layer.id};
                std::unique_ptr<psapi::ActionDescriptor> result;
                b.host->Play(pixlane, &transfer, 2, &result);
            }
        });
    if (failed != 0)
        state.SkipWithError(("'Aply' failed: " + std::to_string(failed) + " " + b.host->LastError()).c_str());
    state.counters["Mpixel/s"] = benchmark::Counter(
        double(kFinal) * kFinal * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(ApplyBesideItsTransfers)->UseManualTime()->Unit(benchmark::kMillisecond);

// A flat RGB motif (a background alone) of each kind of input, state.range(1) pixels a
// side, repeated 16 times each way without a drop by 'Aply', beside libvips replicating
// the same pixels 16 x 16. With write:0 the two results stay in memory; with write:1 each
// side also writes its result to a TIFF file, the host through its own save (uncompressed,
// flushed to the disk before its rename) and libvips as a PackBits TIFF; with write:2
// libvips' file is flushed to the disk as well, as a safe save's is. peak_MiB and anchor_peak_MiB: the most
// memory each side added, result_MiB the result's samples; digest: a checksum of the result's composite, the
// same from one version to the next. Flushes a written file's data to the disk.
void SyncFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        throw std::runtime_error("cannot flush " + path);
    ::close(fd);
}

void StepAndRepeatBesideVipsReplicate(benchmark::State& state)
{
    Bench& b = Shared();
    if (!b.module) {
        state.SkipWithError("the repeat plug-in is not in the plug-in folder");
        return;
    }
    if (vips_init("tvrk_ondavel_bench") != 0) {
        state.SkipWithError("libvips did not start");
        return;
    }
    const tvrk::bench::InputKind kind = tvrk::bench::InputKindOf(state.range(0));
    state.SetLabel(tvrk::bench::InputKindName(kind));
    const auto side = int32_t(state.range(1));
    constexpr int kRepeats = 16;
    auto motif = std::make_unique<Document>(Document::kRGB, side, side, 8, 300.0);
    motif->SetTitle("flat motif");
    std::vector<uint8_t> interleaved(size_t(side) * size_t(side) * 3);
    for (int c = 0; c < 3; ++c) {
        const std::vector<uint8_t> px = tvrk::bench::MakePlane(kind, side, side, c);
        tvrk::host::TiledPlane& plane = motif->MutableChannels()[size_t(c)].plane;
        for (int32_t y = 0; y < side; ++y)
            plane.WriteRow(y, 0, side, px.data() + size_t(y) * size_t(side));
        for (size_t i = 0; i < px.size(); ++i)
            interleaved[i * 3 + size_t(c)] = px[i];
    }
    motif->MakeBackgroundLayer();
    const int32_t source = b.host->AddDocument(std::move(motif));
    const std::string text =
        R"({"format": "tvrk.descriptor", "version": 1, "keys": [)"
        R"({"key": "Drop", "type": "TEXT", "value": "0.000 px"}, {"key": "Md  ", "type": "enum", "enumType": "RpMd", "value": "Vrtc"},)"
        R"( {"key": "ROrH", "type": "TEXT", "value": "0.000 px"}, {"key": "ROrV", "type": "TEXT", "value": "0.000 px"},)"
        R"( {"key": "RWdt", "type": "TEXT", "value": "16.000 rep"}, {"key": "RHgt", "type": "TEXT", "value": "16.000 rep"},)"
        R"( {"key": "RaRp", "type": "TEXT", "value": "100.00 %"}, {"key": "MkRp", "type": "bool", "value": true}]})";
    psapi::ActionDescriptor parameters;
    psapi::DescriptorFromJson(text, parameters, nullptr);
    const DescriptorEventID event = b.host->Modules().EventOf(*b.module);
    const vips::VImage image = vips::VImage::new_from_memory(interleaved.data(), interleaved.size(), side,
                                                             side, 3, VIPS_FORMAT_UCHAR);
    const bool write = state.range(2) != 0;
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string ours = (folder / "tvrk_bench_repeat_ours.tif").string(),
                      theirs = (folder / "tvrk_bench_repeat_vips.tif").string();
    SPErr failed = 0;
    double peak = 0, anchorPeak = 0;
    tvrk::host::bench::PlaneDigest digest;
    std::vector<int32_t> made;
    // The result of the last run, read and closed before the next side starts.
    auto closeMade = [&] {
        for (int32_t id : made) {
            if (tvrk::host::HostDocument* hd = b.host->FindDocument(id)) {
                digest = {};
                for (const tvrk::host::DocChannel& c : hd->doc->Channels())
                    digest.Add(c.plane);
                b.host->CloseDocument(id);
            }
        }
        made.clear();
        // Each side starts from memory given back, not from what the other freed.
        malloc_trim(0);
    };
    tvrk::bench::SideBySide(
        state,
        [&] {
            peak = std::max(peak, tvrk::bench::PeakMiBAdded([&] {
                                b.host->SetTargetDocument(source);
                                const size_t mark = b.host->CreationMark();
                                std::unique_ptr<psapi::ActionDescriptor> result;
                                if (const SPErr err = b.host->Play(event, &parameters, 2, &result))
                                    failed = err;
                                made = b.host->CreatedSince(mark);
                                if (write && !made.empty())
                                    b.host->SaveDocument(made.back(), ours);
                            }));
        },
        [&] {
            anchorPeak =
                std::max(anchorPeak, tvrk::bench::PeakMiBAdded([&] {
                             const vips::VImage out = image.replicate(kRepeats, kRepeats);
                             if (write) {
                                 out.tiffsave(theirs.data(),
                                              vips::VImage::option()->set(
                                                  "compression", VIPS_FOREIGN_TIFF_COMPRESSION_PACKBITS));
                                 if (state.range(2) == 2)
                                     SyncFile(theirs);
                                 return;
                             }
                             size_t size = 0;
                             void* bytes = out.write_to_memory(&size);
                             benchmark::DoNotOptimize(bytes);
                             g_free(bytes);
                         }));
        },
        closeMade);
    closeMade();
    b.host->CloseDocument(source);
    std::error_code gone;
    for (const std::string* path : {&ours, &theirs}) {
        const uintmax_t bytes = std::filesystem::file_size(*path, gone);
        state.counters[path == &ours ? "file_MB" : "anchor_file_MB"] = gone ? 0 : double(bytes) / 1e6;
        std::filesystem::remove(*path, gone);
    }
    if (failed != 0)
        state.SkipWithError(("'Aply' failed: " + std::to_string(failed) + " " + b.host->LastError()).c_str());
    state.counters["peak_MiB"] = peak;
    state.counters["anchor_peak_MiB"] = anchorPeak;
    state.counters["result_MiB"] = double(side) * kRepeats * double(side) * kRepeats * 3 / (1 << 20);
    state.counters["digest"] = digest.Counter();
}
BENCHMARK(StepAndRepeatBesideVipsReplicate)
    ->ArgNames({"input", "motif", "write"})
    ->ArgsProduct({{0, 1, 2}, {64, 512}, {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The step and repeat of a 400 x 400 RGB image with a half drop over 2 x 2 tiles, written
// directly on libvips: two tiled columns, the second shifted by half a tile, cut to the
// area and encoded as PNG.
std::vector<unsigned char> DirectRepeatPNG(const vips::VImage& tile)
{
    const vips::VImage column = tile.replicate(1, 3);
    const vips::VImage shifted = column.extract_area(0, kPreview / 2, kPreview, 2 * kPreview);
    const vips::VImage repeated =
        column.extract_area(0, 0, kPreview, 2 * kPreview).join(shifted, VIPS_DIRECTION_HORIZONTAL);
    void* buffer = nullptr;
    size_t size = 0;
    repeated.write_to_buffer(".png", &buffer, &size);
    std::vector<unsigned char> bytes(static_cast<unsigned char*>(buffer),
                                     static_cast<unsigned char*>(buffer) + size);
    g_free(buffer);
    return bytes;
}

vips::VImage PreviewTile()
{
    static std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(size_t(kPreview) * kPreview * 3);
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = uint8_t(i * 7 / 3);
        return p;
    }();
    vips::VImage image =
        vips::VImage::new_from_memory(pixels.data(), pixels.size(), kPreview, kPreview, 3, VIPS_FORMAT_UCHAR);
    return image.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

void SaveBesideLibvips(benchmark::State& state, int32_t document)
{
    Bench& b = Shared();
    if (!b.module) {
        state.SkipWithError("the repeat plug-in is not in the plug-in folder");
        return;
    }
    const psapi::ActionDescriptor parameters = SaveParameters();
    const DescriptorEventID event = b.host->Modules().EventOf(*b.module);
    const vips::VImage tile = PreviewTile();
    SPErr failed = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            b.host->SetTargetDocument(document);
            std::unique_ptr<psapi::ActionDescriptor> result;
            if (const SPErr err = b.host->Play(event, &parameters, 2, &result))
                failed = err;
            RemoveAnsweredPreview(result.get());
        },
        [&] { benchmark::DoNotOptimize(DirectRepeatPNG(tile)); });
    if (failed != 0)
        state.SkipWithError(("'Save' failed: " + std::to_string(failed) + " " + b.host->LastError()).c_str());
}

void SaveDirectWay(benchmark::State& state)
{
    SaveBesideLibvips(state, Shared().transparent);
}
BENCHMARK(SaveDirectWay)->UseManualTime()->Unit(benchmark::kMillisecond);

void SaveColorationWay(benchmark::State& state)
{
    SaveBesideLibvips(state, Shared().inks);
}
BENCHMARK(SaveColorationWay)->UseManualTime()->Unit(benchmark::kMillisecond);

// The image steps alone on a read 400 x 400 RGB image without transparency (its bands
// given the sRGB profile, the half-drop repeat over 2 x 2 tiles, PNG), beside the same on
// libvips.
void PreviewStepsBesideLibvips(benchmark::State& state)
{
    Shared();
    const vips::VImage tile = PreviewTile();
    const JovVImage read(tile);
    PSChannelInfo shown{};
    shown.visible = 1;
    const std::vector<PSChannelInfo> channels(3, shown);
    PreviewPipeline pipeline;
    pipeline.mode = FourCC("RGBC");
    pipeline.channels = &channels;
    pipeline.rgbProfileName = "sRGB IEC61966-2.1";
    pipeline.toMonitor = false;
    pipeline.scaledRepeat.offsetNum = 1;
    pipeline.scaledRepeat.offsetDen = 2;
    pipeline.scaledRepeat.tileBottom = kPreview;
    pipeline.scaledRepeat.tileRight = kPreview;
    pipeline.scaledRepeat.extentV = 2 * kPreview;
    pipeline.scaledRepeat.extentH = 2 * kPreview;
    int32_t failed = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            JovVImage picture;
            failed = failed != 0 ? failed : RenderRepeatPreviewImage(read, pipeline, picture);
            if (failed == 0)
                benchmark::DoNotOptimize(picture.write_to_buffer(".png"));
        },
        [&] { benchmark::DoNotOptimize(DirectRepeatPNG(tile)); });
    if (failed != 0)
        state.SkipWithError(("the preview's steps failed: " + std::to_string(failed)).c_str());
}
BENCHMARK(PreviewStepsBesideLibvips)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
