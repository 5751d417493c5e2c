#pragma once
// Where the command's later parts are made: the tools of the two views, the panel-list
// filler, the main dialog and the simulation preferences. Each is one function the
// command calls at its place in the run; until the panel list and the dialog exist the
// filler makes nothing and the main dialog answers that it could not be made (-1).

#include "libs/adm/ADMRecords.h"
#include "plugins/drapescope/CPILayerDrapescope.h"

#include <cstdint>

class CStPrefFileXML;
class DrapescopePlugin;

struct DrapescopeSimulationPreferences
{
    DrapescopeSquareSize squareSize;                  // 10 cm
    DrapescopeColor color1{{255, 255, 0, 255}, 0};    // yellow
    DrapescopeColor color2{{255, 255, 255, 255}, 0};  // white
    _t_ADMRGBColor gridColor{0x0000, 0x8000, 0xFFFF}; // "Simulation.Grid.Color": mid blue
};

// "Simulation.Square.Size.Value" and ".Units", "Simulation.Square.Color1.FilterColor",
// "Simulation.Square.Color2.FilterColor" and "Simulation.Grid.Color" of the open
// preferences file (null: the defaults), through the preferences' module functions.
DrapescopeSimulationPreferences ReadSimulationPreferences(CStPrefFileXML* file);

// The tools of the two views on their chains, in the grid colour, listening to the drape
// layer, with the run's messages; the rule takes the model's rule.
void MakeDrapescopeTools(DrapescopePlugin& plugin);
void DestroyDrapescopeTools(DrapescopePlugin& plugin) noexcept;
void MakeDrapescopePanelFiller(DrapescopePlugin& plugin);
// The main dialog's answer (1 OK), or -1 when it could not be made.
int32_t RunDrapescopeMainDialog(DrapescopePlugin& plugin, int32_t dialogID);
