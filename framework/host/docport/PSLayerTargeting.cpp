/*
 * Takes the host's layer selection apart, puts one layer forward to work on, and gives back
 * targets, locks and visibility afterwards. Questions go to the host as property reads on the
 * target document or layer; changes go out as commands addressed by layer ID, which keeps them
 * independent of what is selected at the time. Nothing is remembered here between calls: the host
 * holds the live state, and the caller holds the IDs and PSLayerInfo records. Those must therefore
 * be taken before the selection or locks are changed, since the restoring routines replay just
 * what they are handed.
 */
#include "framework/host/docport/PSLayerTargeting.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSDescriptorUtilities.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSEventBuilder.h"
#include "framework/host/docport/PSHeld.h"
#include "framework/host/docport/PSLayerCommands.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/psapi/PSCodes.h"

namespace {

// The suites the composite routines pass to the layer commands.
struct Suites
{
    // Every member needs its initialiser: the routines declare a const Suites without braces,
    // which C++ accepts only while each member has a default.
    PSControl c = &RequireActionControlSuite();
    PSDescriptors d = &RequireDescriptorSuite();
    PSReferences r = &RequireReferenceSuite();
    PSLists l = &RequireListSuite();
};

// Once err is set the host is not asked and 0 comes back, so several lookups can be chained and
// checked once at the end.
DescriptorTypeID Id(const char* text, SPErr& err)
{
    DescriptorTypeID id = 0;
    if (!err)
        err = RequireActionControlSuite().StringIDToTypeID(text, &id);
    return id;
}

SPErr TargetLayerID(int32_t& id)
{
    return PSGetPropertyByOrdinal(FourCC("Lyr "), FourCC("LyrI"), FourCC("Trgt"), &id, nullptr);
}

// The target layer's ID; found is false when no layer is targeted.
SPErr FindTargetLayerID(int32_t& id, bool& found)
{
    const PSActionDescriptorSuite5& d = RequireDescriptorSuite();
    PSHeldDescriptor layer(d);
    SPErr getResult = 0;
    SPErr err = PSGetReferencedObject(PSRefTargetProperty(FourCC("Prpr"), FourCC("LyrI"), FourCC("Lyr ")),
                                      layer.Out(), getResult);
    // found follows the descriptor, not the code: no descriptor and no error gives found = false
    // with result 0, and id keeps its old value.
    found = static_cast<bool>(layer);
    if (!err)
        err = getResult;
    if (!err && found)
        err = d.GetInteger(layer.Get(), FourCC("LyrI"), &id);
    return err;
}

// The target layer's "layerSection" value and whether it is ordinary content.
SPErr TargetSection(bool& content)
{
    SPErr err = psapi::kNoErr;
    const DescriptorTypeID section = Id("layerSection", err);
    const DescriptorTypeID contentId = Id("layerSectionContent", err);
    DescriptorEnumID value = 0;
    uint32_t type = 0;
    if (!err)
        err = PSGetPropertyByOrdinal(FourCC("Lyr "), section, FourCC("Trgt"), &value, &type);
    // The comparison runs even after a failed read, so content means something only when the
    // returned code is 0.
    content = value == contentId;
    return err;
}

SPErr SelectAloneAndShow(const Suites& s, int32_t id)
{
    // The last argument false replaces the selection; true would add the layer to it.
    SPErr err = PSSelectLayerByID(s.c, s.d, s.r, id, false);
    if (!err)
        err = PSShowLayerByID(s.c, s.d, s.r, s.l, id, true);
    return err;
}

} // namespace

