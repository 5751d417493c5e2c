/*
 * Carries out pane operations on a dialog-manager item and gives derived panes their shared tools
 * for cloning, drawing, tracking and notifications. Geometry and visibility are read from and
 * written to the item itself, so the pane holds no copy that could go stale. Panes with layout
 * text draw it into the cached offscreen at panel resolution and then show that offscreen in the
 * item.
 */
#include "framework/panes/ItemADMPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayoutItem.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/utilities/NRGBColor.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <cmath>

ItemADMPane::ItemADMPane(wxControl* item, void* userData)
    : BaseADMItem(item, userData), ItemPane(GetGlobalDataController())
{
}

ItemADMPane::~ItemADMPane() = default;

ItemPane* ItemADMPane::Clone()
{
    // The clone gets no user data, and the caller receives a newly allocated pane. A derived pane
    // needs its own Clone, since this one makes a plain ItemADMPane.
    auto* pane = new ItemADMPane(CloneADMItem(), nullptr);
    pane->CopyFrom(this);
    return pane;
}

void ItemADMPane::GetBounds(PaneRect& bounds)
{
    _t_ADMRect r{};
    sADMItem.GetBoundsRect(m_item, &r);
    // The edges are narrowed to 16 bits, so coordinates must lie within -32768 to 32767.
    bounds = PaneRect{static_cast<int16_t>(r.top), static_cast<int16_t>(r.left),
                      static_cast<int16_t>(r.bottom), static_cast<int16_t>(r.right)};
}

void ItemADMPane::MoveBy(int32_t dh, int32_t dv)
{
    _t_ADMRect r{};
    sADMItem.GetBoundsRect(m_item, &r);
    // Move takes an absolute position, so the offset is added to the current top left.
    sADMItem.Move(m_item, r.left + dh, r.top + dv);
}

void ItemADMPane::ResizeBy(int32_t dw, int32_t dh)
{
    _t_ADMRect r{};
    sADMItem.GetBoundsRect(m_item, &r);
    // The top left stays in place: with left 10, right 110 and dw 20 the new width is 120.
    sADMItem.Size(m_item, r.right + dw - r.left, r.bottom + dh - r.top);
}

void ItemADMPane::MoveTo(int32_t h, int32_t v)
{
    sADMItem.Move(m_item, h, v);
}

void ItemADMPane::SizeTo(int32_t width, int32_t height)
{
    sADMItem.Size(m_item, width, height);
}

void ItemADMPane::Show(bool show)
{
    sADMItem.Show(m_item, show ? 1 : 0);
}

void ItemADMPane::Hide()
{
    sADMItem.Show(m_item, 0);
}

bool ItemADMPane::IsVisible()
{
    return sADMItem.IsVisible(m_item) != 0;
}

const char* ItemADMPane::GetItemType()
{
    return sADMItem.GetItemType(m_item);
}

void ItemADMPane::CopyFrom(ItemADMPane*) {}

void ItemADMPane::ScaleBounds(double sx, double sy)
{
    _t_ADMRect r{};
    sADMItem.GetBoundsRect(m_item, &r);
    // The four edges are scaled from the dialog's origin, so the item moves as well as grows. Each
    // is cut toward zero on its own, which can shift the size by one: edges 5 and 14 scaled by 1.5
    // become 7 and 21, a width of 14 where 9 * 1.5 is 13.5.
    r.left = static_cast<int32_t>(r.left * sx);
    r.right = static_cast<int32_t>(r.right * sx);
    r.top = static_cast<int32_t>(r.top * sy);
    r.bottom = static_cast<int32_t>(r.bottom * sy);
    sADMItem.SetBoundsRect(m_item, &r);
}

void ItemADMPane::TargetGained()
{
    sADMItem.Invalidate(m_item);
}

void ItemADMPane::TargetLost()
{
    sADMItem.Invalidate(m_item);
}

