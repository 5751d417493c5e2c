#pragma once
// The main window's two hooks that keep the scroller around the colour-library grid in
// step with the grid when the panel changes. Both act only for a rectangle that is empty
// in both directions (top equal to bottom and left equal to right); any other rectangle
// returns at once. The window keeps one value for them: the grid's last measured height.
// The scroller and the grid are reached through the two interfaces below.

#include "platform/psapi/PSTypes.h"

#include <cstdint>

class LibraryPanelScroller
{
public:
    virtual ~LibraryPanelScroller() = default;
    // Moves the scrolled content by (vertical, horizontal); the scroller's result.
    virtual int32_t MoveBy(int32_t vertical, int32_t horizontal) = 0;
    virtual void Refresh() = 0;
    virtual VRect GetInnerBounds() = 0;
};

class LibraryPanelGrid
{
public:
    virtual ~LibraryPanelGrid() = default;
    virtual int32_t GetContentHeight() = 0;
    virtual VRect GetBounds() = 0;
    // The grid's layout pass for an inner item of that height and top: the height it laid
    // out.
    virtual int32_t Layout(int32_t height, int32_t top) = 0;
};

class LibraryPanelHooks
{
public:
    LibraryPanelHooks(LibraryPanelScroller& scroller, LibraryPanelGrid& grid)
        : m_scroller(scroller), m_grid(grid)
    {
    }

    // The stored height (after a refit for an empty rectangle).
    int16_t FitLibraryPanel(const VRect& rect);
    // With the flag: the scroller moved back by the larger of the content and the stored
    // height, its result. Without: the grid's height stored and the scroller refreshed, 0.
    int32_t ScrollLibraryPanel(const VRect& rect, bool flag);

    int16_t GetStoredHeight() const { return m_storedHeight; }

private:
    void StoreGridHeight();

    LibraryPanelScroller& m_scroller;
    LibraryPanelGrid& m_grid;
    int16_t m_storedHeight = 0;
};
