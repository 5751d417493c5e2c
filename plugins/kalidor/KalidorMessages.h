#pragma once
// The broadcast codes the panes and groups of the separation editor use between them. Each
// message carries one value; the comment says what it is. Panes switch their own listening
// off while they broadcast, so an echo of the same code from a linked pane is ignored.
// The codes the chain's stages also hear are theirs (StageMessages), named here as the
// editor uses them.

#include "framework/host/stages/StageMessages.h"

#include <cstdint>

class KalidorMessages
{
public:
    // --- Separation list -------------------------------------------------------------
    // Scroll range and position updates of the separation list: even codes horizontal,
    // odd codes vertical (16101 to 16109 also reach its scroll bar).
    static constexpr int32_t kSepScrollFirst = 16100;
    static constexpr int32_t kSepScrollLast = 16109;
    // Sent with no value before a command while an in-place cell editor is open.
    static constexpr int32_t kSepCloseEditor = 16103;
    // Separation-list command; the value is the menu index (4 undo, 5 redo).
    static constexpr int32_t kSepCommand = 16111;
    // Open the contrast dialog for the selected items (no value).
    static constexpr int32_t kSepContrast = 16112;
    // The current separation item changed: the item, or none.
    static constexpr int32_t kSepCurrentItem = StageMessages::kCurrentItem;
    // A cell of the separation list asks for its in-place editor: the cell.
    static constexpr int32_t kSepEditRequest = 16114;
    // The separation changed as a whole: the separation.
    static constexpr int32_t kSepChanged = StageMessages::kInvalidateFirst;
    // The item is about to be deleted / was added: the item.
    static constexpr int32_t kSepItemDeleting = StageMessages::kItemRemoved;
    static constexpr int32_t kSepItemAdded = StageMessages::kItemAdded;
    // The item was checked (shown) / unchecked: the item.
    static constexpr int32_t kSepItemChecked = 16118;
    static constexpr int32_t kSepItemUnchecked = StageMessages::kInvalidateLast;
    // A cell of the list was edited in place (colour editor), or a drop changed the list.
    static constexpr int32_t kSepCellEdited = StageMessages::kItemChanged;
    // Result of the in-place name editor: the cell.
    static constexpr int32_t kSepNameEdited = 16121;
    // The item's colour changed: the item.
    static constexpr int32_t kSepItemColor = StageMessages::kInvalidateAlso;
    // The item's level or plain-ink flag changed: the item.
    static constexpr int32_t kSepItemLevel = StageMessages::kItemChangedAlso;
    // Redraw the separation list (no value); the filter list sends it on Left arrow.
    static constexpr int32_t kSepRedraw = 16133;
    // Open the cell editor of a row (a record starting with the row, or none): with and
    // without the edit flag of the list view.
    static constexpr int32_t kSepOpenEditor = 16134;
    static constexpr int32_t kSepOpenEditorPlain = 16135;
    // Right arrow in the separation list (no value): the filter list takes the keys.
    static constexpr int32_t kSepRightArrow = 16168;
    // After undo and redo (no value).
    static constexpr int32_t kSepUndone = 16170;

    // --- Filter list ---------------------------------------------------------------
    // Scroll updates of the filter list: even codes horizontal, odd codes vertical.
    static constexpr int32_t kFilterScrollFirst = 16150;
    static constexpr int32_t kFilterScrollLast = 16159;
    // Sent with no value before each deleted filter.
    static constexpr int32_t kFilterDeleting = 16160;
    // Filter-list command (the command index), or, with no value, the filter list changed.
    static constexpr int32_t kFilterCommand = 16161;
    // Select a row of the filter list: the row, -1 for none.
    static constexpr int32_t kFilterSelectRow = 16162;
    // The filter being edited changed: the filter, or none.
    static constexpr int32_t kFilterCurrent = 16163;
    // A cell of the filter list asks for its in-place editor: the cell.
    static constexpr int32_t kFilterEditRequest = 16164;
    // A filter row was checked / unchecked: the row. Sent to the list, 16165 checks a row.
    static constexpr int32_t kFilterChecked = 16165;
    static constexpr int32_t kFilterUnchecked = 16166;
    // Result of the filter list's in-place name editor: the cell.
    static constexpr int32_t kFilterCellEdited = 16167;

