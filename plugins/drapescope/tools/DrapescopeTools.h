#pragma once
// The tools of one command run, owned together: the model view's container with the
// panel selector, the grid tool, the rule, the grid creator and the eyedropper (added in
// that order, so that the selector is asked last), and the texture view's container with
// the texture selector and the texture-grid tool. The containers go before the tools they hold.

#include "framework/host/preview/CPIEyedropperComponent.h"
#include "framework/host/preview/CPIPreviewComponentCTNR.h"
#include "plugins/drapescope/tools/CPIGridComponent.h"
#include "plugins/drapescope/tools/CPIGridCreatorComponent.h"
#include "plugins/drapescope/tools/CPIGridSelectorComponent.h"
#include "plugins/drapescope/tools/CPIGridTextureComponent.h"
#include "plugins/drapescope/tools/CPIRuleComponent.h"

#include <memory>

struct DrapescopeTools
{
    std::unique_ptr<CPIGridSelectorComponent> selector;
    std::unique_ptr<CPIGridComponent> grid;
    std::unique_ptr<CPIRuleComponent> rule;
    std::unique_ptr<CPIGridCreatorComponent> creator;
    std::unique_ptr<CPIEyedropperComponent> eyedropper;
    std::unique_ptr<CPIGridTextureSelectorComponent> textureSelector;
    std::unique_ptr<CPIGridTextureComponent> textureGrid;
    std::unique_ptr<CPIPreviewComponentCTNR> modelTools;
    std::unique_ptr<CPIPreviewComponentCTNR> textureTools;

    ~DrapescopeTools()
    {
        modelTools.reset();
        textureTools.reset();
    }
};
