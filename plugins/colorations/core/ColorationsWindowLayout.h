#pragma once
// The arithmetic of the colorations main window, apart from the window so that it is
// tried without a display or a second monitor: the zoom and scroll that fit the document
// into the preview, where the left column, the preview and the colour-library panel go on
// one or two screens, how far the library splitter moves when the panel is shown, hidden
// or re-fitted, and the selection rectangle taken from a dragged rectangle or cut to new
// preview bounds.
//
// Rectangles are left, top, right, bottom; an empty one has no width or no height.

#include "libs/adm/ADMRecords.h"
#include "plugins/colorations/core/SelectionRectangle.h"

#include <cstdint>

// The least width the preview keeps beside the library panel.
inline constexpr int32_t kColorationsPreviewMinWidth = 480;

// The zoom that shows the whole document in the preview with room around it: the
// smaller of the two sides' ratios over one and a half times the document, at most 1,
// cut (towards zero) to four decimals and then held inside the zoom limits. A preview or
// document without an area gives 1.
double FitPreviewZoom(int32_t previewWidth, int32_t previewHeight, double documentWidth,
                      double documentHeight);

// The scroll position that puts the document's centre (plus its origin offset) in the
// middle of the preview at the zoom.
struct PreviewScroll
{
    int32_t h = 0;
    int32_t v = 0;
    bool operator==(const PreviewScroll&) const = default;
};
PreviewScroll CenterPreviewScroll(double documentWidth, double documentHeight, double originH, double originV,
                                  double zoom, int32_t previewWidth, int32_t previewHeight);

// The library panel beside the preview on one screen: the stored width (the preferred
// width when none is stored, or when the stored one is out of reach: negative, wider than
// the split area, or leaving less than the preview's least width); hidden when even the
// preferred width leaves the preview less than its least width.
struct LibraryPlacement
{
    bool shown = false;
    int32_t width = 0;
    bool operator==(const LibraryPlacement&) const = default;
};
LibraryPlacement PlaceLibraryBesidePreview(int32_t splitWidth, int32_t storedWidth, int32_t preferredWidth);

// Where the three areas go. With one screen (secondary empty) the left column takes the
// primary's left edge and height + 1, the split area (preview and library) the rest of it
// to the right with the same height, and the library is placed as above. With two, the
// work area is the primary when workOnPrimary is set, else the secondary: the left column
// at its top-left corner as tall as it, the preview right of the column at its top, as
// wide as what the column leaves less 1 (plus 1 on the secondary) and 1 taller; the
// library fills the other screen (3 taller when that is the primary); the splitter hides.
struct ScreenPlan
{
    bool twoScreens = false;
    _t_ADMRect leftColumn{};
    _t_ADMRect split{};   // one screen: preview and library together
    _t_ADMRect preview{}; // two screens
    _t_ADMRect library{}; // two screens
    LibraryPlacement placement;
};
ScreenPlan PlanColorationsScreens(const _t_ADMRect& primary, const _t_ADMRect& secondary, bool workOnPrimary,
                                  int32_t leftColumnWidth, int32_t storedLibraryWidth,
                                  int32_t preferredWidth);

// The splitter's move when the library panel's button is pressed: a hidden panel opens
// (the splitter moves left by the larger of the preferred and the stored width); a shown
// one closes and its width becomes the stored width.
struct LibraryToggle
{
    int32_t splitterMove = 0; // negative: to the left
    bool collapse = false;
    int32_t storedWidth = 0;
    bool operator==(const LibraryToggle&) const = default;
};
LibraryToggle ToggleLibraryWidth(bool hidden, int32_t currentWidth, int32_t storedWidth,
                                 int32_t preferredWidth);

// The library panel's preferred width: its columns each as wide as the widest view
// (the widest of the open libraries' views, never below a view's least width) and the
// gaps between them, 9 units each at the panel's horizontal scale (rounded).
int32_t LibraryPanelPreferredWidth(int32_t columns, int32_t widestView, double scaleX);

// The splitter's move that re-fits the shown panel to its content: by (current -
// preferred) when the panel is narrower than preferred, else by (current - the width its
// content wants for the split's height).
int32_t FitLibrarySplitterMove(int32_t currentWidth, int32_t preferredWidth, int32_t contentWidth);

// The document the selection is measured against: its resolution (pixels per inch) and
// its size in pixels (the reference of the "repeats" unit).
struct SelectionDocument
{
    double resolution = 72.0;
    int32_t width = 0;
    int32_t height = 0;
};

// A rectangle dragged on the preview (pixels) into the record, each value in its own
// unit: origin from left and top, width and height from the extents (exchanged when the
// record's width is the vertical extent).
void TakeDraggedSelection(SelectionRectangle& selection, const _t_ADMRect& dragged,
                          const SelectionDocument& doc);

// The selection in pixels: origin and the horizontal and vertical extents.
struct SelectionExtent
{
    int32_t h = 0;
    int32_t v = 0;
    int32_t width = 0;  // horizontal
    int32_t height = 0; // vertical
    bool operator==(const SelectionExtent&) const = default;
};
SelectionExtent SelectionInPixels(const SelectionRectangle& selection, const SelectionDocument& doc);

// The selection cut to new preview bounds: an extent larger than the bounds' is cut to
// it, an origin left of or above them moves to their edge; what changed is converted back
// into its unit and reported.
struct SelectionClip
{
    bool sizeChanged = false;
    bool originChanged = false;
    SelectionExtent pixels;
};
SelectionClip ClipSelectionToBounds(SelectionRectangle& selection, const _t_ADMRect& bounds,
                                    const SelectionDocument& doc);
