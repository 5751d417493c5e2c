/*
 * Arranges a document preview, the channels of the current coloration, a horizontal scroll bar and
 * a toolbar row inside one rectangle, m_area. Messages, moves and resizes change shared state (the
 * coloration, the list mode, the channel layout, the area), and Relayout turns that state into a
 * ChannelAreaPlan and places the panes from it. The plan and the shortening of the title are free
 * functions on plain numbers and strings, so they need no panes. A new coloration must reach the
 * channel view before Relayout runs, and a new channel layout must replace the old one in the view
 * before the old one is destroyed.
 */
#include "plugins/colorations/dialogs/ColorationPreviewGroup.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/extensions/CLayoutFillFromNColoration.h"
#include "framework/extensions/NColorationMarked.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutHeader.h"
#include "framework/layout/CLayoutIconItem.h"
#include "framework/panes/ControlLooks.h"
#include "framework/panes/EditLayoutColor.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneMessages.h"
#include "framework/panes/PopupZoomPane.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/ScrollBarHPane.h"
#include "framework/panes/StaticTextPane.h"
#include "libs/color/NColoration.h"
#include "libs/utilities/NString.h"
#include "platform/base/Utf.h"
#include "plugins/colorations/core/ColorationRowLayout.h"
#include "plugins/colorations/dialogs/ColorationViewContainerPane.h"
#include "plugins/colorations/panes/ColorationsPreviewOptionsPane.h"
#include "plugins/colorations/panes/DisclosureTrianglePane.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr int32_t kTriangleMessage = DisclosureTrianglePane::kStateMessage;
constexpr int32_t kBadgeSide = 16, kBadgeGrowth = 11;
constexpr int32_t kScrollH = 18020, kScrollMin = 18022, kScrollMax = 18024, kScrollPage = 18026,
                  kScrollStep = 18028;
constexpr const char* kSeparator = " / ";

int32_t W(const PaneRect& r)
{
    return r.right - r.left;
}
int32_t H(const PaneRect& r)
{
    return r.bottom - r.top;
}
// Coordinates are clamped to 16 bits instead of wrapping: 40000 becomes 32767, not a negative
// number.
int16_t Px(int64_t v)
{
    return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}
// The arguments run left, top, right, bottom, while PaneRect stores top before left and bottom
// before right; the swap is made here once for all callers.
PaneRect Rect(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    return {Px(top), Px(left), Px(bottom), Px(right)};
}

PaneRect BoundsOf(ItemPane* pane)
{
    PaneRect r{};
    if (pane)
        pane->GetBounds(r);
    return r;
}

// Panes can only be moved and resized by a difference, so the target is compared with the bounds
// read before the move. A pane at left 10 and 50 wide, placed at left 30 and 80 wide, moves by 20
// and grows by 30.
void PlacePane(ItemPane* pane, const PaneRect& r)
{
    if (!pane)
        return;
    const PaneRect now = BoundsOf(pane);
    pane->MoveBy(r.left - now.left, r.top - now.top);
    pane->ResizeBy(W(r) - W(now), H(r) - H(now));
}

// A name cut to its first keep bytes, "..." after it when anything was cut.
std::string Cut(const std::string& text, size_t keep)
{
    // The first cut can make the text longer: "Coated" kept to 5 bytes becomes "Coate...", 8 bytes
    // instead of 6. ProfileTitleText therefore tests the fit again after each step.
    return keep >= text.size() ? text : text.substr(0, keep) + "...";
}

