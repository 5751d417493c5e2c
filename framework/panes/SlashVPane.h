#pragma once
// The thin vertical bar between two panes that the user drags sideways to share the
// width between them. Each neighbour is asked through its FitWidth how wide it is
// willing to be; the bar moves by what both accept and hides a neighbour given no
// width. Moving or resizing the bar moves and resizes the three together.

#include "framework/panes/ItemADMPane.h"

#include <cstdint>

// How a change of width dw is shared: the bar and the right pane move right by the
// half (truncated towards zero) that the left pane grows by; the right pane grows by
// the rest.
struct SlashResize
{
    int32_t barMove;
    int32_t leftGrow;
    int32_t rightMove;
    int32_t rightGrow;
    bool operator==(const SlashResize&) const = default;
};

class SlashVPane : public ItemADMPane
{
public:
    // The flag is taken for the callers' sake and not used.
    SlashVPane(wxControl* item, ItemPane* left, ItemPane* right, bool unused, void* userData);
    ~SlashVPane() override;

    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;

    virtual void CopySettings(SlashVPane* source);
    // Moves the bar towards dx pixels, by as much as the neighbours accept; returns 1.
    virtual int32_t DoHand(int32_t dx, int32_t dy);
    virtual void CollapseLeft();
    virtual void CollapseRight();

    // A new bar on a copy of the item, without neighbours.
    ItemPane* Clone() override;
    // The union of the left neighbour, the right neighbour and the bar.
    void GetBounds(PaneRect& bounds) override;
    void MoveBy(int32_t dh, int32_t dv) override;
    void ResizeBy(int32_t dw, int32_t dh) override;

    static SlashResize SplitResize(int32_t dw);

    void SetDraggable(bool on) { m_draggable = on ? 1 : 0; }
    bool IsDraggable() const { return m_draggable != 0; }
    void SetLiveResize(bool on) { m_liveResize = on ? 1 : 0; }
    bool IsLiveResize() const { return m_liveResize != 0; }
    int32_t AppliedOffset() const { return m_appliedOffsetH; }

private:
    // The neighbour's frame, or an empty one for a missing or hidden neighbour.
    static PaneRect VisibleFrame(ItemPane* pane);
    _t_ADMRect ItemBounds() const;

    uint8_t m_draggable = 1;
    uint8_t m_liveResize = 1;
    ItemPane* m_itemLeft = nullptr;
    ItemPane* m_itemRight = nullptr;
    int32_t m_lastPointH = 0;
    int32_t m_lastPointV = 0;
    _t_ADMRect m_boundsAtPress{};
    int32_t m_dragOffsetH = 0;
    int32_t m_dragOffsetV = 0;
    int32_t m_appliedOffsetH = 0;
    int32_t m_appliedOffsetV = 0;
};
