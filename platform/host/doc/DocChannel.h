#pragma once
// A channel of a document: a component channel of the mode (red, cyan, grey...), an
// alpha channel (colour indicates masked or selected areas) or a spot channel.

#include "platform/host/doc/DocTypes.h"
#include "platform/host/doc/TiledPlane.h"

#include <cstdint>
#include <string>

namespace tvrk::host {

struct DocChannel
{
    std::string name; // UTF-8
    // Host channel type (psapi::kChannelRed ...; alpha channels kChannelProtectedAlpha,
    // spot channels kChannelSpot).
    int16_t channelType = 0;
    // 0 for a component channel; 'MskA' (masked areas) or 'SlcA' (selected areas) for
    // an alpha channel; 'Spot' for a spot channel.
    uint32_t colorIndicates = 0;
    DocColor color;
    int16_t opacity = 50; // percent
    bool visible = true;
    uint32_t identifier = 0; // the file's alpha identifier, 0 when none was given
    TiledPlane plane;

    bool IsComponent() const { return colorIndicates == 0; }
    bool IsSpot() const;
    bool IsAlpha() const { return !IsComponent() && !IsSpot(); }
    bool operator==(const DocChannel& o) const;
};

} // namespace tvrk::host
