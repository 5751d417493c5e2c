#pragma once
// The CMY separation filter ("CMY"): ink by a signed, weighted mix of a
// pixel's cyan, magenta and yellow (the inks of R, G and B), shaped by the
// item's contrast, a levels curve and the intensity.
//
// Record after the base record: version 0x10000, intensity, cyan, magenta,
// yellow (4 each), the levels curve's record, marks (4), 1020 zero bytes.

#include "framework/separation/CSepFilterWithLevels.h"

class CMemoryController;
class CSeparationCMYIF;

class CSepFilterCMY : public CSepFilterWithLevels
{
public:
    static constexpr uint32_t kType = FourCC("sCMY");
    static constexpr int32_t kVersion = 0x10000;

    // Intensity 100, every weight 0, levels curve preset 1.
    CSepFilterCMY(CMemoryController* controller, CSeparationItem* owner);
    CSepFilterCMY(const CSepFilterCMY& other, CSeparationItem* owner);
    ~CSepFilterCMY() override;

    uint32_t GetFilterType() const override;
    int16_t PrepareFilter(const int32_t* sourceKind) override;
    int32_t GetStreamSize() const override;
    int16_t WriteToStream(uint8_t* buffer, int32_t* written) const override;
    int16_t ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read) override;

    // Signed percentages.
    virtual int32_t GetCyan() const { return m_cyan; }
    virtual void SetCyan(int32_t value) { m_cyan = value; }
    virtual int32_t GetMagenta() const { return m_magenta; }
    virtual void SetMagenta(int32_t value) { m_magenta = value; }
    virtual int32_t GetYellow() const { return m_yellow; }
    virtual void SetYellow(int32_t value) { m_yellow = value; }

    CSeparationCMYIF* GetKernel() const;

private:
    int32_t m_cyan = 0;
    int32_t m_magenta = 0;
    int32_t m_yellow = 0;
};
