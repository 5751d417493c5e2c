// Events on channels: make, set options, delete, duplicate, move, select; showing and
// hiding channels and layers.
#include "platform/host/HostError.h"
#include "platform/host/events/DescriptorAccess.h"
#include "platform/host/events/EventContext.h"
#include "platform/host/events/ObjectDescriptors.h"
#include "platform/psapi/ImageModes.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>

namespace tvrk::host::events {

using namespace desc;

namespace {

// Key of the reference an event acts on: ShowHide reads a list under it, ChannelEvent a single
// target.
constexpr DescriptorKeyID kNull = FourCC("null");

// ReadOptions refuses any value outside these three, so Apply can treat whatever is not 'Spot' as
// a protected alpha.
bool IsIndication(DescriptorEnumID v)
{
    return v == FourCC("MskA") || v == FourCC("SlcA") || v == FourCC("Spot");
}

// A field left empty means the descriptor had no such key: Apply then keeps the channel's value,
// and MakeChannel puts in a default.
struct ChannelOptions
{
    std::optional<std::string> name;
    std::optional<DocColor> color;
    std::optional<int16_t> opacity;
    std::optional<DescriptorEnumID> indication;
};

// Both callers run this before ctx.Change, so a bad opacity or indication throws while the
// document is still as it was.
ChannelOptions ReadOptions(const psapi::ActionDescriptor& o)
{
    ChannelOptions c;
    c.name = OptText(o, FourCC("Nm  "));
    DescriptorClassID cls = 0;
    if (const auto* color = OptObject(o, FourCC("Clr "), &cls))
        c.color = ObjectDescriptors::ColorOf(cls, *color);
    if (auto op = OptInt(o, FourCC("Opct"))) {
        // The range is checked before the value is narrowed to 16 bits; 65586, for instance, would
        // otherwise arrive as 50.
        if (*op < 0 || *op > 100)
            throw HostError(psapi::kPSParamErr, "opacity runs from 0 to 100");
        c.opacity = int16_t(*op);
    }
    if (auto ind = OptEnum(o, FourCC("ClrI"))) {
        if (!IsIndication(*ind))
            throw HostError(psapi::kPSParamErr, "no colour indication '" + FourCCText(*ind) + "'");
        c.indication = *ind;
    }
    return c;
}

void Apply(const ChannelOptions& o, DocChannel& c)
{
    if (o.name)
        c.name = *o.name;
    if (o.color)
        c.color = *o.color;
    if (o.opacity)
        c.opacity = *o.opacity;
    // The channel type is rewritten only when the indication really changes. Setting the value a
    // channel already has therefore leaves its present type alone.
    if (o.indication && *o.indication != c.colorIndicates) {
        c.colorIndicates = *o.indication;
        c.channelType = *o.indication == FourCC("Spot") ? psapi::kChannelSpot : psapi::kChannelProtectedAlpha;
    }
}

// Counts up from 1 and returns the first name no channel bears: with "Alpha 1" and "Alpha 3"
// present it gives "Alpha 2". The loop ends because the document holds finitely many channels.
// Component channels' names count as taken too.
std::string NextName(const Document& doc, const char* stem)
{
    for (int n = 1;; ++n) {
        const std::string name = std::string(stem) + " " + std::to_string(n);
        const auto& ch = doc.Channels();
        if (std::none_of(ch.begin(), ch.end(), [&](const DocChannel& c) { return c.name == name; }))
            return name;
    }
}

// False means the event is not a plain channel make (another class, or an 'At  ' key is present)
// and nothing has been touched. Otherwise the options are read and the limits checked first, and
// the document changes last.
bool MakeChannel(EventContext& ctx)
{
    if (ObjectClass(ctx.in, FourCC("Nw  ")) != FourCC("Chnl") || ctx.in.HasKey(FourCC("At  ")))
        return false;
    const psapi::ActionDescriptor* nw = OptObject(ctx.in, FourCC("Nw  "));
    HostDocument& hd = ctx.TargetDoc();
    Document& doc = *hd.doc;
    const ChannelOptions o = ReadOptions(*nw);
    const DescriptorEnumID indication = o.indication.value_or(FourCC("MskA"));
    if (doc.Channels().size() >= size_t(psapi::kMaxDocumentChannels))
        throw HostError(psapi::kPSParamErr, "a document holds at most 56 channels");
    if (doc.Mode() == Document::kBitmap)
        throw HostError(psapi::kPSParamErr, "bitmap documents have no further channels");
    const bool spot = indication == FourCC("Spot");
    // A name given in the event is used as it stands, without a check here against other channels;
    // only the default name is picked to be free.
    std::string name = o.name.value_or(NextName(doc, spot ? "Spot Color" : "Alpha"));
    DocColor color =
        o.color.value_or(spot ? DocColor{2, {65535, 65535, 65535, 0}} : DocColor{0, {65535, 0, 0, 0}});
    const int16_t opacity = o.opacity.value_or(int16_t(spot ? 100 : 50));
    ctx.Change(hd, "New Channel");
    doc.AddChannel(name, indication, color, opacity, 0);
    // The new channel is taken to be the last in the list and becomes the sole target.
    hd.targetChannels = {int(doc.Channels().size()) - 1};
    return true;
}

bool SetChannelOptions(EventContext& ctx, const ObjectRef& ref)
{
    DescriptorClassID cls = 0;
    const psapi::ActionDescriptor& to = GetObject(ctx.in, FourCC("T   "), &cls);
    if (cls != FourCC("Chnl") && cls != FourCC("SCch"))
        throw HostError(psapi::kPSWrongTypeErr, "channel options are an object 'Chnl' or 'SCch'");
    if (ref.missing)
        throw HostError(psapi::kPSIndexRangeErr, "no such channel");
    HostDocument& hd = EventContext::DocOf(ref);
    ChannelOptions o = ReadOptions(to);
    // An 'SCch' object means a spot channel even when it names no indication. This is filled in
    // before the component check below, so an 'SCch' without any keys is still refused for a
    // component channel.
    if (cls == FourCC("SCch") && !o.indication)
        o.indication = FourCC("Spot");
    const DocChannel& current = hd.doc->Channels()[size_t(ref.index)];
    if (current.IsComponent() && (o.color || o.opacity || o.indication || o.name))
        throw HostError(psapi::kPSParamErr, "component channels keep their names and options");
    ctx.Change(hd, "Channel Options");
    // The channel is looked up again through MutableChannels after Change; the reference above
    // serves only the check.
    Apply(o, hd.doc->MutableChannels()[size_t(ref.index)]);
    return true;
}

// Takes a deleted channel out of a list of indices and moves the higher ones down by one, keeping
// their order: removing 3 from {1, 3, 4} leaves {1, 3}, where the 3 is the former channel 4.
void RemoveIndex(std::vector<int>& list, int index)
{
    list.erase(std::remove(list.begin(), list.end(), index), list.end());
    for (auto& i : list)
        if (i > index)
            --i;
}

bool DeleteChannel(EventContext& ctx, const ObjectRef& ref)
{
    if (ref.missing)
        throw HostError(psapi::kPSIndexRangeErr, "no such channel");
    HostDocument& hd = EventContext::DocOf(ref);
    if (hd.doc->Channels()[size_t(ref.index)].IsComponent())
        throw HostError(psapi::kPSParamErr, "component channels cannot be deleted");
    ctx.Change(hd, "Delete Channel");
    auto& channels = hd.doc->MutableChannels();
    channels.erase(channels.begin() + ref.index);
    RemoveIndex(hd.targetChannels, ref.index);
    // When the deleted channel was the only target, the component channels become the target, so
    // the list is not left empty by the deletion.
    if (hd.targetChannels.empty())
        hd.TargetComponents();
    return true;
}

bool DuplicateChannel(EventContext& ctx, const ObjectRef& ref)
{
    if (ref.missing)
        throw HostError(psapi::kPSIndexRangeErr, "no such channel");
    HostDocument& hd = EventContext::DocOf(ref);
    if (hd.doc->Channels().size() >= size_t(psapi::kMaxDocumentChannels))
        throw HostError(psapi::kPSParamErr, "a document holds at most 56 channels");
    // A copy by value, since appending to the channel list later may move its elements.
    DocChannel copy = hd.doc->Channels()[size_t(ref.index)];
    copy.name = OptText(ctx.in, FourCC("Nm  ")).value_or(copy.name + " copy");
    // A copied component channel becomes an ordinary alpha channel with its own colour and
    // indication; its opacity stays that of the source. Copies of other channels keep their type
    // and options.
    if (copy.IsComponent()) {
        copy.colorIndicates = FourCC("MskA");
        copy.channelType = psapi::kChannelProtectedAlpha;
        copy.color = DocColor{0, {65535, 0, 0, 0}};
    }
    copy.identifier = 0;
    ctx.Change(hd, "Duplicate Channel");
    hd.doc->MutableChannels().push_back(std::move(copy));
    hd.targetChannels = {int(hd.doc->Channels().size()) - 1};
    return true;
}

bool MoveChannel(EventContext& ctx, const ObjectRef& ref)
{
    if (ref.missing)
        throw HostError(psapi::kPSIndexRangeErr, "no such channel");
    const ObjectRef to = ctx.RequireRef(FourCC("T   "));
    if (to.kind != ObjectRef::Kind::Channel || to.doc != ref.doc)
        throw HostError(psapi::kPSWrongTypeErr, "a channel moves to a place among the channels");
    HostDocument& hd = EventContext::DocOf(ref);
    const int components = hd.doc->ComponentChannelCount();
    // Components occupy the first indices, so a move may neither take one away nor put another
    // channel among them.
    if (ref.index < components || to.index < components)
        throw HostError(psapi::kPSParamErr, "component channels keep their places");
    ctx.Change(hd, "Move Channel");
    auto& channels = hd.doc->MutableChannels();
    DocChannel moved = std::move(channels[size_t(ref.index)]);
    channels.erase(channels.begin() + ref.index);
    // to.index is the channel's final position, counted after its removal: moving 3 to 5 among six
    // channels leaves five, and inserting at 5 puts it at the end.
    channels.insert(channels.begin() + to.index, std::move(moved));
    hd.targetChannels = {to.index};
    return true;
}

// Changes only the target list, so unlike the other channel events it makes no ctx.Change call.
bool SelectChannel(EventContext& ctx, const ObjectRef& ref)
{
    if (ref.missing)
        throw HostError(psapi::kPSIndexRangeErr, "no such channel");
    HostDocument& hd = EventContext::DocOf(ref);
    const bool extend = OptBool(ctx.in, FourCC("Extd")).value_or(false);
    if (!extend)
        hd.targetChannels.clear();
    const auto& channels = hd.doc->Channels();
    for (size_t i = 0; i < channels.size(); ++i) {
        // A composite reference selects the component channels together; otherwise ref.index names
        // one. With 'Extd', channels already targeted are not added twice.
        const bool named = ref.composite ? channels[i].IsComponent() : int(i) == ref.index;
        if (named &&
            std::find(hd.targetChannels.begin(), hd.targetChannels.end(), int(i)) == hd.targetChannels.end())
            hd.targetChannels.push_back(int(i));
    }
    return true;
}

// A layer shown that is shown already (or hidden that is hidden) leaves the merged
// image as it is, with no recomposite of the whole document.
void ShowLayer(Document& doc, size_t index, bool show)
{
    const bool unchanged = doc.Layers()[index].visible == show;
    // Read before MutableLayers() is called, so that the earlier state can be put back. A
    // composite that was stale already stays stale, and a pending recomposite is not lost.
    const bool wasStale = doc.IsCompositeStale();
    doc.MutableLayers()[index].visible = show;
    if (unchanged)
        doc.SetCompositeStale(wasStale);
}

bool ShowHide(EventContext& ctx, bool show)
{
    const auto refs = ctx.RefList(kNull);
    // The kinds of the whole list are checked before the first change, so a wrong reference late
    // in the list does not leave earlier ones half applied.
    for (const auto& r : refs)
        if (r.kind != ObjectRef::Kind::Channel && r.kind != ObjectRef::Kind::Layer)
            throw HostError(psapi::kPSWrongTypeErr, "only channels and layers are shown and hidden");
    for (const auto& r : refs) {
        HostDocument& hd = EventContext::DocOf(r);
        ctx.Change(hd, show ? "Show" : "Hide");
        if (r.kind == ObjectRef::Kind::Channel)
            hd.doc->MutableChannels()[size_t(r.index)].visible = show;
        else
            ShowLayer(*hd.doc, size_t(r.index), show);
    }
    return true;
}

} // namespace

// False tells the caller that the event was not handled here. Make, show and hide are dispatched
// first because they do not act on a single channel target: make names a class, and show and hide
// take a list that may include layers.
bool ChannelEvent(EventContext& ctx)
{
    switch (ctx.event) {
    case FourCC("Mk  "):
        return MakeChannel(ctx);
    case FourCC("Shw "):
    case FourCC("Hd  "):
        return ShowHide(ctx, ctx.event == FourCC("Shw "));
    default:
        break;
    }
    auto ref = ctx.Ref(kNull);
    // A reference to a property of a channel, rather than to the channel itself, is not handled
    // here.
    if (!ref || ref->kind != ObjectRef::Kind::Channel || ref->property != 0)
        return false;
    switch (ctx.event) {
    case FourCC("setd"):
        return SetChannelOptions(ctx, *ref);
    case FourCC("Dlt "):
        return DeleteChannel(ctx, *ref);
    case FourCC("Dplc"):
        return DuplicateChannel(ctx, *ref);
    case FourCC("move"):
        return MoveChannel(ctx, *ref);
    case FourCC("slct"):
        return SelectChannel(ctx, *ref);
    default:
        return false;
    }
}

} // namespace tvrk::host::events