// The start of the character before the byte position.
size_t PreviousBoundary(const std::string& text, size_t at)
{
    if (at == 0)
        return 0;
    size_t cut = at - 1;
    // UTF-8 continuation bytes have the top bits 10, so the loop steps back over them to the lead
    // byte. For a two-byte character in bytes 0 and 1, position 2 first gives 1, then 0, and the
    // character goes as a whole.
    while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

// The profile name of a record, or the working profile of its space when it has none.
std::string NameOrWorking(NProfile& profile)
{
    // The name the record keeps, not one looked up again from an opened profile.
    NString name;
    // "ProfileName" is asked first and "Name" only when that is missing or empty; the working
    // profile comes in when the text is still empty after both.
    if (!profile.GetString("ProfileName", name) || name.GetUtf8().empty())
        profile.GetString("Name", name);
    std::string text = name.GetUtf8();
    if (text.empty()) {
        NString working;
        GetWorkingProfileName(int16_t(profile.GetSpace()), working);
        text = working.GetUtf8();
    }
    return text;
}

bool ProofingActive(NProofing& proofing)
{
    // Only the first letter counts, so "Yes" and "y" both mean on; a missing or empty value means
    // off.
    NString active;
    return proofing.GetString("Active", active) && !active.GetUtf8().empty() &&
           (active.GetUtf8()[0] == 'Y' || active.GetUtf8()[0] == 'y');
}

} // namespace

ChannelAreaPlan PlanChannelArea(const ChannelAreaInput& in)
{
    ChannelAreaPlan plan;
    const PaneRect& a = in.area;
    if (!in.hasColoration) {
        // The view shrinks to a point in the top right corner. Rows and columns stay 0, which
        // tells Relayout not to set a column count.
        plan.view = Rect(a.right, a.top, a.right, a.top);
        plan.preview = a;
        return plan;
    }
    // A negative count is taken as 0, and the 64-bit type keeps the products below from
    // overflowing.
    const int64_t n = std::max(0, in.channels);
    if (in.listMode) {
        const int64_t width = int64_t(in.chipWidth) + 2;
        // Four chips 18 high need 4 x 19 + 1 = 77 pixels; in an area only 60 high the view stops
        // at 60. The preview still gets the full height beside it.
        const int64_t height = std::min<int64_t>(n * (int64_t(in.chipHeight) + 1) + 1, H(a));
        plan.view = Rect(a.right - width, a.top, a.right, a.top + height);
        plan.preview = Rect(a.left, a.top, a.right - width, a.bottom);
        plan.rows = int32_t(n);
        plan.columns = 1;
        return plan;
    }
    const int64_t height = int64_t(in.cellHeight) + 1;
    plan.view = Rect(a.left, a.top, a.right, a.top + height);
    plan.rows = 1;
    plan.columns = int32_t(n);
    // With 6 channels of cell width 80 the strip needs 81 x 6 + 1 = 487 pixels. In an area 400
    // wide that leaves 87 outside, which becomes the scroll maximum, with a page of 400 and a step
    // of 80. An exact fit shows no bar.
    const int64_t needed = (int64_t(in.cellWidth) + 1) * n + 1;
    int64_t below = a.top + height;
    if (needed > W(a)) {
        plan.scrollShown = true;
        plan.scrollBar = Rect(a.left, below, a.right, below + in.scrollBarHeight);
        plan.scrollMaximum = int32_t(std::min<int64_t>(needed - W(a), INT32_MAX));
        plan.scrollPage = W(a);
        plan.scrollStep = in.cellWidth;
        below += in.scrollBarHeight;
    }
    // When the strip and its bar are taller than the area, the preview's top stops at the area's
    // bottom, so its height is 0 and not negative.
    plan.preview = Rect(a.left, std::min<int64_t>(below, a.bottom), a.right, a.bottom);
    return plan;
}

int32_t AdjustPreviewExtent(int32_t extent, int32_t maximum)
{
    // A maximum of 0 means no limit. The cut comes before the test against 480, so an extent of
    // 900 with a maximum of 700 gives 700, but with a maximum of 450 it gives 0.
    if (maximum != 0 && extent > maximum)
        extent = maximum;
    return extent < ColorationPreviewGroup::kMinimumExtent ? 0 : extent;
}

