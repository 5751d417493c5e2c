/*
 * Acts as a draggable vertical divider between two neighbour panes, which it points to but does
 * not delete. Track turns a drag into a horizontal shift and the collapse methods ask for a whole
 * pane width; both go through DoHand, which negotiates the shift with the neighbours by FitWidth
 * before anything moves. To the outside the three act as one pane: GetBounds joins their frames,
 * and MoveBy and ResizeBy carry the neighbours along.
 */
#include "framework/panes/SlashVPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/utilities/CLogMessages.h"

#include <string>

namespace {

int32_t Width(const PaneRect& r)
{
    return r.right - r.left;
}

int32_t Height(const PaneRect& r)
{
    return r.bottom - r.top;
}

// Matches the zero frame VisibleFrame gives for a null or hidden pane. A frame with no width but
// some height does not count as empty.
bool IsEmptyFrame(const PaneRect& r)
{
    return r.left == r.right && r.top == r.bottom;
}

void Widen(_t_ADMRect& sum, const PaneRect& r)
{
    sum.left = std::min<int32_t>(sum.left, r.left);
    sum.top = std::min<int32_t>(sum.top, r.top);
    sum.right = std::max<int32_t>(sum.right, r.right);
    sum.bottom = std::max<int32_t>(sum.bottom, r.bottom);
}

std::string FrameText(const PaneRect& r)
{
    return std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ",  ";
}

} // namespace

SlashVPane::SlashVPane(wxControl* item, ItemPane* left, ItemPane* right, bool, void* userData)
    : ItemADMPane(item, userData), m_itemLeft(left), m_itemRight(right)
{
    // -1 sets every bit of the mask.
    sADMItem.SetMask(m_item, -1);
}

SlashVPane::~SlashVPane() = default;

_t_ADMRect SlashVPane::ItemBounds() const
{
    _t_ADMRect r{};
    sADMItem.GetBoundsRect(m_item, &r);
    return r;
}

void SlashVPane::Draw(NDrawer* drawer)
{
    if (!sADMItem.IsVisible(m_item) || !m_draggable)
        return;
    const _t_ADMRect local = LocalRect();
    const int32_t cx = (local.right - local.left) / 2;
    const int32_t cy = (local.bottom - local.top) / 2;
    jovADMDrawerSuite5 draw;
    // Draws a grip of four dark dots, each with a light one diagonally below right, 4 pixels
    // apart. In a bar 100 high cy is 50, so the dark dots lie in rows 42, 46, 50 and 54.
    for (int32_t k = 0; k < 4; ++k) {
        const _t_ADMRect dark{cx - 1, cy - 8 + 4 * k, cx, cy - 7 + 4 * k};
        draw.SetADMColor(drawer, ADMColor(0));
        draw.FillRect(drawer, &dark);
        const _t_ADMRect light{cx, cy - 7 + 4 * k, cx + 1, cy - 6 + 4 * k};
        draw.SetADMColor(drawer, ADMColor(1));
        draw.FillRect(drawer, &light);
    }
}

