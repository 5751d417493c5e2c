#pragma once
// The separation-driven filter ("Sep."): the ink an earlier item of the same
// separation received becomes ink of this item, through the channel kernel
// reading the plane of that item (its index used as the plane itself), the
// item's contrast, a levels curve and the filter's intensity. Keeping the
// source index below the filter's own item's index is the separation's work.
//
// Record after the base record: version 0x10000, intensity (4), source item
// (4), the levels curve's record, marks (4), 1020 zero bytes.

#include "framework/separation/CSepFilterWithLevels.h"

class CMemoryController;
class CSeparationChannelIF;

class CSepFilterSeparation : public CSepFilterWithLevels
{
public:
    static constexpr uint32_t kType = FourCC("sSep");
    static constexpr int32_t kVersion = 0x10000;

    // Intensity 100, no source item (-1), levels curve preset 1.
    CSepFilterSeparation(CMemoryController* controller, CSeparationItem* owner);
    CSepFilterSeparation(const CSepFilterSeparation& other, CSeparationItem* owner);
    ~CSepFilterSeparation() override;

    uint32_t GetFilterType() const override;
    // The channel kernel's block with the source item as the plane and the
    // document-channel flag cleared.
    int16_t PrepareFilter(const int32_t* sourceKind) override;
    int32_t GetStreamSize() const override;
    int16_t WriteToStream(uint8_t* buffer, int32_t* written) const override;
    int16_t ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read) override;

    virtual int32_t GetSourceItem() const;
    virtual void SetSourceItem(int32_t item);

    CSeparationChannelIF* GetKernel() const;

private:
    int32_t m_sourceItem = -1;
};
