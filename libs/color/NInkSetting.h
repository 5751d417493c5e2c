#pragma once
// Which ink scheme a coloration uses (element "InkSettings", no defaults):
// "Name" (matched against a scheme's name without regard to case) and "Enable"
// ("Y" while a scheme is applied).
#include "libs/color/NColorBaseXML.h"

class NInkSetting : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NInkSetting)
public:
    NInkSetting();
    explicit NInkSetting(const NXML& xml);
    NInkSetting(const void* text, uint32_t length);
    NInkSetting(const NInkSetting& other);
    NInkSetting& operator=(const NInkSetting& other);
    ~NInkSetting() override;

    std::string GetTagName() const override;

    // "Name" present and not empty.
    bool HasName() const;
    // "Name" without regard to case; "Enable" is not compared.
    bool IsEqual(const NInkSetting& other) const;
    bool IsNotEqual(const NInkSetting& other) const { return !IsEqual(other); }
};