SPErr PSGetTargetLayers(std::vector<int32_t>& indexes)
{
    indexes.clear();
    const PSActionDescriptorSuite5& d = RequireDescriptorSuite();
    PSHeldDescriptor document(d);
    SPErr getResult = 0;
    SPErr err = PSGetReferencedObject(PSRefTarget(FourCC("Dcmn")), document.Out(), getResult);
    if (err)
        return err;
    if (!document)
        return -1;
    SPErr idErr = psapi::kNoErr;
    const DescriptorTypeID targetLayers = Id("targetLayers", idErr);
    if (idErr)
        return idErr;
    uint8_t has = 0;
    if ((err = d.HasKey(document.Get(), targetLayers, &has)) != 0)
        return err;
    // With the key present, references holding indexes 2 and 5 give {2, 5}, and an empty list
    // gives no indexes with result 0. Without the key, the single target layer is read further
    // down.
    if (has) {
        const PSActionListSuite3& lists = RequireListSuite();
        PSHeldList list(lists);
        if ((err = d.GetList(document.Get(), targetLayers, list.Out())) != 0)
            return err;
        uint32_t count = 0;
        err = lists.GetCount(list.Get(), &count);
        for (uint32_t k = 0; k < count && !err; ++k) {
            PSHeldReference reference(RequireReferenceSuite());
            uint32_t index = 0;
            // A failure stops the loop but leaves the indexes already read in the vector, so
            // callers have to look at the code before the list.
            err = lists.GetReference(list.Get(), k, reference.Out());
            if (!err)
                err = RequireReferenceSuite().GetIndex(reference.Get(), &index);
            if (!err)
                indexes.push_back(static_cast<int32_t>(index));
        }
        return err;
    }
    PSHeldDescriptor layer(d);
    err = PSGetReferencedObject(PSRefTargetProperty(FourCC("Prpr"), FourCC("ItmI"), FourCC("Lyr ")),
                                layer.Out(), getResult);
    if (err)
        return err;
    if (!layer)
        return -1;
    int32_t index = 0;
    if ((err = d.GetInteger(layer.Get(), FourCC("ItmI"), &index)) == 0)
        indexes.push_back(index);
    return err;
}

SPErr PSHasMultipleTargetLayers(bool& multiple)
{
    std::vector<int32_t> targets;
    const SPErr err = PSGetTargetLayers(targets);
    // Set on failure too: if nothing could be read the size is 0 and multiple comes out true, so
    // test the code first.
    multiple = targets.size() != 1;
    return err;
}

SPErr PSIsTargetLayerGroup(bool& group)
{
    bool content = false;
    const SPErr err = TargetSection(content);
    group = !content;
    return err;
}

// Reports failure in two ways: the layer count is raised, the later reads are returned. group is
// written only after the target's section was read, so a returned code from that read leaves it
// untouched.
SPErr PSRetargetFromGroup(bool& group, bool select)
{
    int32_t count = 0;
    if (const SPErr err = PSGetDocumentLayerCount(&count))
        tvrk::ThrowHostStatus(err, "the host did not give the document's layer count");
    bool content = false;
    SPErr err = TargetSection(content);
    if (err)
        return err;
    group = !content;
    if (!group || !select)
        return psapi::kNoErr;
    const DescriptorTypeID section = Id("layerSection", err);
    const DescriptorTypeID contentId = Id("layerSectionContent", err);
    // The lowest index with ordinary content wins: with a group end at 1 and content at 2, layer 2
    // is selected alone and shown, even if it was hidden. If no entry qualifies, the result is 0
    // and the target stays on the group.
    for (int32_t i = 1; i <= count && !err; ++i) {
        int32_t id = 0;
        DescriptorEnumID value = 0;
        uint32_t type = 0;
        err = PSGetPropertyByIndex(uint32_t(i), FourCC("Lyr "), FourCC("LyrI"), &id, nullptr);
        if (!err)
            err = PSGetPropertyByIndex(uint32_t(i), FourCC("Lyr "), section, &value, &type);
        if (!err && value == contentId)
            return SelectAloneAndShow(Suites{}, id);
    }
    return err;
}

