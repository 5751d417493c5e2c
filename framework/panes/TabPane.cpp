/*
 * Shows a row of tabs above a page and keeps the pane of the current tab visible while the others
 * are hidden. SetTabs takes a table of titles, panes, offsets and values, places the panes under
 * the strip and broadcasts the current tab. Draw measures the titles and stores a rectangle for
 * each tab, which Track later uses to turn a button release into SelectTab. A new table or
 * selection sets m_firstDraw, which makes the next Draw repaint the page and show the current
 * pane. Panes in the table are moved and hidden here but never deleted.
 */
#include "framework/panes/TabPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/TabMenuButtonPane.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int32_t Round(double x)
{
    // Rounds to the nearest whole pixel, halves away from zero: 17 at a scale of 1.25 is 21.25 and
    // gives 21.
    return static_cast<int32_t>(std::lround(x));
}

void Line(jovADMDrawerSuite5& d, NDrawer* drawer, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const _t_ADMPoint a{x0, y0};
    const _t_ADMPoint b{x1, y1};
    d.DrawLine(drawer, &a, &b, 1.0f, 0);
}

void Colour(jovADMDrawerSuite5& d, NDrawer* drawer, uint32_t entry)
{
    d.SetRGBColor(drawer, GetPanelColor(entry));
}

} // namespace

void ClearTabPaneInfo(TabPaneInfo& info)
{
    info.count = 0;
    for (int32_t i = 0; i < kMaxTabs; ++i) {
        info.titles[i][0] = 0;
        info.panes[i] = nullptr;
        info.offsets[i] = TabPaneInfo::Offset{0, 0};
        info.values[i] = 0;
    }
}

TabPane::TabPane(wxControl* item, bool hideWhenEmpty)
    : ItemADMPane(item, nullptr), m_hideWhenEmpty(hideWhenEmpty)
{
    ClearTabPaneInfo(m_tabs);
    if (hideWhenEmpty)
        sADMItem.Show(m_item, 0);
}

TabPane::~TabPane() = default;

ItemPane* TabPane::Clone()
{
    auto* pane = new TabPane(CloneADMItem(), m_hideWhenEmpty);
    pane->CopyValues(this);
    return pane;
}

void TabPane::CopyValues(TabPane* other)
{
    m_hideWhenEmpty = other->m_hideWhenEmpty;
    m_moveMessage = other->m_moveMessage;
    m_resizeMessage = other->m_resizeMessage;
    m_setTabsMessage = other->m_setTabsMessage;
    m_tabValueMessage = other->m_tabValueMessage;
    m_tabPaneMessage = other->m_tabPaneMessage;
    // This comes last because SetTabs broadcasts with the message numbers copied above. The table
    // holds pointers, so both bars then refer to the same panes, and they are hidden and moved to
    // this bar's place.
    SetTabs(other->m_tabs, other->m_current);
}

ItemPane* TabPane::CurrentPane() const
{
    // Null both for an empty bar and for a tab that has no pane.
    return m_tabs.count > 0 ? m_tabs.panes[m_current] : nullptr;
}

void TabPane::BroadcastCurrent()
{
    int32_t value = m_tabs.count > 0 ? m_tabs.values[m_current] : 0;
    // The value is passed as the address of a local, so a listener has to copy it during the call.
    // With no tabs the listeners get 0 and then a null pane.
    BroadcastQuietly(m_tabValueMessage, &value);
    BroadcastQuietly(m_tabPaneMessage, CurrentPane());
}

void TabPane::SetTabs(const TabPaneInfo& table, int32_t current)
{
    // The old panes are hidden before the table is replaced; one that is missing from the new
    // table would otherwise stay on screen.
    for (int32_t i = 0; i < std::min(m_tabs.count, kMaxTabs); ++i)
        if (m_tabs.panes[i])
            m_tabs.panes[i]->Hide();
    // The table may be our own (CopyValues of ourselves), so copy through a temporary.
    const TabPaneInfo copy = table;
    m_tabs = copy;
    // The count bounds every later loop over the fixed arrays, so it is limited first. The current
    // index then follows it: asking for 5 with three tabs selects 2, and an empty bar keeps 0.
    m_tabs.count = std::clamp(m_tabs.count, 0, kMaxTabs);
    m_current = m_tabs.count > 0 ? std::clamp(current, 0, m_tabs.count - 1) : 0;
    if (m_tabs.count > 0) {
        if (m_hideWhenEmpty)
            sADMItem.Show(m_item, 1);
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(m_item, &r);
        const int32_t strip = Round(20.0 * GetPanelScaleY());
        for (int32_t i = 0; i < m_tabs.count; ++i)
            if (ItemPane* pane = m_tabs.panes[i]) {
                pane->Hide();
                // Offsets count from below the strip: with the item's top at 100, a vertical scale
                // of 1.5 and an offset of 4, the pane goes to 100 + 30 + 4 = 134.
                pane->MoveTo(r.left + m_tabs.offsets[i].h, r.top + strip + m_tabs.offsets[i].v);
            }
    } else if (m_hideWhenEmpty)
        sADMItem.Show(m_item, 0);
    BroadcastCurrent();
    m_firstDraw = true;
    sADMItem.Invalidate(m_item);
}