std::string ProfileTitleText(const std::string& first, const std::string* second,
                             const std::function<bool(const std::string&)>& fits)
{
    // A single name is returned whole, without asking whether it fits.
    if (!second)
        return first;
    const std::string& b = *second;
    size_t keepA = first.size(), keepB = b.size();
    std::string whole = first + kSeparator + b;
    // Each step takes one more character off the longer name as shown (off the other when
    // the longer has none left); it ends when the whole fits or nothing is left to take.
    while (!fits(whole)) {
        // Lengths are compared in bytes as shown, dots included, and a tie takes from the first
        // name. If 11 characters fit, "Alpha / Beta" (12) goes through "Alph... / Beta" (14) and
        // two more cuts to "A... / Beta" (11), and the second name stays whole.
        const bool aLonger = Cut(first, keepA).size() >= Cut(b, keepB).size();
        size_t& longer = aLonger ? keepA : keepB;
        size_t& other = aLonger ? keepB : keepA;
        const std::string& longerText = aLonger ? first : b;
        const std::string& otherText = aLonger ? b : first;
        // Each step lowers one of the two counts, so the loop ends even when fits keeps saying no;
        // two non-empty names then end as "... / ...".
        if (longer > 0)
            longer = PreviousBoundary(longerText, longer);
        else if (other > 0)
            other = PreviousBoundary(otherText, other);
        else
            break;
        whole = Cut(first, keepA) + kSeparator + Cut(b, keepB);
    }
    return whole;
}

