// Events on layers: make, set (name, visibility, opacity, blend mode, locks, user mask,
// background to layer), delete, duplicate, link, select, merge, rasterize, transform,
// and the user mask's make and delete.
#include "platform/host/HostError.h"
#include "platform/host/events/DescriptorAccess.h"
#include "platform/host/events/EventContext.h"
#include "platform/host/events/PlaneOps.h"
#include "platform/host/events/StringIds.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace tvrk::host::events {

using namespace desc;

namespace {

constexpr DescriptorKeyID kNull = FourCC("null");

// Takes the lowest free number, not the count of layers: with "Layer 1" and "Layer 3" present the
// result is "Layer 2". The search ends because a document has finitely many layers.
std::string NextLayerName(const Document& doc)
{
    for (int n = 1;; ++n) {
        const std::string name = "Layer " + std::to_string(n);
        const auto& ls = doc.Layers();
        if (std::none_of(ls.begin(), ls.end(), [&](const DocLayer& l) { return l.name == name; }))
            return name;
    }
}

void CheckLayers(const Document& doc)
{
    if (doc.Mode() == Document::kBitmap || doc.Mode() == Document::kIndexed ||
        doc.Mode() == Document::kMultichannel)
        throw HostError(psapi::kPSParamErr, "bitmap, indexed and multichannel documents have no layers");
}

bool MakeLayer(EventContext& ctx, const ObjectRef& ref)
{
    HostDocument& hd = EventContext::DocOf(ref);
    Document& doc = *hd.doc;
    CheckLayers(doc);
    const bool below = OptBool(ctx.in, ctx.host.Strings().ToId("below")).value_or(false);
    const int target = ObjectRefResolver::TargetLayer(doc);
    ctx.Change(hd, "New Layer");
    // A flat document first gets its image as a background layer, so that the new layer is added
    // to a layer stack and does not replace the image.
    if (doc.Layers().empty())
        doc.MakeBackgroundLayer();
    DocLayer& made = doc.AddLayer(NextLayerName(doc), PixelRect{0, 0, doc.Height(), doc.Width()});
    // The new layer sits at the end of the list. It is moved out before pop_back destroys the
    // element that made refers to, then inserted at its real place.
    DocLayer layer = std::move(made);
    auto& layers = doc.MutableLayers();
    layers.pop_back();
    size_t at = layers.size();
    // With target 2 the new layer goes to index 3, or with below to index 2, which pushes the
    // target up to 3. With a background, below gives at least 1, so nothing slips under the
    // background.
    if (target >= 0)
        at = below ? size_t(std::max(target, doc.HasBackground() ? 1 : 0)) : size_t(target) + 1;
    layers.insert(layers.begin() + std::ptrdiff_t(std::min(at, layers.size())), std::move(layer));
    // After the insertion size() - 1 equals the old size, so this clamp finds the index used
    // above: at 5 in a list of 3 inserts at 3, and min(5, 3) is again 3.
    doc.TargetLayerIds() = {layers[std::min(at, layers.size() - 1)].id};
    return true;
}

bool MakeMask(EventContext& ctx)
{
    const ObjectRef at = ctx.RequireRef(FourCC("At  "));
    if (at.kind != ObjectRef::Kind::LayerMask || at.index < 0)
        throw HostError(psapi::kPSIndexRangeErr, "a user mask is made on the target layer");
    HostDocument& hd = EventContext::DocOf(at);
    Document& doc = *hd.doc;
    // The index was checked to be non-negative above, which this lookup relies on.
    const DocLayer& l = doc.Layers()[size_t(at.index)];
    if (l.isBackground || l.section != DocLayer::Section::Content)
        throw HostError(psapi::kPSParamErr, "the background and group markers take no user mask");
    if (l.mask.present)
        throw HostError(psapi::kPSParamErr, "the layer has a user mask already");
    const DescriptorEnumID how = OptEnum(ctx.in, FourCC("Usng")).value_or(FourCC("RvlA"));
    if (how != FourCC("RvlA") && how != FourCC("HdAl"))
        throw HostError(psapi::kPSParamErr, "a new mask reveals or hides all");
    ctx.Change(hd, "Add Layer Mask");
    LayerMask& m = doc.MutableLayers()[size_t(at.index)].mask;
    m.present = true;
    m.enabled = true;
    m.linked = true;
    m.bounds = PixelRect{0, 0, doc.Height(), doc.Width()};
    // Two scales are in play: the plane is filled in the document's own sample range, while
    // defaultColor is 0 or 255 at every depth. Both must say the same, since defaultColor stands
    // for the area outside the plane.
    const uint32_t fill = how == FourCC("RvlA") ? doc.MaxValue() : 0;
    m.defaultColor = how == FourCC("RvlA") ? 255 : 0;
    // The plane has the size of the canvas, not of the layer, and so matches the bounds set above.
    m.plane = TiledPlane(doc.Width(), doc.Height(), doc.BytesPerSample(), fill);
    return true;
}

bool DeleteMask(EventContext& ctx, const ObjectRef& ref)
{
    if (ref.index < 0)
        throw HostError(psapi::kPSIndexRangeErr, "no target layer");
    HostDocument& hd = EventContext::DocOf(ref);
    if (!hd.doc->Layers()[size_t(ref.index)].mask.present)
        throw HostError(psapi::kPSIndexRangeErr, "the layer has no user mask");
    ctx.Change(hd, "Delete Layer Mask");
    // A default LayerMask drops the pixels, bounds and flags together; the mask is discarded and
    // is not worked into the layer's transparency.
    hd.doc->MutableLayers()[size_t(ref.index)].mask = LayerMask{};
    return true;
}

void ApplyLocks(EventContext& ctx, const psapi::ActionDescriptor& locking, DocLayer& l)
{
    StringIds& ids = ctx.host.Strings();
    // Clearing comes first, so a descriptor with both protectNone and protectPosition set to true
    // ends with the position lock alone.
    if (OptBool(locking, ids.ToId("protectNone")).value_or(false))
        l.protectTransparency = l.protectPosition = l.protectComposite = l.protectAll = false;
    struct Lock
    {
        const char* name;
        bool DocLayer::*flag;
    };
    const Lock locks[] = {{"protectTransparency", &DocLayer::protectTransparency},
                          {"protectPosition", &DocLayer::protectPosition},
                          {"protectComposite", &DocLayer::protectComposite},
                          {"protectAll", &DocLayer::protectAll}};
    // A key that is absent leaves its flag as it was; only a key that is present, true or false,
    // is written.
    for (const auto& lock : locks)
        if (auto v = OptBool(locking, ids.ToId(lock.name)))
            l.*lock.flag = *v;
}

bool SetLayer(EventContext& ctx, const ObjectRef& ref)
{
    DescriptorClassID cls = 0;
    const psapi::ActionDescriptor& to = GetObject(ctx.in, FourCC("T   "), &cls);
    if (cls != FourCC("Lyr "))
        throw HostError(psapi::kPSWrongTypeErr, "layer settings are an object 'Lyr '");
    if (ref.missing)
        throw HostError(psapi::kPSIndexRangeErr, "no such layer");
    HostDocument& hd = EventContext::DocOf(ref);
    StringIds& ids = ctx.host.Strings();
    // Read every key first, so that a bad one changes nothing.
    const auto name = OptText(to, FourCC("Nm  "));
    const auto visible = OptBool(to, FourCC("Vsbl"));
    const auto opacity = OptNumber(to, FourCC("Opct"));
    const auto blend = OptEnum(to, FourCC("Md  "));
    const auto maskEnabled = OptBool(to, FourCC("UsrM"));
    const auto* locking = OptObject(to, ids.ToId("layerLocking"));
    if (opacity && !(*opacity >= 0.0 && *opacity <= 100.0))
        throw HostError(psapi::kPSParamErr, "opacity runs from 0 to 100 percent");
    // This default serves 'Nrml', which passes through the chain below without an assignment;
    // blendKey is used only when a blend mode was given.
    std::array<char, 4> blendKey{'n', 'o', 'r', 'm'};
    if (blend) {
        if (*blend == FourCC("Mltp"))
            blendKey = {'m', 'u', 'l', ' '};
        else if (*blend == ids.ToId("passThrough"))
            blendKey = {'p', 'a', 's', 's'};
        else if (*blend != FourCC("Nrml"))
            throw HostError(psapi::kPSParamErr, "the host blends layers as normal or multiply");
    }
    // These are the values before the change. The comparison in sameLook has to be made before the
    // assignments further down overwrite them.
    const DocLayer& current = hd.doc->Layers()[size_t(ref.index)];
    if (maskEnabled && !current.mask.present)
        throw HostError(psapi::kPSIndexRangeErr, "the layer has no user mask");
    ctx.Change(hd, current.isBackground ? "Layer From Background" : "Layer Properties");
    Document& doc = *hd.doc;
    // A change of name or locks, or a setting to the value it has, leaves the merged
    // image as it is: recomposing the whole document for it costs as much as a read.
    const bool wasStale = doc.IsCompositeStale();
    // Opacity is compared after rounding to a byte, as it is stored: 50 percent is 127.5 and
    // becomes 128, so a layer already at 128 counts as unchanged. Turning a background into a
    // layer never counts as the same look.
    const bool sameLook = (!visible || *visible == current.visible) &&
                          (!opacity || uint8_t(std::lround(*opacity * 255.0 / 100.0)) == current.opacity) &&
                          (!blend || blendKey == current.blendMode) &&
                          (!maskEnabled || *maskEnabled == current.mask.enabled) &&
                          !(current.isBackground && (name || opacity || blend));
    DocLayer& l = doc.MutableLayers()[size_t(ref.index)];
    // Setting only the visibility, the locks or the mask switch leaves a background a background;
    // a name, an opacity or a blend mode converts it.
    if (l.isBackground && (name || opacity || blend)) {
        // The background becomes an ordinary layer.
        l.isBackground = false;
        l.hasTransparency = true;
        l.protectTransparency = false;
        // The new transparency is opaque over the whole bounds, so the conversion by itself hides
        // none of the layer's pixels.
        l.transparency =
            TiledPlane(l.bounds.Width(), l.bounds.Height(), doc.BytesPerSample(), doc.MaxValue());
    }
    if (name)
        l.name = *name;
    if (visible)
        l.visible = *visible;
    if (opacity)
        l.opacity = uint8_t(std::lround(*opacity * 255.0 / 100.0));
    if (blend)
        l.blendMode = blendKey;
    if (maskEnabled)
        l.mask.enabled = *maskEnabled;
    if (locking)
        ApplyLocks(ctx, *locking, l);
    // Puts back the flag read before MutableLayers was called, so an image that was stale already
    // stays stale and a current one is not recomposed.
    if (sameLook)
        doc.SetCompositeStale(wasStale);
    return true;
}

// The range [first, last] of layer indexes a delete or duplicate of layer i takes: a
// group start takes its whole group.
std::pair<int, int> Extent(const Document& doc, int i)
{
    const auto& ls = doc.Layers();
    if (ls[size_t(i)].IsGroupEnd())
        throw HostError(psapi::kPSParamErr, "a group is named by its start, not its end marker");
    if (!ls[size_t(i)].IsGroupStart())
        return {i, i};
    int depth = 0;
    // Layers are stored bottom up with a group's end marker below its start, so the walk goes
    // down. With the end at 2, a layer at 3 and the start at 4, depth is 1 at index 4 and returns
    // to 0 at 2, giving {2, 4}. An inner group raises depth, so its end marker does not stop the
    // walk.
    for (int k = i; k >= 0; --k) {
        if (ls[size_t(k)].IsGroupStart())
            ++depth;
        else if (ls[size_t(k)].IsGroupEnd() && --depth == 0)
            return {k, i};
    }
    throw HostError(psapi::kPSBadDataErr, "the group has no end marker");
}

bool DeleteLayer(EventContext& ctx, const ObjectRef& ref)
{
    HostDocument& hd = EventContext::DocOf(ref);
    const auto [first, last] = Extent(*hd.doc, ref.index);
    // The count includes both group markers: a group spanning 3 entries of a list of 3 is refused,
    // since nothing would be left to select below.
    if (last - first + 1 >= int(hd.doc->Layers().size()))
        throw HostError(psapi::kPSParamErr, "a document keeps at least one layer");
    ctx.Change(hd, "Delete Layer");
    auto& ls = hd.doc->MutableLayers();
    // last is inclusive while erase takes an exclusive end, hence the added one.
    ls.erase(ls.begin() + first, ls.begin() + last + 1);
    // The target becomes the entry that moved into the gap, or the new top one: deleting index 4
    // of 5 leaves 4 entries and selects index 3.
    hd.doc->TargetLayerIds() = {ls[size_t(std::min<int>(first, int(ls.size()) - 1))].id};
    return true;
}

bool DuplicateLayer(EventContext& ctx, const ObjectRef& ref)
{
    HostDocument& hd = EventContext::DocOf(ref);
    Document& doc = *hd.doc;
    const DocLayer& src = doc.Layers()[size_t(ref.index)];
    if (src.section != DocLayer::Section::Content)
        throw HostError(psapi::kPSParamErr, "the host duplicates layers, not groups");
    // The copy is complete, with its own id and name, before Change is called, so an unusable name
    // key stops the event while the document is untouched.
    DocLayer copy = src;
    copy.id = doc.NextLayerId();
    copy.name = OptText(ctx.in, FourCC("Nm  ")).value_or(src.name + " copy");
    // The duplicate of a background becomes an ordinary layer with full opacity, so the document
    // does not end up with a second background.
    if (copy.isBackground) {
        copy.isBackground = false;
        copy.hasTransparency = true;
        copy.protectTransparency = false;
        copy.transparency =
            TiledPlane(copy.bounds.Width(), copy.bounds.Height(), doc.BytesPerSample(), doc.MaxValue());
    }
    ctx.Change(hd, "Duplicate Layer");
    // The id counter moves on after Change has copied the document, so a rollback also brings back
    // the old counter.
    doc.SetNextLayerId(copy.id + 1);
    auto& ls = doc.MutableLayers();
    // The duplicate goes directly above its source; the source keeps its index, and the copy is
    // found at the index plus one.
    ls.insert(ls.begin() + ref.index + 1, std::move(copy));
    doc.TargetLayerIds() = {ls[size_t(ref.index) + 1].id};
    return true;
}

bool SelectLayer(EventContext& ctx, const ObjectRef& ref)
{
    HostDocument& hd = EventContext::DocOf(ref);
    StringIds& ids = ctx.host.Strings();
    const auto modifier = OptEnum(ctx.in, ids.ToId("selectionModifier"));
    const bool makeVisible = OptBool(ctx.in, FourCC("MkVs")).value_or(false);
    const int32_t id = hd.doc->Layers()[size_t(ref.index)].id;
    auto& targets = hd.doc->TargetLayerIds();
    // Works on a copy with the id taken out first, so adding a layer that is already targeted
    // cannot list it twice. From {3, 5}, adding 3 gives {5, 3}, removing it gives {5}, and no
    // modifier gives {3}.
    std::vector<int32_t> next = targets;
    next.erase(std::remove(next.begin(), next.end(), id), next.end());
    if (modifier && *modifier == ids.ToId("removeFromSelection")) {
        // keep the rest
    } else if (modifier && *modifier == ids.ToId("addToSelection")) {
        next.push_back(id);
    } else if (modifier) {
        throw HostError(psapi::kPSParamErr, "no selection modifier '" + FourCCText(*modifier) + "'");
    } else {
        next = {id};
    }
    // Only showing a hidden layer is announced with Change; a plain selection therefore leaves no
    // history state and does not mark the document dirty.
    if (makeVisible && !hd.doc->Layers()[size_t(ref.index)].visible) {
        ctx.Change(hd, "Show");
        hd.doc->MutableLayers()[size_t(ref.index)].visible = true;
    }
    hd.doc->TargetLayerIds() = std::move(next);
    return true;
}

bool LinkLayers(EventContext& ctx, const ObjectRef& ref)
{
    HostDocument& hd = EventContext::DocOf(ref);
    const auto others = ctx.RefList(FourCC("T   "));
    // All partners are checked before Change, and they must belong to the same document, because
    // their indexes are used on this document's layer list.
    for (const auto& o : others)
        if (o.kind != ObjectRef::Kind::Layer || o.doc != ref.doc)
            throw HostError(psapi::kPSWrongTypeErr, "layers link to layers of their document");
    ctx.Change(hd, "Link Layers");
    auto& ls = hd.doc->MutableLayers();
    uint16_t group = ls[size_t(ref.index)].linkGroup;
    // Zero means unlinked. A layer already in a group keeps its number and the others join it;
    // otherwise a fresh number is taken, so existing groups of 0, 2 and 1 lead to 3.
    if (group == 0) {
        for (const auto& l : ls)
            group = std::max(group, l.linkGroup);
        ++group;
    }
    ls[size_t(ref.index)].linkGroup = group;
    // A layer has one group number, so a partner that was linked elsewhere leaves that group.
    for (const auto& o : others)
        ls[size_t(o.index)].linkGroup = group;
    return true;
}

// Merges the layers at the indexes (bottom up) into one layer at the place of the top one.
void Merge(Document& doc, std::vector<int> indexes, const std::string& name)
{
    if (indexes.size() < 2)
        throw HostError(psapi::kPSParamErr, "merging takes two layers or more");
    // From here on front() is the lowest layer and back() the top one, whatever order the caller
    // collected them in.
    std::sort(indexes.begin(), indexes.end());
    const auto& layers = doc.Layers();
    for (int i : indexes)
        if (layers[size_t(i)].section != DocLayer::Section::Content)
            throw HostError(psapi::kPSParamErr, "the host merges layers, not groups");
    const bool withBackground = layers[size_t(indexes.front())].isBackground;
    // The merged colours: the layers composited alone, over paper.
    Document part = doc;
    std::vector<DocLayer> only;
    for (int i : indexes) {
        only.push_back(layers[size_t(i)]);
        // The layers to merge are shown in the working copy even if hidden in the document, so a
        // hidden target contributes its pixels.
        only.back().visible = true;
    }
    part.SetLayers(only);
    // The flag is raised explicitly so that the composite is computed from the reduced layer list
    // and does not remain that of the full document.
    part.SetCompositeStale(true);
    part.UpdateComposite();
    DocLayer merged;
    merged.id = doc.NextLayerId();
    merged.name = withBackground ? layers[size_t(indexes.front())].name : name;
    merged.bounds = {0, 0, doc.Height(), doc.Width()};
    merged.isBackground = withBackground;
    merged.hasTransparency = !withBackground;
    merged.protectTransparency = withBackground;
    // After UpdateComposite the component channels of the working copy hold the merged colours. A
    // result that includes the background needs no more than these, as it carries no transparency.
    for (const auto& c : part.Channels())
        if (c.IsComponent())
            merged.colorPlanes.push_back(c.plane);
    const int bytes = doc.BytesPerSample();
    if (!withBackground) {
        // Coverage: 1 - the product of what each layer leaves uncovered; the colours are
        // taken back off the paper they were composited over.
        const int32_t w = doc.Width(), h = doc.Height();
        TiledPlane alpha(w, h, bytes, 0);
        std::vector<float> cover(static_cast<size_t>(w));
        std::vector<uint8_t> row(size_t(w) * size_t(bytes));
        for (int32_t y = 0; y < h; ++y) {
            // cover holds for each pixel the share still uncovered. Two layers at half coverage
            // leave 0.5 * 0.5 = 0.25, so the merged alpha is 0.75.
            std::fill(cover.begin(), cover.end(), 1.0f);
            for (const auto& l : only) {
                const float op = l.opacity / 255.0f;
                for (int32_t x = std::max(0, l.bounds.left); x < std::min(w, l.bounds.right); ++x) {
                    // The row is the same for the whole inner loop, so a layer that does not reach
                    // it is left at the first pixel.
                    if (y < l.bounds.top || y >= l.bounds.bottom)
                        break;
                    // A layer without a transparency plane covers fully inside its bounds. The
                    // plane is addressed relative to the layer's corner, not the canvas.
                    const float a =
                        l.hasTransparency && !l.transparency.IsEmpty()
                            ? PlaneOps::ToUnit(l.transparency.Get(x - l.bounds.left, y - l.bounds.top), bytes)
                            : 1.0f;
                    cover[size_t(x)] *= 1.0f - a * op;
                }
            }
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t v = PlaneOps::FromUnit(1.0f - cover[size_t(x)], bytes);
                // On a little-endian machine the first bytes of v are the low ones, which hold the
                // whole sample at 8 or 16 bits.
                std::memcpy(row.data() + size_t(x) * size_t(bytes), &v, size_t(bytes));
            }
            alpha.WriteRow(y, 0, w, row.data());
            for (size_t c = 0; c < merged.colorPlanes.size(); ++c) {
                TiledPlane& p = merged.colorPlanes[c];
                const float paper = PlaneOps::ToUnit(doc.PaperValue(int(c)), bytes);
                for (int32_t x = 0; x < w; ++x) {
                    const float a = 1.0f - cover[size_t(x)];
                    // At zero coverage the division below would fail, and the pixel keeps the
                    // paper colour; at full coverage no paper shows through and the value is right
                    // already.
                    if (a <= 0.0f || a >= 1.0f)
                        continue;
                    const float seen = PlaneOps::ToUnit(p.Get(x, y), bytes);
                    // Solves seen = a * colour + (1 - a) * paper for the colour. With paper 1.0, a
                    // 0.5 and seen 0.6 the colour is (0.6 - 0.5) / 0.5 = 0.2.
                    p.Set(x, y, PlaneOps::FromUnit((seen - (1.0f - a) * paper) / a, bytes));
                }
            }
        }
        merged.transparency = std::move(alpha);
    }
    doc.SetNextLayerId(merged.id + 1);
    // The merged layer takes the place of the top one, or of the background it includes.
    auto& ls = doc.MutableLayers();
    const int place = withBackground ? indexes.front() : indexes.back();
    // The id is kept aside because merged is moved from on the next line.
    const int32_t id = merged.id;
    ls[size_t(place)] = std::move(merged);
    // Erasing from the top down keeps the lower indexes valid. For {1, 3, 4} with place 4, index 3
    // goes and then 1, and the merged layer ends at index 2; it is selected by id for that reason.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
        if (*it != place)
            ls.erase(ls.begin() + *it);
    doc.TargetLayerIds() = {id};
}