// Stores the current target, deselects it and asks again, until the host names no target, names
// the same one twice or names the background. With targets 12 and 15 and count 3, both are stored
// and count becomes 2; with count 2, storing 15 fills the array and the call fails. count is
// written on success only.
SPErr PSCollectTargetLayerIDs(int32_t* ids, int32_t& count)
{
    if (!ids)
        return psapi::kErrParm;
    const Suites s;
    int32_t background = 0;
    SPErr err = PSGetBackgroundLayerID(&background);
    int32_t stored = 0, previous = 0, firstContent = 0;
    bool first = true;
    while (!err) {
        int32_t id = 0;
        bool content = false, found = false;
        err = FindTargetLayerID(id, found);
        // A host may leave no layer targeted once the last one is removed: the walk
        // ends there as when the target stops changing.
        if (err || !found)
            break;
        err = TargetSection(content);
        if (err)
            break;
        // 0 stands for "none yet", so just the first ordinary layer met is kept for the selection
        // made after the walk.
        if (content && firstContent == 0)
            firstContent = id;
        // previous starts at 0 without being a real target, so the first pass must not compare
        // against it.
        if (!first && id == previous)
            break;
        first = false;
        previous = id;
        if (stored >= count)
            return psapi::kPSArrayFullErr;
        ids[stored++] = id;
        // Returning here skips the reselection below: layers peeled so far stay deselected and
        // count still holds the capacity.
        if (stored >= count)
            return psapi::kPSArrayFullErr;
        // The background is stored like the others but not deselected, and the walk ends with it.
        if (id != background)
            err = PSDeselectLayerByID(s.c, s.d, s.r, id);
        else
            break;
    }
    if (err)
        return err;
    bool group = false;
    // Leaves one ordinary layer to work on. A group marker still targeted is exchanged for the
    // document's first ordinary layer; otherwise the first ordinary layer peeled is selected alone
    // and shown. An unreadable layer count is raised from here rather than returned.
    err = PSRetargetFromGroup(group, true);
    if (!err && !group && firstContent != 0)
        err = SelectAloneAndShow(s, firstContent);
    if (!err)
        count = stored;
    return err;
}

SPErr PSReselectCurrentLayer()
{
    const Suites s;
    int32_t background = 0, target = 0;
    SPErr err = PSGetBackgroundLayerID(&background);
    // The ID is read before the deselection, because afterwards the target can no longer be asked
    // for it.
    if (!err)
        err = TargetLayerID(target);
    if (!err && background != target)
        err = PSDeselectLayerByID(s.c, s.d, s.r, target);
    if (!err)
        err = PSSelectLayerByID(s.c, s.d, s.r, target, false);
    return err;
}

SPErr PSApplyLayerSelection(const std::vector<PSLayerInfo>& layers)
{
    const Suites s;
    SPErr err = psapi::kNoErr;
    for (size_t k = 0; k < layers.size() && !err; ++k)
        err = layers[k].isBackground ? PSSelectLayerByID(s.c, s.d, s.r, layers[k].layerID, true)
                                     : PSDeselectLayerByID(s.c, s.d, s.r, layers[k].layerID);
    return err;
}

SPErr PSSelectWorkingLayer(const std::vector<PSLayerInfo>& layers)
{
    if (layers.size() < 2)
        return psapi::kNoErr;
    // Two passes, so a visible pixel layer late in the list beats a visible layer of another kind
    // before it. With none visible, nothing is selected and the result is 0.
    const PSLayerInfo* pick = nullptr;
    for (const PSLayerInfo& r : layers)
        if (r.visible && (r.kind == 1 || r.isBackground)) {
            pick = &r;
            break;
        }
    if (!pick)
        for (const PSLayerInfo& r : layers)
            if (r.visible) {
                pick = &r;
                break;
            }
    return pick ? SelectAloneAndShow(Suites{}, pick->layerID) : psapi::kNoErr;
}

SPErr PSUnlockLayers(const std::vector<PSLayerInfo>& layers)
{
    const Suites s;
    SPErr err = psapi::kNoErr;
    for (auto it = layers.rbegin(); it != layers.rend() && !err; ++it) {
        if (!(it->protectTransparency || it->protectPosition || it->protectComposite || it->protectAll))
            continue;
        // Each locked layer is selected alone before its unlock command, so the user's selection
        // is lost here; PSRestoreLayerLocks rebuilds it from the targeted marks.
        err = PSSelectLayerByID(s.c, s.d, s.r, it->layerID, false);
        if (!err)
            err = PSUnlockLayer(s.c, s.d, s.r, it->layerID);
    }
    return err ? err : PSSelectWorkingLayer(layers);
}

