#pragma once
// The "Sort colors" dialog (16021) the swatch grid asks before it sorts by a colour or
// gradient field: four methods as radio buttons, 1 lightness, 2 colour, 3 saturation
// and 4 darkness, one of them on.

#include <cstdint>
#include <functional>

struct SPPlugin;

constexpr int32_t kSortColorsOk = 1, kSortColorsCancel = 2;

// Runs the dialog modal with the method in; after Ok the chosen method is out. Ok (1) or
// Cancel (2); without a display the dialog is not shown and the answer is Cancel.
int32_t RunSortColorsDialog(SPPlugin* plugin, int32_t& method);

// What RunSortColorsDialog runs instead of the dialog (tests); empty for the dialog.
using SortColorsDialogRunner = std::function<int32_t(SPPlugin* plugin, int32_t& method)>;
void ReplaceSortColorsDialog(SortColorsDialogRunner runner);
