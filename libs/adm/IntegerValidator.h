// IntegerValidator<int>: the validator of integer text items. Limits are
// 32-bit; a new one spans the whole int range with no range set. Values are
// written as decimal integers and read with a base-10 parse of the whole text.
#pragma once

#include "libs/adm/NumberValidator.h"

template <typename T> class IntegerValidator : public NumberValidator<T, long>
{
public:
    IntegerValidator();
    IntegerValidator(const IntegerValidator& other);

    wxObject* Clone() const override;
    void ClearRange() override;
    bool ValueInRange(long value) const override;
    wxString FormatValue(long value) const override;
    bool ParseValue(const wxString& text, long& value) const override;
};

extern template class IntegerValidator<int>;
