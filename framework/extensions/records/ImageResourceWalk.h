#pragma once
// A walk over the records of an image-resource block, on the record codec of the
// plug-in interface. Records may lack their final pad byte (when the byte after a
// record is '8' the next record starts there). Every record's stated sizes are checked
// against the bytes left: a record that does not read ends the walk.

#include "platform/psapi/ImageResourceFormat.h"

#include <cstddef>
#include <cstdint>

namespace tvrk::extensions {

enum class WalkEnd {
    End,      // every record read
    Stopped,  // the visitor stopped the walk
    Malformed // a record did not read
};

// Calls visit(record) for each record in block order; a visitor that returns false
// stops the walk. When malformedAt is given it receives the offset of the first
// record that did not read (the block size otherwise).
template <class Visit>
WalkEnd WalkImageResources(const uint8_t* block, size_t size, int16_t base, Visit&& visit,
                           size_t* malformedAt = nullptr)
{
    size_t offset = 0;
    psapi::ImageResourceRecord record;
    WalkEnd end = WalkEnd::End;
    while (offset < size) {
        if (!psapi::ParseImageResourceRecord(block, size, offset, base, psapi::PadRule::MissingPadOk,
                                             record)) {
            end = WalkEnd::Malformed;
            break;
        }
        if (!visit(record)) {
            end = WalkEnd::Stopped;
            break;
        }
        offset += record.length;
    }
    if (malformedAt != nullptr) {
        *malformedAt = end == WalkEnd::Malformed ? offset : size;
    }
    return end;
}

} // namespace tvrk::extensions
