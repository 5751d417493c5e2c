#pragma once
// The channels of the target document as fixed-size records: name, index, visibility,
// and for alpha and spot channels their options and colour. Component channels carry
// no colour in the host and get a fixed display colour from the mode and position.

#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <vector>

struct PSChannelInfo
{
    char name[256];    // marked UTF-8, zero-terminated
    int32_t itemIndex; // the index the channel commands address it by
    uint8_t visible;
    uint8_t isAlpha;        // an alpha or spot channel (it has options)
    int32_t opacity;        // alpha and spot channels only
    int32_t colorIndicates; // enumeration value, alpha and spot channels only
    int16_t colorKind;      // 0 RGB, 1 HSB, 2 CMYK, 3 Lab, 4 gray
    int16_t color[4];       // components in the kind's order, in the host's own ranges
    uint64_t reserved;
};

// Empties the list and reads channels 1 .. count of the target document (the caller
// passes the document's channel count). The first failing read ends the list with the
// channels read before it and is returned; a name of 253 UTF-8 bytes or more fails with
// 'PARM'.
SPErr PSGetChannelList(int32_t count, std::vector<PSChannelInfo>& out);
