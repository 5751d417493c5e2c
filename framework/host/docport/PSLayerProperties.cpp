/*
 * Reads the target document's layers into PSLayerInfo entries, and applies stored visibility and
 * selection back to layers and channels. Both readers put the background in first, then look up
 * the string IDs in LayerIds, then walk the layers from index 1, stopping at the first failure.
 * PSGetLayerList keeps only content layers and lowers the caller's count to match;
 * PSGetLayerListEx keeps the group markers as well, since its last pass needs them to work out
 * locked groups. The two apply functions differ only in when Apply runs its layer phase.
 */
#include "framework/host/docport/PSLayerProperties.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSChannelCommands.h"
#include "framework/host/docport/PSDescriptorUtilities.h"
#include "framework/host/docport/PSEventBuilder.h"
#include "framework/host/docport/PSHeld.h"
#include "framework/host/docport/PSLayerCommands.h"
#include "framework/host/docport/PSLayerTargeting.h"
#include "framework/host/docport/PSUnicodeText.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>

namespace {

// The identifiers a reader looks up once per call.
struct LayerIds
{
    DescriptorTypeID section = 0, start = 0, content = 0, end = 0, sectionType = 0, locking = 0;
    DescriptorTypeID locks[4] = {};
    DescriptorTypeID kind = 0, masks[3] = {}, smartObject = 0;

    // Fills the ten base identifiers, and the five more when full is set. It stops at the first
    // failure and leaves those not yet reached at 0, so the IDs are fit for use only after a 0
    // result.
    SPErr LookUp(bool full)
    {
        const PSActionControlSuite6& control = RequireActionControlSuite();
        struct Entry
        {
            const char* text;
            DescriptorTypeID* id;
        };
        const Entry base[] = {{"layerSection", &section},         {"layerSectionStart", &start},
                              {"layerSectionContent", &content},  {"layerSectionEnd", &end},
                              {"layerSectionType", &sectionType}, {"layerLocking", &locking},
                              {"protectTransparency", &locks[0]}, {"protectPosition", &locks[1]},
                              {"protectComposite", &locks[2]},    {"protectAll", &locks[3]}};
        const Entry more[] = {{"layerKind", &kind},
                              {"hasUserMask", &masks[0]},
                              {"hasVectorMask", &masks[1]},
                              {"hasFilterMask", &masks[2]},
                              {"smartObject", &smartObject}};
        for (const Entry& e : base)
            if (const SPErr err = control.StringIDToTypeID(e.text, e.id))
                return err;
        if (full)
            for (const Entry& e : more)
                if (const SPErr err = control.StringIDToTypeID(e.text, e.id))
                    return err;
        return psapi::kNoErr;
    }
};

// k counts in the order of LayerIds::locks, 0 to 3, so that ReadLocks can pair each identifier
// with its flag; a change of order in one place must be made in the other.
uint8_t* LockFlag(PSLayerInfo& r, int k)
{
    uint8_t* flags[] = {&r.protectTransparency, &r.protectPosition, &r.protectComposite, &r.protectAll};
    return flags[k];
}

// The background layer's entry, when the target document has one.
SPErr AddBackground(std::vector<PSLayerInfo>& out, bool full, int32_t targetID)
{
    const PSActionDescriptorSuite5& d = RequireDescriptorSuite();
    PSHeldDescriptor background(d);
    SPErr getResult = 0;
    SPErr err = PSGetReferencedObject(PSRefTargetProperty(FourCC("BckL"), FourCC("Bckg"), FourCC("Dcmn")),
                                      background.Out(), getResult);
    // An empty holder with err 0 means there is no background: the function returns 0 and adds
    // nothing. getResult is not looked at.
    if (err || !background)
        return err;
    uint8_t has = 0;
    if ((err = d.HasKey(background.Get(), FourCC("Nm  "), &has)) != 0 || !has)
        return err;
    PSLayerInfo r{};
    PSHeldZString name(RequireZStringSuite());
    if ((err = d.GetZString(background.Get(), FourCC("Nm  "), name.Out())) != 0)
        return err;
    if (!PSZStringToCString(name.Get(), r.name, sizeof r.name))
        return psapi::kErrPARM;
    err = d.GetInteger(background.Get(), FourCC("ItmI"), &r.itemIndex);
    r.isBackground = 1;
    if (!err)
        err = d.GetBoolean(background.Get(), FourCC("Vsbl"), &r.visible);
    if (!err)
        err = d.GetInteger(background.Get(), FourCC("LyrI"), &r.layerID);
    if (err)
        return err;
    // The full list gets its targeted flags in a later pass over all entries, so targetID plays no
    // part there; the short list compares IDs at once.
    if (full)
        r.kind = 1;
    else
        r.targeted = r.layerID == targetID;
    out.push_back(r);
    return psapi::kNoErr;
}

SPErr ByIndex(int32_t i, DescriptorKeyID key, void* out, uint32_t* extra = nullptr)
{
    return PSGetPropertyByIndex(static_cast<uint32_t>(i), FourCC("Lyr "), key, out, extra);
}

// The layer's whole descriptor and its locking object, with the four locks read.
SPErr ReadLocks(int32_t i, const LayerIds& ids, PSHeldDescriptor& layer, PSHeldDescriptor& locking,
                PSLayerInfo& r)
{
    SPErr err = ByIndex(i, 0, layer.Out());
    DescriptorClassID cls = 0;
    // A call that succeeds but leaves the holder empty is turned into a range error, so that
    // GetObject is not called on a null descriptor.
    if (!err && !layer)
        err = psapi::kPSIndexRangeErr;
    if (!err)
        err = RequireDescriptorSuite().GetObject(layer.Get(), ids.locking, &cls, locking.Out());
    for (int k = 0; k < 4 && !err; ++k)
        err = PSGetDescriptorItem(locking.Get(), ids.locks[k], LockFlag(r, k), nullptr);
    return err;
}

SPErr Apply(int32_t layerCount, bool layerPhase, const std::vector<PSLayerInfo>& layers,
            const std::vector<PSChannelInfo>& channels)
{
    // All four suites are fetched before the first change, so a missing one raises while layers
    // and channels are still untouched.
    PSControl c = &RequireActionControlSuite();
    PSDescriptors d = &RequireDescriptorSuite();
    PSReferences r = &RequireReferenceSuite();
    PSLists l = &RequireListSuite();
    SPErr err = psapi::kNoErr;
    bool selected = false;
    if (layerPhase && !layers.empty())
        for (size_t k = 0; k < layers.size() && !err; ++k) {
            err = PSShowLayerByID(c, d, r, l, layers[k].layerID, layers[k].visible != 0);
            if (!err && layers[k].targeted) {
                err = PSSelectByID(c, d, r, FourCC("Lyr "), uint32_t(layers[k].layerID), false);
                selected = true;
            }
        }
    if (err)
        return err;
    int channelSelections = 0;
    for (size_t k = 0; k < channels.size() && !err; ++k) {
        const PSChannelInfo& ch = channels[k];
        const auto index = static_cast<uint32_t>(ch.itemIndex);
        err = PSShowChannelByIndex(c, d, r, l, index, ch.visible != 0);
        // A visible non-alpha channel is selected in any case. An alpha channel is selected only
        // while nothing else is, or when layerCount is 0: after a targeted layer was selected, a
        // visible alpha channel is shown but not selected; with layerCount 0, two visible alpha
        // channels are both selected, the second call passing true because channelSelections is
        // then 1.
        if (!err && ch.visible && (!ch.isAlpha || !selected || layerCount == 0)) {
            err = PSSelectByIndex(c, d, r, FourCC("Chnl"), index, channelSelections > 0);
            ++channelSelections;
            selected = true;
        }
    }
    return err;
}

} // namespace