wxControl* ItemADMPane::CloneADMItem()
{
    wxDialog* dialog = sADMItem.GetDialog(m_item);
    // One above the highest id in use, so the new item cannot share an id with another item of the
    // dialog.
    const int32_t id = FindHighestItemID(dialog) + 1;

    _t_ADMRect bounds{};
    sADMItem.GetBoundsRect(m_item, &bounds);
    const char* type = GetItemType();
    const int32_t style = sADMItem.GetItemStyle(m_item);
    const ADMFont font = jovADMItemSuite::GetFont(m_item);
    const ADMJustify justify = sADMItem.GetJustify(m_item);
    const ADMUnits units = sADMItem.GetUnits(m_item);
    const int32_t precision = sADMItem.GetPrecision(m_item);
    const _t_ADMRGBColor foreground = sADMItem.GetItemForegroundColour(m_item);
    const _t_ADMRGBColor background = sADMItem.GetItemBackgroundColour(m_item);
    // Zero-filled, so the tip is an empty string if nothing is written to it.
    char tip[512] = {};
    sADMItem.GetTipString(m_item, tip, sizeof tip);

    wxControl* item = sADMDialog.CreateItem(dialog, id, type, &bounds, nullptr, nullptr, style);
    // Leaves before the setters below would be called on a null item.
    if (!item)
        return nullptr;
    sADMItem.SetItemStyle(item, style);
    jovADMItemSuite::SetFont(item, font);
    sADMItem.SetJustify(item, justify);
    sADMItem.SetUnits(item, units);
    sADMItem.SetPrecision(item, precision);
    sADMItem.SetBoundsRect(item, &bounds);
    sADMItem.SetItemForegroundColour(item, foreground);
    sADMItem.SetItemBackgroundColour(item, background);
    sADMItem.SetTipString(item, tip);
    return item;
}

bool ItemADMPane::BeginPanelDraw(NDrawer* drawer)
{
    // Nothing has been set on the drawer when this returns false, so EndPanelDraw belongs only
    // after a true result.
    if (!sADMItem.IsVisible(m_item))
        return false;
    const _t_ADMRealMatrix matrix = GetPanelMatrix();
    jovADMDrawerSuite5().SetTransform(drawer, &matrix);
    return true;
}

void ItemADMPane::EndPanelDraw(NDrawer* drawer)
{
    jovADMDrawerSuite5().ResetTransform(drawer);
}

bool ItemADMPane::IsPreSelection(jovADMNotifier* notifier)
{
    return jovADMNotifierSuite2().IsNotifierType(notifier, kADMPreSelectionChangeNotifier) != 0;
}

bool ItemADMPane::IsUserChanged(jovADMNotifier* notifier)
{
    return jovADMNotifierSuite2().IsNotifierType(notifier, kADMUserChangedNotifier) != 0;
}

bool ItemADMPane::GetChosenEntry(jovADMNotifier* notifier, int32_t& index)
{
    if (!IsUserChanged(notifier))
        return false;
    jovADMList* list = sADMItem.GetList(m_item);
    jovADMEntry* active = list ? jovADMListSuite().GetActiveEntry(list) : nullptr;
    // The index is left untouched on this path and on the one above.
    if (!active)
        return false;
    index = jovADMEntrySuite().GetIndex(active);
    return true;
}

void ItemADMPane::FollowPress(jovADMTracker* tracker, uint8_t& pressed)
{
    // Worked out afresh for each tracked event, so one without the button-down action clears the
    // state. The byte belongs to the calling pane, which reads it when drawing.
    const uint8_t now = jovADMTrackerSuite().TestAction(tracker, kADMButtonDownAction) ? 1 : 0;
    if (now != pressed) {
        pressed = now;
        sADMItem.Invalidate(m_item);
    }
}

_t_ADMRect ItemADMPane::LocalRect() const
{
    _t_ADMRect local{};
    sADMItem.GetLocalRect(m_item, &local);
    return local;
}

void ItemADMPane::DrawLayoutItemOffscreen(NDrawer* drawer, CLayoutItem& layoutItem)
{
    // Without a usable panel resolution the drawing falls back to 72, which gives a scale of 1.
    float resolution = GetPanelResolution();
    if (resolution <= 0.0f)
        resolution = 72.0f;
    const _t_ADMRect local = LocalRect();
    // Item lengths count 72 to the inch: a width of 100 at resolution 144 needs 200 pixels.
    // Rounding goes to the nearest pixel.
    const auto scaled = [&](int32_t length) {
        return static_cast<int32_t>(std::lround(length * resolution / 72.0));
    };
    NOffscreen* offscreen = m_offscreen.GetOffscreen(scaled(local.right - local.left),
                                                     scaled(local.bottom - local.top), resolution);
    NDrawer* canvas = offscreen->GetDrawer();
    // The cached offscreen may still hold the previous drawing.
    canvas->Erase();
    const _t_ADMRGBColor& text = *GetPanelColor(29); // the panel's text colour
    layoutItem.SetForeColor(NRGBColor{text.red, text.green, text.blue});
    // The same factor that sized the offscreen, so the layout item's drawing matches it.
    layoutItem.Draw(canvas, resolution / 72.0);
    // The drawer is released before the offscreen is copied into the image.
    offscreen->ReleaseDrawer(canvas);
    // Null selects the cached offscreen, the one just drawn.
    m_offscreen.Draw(drawer, 0, 0, nullptr);
}

void ItemADMPane::UpdateAndInvalidate()
{
    sADMItem.Update(m_item, false);
    sADMItem.Invalidate(m_item);
}
