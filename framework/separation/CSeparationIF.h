#pragma once
// The common type of every separation kernel: an image filter that writes one
// ink channel of a separation item from the 8-bit analysis image. It adds no
// member; kernels own a flat parameter block that their filter fills before a
// run (SetParameters copies it whole) and only read it while tiles run, so the
// strip runners may call FilterTile on several bands at once.

#include "framework/filters/CImageFilter.h"
#include "framework/filters/ImageRecords.h"

#include <cstring>

class CSeparationIF : public CImageFilter
{
public:
    CSeparationIF() = default;
    ~CSeparationIF() override;
};

// A kernel with its parameter block: SetParameters copies a whole block,
// GetParameters hands out its address. Every block carries the owner item's
// contrast, which starts at 255, what a filter without an owner hands in.
template <class Params> class TSeparationKernel : public CSeparationIF
{
public:
    TSeparationKernel() { m_params.contrast = 255.0; }

    void SetParameters(const void* params) override
    {
        if (params)
            std::memcpy(&m_params, params, sizeof m_params);
    }
    void* GetParameters() override { return &m_params; }
    const Params& GetParams() const { return m_params; }

protected:
    Params m_params{};
};

// A kernel that reads the area it writes from the analysis planes through the
// shared plane tile operation: the source request is the same area with the
// composite and transparency planes (count 3), and FilterTile runs
// FilterTilePlanes.
template <class Params> class TSeparationPlaneKernel : public TSeparationKernel<Params>
{
public:
    int16_t GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels, int32_t& sourceMode,
                             const VRect& bounds, const ChannelSelection&, int32_t) override
    {
        return RequestSameArea(sourceBounds, sourceChannels, sourceMode, bounds, false);
    }
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override
    {
        return FilterTilePlanes(source, destination, sourceArea, destinationArea);
    }
    virtual int16_t FilterTilePlanes(const TImageRect* source, const TImageRect* destination,
                                     const VRect* sourceArea, const VRect* destinationArea) const = 0;
};
