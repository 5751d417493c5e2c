#pragma once
// The page of black filters: the lightness curve (code 16351) and the saturation curve
// (16354), each over its ramp. Menu: every lightness selected (0) or cleared (1), a
// separator (2), every saturation selected (3) or cleared (4).

#include "plugins/kalidor/filterpanes/SepFilterCurveLightPane.h"
#include "plugins/kalidor/filterpanes/SepFilterCurveSaturationPane.h"
#include "plugins/kalidor/filterpanes/SepGradientBaseLightPane.h"
#include "plugins/kalidor/filterpanes/SepGradientBaseSaturaPane.h"
#include "plugins/kalidor/pages/SepFilterViewGroup.h"

class SepFilterKViewGroup : public SepFilterViewGroup
{
public:
    static constexpr int32_t kFrame = 88;
    static constexpr ToneRow kLightness{74, 75, 79, 77, 78, 76, 16351};
    static constexpr ToneRow kSaturation{82, 83, 87, 85, 86, 84, 16354};

    SepFilterKViewGroup(BaseADMDialog* dialog, const SepFilterPageData& data);

    void RunMenuEntry(int32_t entry) override;

    SepFilterCurveLightPane* GetLightCurve() const { return m_lightCurve; }
    SepGradientBaseLightPane* GetLightBar() const { return m_lightBar; }
    SepFilterCurveSaturationPane* GetSaturationCurve() const { return m_saturationCurve; }
    SepGradientBaseSaturaPane* GetSaturationBar() const { return m_saturationBar; }

private:
    SepFilterCurveLightPane* m_lightCurve = nullptr;
    SepGradientBaseLightPane* m_lightBar = nullptr;
    SepFilterCurveSaturationPane* m_saturationCurve = nullptr;
    SepGradientBaseSaturaPane* m_saturationBar = nullptr;
};
