#pragma once
// The texture grid of a panel: its points lie on the design draped over it.

#include "support/drapescope/NVirtualGrid.h"

class NVirtualTextureGrid : public NVirtualGrid
{
public:
    std::string GetTagName() const override { return "TextureGrid"; }
};
