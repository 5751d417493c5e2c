#pragma once
// The Lab separation filter: ink for the pixels near a reference colour in CIE
// L*a*b*, inside an ellipsoid whose size one tolerance value sets.
//
// Record after the base record: version 0x10000, L, a, b and tolerance (4 each,
// IEEE floats), intensity (4), the levels curve's record, 1020 zero bytes; no
// mark word of its own.

#include "framework/separation/CSepFilterWithLevels.h"

class CMemoryController;
class CSeparationLABIF;

class CSepFilterLAB : public CSepFilterWithLevels
{
public:
    static constexpr uint32_t kType = FourCC("sLAB");
    static constexpr int32_t kVersion = 0x10000;

    // For a reference colour: tolerance 200 - 1.5 x L, intensity 100, levels
    // curve preset 1.
    CSepFilterLAB(CMemoryController* controller, float l, float a, float b, CSeparationItem* owner);
    // To read a record into: L 100, a 0, b 0, tolerance 200.
    CSepFilterLAB(CMemoryController* controller, CSeparationItem* owner);
    CSepFilterLAB(const CSepFilterLAB& other, CSeparationItem* owner);
    ~CSepFilterLAB() override;

    uint32_t GetFilterType() const override;
    int16_t PrepareFilter(const int32_t* sourceKind) override;
    int32_t GetStreamSize() const override;
    int16_t WriteToStream(uint8_t* buffer, int32_t* written) const override;
    int16_t ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read) override;

    // The reference colour and the tolerance (the editor's fuzziness).
    void GetReference(float& l, float& a, float& b) const;
    void SetReference(float l, float a, float b);
    float GetTolerance() const { return m_tolerance; }
    void SetTolerance(float tolerance) { m_tolerance = tolerance; }
    CSeparationLABIF* GetKernel() const;

private:
    float m_l;
    float m_a;
    float m_b;
    float m_tolerance;
};
