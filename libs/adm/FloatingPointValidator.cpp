/*
 * Gives the base validator its rules for float items: which doubles are in range, how they are
 * written and how text is read.
 */
#include "libs/adm/FloatingPointValidator.h"

#include "libs/adm/ADMNumberText.h"
#include "libs/adm/ItemNumbers.h"

#include <limits>
#include <wx/string.h>

template <typename T>
FloatingPointValidator<T>::FloatingPointValidator(int32_t precision)
    : NumberValidator<T, double>(-static_cast<double>(std::numeric_limits<T>::max()),
                                 static_cast<double>(std::numeric_limits<T>::max())),
      m_precision(precision)
{
}

template <typename T>
FloatingPointValidator<T>::FloatingPointValidator(const FloatingPointValidator& other)
    : NumberValidator<T, double>(other), m_precision(other.m_precision)
{
}

template <typename T> wxObject* FloatingPointValidator<T>::Clone() const
{
    return new FloatingPointValidator(*this);
}

template <typename T> void FloatingPointValidator<T>::ClearRange()
{
    // For floating types min() is the smallest positive normal number, so the lower limit is the
    // negated max().
    this->m_min = -static_cast<double>(std::numeric_limits<T>::max());
    this->m_max = static_cast<double>(std::numeric_limits<T>::max());
    this->m_rangeSet = false;
}

template <typename T> bool FloatingPointValidator<T>::ValueInRange(double value) const
{
    // The precision also widens the range, so SetPrecision changes which values pass as well as
    // how they are written.
    return ItemNumbers::FloatValueInRange(value, this->m_min, this->m_max, this->m_rangeSet, m_precision);
}

template <typename T> wxString FloatingPointValidator<T>::FormatValue(double value) const
{
    return FormatNumberText(value, m_precision, false);
}

template <typename T> bool FloatingPointValidator<T>::ParseValue(const wxString& text, double& value) const
{
    wxString copy = text;
    // ToCDouble reads only '.' as the decimal point, whatever the locale. "1,5" becomes 1.5, while
    // "1,234.5" becomes "1.234.5" and is refused.
    copy.Replace(",", ".");
    return copy.ToCDouble(&value);
}

template class FloatingPointValidator<float>;
