#pragma once
// One ink of an ink scheme (element "Ink"): "ID" (default "0"), "ShortName"
// ("K"), "LongName" ("Black") and the preview colour "RGB" ("0,0,0"). Other
// attributes ("ChromuxPosition", read by the scheme) stay in the record store.
#include "libs/color/NColorBaseXML.h"

class NInkColor : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NInkColor)
public:
    NInkColor();
    explicit NInkColor(const NXML& xml);
    NInkColor(const void* text, uint32_t length);
    NInkColor(const NInkColor& other);
    NInkColor& operator=(const NInkColor& other);
    ~NInkColor() override;

    std::string GetTagName() const override;
    // "ID", "ShortName", "LongName", "RGB".
    void UpdateChecksum(NChecksum& sum) const override;

    // The four keys equal as exact text.
    bool IsEqual(const NInkColor& other) const;
    bool IsNotEqual(const NInkColor& other) const { return !IsEqual(other); }

private:
    void Defaults();
};