ColorationPreviewGroup::ColorationPreviewGroup(BaseADMDialog* dialog, const ColorationPreviewItems& items,
                                               const PreviewArguments& preview, CMemoryController* controller,
                                               SPPlugin* plugin, CLayout* channelLayout,
                                               std::unique_ptr<EditLayoutColor> editor,
                                               const std::array<int32_t, 5>& context)
    : PreviewGroup2(dialog, items.preview, items.zoomPopup, preview), m_chipLayout(controller, nullptr),
      m_plugin(plugin), m_editor(std::move(editor))
{
    const GlobalsADMItem globals;
    // The icon's name depends on the panel's brightness. Without a plug-in no image is loaded and
    // m_padlock stays null, which the release code checks for.
    m_padlockName = RowIconsForBrightness(GetPanelBrightness()).padlock;
    if (m_plugin)
        m_padlock = sADMBasic.GetImageResource(m_plugin, m_padlockName, "png", 1.0f, 1.0f);

    const double scale = GetPanelScaleX();
    // The template must parse before it is scaled and given to the channel view; a non-zero status
    // ends the construction.
    if (const int16_t status =
            m_chipLayout.ParseTemplate(ColorationViewContainerPane::PreviewRowLayoutText(), nullptr))
        throw std::runtime_error("the channel chips' layout does not parse: " + std::to_string(status));
    m_chipLayout.SetScale(scale);
    // The channel view does not exist yet, so the copy is only stored here. The view starts with
    // the chips, and Relayout at the end of the constructor gives it this layout if the strip is
    // to be shown.
    TakeChannelLayout(channelLayout, scale);

    m_marked = std::make_unique<NColorationCommonMarked>(controller, nullptr);
    m_filler = std::make_unique<CLayoutFillFromNColoration>();
    // The panes are held by raw pointers, and a destructor does not run for an object whose
    // constructor throws. The catch block therefore deletes them itself; the ones not reached are
    // still null, which delete accepts.
    try {
        if (items.channels) {
            m_channelView = new ColorationViewContainerPane(items.channels, controller, m_marked.get(),
                                                            &m_chipLayout, m_filler.get(), context);
            // Channels move by dragging and take drops on a row; neither inserts nor
            // drops on the view itself.
            m_channelView->SetReorderAllowed(true);
            m_channelView->SetInsertAllowed(false);
            m_channelView->SetContainerDropAllowed(false);
            m_channelView->SetCellDropAllowed(true);
            m_channelView->SetSingleSelection(false);
            m_channelView->SetBackgroundColor(*GetPanelColor(1));
            m_channelView->SetCellColor(*GetPanelColor(1));
            m_channelView->SetGridColor(*GetPanelColor(11));
            m_channelView->SetSelectionColor(*GetPanelColor(18));
            m_channelView->SetContentColor(*GetPanelColor(29));
        }
        if (items.channelScrollBar) {
            m_channelScrollBar = new ScrollBarHPane(items.channelScrollBar, nullptr);
            if (m_channelView) {
                m_channelScrollBar->AddListener(m_channelView);
                // The view is told to start at scroll position 0, the position Relayout also gives
                // the bar when it shows it.
                int32_t zero = 0;
                m_channelView->ListenToMessage(kScrollH, &zero);
            }
        }
        if (m_editor) {
            // Both message numbers are mapped before the editor and the view are made listeners of
            // each other.
            m_editor->RemapMessage(18204, ColorationViewContainerPane::kCellEdit);
            m_editor->RemapMessage(18075, kChannelChanged);
            if (m_channelView) {
                m_channelView->AddListener(m_editor.get());
                m_editor->AddListener(m_channelView);
            }
        }
        if (m_channelView)
            m_channelView->AddListener(this);
        if (items.caption)
            m_profileText = new StaticTextPane(items.caption, ADMFont(2), ADMJustify(1), false, nullptr);
        if (items.options) {
            m_optionsButton = new ColorationsPreviewOptionsPane(items.options, true);
            if (m_profileText)
                m_optionsButton->AddListener(m_profileText);
        }
        if (items.triangle) {
            // Any state other than 0 is taken as 3, so the triangle and m_listMode agree before
            // the first Relayout. Without a triangle item the group keeps its default, the list.
            const int32_t state = items.triangleState == 0 ? 0 : 3;
            m_triangle =
                new DisclosureTrianglePane(items.triangle, state, true, false, false, true, nullptr, true);
            // The triangle's own state message is replaced by 17501, the number that
            // ListenToMessage handles as kTriangle.
            m_triangle->ReplaceMessage(kTriangleMessage, kTriangle);
            m_triangle->AddListener(this);
            m_listMode = state == 3 ? 1 : 0;
        }
    } catch (...) {
        delete m_triangle;
        delete m_optionsButton;
        delete m_profileText;
        delete m_channelScrollBar;
        delete m_channelView;
        if (m_padlock)
            sADMBasic.ReleaseImageResource(m_padlock);
        throw;
    }
    // The panes join the group only after all of them were made, so the catch block above has no
    // pane to remove from it.
    for (ItemPane* pane : std::initializer_list<ItemPane*>{m_channelView, m_channelScrollBar, m_profileText,
                                                           m_optionsButton, m_triangle})
        if (pane)
            AddPane(pane);

    // The group's area is what its panes cover now; the toolbar row is the band under
    // the lowest of the preview's bars that the options, caption and triangle stand in.
    PaneRect area = PreviewMembersBounds();
    // The flag is false because area already holds the preview's bounds; the panes' rectangles
    // extend it and do not replace it. The channel scroll bar is left out of the union.
    bool none = false;
    for (ItemPane* pane :
         std::initializer_list<ItemPane*>{m_channelView, m_profileText, m_optionsButton, m_triangle})
        if (pane)
            UnitePaneRect(area, BoundsOf(pane), none);
    m_area = area;
    int32_t toolbar = 0;
    // The 2 extra pixels are the margins: PlaceToolbar puts each pane 1 pixel below the row's top,
    // which leaves 1 under the tallest. A tallest pane of 20 gives a row of 22, and with none of
    // these panes the row is 0 high.
    for (ItemPane* pane : std::initializer_list<ItemPane*>{m_profileText, m_optionsButton, m_triangle})
        if (pane)
            toolbar = std::max(toolbar, H(BoundsOf(pane)) + 2);
    m_toolbarHeight = toolbar;
    if (m_channelScrollBar)
        m_channelScrollBar->Hide();
    Relayout();
}

ColorationPreviewGroup::~ColorationPreviewGroup()
{
    // Each pane leaves the group before it is deleted, so the base class, whose destructor runs
    // after this body, does not meet a dead pointer.
    for (ItemPane* pane : std::initializer_list<ItemPane*>{m_channelScrollBar, m_channelView, m_triangle,
                                                           m_profileText, m_optionsButton})
        if (pane)
            RemovePane(pane);
    delete m_channelScrollBar;
    m_channelScrollBar = nullptr;
    delete m_channelView;
    m_channelView = nullptr;
    // The editor goes here, next to the view it exchanges messages with, and does not wait for the
    // members to be destroyed after the body.
    m_editor.reset();
    delete m_triangle;
    m_triangle = nullptr;
    delete m_profileText;
    m_profileText = nullptr;
    delete m_optionsButton;
    m_optionsButton = nullptr;
    if (m_padlock)
        sADMBasic.ReleaseImageResource(m_padlock);
    m_padlock = nullptr;
}

