// Events that take documents apart and put them together: split channels into grey
// documents, merge grey documents into a multichannel one, and invert channels.
#include "platform/host/HostError.h"
#include "platform/host/events/DescriptorAccess.h"
#include "platform/host/events/EventContext.h"
#include "platform/psapi/PSCodes.h"

#include <cstring>

namespace tvrk::host::events {

using namespace desc;

namespace {

constexpr DescriptorKeyID kNull = FourCC("null");

// Each channel becomes a grey document titled "<document>_<channel>"; the split
// document is closed, as it has been consumed.
bool SplitChannels(EventContext& ctx)
{
    HostDocument& hd = ctx.TargetDoc();
    const Document& src = *hd.doc;
    if (src.Mode() == Document::kBitmap || src.Mode() == Document::kIndexed)
        throw HostError(psapi::kPSParamErr, "a bitmap or indexed document has no channels to split");
    if (!src.Layers().empty())
        throw HostError(psapi::kPSParamErr, "flatten the layers before splitting the channels");
    std::vector<std::unique_ptr<Document>> made;
    for (const DocChannel& c : src.Channels()) {
        auto doc = std::make_unique<Document>(Document::kGrayscale, src.Width(), src.Height(), src.Depth(),
                                              src.Resolution());
        doc->MutableChannels().at(0).plane = c.plane;
        doc->SetTitle(src.Title() + "_" + c.name);
        doc->SetDirty(true);
        made.push_back(std::move(doc));
    }
    ctx.host.CloseDocument(src.Id());
    int32_t last = 0;
    for (auto& d : made) {
        last = ctx.host.AddDocument(std::move(d));
        ctx.host.NoteCreated(last);
    }
    ctx.host.SetTargetDocument(last);
    return true;
}

// Grey documents of one size and depth become the channels of a new multichannel
// document, in the order named; the merged documents are closed.
bool MergeChannels(EventContext& ctx)
{
    const DescriptorEnumID mode = OptEnum(ctx.in, FourCC("Md  ")).value_or(psapi::kModeMultichannel);
    if (mode != psapi::kModeMultichannel)
        throw HostError(psapi::kPSParamErr, "channels merge into a multichannel document only");
    const std::vector<ObjectRef> refs = ctx.RefList(kNull);
    if (refs.empty())
        throw HostError(psapi::kPSKeyNotFoundErr, "a merge needs its documents under 'null'");
    std::vector<const Document*> docs;
    for (const ObjectRef& r : refs) {
        if (r.kind != ObjectRef::Kind::Document)
            throw HostError(psapi::kPSWrongTypeErr, "a merge takes documents");
        if (r.missing)
            throw HostError(psapi::kPSIndexRangeErr, "no such document to merge");
        const Document* d = r.doc->doc.get();
        for (const Document* o : docs)
            if (o == d)
                throw HostError(psapi::kPSParamErr, "a document is named twice in the merge");
        if (d->Mode() != Document::kGrayscale || !d->Layers().empty())
            throw HostError(psapi::kPSParamErr, "only flat grey documents merge");
        if (!docs.empty() && (d->Width() != docs[0]->Width() || d->Height() != docs[0]->Height() ||
                              d->Depth() != docs[0]->Depth()))
            throw HostError(psapi::kPSParamErr, "the documents to merge differ in size or depth");
        docs.push_back(d);
    }
    const Document& first = *docs[0];
    auto merged = std::make_unique<Document>(Document::kMultichannel, first.Width(), first.Height(),
                                             first.Depth(), first.Resolution());
    std::vector<DocChannel> channels;
    for (size_t i = 0; i < docs.size(); ++i) {
        DocChannel c;
        // A spot channel named after its document, as a conversion to multichannel makes.
        c.name = docs[i]->Title();
        c.colorIndicates = FourCC("Spot");
        c.channelType = psapi::kChannelSpot;
        c.opacity = 100;
        c.plane = docs[i]->Channels().at(0).plane;
        channels.push_back(std::move(c));
    }
    merged->SetChannels(std::move(channels));
    merged->SetTitle(OptText(ctx.in, FourCC("Nm  ")).value_or("Untitled"));
    merged->SetDirty(true);
    std::vector<int32_t> ids;
    for (const Document* d : docs)
        ids.push_back(d->Id());
    for (int32_t id : ids)
        ctx.host.CloseDocument(id);
    const int32_t id = ctx.host.AddDocument(std::move(merged));
    ctx.host.NoteCreated(id);
    ctx.host.SetTargetDocument(id);
    HostDocument& hd = *ctx.host.FindDocument(id);
    hd.TargetComponents();
    ctx.result = std::make_unique<psapi::ActionDescriptor>(DocumentAnswer(*hd.doc));
    return true;
}

void InvertPlane(TiledPlane& p, int depth)
{
    const int bytes = p.BytesPerSample();
    std::vector<uint8_t> row(size_t(p.Width()) * size_t(bytes));
    for (int32_t y = 0; y < p.Height(); ++y) {
        p.ReadRow(y, 0, p.Width(), row.data());
        for (size_t x = 0; x < size_t(p.Width()); ++x) {
            uint8_t* s = row.data() + x * size_t(bytes);
            if (bytes == 1) {
                s[0] = uint8_t(255 - s[0]);
            } else if (bytes == 2) {
                // 16-bit host values run from 0 to 32768.
                uint16_t v;
                std::memcpy(&v, s, 2);
                v = uint16_t(32768 - std::min<uint16_t>(v, 32768));
                std::memcpy(s, &v, 2);
            } else {
                float v;
                std::memcpy(&v, s, 4);
                v = 1.0f - v;
                std::memcpy(s, &v, 4);
            }
        }
        p.WriteRow(y, 0, p.Width(), row.data());
    }
    (void)depth;
}

// Inverts the target channels of the document under 'null' (the target document).
bool Invert(EventContext& ctx)
{
    HostDocument* hd = &ctx.TargetDoc();
    if (auto ref = ctx.Ref(kNull)) {
        if (ref->kind != ObjectRef::Kind::Document || ref->missing)
            throw HostError(psapi::kPSIndexRangeErr, "no such document to invert");
        if (!ref->classOnly)
            hd = ref->doc;
    }
    Document& doc = *hd->doc;
    if (!doc.Layers().empty())
        throw HostError(psapi::kPSParamErr, "the host inverts flat documents only");
    std::vector<int> targets = hd->targetChannels;
    if (targets.empty())
        for (size_t i = 0; i < doc.Channels().size(); ++i)
            if (doc.Channels()[i].IsComponent())
                targets.push_back(int(i));
    ctx.Change(*hd, "Invert");
    for (int i : targets)
        InvertPlane(doc.MutableChannels().at(size_t(i)).plane, doc.Depth());
    return true;
}

} // namespace

bool SplitMergeEvent(EventContext& ctx)
{
    switch (ctx.event) {
    case FourCC("SplC"):
        return SplitChannels(ctx);
    case FourCC("MrgC"):
        return MergeChannels(ctx);
    case FourCC("Invr"):
        return Invert(ctx);
    default:
        return false;
    }
}

} // namespace tvrk::host::events
