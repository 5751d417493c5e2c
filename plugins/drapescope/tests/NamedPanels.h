#pragma once
// Panels made by name for the panel list's tests, and the names a model holds.

#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "plugins/drapescope/ui/DrapescopePanelCommands.h"

#include <string>
#include <vector>

inline CDrapescopePanel* AddNamedPanel(CDrapescopeData& model, const char* name, int32_t group = 0)
{
    CDrapescopePanel* panel = model.AddPanelWithRect(VRect{0, 0, 100, 100});
    panel->SetName(name);
    panel->SetGroupID(group);
    return panel;
}

inline std::vector<std::string> PanelNames(const CDrapescopeData& model)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < model.GetCount(); ++i)
        names.push_back(PanelName(*model.GetPanel(i)));
    return names;
}
