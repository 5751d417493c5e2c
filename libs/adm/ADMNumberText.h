// Numbers as dialog text: written with the user's decimal separator, read
// with '.' or ',' as the decimal point.
#pragma once

#include "libs/adm/ADMExport.h"

#include <cstdint>
#include <wx/string.h>

// The decimal separator of the user's locale (the current C locale).
JOVADM_API wxString ADMDecimalSeparator();

// Formats without regard to the locale: precision digits after the point in
// fixed notation (precision 0 or more), or 6 significant digits (-1); then
// every '.' becomes the separator and, unless keepZeros, trailing zeros after
// the separator go, and the separator too when no digit follows it.
JOVADM_API wxString FormatNumberText(double value, int32_t precision, bool keepZeros,
                                     const wxString& separator);
JOVADM_API wxString FormatNumberText(double value, int32_t precision, bool keepZeros);
// The formatted text cut to length - 1 bytes and zero-terminated; nothing for
// a length of 0 or less.
JOVADM_API void CopyNumberText(double value, char* buffer, int32_t length, int32_t precision, bool keepZeros);
// Sets value to 0, then accepts the empty text and "-" as 0 and any complete
// locale-independent number once every ',' has become '.'. Answers whether
// the text was accepted; a refused text leaves 0.
JOVADM_API bool ParseNumberText(const char* text, float& value);
