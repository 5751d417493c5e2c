#include "platform/host/io/PsdReader.h"

#include "platform/base/ByteReader.h"
#include "platform/base/FileFormatError.h"
#include "platform/base/ParallelFor.h"
#include "platform/base/Utf.h"
#include "platform/host/io/NotSupportedError.h"
#include "platform/host/io/PsdChannelCodec.h"
#include "platform/host/io/PsdFormat.h"
#include "platform/host/io/PsdRange.h"
#include "platform/host/io/PsdResources.h"
#include "platform/host/io/ResourceBlockCodec.h"
#include "platform/host/io/TextCodec.h"
#include "platform/psapi/ImageModes.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tvrk::host {

namespace {

const char* const kFormat = "PSD";

struct Context
{
    Document* doc;
    bool psb;
    int depth;
    int comps;
    int32_t maxSide;
};

bool Is(const std::array<char, 4>& key, const char* s)
{
    return std::memcmp(key.data(), s, 4) == 0;
}

// Four bytes as a key or signature.
template <class Reader> std::array<char, 4> Tag(Reader& r)
{
    const uint32_t v = r.U32();
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

bool IsLayerBlock(const std::array<char, 4>& key)
{
    return Is(key, "Lr16") || Is(key, "Lr32") || Is(key, "Layr");
}

// The decoding of the channels, gathered while the file's structure is read and run
// when it is all read: on every core for a large document, in file order otherwise.
// Layer channels decode into planes of their own, which take their places in the
// layers only once every job is done (a channel named twice in a record is decoded
// twice, and the later one wins, as it would one after the other). The error a file
// gives is the one it would give read from start to end: the first job in file order
// that fails, or, when the structure fails, a job before that point that does.
class DecodeJobs
{
public:
    explicit DecodeJobs(bool parallel) : m_parallel(parallel) {}

    void Add(std::function<void()> job) { m_jobs.push_back(std::move(job)); }
    // A plane for a job to decode into, which becomes *place after the jobs run.
    TiledPlane& Stage(TiledPlane plane, TiledPlane* place)
    {
        m_staged.push_back({std::move(plane), place});
        return m_staged.back().plane;
    }
    // Runs every job, then places the staged planes; throws the first job's error.
    void Run()
    {
        RunJobs();
        for (Staged& s : m_staged)
            *s.place = std::move(s.plane);
        m_staged.clear();
    }
    // The structure failed with failure after the jobs added so far: a job that fails
    // comes first in the file.
    [[noreturn]] void Fail(std::exception_ptr failure)
    {
        RunJobs();
        std::rethrow_exception(failure);
    }

private:
    struct Staged
    {
        TiledPlane plane;
        TiledPlane* place;
    };

    void RunJobs()
    {
        std::vector<std::function<void()>> jobs = std::move(m_jobs);
        m_jobs.clear();
        base::ParallelFor(jobs.size(), m_parallel ? 0 : 1, [&](size_t i) { jobs[i](); });
    }

    bool m_parallel;
    std::vector<std::function<void()>> m_jobs;
    std::deque<Staged> m_staged;
};

// Additional-information blocks until fewer than a block header remains (the rest is padding).
// Read from a file range, blocks that hold a layer information section are not read
// but handed back as ranges in layerRanges (their data stays empty).
template <class Reader>
std::vector<LayerInfoBlock> ReadInfoBlocks(Reader& r, bool psb, std::vector<uint64_t>* offsets = nullptr,
                                           std::vector<std::optional<PsdRange>>* layerRanges = nullptr)
{
    std::vector<LayerInfoBlock> out;
    while (r.Remaining() >= 12) {
        const uint64_t at = r.Offset();
        LayerInfoBlock b;
        b.signature = Tag(r);
        if (!Is(b.signature, "8BIM") && !Is(b.signature, "8B64"))
            r.FailAt(at, "additional information without its \"8BIM\" signature");
        b.key = Tag(r);
        const uint64_t len = r.Length(psb && PsdFormat::IsWideKey(b.key.data()));
        if (len > r.Remaining())
            r.FailAt(at, "'" + std::string(b.key.begin(), b.key.end()) + "' declares " + std::to_string(len) +
                             " bytes, " + std::to_string(r.Remaining()) + " remain");
        if (offsets)
            offsets->push_back(r.Offset());
        if constexpr (std::is_same_v<Reader, PsdRange>) {
            if (layerRanges != nullptr && IsLayerBlock(b.key)) {
                layerRanges->push_back(r.Sub(len, "layer information"));
            } else {
                const uint8_t* p = r.Take(len, b.data);
                if (p != b.data.data())
                    b.data.assign(p, p + len);
                if (layerRanges != nullptr)
                    layerRanges->push_back(std::nullopt);
            }
        } else {
            const uint8_t* p = r.Take(len);
            b.data.assign(p, p + len);
        }
        if (len % 2 != 0 && !r.AtEnd() && !r.Peek4("8BIM") && !r.Peek4("8B64"))
            r.Skip(1);
        out.push_back(std::move(b));
    }
    return out;
}

int32_t KindFromInfo(const DocLayer& l)
{
    static const char* const adjustments[] = {"levl", "curv", "brit", "blnc", "hue2", "hue ",
                                              "selc", "mixr", "grdm", "thrs", "post", "nvrt",
                                              "phfl", "vibA", "expA", "blwh", "clrL", "CgEd"};
    for (const auto& b : l.extraInfo) {
        if (Is(b.key, "TySh") || Is(b.key, "tySh"))
            return 3;
        if (Is(b.key, "SoLd") || Is(b.key, "PlLd") || Is(b.key, "SoLE"))
            return 5;
        if (Is(b.key, "SoCo"))
            return 11;
        if (Is(b.key, "GdFl"))
            return 9;
        if (Is(b.key, "PtFl"))
            return 10;
        for (const char* a : adjustments)
            if (Is(b.key, a))
                return 2;
    }
    if (l.HasVectorMask() && l.FindInfo("vscg"))
        return 4;
    return 1;
}

void ApplyKnownInfo(DocLayer& l, std::vector<LayerInfoBlock> blocks, const std::vector<uint64_t>& offsets)
{
    for (size_t i = 0; i < blocks.size(); ++i) {
        LayerInfoBlock& b = blocks[i];
        base::ByteReader r(b.data.data(), b.data.size(), offsets[i], kFormat,
                           "layer information '" + std::string(b.key.begin(), b.key.end()) + "'");
        if (Is(b.key, "luni")) {
            const uint32_t n = r.U32();
            if (uint64_t(n) * 2 > r.Remaining())
                r.Fail("Unicode name of " + std::to_string(n) + " characters, " +
                       std::to_string(r.Remaining()) + " bytes remain");
            std::u16string s;
            for (uint32_t i = 0; i < n; ++i)
                s.push_back(char16_t(r.U16()));
            while (!s.empty() && s.back() == 0)
                s.pop_back();
            l.name = base::Utf::Utf16ToUtf8(s);
        } else if (Is(b.key, "lyid")) {
            l.id = int32_t(r.U32());
        } else if (Is(b.key, "lspf")) {
            const uint32_t f = r.U32();
            l.protectTransparency = (f & 1) != 0;
            l.protectComposite = (f & 2) != 0;
            l.protectPosition = (f & 4) != 0;
            l.protectAll = (f & 0x80000000u) != 0;
        } else if (Is(b.key, "lsct") || Is(b.key, "lsdk")) {
            const uint32_t type = r.U32();
            if (type == 1 || type == 2) {
                l.section = DocLayer::Section::GroupStart;
                l.groupOpen = type == 1;
            } else if (type == 3) {
                l.section = DocLayer::Section::GroupEnd;
            }
            if (r.Remaining() >= 8 && r.Peek4("8BIM")) {
                r.Skip(4);
                std::memcpy(l.blendMode.data(), r.Take(4), 4);
            }
        } else {
            l.extraInfo.push_back(std::move(b));
        }
    }
}

struct ChannelEntry
{
    int16_t id;
    uint64_t length;
};

// Groups nest: from the bottom up, an end marker opens a group that a start marker
// (which carries the group's name) closes.
void CheckGroups(const PsdRange& li, const std::vector<DocLayer>& layers, const std::vector<uint64_t>& at)
{
    std::vector<size_t> open;
    for (size_t k = 0; k < layers.size(); ++k) {
        if (layers[k].section == DocLayer::Section::GroupEnd) {
            open.push_back(k);
        } else if (layers[k].section == DocLayer::Section::GroupStart) {
            if (open.empty())
                li.FailAt(at[k], "group \"" + layers[k].name + "\" (layer record " + std::to_string(k) +
                                     ") has no end marker below it");
            open.pop_back();
        }
    }
    if (!open.empty())
        li.FailAt(at[open.back()], "group end marker (layer record " + std::to_string(open.back()) +
                                       ") has no group start above it");
}

std::vector<DocLayer> ReadLayerInfo(PsdRange& li, const Context& cx, bool& mergedAlpha, DecodeJobs& jobs)
{
    std::vector<DocLayer> layers;
    if (li.AtEnd())
        return layers;
    li.SetSection("layer records");
    const int16_t rawCount = li.S16();
    mergedAlpha = rawCount < 0;
    const int count = rawCount < 0 ? -int(rawCount) : int(rawCount);
    std::vector<std::vector<ChannelEntry>> entries;
    std::vector<uint64_t> recordOffsets;
    const int bytes = Document::BytesFor(cx.depth);
    for (int k = 0; k < count; ++k) {
        li.SetSection("layer record " + std::to_string(k));
        const uint64_t recordAt = li.Offset();
        recordOffsets.push_back(recordAt);
        DocLayer l;
        l.bounds.top = li.S32();
        l.bounds.left = li.S32();
        l.bounds.bottom = li.S32();
        l.bounds.right = li.S32();
        const int64_t lw = int64_t(l.bounds.right) - l.bounds.left;
        const int64_t lh = int64_t(l.bounds.bottom) - l.bounds.top;
        if (lw < 0 || lh < 0 || lw > cx.maxSide || lh > cx.maxSide)
            li.FailAt(recordAt, "layer bounds " + std::to_string(lh) + " x " + std::to_string(lw) +
                                    " outside 0.." + std::to_string(cx.maxSide));
        const uint16_t nch = li.U16();
        if (nch > psapi::kMaxDocumentChannels)
            li.Fail(std::to_string(nch) + " channels in one layer (at most 56)");
        std::vector<ChannelEntry> ch;
        for (uint16_t c = 0; c < nch; ++c) {
            ChannelEntry e;
            e.id = li.S16();
            e.length = li.Length(cx.psb);
            ch.push_back(e);
        }
        if (!li.Peek4("8BIM"))
            li.Fail("blend mode without its \"8BIM\" signature");
        li.Skip(4);
        l.blendMode = Tag(li);
        l.opacity = li.U8();
        l.clipping = li.U8() != 0;
        const uint8_t flags = li.U8();
        li.U8();
        l.protectTransparency = (flags & 1) != 0;
        l.visible = (flags & 2) == 0;
        l.pixelDataIrrelevant = (flags & 0x08) != 0 && (flags & 0x10) != 0;
        const uint32_t extraLen = li.U32();
        std::vector<uint8_t> extra;
        base::ByteReader e = li.Load(extraLen, extra, "extra data of layer record " + std::to_string(k));
        const uint32_t maskLen = e.U32();
        base::ByteReader m = e.Sub(maskLen, "mask data of layer record " + std::to_string(k));
        if (maskLen >= 18) {
            l.mask.present = true;
            l.mask.bounds.top = m.S32();
            l.mask.bounds.left = m.S32();
            l.mask.bounds.bottom = m.S32();
            l.mask.bounds.right = m.S32();
            const int64_t mw = int64_t(l.mask.bounds.right) - l.mask.bounds.left;
            const int64_t mh = int64_t(l.mask.bounds.bottom) - l.mask.bounds.top;
            if (mw < 0 || mh < 0 || mw > cx.maxSide || mh > cx.maxSide)
                m.FailAt(m.Offset() - 16, "mask bounds outside 0.." + std::to_string(cx.maxSide));
            l.mask.defaultColor = m.U8();
            const uint8_t mf = m.U8();
            l.mask.linked = (mf & 1) != 0;
            l.mask.enabled = (mf & 2) == 0;
            l.mask.inverted = (mf & 4) != 0;
            if (maskLen > 20) {
                const uint8_t* rest = m.Take(m.Remaining());
                l.mask.extra.assign(rest, rest + (maskLen - 18));
            }
        } else if (maskLen != 0) {
            m.Fail("layer mask data of " + std::to_string(maskLen) + " bytes");
        }
        const uint32_t rangesLen = e.U32();
        const uint8_t* ranges = e.Take(rangesLen);
        l.blendingRanges.assign(ranges, ranges + rangesLen);
        e.SetSection("name of layer record " + std::to_string(k));
        const uint8_t nameLen = e.U8();
        const uint8_t* name = e.Take(nameLen);
        l.name = TextCodec::LegacyToUtf8(std::string(reinterpret_cast<const char*>(name), nameLen));
        const size_t pad = (4 - (size_t(nameLen) + 1) % 4) % 4;
        e.Skip(pad < e.Remaining() ? pad : e.Remaining());
        e.SetSection("additional information of layer record " + std::to_string(k));
        std::vector<uint64_t> offsets;
        std::vector<LayerInfoBlock> blocks = ReadInfoBlocks(e, cx.psb, &offsets);
        ApplyKnownInfo(l, std::move(blocks), offsets);
        if (l.section == DocLayer::Section::GroupStart)
            l.kind = 7;
        else if (l.section == DocLayer::Section::GroupEnd)
            l.kind = 13;
        else
            l.kind = KindFromInfo(l);
        layers.push_back(std::move(l));
        entries.push_back(std::move(ch));
    }
    // Channel image data, layer by layer in record order.
    for (int k = 0; k < count; ++k) {
        DocLayer& l = layers[size_t(k)];
        const int32_t w = l.bounds.Width();
        const int32_t h = l.bounds.Height();
        l.colorPlanes.assign(size_t(cx.comps), TiledPlane());
        std::vector<bool> have(size_t(cx.comps), false);
        bool haveTransparency = false, haveMask = false;
        // A record whose channels do not match what it declares is damaged: refused.
        auto refuse = [&](const std::string& detail) {
            li.SetSection("layer record " + std::to_string(k));
            li.FailAt(recordOffsets[size_t(k)], "layer record " + std::to_string(k) + " " + detail);
        };
        for (const ChannelEntry& e : entries[size_t(k)]) {
            const std::string section = "channel " + std::to_string(e.id) + " of layer " + std::to_string(k);
            PsdRange c = li.Sub(e.length, section);
            if (e.length < 2)
                c.Fail("channel data of " + std::to_string(e.length) + " bytes has no compression field");
            auto decode = [&](TiledPlane plane, TiledPlane* place) {
                TiledPlane& p = jobs.Stage(std::move(plane), place);
                PsdChannelCodec::QueueChannel(c, cx.depth, cx.psb, p,
                                              [&](std::function<void()> job) { jobs.Add(std::move(job)); });
            };
            if (e.id >= 0 && e.id < cx.comps) {
                decode(TiledPlane(w, h, bytes, 0), &l.colorPlanes[size_t(e.id)]);
                have[size_t(e.id)] = true;
            } else if (e.id == -1) {
                decode(TiledPlane(w, h, bytes, 0), &l.transparency);
                haveTransparency = true;
            } else if (e.id == -2 && l.mask.present) {
                decode(TiledPlane(l.mask.bounds.Width(), l.mask.bounds.Height(), bytes, 0), &l.mask.plane);
                haveMask = true;
            } else {
                RawLayerChannel raw;
                raw.id = e.id;
                const uint8_t* b = c.Take(c.Remaining(), raw.bytes);
                if (b != raw.bytes.data())
                    raw.bytes.assign(b, b + e.length);
                l.rawChannels.push_back(std::move(raw));
            }
        }
        // A layer with pixels stores every colour channel; one missing is a damaged
        // record, and painting it with paper would show a different picture.
        for (int i = 0; i < cx.comps; ++i) {
            if (have[size_t(i)])
                continue;
            if (l.section == DocLayer::Section::Content && !l.bounds.IsEmpty())
                refuse("of " + std::to_string(h) + " x " + std::to_string(w) +
                       " pixels has no colour channel " + std::to_string(i));
            l.colorPlanes[size_t(i)] = TiledPlane(w, h, bytes, cx.doc->PaperValue(i));
        }
        if (l.mask.present && !l.mask.bounds.IsEmpty() && !haveMask)
            refuse("has a user mask of " + std::to_string(l.mask.bounds.Height()) + " x " +
                   std::to_string(l.mask.bounds.Width()) + " pixels but no mask channel");
        l.hasTransparency = haveTransparency;
        if (!haveTransparency)
            l.transparency = TiledPlane();
    }
    li.SetSection("layer records");
    CheckGroups(li, layers, recordOffsets);
    // The background is the bottom layer that has no transparency, covers the canvas and
    // is locked for transparency, as backgrounds are written. Any other opaque layer (some
    // writers leave the transparency channel out of every opaque layer) keeps its name,
    // bounds and record.
    if (!layers.empty()) {
        DocLayer& bottom = layers.front();
        bottom.isBackground = !bottom.hasTransparency && bottom.section == DocLayer::Section::Content &&
                              bottom.protectTransparency &&
                              bottom.bounds == PixelRect{0, 0, cx.doc->Height(), cx.doc->Width()};
    }
    return layers;
}

} // namespace

bool PsdReader::Sniff(const uint8_t* data, size_t size)
{
    return size >= 4 && std::memcmp(data, "8BPS", 4) == 0;
}

namespace {

// From this many pixels on, the channels are decoded on every core.
constexpr uint64_t kParallelPixels = uint64_t(1) << 20;

std::unique_ptr<Document> ReadFrom(const PsdSource& source)
{
    PsdRange r(source, 0, source.Size(), kFormat, "header");
    if (!r.Peek4("8BPS"))
        r.Fail(source.Size() < 4 ? "truncated: too short for a signature" : "no \"8BPS\" signature");
    r.Skip(4);
    const uint16_t version = r.U16();
    if (version != 1 && version != 2)
        r.FailAt(4, "version " + std::to_string(version) + " (1 document, 2 large document)");
    const bool psb = version == 2;
    r.Skip(6);
    const uint16_t channels = r.U16();
    const uint32_t height = r.U32();
    const uint32_t width = r.U32();
    const uint16_t depth = r.U16();
    const uint16_t mode = r.U16();
    const int32_t maxSide = psb ? PsdFormat::kMaxSidePsb : PsdFormat::kMaxSidePsd;
    if (channels < 1 || channels > psapi::kMaxDocumentChannels)
        r.FailAt(12, std::to_string(channels) + " channels (1 to 56)");
    if (height < 1 || width < 1 || height > uint32_t(maxSide) || width > uint32_t(maxSide))
        r.FailAt(14, "size " + std::to_string(width) + " x " + std::to_string(height) + " outside 1.." +
                         std::to_string(maxSide));
    if (depth != 1 && depth != 8 && depth != 16 && depth != 32)
        r.FailAt(22, "depth " + std::to_string(depth));
    if (!Document::IsSupported(int16_t(mode), depth))
        throw NotSupportedError("colour mode " + std::to_string(mode) + " at " + std::to_string(depth) +
                                " bits per channel (file offset 24)");
    const int comps = Document::ComponentCount(int16_t(mode));
    if (channels < comps)
        r.FailAt(12, std::to_string(channels) + " channels, the mode needs " + std::to_string(comps));

    auto doc = std::make_unique<Document>(int16_t(mode), int32_t(width), int32_t(height), depth);
    Context cx{doc.get(), psb, depth, comps, maxSide};

    // What the jobs decode into lives out here, where a failure of the structure still
    // finds it while the jobs before it run.
    DecodeJobs jobs(uint64_t(width) * height >= kParallelPixels);
    std::vector<uint64_t> offsets;
    ImageResourceBlock resources;
    std::vector<DocLayer> layers;
    bool haveLayers = false;
    bool mergedAlpha = false;
    std::vector<DocChannel> chans;
    try {
        // Colour mode data
        {
            r.SetSection("colour mode data");
            const uint32_t len = r.U32();
            std::vector<uint8_t> hold;
            base::ByteReader cm = r.Load(len, hold, "colour mode data");
            if (mode == Document::kIndexed) {
                if (len < 768)
                    cm.Fail("colour table of " + std::to_string(len) + " bytes (768 needed)");
                const uint8_t* p = cm.Take(768);
                doc->SetPalette(std::vector<uint8_t>(p, p + 768));
            } else if (mode == Document::kDuotone) {
                const uint8_t* p = cm.Take(len);
                doc->SetDuotoneData(std::vector<uint8_t>(p, p + len));
            }
        }
        // Image resources
        {
            r.SetSection("image resources");
            const uint32_t resLen = r.U32();
            std::vector<uint8_t> hold;
            base::ByteReader rr = r.Load(resLen, hold, "image resources");
            resources = ResourceBlockCodec::Decode(rr, &offsets);
        }
        // Layers and masks
        r.SetSection("layer and mask information");
        const uint64_t lmLen = r.Length(psb);
        PsdRange lm = r.Sub(lmLen, "layer and mask information");
        if (!lm.AtEnd()) {
            const uint64_t liLen = lm.Length(psb);
            PsdRange li = lm.Sub(liLen, "layer information");
            layers = ReadLayerInfo(li, cx, mergedAlpha, jobs);
            haveLayers = liLen > 0;
            // Some writers end the section with fewer bytes than a global layer mask's
            // length field (ImageMagick leaves 3): that is no global mask; the section's
            // length still bounds every read.
            if (lm.Remaining() >= 4) {
                lm.SetSection("global layer mask information");
                const uint32_t gl = lm.U32();
                lm.Skip(gl);
                lm.SetSection("additional layer information");
                std::vector<uint64_t> blockOffsets;
                std::vector<std::optional<PsdRange>> layerRanges;
                std::vector<LayerInfoBlock> blocks = ReadInfoBlocks(lm, psb, &blockOffsets, &layerRanges);
                bool layerBlock = false;
                for (size_t i = 0; i < blocks.size(); ++i) {
                    LayerInfoBlock& b = blocks[i];
                    if (IsLayerBlock(b.key)) {
                        // Two sets of layers leave the document in doubt: refused, not chosen.
                        if (layerBlock || !layers.empty())
                            throw base::FileFormatError(kFormat, "additional layer information",
                                                        int64_t(blockOffsets[i]) - (psb ? 16 : 12),
                                                        "a second layer information block '" +
                                                            std::string(b.key.begin(), b.key.end()) + "'");
                        layerBlock = true;
                        layers = ReadLayerInfo(*layerRanges[i], cx, mergedAlpha, jobs);
                        haveLayers = true;
                    } else {
                        doc->GlobalLayerInfo().push_back(std::move(b));
                    }
                }
            }
        }
        // Merged image
        r.SetSection("image data");
        std::vector<TiledPlane*> planes;
        chans.reserve(channels);
        for (int i = 0; i < channels; ++i) {
            chans.push_back(Document::FileChannel(int16_t(mode), i, int32_t(width), int32_t(height), depth));
            // Paper is what an empty canvas merges to: those tiles then take no memory.
            if (i < comps)
                chans.back().plane.Fill(doc->PaperValue(i));
        }
        for (auto& c : chans)
            planes.push_back(&c.plane);
        PsdChannelCodec::DecodeImage(r, depth, psb, planes,
                                     [&](std::function<void()> job) { jobs.Add(std::move(job)); });
    } catch (...) { // handed to the jobs, which rethrow it on the reading thread
        jobs.Fail(std::current_exception());
    }
    jobs.Run();
    // A negative layer count stores the merged transparency as the first extra channel;
    // the model recomputes it, so it is dropped.
    if (haveLayers && mergedAlpha && channels > comps)
        chans.erase(chans.begin() + comps);
    doc->SetChannels(std::move(chans));
    doc->SetLayers(std::move(layers));
    // A file's ID is kept while it leaves half the range for the IDs numbered after it
    // (fresh ones here, new layers later); one that does not, like a missing one, is
    // replaced by a fresh one, since numbering past the largest ID would overflow.
    constexpr int32_t kLastKeptId = std::numeric_limits<int32_t>::max() / 2;
    auto kept = [](int32_t id) { return id > 0 && id <= kLastKeptId; };
    int32_t maxId = 0;
    for (const auto& l : doc->Layers())
        if (kept(l.id))
            maxId = std::max(maxId, l.id);
    PsdResources::Apply(resources, offsets, kFormat, *doc);
    // Layers without an ID of their own get fresh ones.
    {
        std::vector<DocLayer> ls = doc->Layers();
        for (auto& l : ls)
            if (!kept(l.id))
                l.id = ++maxId;
        doc->SetLayers(std::move(ls));
    }
    doc->SetNextLayerId(maxId + 1);
    if (doc->Layers().empty() && mode != Document::kBitmap && mode != Document::kIndexed &&
        mode != Document::kMultichannel)
        doc->MakeBackgroundLayer();
    // The file's merged image stands for the composite until a layer changes, unless the
    // version record (1057) says the file was saved without a real one.
    bool realMerged = true;
    if (const ImageResource* v = doc->Resources().Find(ImageResourceBlock::kPlainType, 1057))
        realMerged = v->data.size() < 5 || v->data[4] != 0;
    doc->SetCompositeStale(!realMerged && haveLayers && !doc->Layers().empty());
    doc->SetDirty(false);
    return doc;
}

} // namespace

std::unique_ptr<Document> PsdReader::Read(const uint8_t* data, size_t size)
{
    const PsdSource source(data, size);
    return ReadFrom(source);
}

std::unique_ptr<Document> PsdReader::ReadFile(const std::string& path)
{
    const PsdSource source(path);
    return ReadFrom(source);
}

} // namespace tvrk::host
