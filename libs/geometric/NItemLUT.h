#pragma once
// One point of a lookup-table channel: input and output as 16-bit values and
// in percent. Made from 16-bit values, percent = value × 100 / 65,535; made from
// percents, value = percent × 65,535 / 100 truncated (and held in 0..65,535).
#include "libs/utilities/NBaseObject.h"

#include <cstdint>

class NItemLUT : public NBaseObject
{
    N_DECLARE_CLASSINFO(NItemLUT)
public:
    NItemLUT();
    NItemLUT(uint16_t input, uint16_t output);
    NItemLUT(const NItemLUT& other);
    NItemLUT& operator=(const NItemLUT& other);
    ~NItemLUT() override;
    static NItemLUT FromPercent(double inputPercent, double outputPercent);

    virtual void Assign(const NItemLUT& other);
    virtual uint16_t GetInput() const { return m_input; }
    virtual uint16_t GetOutput() const { return m_output; }
    virtual double GetInputPercent() const { return m_inputPercent; }
    virtual double GetOutputPercent() const { return m_outputPercent; }
    // Orders by the 16-bit input.
    static bool IsInputLess(const NItemLUT& a, const NItemLUT& b) { return a.m_input < b.m_input; }

private:
    uint16_t m_input = 0;
    uint16_t m_output = 0;
    double m_inputPercent = 0;
    double m_outputPercent = 0;
};
