#pragma once
// The colours, gradients and ink data a colour swatch takes from a drop. Drops come
// from other panes and other plug-ins, so each flavour is read within its own size.

#include "libs/color/InkSchemeTable.h"
#include "libs/color/NInkLevels.h"

#include <cstdint>

class CDataContainer;
class DragAndDropADMPane;

// The gradient records of a drop hold at most this many bytes.
constexpr uint32_t kColorDropGradientBytes = 4576;

// What a drop container holds for a swatch, each flavour read within its own size: a
// flavour of another size counts as absent.
struct ColorDrop
{
    bool hasColor = false;
    float components[4] = {};
    int16_t space = 0;
    char profileName[257] = {}; // 'fvPf', always NUL-terminated
    bool hasInkLevels = false;  // 'fIkL'
    InkLevelTable inkLevels{};
    bool hasInkTable = false; // 'fIkC'
    InkSchemeTable inkTable{};
};

// The colour of a drop: the 'f' flavours (16 bytes), the last present in the order RGB,
// HSB, CMY, Lab, Gry, HSL, XYZ winning; without one, with Alt (0x80) the 'r' gradient
// records and then, still without one, the 'g' records, whose first three floats are the
// first three components and whose fourth component is 1 for CMYK (no black ink: the
// colour dialogs keep CMYK as 1 minus the ink) and 0 otherwise.
ColorDrop ReadColorDrop(CDataContainer& data, int32_t modifiers);
// The same for a drop on a pane: no colour when the drop comes from the pane itself or
// carries no container.
ColorDrop ReadColorDropOn(const DragAndDropADMPane* pane, const DragAndDropADMPane* source,
                          CDataContainer* data, int32_t modifiers);
// True when the container holds any of the 21 colour and gradient flavours.
bool HasColorFlavour(CDataContainer& data);
