/*
 * Carries a preview and its companion panes through building, cloning, linking and resizing.
 * Members are made or cloned first, then added to the pane list, then linked, since linking needs
 * them all in place. A resize gives the whole change to the preview, reads back the bounds it
 * ended with and lays out the other panes from those. The subclasses run the base step first and
 * then add their own panes to it.
 */
#include "framework/panes/PreviewGroup.h"

#include "framework/panes/EditTextZoomPane.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PopupZoomPane.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/ProgressBarPlusPane.h"
#include "framework/panes/RuleHPane.h"
#include "framework/panes/RuleVPane.h"
#include "framework/panes/RulesOriginPane.h"
#include "framework/panes/ScrollBarHPane.h"
#include "framework/panes/ScrollBarVPane.h"

#include <cmath>
#include <memory>

namespace {

PaneRect BoundsOf(ItemPane* pane)
{
    PaneRect r{};
    pane->GetBounds(r);
    return r;
}

// Moves the pane so that its top-left corner is at (h, v).
void Place(ItemPane* pane, int32_t h, int32_t v)
{
    // MoveBy takes a distance, so the target is turned into one: a pane at left 40 that should be
    // at 100 moves by 60.
    const PaneRect r = BoundsOf(pane);
    pane->MoveBy(h - r.left, v - r.top);
}

void SetWidth(ItemPane* pane, int32_t width)
{
    const PaneRect r = BoundsOf(pane);
    pane->ResizeBy(width - (r.right - r.left), 0);
}

void SetHeight(ItemPane* pane, int32_t height)
{
    const PaneRect r = BoundsOf(pane);
    pane->ResizeBy(0, height - (r.bottom - r.top));
}

// The gap between the zoom field and the popup: the horizontal panel scale, a pixel at
// 96 pixels per inch.
int32_t PopupGap()
{
    const GlobalsADMItem globals;
    // Rounded to whole pixels: a scale of 1.25 gives a gap of 1, a scale of 1.5 gives 2.
    return static_cast<int32_t>(std::lround(GetPanelScaleX()));
}

// Clones a member of the source into a member of the target's type.
template <class Pane> Pane* CloneMember(Pane* member)
{
    // The cast relies on each pane's Clone returning an object of its own class. An absent member
    // stays absent in the copy.
    return member ? static_cast<Pane*>(member->Clone()) : nullptr;
}

} // namespace

PreviewGroup::PreviewGroup(BaseADMDialog* dialog, const PreviewItems& items, const PreviewArguments& preview)
    : GroupPane(dialog), m_owningDialog(dialog), m_members(PreviewPaneSet::Create(items, preview))
{
    // When a constructor throws, its destructor does not run, so the members are deleted here.
    // LinkMembers is called by its qualified name because a subclass's extra panes do not exist
    // yet; the subclass constructor links them later.
    try {
        AddMembers();
        PreviewGroup::LinkMembers();
    } catch (...) {
        m_members.DeleteAll();
        throw;
    }
}

PreviewGroup::PreviewGroup(BaseADMDialog* dialog) : GroupPane(dialog), m_owningDialog(dialog) {}

PreviewGroup::~PreviewGroup()
{
    m_members.DeleteAll();
}

void PreviewGroup::AddMembers()
{
    for (ItemPane* pane : m_members.All())
        AddPane(pane);
}

void PreviewGroup::LinkMembers()
{
    m_members.Link();
}

void PreviewGroup::CopyMembersTo(PreviewGroup* target)
{
    // Each clone goes straight into the target's field, so if a later one throws, the target's
    // destructor still deletes the earlier ones. The pane list is filled at the end, once the
    // fields are set.
    PreviewPaneSet& to = target->m_members;
    to.preview = CloneMember(m_members.preview);
    to.scrollH = CloneMember(m_members.scrollH);
    to.scrollV = CloneMember(m_members.scrollV);
    to.zoom = CloneMember(m_members.zoom);
    to.rulerH = CloneMember(m_members.rulerH);
    to.rulerV = CloneMember(m_members.rulerV);
    to.origin = CloneMember(m_members.origin);
    to.rulersShown = m_members.rulersShown;
    target->AddMembers();
}

