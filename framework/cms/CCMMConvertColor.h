#pragma once
// The colour-management converter: conversions through profiles with the colour-
// management library. It keeps an LRU transform cache of 20 transforms, a direct
// transform, and one colour-management world per world key for its whole life.
//
// A conversion resolves the profile names (an empty name: the working profile of the
// type) and fails when a name stays empty or a colour type has no library space; every
// -1 argument takes the colour settings' value (intent: GetDefaultRenderingIntent of the
// pair; gamut warning: the monitor's gamut warning; gamut colour: the settings' colour).

#include "framework/cms/CStConvertColor.h"
#include "platform/cmm/jovCMM.h"

#include <map>
#include <memory>

class CCMMWorld;

class CCMMConvertColor : public CStConvertColor
{
public:
    CCMMConvertColor();
    ~CCMMConvertColor() override;

    bool ConvertFloatColor(float color[4], const ColorConversionArgs& args) override;
    // The rectangle through the world of its depth (8 bits below kind 3).
    bool ConvertPixels(TImageRect* pixels, const ColorConversionArgs& args) override;

    // The world of these arguments at this depth, made on first use; null when the
    // arguments name no profile.
    CCMMWorld* GetWorld(const ColorConversionArgs& args, int32_t depth);
    size_t GetWorldCount() const { return m_worlds.size(); }
    jovCMMTransformCache GetTransformCache() const { return m_cache; }

private:
    jovCMMTransformCache m_cache = nullptr;
    jovCMMTransform m_direct = nullptr;
    std::map<uint32_t, std::unique_ptr<CCMMWorld>> m_worlds;
};
