/*
 * Resolves an action reference to a document, a kind of object and a zero-based index. Resolve
 * walks the parts from the last, the outermost container, to the first and fills one ObjectRef on
 * the way, while ResolveDocument, ResolveChannel and ResolveLayer each look up a single part. An
 * object that can't be found comes back marked missing, but an empty reference, an unknown class
 * or an unsuitable form throws HostError. LayerItemIndex and LayerIndexOfItem hold the layer
 * numbering that the descriptors use too.
 */
#include "platform/host/events/ObjectRef.h"
#include "platform/base/Utf.h"

#include "platform/host/HostError.h"
#include "platform/psapi/PSCodes.h"

namespace tvrk::host {

namespace {

constexpr DescriptorEnumID kTrgt = FourCC("Trgt");
constexpr DescriptorEnumID kFrst = FourCC("Frst");

// The noreturn mark matters: the resolvers below end switch branches, and even whole functions,
// with this call in place of a return value.
[[noreturn]] void BadForm(const psapi::ReferencePart& p)
{
    throw HostError(psapi::kPSWrongTypeErr, "class '" + FourCCText(p.desiredClass) +
                                                "' cannot be named by form '" + FourCCText(p.form) + "'");
}

// Sets missing when no document matches. The class form is the exception: it returns null and
// leaves missing alone, and Resolve then marks the reference as class-only.
HostDocument* ResolveDocument(Host& host, const psapi::ReferencePart& p, bool& missing)
{
    HostDocument* d = nullptr;
    switch (p.form) {
    case psapi::kFormEnumerated:
        if (p.value == kTrgt || p.value == kFrst)
            d = host.TargetDocument();
        else
            BadForm(p);
        break;
    case psapi::kFormIndex:
        // Index 0 is caught first, as subtracting 1 from the unsigned value would wrap round to a
        // huge number.
        d = p.value >= 1 ? host.DocumentAt(p.value - 1) : nullptr;
        break;
    case psapi::kFormIdentifier:
        d = host.FindDocument(int32_t(p.value));
        break;
    case psapi::kFormName: {
        const std::string name = base::Utf::Utf16ToUtf8(p.name);
        // The loop does not stop at a match, so among documents with equal titles the last one is
        // taken.
        for (size_t i = 0; i < host.DocumentCount(); ++i)
            if (host.DocumentAt(i)->doc->Title() == name)
                d = host.DocumentAt(i);
        break;
    }
    case psapi::kFormClass:
        return nullptr;
    default:
        BadForm(p);
    }
    missing = d == nullptr;
    return d;
}

// Returns a zero-based channel index, or -1, which Resolve turns into missing unless the reference
// is class-only. It may also change r: the mask code switches the kind to LayerMask, and the
// returned index is then that of a layer.
int ResolveChannel(HostDocument& hd, const psapi::ReferencePart& p, ObjectRef& r)
{
    const auto& channels = hd.doc->Channels();
    switch (p.form) {
    case psapi::kFormEnumerated:
        // With several target channels, only the first one in the list is named.
        if (p.value == kTrgt)
            return hd.targetChannels.empty() ? -1 : hd.targetChannels.front();
        if (p.value == FourCC("Msk ")) {
            r.kind = ObjectRef::Kind::LayerMask;
            return ObjectRefResolver::TargetLayer(*hd.doc);
        }
        if (p.value == FourCC("RGB ") || p.value == FourCC("CMYK") || p.value == FourCC("Lab ")) {
            // The composite is not an entry in the channel list, so a flag records it and the
            // first component's index stands in for it. Without a component the result is -1.
            r.composite = true;
            for (size_t i = 0; i < channels.size(); ++i)
                if (channels[i].IsComponent())
                    return int(i);
            return -1;
        }
        // A component by its channel code ('Rd  ', 'Cyn ', 'Blck', 'Lght', ...).
        {
            // Black and grey share one channel type, so either code finds the same component.
            // Yellow is 'Yllw' as a channel code but 'Ylw ' as a key in a colour object.
            static const std::pair<DescriptorEnumID, int16_t> codes[] = {
                {FourCC("Rd  "), psapi::kChannelRed},     {FourCC("Grn "), psapi::kChannelGreen},
                {FourCC("Bl  "), psapi::kChannelBlue},    {FourCC("Cyn "), psapi::kChannelCyan},
                {FourCC("Mgnt"), psapi::kChannelMagenta}, {FourCC("Yllw"), psapi::kChannelYellow},
                {FourCC("Blck"), psapi::kChannelBlack},   {FourCC("Gry "), psapi::kChannelBlack},
                {FourCC("Lght"), psapi::kChannelL},       {FourCC("A   "), psapi::kChannelA},
                {FourCC("B   "), psapi::kChannelB}};
            for (const auto& [code, type] : codes)
                if (p.value == code) {
                    // The type alone does not decide: a channel that is not a component is passed
                    // over even if its type number matches.
                    for (size_t i = 0; i < channels.size(); ++i)
                        if (channels[i].IsComponent() && channels[i].channelType == type)
                            return int(i);
                    return -1;
                }
        }
        BadForm(p);
    case psapi::kFormIndex:
        // Valid numbers run from 1 to the channel count: with four channels, 4 gives index 3,
        // while 0 and 5 give -1.
        return p.value >= 1 && p.value <= channels.size() ? int(p.value) - 1 : -1;
    case psapi::kFormName: {
        const std::string name = base::Utf::Utf16ToUtf8(p.name);
        for (size_t i = 0; i < channels.size(); ++i)
            if (channels[i].name == name)
                return int(i);
        return -1;
    }
    case psapi::kFormClass:
        r.classOnly = true;
        return -1;
    default:
        BadForm(p);
    }
}

// Follows the same contract as ResolveChannel, with -1 for not found and a possible switch to
// LayerMask. Layers are stored from bottom to top, and a background is at index 0.
int ResolveLayer(HostDocument& hd, const psapi::ReferencePart& p, ObjectRef& r)
{
    const Document& doc = *hd.doc;
    const auto& layers = doc.Layers();
    switch (p.form) {
    case psapi::kFormEnumerated:
        if (p.value == kTrgt)
            return ObjectRefResolver::TargetLayer(doc);
        // The first layer is the topmost one, which is the last entry in the list.
        if (p.value == kFrst)
            return layers.empty() ? -1 : int(layers.size()) - 1;
        if (p.value == FourCC("Msk ")) {
            r.kind = ObjectRef::Kind::LayerMask;
            return ObjectRefResolver::TargetLayer(doc);
        }
        // Finds the lowest other layer in the target's link group. Group 0 means unlinked, so an
        // unlinked target gives -1 instead of matching some other unlinked layer.
        if (p.value == FourCC("Lnkd")) {
            const int t = ObjectRefResolver::TargetLayer(doc);
            if (t < 0 || layers[size_t(t)].linkGroup == 0)
                return -1;
            for (size_t i = 0; i < layers.size(); ++i)
                if (int(i) != t && layers[i].linkGroup == layers[size_t(t)].linkGroup)
                    return int(i);
            return -1;
        }
        BadForm(p);
    case psapi::kFormIndex:
        return ObjectRefResolver::LayerIndexOfItem(doc, int(p.value));
    case psapi::kFormIdentifier:
        return doc.FindLayerById(int32_t(p.value));
    case psapi::kFormName: {
        const std::string name = base::Utf::Utf16ToUtf8(p.name);
        // Searches from the top down, so of two layers with the same name the upper one is found.
        for (size_t i = layers.size(); i-- > 0;)
            if (layers[i].name == name)
                return int(i);
        return -1;
    }
    case psapi::kFormProperty:
        if (p.value == FourCC("Bckg"))
            return doc.HasBackground() ? 0 : -1;
        BadForm(p);
    case psapi::kFormClass:
        r.classOnly = true;
        return -1;
    default:
        BadForm(p);
    }
}

} // namespace

// The lowest ordinary layer is item 1, and a background is item 0. Index 2 is therefore item 2 in
// a document with a background and item 3 in one without.
int ObjectRefResolver::LayerItemIndex(const Document& doc, int layerIndex)
{
    return doc.HasBackground() ? layerIndex : layerIndex + 1;
}

// Inverse of LayerItemIndex, with -1 for a number outside the list. Item 0 is the background;
// without one it gives 0 - 1 = -1 and so names nothing.
int ObjectRefResolver::LayerIndexOfItem(const Document& doc, int itemIndex)
{
    const int i = doc.HasBackground() ? itemIndex : itemIndex - 1;
    return i >= 0 && size_t(i) < doc.Layers().size() ? i : -1;
}

// Takes the last target id that still finds a layer and passes over stale ones behind it. The
// result is -1 when no id does.
int ObjectRefResolver::TargetLayer(const Document& doc)
{
    const auto& ids = doc.TargetLayerIds();
    for (size_t i = ids.size(); i-- > 0;) {
        const int k = doc.FindLayerById(ids[i]);
        if (k >= 0)
            return k;
    }
    return -1;
}

// Kind and index are overwritten part by part, so the result describes the innermost object, while
// doc keeps the document it was found in. A part with no document named outside it is looked up in
// the target document.
ObjectRef ObjectRefResolver::Resolve(Host& host, const psapi::ActionReference& reference)
{
    const auto& parts = reference.Parts();
    if (parts.empty())
        throw HostError(psapi::kPSIndexRangeErr, "the reference names nothing");
    ObjectRef r;
    size_t i = parts.size();
    bool docNamed = false;
    // Containers first.
    while (i-- > 0) {
        const auto& p = parts[i];
        // A property in the first part asks for a value of the object found so far, so it is
        // recorded without changing the kind. 'Bckg', 'fsel' and 'CrnH' have the form of a
        // property but name an object themselves, and go on to the lookup below.
        if (p.form == psapi::kFormProperty && i == 0 && p.value != FourCC("Bckg") &&
            p.value != FourCC("fsel") && p.value != FourCC("CrnH")) {
            r.property = p.value;
            break;
        }
        // Skips the part instead of leaving the loop, so a property in the first part is still
        // recorded when its container is missing.
        if (r.missing)
            continue;
        switch (p.desiredClass) {
        case FourCC("capp"):
            r.kind = ObjectRef::Kind::Application;
            break;
        case FourCC("Dcmn"):
            r.kind = ObjectRef::Kind::Document;
            r.doc = ResolveDocument(host, p, r.missing);
            if (p.form == psapi::kFormClass)
                r.classOnly = true;
            docNamed = true;
            break;
        default: {
            if (!docNamed) {
                r.doc = host.TargetDocument();
                docNamed = true;
            }
            r.kind = ObjectRef::Kind::Document;
            // Reset for each part; otherwise an inner path name that matches nothing would keep
            // the index of an outer part and look found.
            r.index = -1;
            r.ordinal = p.form == psapi::kFormEnumerated ? p.value : 0;
            const DescriptorClassID c = p.desiredClass;
            if (c == FourCC("HstS")) {
                r.kind = ObjectRef::Kind::HistoryState;
                // The state itself is not looked up. Its enumerated code is passed on in ordinal,
                // and the index stays -1 without counting as missing, because this branch leaves
                // before that check.
                if (p.form != psapi::kFormEnumerated &&
                    !(p.form == psapi::kFormProperty && p.value == FourCC("CrnH")))
                    BadForm(p);
                if (!r.doc)
                    r.missing = true;
                break;
            }
            if (c == FourCC("SnpS")) {
                r.kind = ObjectRef::Kind::Snapshot;
                // The name is passed on without being matched against existing snapshots, so
                // missing means only that there is no document.
                if (p.form == psapi::kFormName)
                    r.name = base::Utf::Utf16ToUtf8(p.name);
                else if (p.form == psapi::kFormClass)
                    r.classOnly = true;
                else
                    BadForm(p);
                if (!r.doc)
                    r.missing = true;
                break;
            }
            // Has to stand before the channel branch, since ResolveChannel rejects the property
            // form.
            if (c == FourCC("Chnl") && p.form == psapi::kFormProperty && p.value == FourCC("fsel")) {
                r.kind = ObjectRef::Kind::Selection;
                if (!r.doc)
                    r.missing = true;
                break;
            }
            // An unknown class throws even when no document is open, so a class added to the
            // branches below has to be added to this list too. For a known class the kind stays
            // Document and the reference is missing.
            if (!r.doc) {
                // Every other class lives in a document.
                if (c != FourCC("Chnl") && c != FourCC("Lyr ") && c != FourCC("BckL") &&
                    c != FourCC("Path") && c != FourCC("Gd  "))
                    throw HostError(psapi::kPSNotImplementedErr, "unknown class '" + FourCCText(c) + "'");
                r.missing = true;
                break;
            }
            if (c == FourCC("Chnl")) {
                // Set before the call because ResolveChannel may replace it with LayerMask, which
                // the reverse order would undo. The layer branch depends on the same order.
                r.kind = ObjectRef::Kind::Channel;
                r.index = ResolveChannel(*r.doc, p, r); // may name the target layer's mask
            } else if (c == FourCC("Lyr ") || (p.form == psapi::kFormProperty && p.value == FourCC("Bckg"))) {
                r.kind = ObjectRef::Kind::Layer;
                r.index = ResolveLayer(*r.doc, p, r); // may name the target layer's mask
            } else if (c == FourCC("Path")) {
                r.kind = ObjectRef::Kind::Path;
                const auto& paths = r.doc->doc->Paths();
                if (p.form == psapi::kFormIndex)
                    r.index = p.value >= 1 && p.value <= paths.size() ? int(p.value) - 1 : -1;
                else if (p.form == psapi::kFormName) {
                    const std::string name = base::Utf::Utf16ToUtf8(p.name);
                    // Runs to the end, so the last of several equal names wins. If none matches,
                    // the index keeps the -1 set above.
                    for (size_t k = 0; k < paths.size(); ++k)
                        if (paths[k].name == name)
                            r.index = int(k);
                } else if (p.form == psapi::kFormClass)
                    r.classOnly = true;
                else
                    BadForm(p);
            } else if (c == FourCC("Gd  ")) {
                // A guide named by enumeration is treated like the bare class, so Describe returns
                // nothing for it.
                r.kind = ObjectRef::Kind::Guide;
                const auto& guides = r.doc->doc->Guides();
                if (p.form == psapi::kFormIndex)
                    r.index = p.value >= 1 && p.value <= guides.size() ? int(p.value) - 1 : -1;
                else if (p.form == psapi::kFormClass || p.form == psapi::kFormEnumerated)
                    r.classOnly = true;
                else
                    BadForm(p);
            } else {
                throw HostError(psapi::kPSNotImplementedErr, "unknown class '" + FourCCText(c) + "'");
            }
            if (r.index < 0 && !r.classOnly)
                r.missing = true;
        }
        }
    }
    // Holds only for a reference of one part. A property followed by 'capp' has two parts and
    // stays a property of the application.
    if (!docNamed && r.kind == ObjectRef::Kind::Application && parts.size() == 1 && r.property != 0) {
        // A property alone names a property of the target document.
        r.kind = ObjectRef::Kind::Document;
        r.doc = host.TargetDocument();
        r.missing = r.doc == nullptr;
    }
    // A bare 'Dcmn' class has no document either, but it counts as class-only and not as missing.
    if (r.kind == ObjectRef::Kind::Document && !r.doc && !r.classOnly)
        r.missing = true;
    return r;
}

} // namespace tvrk::host
