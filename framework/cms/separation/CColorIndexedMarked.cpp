/*
 * Hands a CColorIndexed list's entries to the marking base class as markers.
 */
#include "framework/cms/separation/CColorIndexedMarked.h"

#include "framework/filters/color/CColorIndexed.h"

CColorIndexedMarked::CColorIndexedMarked(CColorIndexed* list) : CListMarked(list) {}

CColorIndexedMarked::~CColorIndexedMarked() = default;

CMarker* CColorIndexedMarked::MarkerAt(int32_t index) const
{
    // Unchecked cast: the entries must be CColorIndexedItem objects.
    return static_cast<CColorIndexedItem*>(EntryAt(index));
}
