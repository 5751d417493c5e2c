#pragma once
// The pane over one dialog-manager item: the item's callbacks (BaseADMItem), the
// pane operations done on the item (ItemPane), one holder of the panel globals and
// an offscreen cache. Deleting the pane destroys its item.

#include "framework/panes/BaseADMItem.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ItemADMOffscreen.h"
#include "framework/panes/ItemPane.h"

class CLayoutItem;

class ItemADMPane : public BaseADMItem, public ItemPane, public GlobalsADMItem
{
public:
    ItemADMPane(wxControl* item, void* userData);
    ~ItemADMPane() override;

    ItemPane* Clone() override;
    void GetBounds(PaneRect& bounds) override;
    void MoveBy(int32_t dh, int32_t dv) override;
    void ResizeBy(int32_t dw, int32_t dh) override;
    void MoveTo(int32_t h, int32_t v) override;
    void SizeTo(int32_t width, int32_t height) override;
    void Show(bool show) override;
    void Hide() override;
    bool IsVisible() override;

    virtual const char* GetItemType();
    // Called on a fresh clone with the pane it was cloned from.
    virtual void CopyFrom(ItemADMPane* source);
    virtual void ScaleBounds(double sx, double sy);
    virtual void TargetGained();
    virtual void TargetLost();

    // A new item of the same dialog, with the id one above the highest, and this
    // item's bounds, type, style, font, justification, units, precision, colours
    // and tip.
    wxControl* CloneADMItem();

protected:
    // The frame of the standard panes' drawing: false for an invisible item,
    // else the panel transform is set on the drawer until EndPanelDraw.
    bool BeginPanelDraw(NDrawer* drawer);
    void EndPanelDraw(NDrawer* drawer);
    // True for the pre-selection notifier that ends a pane's first time.
    static bool IsPreSelection(jovADMNotifier* notifier);
    static bool IsUserChanged(jovADMNotifier* notifier);
    // The item's own rectangle (0, 0 at its top left).
    _t_ADMRect LocalRect() const;
    // Draws the item now and marks it for the next paint as well.
    void UpdateAndInvalidate();
    // Draws a layout item over the item's local rectangle into the pane's offscreen at the
    // panel resolution, in the panel's text colour, and shows the offscreen at the
    // drawer's origin: the panes whose text a layout item draws.
    void DrawLayoutItemOffscreen(NDrawer* drawer, CLayoutItem& layoutItem);
    // The index of the entry a user's menu choice made active; false for any other
    // notification or without an active entry.
    bool GetChosenEntry(jovADMNotifier* notifier, int32_t& index);
    // Stores the pressed state a tracked mouse event gives (a left-button press)
    // and redraws the item when it changed.
    void FollowPress(jovADMTracker* tracker, uint8_t& pressed);

    ItemADMOffscreen m_offscreen;
};
