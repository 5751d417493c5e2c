#pragma once
// The first page of HSL and HSB filters: the hue curve over the item-centred spectrum and
// a tone curve (lightness or brightness) over its ramp, with their read-outs. The page
// menu selects or clears every hue, the hues around the item's colour or around the
// colour under the eyedropper, and every tone.

#include "framework/separation/CSeparationFilter.h"
#include "plugins/kalidor/filterpanes/SepFilterCurveHuePane.h"
#include "plugins/kalidor/filterpanes/SepSpectrumPane.h"
#include "plugins/kalidor/pages/SepFilterViewGroup.h"

template <class ToneCurve, class ToneBar> class SepFilterHueViewGroup : public SepFilterViewGroup
{
public:
    // The page's items and the first of each curve's three codes.
    struct Layout
    {
        int32_t frame;
        int32_t hueCurve, spectrum, toneCurve, toneBar;
        int32_t hueCaption, hueInput, hueOutputCaption, hueOutput;
        int32_t toneCaption, toneInput, toneOutputCaption, toneOutput;
        int32_t hueCodes, toneCodes;
    };
    // Menu entries: 0/1 every hue selected/cleared, 2/3 the hues around the item's colour /
    // the eyedropper's colour (nothing before the eyedropper has shown one), 4 a separator,
    // 5/6 every tone selected/cleared.
    enum MenuEntry : int32_t {
        kSelectHues,
        kClearHues,
        kSelectBaseHue,
        kSelectCurrentHue,
        kSelectTones = 5,
        kClearTones
    };

    SepFilterHueViewGroup(BaseADMDialog* dialog, const SepFilterPageData& data, const Layout& items,
                          const double* toneHistogram)
        : SepFilterViewGroup(dialog, items.frame)
    {
        m_hueCurve = Own(new SepFilterCurveHuePane(Item(items.hueCurve), data.Count(), data.Hue()));
        m_toneCurve = Own(new ToneCurve(Item(items.toneCurve), data.Count(), toneHistogram));
        m_spectrum = Own(new SepSpectrumPane(Item(items.spectrum), kSpectrumPicture, data.padlockClosed,
                                             data.padlockOpen));
        m_toneBar = Own(new ToneBar(Item(items.toneBar), data.padlockClosed, data.padlockOpen));
        WireCurve(m_hueCurve, items.hueCodes, items.hueInput, items.hueOutput, kDegrees);
        WireCurve(m_toneCurve, items.toneCodes, items.toneInput, items.toneOutput, kPercent);
        for (int32_t caption :
             {items.hueCaption, items.hueOutputCaption, items.toneCaption, items.toneOutputCaption})
            AddCaption(caption);
    }

    void RunMenuEntry(int32_t entry) override
    {
        switch (entry) {
        case kSelectHues:
        case kClearHues:
            RunCurvePreset(m_hueCurve, entry + 1, 0, kHueTableEntries, true);
            break;
        case kSelectBaseHue:
            RunCurvePreset(m_hueCurve, 3, PresetHue(m_hueCurve->GetHueShift()), kHueTableEntries, true);
            break;
        case kSelectCurrentHue:
            // Without a colour under the eyedropper (-129) there are no hues to select around.
            if (const int32_t hue = m_hueCurve->GetMarkerHue(); hue >= -128)
                RunCurvePreset(m_hueCurve, 3, PresetHue(hue), kHueTableEntries, true);
            break;
        case kSelectTones:
        case kClearTones:
            RunCurvePreset(m_toneCurve, entry - kSelectTones + 1, 0, kToneTableEntries, true);
            break;
        default:
            break;
        }
    }

    SepFilterCurveHuePane* GetHueCurve() const { return m_hueCurve; }
    ToneCurve* GetToneCurve() const { return m_toneCurve; }
    SepSpectrumPane* GetSpectrum() const { return m_spectrum; }
    ToneBar* GetToneBar() const { return m_toneBar; }

    // The hue strip of the plug-in's pictures.
    static constexpr int32_t kSpectrumPicture = 16010;

private:
    SepFilterCurveHuePane* m_hueCurve = nullptr;
    ToneCurve* m_toneCurve = nullptr;
    SepSpectrumPane* m_spectrum = nullptr;
    ToneBar* m_toneBar = nullptr;
};
