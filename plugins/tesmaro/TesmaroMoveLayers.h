#pragma once
// The per-layer moves of one rapport change: each layer with a slot and a non-zero slot
// offset is selected and handed to Repixa with masks that say what of it moves, then the
// alpha channels and the selection move by the main layer's offset in one more call.

#include "framework/filters/PSChannelInfo.h"
#include "framework/host/docport/PSLayerProperties.h"
#include "plugins/tesmaro/TesmaroSlots.h"

#include <cstdint>
#include <vector>

struct VRapport;

// Every channel of a helper's channel list (bits 0 to 56).
constexpr uint64_t kAllChannels = 0x01FFFFFFFFFFFFFFull;

// What of a layer moves: its colour channels and transparency (composite), its masks.
struct LayerMoveMasks
{
    bool composite = true;
    bool mask = true;
    bool rasterize = false; // a layer of another kind is made a pixel layer first
};
// Groups and adjustment layers without a user mask move nothing; other kinds than pixel
// layers are rasterized; position lock, lock all and a locked group keep the layer still;
// the pixel lock keeps its colour channels (its masks still move).
LayerMoveMasks MovesOfLayer(const PSLayerInfo& layer);

struct RapportMoves
{
    std::vector<int32_t> layerIds; // the document's layers, in list order
    int32_t backgroundId = -1;
    int32_t documentLayerCount = 0; // with the background
    const std::vector<PSLayerInfo>* layers = nullptr;
    const std::vector<PSChannelInfo>* channels = nullptr;
    const tvrk::framework::AutoRapport* autoRapport = nullptr;
    const SlotOffset* slotOffsets = nullptr; // 256 entries, one per slot
    int32_t mainLayerId = -1;
    VRapport* repeat = nullptr;
    void* progress = nullptr;
};

// 0, or the first failing selection's or Repixa call's status (the moves stop there).
int32_t MoveLayers(uint32_t command, const RapportMoves& moves);
