/*
 * Draws the feedback of a drag over the dialog: a picture of what lies beneath, the outlines of
 * the dragged items and a drop marker. ShowSnapshot places the pane and raises it, or parks it
 * outside the dialog. The two rectangle setters store their value and ask for a redraw, and Draw
 * puts the layers together. Mouse and notifier events are passed to the source pane, so it keeps
 * following the drag while this pane is on top.
 */
#include "framework/panes/FramePaneDD.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMDrawerSuite5.h"

#include <cairo.h>
#include <wx/control.h>

namespace {

bool IsEmpty(const PaneRect& r)
{
    return !(r.left < r.right && r.top < r.bottom);
}

// A one-pixel black closed path through the corners, unsmoothed: (x, y) name
// pixels, so the path runs through their centres.
void StrokeOutline(cairo_t* cr, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    cairo_move_to(cr, left + 0.5, top + 0.5);
    cairo_line_to(cr, right + 0.5, top + 0.5);
    cairo_line_to(cr, right + 0.5, bottom + 0.5);
    cairo_line_to(cr, left + 0.5, bottom + 0.5);
    cairo_close_path(cr);
    cairo_stroke(cr);
}

// Saves the cairo state and restores it at the end of the scope. Copying is ruled out because a
// second restore would have no matching save.
class PenScope
{
public:
    explicit PenScope(cairo_t* cr) : m_cr(cr)
    {
        cairo_save(m_cr);
        cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(m_cr, 1.0);
        cairo_set_source_rgba(m_cr, 0, 0, 0, 1);
    }
    ~PenScope() { cairo_restore(m_cr); }
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

private:
    cairo_t* m_cr;
};

} // namespace

FramePaneDD::FramePaneDD(wxControl* item, void* userData) : ItemADMPane(item, userData)
{
    // One pixel in size at (-1, -1), the parked pane covers nothing inside the dialog.
    const _t_ADMRect parked{0, 0, 1, 1};
    sADMItem.SetBoundsRect(m_item, &parked);
    sADMItem.Move(m_item, -1, -1);
}

FramePaneDD::~FramePaneDD()
{
    // Tells the holder that its pointer is about to go stale; the base class part still exists at
    // this point.
    if (m_goneHook)
        m_goneHook(this);
}

ItemPane* FramePaneDD::Clone()
{
    // The snapshot, source pane and hook of this pane are not handed to the clone.
    return new FramePaneDD(CloneADMItem(), nullptr);
}

int32_t FramePaneDD::Init()
{
    m_firstTime = 0;
    return 0;
}

void FramePaneDD::Draw(NDrawer* drawer)
{
    if (m_firstTime)
        Init();
    if (!sADMItem.IsVisible(m_item))
        return;
    jovADMDrawerSuite5 draw;
    // Without a snapshot the pane is plain panel colour, and neither outlines nor marker are
    // drawn.
    if (!m_snapshot) {
        _t_ADMRect local{};
        sADMItem.GetLocalRect(m_item, &local);
        draw.SetRGBColor(drawer, GetPanelColor(1));
        draw.FillRect(drawer, &local);
        return;
    }
    cairo_t* cr = draw.GetPortRef(drawer);
    if (!cr)
        return;

    // Saved so that the clip and the scale of the picture do not reach the outlines drawn after
    // it.
    cairo_save(cr);
    const int32_t width = cairo_image_surface_get_width(m_snapshot);
    const int32_t height = cairo_image_surface_get_height(m_snapshot);
    // Right and bottom are taken as the shown size, which holds for a rectangle starting at (0,
    // 0).
    const int32_t shownWidth = m_snapshotRect.right;
    const int32_t shownHeight = m_snapshotRect.bottom;
    if (width > 0 && height > 0 && shownWidth > 0 && shownHeight > 0) {
        cairo_rectangle(cr, m_snapshotRect.left, m_snapshotRect.top, shownWidth, shownHeight);
        cairo_clip(cr);
        cairo_translate(cr, m_snapshotRect.left, m_snapshotRect.top);
        // Scales after moving, so the offset stays in dialog pixels. An image 400 wide shown at
        // 200 is scaled by 0.5.
        cairo_scale(cr, double(shownWidth) / width, double(shownHeight) / height);
        cairo_set_source_surface(cr, m_snapshot, 0, 0);
        cairo_paint(cr);
    }
    cairo_restore(cr);

    if (!IsEmpty(m_dragFrame)) {
        const PenScope pen(cr);
        // A count of 0 or less still draws one outline.
        const int32_t count = m_itemCount > 1 ? m_itemCount : 1;
        for (int32_t i = 0; i < count; ++i) {
            // Each further item is shifted 4 pixels right and down. A frame from 10 to 50 gives an
            // outline from 11 to 48, then one from 15 to 52.
            const int32_t left = m_dragFrame.left + 1 + 4 * i, right = m_dragFrame.right - 2 + 4 * i;
            const int32_t top = m_dragFrame.top + 1 + 4 * i, bottom = m_dragFrame.bottom - 2 + 4 * i;
            if (left < right && top < bottom)
                StrokeOutline(cr, left, top, right, bottom);
        }
    }
    if (!IsEmpty(m_dropMarker)) {
        const PenScope pen(cr);
        StrokeOutline(cr, m_dropMarker.left, m_dropMarker.top, m_dropMarker.right - 1, m_dropMarker.bottom);
    }
    // Finishes pending cairo drawing before other code touches the surface directly.
    cairo_surface_flush(cairo_get_target(cr));
}

bool FramePaneDD::Track(jovADMTracker* tracker)
{
    // The source pane sees the event first, but its result is dropped and the base class decides
    // the return value.
    if (m_sourcePane)
        m_sourcePane->Track(tracker);
    return BaseADMItem::Track(tracker);
}

void FramePaneDD::Notify(jovADMNotifier* notifier)
{
    if (m_sourcePane)
        m_sourcePane->Notify(notifier);
}

void FramePaneDD::CopyValues(BaseADMItem*) {}

void FramePaneDD::SetSourcePane(BaseADMItem* pane)
{
    m_sourcePane = pane;
}

void FramePaneDD::ShowSnapshot(cairo_surface_t* image, const _t_ADMRect* rect)
{
    // The pointer is kept without taking a reference, so the caller has to keep the image alive
    // until it is replaced here.
    m_snapshot = image;
    if (rect) {
        m_snapshotRect = *rect;
        sADMItem.SetBoundsRect(m_item, rect);
        sADMItem.Move(m_item, 0, 0);
        // Over every other item of the dialog while it shows.
        if (m_item)
            m_item->Raise();
    } else {
        m_snapshotRect = _t_ADMRect{};
        const _t_ADMRect parked{0, 0, 1, 1};
        sADMItem.SetBoundsRect(m_item, &parked);
        sADMItem.Move(m_item, -1, -1);
    }
}

void FramePaneDD::SetDragFrame(const PaneRect& frame, int32_t itemCount)
{
    // An empty rectangle takes the outlines away at the next redraw.
    m_dragFrame = frame;
    m_itemCount = itemCount;
    sADMItem.Invalidate(m_item);
}

void FramePaneDD::SetDropMarker(const PaneRect& marker)
{
    m_dropMarker = marker;
    sADMItem.Invalidate(m_item);
}
