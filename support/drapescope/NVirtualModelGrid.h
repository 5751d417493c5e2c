#pragma once
// The model grid of a panel: its points lie on the model photograph.

#include "support/drapescope/NVirtualGrid.h"

class NVirtualModelGrid : public NVirtualGrid
{
public:
    std::string GetTagName() const override { return "ModelGrid"; }
};