SPErr PSGetLayerList(int32_t& count, std::vector<PSLayerInfo>& out)
{
    out.clear();
    int32_t targetID = 0;
    SPErr err = PSGetPropertyByOrdinal(FourCC("Lyr "), FourCC("LyrI"), FourCC("Trgt"), &targetID, nullptr);
    if (!err)
        err = AddBackground(out, false, targetID);
    LayerIds ids;
    if (!err)
        err = ids.LookUp(false);
    // count goes down inside the loop, so the number of indexes to visit is fixed first. With
    // count 5, two of them group markers, and a background, count ends as 3 while out holds 4
    // entries.
    const int32_t layers = count;
    for (int32_t i = 1; i <= layers && !err; ++i) {
        PSLayerInfo r{};
        PSHeldDescriptor layer(RequireDescriptorSuite()), locking(RequireDescriptorSuite());
        err = ReadLocks(i, ids, layer, locking, r);
        uint32_t size = sizeof r.name;
        if (!err)
            err = ByIndex(i, FourCC("Nm  "), r.name, &size);
        DescriptorEnumID section = 0;
        uint32_t type = 0;
        if (!err)
            err = ByIndex(i, ids.section, &section, &type);
        if (err)
            break;
        if (section != ids.content) {
            --count;
            continue;
        }
        err = ByIndex(i, FourCC("ItmI"), &r.itemIndex);
        if (!err)
            err = ByIndex(i, FourCC("Vsbl"), &r.visible);
        if (!err)
            err = ByIndex(i, FourCC("LyrI"), &r.layerID);
        if (!err) {
            r.targeted = r.layerID == targetID;
            out.push_back(r);
        }
    }
    return err;
}