ItemPane* PreviewGroup::Clone()
{
    std::unique_ptr<PreviewGroup> copy(new PreviewGroup(m_owningDialog));
    CopyMembersTo(copy.get());
    // The call is made on the copy and is virtual, so the cloned panes are linked among themselves
    // and not to the originals.
    copy->LinkMembers();
    return copy.release();
}

PaneRect PreviewGroup::ResizePreviewAndRulers(int32_t dw, int32_t dh)
{
    m_members.preview->ResizeBy(dw, dh);
    const PaneRect p = BoundsOf(m_members.preview);
    // The rulers follow the bounds the preview ended with, not dw and dh, so they match it even if
    // it took another size.
    SetWidth(m_members.rulerH, p.right - p.left);
    SetHeight(m_members.rulerV, p.bottom - p.top);
    return p;
}

// For p from (0, 0) to (300, 200) and a zoom field 50 wide, the horizontal bar gets width 250 at
// (50, 200). With a 16 wide popup and a gap of 1, the popup stands at (51, 199), the bar gets
// width 233 at (67, 199) and the vertical bar moves from 300 to 299. A progress bar is placed only
// together with a popup.
void PreviewGroup::ArrangeBarRow(const PaneRect& p, ItemPane* popup, ItemPane* progress)
{
    Place(m_members.zoom, p.left, p.bottom);
    int32_t right = BoundsOf(m_members.zoom).right;
    int32_t overlap = 0;
    if (popup) {
        overlap = 1;
        Place(popup, right + PopupGap(), p.bottom - overlap);
        right = BoundsOf(popup).right;
        if (progress) {
            Place(progress, right - 1, p.bottom - overlap);
            right = BoundsOf(progress).right;
        }
    }
    // Each bar is sized before it is placed: Place reads the bounds afresh, so the corner ends
    // where it should whatever the resize did to it.
    SetWidth(m_members.scrollH, p.right - right);
    Place(m_members.scrollH, right, p.bottom - overlap);
    SetHeight(m_members.scrollV, p.bottom - p.top);
    Place(m_members.scrollV, p.right - overlap, p.top);
}

void PreviewGroup::ResizeBy(int32_t dw, int32_t dh)
{
    ArrangeBarRow(ResizePreviewAndRulers(dw, dh), nullptr, nullptr);
}

void PreviewGroup::SizeTo(int32_t width, int32_t height)
{
    PaneRect bounds{};
    GetBounds(bounds);
    // The virtual ResizeBy is used, so a subclass lays out its own row. A group 400 wide asked for
    // 460 passes on 60.
    ResizeBy(width - (bounds.right - bounds.left), height - (bounds.bottom - bounds.top));
}

void PreviewGroup::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kPaneMoveBy || message == kPaneResizeBy) {
        // Without a point there is no distance; the message is dropped here and not forwarded
        // either.
        if (!parameter)
            return;
        int32_t h = 0, v = 0;
        ReadPanePoint(parameter, h, v);
        if (message == kPaneMoveBy)
            MoveBy(h, v);
        else
            ResizeBy(h, v);
        // The message ends here, because the group has already carried out the move or resize for
        // its members.
        return;
    }
    GroupPane::ListenToMessage(message, parameter);
}

PreviewPane* PreviewGroup::GetPreviewPane()
{
    return m_members.preview;
}

void PreviewGroup::ShowRulers(bool show)
{
    if (show)
        m_members.TakeRulerBandFromPreview();
    else
        m_members.GiveRulerBandToPreview();
}

void PreviewGroup::HideRulers()
{
    m_members.GiveRulerBandToPreview();
}

