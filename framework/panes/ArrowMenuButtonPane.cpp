/*
 * Draws a menu button as a small arrow with an optional frame and passes the chosen menu entry on
 * to listeners. Initialisation is lazy: the first Draw or Notify runs Init, which applies the
 * enabled state given to the constructor. Draw then reads that state back from the item to pick
 * the arrow's opacity, and Notify turns a choice into a Broadcast.
 */
#include "framework/panes/ArrowMenuButtonPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMDrawerSuite5.h"

#include <cairo.h>

namespace {

// The right-pointing triangle of the arrow, moved down by dv.
void ArrowPath(cairo_t* cr, int32_t cx, int32_t cy, int32_t dv)
{
    cairo_move_to(cr, cx + 3, cy + dv);
    cairo_line_to(cr, cx - 2, cy - 4 + dv);
    cairo_line_to(cr, cx - 2, cy + 5 + dv);
    cairo_close_path(cr);
}

void DrawArrow(cairo_t* cr, const _t_ADMRect& r, uint8_t alpha)
{
    // In a 20 by 20 item cx is 9 and cy is 10, so the arrow filled with dv -1 has its tip at (12,
    // 9) and its back edge at x 7 from y 5 to 14.
    const int32_t cx = (r.right - r.left - 1) / 2;
    const int32_t cy = (r.bottom - r.top) / 2;
    // Only the red component is read, so the arrow is always grey; the shift reduces it to 0 to
    // 255 before scaling to 0 to 1.
    const double g = (GetPanelColor(29)->red >> 8) / 255.0;
    const double a = alpha / 255.0;
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    // The relief: the arrow in the opposite grey one pixel higher shows as a line
    // along its upper edges once the arrow itself is filled over it.
    ArrowPath(cr, cx, cy, -2);
    cairo_set_source_rgba(cr, 1.0 - g, 1.0 - g, 1.0 - g, a);
    cairo_fill(cr);
    ArrowPath(cr, cx, cy, -1);
    cairo_set_source_rgba(cr, g, g, g, a);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace

ArrowMenuButtonPane::ArrowMenuButtonPane(wxControl* item, void* userData, bool enableAtInit, bool framed)
    : ItemADMPane(item, userData), m_enableAtInit(enableAtInit ? 1 : 0), m_framed(framed ? 1 : 0)
{
    sADMItem.SetMask(m_item, -1);
}

ArrowMenuButtonPane::~ArrowMenuButtonPane() = default;

ItemPane* ArrowMenuButtonPane::Clone()
{
    auto* pane = new ArrowMenuButtonPane(CloneADMItem(), nullptr, true, true);
    pane->CopyFrom(this);
    return pane;
}

int32_t ArrowMenuButtonPane::Init()
{
    // Cleared before Enable, so a draw or notification arriving during that call does not run Init
    // again.
    m_firstTime = 0;
    sADMItem.Enable(m_item, m_enableAtInit);
    return 0;
}

void ArrowMenuButtonPane::Draw(NDrawer* drawer)
{
    if (m_firstTime)
        Init();
    if (!sADMItem.IsVisible(m_item))
        return;
    jovADMDrawerSuite5 draw;
    _t_ADMRect local{};
    sADMItem.GetLocalRect(m_item, &local);
    // A disabled item gets the same arrow at about half opacity (128 of 255).
    if (cairo_t* cr = draw.GetPortRef(drawer))
        DrawArrow(cr, local, sADMItem.IsEnabled(m_item) ? 255 : 128);
    if (m_framed) {
        draw.SetRGBColor(drawer, GetPanelColor(11));
        draw.DrawRect(drawer, &local, 1.0f, 0);
    }
}

bool ArrowMenuButtonPane::Track(jovADMTracker* tracker)
{
    FollowPress(tracker, m_pressed);
    return BaseADMItem::Track(tracker);
}

void ArrowMenuButtonPane::Notify(jovADMNotifier* notifier)
{
    if (m_firstTime)
        Init();
    int32_t index = 0;
    // The index counts only when GetChosenEntry returns true; otherwise nothing is broadcast.
    if (GetChosenEntry(notifier, index))
        Broadcast(index);
}

void ArrowMenuButtonPane::Broadcast(int32_t index)
{
    // The address is that of a parameter on this stack frame, so a listener must read the index
    // during the call and not keep the pointer.
    BroadcastQuietly(kPaneEntryChosen, &index);
}
