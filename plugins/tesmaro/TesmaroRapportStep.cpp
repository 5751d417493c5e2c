/*
 * Moves the layers of one rapport change and puts the document's view back. RunRapportStep picks
 * one of two ways to fill the step's slotOffsets, a common change for all layers or the moves
 * recorded per layer, and both end in Move, which calls MoveLayers. The offsets and slots stay in
 * the caller's step and record afterwards, where the plug-in reads them to correct the origin and
 * to write the record. Visibility and selection are restored only after a move that succeeded.
 */
#include "plugins/tesmaro/TesmaroRapportStep.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSChannelCommands.h"
#include "framework/host/docport/PSDescriptorUtilities.h"
#include "framework/host/docport/PSLayerCommands.h"
#include "framework/host/helpers/TvrkRdWrRappPixCaller.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/base/ScopeGuard.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/repeatfamily/HistoryRun.h"

#include <cstring>

using tvrk::framework::AutoRapport;

namespace {

constexpr int32_t kFailed = int32_t(FourCC("fbar"));
constexpr const char* kStepName = "Cv Tesmaro";

int32_t Move(uint32_t command, RapportStep& step)
{
    // Both pointers are set right before the call: slotOffsets lies inside the step itself, so an
    // address taken earlier would be wrong if the step had been copied since.
    step.moves.autoRapport = step.autoRapport;
    step.moves.slotOffsets = step.slotOffsets.data();
    return MoveLayers(command, step.moves);
}

// The visibility and selection the run read, given back: layers shown or hidden and the
// target layers selected again (the first replacing the selection, the others
// added to it), then the channels; alpha channels are selected only when no layer was.
int32_t RestoreVisibilityAndSelection(const RapportStep& step)
{
    const PSActionControlSuite6* control = &RequireActionControlSuite();
    const PSActionDescriptorSuite5* descriptors = &RequireDescriptorSuite();
    const PSActionReferenceSuite3* references = &RequireReferenceSuite();
    const PSActionListSuite3* lists = &RequireListSuite();
    bool layerSelected = false;
    const int32_t layerCount = step.moves.documentLayerCount;
    if (step.moves.layers && layerCount > 1)
        for (const PSLayerInfo& layer : *step.moves.layers) {
            // By id: names repeat within a document, and the list's names carry the
            // host's text mark.
            if (const SPErr err = PSShowLayerByID(control, descriptors, references, lists, layer.layerID,
                                                  layer.visible != 0))
                return err;
            if (!layer.targeted)
                continue;
            if (const SPErr err =
                    PSSelectLayerByID(control, descriptors, references, layer.layerID, layerSelected))
                return err;
            layerSelected = true;
        }
    bool channelSelected = false;
    if (step.moves.channels)
        for (const PSChannelInfo& channel : *step.moves.channels) {
            const uint32_t index = uint32_t(channel.itemIndex);
            if (const SPErr err = PSShowChannelByIndex(control, descriptors, references, lists, index,
                                                       channel.visible != 0))
                return err;
            // Visibility is already restored at this point; this only decides on selection. With a
            // target layer selected, three visible colour channels and a visible alpha channel,
            // the first colour channel is selected with false, the next two with true, and the
            // alpha channel is left out.
            if (!channel.visible || (channel.isAlpha && layerSelected && layerCount > 0))
                continue;
            if (const SPErr err =
                    PSSelectByIndex(control, descriptors, references, FourCC("Chnl"), index, channelSelected))
                return err;
            channelSelected = true;
        }
    return 0;
}

} // namespace

int32_t ApplyOffsetChange(RapportStep& step)
{
    if (!step.autoRapport)
        return kFailed;
    int32_t result = 0;
    for (const int32_t id : step.moves.layerIds) {
        int32_t slot = FindAutoRapportSlot(*step.autoRapport, id);
        if (slot < 0) {
            // The marker for a free slot is looked up like a layer id, which finds a slot no layer
            // owns.
            slot = FindAutoRapportSlot(*step.autoRapport, AutoRapport::kFreeSlot);
            if (slot < 0) {
                // The failure is only remembered, so the remaining layers still get their slots
                // and are moved.
                result = kFailed;
                continue;
            }
            // The values are cleared before the slot changes hands, so the new layer does not
            // inherit moves recorded for another one.
            std::memset(step.autoRapport->values[slot], 0, sizeof step.autoRapport->values[slot]);
            step.autoRapport->layerIds[slot] = id;
        }
        // The last entry, one past the slots, holds the common change, which the plug-in computes
        // as old origin minus new origin. An origin going from 10 to 40 gives -30, and each listed
        // layer's slot receives that -30.
        step.slotOffsets[size_t(slot)] = step.slotOffsets[AutoRapport::kSlots];
    }
    const int32_t moved = Move(TvrkRdWrRappPixCaller::kMoveInside, step);
    // A failure of the move itself outranks a missing slot.
    return moved != 0 ? moved : result;
}

int32_t ApplyRecordedMoves(RapportStep& step)
{
    if (!step.autoRapport)
        return kFailed;
    for (const int32_t id : step.moves.layerIds) {
        const int32_t slot = FindAutoRapportSlot(*step.autoRapport, id);
        // A layer without a slot has no entry to fill and is passed over. ApplyAutomaticMoves
        // later subtracts the main layer's entry from the repeat's origin, so these values must
        // still be in the step after the move.
        if (slot >= 0)
            step.slotOffsets[size_t(slot)] =
                SlotOffsetFromMoves(step.autoRapport->values[slot], step.width, step.height, step.resolution);
    }
    return Move(TvrkRdWrRappPixCaller::kMoveOutside, step);
}

int32_t RunRapportStep(uint32_t mode, RapportStep& step)
{
    if (mode != TvrkRdWrRappPixCaller::kMoveInside && mode != TvrkRdWrRappPixCaller::kMoveOutside)
        return 0;
    try {
        int32_t result = 0;
        {
            // The host stops watching the document while the layers move, and starts
            // again on every way out.
            if (const SPErr err = SetHostProperty(FourCC("8BIM"), FourCC("wtch"), 0, 1))
                return err;
            // The guard belongs to the inner block, so the host is watching again before
            // visibility and selection are restored below. It is made only after the suspension
            // succeeded.
            const tvrk::base::ScopeGuard watch([] { SetHostProperty(FourCC("8BIM"), FourCC("wtch"), 0, 0); });
            HostZString name;
            if (const SPErr err =
                    RequireZStringSuite().MakeFromCString(kStepName, std::strlen(kStepName), name.Out()))
                return err;
            result = RunCommandInHistoryNamed(name.Get(), [&] {
                return mode == TvrkRdWrRappPixCaller::kMoveInside ? ApplyOffsetChange(step)
                                                                  : ApplyRecordedMoves(step);
            });
        }
        // After a failure the restoring is skipped and the move's own code is returned, not one
        // from a later call.
        if (result != 0)
            return result;
        return RestoreVisibilityAndSelection(step);
    } catch (...) {
        // Exceptions from the suites or the move become a status here, so callers have only a code
        // to check.
        return tvrk::StatusOfCurrentFailure("RunRapportStep", kFailed, psapi::kPSUserCanceledErr);
    }
}
