#pragma once
// The registration point of the separation filter classes: one entry per type
// tag that an item's stream may hold. AddNewFilter, AddFilterCopy and the item
// reader find a class here by its tag. A tag whose class is not part of this
// build has no makers: the item's reader skips its records by their stored
// size and AddNewFilter / AddFilterCopy answer null.

#include <cstdint>
#include <memory>

class CMemoryController;
class CSeparationFilter;
class CSeparationItem;

struct SepFilterClass
{
    uint32_t tag;
    // A new filter with its defaults (the colour filters take the item's colour).
    std::unique_ptr<CSeparationFilter> (*makeNew)(CMemoryController* controller, CSeparationItem* owner);
    // A filter about to read its record (the reading defaults).
    std::unique_ptr<CSeparationFilter> (*makeForReading)(CMemoryController* controller,
                                                         CSeparationItem* owner);
    // A copy of a filter of this class for a new owner; null when source is of
    // another class.
    std::unique_ptr<CSeparationFilter> (*makeCopy)(const CSeparationFilter& source, CSeparationItem* owner);
};

// The entry of a tag, or null for a tag outside the table.
const SepFilterClass* FindSepFilterClass(uint32_t tag);
