/*
 * Converts curve points between 16-bit values and percent and keeps both forms in each item, so
 * neither has to be recomputed from the other.
 */
#include "libs/geometric/NItemLUT.h"

N_IMPLEMENT_DYNCREATE(NItemLUT, NBaseObject)

namespace {

uint16_t PercentToValue(double percent)
{
    const double value = percent * 65535 / 100;
    // The negated test also sends NaN to 0, which the cast below could not convert.
    if (!(value > 0))
        return 0;
    if (value >= 65535)
        return 65535;
    return static_cast<uint16_t>(value);
}

} // namespace

NItemLUT::NItemLUT() = default;

NItemLUT::NItemLUT(uint16_t input, uint16_t output)
    : m_input(input), m_output(output), m_inputPercent(input * 100.0 / 65535),
      m_outputPercent(output * 100.0 / 65535)
{
}

NItemLUT::NItemLUT(const NItemLUT& other) : NBaseObject(other)
{
    Assign(other);
}

NItemLUT& NItemLUT::operator=(const NItemLUT& other)
{
    Assign(other);
    return *this;
}

NItemLUT::~NItemLUT() = default;

NItemLUT NItemLUT::FromPercent(double inputPercent, double outputPercent)
{
    NItemLUT item(PercentToValue(inputPercent), PercentToValue(outputPercent));
    // The constructor derived its percents from the truncated values; the given ones replace them,
    // so 50 percent (value 32767) stays 50 instead of 49.9992.
    item.m_inputPercent = inputPercent;
    item.m_outputPercent = outputPercent;
    return item;
}

void NItemLUT::Assign(const NItemLUT& other)
{
    m_input = other.m_input;
    m_output = other.m_output;
    m_inputPercent = other.m_inputPercent;
    m_outputPercent = other.m_outputPercent;
}
