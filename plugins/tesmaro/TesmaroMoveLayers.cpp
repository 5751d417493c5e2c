/*
 * Applies one rapport change to the document layer by layer. For each layer id it finds the slot
 * and that slot's offset, selects the layer, works out from its kind and locks what may move, and
 * calls Repixa. The main layer's slot is remembered on the way, because its offset drives a last
 * call for the alpha channels. The first failing selection or Repixa call ends the run, and layers
 * already moved are not put back here.
 */
#include "plugins/tesmaro/TesmaroMoveLayers.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSDescriptorUtilities.h"
#include "framework/host/docport/PSLayerCommands.h"
#include "framework/host/helpers/TvrkRdWrRappPixCaller.h"

namespace {

constexpr int32_t kPixelLayer = 1;
constexpr int32_t kAdjustmentLayer = 2;

// The result points into the caller's list and is valid only while that list is unchanged; a null
// list or an unknown id gives null.
const PSLayerInfo* FindLayer(const std::vector<PSLayerInfo>* layers, int32_t id)
{
    if (layers)
        for (const PSLayerInfo& layer : *layers)
            if (layer.layerID == id)
                return &layer;
    return nullptr;
}

} // namespace

// The locks only take away from the defaults. A pixel layer with just protectComposite set ends as
// composite false, mask true, rasterize false; adding protectPosition clears mask too.
LayerMoveMasks MovesOfLayer(const PSLayerInfo& layer)
{
    LayerMoveMasks m;
    // A negative kind is a group. Returning here also leaves rasterize false, so a group or
    // adjustment layer with nothing to move is not turned into pixels.
    if ((layer.kind < 0 || layer.kind == kAdjustmentLayer) && !layer.userMaskEnabled &&
        !layer.userMaskLinked) {
        m.composite = m.mask = false;
        return m;
    }
    m.rasterize = layer.kind != kPixelLayer;
    if (layer.protectPosition || layer.protectAll || layer.inLockedGroup)
        m.composite = m.mask = false;
    if (layer.protectComposite)
        m.composite = false;
    return m;
}

int32_t MoveLayers(uint32_t command, const RapportMoves& moves)
{
    if (moves.layerIds.empty() || !moves.autoRapport || !moves.slotOffsets)
        return 0;
    const PSActionControlSuite6* control = &RequireActionControlSuite();
    const PSActionDescriptorSuite5* descriptors = &RequireDescriptorSuite();
    const PSActionReferenceSuite3* references = &RequireReferenceSuite();
    int32_t mainSlot = -1;
    for (const int32_t id : moves.layerIds) {
        const int32_t slot = FindAutoRapportSlot(*moves.autoRapport, id);
        if (slot < 0)
            continue;
        // Noted before the zero-offset test and before any lock is looked at, so the alpha
        // channels can still follow a main layer that itself stays still.
        if (id == moves.mainLayerId)
            mainSlot = slot;
        const SlotOffset offset = moves.slotOffsets[slot];
        if (offset.v == 0 && offset.h == 0)
            continue;
        // A background that is the document's only layer is not selected by id; the call below
        // then works with the selection as it stands.
        if (!(id == moves.backgroundId && moves.documentLayerCount <= 1))
            if (const SPErr err =
                    PSSelectByID(control, descriptors, references, FourCC("Lyr "), uint32_t(id), false))
                return err;
        // A layer missing from the list keeps the defaults: everything moves and nothing is
        // rasterized.
        LayerMoveMasks m;
        if (const PSLayerInfo* layer = FindLayer(moves.layers, id)) {
            m = MovesOfLayer(*layer);
            // A layer that cannot be made a pixel layer stays where it is.
            if (m.rasterize && PSRasterizeTargetLayer(control, descriptors, references) != 0)
                m.composite = m.mask = false;
        }
        // Testing mask alone is enough, since composite is cleared wherever mask is.
        if (!m.mask)
            continue;
        const uint64_t composite = m.composite ? kAllChannels : 0;
        if (const int32_t err = TvrkRdWrRappPixCaller::CallRepixa(
                command, moves.repeat, TvrkRdWrRappPixCaller::PackOffset(offset.h, offset.v),
                id == moves.mainLayerId, composite, kAllChannels, composite, 0, 0, moves.progress))
            return err;
    }

    // The alpha channels and the selection follow the main layer.
    if (mainSlot < 0 || !moves.channels)
        return 0;
    // The slot offset is read again because the loop's own copy is gone; a main layer that did not
    // shift leaves the channels alone.
    const SlotOffset main = moves.slotOffsets[mainSlot];
    if (main.v == 0 && main.h == 0)
        return 0;
    bool selected = false;
    for (const PSChannelInfo& channel : *moves.channels) {
        if (!channel.isAlpha)
            continue;
        // The flag is false for the first alpha channel and true for those after it, so selected
        // also records whether one was found.
        if (const SPErr err = PSSelectByIndex(control, descriptors, references, FourCC("Chnl"),
                                              uint32_t(channel.itemIndex), selected))
            return err;
        selected = true;
    }
    if (!selected)
        return 0;
    // Always kMoveInside, whatever command the layers were moved with.
    return TvrkRdWrRappPixCaller::CallRepixa(TvrkRdWrRappPixCaller::kMoveInside, moves.repeat,
                                             TvrkRdWrRappPixCaller::PackOffset(main.h, main.v), false, 0, 0,
                                             0, kAllChannels, kAllChannels, moves.progress);
}
