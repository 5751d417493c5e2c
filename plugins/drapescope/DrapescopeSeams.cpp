/*
 * Reads the square size and colours of the simulation from the preferences, and builds the tools
 * that work on the model view and, when there is a texture chain, on the texture view.
 * MakeDrapescopeTools takes the layer, the chains and the model from the plug-in, so these have to
 * be in place before it runs. It gives every tool a stage and registers it as a listener of the
 * drape layer, groups the tools in one container per view, and hands the whole set to the plug-in.
 * DestroyDrapescopeTools goes through the same setter with null.
 */
#include "plugins/drapescope/DrapescopeSeams.h"

#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "libs/geometric/CDrapescopeData.h"
#include "plugins/drapescope/CPILayerVirtualTexture.h"
#include "plugins/drapescope/DrapescopeGridDialogs.h"
#include "plugins/drapescope/DrapescopePlugin.h"
#include "plugins/drapescope/tools/DrapescopeTools.h"
#include "plugins/drapescope/ui/DrapescopeDialog.h"
#include "plugins/drapescope/ui/DrapescopePreferences.h"

#include <memory>

DrapescopeSimulationPreferences ReadSimulationPreferences(CStPrefFileXML* file)
{
    DrapescopeSimulationPreferences preferences;
    ReadSquareSize(file, preferences.squareSize.value, preferences.squareSize.unit);
    ReadSquareColor1(file, preferences.color1.bytes.data(), preferences.color1.space);
    ReadSquareColor2(file, preferences.color2.bytes.data(), preferences.color2.space);
    uint16_t rgb[3] = {};
    ReadSelectionColor(file, rgb);
    // The struct's own gridColor is overwritten here in every case, so a default for it has to
    // come out of ReadSelectionColor through rgb.
    preferences.gridColor = _t_ADMRGBColor{rgb[0], rgb[1], rgb[2]};
    return preferences;
}

void MakeDrapescopeTools(DrapescopePlugin& plugin)
{
    CPILayerDrapescope* drape = plugin.DrapeLayer();
    CPILayerFilterCTNR* modelChain = plugin.ModelChain();
    CDrapescopeData* model = plugin.Model();
    // Without a layer, model chain or model the function leaves before SetTools, so whatever tools
    // the plug-in holds stay as they are. The texture chain is not tested here because it is
    // optional.
    if (!drape || !modelChain || !model)
        return;
    CNewDataController* controller = plugin.DataController();
    SPPlugin* ref = plugin.PluginRef();
    const _t_ADMRGBColor color = ReadSimulationPreferences(plugin.Preferences()).gridColor;
    auto tools = std::make_unique<DrapescopeTools>();

    tools->selector = std::make_unique<CPIGridSelectorComponent>();
    tools->selector->SetModel(model);
    // The same code 18053 is mapped to a different one per tool: 17212 for both selectors, 17403
    // for the model grid, 17400 for the texture grid and 17219 for the creator.
    tools->selector->ReplaceMessage(18053, 17212);
    tools->grid = std::make_unique<CPIGridComponent>(ref, plugin.DocumentResolution());
    tools->grid->ReplaceMessage(18053, 17403);
    const int32_t cursors[6] = {16400, 16401, 16402, 16411, 16409, 16410};
    tools->grid->SetCursorIDs(cursors);
    tools->grid->SetDialogs(MakeGridDialogs());
    tools->rule = std::make_unique<CPIRuleComponent>(ref);
    tools->rule->ReplaceMessage(18034, 17306);
    tools->rule->ReplaceMessage(18057, 17305);
    Point32 start{}, end{};
    if (model->GetRule(start, end))
        tools->rule->SetRulePoints(VPoint{start.v, start.h}, VPoint{end.v, end.h});
    tools->creator = std::make_unique<CPIGridCreatorComponent>(ref, controller);
    tools->creator->ReplaceMessage(18053, 17219);
    tools->eyedropper = std::make_unique<CPIEyedropperComponent>();
    // 18250 becomes 17311, and the run from 18252 keeps its order from 17312 on, so 18254 gives 2
    // + 17312 = 17314. 18251 is not in the list and is not remapped.
    for (const int32_t from : {18250, 18252, 18253, 18254, 18255})
        tools->eyedropper->ReplaceMessageCode(from, from == 18250 ? 17311 : from - 18252 + 17312);
    tools->selector->SetColor(color);
    tools->grid->SetColor(color);
    tools->rule->SetColor(color);
    tools->creator->SetColor(color);

    tools->modelTools = std::make_unique<CPIPreviewComponentCTNR>(controller);
    tools->modelTools->SetStage(modelChain);
    // The entries are borrowed pointers; ownership stays with the unique_ptr members of tools.
    // Selector and grid start enabled, while rule, creator and eyedropper are added disabled.
    const struct
    {
        CPIPreviewComponent* tool;
        bool draws, enabled;
    } modelView[] = {
        {tools->selector.get(), true, true},     {tools->grid.get(), true, true},
        {tools->rule.get(), true, false},        {tools->creator.get(), true, false},
        {tools->eyedropper.get(), false, false},
    };
    for (const auto& entry : modelView) {
        // The eyedropper samples the drape layer's pixels; the others refresh the chain.
        entry.tool->SetStage(entry.tool == tools->eyedropper.get()
                                 ? static_cast<CPILayerFilter*>(drape)
                                 : static_cast<CPILayerFilter*>(modelChain));
        drape->AddListener(entry.tool);
        tools->modelTools->AddComponent(entry.tool, entry.draws, true);
        tools->modelTools->SetComponentEnabled(entry.tool, entry.enabled);
    }

    if (CPILayerFilterCTNR* textureChain = plugin.TextureChain()) {
        tools->textureSelector = std::make_unique<CPIGridTextureSelectorComponent>();
        tools->textureSelector->SetModel(model);
        tools->textureSelector->ReplaceMessage(18053, 17212);
        tools->textureSelector->SetColor(color);
        tools->textureSelector->SetStage(textureChain);
        drape->AddListener(tools->textureSelector.get());
        tools->textureGrid = std::make_unique<CPIGridTextureComponent>(ref);
        tools->textureGrid->ReplaceMessage(18053, 17400);
        tools->textureGrid->SetCursorIDs(cursors);
        tools->textureGrid->SetDialogs(MakeGridDialogs());
        tools->textureGrid->SetColor(color);
        tools->textureGrid->SetStage(textureChain);
        drape->AddListener(tools->textureGrid.get());
        tools->textureTools = std::make_unique<CPIPreviewComponentCTNR>(controller);
        tools->textureTools->SetStage(textureChain);
        tools->textureTools->AddComponent(tools->textureSelector.get(), true, true);
        tools->textureTools->AddComponent(tools->textureGrid.get(), true, true);
    }
    // The containers, stages and listener registrations above hold raw pointers. Moving the
    // unique_ptr transfers ownership without moving the objects, so those pointers still match.
    plugin.SetTools(std::move(tools));
}

void DestroyDrapescopeTools(DrapescopePlugin& plugin) noexcept
{
    plugin.SetTools(nullptr);
}

void MakeDrapescopePanelFiller(DrapescopePlugin&) {}

int32_t RunDrapescopeMainDialog(DrapescopePlugin& plugin, int32_t dialogID)
{
    return RunDrapescopeDialog(plugin, dialogID);
}
