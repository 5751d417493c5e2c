/*
 * Converts between numbers and dialog text. Writing goes through the four-argument
 * FormatNumberText, which formats with '.' and then swaps in the separator; CopyNumberText puts
 * that result into a caller's byte buffer. ParseNumberText goes the other way and does not ask for
 * the locale's separator.
 */
#include "libs/adm/ADMNumberText.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <string>

wxString ADMDecimalSeparator()
{
    const std::lconv* conventions = std::localeconv();
    if (!conventions || !conventions->decimal_point || !*conventions->decimal_point)
        return wxS(".");
    return wxString::FromUTF8(conventions->decimal_point);
}

wxString FormatNumberText(double value, int32_t precision, bool keepZeros, const wxString& separator)
{
    wxString text = wxString::FromCDouble(value, precision >= 0 ? precision : -1);
    // Text without a point leaves here, so the zeros of a whole number such as "100" are never
    // trimmed.
    if (text.find('.') == wxString::npos)
        return text;
    text.Replace(wxS("."), separator);
    // A number in exponent form keeps its digits: its trailing zeros belong
    // to the exponent.
    const bool exponent = text.find_first_of(wxS("eE")) != wxString::npos;
    if (!keepZeros && !exponent) {
        const size_t at = text.rfind(separator);
        if (at != wxString::npos) {
            size_t end = text.length();
            // With separator ",", "2,50" becomes "2,5"; "2,00" loses both zeros, end meets the
            // separator and "2" remains.
            while (end > at + separator.length() && text[end - 1] == '0')
                --end;
            if (end == at + separator.length())
                end = at;
            text.Truncate(end);
        }
    }
    return text;
}

wxString FormatNumberText(double value, int32_t precision, bool keepZeros)
{
    return FormatNumberText(value, precision, keepZeros, ADMDecimalSeparator());
}

void CopyNumberText(double value, char* buffer, int32_t length, int32_t precision, bool keepZeros)
{
    if (!buffer || length <= 0)
        return;
    const std::string text = FormatNumberText(value, precision, keepZeros).utf8_string();
    // The count is in UTF-8 bytes, with one kept for the zero: length 4 turns "12.75" into "12.".
    const size_t n = std::min(text.length(), static_cast<size_t>(length - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

bool ParseNumberText(const char* text, float& value)
{
    value = 0.0f;
    wxString source = text ? wxString::FromUTF8(text) : wxString();
    // A comma is never a thousands mark: "1,5" reads as 1.5, while "1,234.5" becomes "1.234.5" and
    // is refused.
    source.Replace(wxS(","), wxS("."));
    if (source.empty() || source == wxS("-"))
        return true;
    double parsed = 0.0;
    if (!source.ToCDouble(&parsed))
        return false;
    value = static_cast<float>(parsed);
    return true;
}
