/*
 * Steps a triangle through its allowed directions on each user change and sends the new state to
 * listeners. Notify updates m_state before it asks for a repaint and broadcasts, so both use the
 * new value. Draw takes the grey from the panel and leaves the geometry to Paint, which needs only
 * a cairo context, a size and a state.
 */
#include "plugins/colorations/panes/DisclosureTrianglePane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMDrawerSuite5.h"

#include <cairo.h>
#include <stdexcept>

namespace {

struct Corner
{
    int32_t x, y;
};

// The three corners of a state, from the centre.
bool Corners(int32_t state, int32_t cx, int32_t cy, Corner (&c)[3])
{
    switch (state) {
    case 0:
        c[0] = {cx - 3, cy}, c[1] = {cx + 2, cy - 4}, c[2] = {cx + 2, cy + 5};
        return true;
    // States 1 and 3 have the same downward shape six pixels apart: the tip is at cy - 3 here and
    // at cy + 3 in state 3.
    case 1:
        c[0] = {cx, cy - 3}, c[1] = {cx - 4, cy - 8}, c[2] = {cx + 5, cy - 8};
        return true;
    case 2:
        c[0] = {cx + 3, cy}, c[1] = {cx - 2, cy - 4}, c[2] = {cx - 2, cy + 5};
        return true;
    case 3:
        c[0] = {cx, cy + 3}, c[1] = {cx - 4, cy - 2}, c[2] = {cx + 5, cy - 2};
        return true;
    // An unknown state makes Paint return without drawing.
    default:
        return false;
    }
}

void Fill(cairo_t* cr, const Corner (&c)[3], int32_t dy, double grey)
{
    cairo_move_to(cr, c[0].x, c[0].y + dy);
    cairo_line_to(cr, c[1].x, c[1].y + dy);
    cairo_line_to(cr, c[2].x, c[2].y + dy);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, grey, grey, grey, 1.0);
    cairo_fill(cr);
}

} // namespace

DisclosureTrianglePane::DisclosureTrianglePane(wxControl* item, int32_t state, bool allow0, bool allow1,
                                               bool allow2, bool allow3, void* userData, bool enabled)
    : ItemADMPane(item, userData), m_initiallyEnabled(enabled ? 1 : 0),
      m_state(state), m_allowed{uint8_t(allow0), uint8_t(allow1), uint8_t(allow2), uint8_t(allow3)}
{
    if (!allow0 && !allow1 && !allow2 && !allow3)
        throw std::invalid_argument("a disclosure triangle needs at least one allowed state");
}

DisclosureTrianglePane::~DisclosureTrianglePane() = default;

int32_t DisclosureTrianglePane::Init()
{
    m_needsInit = 0;
    sADMItem.Enable(m_item, m_initiallyEnabled);
    return 0;
}

void DisclosureTrianglePane::Paint(cairo_t* cr, int32_t width, int32_t height, int32_t state, double textGrey)
{
    Corner c[3] = {};
    // Integer division fixes the centre: a 20 by 20 item gives (9, 10), so state 2 has corners
    // (12, 10), (7, 6) and (7, 15) before the upward shift.
    if (!cr || !Corners(state, (width - 1) / 2, height / 2, c))
        return;
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // The edge must be filled first: the second fill, one pixel lower, covers all but its upper
    // rim. A text grey of 0.2 gives an edge of 0.8.
    Fill(cr, c, -2, 1.0 - textGrey);
    Fill(cr, c, -1, textGrey);
    cairo_restore(cr);
}

void DisclosureTrianglePane::Draw(NDrawer* drawer)
{
    if (m_needsInit)
        Init();
    if (!sADMItem.IsVisible(m_item))
        return;
    jovADMDrawerSuite5 draw;
    const _t_ADMRect local = LocalRect();
    // Cleared before the enabled check, so disabling the item removes a triangle drawn earlier.
    draw.ClearRect(drawer, &local);
    if (!sADMItem.IsEnabled(m_item))
        return;
    // Only the red channel is read, its high byte scaled to 0..1: 0x8000 becomes 128 / 255, about
    // 0.5.
    const double grey = (GetPanelColor(29)->red >> 8) / 255.0;
    Paint(draw.GetPortRef(drawer), local.right - local.left, local.bottom - local.top, m_state, grey);
}

int32_t DisclosureTrianglePane::NextState() const
{
    int32_t state = m_state;
    // Adding 4 before the last remainder keeps the index in 0..3 even for a negative state: -1
    // leads to 0. With only 0 and 2 allowed, state 0 tries 1 and stops at 2; with one state
    // allowed, the loop comes back to it.
    do
        state = ((state % 4) + 4 + 1) % 4;
    while (!m_allowed[size_t(state)]);
    return state;
}

void DisclosureTrianglePane::Notify(jovADMNotifier* notifier)
{
    if (!IsUserChanged(notifier))
        return;
    m_state = NextState();
    sADMItem.Invalidate(m_item);
    BroadcastState();
}

void DisclosureTrianglePane::BroadcastState()
{
    // Listeners receive the address of the member itself, so they should copy the value if they
    // need it later.
    BroadcastQuietly(m_stateMessage, &m_state);
}

// Neither repaints nor broadcasts; the copied state shows at the next draw.
void DisclosureTrianglePane::CopySettings(DisclosureTrianglePane* source)
{
    m_state = source->m_state;
    m_allowed = source->m_allowed;
    m_initiallyEnabled = source->m_initiallyEnabled;
    m_stateMessage = source->m_stateMessage;
}

void DisclosureTrianglePane::ReplaceMessage(int32_t oldMessage, int32_t newMessage)
{
    RenumberMessage(m_stateMessage, oldMessage, newMessage);
}

ItemPane* DisclosureTrianglePane::Clone()
{
    auto* pane = new DisclosureTrianglePane(CloneADMItem(), m_state, m_allowed[0], m_allowed[1], m_allowed[2],
                                            m_allowed[3], nullptr, m_initiallyEnabled != 0);
    // Needed for the message number, which the constructor does not take; without it a clone of a
    // renumbered triangle would send 18056.
    pane->CopySettings(this);
    return pane;
}
