#pragma once
// The converter every plug-in installs: it owns a host converter (the host's colour
// services) and a colour-management converter and decides per call which one works.
// Its 8-bit, 16-bit and float conversions all go through ConvertComponents:
//   1. host switch on and no profile names: the host converter, every profile option
//      left open (intent -1, the settings' flags, no proofing);
//   2. otherwise the names are resolved (the proof name with the source type);
//   3. not proofing: equal types and equal resolved names need nothing (true); else the
//      colour-management converter, proofing off;
//   4. proofing against another profile: the colour-management converter, as given;
//   5. proofing against the source itself: black ink on: proof -> destination, intent 3
//      with paper white else 2, black-point compensation off; only paper white: proof ->
//      destination, intent 3, black-point compensation off; neither: source ->
//      destination, intent 2, black-point compensation on, paper white, black ink and
//      gamut warning off. None of these proofs.
// Tri-state paper white and black ink of -1 take the colour settings' values.

#include "framework/cms/CStConvertColor.h"

#include <memory>

class CPSConvertColor;
struct PSColorSpaceSuite1;

class CPSCMMConvertColor : public CStConvertColor
{
public:
    explicit CPSCMMConvertColor(const PSColorSpaceSuite1* hostSuite);
    ~CPSCMMConvertColor() override;

    bool ConvertFloatColor(float color[4], const ColorConversionArgs& args) override;
    bool Convert16BitColor(uint16_t color[4], const ColorConversionArgs& args) override;
    bool Convert8BitColor(uint8_t color[4], const ColorConversionArgs& args) override;
    bool ConvertPixels(TImageRect* pixels, const ColorConversionArgs& args) override;
    virtual bool ConvertComponents(float color[4], const ColorConversionArgs& args);

    CStConvertColor* GetHostConverter() const { return m_host.get(); }
    CStConvertColor* GetCMMConverter() const { return m_cmm.get(); }

protected:
    // Over two given converters (tests of the decision rules give recording ones).
    CPSCMMConvertColor(std::unique_ptr<CStConvertColor> host, std::unique_ptr<CStConvertColor> cmm);

private:
    // The decision above; convert runs one conversion on the chosen converter.
    template <class Convert> bool Decide(const ColorConversionArgs& args, Convert convert);

    std::unique_ptr<CStConvertColor> m_host;
    std::unique_ptr<CStConvertColor> m_cmm;
};
