#pragma once
// A double-buffered picture of a scrolled and zoomed view of some source (a document).
// Two dialog-manager images, front (shown) and back (scratch); a source rectangle maps
// onto the view through a proportional mapping. When the view scrolls, the part of the
// old picture that stays visible is copied to its new place and only the exposed strips
// (above, left of, right of and below the kept part) are produced and drawn, either all
// in one call (RenderAll) or one tile per call (BeginRender, then RenderNextPart until
// done). How a rectangle is produced and drawn belongs to the subclass.
//
// Rectangles are (top, left, bottom, right); view rectangles passed to the subclass are
// relative to the image's top-left. Results: 0, a subclass's code unchanged, -108 for
// any other failure (and for RenderNextPart before any render).
//
// Dialog thread only; no lock.

#include "libs/geometric/CProportionalVRects.h"
#include "platform/psapi/PSTypes.h"

#include <array>
#include <cstdint>

class NDrawer;
class NOffscreen;

class CPIDrawerSwapGW
{
public:
    enum Strip { kAbove = 0, kLeft = 1, kRight = 2, kBelow = 3, kStripCount = 4 };

    // withBorder not 0: the images are larger than the area by twice the largest zoom
    // on each axis, so that a magnified pixel cut at the edge still has room.
    explicit CPIDrawerSwapGW(int32_t withBorder);
    CPIDrawerSwapGW(const CPIDrawerSwapGW&) = delete;
    CPIDrawerSwapGW& operator=(const CPIDrawerSwapGW&) = delete;
    virtual ~CPIDrawerSwapGW();

    virtual void SetMapping(const VRect& source, const VRect& view);
    // Draws source (shown as view) into an image of the area's size and shows it; with
    // force, or with nothing to reuse, everything is drawn anew.
    virtual int16_t RenderAll(const VRect& source, const VRect& view, const VRect& area, bool force,
                              const void* params);
    // Shows what can be kept at once and queues the rest as strips for RenderNextPart;
    // strips still pending from an earlier call are merged in.
    virtual int16_t BeginRender(const VRect& source, const VRect& view, const VRect& area, bool force);
    // Draws the next tile of the pending strips into the front image and answers it (in
    // source and in image coordinates; empty when a strip just ended or all are done).
    virtual int16_t RenderNextPart(VRect& tileSourceOut, VRect& tileViewOut, bool& doneOut,
                                   const void* params);
    // Copies the front image to (h, v) of the target; nothing before the first render.
    virtual int16_t DrawToPort(int16_t h, int16_t v, NDrawer* target);

    NOffscreen* GetFrontImage() const { return m_front; }
    bool IsDone() const { return m_done; }
    const VRect& GetPendingStrip(int32_t strip) const { return m_pending[size_t(strip)]; }
    const VRect& GetLastSource() const { return m_lastSource; }
    const VRect& GetLastView() const { return m_lastView; }

    // The four parts of source outside kept (all of source below when kept is empty).
    static std::array<VRect, kStripCount> StripsAround(const VRect& source, const VRect& kept);
    static VRect Intersection(const VRect& a, const VRect& b);
    // The bounding rectangle of two rectangles, an empty one counting as nothing.
    static VRect BoundingUnion(const VRect& a, const VRect& b);

protected:
    // The next tile of strip (source coordinates; stripView is the strip in image
    // coordinates) after tileSource; an empty tileSource on return ends the strip.
    virtual int16_t NextTile(const VRect& strip, const VRect& stripView, VRect& tileSource, VRect& tileView,
                             const void* params) = 0;
    // Makes the pixels of a source rectangle ready.
    virtual int16_t PrepareRect(const VRect& source, const VRect& view, const void* params) = 0;
    // Draws a source rectangle into a view rectangle of the drawer's image.
    virtual int16_t DrawRect(const VRect& source, const VRect& view, NDrawer* drawer, const void* params) = 0;

    // The source rectangle in image coordinates of a view whose top-left is origin.
    VRect MapToImage(const VRect& source, const VRect& origin) const;

    CProportionalVRects m_mapping;

private:
    // Makes the back image the area's size (plus border) and clears it.
    void PrepareBack(const VRect& source, const VRect& view, const VRect& area);
    // The old front image drawn into the back at (h, v).
    void CopyFrontToBack(int32_t h, int32_t v);
    // PrepareRect and DrawRect of one source rectangle into image.
    int16_t DrawSourceRect(const VRect& source, const VRect& view, NOffscreen* image, const void* params);
    void SwapImages();

    int32_t m_withBorder;
    NOffscreen* m_front = nullptr;
    NOffscreen* m_back = nullptr;
    int32_t m_frontWidth = 0;
    int32_t m_backWidth = 0;
    int32_t m_frontHeight = 0;
    int32_t m_backHeight = 0;
    VRect m_lastSource{};
    VRect m_lastView{};
    bool m_done = true;
    int32_t m_nextStrip = 0;
    std::array<VRect, kStripCount> m_pending{};
    VRect m_tileSource{};
    VRect m_tileView{};
    bool m_mappingSet = false;
};
