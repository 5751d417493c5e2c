#pragma once
// The display copy of a coloration item's ramp in sRGB: a gradient in every respect
// but its class name and its element "sRGBGradient".
#include "libs/color/NGradient.h"

class NSRGBGradient : public NGradient
{
    N_DECLARE_CLASSINFO(NSRGBGradient)

public:
    using NGradient::NGradient;
    NSRGBGradient() = default;
    // Read under this class's own tag (a base constructor would read "Gradient").
    NSRGBGradient(const NXML& element, ProfileSearchProc resolver, void* userData, int32_t space,
                  NColorBaseXML* owner);
    NSRGBGradient(const char* text, uint32_t length, ProfileSearchProc resolver, void* userData,
                  int32_t space, NColorBaseXML* owner);
    ~NSRGBGradient() override;
    static NBaseObject* CreateInstance();
    std::string GetTagName() const override;
};
