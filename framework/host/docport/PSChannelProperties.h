#pragma once
// The channels of the target document as fixed-size records: name, index, visibility,
// and for alpha and spot channels their options and colour. Component channels carry
// no colour in the host and get a fixed display colour from the mode and position.

#include "framework/filters/PSChannelInfo.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <vector>

// Empties the list and reads channels 1 .. count of the target document (the caller
// passes the document's channel count). The first failing read ends the list with the
// channels read before it and is returned; a name of 253 UTF-8 bytes or more fails with
// 'PARM'.
SPErr PSGetChannelList(int32_t count, std::vector<PSChannelInfo>& out);
