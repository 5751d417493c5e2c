#pragma once
// The coloration list's play button (17110) opens the multicoloration page set-up on the
// run's document, its colorations and the rows selected in the main window.

#include <cstdint>
#include <vector>

class ColorationsPlugin;
class ColorationsViewContainerPane;
class MulticolorationPagSetupDialog;
class wxDialog;

// Fills the dialog from the run: the document, its selection rectangle, the colorations,
// the selected rows in order, the guide colour, the cells' sources in the run's preview,
// the RIP settings and the host's dialogs.
void PrepareSheetDialog(MulticolorationPagSetupDialog& dialog, ColorationsPlugin& plugin,
                        const std::vector<int32_t>& rows, uint16_t red, uint16_t green, uint16_t blue,
                        wxDialog* window);
// The list's output dialog becomes the page set-up.
void BindSheetDialog(ColorationsPlugin& plugin, ColorationsViewContainerPane& list, wxDialog* window);
