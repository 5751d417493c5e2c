/*
 * Finds each entry's marker by casting the stored pointer to CColorIndexedItem first, so that the
 * conversion to CMarker lands on the right base.
 */
#include "framework/separation/CColorIndexedMarked.h"

#include "framework/colorfilters/CColorIndexed.h"

CColorIndexedMarked::CColorIndexedMarked(CColorIndexed* list) : CListMarked(list) {}

CColorIndexedMarked::~CColorIndexedMarked() = default;

CMarker* CColorIndexedMarked::MarkerAt(int32_t index) const
{
    return static_cast<CColorIndexedItem*>(EntryAt(index));
}
