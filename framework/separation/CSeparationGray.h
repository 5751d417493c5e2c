#pragma once
// The grey separation: a holder of achromatic items that sorts by lightness
// (key 0) or by the names' bytes (key 1) and adjusts the black filters of its
// items from their lightness neighbours.

#include "framework/separation/CSeparation.h"

class CSeparationGray : public CSeparation
{
public:
    explicit CSeparationGray(CMemoryController* controller);
    ~CSeparationGray() override;

    virtual int16_t SortByLightness();
    // The lightness of the last item (in list order) darker than L; 0 when none.
    virtual int32_t GetDarkerLevel(int32_t lightness) const;
    // The lightness of the first item lighter than L; 255 when none.
    virtual int32_t GetLighterLevel(int32_t lightness) const;
    // Every black filter of every item that is not automatic, whatever its name.
    void AutoAdjustBlackFilters();

protected:
    int32_t CompareItems(const CSeparationItem& a, const CSeparationItem& b) const override;
};
