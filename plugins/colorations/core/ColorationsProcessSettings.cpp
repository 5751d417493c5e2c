#include "plugins/colorations/core/ColorationsProcessSettings.h"

#include "framework/cms/CCMMWorld.h"
#include "framework/cms/ColorRamp.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/library/VDBColors.h"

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
    m_colorEngine = engine == 1 ? 0 : engine;
    m_processingMode = 1;
    m_colorDelta = static_cast<int16_t>(ColorationsPrefs::ReadInt(K::kColorDelta));
    const int32_t gradients = ColorationsPrefs::ReadInt(K::kGradientsMode);
    if (gradients == 0 || gradients == 1)
        SetGradientModes(gradients == 1);
    m_rampExponent = ColorationsPrefs::ReadFloat(K::kColorGamma);
    m_hostManagesProfiles = ColorationsPrefs::ReadFlag(K::kUsePhotoshop);

    SetCMMEngineOption(GetConversionEngine());
    SetRampCurvePower(m_rampExponent);
    SetLibraryGradientsMode(m_libraryGradientMode ? 1 : 0);
}

void ColorationsProcessSettings::SetRampExponent(double exponent)
{
    m_rampExponent = exponent;
    SetRampCurvePower(m_rampExponent);
}
