#pragma once
// Printing: the composite of a document as 8-bit sRGB rows, and the 'Prnt' event that
// writes them as a page into the host's output folder.

#include "platform/host/doc/Document.h"
#include "platform/host/events/EventContext.h"

#include <cstdint>
#include <vector>

namespace tvrk::host::events {

// The composite as the screen shows it: width x 3 bytes a row, converted from the
// mode's working space to sRGB (indexed through its palette, bitmap as grey,
// multichannel as the product of its inks in grey).
std::vector<uint8_t> SrgbComposite(const Document& doc);

bool Print(EventContext& ctx);

} // namespace tvrk::host::events
