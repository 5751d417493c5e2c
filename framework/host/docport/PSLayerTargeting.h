#pragma once
// Finding the layers the user targeted, putting their locks aside, working on one layer
// and giving back targets, locks and visibility afterwards; the target moved off layer
// groups; guides and visibility routines the repeat plug-ins share. Suites come from
// the plug-in's holders. Results: 0 or the first failing code.

#include "framework/host/docport/PSLayerProperties.h"

#include <cstdint>
#include <vector>

// The target layers' item indexes (from "targetLayers", or the target layer's 'ItmI');
// -1 when the host answers no descriptor.
SPErr PSGetTargetLayers(std::vector<int32_t>& indexes);
// True when the number of target layers is not exactly 1 (none counts).
SPErr PSHasMultipleTargetLayers(bool& multiple);
// True when the target layer is a group start or end.
SPErr PSIsTargetLayerGroup(bool& group);
// As PSIsTargetLayerGroup; with select, targets the first ordinary layer. A layer count
// that cannot be read is raised as its code (uint32_t).
SPErr PSRetargetFromGroup(bool& group, bool select);
// Peels the layer selection one target at a time into ids (capacity in, count out);
// -148 when the array fills (it needs room for one more than there are targets).
SPErr PSCollectTargetLayerIDs(int32_t* ids, int32_t& count);
// Selects the target layer alone.
SPErr PSReselectCurrentLayer();
// Adds to the selection the layers whose isBackground is set and removes the others.
SPErr PSApplyLayerSelection(const std::vector<PSLayerInfo>& layers);
// With two or more records: selects alone and shows the first visible pixel layer (or
// background), else the first visible one.
SPErr PSSelectWorkingLayer(const std::vector<PSLayerInfo>& layers);
// Unlocks every locked layer (last to first), then PSSelectWorkingLayer.
SPErr PSUnlockLayers(const std::vector<PSLayerInfo>& layers);
// Sets the recorded locks again, reselects the targeted layers and restores visibility.
SPErr PSRestoreLayerLocks(const std::vector<PSLayerInfo>& layers);
// Always 0; pixel is true when the first record with the ID has noPixels clear.
SPErr PSIsPixelLayer(int32_t layerID, const std::vector<PSLayerInfo>& layers, bool& pixel);
// The ID of the layer linked to the target.
SPErr PSGetLinkedLayerID(int32_t* id);

// Deletes every guide of the target document ('Dlt ' on 'Gd  ' 'Ordn' 'Al  ').
SPErr PSDeleteAllGuides();
// Nothing for a document of one layer or fewer (the background counted); otherwise
// PSApplyLayerVisibility with that count.
SPErr PSRestoreLayerVisibility(int32_t layerCount, bool hasBackground, const std::vector<PSLayerInfo>& layers,
                               const std::vector<PSChannelInfo>& channels);
// Shows or hides the one layer.
SPErr PSSetLayerVisible(const PSLayerInfo& layer, bool visible);
// Selects again the layers PSCollectTargetLayerIDs collected: the first alone, the
// others added.
SPErr PSReselectTargetLayers(const int32_t* ids, int32_t count);