void ColorationPreviewGroup::AdjustExtent(int32_t& extent, int32_t maximum)
{
    extent = AdjustPreviewExtent(extent, maximum);
}

void ColorationPreviewGroup::FitWidth(int32_t& width, int32_t&, int32_t maximumWidth, int32_t)
{
    // Only the width is adjusted; the height and its maximum are ignored.
    AdjustExtent(width, maximumWidth);
}

void ColorationPreviewGroup::ShowProfiles(NColoration* coloration)
{
    if (!coloration) {
        m_profileTitle.clear();
    } else {
        const std::string first = NameOrWorking(coloration->GetProfile());
        std::string second;
        const bool proofing = ProofingActive(coloration->GetProofing());
        if (proofing)
            second = NameOrWorking(coloration->GetProofing());
        // INT32_MAX stands for no caption pane: the fit test then accepts any text and the title
        // is kept whole.
        int32_t room = INT32_MAX;
        if (m_profileText) {
            const PaneRect r = BoundsOf(m_profileText);
            // Four pixels of the caption's width are kept free, so a caption 300 wide gives the
            // text 296; one narrower than 4 gives 0.
            room = std::max(0, W(r) - 4);
        }
        // Measured with the panel's label font on a scratch surface.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(surface);
        m_profileTitle = ProfileTitleText(first, proofing ? &second : nullptr, [&](const std::string& text) {
            return room == INT32_MAX || MeasureLookText(cr, text, 9) <= room;
        });
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // The pointer passed goes into m_profileTitle, a member, so the text outlives this call and
    // changes only when the title is next set.
    if (m_profileText)
        m_profileText->ListenToMessage(kPaneSetText, const_cast<char*>(m_profileTitle.c_str()));
}

void ColorationPreviewGroup::ShowStrip()
{
    m_listMode = 0;
    Relayout();
}

void ColorationPreviewGroup::ShowList()
{
    m_listMode = 1;
    Relayout();
}

void ColorationPreviewGroup::TakeChannelLayout(const CLayout* layout, double scale)
{
    // The group scales its own copy and puts its badge on it: the window's layout is the
    // one cards and the layout stage draw with, and stays as it was.
    std::unique_ptr<CLayout> copy = layout ? std::make_unique<CLayout>(*layout, nullptr) : nullptr;
    if (copy)
        copy->SetScale(scale);
    // The old copy lives in this local until the function ends. The view is switched only if it
    // was drawing with that copy; a view that shows the chips keeps them. With a null layout the
    // strip falls back to the chips as well.
    std::unique_ptr<CLayout> old = std::move(m_ownChannelLayout);
    m_ownChannelLayout = std::move(copy);
    m_channelLayout = m_ownChannelLayout.get();
    // The view draws with the new one (or the chips) before the old one goes.
    if (m_channelView && old && m_channelView->GetLayout() == old.get())
        m_channelView->SetLayout(m_channelLayout ? m_channelLayout : &m_chipLayout);
}

void ColorationPreviewGroup::RefreshBadge()
{
    AddPadlockBadge();
    Relayout();
}

// Every call that gets past the two checks makes the body 11 higher and adds one more icon, so it
// has to be called once for each copy of the layout. The kChannelLayout case does this right after
// taking a new copy.
void ColorationPreviewGroup::AddPadlockBadge()
{
    if (!m_channelLayout)
        return;
    CLayoutBody* body = m_channelLayout->GetBody();
    if (!body)
        return;
    const double s = body->GetScale();
    // Both sizes are read before the body grows; the badge's top below adds the growth itself.
    const double w = body->GetWidth(1.0), h = body->GetHeight(1.0);
    body->SetHeight(h + kBadgeGrowth, 1.0);
    auto badge = std::make_unique<CLayoutIconItem>(body->GetController(), body);
    // The badge sits in the lower right corner, 1 / s short of the edges and rounded down. A body
    // 100 x 40 at scale 1 grows to 51 high and gets its badge at left 83 and top 34, so the badge
    // covers the last 6 units of the old height as well as the new band.
    badge->SetLeft(std::floor(w - kBadgeSide - 1.0 / s), 1.0);
    badge->SetTop(std::floor(h + kBadgeGrowth - kBadgeSide - 1.0 / s), 1.0);
    badge->SetWidth(kBadgeSide, 1.0);
    badge->SetHeight(kBadgeSide, 1.0);
    badge->SetName("LockEdit");
    badge->SetIcon(m_padlock);
    badge->SetScale(s);
    // The body takes the badge over here, so the local pointer must let go of it.
    body->AddChild(badge.release());
}

PaneRect ColorationPreviewGroup::PreviewMembersBounds()
{
    PaneRect u{};
    // The flag starts true so that the zero rectangle in u is not counted as a member. With no
    // visible member the result stays all zero.
    bool first = true;
    std::vector<ItemPane*> members = m_members.All();
    // The zoom popup is not among m_members, so it is added by hand here and moved by hand in
    // MovePreviewBy.
    if (GetZoomPopup())
        members.push_back(static_cast<ItemPane*>(GetZoomPopup()));
    for (ItemPane* pane : members) {
        if (!pane || !pane->IsVisible())
            continue;
        UnitePaneRect(u, BoundsOf(pane), first);
    }
    return u;
}

void ColorationPreviewGroup::MovePreviewBy(int32_t dh, int32_t dv)
{
    if (dh == 0 && dv == 0)
        return;
    // Hidden members move too, although PreviewMembersBounds leaves them out, so they are in place
    // when they are shown again.
    for (ItemPane* pane : m_members.All())
        pane->MoveBy(dh, dv);
    if (GetZoomPopup())
        static_cast<ItemPane*>(GetZoomPopup())->MoveBy(dh, dv);
}

void ColorationPreviewGroup::PlacePreviewIn(const PaneRect& where)
{
    if (!m_members.preview)
        return;
    // The members are first moved to the target's top left corner and then measured again, so the
    // size difference below is taken from where they now stand.
    PaneRect now = PreviewMembersBounds();
    MovePreviewBy(where.left - now.left, where.top - now.top);
    now = PreviewMembersBounds();
    // The preview takes what it can of the change; what it cannot take waits for the
    // next resize.
    const PaneRect before = BoundsOf(m_members.preview);
    const int32_t dw = W(where) - W(now) + m_sizeRemainder[0], dh = H(where) - H(now) + m_sizeRemainder[1];
    // The base version is called by name: the group's own ResizeBy would change m_area and start
    // another Relayout from within this one.
    PreviewGroup2::ResizeBy(dw, dh);
    const PaneRect after = BoundsOf(m_members.preview);
    // What is kept is the request less the preview's real growth: 20 asked and 16 taken leaves 4.
    m_sizeRemainder[0] = dw - (W(after) - W(before));
    m_sizeRemainder[1] = dh - (H(after) - H(before));
}

PaneRect ColorationPreviewGroup::ToolbarArea() const
{
    return Rect(m_area.left, m_area.bottom - m_toolbarHeight, m_area.right, m_area.bottom);
}

void ColorationPreviewGroup::PlaceToolbar()
{
    const PaneRect bar = ToolbarArea();
    int32_t left = bar.left + 1;
    // Places one pane at the running left edge and moves that edge on by its width and a gap of 2.
    // A width of 0 keeps the pane's own width, and a missing pane takes no room.
    const auto put = [&](ItemPane* pane, int32_t width) {
        if (!pane)
            return;
        const PaneRect r = BoundsOf(pane);
        const int32_t w = width > 0 ? width : W(r);
        PlacePane(pane, Rect(left, bar.top + 1, left + w, bar.top + 1 + H(r)));
        left += w + 2;
    };
    put(m_optionsButton, 0);
    if (GetZoomPopup()) {
        ItemPane* popup = static_cast<ItemPane*>(GetZoomPopup());
        put(popup, 0);
    }
    put(m_triangle, 0);
    // The caption comes last because it takes what is left of the row. With the row's right at 600
    // and left at 150 it gets 449; when less than 250 is left, the minimum of 250 wins.
    if (m_profileText)
        put(m_profileText, std::max<int32_t>(kProfileTextMinWidth, bar.right - left - 1));
}

// Gathers the sizes, has PlanChannelArea compute the rectangles, then applies them in order:
// channel view, scroll bar, preview, toolbar. It reads all it needs from the members, so callers
// change the state first and then call it.
void ColorationPreviewGroup::Relayout()
{
    ChannelAreaInput in;
    in.area = Rect(m_area.left, m_area.top, m_area.right, m_area.bottom - m_toolbarHeight);
    in.listMode = m_listMode != 0;
    in.hasColoration = m_current != nullptr;
    in.channels = m_current ? int32_t(m_current->GetItemCount()) : 0;
    // Sizes are rounded to whole pixels, 17.6 to 18, and a layout without a body counts as 0.
    in.chipWidth = int32_t(std::lround(m_chipLayout.GetBody() ? m_chipLayout.GetBody()->GetWidth(1.0) : 0));
    in.chipHeight = int32_t(std::lround(m_chipLayout.GetBody() ? m_chipLayout.GetBody()->GetHeight(1.0) : 0));
    if (m_channelLayout && m_channelLayout->GetBody()) {
        in.cellWidth = int32_t(std::lround(m_channelLayout->GetBody()->GetWidth(1.0)));
        in.cellHeight = int32_t(std::lround(m_channelLayout->GetBody()->GetHeight(1.0)));
        // The plan knows only one height for a strip cell, so a header's height is added to the
        // body's.
        if (m_channelLayout->HasHeader() && m_channelLayout->GetHeader())
            in.cellHeight += int32_t(std::lround(m_channelLayout->GetHeader()->GetHeight(1.0)));
    }
    // A bar that reports no height still counts as 1 pixel; without a bar pane the input's default
    // of 16 stays.
    if (m_channelScrollBar)
        in.scrollBarHeight = std::max(1, int32_t(H(BoundsOf(m_channelScrollBar))));
    m_plan = PlanChannelArea(in);

    if (m_channelView) {
        // The chips serve the list, and also the strip while there is no channel layout.
        CLayout* layout = in.listMode || !m_channelLayout ? &m_chipLayout : m_channelLayout;
        if (m_channelView->GetLayout() != layout)
            m_channelView->SetLayout(layout);
        m_channelView->SetFillOrder(in.listMode ? 0 : 1);
        PlacePane(m_channelView, m_plan.view);
        // The plan has 0 columns without a coloration, and in a strip without channels; the view
        // then keeps the count it had.
        if (m_plan.columns > 0)
            m_channelView->SetColumns(m_plan.columns);
    }
    if (m_channelScrollBar) {
        if (m_plan.scrollShown) {
            PlacePane(m_channelScrollBar, m_plan.scrollBar);
            int32_t values[4] = {0, m_plan.scrollMaximum, m_plan.scrollPage, m_plan.scrollStep};
            m_channelScrollBar->ListenToMessage(kScrollMin, &values[0]);
            m_channelScrollBar->ListenToMessage(kScrollMax, &values[1]);
            m_channelScrollBar->ListenToMessage(kScrollPage, &values[2]);
            m_channelScrollBar->ListenToMessage(kScrollStep, &values[3]);
            // The position goes back to 0 after the range and steps are set, so each layout that
            // shows the bar starts it at the first channel.
            sADMItem.SetIntValue(m_channelScrollBar->GetItem(), 0);
            // While the group is hidden the bar is placed and set up but not shown.
            m_channelScrollBar->Show(m_visible);
        } else {
            m_channelScrollBar->Hide();
        }
    }
    // Placing the preview also moves the zoom popup, which stands in the toolbar row. The toolbar
    // must therefore be placed afterwards, to put the popup back in its row.
    PlacePreviewIn(m_plan.preview);
    PlaceToolbar();
    if (m_channelView && m_visible)
        m_channelView->Show(true);
}

void ColorationPreviewGroup::GetBounds(PaneRect& bounds)
{
    bounds = m_area;
}

void ColorationPreviewGroup::MoveBy(int32_t dh, int32_t dv)
{
    if (dh == 0 && dv == 0)
        return;
    // Only the area is moved; Relayout then places every pane from it, so the base class's MoveBy
    // is not used.
    m_area = Rect(m_area.left + dh, m_area.top + dv, m_area.right + dh, m_area.bottom + dv);
    Relayout();
}

void ColorationPreviewGroup::ResizeBy(int32_t dw, int32_t dh)
{
    m_area = Rect(m_area.left, m_area.top, m_area.right + dw, m_area.bottom + dh);
    // At least one pixel must remain above the toolbar: with a row of 22, a height of 22 hides the
    // group and 23 shows it. m_area keeps the new size while hidden, so later differences add up
    // from the right start.
    if (W(m_area) <= 0 || H(m_area) <= m_toolbarHeight) {
        Hide();
        return;
    }
    // The group is shown before Relayout, which reads m_visible to decide whether the scroll bar
    // and the channel view appear.
    if (!m_visible)
        Show(true);
    Relayout();
}

void ColorationPreviewGroup::Show(bool show)
{
    if (!show) {
        Hide();
        return;
    }
    m_visible = true;
    PreviewGroup2::Show(true);
    // The scroll bar is one of the group's panes, so it is hidden again after the base class's
    // Show unless the plan calls for it.
    if (m_channelScrollBar && !m_plan.scrollShown)
        m_channelScrollBar->Hide();
}

void ColorationPreviewGroup::Hide()
{
    m_visible = false;
    PreviewGroup2::Hide();
}

void ColorationPreviewGroup::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case kCurrentColoration: {
        auto* coloration = static_cast<NColoration*>(parameter);
        // The same pointer again brings nothing new here; a change inside the coloration comes as
        // kColorationChanged.
        if (coloration == m_current)
            return;
        const bool had = m_current != nullptr;
        m_current = coloration;
        // The view lets go of the coloration it showed before the group measures it: that
        // one may be gone already (a deleted row). The view ignores the same message when
        // it comes from the list itself.
        if (m_channelView)
            m_channelView->ListenToMessage(kCurrentColoration, m_current);
        if (had != (m_current != nullptr))
            Relayout();
        // The title comes after any Relayout because it is shortened to the caption's width, which
        // Relayout may have changed.
        ShowProfiles(m_current);
        return;
    }
    case kColorationChanged:
        ShowProfiles(static_cast<NColoration*>(parameter));
        return;
    case kChannelLayout: {
        const GlobalsADMItem globals;
        // The badge goes on after the new copy is taken and scaled, and the Relayout inside
        // RefreshBadge then measures the cells with the badge's extra height.
        TakeChannelLayout(static_cast<CLayout*>(parameter), GetPanelScaleX());
        RefreshBadge();
        return;
    }
    case kChannelChanged:
        ShowProfiles(m_current);
        return;
    case kSettingsEditable:
        // The parameter points to one byte, non-zero for allowed; a null pointer leaves the
        // setting as it was.
        if (parameter && m_channelView)
            m_channelView->SetEditingAllowed(*static_cast<const uint8_t*>(parameter) != 0);
        return;
    case kTriangle:
        if (!parameter)
            return;
        // Only the states 0 and 3 switch the mode; any other value is ignored.
        if (*static_cast<const int32_t*>(parameter) == 0)
            ShowStrip();
        else if (*static_cast<const int32_t*>(parameter) == 3)
            ShowList();
        return;
    default: {
        // The channel view and the options button hear the window and the list for
        // themselves: passed on by the group as well, they would hear everything twice.
        ItemPane* own[2] = {m_channelView, m_optionsButton};
        // The old flags are saved and put back, not simply set to true, so a pane that was not
        // listening before stays that way.
        bool was[2] = {};
        for (int i = 0; i < 2; ++i)
            if (own[i]) {
                was[i] = own[i]->listening;
                own[i]->listening = false;
            }
        PreviewGroup2::ListenToMessage(message, parameter);
        for (int i = 0; i < 2; ++i)
            if (own[i])
                own[i]->listening = was[i];
        return;
    }
    }
}
