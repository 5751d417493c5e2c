#pragma once
// Fills layout cells from the items of a separation: the record index is the
// item's position. The keys are those of ExchangeSeparationItem, with the
// separation's colour type and profile as the working ones.

#include "framework/layout/CLayoutFillData.h"

class CSeparation;

class CLayoutFillFromSeparation : public CLayoutFillData
{
public:
    explicit CLayoutFillFromSeparation(CSeparation* separation = nullptr) : m_separation(separation) {}

    // The source is a CSeparation (not owned; it must outlive the use).
    void SetSource(void* source) override;
    bool FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t index) override;

private:
    CSeparation* m_separation;
};