    // --- Curves of the filter pages (value: the curve that changed) -------------------
    static constexpr int32_t kLevelCurve = 16211;
    static constexpr int32_t kHslHueCurve = 16251;
    static constexpr int32_t kHslLightnessCurve = 16254;
    static constexpr int32_t kBlackLightnessCurve = 16351;
    static constexpr int32_t kBlackSaturationCurve = 16354;
    static constexpr int32_t kWhiteLightnessCurve = 16401;
    static constexpr int32_t kHsbHueCurve = 16501;
    static constexpr int32_t kHsbBrightnessCurve = 16504;
    static constexpr int32_t kSaturationCurve = 16651;
    // The components of a CMY filter changed (cyan, magenta, yellow).
    static constexpr int32_t kCyanComponent = 16301;
    static constexpr int32_t kMagentaComponent = 16302;
    static constexpr int32_t kYellowComponent = 16303;

    // --- Numbers of the filter being edited (value: the new number) -------------------
    // The filter's intensity in percent.
    static constexpr int32_t kFilterIntensity = 16200;
    // The median filter's radius and the Lab filter's colour tolerance.
    static constexpr int32_t kMedianRadius = 16685;
    static constexpr int32_t kLabTolerance = 16691;
    // The filter's mode (the entry index), its channel (a record of the entry index and the
    // name) and its source item (the entry index) were chosen.
    static constexpr int32_t kFilterMode = 16201;
    static constexpr int32_t kFilterChannel = 16451;
    static constexpr int32_t kSourceItem = 16551;
    // The intensity percentage for the selected palette colours of an indexed-colour filter.
    static constexpr int32_t kPaletteIntensity = 16662;
    // The palette list selected a row (the row's palette colour) / counted its selected rows.
    static constexpr int32_t kPaletteRowSelected = 16670;
    static constexpr int32_t kPaletteSelectionCount = 16671;

    // --- Eyedroppers (value: the picked-colour record) -------------------------------
    // Image preview: every event, press, drag, release, release of a double click.
    static constexpr int32_t kImagePickEvent = 16240;
    static constexpr int32_t kImagePickPress = 16241;
    static constexpr int32_t kImagePickDrag = 16242;
    static constexpr int32_t kImagePickRelease = 16243;
    static constexpr int32_t kImagePickDoubleRelease = 16244;
    // Separated preview: every event, press, drag, release.
    static constexpr int32_t kSeparatedPickEvent = 16245;
    static constexpr int32_t kSeparatedPickPress = 16246;
    static constexpr int32_t kSeparatedPickDrag = 16247;
    static constexpr int32_t kSeparatedPickRelease = 16248;
    // A Shift click the separation list passes on to the filter list.
    static constexpr int32_t kFilterPick = 16249;

    // --- What a preview shows (value: a record whose first 32 bits are the preview's id) -
    // Chosen in a preview's options menu; the chain's stages keep one mode per preview.
    static constexpr int32_t kViewOriginal = StageMessages::kViewFirst;
    static constexpr int32_t kViewUnseparatedColors = 16126;
    static constexpr int32_t kViewSeparatedColors = 16127;
    static constexpr int32_t kViewColor = 16128;
    static constexpr int32_t kViewGray = 16129;
    static constexpr int32_t kViewMask = 16130;
    static constexpr int32_t kViewPlainMask = 16131;
    // The production simulation of the preview was switched.
    static constexpr int32_t kViewSimulate = StageMessages::kViewLast;

    // --- Others ----------------------------------------------------------------------
    // The curve stage loads the production curve: the path as text.
    static constexpr int32_t kLoadProductionCurve = StageMessages::kLoadCurve;
    // The colours of an indexed-colour filter changed: the colour list.
    static constexpr int32_t kIndexedColors = 16661;

    // --- Generic pane codes ----------------------------------------------------------
    // Move by / resize by: x in the high, y in the low signed 16-bit half.
    static constexpr int32_t kMoveBy = 18101;
    static constexpr int32_t kResizeBy = 18102;
    // Set a read-out silently; set a value and report it.
    static constexpr int32_t kSetReadout = 18030;
    static constexpr int32_t kSetValue = 18053;
    // Set a popup silently; a popup or menu choice (the entry index).
    static constexpr int32_t kSetPopup = 18200;
    static constexpr int32_t kMenuChoice = 18201;
};
