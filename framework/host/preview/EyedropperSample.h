#pragma once
// The record every broadcast of the eyedropper component carries: the channel values picked
// from a preview and what they mean. Listeners read it during the broadcast only.

#include "platform/psapi/ChannelSelection.h"

#include "platform/psapi/ImageModes.h"

#include <cstdint>

struct EyedropperSample
{
    static constexpr int32_t kMaxChannels = psapi::kMaxDocumentChannels;
    static constexpr int32_t kProfileNameSize = 256;

    int32_t kind = 2;
    // One byte per channel, in the order of the channel masks below; null before the first
    // sample.
    const uint8_t* values = nullptr;
    // Framework colour type of the sampled port's image mode.
    int16_t colorType = 0;
    // The masks of the port that was read; the mode and the map are not written by a sample.
    ChannelSelection selection = EmptyChannelSelection();
    // 32 shift, 64 control, 128 alt.
    int32_t modifiers = 0;
    // The profile of the sampled pixels, NUL-terminated; empty when unknown.
    char profileName[kProfileNameSize] = {};
};
