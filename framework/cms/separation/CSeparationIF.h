#pragma once
// The common type of every separation kernel: an image filter that writes one
// ink channel of a separation item from the 8-bit analysis image. It adds no
// member; kernels own a flat parameter block that their filter fills before a
// run (SetParameters copies it whole) and only read it while tiles run, so the
// strip runners may call FilterTile on several bands at once.

#include "framework/filters/CImageFilter.h"

#include <cstring>

class CSeparationIF : public CImageFilter
{
public:
    CSeparationIF() = default;
    ~CSeparationIF() override;
};

// A kernel with its parameter block: SetParameters copies a whole block,
// GetParameters hands out its address.
template <class Params> class TSeparationKernel : public CSeparationIF
{
public:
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
