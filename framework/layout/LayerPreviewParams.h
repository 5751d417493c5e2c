#pragma once
// What a preview hands the layer swap drawer for one render call: the chain, the chain
// view (client id) to show, the view description and tile state the chain was pulled
// with, and how the layer drawer shows the pixels. Nothing here is owned; the caller
// keeps it alive between BeginRender and the last RenderNextPart.

#include "platform/psapi/ChannelSelection.h"

#include <cstdint>

class CPILayerFilterCTNR;

struct LayerPreviewParams
{
    CPILayerFilterCTNR* chain = nullptr;
    int32_t output = -1;                         // the chain view (client id) shown
    const ChannelSelection* viewData = nullptr;  // channels the layer drawer reads
    int32_t mode = -1;                           // colour mode the pixels are shown in
    const char* profileName = nullptr;           // up to 255 characters, zero-terminated
    const ChannelSelection* tileState = nullptr; // the chain's defaults for its tile walk
};
