/*
 * Turns a sheet's size, scale and colour mode into display text through stateless functions;
 * lengths and scales that are infinite or NaN are written as 0.
 */
#include "plugins/colorations/dialogs/MulticolorationSheetTexts.h"

#include <cmath>
#include <cstdio>

namespace {

std::string TwoDecimals(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

double ToThousandths(double value)
{
    // The early rounding can show in the text: 0.3746 becomes 0.375 and prints as 0.38, where
    // formatting it directly would give 0.37.
    return std::isfinite(value) ? std::round(value * 1000) / 1000 : 0;
}

} // namespace

std::string SheetAreaText(double widthMm, double heightMm)
{
    return TwoDecimals(ToThousandths(widthMm)) + " x " + TwoDecimals(ToThousandths(heightMm)) + " mm";
}

std::string SheetScaleText(double scale)
{
    // The nudge follows the sign, so trunc gives -29 for -0.29 just as it gives 29 for 0.29.
    const double percent = std::isfinite(scale) ? std::trunc(scale * 100 + (scale >= 0 ? 1e-9 : -1e-9)) : 0;
    // Within the range any shown scale has; a damaged one shows 0.
    return std::to_string(std::fabs(percent) < 1e9 ? static_cast<long long>(percent) : 0) + "%";
}

int32_t SheetDefaultProfileSpace(int32_t mode)
{
    switch (mode) {
    case kSheetModeRGB:
    case kSheetModeMultichannel:
        return 0;
    case kSheetModeCMYK:
        return 2;
    case kSheetModeLab:
        return 3;
    default:
        return -1;
    }
}

std::string SheetProfileText(int32_t mode, const std::string& modeName, const std::string& profileName,
                             const std::string& defaultProfileName)
{
    if (mode == -1)
        return {};
    // Modes outside the four named ones leave here, so defaultProfileName goes unused.
    if (SheetDefaultProfileSpace(mode) < 0)
        return profileName.empty() ? modeName : modeName + " - " + profileName;
    if (!profileName.empty())
        return modeName + " - " + profileName;
    return modeName + " - Perfil de trabajo (" + defaultProfileName + ")";
}
