#pragma once
// The median separation filter ("Mediana"): noise reduction of an item's ink
// channel, the median of the (2r + 1) x (2r + 1) window around each pixel in
// one plane of the source. Its levels curve is stored with it and not used by
// the kernel's output. A copy starts again from radius 1 (the copy keeps the
// plane and the curve).
//
// Record after the base record: version 0x10000, plane (4), radius (4), the
// levels curve's record, marks (4), 1020 zero bytes.

#include "framework/separation/CSeparationFilter.h"

class CCurveLevel;
class CMedianIF;
class CMemoryController;

class CSepFilterMedian : public CSeparationFilter
{
public:
    static constexpr uint32_t kType = FourCC("sMed");
    static constexpr int32_t kVersion = 0x10000;

    // No plane (-1), radius 1, levels curve preset 1.
    CSepFilterMedian(CMemoryController* controller, CSeparationItem* owner);
    CSepFilterMedian(const CSepFilterMedian& other, CSeparationItem* owner);
    ~CSepFilterMedian() override;

    uint32_t GetFilterType() const override;
    int16_t PrepareFilter(const int32_t* sourceKind) override;
    int32_t GetStreamSize() const override;
    int16_t WriteToStream(uint8_t* buffer, int32_t* written) const override;
    int16_t ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read) override;

    virtual int32_t GetPlane() const;
    virtual void SetPlane(int32_t plane);
    virtual int32_t GetRadius() const;
    virtual void SetRadius(int32_t radius);

    CCurveLevel* GetLevelCurve() const { return m_levels.get(); }
    CMedianIF* GetKernel() const;

private:
    int32_t m_plane = -1;
    std::unique_ptr<CCurveLevel> m_levels;
    int32_t m_radius = 1;
};
