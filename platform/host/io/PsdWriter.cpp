#include "platform/host/io/PsdWriter.h"

#include "platform/base/ByteWriter.h"
#include "platform/base/FileFormatError.h"
#include "platform/base/Utf.h"
#include "platform/host/io/NotSupportedError.h"
#include "platform/host/io/PsdChannelCodec.h"
#include "platform/host/io/PsdFormat.h"
#include "platform/host/io/PsdResources.h"
#include "platform/host/io/ResourceBlockCodec.h"
#include "platform/host/io/TextCodec.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <string>
#include <thread>

namespace tvrk::host {

namespace {

struct EncodedChannel
{
    int16_t id;
    std::vector<uint8_t> bytes;
};

void WriteInfo(base::ByteWriter& w, const char* sig, const char* key, const std::vector<uint8_t>& data,
               bool psb)
{
    w.Tag(sig);
    w.Tag(key);
    const bool wide = psb && PsdFormat::IsWideKey(key);
    const size_t padded = data.size() + (data.size() % 2);
    if (wide)
        w.U64(padded);
    else
        w.U32(uint32_t(padded));
    w.Raw(data);
    if (data.size() % 2 != 0)
        w.U8(0);
}

// One channel of a layer to code: its id and its plane (null for a channel carried
// through as it was read).
struct ChannelJob
{
    int16_t id;
    const TiledPlane* plane;
    const std::vector<uint8_t>* raw;
};

std::vector<ChannelJob> ChannelsOf(const DocLayer& l)
{
    static const TiledPlane kNoPlane;
    std::vector<ChannelJob> jobs;
    const bool marker = l.section != DocLayer::Section::Content;
    for (size_t i = 0; i < l.colorPlanes.size(); ++i)
        jobs.push_back({int16_t(i), marker ? &kNoPlane : &l.colorPlanes[i], nullptr});
    if (l.hasTransparency)
        jobs.push_back({-1, marker ? &kNoPlane : &l.transparency, nullptr});
    if (l.mask.present)
        jobs.push_back({-2, &l.mask.plane, nullptr});
    for (const auto& raw : l.rawChannels)
        jobs.push_back({raw.id, nullptr, &raw.bytes});
    return jobs;
}

void WriteRecord(base::ByteWriter& w, const DocLayer& l, const std::vector<EncodedChannel>& chans, bool psb)
{
    const bool marker = l.section != DocLayer::Section::Content;
    const PixelRect b = marker ? PixelRect{} : l.bounds;
    w.U32(uint32_t(b.top));
    w.U32(uint32_t(b.left));
    w.U32(uint32_t(b.bottom));
    w.U32(uint32_t(b.right));
    if (chans.size() > size_t(PsdFormat::kMaxChannels))
        throw NotSupportedError("layer \"" + l.name + "\" with more than 56 channels");
    w.U16(uint16_t(chans.size()));
    for (const auto& c : chans) {
        w.U16(uint16_t(c.id));
        if (psb)
            w.U64(c.bytes.size());
        else
            w.U32(uint32_t(c.bytes.size()));
    }
    w.Tag("8BIM");
    const bool pass = std::string(l.blendMode.begin(), l.blendMode.end()) == "pass";
    w.Raw(pass ? "norm" : l.blendMode.data(), 4);
    w.U8(l.opacity);
    w.U8(l.clipping ? 1 : 0);
    uint8_t flags = 0x08;
    if (l.protectTransparency)
        flags |= 0x01;
    if (!l.visible)
        flags |= 0x02;
    if (l.pixelDataIrrelevant)
        flags |= 0x10;
    w.U8(flags);
    w.U8(0);
    const size_t extra = w.BeginLength(false);
    if (l.mask.present) {
        w.U32(uint32_t(l.mask.extra.empty() ? 20 : 18 + l.mask.extra.size()));
        w.U32(uint32_t(l.mask.bounds.top));
        w.U32(uint32_t(l.mask.bounds.left));
        w.U32(uint32_t(l.mask.bounds.bottom));
        w.U32(uint32_t(l.mask.bounds.right));
        w.U8(l.mask.defaultColor);
        w.U8(uint8_t((l.mask.linked ? 1 : 0) | (l.mask.enabled ? 0 : 2) | (l.mask.inverted ? 4 : 0)));
        if (l.mask.extra.empty())
            w.Zeros(2);
        else
            w.Raw(l.mask.extra);
    } else {
        w.U32(0);
    }
    w.U32(uint32_t(l.blendingRanges.size()));
    w.Raw(l.blendingRanges);
    const size_t nameAt = w.Pos();
    const std::string legacy = TextCodec::Utf8ToLegacy(l.name, 255);
    w.U8(uint8_t(legacy.size()));
    w.Raw(legacy.data(), legacy.size());
    w.PadFrom(nameAt, 4);
    {
        base::ByteWriter u;
        const std::u16string s = base::Utf::Utf8ToUtf16(l.name);
        u.U32(uint32_t(s.size()));
        for (char16_t c : s)
            u.U16(uint16_t(c));
        WriteInfo(w, "8BIM", "luni", u.Bytes(), psb);
    }
    {
        base::ByteWriter u;
        u.U32(uint32_t(l.id));
        WriteInfo(w, "8BIM", "lyid", u.Bytes(), psb);
    }
    {
        base::ByteWriter u;
        uint32_t f = 0;
        if (l.protectTransparency)
            f |= 1;
        if (l.protectComposite)
            f |= 2;
        if (l.protectPosition)
            f |= 4;
        if (l.protectAll)
            f |= 0x80000000u;
        u.U32(f);
        WriteInfo(w, "8BIM", "lspf", u.Bytes(), psb);
    }
    if (marker) {
        base::ByteWriter u;
        if (l.IsGroupStart()) {
            u.U32(l.groupOpen ? 1 : 2);
            u.Tag("8BIM");
            u.Raw(l.blendMode.data(), 4);
        } else {
            u.U32(3);
        }
        WriteInfo(w, "8BIM", "lsct", u.Bytes(), psb);
    }
    for (const auto& info : l.extraInfo) {
        const std::string sig(info.signature.begin(), info.signature.end());
        const std::string key(info.key.begin(), info.key.end());
        WriteInfo(w, sig.c_str(), key.c_str(), info.data, psb);
    }
    w.EndLength(extra, false, 1);
}

// Appends the layer records and their coded channels to w.
void LayerInfo(const Document& doc, const PsdWriteOptions& o, base::ByteWriter& w)
{
    const auto& layers = doc.Layers();
    if (layers.size() > 32767)
        throw NotSupportedError("more than 32767 layers");
    // Every channel of every layer is one job, taken in turn by one worker per core,
    // so a document of few layers keeps all cores busy; each job's bytes land in its
    // own place and are written in order afterwards.
    std::vector<std::vector<EncodedChannel>> encoded(layers.size());
    std::vector<std::pair<size_t, ChannelJob>> jobs;
    for (size_t k = 0; k < layers.size(); ++k) {
        for (const ChannelJob& job : ChannelsOf(layers[k])) {
            encoded[k].push_back({job.id, {}});
            jobs.emplace_back(k, job);
        }
    }
    std::vector<EncodedChannel*> targets;
    for (auto& chans : encoded)
        for (auto& c : chans)
            targets.push_back(&c);
    const int depth = doc.Depth();
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t j = next++; j < jobs.size(); j = next++) {
            const ChannelJob& job = jobs[j].second;
            if (job.raw != nullptr)
                targets[j]->bytes = *job.raw;
            else
                PsdChannelCodec::EncodeChannel(*job.plane, depth, o.largeDocument, o.layerCompression,
                                               targets[j]->bytes);
        }
    };
    const size_t workers = std::min<size_t>(jobs.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::future<void>> running;
    for (size_t i = 1; i < workers; ++i)
        running.push_back(std::async(std::launch::async, work));
    work();
    for (auto& j : running)
        j.get();
    // Room for the records and all channels at once, so that the file grows once.
    size_t coded = 0;
    for (const EncodedChannel* c : targets)
        coded += c->bytes.size();
    w.Bytes().reserve(w.Bytes().size() + coded + layers.size() * 256 + 2);
    w.U16(uint16_t(layers.size()));
    for (size_t k = 0; k < layers.size(); ++k)
        WriteRecord(w, layers[k], encoded[k], o.largeDocument);
    for (auto& chans : encoded) {
        for (auto& c : chans) {
            w.Raw(c.bytes);
            std::vector<uint8_t>().swap(c.bytes); // written: its memory goes back now
        }
    }
}

} // namespace

