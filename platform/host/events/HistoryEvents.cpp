// Events on the selection, snapshots, history states and guides.
#include "platform/host/HostError.h"
#include "platform/host/events/DescriptorAccess.h"
#include "platform/host/events/EventContext.h"
#include "platform/host/events/StringIds.h"
#include "platform/psapi/PSCodes.h"

namespace tvrk::host::events {

using namespace desc;

namespace {

constexpr DescriptorKeyID kNull = FourCC("null");

bool SetSelection(EventContext& ctx, const ObjectRef& ref)
{
    HostDocument& hd = EventContext::DocOf(ref);
    const DescriptorEnumID to = GetEnum(ctx.in, FourCC("T   "));
    Document& doc = *hd.doc;
    if (to == FourCC("Al  ")) {
        ctx.Change(hd, "Select All");
        // A plane filled with the maximum value selects every pixel fully, while std::nullopt
        // below stands for having no selection at all.
        doc.SetSelection(TiledPlane(doc.Width(), doc.Height(), doc.BytesPerSample(), doc.MaxValue()));
    } else if (to == FourCC("None")) {
        ctx.Change(hd, "Deselect");
        doc.SetSelection(std::nullopt);
    } else {
        throw HostError(psapi::kPSParamErr, "the selection is set to all or none");
    }
    return true;
}

bool MakeSnapshot(EventContext& ctx, const ObjectRef& ref)
{
    HostDocument& hd = EventContext::DocOf(ref);
    const std::string name = GetText(ctx.in, FourCC("Nm  "));
    // The 'From' reference may be left out; when present, only its kind is checked, because the
    // snapshot is taken from the document as it stands.
    if (auto from = ctx.Ref(FourCC("From")); from && from->kind != ObjectRef::Kind::HistoryState)
        throw HostError(psapi::kPSWrongTypeErr, "a snapshot is made from the current history state");
    const DescriptorEnumID using_ = OptEnum(ctx.in, FourCC("Usng")).value_or(FourCC("FllD"));
    if (using_ != FourCC("FllD"))
        throw HostError(psapi::kPSParamErr, "snapshots hold the full document");
    // Change is not called, so Commit neither marks the document dirty nor records a history state
    // for making a snapshot.
    hd.history.MakeSnapshot(name, *hd.doc);
    return true;
}

bool SelectSnapshot(EventContext& ctx, const ObjectRef& ref)
{
    (void)ctx;
    HostDocument& hd = EventContext::DocOf(ref);
    if (!hd.history.HasSnapshot(ref.name))
        throw HostError(psapi::kPSIndexRangeErr, "no snapshot is named \"" + ref.name + "\"");
    // This too runs without Change, so the event context holds no copy to restore; the name
    // therefore has to be checked before this call.
    hd.history.SelectSnapshot(ref.name, *hd.doc);
    return true;
}

bool SelectHistoryState(EventContext& ctx, const ObjectRef& ref)
{
    (void)ctx;
    HostDocument& hd = EventContext::DocOf(ref);
    if (ref.ordinal != FourCC("Prvs"))
        throw HostError(psapi::kPSParamErr, "the host steps back to the previous state only");
    // A false return means there was no state to step back to, and it becomes an error for the
    // caller.
    if (!hd.history.PreviousState(*hd.doc))
        throw HostError(psapi::kPSIndexRangeErr, "there is no previous history state");
    return true;
}

bool MakeGuide(EventContext& ctx)
{
    HostDocument& hd = ctx.TargetDoc();
    const psapi::ActionDescriptor& g = GetObject(ctx.in, FourCC("Nw  "));
    DescriptorUnitID unit = 0;
    double pos = GetNumber(g, FourCC("Pstn"), &unit);
    const DescriptorEnumID orientation = GetEnum(g, FourCC("Ornt"));
    if (orientation != FourCC("Hrzn") && orientation != FourCC("Vrtc"))
        throw HostError(psapi::kPSParamErr, "a guide is horizontal or vertical");
    const bool horizontal = orientation == FourCC("Hrzn");
    // Distances count 72 to the inch: 36 at a resolution of 300 becomes 150 pixels. A percentage
    // runs along the axis the guide is placed on, so 25 percent for a horizontal guide in a
    // document 800 pixels high is 200.
    if (unit == psapi::kUnitDistance)
        pos = pos * hd.doc->Resolution() / 72.0;
    else if (unit == psapi::kUnitPercent)
        pos = pos * (horizontal ? hd.doc->Height() : hd.doc->Width()) / 100.0;
    // Written as a negated range so that a NaN position, which fails both comparisons, is refused
    // as well.
    if (!(pos >= -300000.0 && pos <= 600000.0))
        throw HostError(psapi::kPSParamErr, "guide position out of range");
    ctx.Change(hd, "New Guide");
    hd.doc->Guides().push_back(Guide{pos, horizontal});
    return true;
}

bool DeleteGuides(EventContext& ctx, const ObjectRef* ref)
{
    HostDocument& hd = ref ? EventContext::DocOf(*ref) : ctx.TargetDoc();
    // This reference outlives the Change call below, which copies the document and does not
    // replace it.
    auto& guides = hd.doc->Guides();
    ctx.Change(hd, "Clear Guides");
    // Without a reference, or with one that names only the class, the guides are all cleared;
    // otherwise just the one at the index goes and later guides move down by one.
    if (ref && !ref->classOnly) {
        if (ref->missing)
            throw HostError(psapi::kPSIndexRangeErr, "no such guide");
        guides.erase(guides.begin() + ref->index);
    } else {
        guides.clear();
    }
    return true;
}

} // namespace

bool HistoryEvent(EventContext& ctx)
{
    // Clearing guides and making one are recognised before the reference is read, since neither
    // handler needs a reference under 'null'.
    if (ctx.event == ctx.host.Strings().ToId("clearAllGuides"))
        return DeleteGuides(ctx, nullptr);
    if (ctx.event == FourCC("Mk  ") && ObjectClass(ctx.in, FourCC("Nw  ")) == FourCC("Gd  "))
        return MakeGuide(ctx);
    auto ref = ctx.Ref(kNull);
    if (!ref)
        return false;
    switch (ref->kind) {
    case ObjectRef::Kind::Selection:
        return ctx.event == FourCC("setd") && SetSelection(ctx, *ref);
    case ObjectRef::Kind::Snapshot:
        // Making takes the bare class, as the snapshot does not exist yet; selecting needs a
        // particular one.
        if (ctx.event == FourCC("Mk  ") && ref->classOnly)
            return MakeSnapshot(ctx, *ref);
        if (ctx.event == FourCC("slct") && !ref->classOnly)
            return SelectSnapshot(ctx, *ref);
        return false;
    case ObjectRef::Kind::HistoryState:
        return ctx.event == FourCC("slct") && SelectHistoryState(ctx, *ref);
    case ObjectRef::Kind::Guide:
        return ctx.event == FourCC("Dlt ") && DeleteGuides(ctx, &*ref);
    default:
        return false;
    }
}

} // namespace tvrk::host::events
