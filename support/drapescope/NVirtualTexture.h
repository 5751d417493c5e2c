#pragma once
// The texture of a panel: "Angle" (degrees), "Path" and "Resolution" (pixels
// per inch), with the defaults "0", "" and "72".

#include "support/drapescope/NVirtualBaseXML.h"

class NVirtualTexture : public NVirtualBaseXML
{
public:
    NVirtualTexture();

    std::string GetTagName() const override { return "Texture"; }
    void SetDefaults() override;
    virtual void CopyTexture(const NVirtualTexture& texture) { CopyFrom(texture); }
};