bool MergeLayers(EventContext& ctx)
{
    HostDocument& hd = ctx.TargetDoc();
    Document& doc = *hd.doc;
    std::vector<int> indexes;
    // Target ids that no longer match a layer are passed over.
    for (int32_t id : doc.TargetLayerIds())
        if (int k = doc.FindLayerById(id); k >= 0)
            indexes.push_back(k);
    if (indexes.size() == 1) {
        // One target merges down into the layer below it.
        if (indexes[0] == 0)
            throw HostError(psapi::kPSParamErr, "there is no layer below to merge into");
        // A single target at index 4 becomes {3, 4}.
        indexes.insert(indexes.begin(), indexes[0] - 1);
    }
    // An empty list must not reach back(); it goes on with an empty name and Merge refuses it,
    // after which Rollback clears the backup made by Change. The name is copied because the layer
    // it belongs to is replaced.
    const std::string name = indexes.empty() ? std::string() : doc.Layers()[size_t(indexes.back())].name;
    ctx.Change(hd, "Merge Layers");
    Merge(doc, indexes, name);
    return true;
}

bool MergeVisible(EventContext& ctx)
{
    HostDocument& hd = ctx.TargetDoc();
    Document& doc = *hd.doc;
    std::vector<int> indexes;
    // Group markers are left out here, since Merge would throw on them. The indexes come out
    // ascending, so back() is the topmost visible layer.
    for (size_t i = 0; i < doc.Layers().size(); ++i)
        if (doc.Layers()[i].visible && doc.Layers()[i].section == DocLayer::Section::Content)
            indexes.push_back(int(i));
    // With fewer than two visible layers the event succeeds without a change or a history state,
    // where Merge would have thrown.
    if (indexes.size() < 2)
        return true;
    const std::string name = doc.Layers()[size_t(indexes.back())].name;
    ctx.Change(hd, "Merge Visible");
    Merge(doc, indexes, name);
    return true;
}