void TabPane::SelectTab(int32_t index)
{
    if (index < 0 || index >= m_tabs.count)
        return;
    // The old pane has to be hidden before m_current changes, because CurrentPane reads that
    // index.
    if (ItemPane* old = CurrentPane())
        old->Hide();
    m_current = index;
    if (ItemPane* now = CurrentPane())
        now->Show(true);
    m_firstDraw = true;
    BroadcastCurrent();
    sADMItem.Invalidate(m_item);
}

void TabPane::ChangeMessage(int32_t oldMessage, int32_t newMessage)
{
    // Each field holding the old number is changed, so two fields that share it both move to the
    // new one.
    for (int32_t* m :
         {&m_moveMessage, &m_resizeMessage, &m_setTabsMessage, &m_tabValueMessage, &m_tabPaneMessage})
        if (*m == oldMessage)
            *m = newMessage;
}

void TabPane::ListenToMessage(int32_t message, void* parameter)
{
    if (!parameter)
        return;
    int32_t h = 0, v = 0;
    if (message == m_moveMessage) {
        ReadPanePoint(parameter, h, v);
        MoveBy(h, v);
    } else if (message == m_resizeMessage) {
        ReadPanePoint(parameter, h, v);
        ResizeBy(h, v);
    } else if (message == m_setTabsMessage)
        SetTabs(*static_cast<const TabPaneInfo*>(parameter), 0);
}

bool TabPane::Track(jovADMTracker* tracker)
{
    jovADMTrackerSuite trackers;
    if (trackers.GetAction(tracker) == kADMButtonUpAction) {
        _t_ADMPoint p{};
        trackers.GetPoint(tracker, &p);
        for (int32_t i = 0; i < m_tabs.count; ++i) {
            // These rectangles date from the last Draw. Edges count as inside, so neighbours share
            // a column: with tabs at 0 to 50 and 50 to 100, a release at 50 picks the first, as
            // the search stops there.
            const _t_ADMRect& r = m_tabRects[i];
            if (p.h >= r.left && p.h <= r.right && p.v >= r.top && p.v <= r.bottom) {
                if (i != m_current)
                    SelectTab(i);
                break;
            }
        }
    }
    return BaseADMItem::Track(tracker);
}

