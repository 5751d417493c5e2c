#pragma once
// An indexed-colour list seen as marked entries: the marker of each entry is
// its CColorIndexedItem's own. No drag data, no drops.

#include "framework/separation/CListMarked.h"

class CColorIndexed;

class CColorIndexedMarked : public CListMarked
{
public:
    explicit CColorIndexedMarked(CColorIndexed* list);
    ~CColorIndexedMarked() override;

protected:
    CMarker* MarkerAt(int32_t index) const override;
};
