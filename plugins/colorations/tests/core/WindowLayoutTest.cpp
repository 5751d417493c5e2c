// The main window's arithmetic without a window: the zoom and scroll that fit the
// document, the places of the three areas on one and two screens, the library panel's
// width from what is stored, and the selection taken from a drag or cut to new bounds.
#include "plugins/colorations/core/ColorationsWindowLayout.h"

#include "libs/geometric/LengthUnits.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

bool Same(const _t_ADMRect& a, const _t_ADMRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const _t_ADMRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(ColorationsWindowLayout, TheDocumentFitsThePreviewAtATruncatedZoom)
{
    struct Case
    {
        const char* what;
        int32_t previewWidth, previewHeight;
        double documentWidth, documentHeight;
        double zoom;
    };
    const Case cases[] = {
        {"twice the preview's width: a third, cut towards zero", 800, 600, 1600, 100, 0.3333},
        {"the height decides when it is the tighter side", 800, 350, 100, 1000, 0.2333},
        {"larger than the preview on both sides", 1000, 800, 4000, 3000, 0.1666},
        {"smaller than the preview: never magnified", 1000, 800, 100, 50, 1.0},
        {"so large that the zoom limit holds it", 100, 100, 1e7, 1e7, 0.002},
        {"no document area", 800, 600, 0, 0, 1.0},
        {"no preview area", 0, 600, 1600, 100, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(FitPreviewZoom(c.previewWidth, c.previewHeight, c.documentWidth, c.documentHeight),
                         c.zoom);
    }
}

TEST(ColorationsWindowLayout, TheDocumentsCentreGoesToTheMiddleOfThePreview)
{
    struct Case
    {
        const char* what;
        double width, height, originH, originV, zoom;
        int32_t previewWidth, previewHeight;
        PreviewScroll scroll;
    };
    const Case cases[] = {
        {"at zoom 1 a smaller document scrolls negative", 400, 200, 0, 0, 1.0, 800, 600, {-200, -200}},
        {"the zoom scales the centre", 1600, 100, 0, 0, 0.3333, 800, 600, {-133, -283}},
        {"the origin offset moves the centre", 400, 200, 50, -20, 1.0, 800, 600, {-150, -220}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CenterPreviewScroll(c.width, c.height, c.originH, c.originV, c.zoom, c.previewWidth,
                                      c.previewHeight),
                  c.scroll);
    }
}

TEST(ColorationsWindowLayout, TheLibraryWidthComesFromWhatIsStoredOrIsPreferred)
{
    struct Case
    {
        const char* what;
        int32_t split, stored, preferred;
        LibraryPlacement placement;
    };
    const Case cases[] = {
        {"nothing stored: the preferred width", 1400, 0, 300, {true, 300}},
        {"a stored width is kept", 1400, 500, 300, {true, 500}},
        {"a stored width leaving the preview less than 480: the preferred", 1400, 1000, 300, {true, 300}},
        {"even the preferred leaves too little: hidden", 700, 0, 300, {false, 300}},
        {"a negative stored width is not a width", 1400, -40, 300, {true, 300}},
        {"a stored width wider than the screen is out of reach", 1400, 30000, 300, {true, 300}},
        {"exactly 480 left for the preview is enough", 780, 300, 250, {true, 300}},
        {"no preferred width and nothing stored: hidden", 1400, 0, 0, {false, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlaceLibraryBesidePreview(c.split, c.stored, c.preferred), c.placement);
    }
}

TEST(ColorationsWindowLayout, OneScreenSplitsWhatTheLeftColumnLeaves)
{
    const ScreenPlan plan = PlanColorationsScreens({0, 20, 1600, 1000}, {}, true, 200, 0, 320);
    EXPECT_FALSE(plan.twoScreens);
    EXPECT_TRUE(Same(plan.leftColumn, {0, 20, 200, 1001})) << Text(plan.leftColumn);
    EXPECT_TRUE(Same(plan.split, {200, 20, 1600, 1001})) << Text(plan.split);
    EXPECT_EQ(plan.placement, (LibraryPlacement{true, 320}));
    // A narrow screen leaves no room for the library beside the preview.
    const ScreenPlan narrow = PlanColorationsScreens({0, 0, 900, 700}, {}, true, 200, 400, 320);
    EXPECT_FALSE(narrow.placement.shown);
}

TEST(ColorationsWindowLayout, TwoScreensPutTheLibraryOnTheOtherOne)
{
    struct Case
    {
        const char* what;
        bool workOnPrimary;
        _t_ADMRect leftColumn, preview, library;
    };
    // The window coordinates of a 1600 x 1000 workspace and a 1280 x 1024 monitor at its right.
    const _t_ADMRect primary{0, 0, 1600, 1000}, secondary{1600, 0, 2880, 1024};
    const Case cases[] = {
        {"main screen 0: column and preview on the primary",
         true,
         {0, 0, 200, 1000},
         {200, 0, 1599, 1001},
         {1600, 0, 2880, 1024}},
        {"main screen 1: the sides swap",
         false,
         {1600, 0, 1800, 1024},
         {1800, 0, 2880, 1025},
         {0, 0, 1600, 1003}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenPlan plan = PlanColorationsScreens(primary, secondary, c.workOnPrimary, 200, 0, 320);
        EXPECT_TRUE(plan.twoScreens);
        EXPECT_TRUE(Same(plan.leftColumn, c.leftColumn)) << Text(plan.leftColumn);
        EXPECT_TRUE(Same(plan.preview, c.preview)) << Text(plan.preview);
        EXPECT_TRUE(Same(plan.library, c.library)) << Text(plan.library);
    }
}

TEST(ColorationsWindowLayout, TheLibraryButtonAndTheContentMoveTheSplitter)
{
    struct Case
    {
        const char* what;
        bool hidden;
        int32_t current, stored, preferred;
        LibraryToggle toggle;
    };
    const Case cases[] = {
        {"hidden: opens by the preferred width", true, 0, 200, 300, {-300, false, 200}},
        {"hidden: opens by a larger stored width", true, 0, 450, 300, {-450, false, 450}},
        {"shown: closes and keeps its width", false, 380, 200, 300, {0, true, 380}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ToggleLibraryWidth(c.hidden, c.current, c.stored, c.preferred), c.toggle);
    }
    EXPECT_EQ(FitLibrarySplitterMove(200, 300, 250), -100) << "narrower than preferred: grows to it";
    EXPECT_EQ(FitLibrarySplitterMove(400, 300, 350), 50) << "else to what its content wants";
}

TEST(ColorationsWindowLayout, TheLibrarysPreferredWidthIsItsColumnsAndTheirGaps)
{
    struct Case
    {
        int32_t columns, widest;
        double scale;
        int32_t width;
    };
    const Case cases[] = {
        {1, 220, 1.0, 220},
        {3, 220, 1.0, 3 * 220 + 2 * 9},
        // The gap is scaled and rounded: 9 x 1.5 = 13.5 becomes 14.
        {2, 300, 1.5, 2 * 300 + 14},
        // A grid is never less than one column.
        {0, 150, 1.0, 150},
        {-4, 150, 1.0, 150},
        {8, 0, 1.0, 7 * 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LibraryPanelPreferredWidth(c.columns, c.widest, c.scale), c.width)
            << c.columns << " x " << c.widest << " at " << c.scale;
}

SelectionRectangle PixelSelection(double left, double top, double width, double height, bool swapped)
{
    SelectionRectangle s;
    s.left = left;
    s.top = top;
    s.width = width;
    s.height = height;
    s.leftUnit = s.topUnit = s.widthUnit = s.heightUnit = kLengthPixels;
    s.swapped = swapped ? 1 : 0;
    return s;
}

TEST(ColorationsWindowLayout, ADraggedRectangleBecomesTheSelectionInItsUnits)
{
    const SelectionDocument doc{100.0, 400, 200};
    SelectionRectangle s = PixelSelection(0, 0, 0, 0, false);
    TakeDraggedSelection(s, {10, 20, 110, 70}, doc);
    EXPECT_EQ(s, PixelSelection(10, 20, 100, 50, false));
    // With the width as the vertical extent the two extents exchange.
    s = PixelSelection(0, 0, 0, 0, true);
    TakeDraggedSelection(s, {10, 20, 110, 70}, doc);
    EXPECT_EQ(s, PixelSelection(10, 20, 50, 100, true));
    // Other units: inches at 100 pixels per inch, the width as a fraction of the document.
    s = DefaultSelectionRectangle();
    s.leftUnit = kLengthInches;
    s.topUnit = kLengthInches;
    TakeDraggedSelection(s, {50, 100, 250, 200}, doc);
    EXPECT_DOUBLE_EQ(s.left, 0.5);
    EXPECT_DOUBLE_EQ(s.top, 1.0);
    EXPECT_DOUBLE_EQ(s.width, 0.5);
    EXPECT_DOUBLE_EQ(s.height, 0.5);
}

TEST(ColorationsWindowLayout, ASelectionIsCutToNewPreviewBounds)
{
    struct Case
    {
        const char* what;
        SelectionRectangle before;
        _t_ADMRect bounds;
        bool sizeChanged, originChanged;
        SelectionRectangle after;
        SelectionExtent pixels;
    };
    const SelectionDocument doc{72.0, 1000, 800};
    const Case cases[] = {
        {"larger than the tile: cut to it",
         PixelSelection(0, 0, 500, 400, false),
         {0, 0, 300, 200},
         true,
         false,
         PixelSelection(0, 0, 300, 200, false),
         {0, 0, 300, 200}},
        {"inside the tile: untouched",
         PixelSelection(10, 10, 100, 50, false),
         {0, 0, 300, 200},
         false,
         false,
         PixelSelection(10, 10, 100, 50, false),
         {10, 10, 100, 50}},
        {"left of and above the bounds: moved to their edges",
         PixelSelection(-40, 5, 100, 50, false),
         {0, 10, 300, 200},
         false,
         true,
         PixelSelection(0, 10, 100, 50, false),
         {0, 10, 100, 50}},
        {"swapped: the width is measured against the bounds' height",
         PixelSelection(0, 0, 250, 100, true),
         {0, 0, 300, 200},
         true,
         false,
         PixelSelection(0, 0, 200, 100, true),
         {0, 0, 100, 200}},
        {"unlimited bounds keep everything",
         PixelSelection(-5, -5, 5000, 5000, false),
         {-1000000, -1000000, 1000000, 1000000},
         false,
         false,
         PixelSelection(-5, -5, 5000, 5000, false),
         {-5, -5, 5000, 5000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionRectangle s = c.before;
        const SelectionClip clip = ClipSelectionToBounds(s, c.bounds, doc);
        EXPECT_EQ(clip.sizeChanged, c.sizeChanged);
        EXPECT_EQ(clip.originChanged, c.originChanged);
        EXPECT_EQ(s, c.after);
        EXPECT_EQ(clip.pixels, c.pixels);
    }
    // A unit other than pixels is written back in that unit.
    SelectionRectangle fraction = DefaultSelectionRectangle();
    fraction.leftUnit = fraction.topUnit = kLengthPixels;
    fraction.left = fraction.top = 0;
    const SelectionClip clip = ClipSelectionToBounds(fraction, {0, 0, 500, 200}, doc);
    EXPECT_TRUE(clip.sizeChanged);
    EXPECT_DOUBLE_EQ(fraction.width, 0.5);
    EXPECT_DOUBLE_EQ(fraction.height, 0.25);
}

} // namespace