std::vector<uint8_t> PsdWriter::Write(const Document& doc, const PsdWriteOptions& o)
{
    const bool psb = o.largeDocument;
    if (!Document::IsSupported(doc.Mode(), doc.Depth()))
        throw NotSupportedError("colour mode " + std::to_string(doc.Mode()) + " at depth " +
                                std::to_string(doc.Depth()));
    const int32_t maxSide = psb ? PsdFormat::kMaxSidePsb : PsdFormat::kMaxSidePsd;
    if (doc.Width() > maxSide || doc.Height() > maxSide)
        throw NotSupportedError("a document of " + std::to_string(doc.Width()) + " x " +
                                std::to_string(doc.Height()) + " pixels in " +
                                (psb ? "a large document" : "PSD") + " (sides up to " +
                                std::to_string(maxSide) + (psb ? ")" : "; save it as a large document)"));
    const auto& channels = doc.Channels();
    if (channels.empty() || channels.size() > size_t(PsdFormat::kMaxChannels))
        throw NotSupportedError(std::to_string(channels.size()) + " channels (1 to 56)");
    if (o.layerCompression > 3 || o.imageCompression > 1)
        throw std::invalid_argument("unknown compression");
    doc.UpdateComposite();
    const auto& layers = doc.Layers();
    const bool layered = !layers.empty() && !(layers.size() == 1 && layers[0].isBackground);

    base::ByteWriter w;
    w.Tag("8BPS");
    w.U16(psb ? 2 : 1);
    w.Zeros(6);
    w.U16(uint16_t(channels.size()));
    w.U32(uint32_t(doc.Height()));
    w.U32(uint32_t(doc.Width()));
    w.U16(uint16_t(doc.Depth()));
    w.U16(uint16_t(doc.Mode()));
    // Colour mode data
    if (doc.Mode() == Document::kIndexed) {
        if (doc.Palette().size() != 768)
            throw NotSupportedError("an indexed document without its 768-byte colour table");
        w.U32(768);
        w.Raw(doc.Palette());
    } else if (doc.Mode() == Document::kDuotone) {
        w.U32(uint32_t(doc.DuotoneData().size()));
        w.Raw(doc.DuotoneData());
    } else {
        w.U32(0);
    }
    // Image resources
    {
        const size_t at = w.BeginLength(false);
        ResourceBlockCodec::Encode(PsdResources::Build(doc, layered), w);
        w.EndLength(at, false);
    }
    // Layer and mask information
    {
        const size_t at = w.BeginLength(psb);
        if (layered || !doc.GlobalLayerInfo().empty()) {
            // The layer records and channels go straight into the file's bytes.
            if (doc.Depth() == 8 || !layered) {
                const size_t li = w.BeginLength(psb);
                if (layered)
                    LayerInfo(doc, o, w);
                w.EndLength(li, psb, 4);
                w.U32(0); // global layer mask
            } else {
                if (psb)
                    w.U64(0);
                else
                    w.U32(0);
                w.U32(0);
                w.Tag("8BIM");
                w.Tag(doc.Depth() == 16 ? "Lr16" : "Lr32");
                const size_t li = w.BeginLength(psb);
                LayerInfo(doc, o, w);
                w.EndLength(li, psb, 4);
            }
            for (const auto& b : doc.GlobalLayerInfo()) {
                const std::string sig(b.signature.begin(), b.signature.end());
                const std::string key(b.key.begin(), b.key.end());
                WriteInfo(w, sig.c_str(), key.c_str(), b.data, psb);
            }
        }
        w.EndLength(at, psb, 2);
    }
    // Merged image
    std::vector<const TiledPlane*> planes;
    for (const auto& c : channels)
        planes.push_back(&c.plane);
    PsdChannelCodec::EncodeImage(planes, doc.Depth(), psb, o.imageCompression, w);
    return std::move(w.Bytes());
}

} // namespace tvrk::host