bool Rasterize(EventContext& ctx, const ObjectRef& ref)
{
    HostDocument& hd = EventContext::DocOf(ref);
    const DocLayer& l = hd.doc->Layers()[size_t(ref.index)];
    if (l.section != DocLayer::Section::Content)
        throw HostError(psapi::kPSParamErr, "groups are not rasterized");
    ctx.Change(hd, "Rasterize Layer");
    DocLayer& m = hd.doc->MutableLayers()[size_t(ref.index)];
    m.kind = 1;
    // The pixels are kept; the descriptions of text, shapes and placed content go.
    static const char* const drop[] = {"TySh", "tySh", "vmsk", "vsms", "vogk", "SoLd", "PlLd", "SoLE"};
    auto& info = m.extraInfo;
    info.erase(std::remove_if(info.begin(), info.end(),
                              [](const LayerInfoBlock& b) {
                                  return std::any_of(std::begin(drop), std::end(drop), [&](const char* k) {
                                      // The length of the block's key decides how many characters
                                      // are compared, so the terminating zero of the literals
                                      // plays no part.
                                      return std::equal(b.key.begin(), b.key.end(), k);
                                  });
                              }),
               info.end());
    return true;
}

bool Transform(EventContext& ctx, const ObjectRef& ref)
{
    HostDocument& hd = EventContext::DocOf(ref);
    Document& doc = *hd.doc;
    const DocLayer& l = doc.Layers()[size_t(ref.index)];
    if (l.section != DocLayer::Section::Content)
        throw HostError(psapi::kPSParamErr, "the host transforms layers, not groups");
    // These flags say what the descriptor asks for; a locked layer is refused only when at least
    // one of them is set.
    const bool move = ctx.in.HasKey(FourCC("Ofst")),
               size = ctx.in.HasKey(FourCC("Wdth")) || ctx.in.HasKey(FourCC("Hght")),
               turn = ctx.in.HasKey(FourCC("Angl")) || ctx.in.HasKey(FourCC("Skew"));
    if ((move || size || turn) && (l.isBackground || l.protectPosition || l.protectAll))
        throw HostError(psapi::kPSParamErr, "the layer's position is locked");
    double dx = 0, dy = 0;
    if (const auto* o = OptObject(ctx.in, FourCC("Ofst"))) {
        DescriptorUnitID hu = 0, vu = 0;
        dx = GetNumber(*o, FourCC("Hrzn"), &hu);
        dy = GetNumber(*o, FourCC("Vrtc"), &vu);
        // Offset percentages refer to the document: 10 percent across a width of 2000 is 200
        // pixels. Distances go through the resolution, so 72 at 300 is 300 pixels.
        if (hu == psapi::kUnitPercent)
            dx = dx * doc.Width() / 100.0;
        else if (hu == psapi::kUnitDistance)
            dx = dx * doc.Resolution() / 72.0;
        if (vu == psapi::kUnitPercent)
            dy = dy * doc.Height() / 100.0;
        else if (vu == psapi::kUnitDistance)
            dy = dy * doc.Resolution() / 72.0;
    }
    // A copy, because the original bounds are still needed for the size change after the layer
    // itself is being edited.
    PixelRect b = l.bounds;
    int32_t w = b.Width(), h = b.Height();
    // Unlike the offset, a percentage here refers to the layer's own side: 150 percent of 400 is
    // 600 pixels. The negated range check refuses NaN too.
    auto scaled = [&](DescriptorKeyID key, int32_t current) {
        DescriptorUnitID u = 0;
        const double v = GetNumber(ctx.in, key, &u);
        const double px = u == psapi::kUnitPercent    ? current * v / 100.0
                          : u == psapi::kUnitDistance ? v * doc.Resolution() / 72.0
                                                      : v;
        if (!(px >= 1.0 && px <= 300000.0))
            throw HostError(psapi::kPSParamErr, "a layer side runs from 1 to 300000 pixels");
        return int32_t(std::lround(px));
    };
    // Each side is read by itself; giving only the width leaves the height as it is, with no
    // proportional scaling.
    if (ctx.in.HasKey(FourCC("Wdth")))
        w = scaled(FourCC("Wdth"), b.Width());
    if (ctx.in.HasKey(FourCC("Hght")))
        h = scaled(FourCC("Hght"), b.Height());
    // Scaling, rotation (degrees, clockwise on screen) and skew (horizontal and vertical
    // angles) hold the reference point in place: a corner or the middle of an edge of
    // the layer, the point given with 'Qcsi', else the layer's centre.
    double angle = 0, skewH = 0, skewV = 0;
    if (auto a = OptNumber(ctx.in, FourCC("Angl")))
        angle = *a;
    if (const auto* k = OptObject(ctx.in, FourCC("Skew"))) {
        skewH = GetNumber(*k, FourCC("Hrzn"));
        skewV = GetNumber(*k, FourCC("Vrtc"));
    }
    // The skew limit stays below 90 degrees, where the tangent used further down grows without
    // bound; NaN fails these tests as well.
    if (!(std::abs(angle) <= 3600) || !(std::abs(skewH) < 89) || !(std::abs(skewV) < 89))
        throw HostError(psapi::kPSParamErr, "rotation or skew out of range");
    const DescriptorEnumID point = OptEnum(ctx.in, FourCC("FTcs")).value_or(FourCC("Qcsa"));
    std::optional<std::pair<double, double>> given;
    if (point == FourCC("Qcsi")) {
        const auto* p = OptObject(ctx.in, FourCC("Pstn"));
        if (!p)
            p = &GetObject(ctx.in, FourCC("Ofst"));
        given = std::make_pair(GetNumber(*p, FourCC("Hrzn")), GetNumber(*p, FourCC("Vrtc")));
    }
    // The reference point as fractions of the layer's width and height: corners 0 to 3
    // clockwise from the top left, then the middles of the top, right, bottom and left
    // edges; a given point as the same fractions of the bounds before the change.
    auto fractions = [&](const PixelRect& r) -> std::pair<double, double> {
        // For a layer from 100 to 300 a point at 150 gives 0.25. A point outside the layer gives a
        // fraction below 0 or above 1, which the later arithmetic accepts. An empty side yields
        // 0.5 to avoid dividing by zero.
        if (given)
            return {r.Width() ? (given->first - r.left) / r.Width() : 0.5,
                    r.Height() ? (given->second - r.top) / r.Height() : 0.5};
        switch (point) {
        case FourCC("Qcs0"):
            return {0.0, 0.0};
        case FourCC("Qcs1"):
            return {1.0, 0.0};
        case FourCC("Qcs2"):
            return {1.0, 1.0};
        case FourCC("Qcs3"):
            return {0.0, 1.0};
        case FourCC("Qcs4"):
            return {0.5, 0.0};
        case FourCC("Qcs5"):
            return {1.0, 0.5};
        case FourCC("Qcs6"):
            return {0.5, 1.0};
        case FourCC("Qcs7"):
            return {0.0, 0.5};
        default:
            return {0.5, 0.5};
        }
    };
    const std::pair<double, double> at = fractions(b);
    const double fx = at.first, fy = at.second;
    ctx.Change(hd, "Transform");
    DocLayer& m = doc.MutableLayers()[size_t(ref.index)];
    // Resampling is skipped when the rounded size equals the present one, so the pixels are not
    // filtered for nothing.
    if (size && !b.IsEmpty() && (w != b.Width() || h != b.Height())) {
        // The size changes around the reference point (truncated toward zero, so that the
        // centre keeps the place an even split of the change gives it).
        const int32_t top = b.top + int32_t(std::trunc((b.Height() - h) * fy)),
                      left = b.left + int32_t(std::trunc((b.Width() - w) * fx));
        for (auto& p : m.colorPlanes)
            p = PlaneOps::Resample(p, w, h, false);
        if (!m.transparency.IsEmpty())
            m.transparency = PlaneOps::Resample(m.transparency, w, h, false);
        m.bounds = {top, left, top + h, left + w};
    }
    if (turn && !m.bounds.IsEmpty()) {
        // Without a given point the pivot is taken from the bounds after scaling with the same
        // fractions; a given point is used as it stands in document coordinates.
        const double cx = given ? given->first : m.bounds.left + fx * m.bounds.Width();
        const double cy = given ? given->second : m.bounds.top + fy * m.bounds.Height();
        const double r = angle * M_PI / 180.0, th = std::tan(skewH * M_PI / 180.0),
                     tv = std::tan(skewV * M_PI / 180.0);
        // Forward: skew, then rotate. a b / c d.
        const double a = std::cos(r) - std::sin(r) * tv, bb = std::cos(r) * th - std::sin(r);
        // At 90 degrees without skew the matrix is 0 -1 / 1 0, which takes a point right of the
        // pivot to one below it: clockwise, since y grows downward.
        const double c = std::sin(r) + std::cos(r) * tv, d = std::sin(r) * th + std::cos(r);
        const double det = a * d - bb * c;
        // The determinant comes to 1 minus the product of the two skew tangents, so 45 degrees
        // both ways gives zero and has no inverse. The layer may already be resampled here;
        // Rollback restores it.
        if (std::abs(det) < 1e-9)
            throw HostError(psapi::kPSParamErr, "the transform flattens the layer");
        auto forward = [&](double x, double y) {
            return std::make_pair(a * (x - cx) + bb * (y - cy) + cx, c * (x - cx) + d * (y - cy) + cy);
        };
        double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
        // Four corners are enough, because an affine map turns the rectangle into a parallelogram
        // whose extremes lie at its corners. The fx and fy inside the loop are mapped coordinates
        // and hide the fractions of the same name.
        for (auto [x, y] :
             {std::pair{m.bounds.left, m.bounds.top}, std::pair{m.bounds.right, m.bounds.top},
              std::pair{m.bounds.left, m.bounds.bottom}, std::pair{m.bounds.right, m.bounds.bottom}}) {
            const auto [fx, fy] = forward(x, y);
            minX = std::min(minX, fx), maxX = std::max(maxX, fx), minY = std::min(minY, fy),
            maxY = std::max(maxY, fy);
        }
        if (maxX - minX > 300000 || maxY - minY > 300000)
            throw HostError(psapi::kPSParamErr, "the transformed layer is too large");
        // A quarter turn lands on whole pixels but for the rounding of the sine and cosine.
        constexpr double kWhole = 1e-6;
        // Without the tolerance a right edge at 100.0000000001 would round up to 101 and add an
        // empty column.
        const PixelRect nb{int32_t(std::floor(minY + kWhole)), int32_t(std::floor(minX + kWhole)),
                           int32_t(std::ceil(maxY - kWhole)), int32_t(std::ceil(maxX - kWhole))};
        // The inverse maps each new pixel back into the old layer.
        const double ia = d / det, ib = -bb / det, ic = -c / det, id = a / det;
        // The two offsets make the map turn about the pivot: putting (cx, cy) in gives (cx, cy)
        // back.
        const double inverse[6] = {ia, ib, cx - ia * cx - ib * cy, ic, id, cy - ic * cx - id * cy};
        // The planes still lie on the old m.bounds, so those must not be updated until the colours
        // and the transparency are done. Areas the old layer does not reach are filled with paper.
        for (size_t i = 0; i < m.colorPlanes.size(); ++i)
            m.colorPlanes[i] =
                PlaneOps::Transform(m.colorPlanes[i], m.bounds, nb, inverse, doc.PaperValue(int(i)));
        // A layer without transparency gets an opaque plane to turn along. Outside it the result
        // is 0, so the corners uncovered by a rotation become transparent.
        TiledPlane opaque(m.bounds.Width(), m.bounds.Height(), doc.BytesPerSample(), doc.MaxValue());
        m.transparency =
            PlaneOps::Transform(m.transparency.IsEmpty() ? opaque : m.transparency, m.bounds, nb, inverse, 0);
        m.hasTransparency = true;
        // A linked mask takes the same map and the layer's new rectangle; where its old plane does
        // not reach, its default colour is carried over at the document's depth.
        if (m.mask.present && m.mask.linked) {
            const PixelRect mb{nb.top, nb.left, nb.bottom, nb.right};
            m.mask.plane = PlaneOps::Transform(m.mask.plane, m.mask.bounds, mb, inverse,
                                               m.mask.defaultColor ? doc.MaxValue() : 0);
            m.mask.bounds = mb;
        }
        m.bounds = nb;
    }
    // The offset comes last, after scaling and turning, and is rounded to whole pixels. Only the
    // bounds shift, so a pure move leaves the samples unchanged, and the layer may lie partly or
    // wholly off the canvas.
    const int32_t ix = int32_t(std::lround(dx)), iy = int32_t(std::lround(dy));
    m.bounds = {m.bounds.top + iy, m.bounds.left + ix, m.bounds.bottom + iy, m.bounds.right + ix};
    // An unlinked mask stays where it is on the canvas while the layer moves beneath it.
    if (m.mask.present && m.mask.linked)
        m.mask.bounds = {m.mask.bounds.top + iy, m.mask.bounds.left + ix, m.mask.bounds.bottom + iy,
                         m.mask.bounds.right + ix};
    return true;
}

} // namespace