bool SlashVPane::Track(jovADMTracker* tracker)
{
    jovADMTrackerSuite trackers;
    sADMBasic.SetCursor(m_item, sADMItem.GetPluginRef(m_item), "Cursor_Move_GuideV", "png", 8, 8);
    _t_ADMPoint point{};
    trackers.GetPoint(tracker, &point);
    const ADMAction action = trackers.GetAction(tracker);
    const _t_ADMRect bounds = ItemBounds();
    // The tracker's point is relative to the bar, which itself moves during a drag. Adding the
    // bar's bounds gives a position that can be compared from one event to the next.
    const int32_t h = point.h + bounds.left;
    const int32_t v = point.v + bounds.top;
    if (action == kADMButtonDownAction) {
        m_lastPointH = h;
        m_lastPointV = v;
        m_boundsAtPress = bounds;
        m_dragOffsetH = m_dragOffsetV = 0;
        m_appliedOffsetH = m_appliedOffsetV = 0;
        WriteLogMessage(("SlashVPane Track DidButtonGoDown ptTracker.h = " + std::to_string(h)).c_str(),
                        true);
    } else if (action == kADMMouseMovedDownAction && m_draggable) {
        const int32_t dh = h - m_lastPointH;
        const int32_t dv = v - m_lastPointV;
        WriteLogMessage(("SlashVPane Track DidMouseMoveWhileDown ptTracker.h = " + std::to_string(h) +
                         " /  ptOffset.h = " + std::to_string(dh))
                            .c_str(),
                        true);
        if (dh != 0) {
            m_dragOffsetH += dh;
            m_dragOffsetV += dv;
            if (m_dragOffsetH != m_appliedOffsetH) {
                if (m_liveResize)
                    DoHand(m_boundsAtPress.left + m_dragOffsetH - bounds.left, 0);
                m_appliedOffsetH = m_dragOffsetH;
                m_appliedOffsetV = m_dragOffsetV;
            }
        }
        m_lastPointH = h;
        m_lastPointV = v;
    } else if (action == kADMButtonUpAction) {
        WriteLogMessage("SlashVPane Track DidButtonGoUp ", true);
    }
    return BaseADMItem::Track(tracker);
}

// The source must not be null. The neighbours are not copied.
void SlashVPane::CopySettings(SlashVPane* source)
{
    m_draggable = source->m_draggable;
    m_liveResize = source->m_liveResize;
}

PaneRect SlashVPane::VisibleFrame(ItemPane* pane)
{
    PaneRect r{};
    if (pane != nullptr && pane->IsVisible())
        pane->GetBounds(r);
    return r;
}

// A positive dx moves the bar right, growing the left neighbour and shrinking the right one; the
// second parameter is unused. The result is 1 even when nothing moves.
int32_t SlashVPane::DoHand(int32_t dx, int32_t)
{
    const PaneRect left = VisibleFrame(m_itemLeft);
    const PaneRect right = VisibleFrame(m_itemRight);
    _t_ADMRect all = ItemBounds();
    // Hidden or missing neighbours are left out, as their zero frame would stretch the room to the
    // origin.
    for (const PaneRect& r : {left, right})
        if (!IsEmptyFrame(r))
            Widen(all, r);
    const int32_t roomW = all.right - all.left;
    const int32_t roomH = all.bottom - all.top;

    bool showLeft = true;
    bool showRight = true;
    if (m_itemLeft != nullptr && m_itemRight != nullptr) {
        // Asks the left neighbour for its width given dx; false when it takes none.
        auto askLeft = [&](int32_t& d) {
            int32_t w = Width(left) + d;
            int32_t hgt = Height(left);
            // FitWidth may change w, and d becomes the shift the pane accepted. A left pane 200
            // wide offered 250 that takes 230 cuts dx from 50 to 30; an answer of 0 makes dx -200,
            // giving all its width to the right pane.
            m_itemLeft->FitWidth(w, hgt, roomW, roomH);
            showLeft = w != 0;
            d = w - Width(left);
            return showLeft;
        };
        auto askRight = [&](int32_t& d) {
            int32_t w = Width(right) - d;
            int32_t hgt = Height(right);
            m_itemRight->FitWidth(w, hgt, roomW, roomH);
            showRight = w != 0;
            d = Width(right) - w;
            return showRight;
        };
        // The growing side is asked first; the other only while the first stays shown.
        for (int pass = 0; pass < 2; ++pass) {
            if (dx > 0) {
                if (askLeft(dx))
                    askRight(dx);
            } else {
                if (askRight(dx))
                    askLeft(dx);
            }
        }
    } else if (m_itemLeft != nullptr) {
        dx = roomW - Width(left);
    } else if (m_itemRight != nullptr) {
        dx = Width(right) - roomW;
    }

    if (dx != 0) {
        // The base method is named because SlashVPane::MoveBy would carry both neighbours along.
        ItemADMPane::MoveBy(dx, 0);
        if (m_itemLeft != nullptr) {
            m_itemLeft->Show(showLeft);
            m_itemLeft->ResizeBy(dx, 0);
        }
        if (m_itemRight != nullptr) {
            m_itemRight->Show(showRight);
            // Shrinking by dx and then moving by dx keeps the right edge fixed: 210..510 with a dx
            // of 20 becomes 230..510.
            m_itemRight->ResizeBy(-dx, 0);
            m_itemRight->MoveBy(dx, 0);
        }
        WriteLogMessage("SlashVPane::DoHand", true);
        WriteLogMessage((" mItemLeft: " + FrameText(VisibleFrame(m_itemLeft))).c_str(), true);
        WriteLogMessage((" mItemRight: " + FrameText(VisibleFrame(m_itemRight))).c_str(), true);
    }
    return 1;
}

