#pragma once
// The overlay that shows a drag's feedback inside a dialog: a snapshot of the
// dialog's client area, one outline per dragged item (up to three, stacked 4
// pixels apart) following the cursor, and a marker around the pane where the drop
// would land. While parked it is a 1 x 1 item at (-1, -1). It hands the tracking
// and notifications it receives to the pane that runs the drag.

#include "framework/panes/ItemADMPane.h"

typedef struct _cairo_surface cairo_surface_t;

class FramePaneDD : public ItemADMPane
{
public:
    FramePaneDD(wxControl* item, void* userData);
    ~FramePaneDD() override;

    ItemPane* Clone() override;
    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    void Notify(jovADMNotifier* notifier) override;

    virtual void CopyValues(BaseADMItem* source);
    // The pane the tracking and notifications go to; null for none. Not owned.
    virtual void SetSourcePane(BaseADMItem* pane);
    // Shows the picture over the rectangle (the dialog's client area, from its
    // top-left corner); null for both parks the pane. The picture stays the
    // caller's. Does not redraw the item itself.
    virtual void ShowSnapshot(cairo_surface_t* image, const _t_ADMRect* rect);
    virtual void SetDragFrame(const PaneRect& frame, int32_t itemCount);
    // An empty rectangle removes the marker.
    virtual void SetDropMarker(const PaneRect& marker);
    // Told when the pane goes away, also when the dialog destroys the item under the
    // panes that use it: whoever handed the pane out forgets it. Null for none.
    void SetGoneHook(void (*hook)(FramePaneDD* pane)) { m_goneHook = hook; }

    BaseADMItem* GetSourcePane() const { return m_sourcePane; }
    cairo_surface_t* GetSnapshot() const { return m_snapshot; }

private:
    uint8_t m_firstTime = 1;
    BaseADMItem* m_sourcePane = nullptr;
    cairo_surface_t* m_snapshot = nullptr;
    _t_ADMRect m_snapshotRect{};
    PaneRect m_dragFrame{};
    int32_t m_itemCount = 0;
    PaneRect m_dropMarker{};
    void (*m_goneHook)(FramePaneDD* pane) = nullptr;
};
