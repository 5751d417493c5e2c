#include "plugins/repeatfamily/RatioText.h"

#include "framework/host/helpers/RepeatInfo.h"

#include <exception>

void ParseRatioText(const char* text, int32_t* numerator, int32_t* denominator)
{
    if (!text || !numerator || !denominator)
        return;
    int32_t n = *numerator;
    int32_t d = *denominator;
    try {
        ParseFraction(text, &n, &d);
    } catch (const std::exception&) {
        // A part that does not read keeps the drop the user had: the typing goes on.
        return;
    }
    *numerator = n;
    *denominator = d;
}

std::string FormatRatioText(int32_t numerator, int32_t denominator)
{
    return std::to_string(numerator) + "/" + std::to_string(denominator);
}