void TabPane::Draw(NDrawer* drawer)
{
    // A hidden bar returns with m_firstDraw untouched, so the page fill and the showing of the
    // pane wait for the first visible draw.
    if (!sADMItem.IsVisible(m_item))
        return;
    jovADMDrawerSuite5 d;
    const double xs = GetPanelScaleX();
    const double ys = GetPanelScaleY();
    _t_ADMRect l0{};
    sADMItem.GetLocalRect(m_item, &l0);
    const int32_t tabHeight = Round(17 * ys);
    const int32_t gap = Round(8 * xs);
    const int32_t space = Round(6 * xs);
    // The page is filled with the panel's own colour, not erased: an erase paints it
    // white, which shows as a frame around the panes of the page on a dark panel.
    if (m_firstDraw) {
        Colour(d, drawer, 1);
        d.FillRect(drawer, &l0);
    }

    Colour(d, drawer, 11);
    Line(d, drawer, l0.right - 1, l0.top + tabHeight, l0.right - 1, l0.bottom - 1);
    Line(d, drawer, l0.right, l0.bottom - 1, l0.left, l0.bottom - 1);
    Line(d, drawer, l0.left, l0.bottom - 1, l0.left, l0.top + tabHeight);
    Colour(d, drawer, 23);
    Line(d, drawer, l0.left, l0.bottom, l0.right - 1, l0.bottom);

    _t_ADMRect l = l0;
    l.left += 1;
    l.top += 1;
    l.right -= 1;
    l.bottom -= 1;
    // Right limit for the tabs, leaving room at the end of the strip: at scale 1 and a width of
    // 200 it is 199 - 17 - 8 = 174.
    const int32_t available = l.right - tabHeight - gap;

    if (m_tabs.count > 0) {
        d.SetFontName(drawer, "Arial-Bold", Round(9 * ys));
        ADMFontInfo font{};
        d.GetFontInfo(drawer, &font);
        int32_t x = 0;
        int32_t largest = 0;
        for (int32_t i = 0; i < m_tabs.count; ++i) {
            // Text widths depend on the font set just above. A title 40 wide at scale 1 takes 40 +
            // 8 + 6 = 54, and the next tab starts where this one ends.
            const int32_t right = x + d.GetTextWidth(drawer, m_tabs.titles[i]) + gap + space;
            m_tabRects[i] = _t_ADMRect{x, 0, right, tabHeight};
            largest = std::max(largest, right);
            x = right;
        }
        if (largest > available && m_tabs.count > 1) {
            const int32_t over = largest - available;
            // Tabs that are too wide together overlap, each shifted by one step more than the one
            // before. The division rounds up so that the last tab fits: four tabs ending at 200
            // with 174 available are 26 over, the step is 28 / 3 = 9, and the last one moves 27 to
            // end at 173. A single tab is left out, as it would divide by zero.
            const int32_t step = (over + m_tabs.count - 2) / (m_tabs.count - 1);
            for (int32_t i = 0; i < m_tabs.count; ++i) {
                m_tabRects[i].left -= i * step;
                m_tabRects[i].right -= i * step;
            }
            // Measured again, since after the shift an earlier, wider tab may reach further right
            // than the last one.
            largest = 0;
            for (int32_t i = 0; i < m_tabs.count; ++i)
                largest = std::max(largest, m_tabRects[i].right);
        }

        auto title = [&](const _t_ADMRect& r, int32_t i) {
            Colour(d, drawer, 29);
            const _t_ADMRect box{r.left, r.top + (r.bottom - r.top) / 2 - font.height / 2 + 2, r.right,
                                 r.top + (r.bottom - r.top) / 2 - font.height / 2 + 2 + font.height};
            d.DrawTextCentered(drawer, m_tabs.titles[i], &box);
        };
        auto sides = [&](const _t_ADMRect& r) {
            Colour(d, drawer, 11);
            Line(d, drawer, r.left, r.bottom, r.left, r.top);
            Line(d, drawer, r.left, r.top + 1, r.right, r.top + 1);
            Line(d, drawer, r.right, r.top, r.right, r.bottom);
        };
        auto other = [&](int32_t i) {
            const _t_ADMRect r = m_tabRects[i];
            sides(r);
            Line(d, drawer, r.right, r.bottom, r.left, r.bottom);
            Colour(d, drawer, 19);
            d.FillRect(drawer, &r);
            Colour(d, drawer, 24);
            Line(d, drawer, r.left + 1, r.top + 2, r.right - 1, r.top + 2);
            title(r, i);
        };
        // Tabs are painted from both ends towards the current one, so where they overlap the
        // nearer tab covers the farther, and the current tab comes last, on top.
        for (int32_t i = 0; i < m_current; ++i)
            other(i);
        for (int32_t i = m_tabs.count - 1; i > m_current; --i)
            other(i);
        // The current tab is one with the page: the panel's colour under its title,
        // whatever the tabs drawn before it left there.
        const _t_ADMRect r = m_tabRects[m_current];
        Colour(d, drawer, 1);
        d.FillRect(drawer, &r);
        sides(r);
        Colour(d, drawer, 23);
        Line(d, drawer, r.left + 1, r.top + 2, r.right - 1, r.top + 2);
        Colour(d, drawer, 11);
        // The strip's lower line starts only after the tabs. The other tabs draw their own bottom
        // line, while the current one has none and stays open to the page.
        Line(d, drawer, largest, l0.top + tabHeight, l0.right, l0.top + tabHeight);
        Colour(d, drawer, 23);
        // The second line, one pixel lower, is broken under the current tab; the left piece is
        // needed only when tabs stand before it.
        Line(d, drawer, r.right, l0.top + tabHeight + 1, l0.right - 2, l0.top + tabHeight + 1);
        if (m_current > 0)
            Line(d, drawer, l0.left + 1, l0.top + tabHeight + 1, r.left, l0.top + tabHeight + 1);
        title(r, m_current);
    }

    if (m_firstDraw) {
        // The pane is shown only now, after the page fill, and once per change of table or tab.
        if (ItemPane* pane = CurrentPane())
            pane->Show(true);
        m_firstDraw = false;
    }
    // The button is redrawn after the bar, whose painting may have covered it. A bar used without
    // a button skips this.
    if (m_menuButton) {
        sADMItem.Invalidate(m_menuButton->GetItem());
        sADMItem.Update(m_menuButton->GetItem(), false);
    }
}