bool LayerEvent(EventContext& ctx)
{
    // These events are settled before the reference under 'null' is required: a mask is made at
    // the place under 'At  ', and the merges work on the document's layers directly.
    switch (ctx.event) {
    case FourCC("Mk  "): {
        if (ctx.in.HasKey(FourCC("At  "))) {
            // The new object's class may be given as a bare class or as an object; both carry it
            // in code.
            const psapi::ActionValue* nw = ctx.in.Find(FourCC("Nw  "));
            if (nw && nw->code == FourCC("Chnl") &&
                (nw->type == psapi::kTypeClass || nw->type == psapi::kTypeObject))
                return MakeMask(ctx);
        }
        auto ref = ctx.Ref(kNull);
        if (ref && ref->kind == ObjectRef::Kind::Layer && ref->classOnly)
            return MakeLayer(ctx, *ref);
        return false;
    }
    case FourCC("Mrg2"):
        return MergeLayers(ctx);
    case FourCC("MrgV"):
        return MergeVisible(ctx);
    default:
        break;
    }
    auto ref = ctx.Ref(kNull);
    if (!ref)
        return false;
    if (ref->kind == ObjectRef::Kind::LayerMask && ctx.event == FourCC("Dlt "))
        return DeleteMask(ctx, *ref);
    // A reference to a property of a layer, or to the class alone, is not an event on a particular
    // layer, so it is left to other handlers.
    if (ref->kind != ObjectRef::Kind::Layer || ref->property != 0 || ref->classOnly)
        return false;
    // The handlers below index the layer list with ref.index straight away and depend on this
    // check.
    if (ref->missing)
        throw HostError(psapi::kPSIndexRangeErr, "no such layer");
    // The id of a string is looked up at run time and cannot be a case label, so this comparison
    // stands outside the switch.
    if (ctx.event == ctx.host.Strings().ToId("rasterizeLayer"))
        return Rasterize(ctx, *ref);
    switch (ctx.event) {
    case FourCC("setd"):
        return SetLayer(ctx, *ref);
    case FourCC("Dlt "):
        return DeleteLayer(ctx, *ref);
    case FourCC("Dplc"):
        return DuplicateLayer(ctx, *ref);
    case FourCC("slct"):
        return SelectLayer(ctx, *ref);
    case FourCC("Lnk "):
        return LinkLayers(ctx, *ref);
    case FourCC("Trnf"):
        return Transform(ctx, *ref);
    default:
        return false;
    }
}

} // namespace tvrk::host::events
