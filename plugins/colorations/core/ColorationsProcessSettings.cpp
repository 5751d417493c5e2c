/*
 * Keeps the process-wide settings of a coloration run and fills them from the preferences.
 * ApplyRunPreferences loads the members first, then passes the engine, ramp exponent and gradient
 * mode on to the framework and library globals. Later changes to the members do not reach those
 * globals unless the setter forwards them, as SetRampExponent does.
 */
#include "plugins/colorations/core/ColorationsProcessSettings.h"

#include "framework/cms/CCMMWorld.h"
#include "framework/cms/ColorRamp.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/library/VDBColors.h"

#include <algorithm>

ColorationsProcessSettings::ColorationsProcessSettings() = default;

ColorationsProcessSettings& ColorationsProcessSettings::Module()
{
    static ColorationsProcessSettings settings;
    return settings;
}

void ColorationsProcessSettings::Reset()
{
    *this = ColorationsProcessSettings();
}

void ColorationsProcessSettings::SetGradientModes(bool on)
{
    m_libraryGradientMode = on;
    m_itemGradientMode = on;
    m_layoutGradientMode = on;
}

void ColorationsProcessSettings::ApplyRunPreferences()
{
    namespace K = ColorationsKeys;
    const int32_t engine = ColorationsPrefs::ReadInt(K::kCMM);
    // Engine 1 is folded into 0; other stored values are kept.
    m_colorEngine = engine == 1 ? 0 : engine;
    m_processingMode = 1;
    m_colorDelta = static_cast<int16_t>(ColorationsPrefs::ReadInt(K::kColorDelta));
    const int32_t gradients = ColorationsPrefs::ReadInt(K::kGradientsMode);
    // Any other stored value leaves all three gradient modes as they were.
    if (gradients == 0 || gradients == 1)
        SetGradientModes(gradients == 1);
    m_rampExponent = ColorationsPrefs::ReadFloat(K::kColorGamma);
    m_hostManagesProfiles = ColorationsPrefs::ReadFlag(K::kUsePhotoshop);
    SetSharedLibraryPassword(ColorationsPrefs::ReadText(K::kSharedLibraryPassword, ""));

    SetCMMEngineOption(GetConversionEngine());
    SetRampCurvePower(m_rampExponent);
    SetLibraryGradientsMode(m_libraryGradientMode ? 1 : 0);
}

bool ColorationsProcessSettings::IsSharedLibraryPassword(const std::string& password)
{
    // Calling rfind with position 0 tests only the start of the text. A digest must stay under 256
    // characters.
    if (password.rfind("pbkdf2-sha256$", 0) == 0)
        return password.size() < 256;
    return password.size() == 3 &&
           std::all_of(password.begin(), password.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

void ColorationsProcessSettings::SetSharedLibraryPassword(const std::string& password)
{
    // Text in neither accepted form clears the password instead of keeping the previous one.
    m_sharedLibraryPassword = IsSharedLibraryPassword(password) ? password : std::string();
}

void ColorationsProcessSettings::SetRampExponent(double exponent)
{
    m_rampExponent = exponent;
    SetRampCurvePower(m_rampExponent);
}
