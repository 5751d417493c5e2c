/*
 * Presents an item's filters as marked entries for CListMarked, offers one as drag data and
 * refuses drops.
 */
#include "framework/separation/CSeparationFilterMarked.h"

#include "framework/separation/CSeparationFilter.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/SepDragFlavors.h"

CSeparationFilterMarked::CSeparationFilterMarked(CSeparationItem* item) : CListMarked(item) {}

CSeparationFilterMarked::~CSeparationFilterMarked() = default;

CMarker* CSeparationFilterMarked::MarkerAt(int32_t index) const
{
    // The cast names the filter type first, so that the step to the CMarker base is a proper
    // conversion; a null entry stays null.
    return static_cast<CSeparationFilter*>(EntryAt(index));
}

int16_t CSeparationFilterMarked::AddDragData(int32_t index, CDataContainer& drag, int32_t,
                                             const unsigned char*, int32_t, int32_t*, unsigned char*)
{
    const auto* filter = static_cast<CSeparationFilter*>(EntryAt(index));
    // An index without an entry adds nothing and still counts as success.
    if (!filter)
        return 0;
    return AddSepFilterFlavor(drag, *filter);
}

bool CSeparationFilterMarked::CanAcceptDrop(int32_t, CDataContainer&, int32_t)
{
    return false;
}

int16_t CSeparationFilterMarked::ReceiveDrop(int32_t, CDataContainer&, int32_t, const unsigned char*)
{
    return 0;
}
