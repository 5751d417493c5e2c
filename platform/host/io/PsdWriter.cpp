/*
 * Turns a Document into the bytes of a layered file: header, colour mode data, image resources,
 * layer section, merged image. WriteDocument first plans the save: PlanLayers builds the layer
 * records and splits the layer planes into bands, and the merged image's bands are appended after
 * them. ChannelBands codes that list while the Put functions take the results back by index, so
 * the plan and the writing must keep the same order. Lengths not known in advance are written as
 * zeros and patched later through SaveTarget::PutAt. Write and Save differ in the target they hand
 * over.
 */
#include "platform/host/io/PsdWriter.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/ByteWriter.h"
#include "platform/base/FileFormatError.h"
#include "platform/base/Utf.h"
#include "platform/host/io/ChannelBands.h"
#include "platform/host/io/NotSupportedError.h"
#include "platform/host/io/PsdChannelCodec.h"
#include "platform/host/io/PsdFormat.h"
#include "platform/host/io/PsdResources.h"
#include "platform/host/io/ResourceBlockCodec.h"
#include "platform/host/io/SaveTarget.h"
#include "platform/host/io/TextCodec.h"
#include "platform/psapi/ImageModes.h"

#include <algorithm>
#include <string>

namespace tvrk::host {

namespace {

// Appends one tagged block. The length field has 64 bits when a large document meets a key that
// PsdFormat::IsWideKey accepts, else 32.
void WriteInfo(base::ByteWriter& w, const char* sig, const char* key, const std::vector<uint8_t>& data,
               bool psb)
{
    w.Tag(sig);
    w.Tag(key);
    const bool wide = psb && PsdFormat::IsWideKey(key);
    // The length counts the pad byte: 5 bytes of data are announced as 6 and followed by one zero.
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
    // Colour planes count from 0, transparency is -1 and the layer mask -2. The record stores the
    // id in 16 bits, so -1 becomes 0xFFFF.
    int16_t id;
    const TiledPlane* plane;
    const std::vector<uint8_t>* raw;
};

// Lists the layer's channels in file order. WriteRecord and PlanLayers walk the same list, which
// keeps the record's entries and the channel data in step. The jobs point into l, so the layer
// must stay unchanged until the save is done.
std::vector<ChannelJob> ChannelsOf(const DocLayer& l)
{
    // Group markers keep their channel entries but point at this empty plane, for which PutChannel
    // writes just a compression field. It is static because the pointers outlive the call.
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

// The layer's record, with a zero length for each channel; lengthAt receives where
// each length field is, to be filled in once the channel is written.
void WriteRecord(base::ByteWriter& w, const DocLayer& l, const std::vector<ChannelJob>& chans, bool psb,
                 std::vector<size_t>& lengthAt)
{
    const bool marker = l.section != DocLayer::Section::Content;
    const PixelRect b = marker ? PixelRect{} : l.bounds;
    w.U32(uint32_t(b.top));
    w.U32(uint32_t(b.left));
    w.U32(uint32_t(b.bottom));
    w.U32(uint32_t(b.right));
    if (chans.size() > size_t(psapi::kMaxDocumentChannels))
        throw NotSupportedError("layer \"" + l.name + "\" with more than 56 channels");
    w.U16(uint16_t(chans.size()));
    for (const auto& c : chans) {
        w.U16(uint16_t(c.id));
        // The position counts from the start of the writer that collects the records of all
        // layers, so the k-th entry belongs to the k-th planned channel.
        lengthAt.push_back(w.Pos());
        if (psb)
            w.U64(0);
        else
            w.U32(0);
    }
    w.Tag("8BIM");
    // The record says "norm" for a pass-through group; the real mode of a group start follows in
    // its "lsct" block below.
    const bool pass = std::string(l.blendMode.begin(), l.blendMode.end()) == "pass";
    w.Raw(pass ? "norm" : l.blendMode.data(), 4);
    w.U8(l.opacity);
    w.U8(l.clipping ? 1 : 0);
    // 0x08 tells readers that bit 0x10 carries meaning.
    uint8_t flags = 0x08;
    if (l.protectTransparency)
        flags |= 0x01;
    // This bit means hidden, so it is set when the layer is not visible.
    if (!l.visible)
        flags |= 0x02;
    if (l.pixelDataIrrelevant)
        flags |= 0x10;
    w.U8(flags);
    w.U8(0);
    const size_t extra = w.BeginLength(false);
    if (l.mask.present) {
        // The rectangle takes 16 bytes, the colour and the flags one each: 18. Either two zero
        // bytes bring that to 20, or the carried extra bytes follow and are counted instead.
        w.U32(uint32_t(l.mask.extra.empty() ? 20 : 18 + l.mask.extra.size()));
        w.U32(uint32_t(l.mask.bounds.top));
        w.U32(uint32_t(l.mask.bounds.left));
        w.U32(uint32_t(l.mask.bounds.bottom));
        w.U32(uint32_t(l.mask.bounds.right));
        w.U8(l.mask.defaultColor);
        // Bit 2 means disabled. A linked mask that is switched off and not inverted gives 1 + 2 =
        // 3.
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
    // Padding is measured from the length byte, not from the text: a 5-byte name takes 6 bytes and
    // is padded to 8. The 255 limit is what that one byte can hold.
    const size_t nameAt = w.Pos();
    const std::string legacy = TextCodec::Utf8ToLegacy(l.name, 255);
    w.U8(uint8_t(legacy.size()));
    w.Raw(legacy.data(), legacy.size());
    w.PadFrom(nameAt, 4);
    {
        base::ByteWriter u;
        const std::u16string s = base::Utf::Utf8ToUtf16(l.name);
        // Counts UTF-16 units, not characters: one outside the basic plane is stored as a
        // surrogate pair and counts as two.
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
        // Transparency protection is stored twice, here and in the record's flags byte, so a
        // change to one place needs the other.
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
    // A group start stores 1 when open or 2 when closed, followed by its blend mode; the other
    // markers store 3 alone.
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

// Stores the low bytes of v with the highest first: 0x0102 in 2 bytes becomes 01 02. Higher bits
// are dropped, so the caller checks the range where that matters.
void PutNumber(uint8_t* at, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = uint8_t(v >> (8 * (bytes - 1 - i)));
}

// A length field (32 or 64 bits) to fill in by EndLength; returns its position.
uint64_t BeginLength(SaveTarget& out, bool wide)
{
    const uint64_t pos = out.Pos();
    out.PutZeros(wide ? 8 : 4);
    return pos;
}

// Writes the number of bytes after the field at pos (padded first to unit).
void EndLength(SaveTarget& out, uint64_t pos, bool wide, size_t unit = 1)
{
    const uint64_t start = pos + (wide ? 8 : 4);
    // The padding counts in the length: 10 bytes with unit 4 get 2 zeros and are recorded as 12.
    // The outer remainder turns a full unit into 0 when the size already fits.
    out.PutZeros(size_t((unit - (out.Pos() - start) % unit) % unit));
    const uint64_t len = out.Pos() - start;
    if (!wide && len > 0xFFFFFFFFull)
        throw std::length_error("section longer than 4 GB: save as a large document");
    uint8_t field[8];
    PutNumber(field, len, wide ? 8 : 4);
    out.PutAt(pos, field, wide ? 8 : 4);
}

// Raw takes the default branch; WriteDocument has refused values above 3 before this is reached.
ChannelBand::Coding CodingOf(uint16_t compression)
{
    switch (compression) {
    case PsdChannelCodec::kRLE:
        return ChannelBand::Coding::RunLength;
    case PsdChannelCodec::kZip:
        return ChannelBand::Coding::Deflate;
    case PsdChannelCodec::kZipPredict:
        return ChannelBand::Coding::DeflatePredicted;
    default:
        return ChannelBand::Coding::Raw;
    }
}

// A layer channel as it will be written: carried through as read, or its plane coded
// in bands [firstBand, firstBand + bands).
struct PlannedChannel
{
    // When raw is set, plane is null, bands is 0 and compression is not used.
    const std::vector<uint8_t>* raw = nullptr;
    const TiledPlane* plane = nullptr;
    uint16_t compression = 0;
    size_t firstBand = 0;
    size_t bands = 0;
};

// What a save writes beyond its first sections, worked out before anything is coded:
// the layer records (channel lengths still zero), the layer channels and the bands
// of every plane, the merged image's last.
struct SavePlan
{
    base::ByteWriter records;
    std::vector<size_t> lengthAt;
    std::vector<PlannedChannel> channels;
    std::vector<ChannelBand> bands;
    // Bands before this index belong to layers; PutImage takes those from here to the coder's end.
    size_t imageFirstBand = 0;
};

void PlanLayers(const Document& doc, const PsdWriteOptions& o, SavePlan& plan)
{
    const auto& layers = doc.Layers();
    // The format's layer count is a signed 16-bit number, hence the limit.
    if (layers.size() > 32767)
        throw NotSupportedError("more than 32767 layers");
    plan.records.U16(uint16_t(layers.size()));
    for (const DocLayer& l : layers) {
        const std::vector<ChannelJob> jobs = ChannelsOf(l);
        WriteRecord(plan.records, l, jobs, o.largeDocument, plan.lengthAt);
        for (const ChannelJob& job : jobs) {
            PlannedChannel c;
            c.raw = job.raw;
            c.plane = job.plane;
            // Prediction is not used for 1-bit samples, so that choice becomes plain ZIP here. The
            // same value later goes into the channel's compression field, which keeps the field
            // and the coding in agreement.
            c.compression = doc.Depth() == 1 && o.layerCompression == PsdChannelCodec::kZipPredict
                                ? uint16_t(PsdChannelCodec::kZip)
                                : o.layerCompression;
            c.firstBand = plan.bands.size();
            // An empty plane adds no bands, leaving c.bands at 0.
            if (job.plane != nullptr && !job.plane->IsEmpty())
                ChannelBands::Split(*job.plane, doc.Depth(), CodingOf(c.compression), plan.bands);
            c.bands = plan.bands.size() - c.firstBand;
            plan.channels.push_back(c);
        }
    }
}

// The run-length table and rows of bands [first, first + count), whose planes hold
// `rows` rows together. False, with the coded rows not written, when a row of a
// document file (not a large one) is longer than its 16-bit length field can say.
bool PutRunLengthRows(SaveTarget& out, ChannelBands& coder, size_t first, size_t count, size_t rows, bool psb)
{
    const int field = psb ? 4 : 2;
    const uint64_t tableAt = out.Pos();
    // Row lengths are known only as the bands arrive, so the table's place is held with zeros and
    // filled in after the last row.
    out.PutZeros(rows * size_t(field));
    std::vector<uint8_t> table(rows * size_t(field));
    size_t row = 0;
    bool fits = true;
    for (size_t i = first; i < first + count; ++i) {
        const CodedBand band = coder.Take(i);
        // The first row that does not fit ends both the table and the output, yet the outer loop
        // still takes the remaining bands. For example, 20000 pixels at 32 bits are 80000 raw
        // bytes, which may stay above 65535 once coded. The caller must then cut the target back,
        // since the table's zeros and earlier rows are already in it.
        for (size_t k = 0; fits && k < band.lengths.size(); ++k, ++row) {
            fits = psb || band.lengths[k] <= 0xFFFF;
            PutNumber(table.data() + row * size_t(field), band.lengths[k], field);
        }
        if (fits)
            out.Put(band.bytes);
    }
    if (fits)
        out.PutAt(tableAt, table.data(), table.size());
    return fits;
}

void PutChannel(SaveTarget& out, ChannelBands& coder, const PlannedChannel& c, int depth, bool psb)
{
    if (c.raw != nullptr) {
        // No compression field is put in front, so the carried bytes must begin with their own.
        out.Put(*c.raw);
        return;
    }
    uint8_t field[2];
    const uint64_t start = out.Pos();
    // An empty plane is marked raw whatever was chosen, and its channel is these two bytes alone.
    PutNumber(field, c.plane->IsEmpty() ? uint16_t(PsdChannelCodec::kRaw) : c.compression, 2);
    out.Put(field, 2);
    if (c.plane->IsEmpty())
        return;
    if (c.compression == PsdChannelCodec::kRLE) {
        if (PutRunLengthRows(out, coder, c.firstBand, c.bands, size_t(c.plane->Height()), psb))
            return;
        // Rows too long for run-length coding in a document file: deflated instead.
        out.CutTo(start);
        PutNumber(field, PsdChannelCodec::kZip, 2);
        out.Put(field, 2);
        std::vector<uint8_t> deflated;
        // The coder holds this channel in run-length form only, so the whole plane is coded
        // afresh, without prediction.
        PsdChannelCodec::EncodeZip(*c.plane, depth, false, deflated);
        out.Put(deflated);
        return;
    }
    if (c.compression == PsdChannelCodec::kRaw) {
        for (size_t i = c.firstBand; i < c.firstBand + c.bands; ++i)
            out.Put(coder.Take(i).bytes);
        return;
    }
    std::vector<uint8_t> piece;
    // A deflated channel is one stream, fetched through its first band's index in pieces until
    // none is left.
    while (coder.TakePiece(c.firstBand, piece))
        out.Put(piece);
}

// The layer records, then their channels in order; each channel's length goes into
// its record once it is written, and the records are written again last.
void PutLayerInfo(SaveTarget& out, ChannelBands& coder, SavePlan& plan, int depth, bool psb)
{
    const uint64_t recordsAt = out.Pos();
    // This first copy holds the place with zero lengths. Patching keeps its size, so the final
    // copy covers it exactly.
    out.Put(plan.records.Bytes());
    for (size_t k = 0; k < plan.channels.size(); ++k) {
        const uint64_t start = out.Pos();
        PutChannel(out, coder, plan.channels[k], depth, psb);
        // Includes the channel's 2-byte compression field.
        const uint64_t length = out.Pos() - start;
        // Without psb the value is cut to 32 bits. A channel too long for that also makes the
        // enclosing section too long, and EndLength then throws, so a cut value does not end up in
        // a finished save.
        PutNumber(plan.records.Bytes().data() + plan.lengthAt[k], psb ? length : uint32_t(length),
                  psb ? 8 : 4);
    }
    out.PutAt(recordsAt, plan.records.Bytes().data(), plan.records.Bytes().size());
}

// The merged image: one compression field, then every plane's rows (run-length
// coded: the table of every row's length first).
void PutImage(SaveTarget& out, ChannelBands& coder, const std::vector<const TiledPlane*>& planes,
              size_t first, int depth, bool psb, uint16_t compression)
{
    uint8_t field[2];
    const uint64_t start = out.Pos();
    if (compression == PsdChannelCodec::kRLE) {
        PutNumber(field, PsdChannelCodec::kRLE, 2);
        out.Put(field, 2);
        // One table serves all planes: three channels of 100 rows give 300 entries ahead of the
        // first row.
        size_t rows = 0;
        for (const TiledPlane* p : planes)
            rows += size_t(p->Height());
        // The image has a single compression field, so one row too long in one plane turns every
        // plane to raw.
        if (PutRunLengthRows(out, coder, first, coder.Size() - first, rows, psb))
            return;
        out.CutTo(start); // rows too long for run-length coding: raw instead
        std::vector<ChannelBand> raw;
        for (const TiledPlane* p : planes)
            ChannelBands::Split(*p, depth, ChannelBand::Coding::Raw, raw);
        PutNumber(field, PsdChannelCodec::kRaw, 2);
        out.Put(field, 2);
        std::vector<uint8_t> rowBytes;
        // The coder's bands are run-length coded, so the rows are coded again from the planes, a
        // band at a time with one reused buffer.
        for (const ChannelBand& b : raw) {
            rowBytes.clear();
            PsdChannelCodec::EncodeRawRows(*b.plane, depth, b.y0, b.y1, rowBytes);
            out.Put(rowBytes);
        }
        return;
    }
    PutNumber(field, PsdChannelCodec::kRaw, 2);
    out.Put(field, 2);
    for (size_t i = first; i < coder.Size(); ++i)
        out.Put(coder.Take(i).bytes);
}

void WriteDocument(const Document& doc, const PsdWriteOptions& o, SaveTarget& out)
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
    if (channels.empty() || channels.size() > size_t(psapi::kMaxDocumentChannels))
        throw NotSupportedError(std::to_string(channels.size()) + " channels (1 to 56)");
    if (o.layerCompression > 3 || o.imageCompression > 1)
        throw std::invalid_argument("unknown compression");
    // Must come before the planes are split below, so that the merged image is coded from current
    // pixels.
    doc.UpdateComposite();
    const auto& layers = doc.Layers();
    // A lone background layer is not written as a layer; the merged image alone stands for it, and
    // the resources then leave out layer links and targets.
    const bool layered = !layers.empty() && !(layers.size() == 1 && layers[0].isBackground);

    SavePlan plan;
    if (layered)
        PlanLayers(doc, o, plan);
    // Taken before plan.bands is moved into the coder. The indices in plan.channels remain valid,
    // because they count positions in that same list.
    plan.imageFirstBand = plan.bands.size();
    std::vector<const TiledPlane*> planes;
    for (const auto& c : channels) {
        planes.push_back(&c.plane);
        ChannelBands::Split(c.plane, doc.Depth(),
                            o.imageCompression == PsdChannelCodec::kRLE ? ChannelBand::Coding::RunLength
                                                                        : ChannelBand::Coding::Raw,
                            plan.bands);
    }
    // Every band of the file is coded on all cores from here on, while the sections
    // before it are written.
    ChannelBands coder(std::move(plan.bands), doc.Depth());

    base::ByteWriter w;
    w.Tag("8BPS");
    w.U16(psb ? 2 : 1);
    w.Zeros(6);
    w.U16(uint16_t(channels.size()));
    // Height comes before width in the header.
    w.U32(uint32_t(doc.Height()));
    w.U32(uint32_t(doc.Width()));
    w.U16(uint16_t(doc.Depth()));
    w.U16(uint16_t(doc.Mode()));
    // Colour mode data
    if (doc.Mode() == Document::kIndexed) {
        // The table is 256 entries of 3 bytes, and the length written below is fixed at 768.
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
        // This length stays at 32 bits in a large document too, unlike the layer section's.
        const size_t at = w.BeginLength(false);
        ResourceBlockCodec::Encode(PsdResources::Build(doc, layered), w);
        w.EndLength(at, false);
    }
    out.Put(w.Bytes());
    // Layer and mask information
    const uint64_t section = BeginLength(out, psb);
    // With neither layers nor global blocks the section is just its zero length.
    if (layered || !doc.GlobalLayerInfo().empty()) {
        base::ByteWriter u;
        // At 8 bits the layer info opens the section. At 16 or 32 bits that place holds a zero
        // length, and the layers go into an "Lr16" or "Lr32" block after the global mask. Without
        // layers the info is an empty length, there so that the global blocks can follow.
        if (doc.Depth() == 8 || !layered) {
            const uint64_t li = BeginLength(out, psb);
            if (layered)
                PutLayerInfo(out, coder, plan, doc.Depth(), psb);
            EndLength(out, li, psb, 4);
            u.U32(0); // global layer mask
        } else {
            if (psb)
                u.U64(0);
            else
                u.U32(0);
            u.U32(0);
            u.Tag("8BIM");
            u.Tag(doc.Depth() == 16 ? "Lr16" : "Lr32");
            // Goes out now because the layer data must follow the block's key directly; u is then
            // emptied so that the final Put does not repeat these bytes.
            out.Put(u.Bytes());
            u.Bytes().clear();
            const uint64_t li = BeginLength(out, psb);
            PutLayerInfo(out, coder, plan, doc.Depth(), psb);
            EndLength(out, li, psb, 4);
        }
        for (const auto& b : doc.GlobalLayerInfo()) {
            const std::string sig(b.signature.begin(), b.signature.end());
            const std::string key(b.key.begin(), b.key.end());
            WriteInfo(u, sig.c_str(), key.c_str(), b.data, psb);
        }
        out.Put(u.Bytes());
    }
    EndLength(out, section, psb, 2);
    PutImage(out, coder, planes, plan.imageFirstBand, doc.Depth(), psb, o.imageCompression);
}
} // namespace

std::vector<uint8_t> PsdWriter::Write(const Document& doc, const PsdWriteOptions& o)
{
    std::vector<uint8_t> bytes;
    SaveTarget out(bytes);
    WriteDocument(doc, o, out);
    return bytes;
}

void PsdWriter::Save(const Document& doc, const std::string& path, const PsdWriteOptions& o)
{
    base::AtomicFile::WriteTo(path, [&](int fd, const std::string& temp) {
        SaveTarget out(fd, temp);
        WriteDocument(doc, o, out);
        // The target buffers small pieces, so without this the tail of the file could be missing
        // when WriteTo takes over again. Write needs no such step, as its target appends straight
        // to the vector.
        out.Flush();
    });
}

} // namespace tvrk::host
