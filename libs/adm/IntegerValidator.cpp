/*
 * Gives the base validator its rules for integer items: the range test, decimal text and parsing.
 */
#include "libs/adm/IntegerValidator.h"

#include "libs/adm/ItemNumbers.h"

#include <limits>
#include <wx/string.h>

template <typename T>
IntegerValidator<T>::IntegerValidator()
    : NumberValidator<T, long>(std::numeric_limits<T>::min(), std::numeric_limits<T>::max())
{
}

template <typename T>
IntegerValidator<T>::IntegerValidator(const IntegerValidator& other) : NumberValidator<T, long>(other)
{
}

template <typename T> wxObject* IntegerValidator<T>::Clone() const
{
    // The copy constructor goes through the base copy, which binds the handlers that the plain
    // constructor leaves unbound.
    return new IntegerValidator(*this);
}

template <typename T> void IntegerValidator<T>::ClearRange()
{
    this->m_min = std::numeric_limits<T>::min();
    this->m_max = std::numeric_limits<T>::max();
    // ValueInRange ignores the limits while this flag is false.
    this->m_rangeSet = false;
}

template <typename T> bool IntegerValidator<T>::ValueInRange(long value) const
{
    return ItemNumbers::IntegerValueInRange(value, this->m_min, this->m_max, this->m_rangeSet);
}

template <typename T> wxString IntegerValidator<T>::FormatValue(long value) const
{
    return wxString::Format("%ld", value);
}

template <typename T> bool IntegerValidator<T>::ParseValue(const wxString& text, long& value) const
{
    // The fixed base keeps a leading zero from meaning octal: "010" reads as 10.
    return text.ToLong(&value, 10);
}

template class IntegerValidator<int>;
