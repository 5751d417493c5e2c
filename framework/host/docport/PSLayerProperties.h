#pragma once
// The layers of the target document as fixed-size records, and the restoring of the
// visibility and selection those records remember.

#include "framework/host/docport/PSChannelProperties.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <vector>

struct PSLayerInfo
{
    char name[256]; // marked UTF-8, zero-terminated
    uint8_t isBackground;
    int32_t itemIndex; // the entry's index in the host's layer list
    uint8_t visible;
    int32_t layerID;
    int32_t kind;    // full reader: 1 background; the layer kind; -1 group start; -4 group end
    int32_t section; // full reader: the identifier of the "layerSection" value
    uint8_t targeted;
    uint8_t noPixels; // full reader
    uint8_t userMaskEnabled;
    uint8_t userMaskLinked;
    uint8_t hasUserMask;
    uint8_t hasVectorMask;
    uint8_t hasFilterMask;
    uint8_t protectTransparency;
    uint8_t protectPosition;
    uint8_t protectComposite;
    uint8_t protectAll;
    uint8_t inLockedGroup; // full reader: inside a fully locked group (or its start)
    uint64_t reserved;
};

// The background (first) and the ordinary layers 1 .. count, with their locks and
// whether each is the target layer. count comes in as the document's layer count and
// goes out reduced by the group start and end entries passed over.
SPErr PSGetLayerList(int32_t& count, std::vector<PSLayerInfo>& out);
// Every entry of the host's flat layer list 1 .. count, group markers included, with
// kinds, mask state, locks, the mark of entries inside a fully locked group and the
// target marks of the host's target layers.
SPErr PSGetLayerListEx(const int32_t& count, std::vector<PSLayerInfo>& out);
// Shows or hides every listed layer as recorded (only when layerCount > 1) and selects
// the targeted ones (each selection replacing the last), then the same for the channels:
// visible channels are selected, alpha and spot ones only when no layer or channel was
// selected before or layerCount is 0.
SPErr PSApplyLayerVisibility(int32_t layerCount, const std::vector<PSLayerInfo>& layers,
                             const std::vector<PSChannelInfo>& channels);
// The same; with includeSingleLayer a single layer is restored too.
SPErr PSApplyLayerVisibilityEx(int32_t layerCount, bool includeSingleLayer,
                               const std::vector<PSLayerInfo>& layers,
                               const std::vector<PSChannelInfo>& channels);