// Asks for a shift of minus the pane's width, so a visible left pane is offered a width of 0
// unless the right one, asked first, accepts less. The pane is hidden only if its FitWidth answers
// 0.
void SlashVPane::CollapseLeft()
{
    if (m_itemLeft == nullptr)
        return;
    PaneRect r{};
    m_itemLeft->GetBounds(r);
    DoHand(r.left - r.right, 0);
}

void SlashVPane::CollapseRight()
{
    if (m_itemRight == nullptr)
        return;
    PaneRect r{};
    m_itemRight->GetBounds(r);
    DoHand(r.right - r.left, 0);
}

ItemPane* SlashVPane::Clone()
{
    // The clone has no neighbours, so moving or resizing it affects only its own item.
    auto* pane = new SlashVPane(CloneADMItem(), nullptr, nullptr, false, nullptr);
    pane->CopySettings(this);
    return pane;
}

void SlashVPane::GetBounds(PaneRect& bounds)
{
    PaneRect sum{};
    auto take = [&sum](const PaneRect& r) {
        // Until the sum has an area the next frame replaces it, so the initial zero rectangle does
        // not pull the union to the origin. Unlike in DoHand, hidden neighbours are counted too.
        if (sum.left < sum.right && sum.top < sum.bottom) {
            sum.left = std::min(sum.left, r.left);
            sum.top = std::min(sum.top, r.top);
            sum.right = std::max(sum.right, r.right);
            sum.bottom = std::max(sum.bottom, r.bottom);
        } else {
            sum = r;
        }
    };
    PaneRect r{};
    if (m_itemLeft != nullptr) {
        m_itemLeft->GetBounds(r);
        take(r);
    }
    if (m_itemRight != nullptr) {
        m_itemRight->GetBounds(r);
        take(r);
    }
    ItemADMPane::GetBounds(r);
    take(r);
    bounds = sum;
}

void SlashVPane::MoveBy(int32_t dh, int32_t dv)
{
    ItemADMPane::MoveBy(dh, dv);
    if (m_itemLeft != nullptr)
        m_itemLeft->MoveBy(dh, dv);
    if (m_itemRight != nullptr)
        m_itemRight->MoveBy(dh, dv);
}

// Division truncates toward zero and the last field takes the rest, so no pixel is lost: 7 gives 3
// and 4, -7 gives -3 and -4.
SlashResize SlashVPane::SplitResize(int32_t dw)
{
    const int32_t half = dw / 2;
    return SlashResize{half, half, half, dw - half};
}

void SlashVPane::ResizeBy(int32_t dw, int32_t dh)
{
    const SlashResize split = SplitResize(dw);
    // The bar shifts by half the change and grows only in height, keeping its width; the base
    // methods are named so that the neighbours are not moved twice.
    ItemADMPane::MoveBy(split.barMove, 0);
    ItemADMPane::ResizeBy(0, dh);
    if (m_itemLeft != nullptr)
        m_itemLeft->ResizeBy(split.leftGrow, dh);
    if (m_itemRight != nullptr) {
        m_itemRight->MoveBy(split.rightMove, 0);
        m_itemRight->ResizeBy(split.rightGrow, dh);
    }
}