PreviewGroup2::PreviewGroup2(BaseADMDialog* dialog, const PreviewItems& items, const ZoomPopupRecord& popup,
                             const PreviewArguments& preview)
    : PreviewGroup(dialog, items, preview)
{
    m_zoomPopup = new PopupZoomPane(popup.item, popup.normalPicture, popup.pressedPicture,
                                    popup.disabledPicture, nullptr);
    AddPane(m_zoomPopup);
    // The base constructor has already linked the seven members; this call links them once more
    // and then makes the preview a listener of the popup.
    PreviewGroup2::LinkMembers();
}

PreviewGroup2::PreviewGroup2(BaseADMDialog* dialog) : PreviewGroup(dialog) {}

PreviewGroup2::~PreviewGroup2()
{
    // This body runs before the base destructor, so the popup goes while the preview it broadcasts
    // to still exists.
    delete m_zoomPopup;
}

ItemPane* PreviewGroup2::Clone()
{
    std::unique_ptr<PreviewGroup2> copy(new PreviewGroup2(m_owningDialog));
    CopyMembersTo(copy.get());
    copy->LinkMembers();
    return copy.release();
}

void PreviewGroup2::LinkMembers()
{
    PreviewGroup::LinkMembers();
    if (m_zoomPopup)
        m_zoomPopup->AddListener(m_members.preview);
}

void PreviewGroup2::CopyMembersTo(PreviewGroup* target)
{
    PreviewGroup::CopyMembersTo(target);
    // A target of another class receives the base members only.
    if (auto* to = dynamic_cast<PreviewGroup2*>(target)) {
        to->m_zoomPopup = CloneMember(m_zoomPopup);
        to->AddPane(to->m_zoomPopup);
    }
}

void PreviewGroup2::ResizeBy(int32_t dw, int32_t dh)
{
    ArrangeBarRow(ResizePreviewAndRulers(dw, dh), m_zoomPopup, nullptr);
}

PreviewGroup3::PreviewGroup3(BaseADMDialog* dialog, const PreviewItems& items, wxControl* progressItem,
                             const ZoomPopupRecord& popup, const PreviewArguments& preview)
    : PreviewGroup(dialog, items, preview)
{
    m_zoomPopup = new PopupZoomPane(popup.item, popup.normalPicture, popup.pressedPicture,
                                    popup.disabledPicture, nullptr);
    AddPane(m_zoomPopup);
    m_progressBar = new ProgressBarPlusPane(progressItem, nullptr);
    AddPane(m_progressBar);
    // Linking waits until both extra panes exist, since LinkMembers skips a null one without a
    // word.
    PreviewGroup3::LinkMembers();
}

PreviewGroup3::PreviewGroup3(BaseADMDialog* dialog) : PreviewGroup(dialog) {}

PreviewGroup3::~PreviewGroup3()
{
    delete m_zoomPopup;
    delete m_progressBar;
}

ItemPane* PreviewGroup3::Clone()
{
    std::unique_ptr<PreviewGroup3> copy(new PreviewGroup3(m_owningDialog));
    CopyMembersTo(copy.get());
    copy->LinkMembers();
    return copy.release();
}

void PreviewGroup3::LinkMembers()
{
    PreviewGroup::LinkMembers();
    if (m_zoomPopup)
        m_zoomPopup->AddListener(m_members.preview);
    if (m_progressBar)
        m_progressBar->AddListener(m_members.preview);
}

void PreviewGroup3::CopyMembersTo(PreviewGroup* target)
{
    PreviewGroup::CopyMembersTo(target);
    if (auto* to = dynamic_cast<PreviewGroup3*>(target)) {
        to->m_zoomPopup = CloneMember(m_zoomPopup);
        to->AddPane(to->m_zoomPopup);
        to->m_progressBar = CloneMember(m_progressBar);
        to->AddPane(to->m_progressBar);
    }
}

void PreviewGroup3::ResizeBy(int32_t dw, int32_t dh)
{
    ArrangeBarRow(ResizePreviewAndRulers(dw, dh), m_zoomPopup, m_progressBar);
}
