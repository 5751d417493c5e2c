#pragma once
// Where the command's later parts are made: the tools of the two views, the panel-list
// filler, the main dialog and the simulation preferences. Each is one function the
// command calls at its place in the run; until the panel list, the dialog and the
// preferences dialog exist the filler makes nothing, the main dialog answers that it
// could not be made (-1), and the preferences answer their defaults.

#include "libs/adm/ADMRecords.h"
#include "plugins/drapescope/CPILayerDrapescope.h"

#include <cstdint>

class DrapescopePlugin;

struct DrapescopeSimulationPreferences
{
    DrapescopeSquareSize squareSize;                 // 10 cm
    DrapescopeColor color1{{255, 255, 0, 255}, 0};   // yellow
    DrapescopeColor color2{{255, 255, 255, 255}, 0}; // white
    _t_ADMRGBColor gridColor{0xFFFF, 0, 0};          // "Simulation.Grid.Color": red
};

// "Simulation.Square.Size.Value" and ".Units", "Simulation.Square.Color1.FilterColor",
// "Simulation.Square.Color2.FilterColor".
DrapescopeSimulationPreferences ReadSimulationPreferences();

// The tools of the two views on their chains, in the grid colour, listening to the drape
// layer, with the run's messages; the rule takes the model's rule.
void MakeDrapescopeTools(DrapescopePlugin& plugin);
void DestroyDrapescopeTools(DrapescopePlugin& plugin) noexcept;
void MakeDrapescopePanelFiller(DrapescopePlugin& plugin);
// The main dialog's answer (1 OK), or -1 when it could not be made.
int32_t RunDrapescopeMainDialog(DrapescopePlugin& plugin, int32_t dialogID);
