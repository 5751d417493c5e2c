#pragma once
// The filter list of a separation item seen as marked entries. A filter's
// drag data is one 'pFIL' "FilterData" flavour carrying its address, with its
// serial beside it; the list takes no drops.

#include "framework/separation/CListMarked.h"

class CSeparationItem;

class CSeparationFilterMarked : public CListMarked
{
public:
    explicit CSeparationFilterMarked(CSeparationItem* item);
    ~CSeparationFilterMarked() override;

    int16_t AddDragData(int32_t index, CDataContainer& drag, int32_t modifiers = 0,
                        const unsigned char* name = nullptr, int32_t reserved = 0,
                        int32_t* gradientPart = nullptr, unsigned char* gradientLabel = nullptr) override;
    bool CanAcceptDrop(int32_t index, CDataContainer& drag, int32_t flags) override;
    int16_t ReceiveDrop(int32_t index, CDataContainer& drag, int32_t flags,
                        const unsigned char* name = nullptr) override;

protected:
    CMarker* MarkerAt(int32_t index) const override;
};
