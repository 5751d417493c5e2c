#pragma once
// The colour-engine configuration of an ink scheme (element "Chromux", no
// defaults): "InputColorspace" (a space name; RGB when missing), "Version" (1
// when missing) and the pair the version selects: "BaseConfig" and
// "ExtraParams" for version 1, "Configuration" and "Variables" for any other.
#include "libs/color/NColorBaseXML.h"

class NChromuxCfg : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NChromuxCfg)
public:
    NChromuxCfg();
    explicit NChromuxCfg(const NXML& xml);
    NChromuxCfg(const void* text, uint32_t length);
    NChromuxCfg(const NChromuxCfg& other);
    NChromuxCfg& operator=(const NChromuxCfg& other);
    ~NChromuxCfg() override;

    std::string GetTagName() const override;
    // "Version" ("1" when missing), then the selected pair (empty when missing).
    void UpdateChecksum(NChecksum& sum) const override;

    // The space code of "InputColorspace"; 1 when missing, 0xFFFF when unknown.
    int GetInputColorspace() const;
    int GetVersion() const;
    // The versions and the selected pair equal as exact text.
    bool IsEqual(const NChromuxCfg& other) const;
    bool IsNotEqual(const NChromuxCfg& other) const { return !IsEqual(other); }

private:
    // The two keys the version selects.
    void SelectedKeys(const char*& first, const char*& second) const;
};
