// FloatingPointValidator<float>: the validator of float text items. Limits
// are doubles; a new one spans the finite float range with no range set.
// Values are written with the item's precision (-1: six significant digits)
// and the user's decimal separator, trailing zeros removed; ',' and '.' are
// both read as the decimal point. A value closer to a limit than the
// precision's last digit (0.001 without precision) counts as in range.
#pragma once

#include "libs/adm/NumberValidator.h"

#include <cstdint>

template <typename T> class FloatingPointValidator : public NumberValidator<T, double>
{
public:
    explicit FloatingPointValidator(int32_t precision = -1);
    FloatingPointValidator(const FloatingPointValidator& other);

    wxObject* Clone() const override;
    void ClearRange() override;
    bool ValueInRange(double value) const override;
    wxString FormatValue(double value) const override;
    bool ParseValue(const wxString& text, double& value) const override;

    int32_t GetPrecision() const { return m_precision; }
    void SetPrecision(int32_t precision) { m_precision = precision; }

private:
    int32_t m_precision = -1;
};

extern template class FloatingPointValidator<float>;