SPErr PSGetLayerListEx(const int32_t& count, std::vector<PSLayerInfo>& out)
{
    out.clear();
    std::vector<int32_t> targets;
    SPErr err = PSGetTargetLayers(targets);
    if (!err)
        err = AddBackground(out, true, 0);
    LayerIds ids;
    if (!err)
        err = ids.LookUp(true);
    for (int32_t i = 1; i <= count && !err; ++i) {
        PSLayerInfo r{};
        PSHeldDescriptor layer(RequireDescriptorSuite()), locking(RequireDescriptorSuite());
        err = ReadLocks(i, ids, layer, locking, r);
        uint8_t* masks[] = {&r.hasUserMask, &r.hasVectorMask, &r.hasFilterMask};
        for (int k = 0; k < 3 && !err; ++k)
            err = PSGetDescriptorItem(locking.Get(), ids.masks[k], masks[k], nullptr);
        uint32_t size = sizeof r.name, type = 0;
        int32_t kind = 0;
        if (!err)
            err = ByIndex(i, FourCC("Nm  "), r.name, &size);
        if (!err)
            err = ByIndex(i, FourCC("ItmI"), &r.itemIndex);
        if (!err)
            err = ByIndex(i, FourCC("Vsbl"), &r.visible);
        if (!err)
            err = ByIndex(i, FourCC("LyrI"), &r.layerID);
        if (!err)
            err = ByIndex(i, FourCC("UsrM"), &r.userMaskEnabled);
        if (!err)
            err = ByIndex(i, FourCC("Usrs"), &r.userMaskLinked);
        if (!err)
            err = ByIndex(i, ids.section, &r.section, &type);
        if (!err)
            err = ByIndex(i, ids.kind, &kind);
        if (err)
            break;
        const auto section = static_cast<DescriptorEnumID>(r.section);
        // Group markers get negative kinds, -1 for the start and -4 for the end, while content
        // keeps the kind that was read. noPixels is set for a start without an enabled user mask,
        // for content of a kind other than 1, and for an end marker.
        if (section == ids.start) {
            r.kind = -1;
            r.noPixels = r.userMaskEnabled == 0;
        } else if (section == ids.content) {
            r.kind = kind;
            r.noPixels = kind != 1;
        } else if (section == ids.end) {
            r.kind = -4;
            r.noPixels = 1;
        }
        out.push_back(r);
    }
    // On failure out keeps the entries read so far, but their inLockedGroup and targeted fields
    // are still 0.
    if (err)
        return err;
    // From the top down a group's start comes before its content and its end marker: a
    // fully locked group marks itself, its content and the groups inside it.
    int depth = 0;
    // Depths in an example: locked start 1, inner unlocked start 2, its content 2, its end 1,
    // outer end 0, so the outer end marker itself is not marked. An unlocked group met at depth 0
    // adds nothing, and its end takes nothing away because depth is already 0.
    for (auto it = out.rbegin(); it != out.rend(); ++it) {
        const auto section = static_cast<DescriptorEnumID>(it->section);
        if (section == ids.start && (it->protectAll || depth > 0))
            ++depth;
        if (section == ids.end && depth > 0)
            --depth;
        it->inLockedGroup = depth > 0;
        // Target numbers are one below the item index: target 2 marks the entry whose itemIndex is
        // 3. The background entry gets its flag here too.
        it->targeted = std::find_if(targets.begin(), targets.end(),
                                    [&](int32_t t) { return t + 1 == it->itemIndex; }) != targets.end();
    }
    return psapi::kNoErr;
}

SPErr PSApplyLayerVisibility(int32_t layerCount, const std::vector<PSLayerInfo>& layers,
                             const std::vector<PSChannelInfo>& channels)
{
    return Apply(layerCount, layerCount > 1, layers, channels);
}

SPErr PSApplyLayerVisibilityEx(int32_t layerCount, bool includeSingleLayer,
                               const std::vector<PSLayerInfo>& layers,
                               const std::vector<PSChannelInfo>& channels)
{
    // A single layer goes through the layer phase only when asked for; with layerCount 0 the phase
    // is skipped whatever includeSingleLayer says.
    return Apply(layerCount, layerCount > 1 || (layerCount == 1 && includeSingleLayer), layers, channels);
}