SPErr PSRestoreLayerLocks(const std::vector<PSLayerInfo>& layers)
{
    const Suites s;
    SPErr err = psapi::kNoErr;
    for (size_t k = 0; k < layers.size() && !err; ++k) {
        const PSLayerInfo& r = layers[k];
        err = PSSelectLayerByID(s.c, s.d, s.r, r.layerID, false);
        // Only recorded locks are sent. A flag of 0 issues no command, so a lock added since the
        // records were taken stays on.
        const std::pair<uint8_t, const char*> locks[] = {{r.protectTransparency, "protectTransparency"},
                                                         {r.protectPosition, "protectPosition"},
                                                         {r.protectComposite, "protectComposite"},
                                                         {r.protectAll, "protectAll"}};
        for (const auto& [set, name] : locks)
            if (!err && set)
                err = PSSetLayerLock(s.c, s.d, s.r, r.layerID, true, name);
    }
    // A second pass is needed because the first one replaces the selection at every record. The
    // first targeted layer is selected alone and later ones are added: with records 2 and 4
    // targeted, 2 replaces and 4 joins it.
    bool selected = false;
    for (size_t k = 0; k < layers.size() && !err; ++k) {
        const PSLayerInfo& r = layers[k];
        if (r.targeted) {
            err = PSSelectLayerByID(s.c, s.d, s.r, r.layerID, selected);
            selected = true;
        }
        if (!err)
            err = PSShowLayerByID(s.c, s.d, s.r, s.l, r.layerID, r.visible != 0);
    }
    return err;
}

// An ID absent from the records gives false. The records must come from the full reader, which
// fills noPixels.
SPErr PSIsPixelLayer(int32_t layerID, const std::vector<PSLayerInfo>& layers, bool& pixel)
{
    pixel = false;
    for (const PSLayerInfo& r : layers)
        if (r.layerID == layerID) {
            pixel = r.noPixels == 0;
            break;
        }
    return psapi::kNoErr;
}

SPErr PSGetLinkedLayerID(int32_t* id)
{
    if (!id)
        return psapi::kErrParm;
    return PSGetPropertyByOrdinal(FourCC("Lyr "), FourCC("LyrI"), FourCC("Lnkd"), id, nullptr);
}

SPErr PSDeleteAllGuides()
{
    PSEventBuilder e(&RequireActionControlSuite(), &RequireDescriptorSuite(), &RequireReferenceSuite());
    e.Reference(FourCC("null"), PSRefEnum(FourCC("Gd  "), FourCC("Ordn"), FourCC("Al  ")));
    return e.Play(FourCC("Dlt "), psapi::kDialogSilent);
}

SPErr PSRestoreLayerVisibility(int32_t layerCount, bool hasBackground, const std::vector<PSLayerInfo>& layers,
                               const std::vector<PSChannelInfo>& channels)
{
    // One layer plus a background makes 2 and is restored; one layer alone makes 1 and returns
    // early, leaving the channels alone as well.
    const int32_t total = layerCount + (hasBackground ? 1 : 0);
    if (total <= 1)
        return psapi::kNoErr;
    return PSApplyLayerVisibility(total, layers, channels);
}

SPErr PSSetLayerVisible(const PSLayerInfo& layer, bool visible)
{
    const Suites s;
    return PSShowLayerByID(s.c, s.d, s.r, s.l, layer.layerID, visible);
}

SPErr PSReselectTargetLayers(const int32_t* ids, int32_t count)
{
    // A null array is accepted with a count of 0, which leaves the selection as it is.
    if (!ids && count > 0)
        return psapi::kErrParm;
    const Suites s;
    SPErr err = psapi::kNoErr;
    for (int32_t k = 0; k < count && !err; ++k)
        err = PSSelectLayerByID(s.c, s.d, s.r, ids[k], k > 0);
    return err;
}
