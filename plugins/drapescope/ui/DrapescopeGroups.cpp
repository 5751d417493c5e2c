/*
 * Builds the dialog's groups of panes and carries messages between them and the model. The groups
 * that edit a panel remember the one told by kCurrentPanel, change it when a button's message
 * arrives and then broadcast quietly that something changed. Clicks are renumbered to messages of
 * their own, so one ListenToMessage can tell the buttons apart, and what a group doesn't handle
 * goes on to the geometry messages or to its base class. Groups with a member array own those
 * panes and delete them in their destructors. The tool bar also keeps the chosen tool while a grid
 * is being drawn, and restores it afterwards.
 */
#include "plugins/drapescope/ui/DrapescopeGroups.h"

#include "framework/extensions/CPIVipsFileSharedList.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/preview/CPIPreviewComponent.h"
#include "framework/host/preview/CPIPreviewComponentCTNR.h"
#include "framework/host/preview/CPIPreviewPane.h"
#include "framework/panes/BaseADMDialog.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/EditTextIntValuePane.h"
#include "framework/panes/EditTextZoomPane.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PicturePushButtonPane.h"
#include "framework/panes/PopupZoomPane.h"
#include "framework/panes/PreviewMessages.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/RuleHPane.h"
#include "framework/panes/RuleVPane.h"
#include "framework/panes/ScrollBarHPane.h"
#include "framework/panes/ScrollBarVPane.h"
#include "framework/panes/StaticTextPane.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "plugins/drapescope/CPILayerDrapescope.h"
#include "plugins/drapescope/ui/DrapescopeBars.h"
#include "plugins/drapescope/ui/DrapescopeButtons.h"
#include "plugins/drapescope/ui/DrapescopeChannelPopups.h"
#include "plugins/drapescope/ui/DrapescopePanelPanes.h"

#include <cmath>
#include <cstring>

using namespace drapescope_groups;

namespace {

constexpr uint32_t kControl = 64;

// Halves go away from zero: 13.5 becomes 14 and -13.5 becomes -14.
int32_t RoundAway(double x)
{
    return int32_t(std::lround(x));
}

PaneRect BoundsOf(ItemPane* pane)
{
    PaneRect r{};
    pane->GetBounds(r);
    return r;
}

// Moves a pane so that its centre lies at (h, v), each half of its size an integer.
void CentreAt(ItemPane* pane, int32_t h, int32_t v)
{
    const PaneRect r = BoundsOf(pane);
    pane->MoveTo(h - (r.right - r.left) / 2, v - (r.bottom - r.top) / 2);
}

// Sets a radio button by sending it the checked-changed message. The parameter points to a local
// byte, so it is valid only during the call.
void Select(PictureRadioButtonPane* button, bool on)
{
    uint8_t selected = on ? 1 : 0;
    button->ListenToMessage(kPaneCheckedChanged, &selected);
}

// A label that the dialog doesn't have is passed over.
void RightAlign(BaseADMDialog* dialog, int32_t id)
{
    if (wxControl* item = sADMDialog.GetItem(dialog->GetDialog(), id))
        sADMItem.SetJustify(item, ADMJustify(2));
}

wxControl* ItemOf(BaseADMDialog* dialog, int32_t id)
{
    return sADMDialog.GetItem(dialog->GetDialog(), id);
}

// Takes each member out of the group and deletes it.
template <class Panes> void DeleteMembers(GroupPane& group, Panes& panes)
{
    for (auto& pane : panes) {
        if (pane) {
            // The pane leaves the group before it is deleted, so the group is not left with a
            // pointer to a dead pane. The loop works on references, so the caller's array ends up
            // holding nulls.
            group.RemovePane(pane);
            delete pane;
        }
        pane = nullptr;
    }
}

// A field of integer limits renumbered to its slider's message, each following the other.
EditTextIntValuePane* LinkedField(wxControl* item, SliderPane* slider, int32_t message, int32_t minimum,
                                  int32_t maximum)
{
    auto* field = new EditTextIntValuePane(item, nullptr);
    // Field and slider must carry the same message number, since each is registered as the other's
    // listener. The field is not added to a group here; the caller has to put it in its own pane
    // list, which also deletes it.
    field->ChangeMessage(kPaneValueChanged, message);
    sADMItem.SetMinIntValue(item, minimum);
    sADMItem.SetMaxIntValue(item, maximum);
    slider->ChangeMessage(kPaneValueChanged, message);
    slider->AddListener(field);
    field->AddListener(slider);
    return field;
}

} // namespace

DrapescopeOperatorBarGroup::DrapescopeOperatorBarGroup(BaseADMDialog* dialog,
                                                       const std::array<DrapescopePictureButton, 6>& buttons)
    : GroupPane(dialog)
{
    // Buttons 0 to 3 change the density; 4 and 5 are the column and row pictures that Place uses
    // as fixed points.
    for (size_t k = 0; k < buttons.size(); ++k) {
        const DrapescopePictureButton& b = buttons[k];
        m_buttons[k] =
            new PicturePushButtonPane(b.item, b.normal, b.pressed, b.disabled, nullptr, k >= 4, false);
        AddPane(m_buttons[k]);
    }
    for (int32_t k = 0; k < 4; ++k) {
        // The messages are numbered by button position, so the order of the array must match the
        // run of density messages from kDoubleColumns to kHalveRows that ListenToMessage tests.
        m_buttons[size_t(k)]->ChangeMessage(kPaneClicked, drapescope_density::kDoubleColumns + k);
        m_buttons[size_t(k)]->AddListener(this);
    }
    Place();
}

DrapescopeOperatorBarGroup::~DrapescopeOperatorBarGroup()
{
    DeleteMembers(*this, m_buttons);
}

// Sets the four density buttons around the two pictures, the offsets scaled to the panel. Only
// buttons 0 to 3 move, to absolute places, so a repeated call gives the same result. At scale 1
// the column buttons sit 9 pixels left and right of their picture's centre, and the row buttons 9
// above and 11 below theirs, one pixel to the left.
void DrapescopeOperatorBarGroup::Place()
{
    const double fh = GetPanelScaleX(), fv = GetPanelScaleY();
    const PaneRect columns = BoundsOf(m_buttons[4]);
    const int32_t ch = columns.left + (columns.right - columns.left) / 2;
    const int32_t cv = columns.top + (columns.bottom - columns.top) / 2;
    // Zero while both scales round to the same number. With a horizontal scale of 1 and a vertical
    // one of 2 it is 1, and the column buttons lie at -8 and +10 from the centre.
    const int32_t shift = RoundAway(fv) - RoundAway(fh);
    CentreAt(m_buttons[0], ch - RoundAway(9 * fh) + shift, cv);
    CentreAt(m_buttons[1], ch + RoundAway(9 * fh) + shift, cv);
    const PaneRect rows = BoundsOf(m_buttons[5]);
    const int32_t rh = rows.left + (rows.right - rows.left) / 2 - RoundAway(fh);
    const int32_t rv = rows.top + (rows.bottom - rows.top) / 2;
    CentreAt(m_buttons[2], rh, rv - RoundAway(9 * fv));
    CentreAt(m_buttons[3], rh, rv + RoundAway(9 * fv) + RoundAway(2 * fv));
}

void DrapescopeOperatorBarGroup::ListenToMessage(int32_t message, void* parameter)
{
    using namespace drapescope_density;
    if (message == drapescope_messages::kCurrentPanel) {
        m_panel = static_cast<CDrapescopePanel*>(parameter);
        // Without a current panel the four buttons are disabled; the two pictures are left alone.
        for (size_t k = 0; k < 4; ++k)
            sADMItem.Enable(m_buttons[k]->GetItem(), m_panel ? 1 : 0);
        return;
    }
    if (message >= kDoubleColumns && message <= kHalveRows) {
        // Nothing is broadcast when there is no panel or the density didn't change, so listeners
        // don't redraw for nothing. The panel change goes out before the refresh, and the refresh
        // flag is a local byte that lives only for the broadcast.
        if (m_panel && ChangeGridDensity(*m_panel, message)) {
            BroadcastQuietly(drapescope_messages::kPanelChanged, m_panel);
            uint8_t refresh = 1;
            BroadcastQuietly(kRefresh, &refresh);
        }
        return;
    }
    FollowGeometryMessage(message, parameter, kPaneMoveBy, kPaneResizeBy);
}

// Takes over the member panes, which the destructor deletes, so the caller must not delete them as
// well. A null member is allowed. The positions count: ResizeBy stretches member 0 and moves
// member 1.
DrapescopeEditGroup::DrapescopeEditGroup(BaseADMDialog* dialog, int32_t frameItemID,
                                         const std::array<int32_t, 6>& itemIDs,
                                         const std::array<ItemPane*, 5>& members)
    : GroupPane(dialog, frameItemID), m_owner(dialog), m_frame(frameItemID), m_members(members)
{
    for (const int32_t id : itemIDs)
        AddItemID(id);
    for (ItemPane* pane : m_members)
        if (pane)
            AddPane(pane);
}

DrapescopeEditGroup::~DrapescopeEditGroup()
{
    DeleteMembers(*this, m_members);
}

// Spreads a change of height over the column: the frame grows, member 0 takes up the extra height
// and member 1 slides down below it. The other members stay where they are. The change of width
// reaches the frame alone.
void DrapescopeEditGroup::ResizeBy(int32_t dw, int32_t dh)
{
    if (wxControl* frame = ItemOf(m_owner, m_frame)) {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(frame, &r);
        sADMItem.Size(frame, r.right - r.left + dw, r.bottom - r.top + dh);
    }
    if (m_members[0])
        m_members[0]->ResizeBy(0, dh);
    if (m_members[1])
        m_members[1]->MoveBy(0, dh);
}

DrapescopeSizedPreviewGroup::DrapescopeSizedPreviewGroup(BaseADMDialog* dialog, const PreviewItems& items,
                                                         const ZoomPopupRecord& popup,
                                                         const PreviewArguments& preview)
    : PreviewGroup2(dialog, items, popup, preview)
{
}

// Adjusts only the width, through TexturePreviewSize; the height stays as the caller set it.
void DrapescopeSizedPreviewGroup::FitWidth(int32_t& width, int32_t& height, int32_t availableWidth, int32_t)
{
    (void)height;
    width = TexturePreviewSize(width, availableWidth);
}

// Resizes the preview first and arranges the rest around the size it really took, carrying the
// difference over. A preview 100 wide asked for -130 goes to 0 and carries -30; a later +50 then
// asks for 20, the width it would have had without the limit.
void DrapescopeSizedPreviewGroup::ResizeBy(int32_t dw, int32_t dh)
{
    PreviewPane* preview = GetPreviewPane();
    if (!preview)
        return;
    const PaneRect before = BoundsOf(preview);
    const int32_t askedWidth = dw + m_carriedWidth, askedHeight = dh + m_carriedHeight;
    // The preview is never asked to be smaller than nothing; what it does not take waits
    // for the next resize.
    const int32_t width = std::max(0, before.right - before.left + askedWidth);
    const int32_t height = std::max(0, before.bottom - before.top + askedHeight);
    preview->SizeTo(width, height);
    const PaneRect after = BoundsOf(preview);
    // Asked less taken: if 7 more pixels are asked and the preview grows by 4, 3 are carried. This
    // is computed before the hidden case returns, so a view squeezed to nothing comes back at the
    // right size.
    m_carriedWidth = askedWidth - ((after.right - after.left) - (before.right - before.left));
    m_carriedHeight = askedHeight - ((after.bottom - after.top) - (before.bottom - before.top));
    if (after.right - after.left <= 0) {
        Hide();
        return;
    }
    Show(true);
    Arrange();
}

// Lays the rulers, zoom field, popup and scroll bars around the preview, whose bounds are the
// fixed point, so it has to run after the preview has its final size. The preview is used without
// a test; ResizeBy makes sure of one first. The other members may be missing.
void DrapescopeSizedPreviewGroup::Arrange()
{
    const PreviewPaneSet& m = GetMembers();
    const PaneRect p = BoundsOf(m.preview);
    const int32_t width = p.right - p.left, height = p.bottom - p.top;
    if (m.rulerH) {
        const PaneRect r = BoundsOf(m.rulerH);
        m.rulerH->SizeTo(width, r.bottom - r.top);
    }
    if (m.rulerV) {
        const PaneRect r = BoundsOf(m.rulerV);
        m.rulerV->SizeTo(r.right - r.left, height);
    }
    // The left edge of the next pane in the row under the preview; it moves right past each pane
    // that exists. With a zoom field 50 wide and a popup 16 wide, a preview from 0 to 400 leaves
    // the scroll bar 66 to 400.
    int32_t barLeft = p.left;
    if (m.zoom) {
        m.zoom->MoveTo(p.left, p.bottom);
        barLeft = BoundsOf(m.zoom).right;
    }
    if (PopupZoomPane* popup = GetZoomPopup()) {
        popup->MoveTo(barLeft, p.bottom - 1);
        barLeft = BoundsOf(popup).right;
    }
    if (m.scrollH) {
        const PaneRect r = BoundsOf(m.scrollH);
        m.scrollH->MoveTo(barLeft, p.bottom - 1);
        // In a narrow preview the zoom panes can reach past the right edge, and the width would
        // turn negative without the limit.
        m.scrollH->SizeTo(std::max(0, p.right - barLeft), r.bottom - r.top);
    }
    if (m.scrollV) {
        const PaneRect r = BoundsOf(m.scrollV);
        // With a horizontal ruler the bar begins at the ruler's top and so covers the corner
        // beside it: a ruler at 20 and a preview ending at 336 give a height of 316.
        const int32_t top = m.rulerH ? BoundsOf(m.rulerH).top : p.top;
        m.scrollV->MoveTo(p.right - 1, top);
        m.scrollV->SizeTo(r.right - r.left, std::max(0, p.bottom - top));
    }
}

VirtualTexturePreviewGroup::VirtualTexturePreviewGroup(BaseADMDialog* dialog, const PreviewItems& items,
                                                       const ZoomPopupRecord& popup,
                                                       const PreviewArguments& preview,
                                                       double defaultResolution)
    : DrapescopeSizedPreviewGroup(dialog, items, popup, preview), m_defaultResolution(defaultResolution)
{
}

void VirtualTexturePreviewGroup::ListenToMessage(int32_t message, void* parameter)
{
    // An image fill also brings the rulers up to date, because it can come with another texture
    // resolution for the same panel. Both messages end here and don't reach PreviewGroup2.
    if (message == drapescope_messages::kCurrentPanel || message == drapescope_panes::kFillImage) {
        if (message == drapescope_messages::kCurrentPanel)
            m_panel = static_cast<CDrapescopePanel*>(parameter);
        // The rulers get a pointer to this local, so they must read the value during the call.
        double resolution = m_panel ? m_panel->GetTextureResolution() : m_defaultResolution;
        const PreviewPaneSet& m = GetMembers();
        if (m.rulerH)
            m.rulerH->ListenToMessage(kPreviewResolution, &resolution);
        if (m.rulerV)
            m.rulerV->ListenToMessage(kPreviewResolution, &resolution);
        return;
    }
    PreviewGroup2::ListenToMessage(message, parameter);
}

DrapescopePreviewGroup::DrapescopePreviewGroup(BaseADMDialog* dialog, const PreviewItems& items,
                                               const ZoomPopupRecord& popup, const PreviewArguments& preview)
    : DrapescopeSizedPreviewGroup(dialog, items, popup, preview)
{
}

// Hangs each pane under the one before, overlapping by one pixel so that their borders share a
// line. The first pane stays and fixes the column: panes 24 high from 0 begin at 0, 23 and 46.
// Fewer than two panes move nothing.
void StackButtons(std::span<ItemPane* const> panes)
{
    for (size_t k = 1; k < panes.size(); ++k) {
        const PaneRect previous = BoundsOf(panes[k - 1]);
        panes[k]->MoveTo(previous.left, previous.bottom - 1);
    }
}

// A button's position in the array is its identity: it gives the click message, the index
// PressOnly expects and the letter in ObeyCommand's keys. Changing the order means changing all
// three.
DrapescopeToolBarGroup::DrapescopeToolBarGroup(BaseADMDialog* dialog, const DrapescopePreviewTools& tools,
                                               const std::array<DrapescopePictureButton, 6>& buttons)
    : GroupPane(dialog), CCommander(GetGlobalDataController()), m_tools(tools)
{
    for (size_t k = 0; k < buttons.size(); ++k) {
        const DrapescopePictureButton& b = buttons[k];
        auto* button =
            new PictureRadioButtonPane(b.item, b.normal, b.pressed, b.disabled, false, k == 0, true);
        button->ReplaceMessage(kPaneClicked, kFirstTool + int32_t(k));
        button->AddListener(this);
        AddListener(button);
        AddPane(button);
        m_buttons[k] = button;
    }
    // The group listens to itself so that a tool message broadcast from the keyboard takes the
    // same path as a click.
    AddListener(this);
    // A span of ItemPane pointers can't view an array of derived pointers, so they are copied into
    // a vector that lives until the call returns.
    StackButtons(std::vector<ItemPane*>(m_buttons.begin(), m_buttons.end()));
}

DrapescopeToolBarGroup::~DrapescopeToolBarGroup()
{
    DeleteMembers(*this, m_buttons);
}

// A null component is skipped, so the callers pass the tools without testing them. When the owner
// is not a container the enabled state stays as it was, but the preview is still redrawn.
void DrapescopeToolBarGroup::Switch(CPIPreviewComponent* component, bool on)
{
    if (!component)
        return;
    if (auto* container = dynamic_cast<CPIPreviewComponentCTNR*>(component->GetOwner()))
        container->SetComponentEnabled(component, on);
    // The whole preview is drawn again with or without what the component draws.
    if (CPIPreviewPane* pane = component->GetPreviewPane())
        if (wxControl* item = pane->GetPreviewItem())
            sADMItem.Invalidate(item);
}

// The grid and the selector of both views go on and off together.
void DrapescopeToolBarGroup::GridTools(bool on)
{
    Switch(m_tools.grid, on);
    Switch(m_tools.textureGrid, on);
    Switch(m_tools.selector, on);
    Switch(m_tools.textureSelector, on);
}

// Sends a state to each button, the released ones too, so two can't stay pressed.
void DrapescopeToolBarGroup::PressOnly(int32_t index)
{
    for (size_t k = 0; k < m_buttons.size(); ++k)
        Select(m_buttons[k], int32_t(k) == index);
}

// Gives the preview to the grid creator alone. The tool mode and the pressed button are left
// untouched on purpose: EndGridCreation reads the mode to know what to bring back.
void DrapescopeToolBarGroup::BeginGridCreation()
{
    Switch(m_tools.creator, true);
    m_creating = true;
    GridTools(false);
    Switch(m_tools.rule, false);
    Switch(m_tools.eyedropper, false);
}

// Switches back on just what the remembered mode needs, the rest being off since
// BeginGridCreation. If the rule was in use (mode 1) when drawing began, the rule returns and the
// grid tools stay off.
void DrapescopeToolBarGroup::EndGridCreation()
{
    Switch(m_tools.creator, false);
    m_creating = false;
    if (m_toolMode == 0)
        GridTools(true);
    else if (m_toolMode == 1)
        Switch(m_tools.rule, true);
    else if (m_toolMode == 2)
        Switch(m_tools.eyedropper, true);
}

// Ends a drawing in progress before another tool is taken and tells the listeners. The old mode's
// tools come back for a moment; the caller then switches grid, rule and eyedropper itself, which
// settles the final state. Without the test, each change of tool would announce the end of a
// drawing that never began.
void DrapescopeToolBarGroup::EndCreationFirst()
{
    if (!m_creating)
        return;
    EndGridCreation();
    BroadcastQuietly(kEndGridCreation, nullptr);
}

// The four grid tools share mode 0 and the same components; here they differ only in the button
// that is pressed.
void DrapescopeToolBarGroup::SelectGridTool(int32_t message)
{
    EndCreationFirst();
    m_toolMode = 0;
    PressOnly(message - kFirstTool);
    Switch(m_tools.rule, false);
    Switch(m_tools.eyedropper, false);
    GridTools(true);
}

void DrapescopeToolBarGroup::SelectMeasureTool()
{
    EndCreationFirst();
    m_toolMode = 1;
    PressOnly(4);
    GridTools(false);
    Switch(m_tools.eyedropper, false);
    Switch(m_tools.rule, true);
}

void DrapescopeToolBarGroup::SelectEyedropperTool()
{
    EndCreationFirst();
    m_toolMode = 2;
    PressOnly(5);
    GridTools(false);
    Switch(m_tools.rule, false);
    Switch(m_tools.eyedropper, true);
}

void DrapescopeToolBarGroup::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kBeginGridCreation)
        BeginGridCreation();
    else if (message == kEndGridCreation)
        EndGridCreation();
    else if (message >= kFirstTool && message <= kFirstTool + 3)
        SelectGridTool(message);
    else if (message == kMeasureTool)
        SelectMeasureTool();
    else if (message == kEyedropperTool)
        SelectEyedropperTool();
    else
        FollowGeometryMessage(message, parameter, kPaneMoveBy, kPaneResizeBy);
}

bool DrapescopeToolBarGroup::ObeyCommand(uint32_t command, void* parameter)
{
    // The low half of a command holds the modifiers and the high half the key, so these letters
    // count only without a modifier. A plain "v" is 0x00760000 and matches position 1, which sends
    // kFirstTool + 1. Upper and lower case are both tried.
    if ((command & 0xFFFF) == 0) {
        static constexpr char kKeys[] = "AVRSIE";
        const uint32_t key = command >> 16;
        // The limit is written out because the array also holds the string's closing zero, which
        // must not be matched as a key.
        for (int32_t k = 0; k < 6; ++k)
            if (key == uint32_t(kKeys[k]) || key == uint32_t(kKeys[k] - 'A' + 'a')) {
                // Heard by the group itself as well as by the tools.
                BroadcastMessage(kFirstTool + k, nullptr);
                return true;
            }
    }
    return CCommander::ObeyCommand(command, parameter);
}

// Unlike the tool bar, this group doesn't listen to itself; ObeyCommand calls ListenToMessage
// directly instead.
DrapescopeShowBarGroup::DrapescopeShowBarGroup(BaseADMDialog* dialog,
                                               const std::array<DrapescopePictureButton, 3>& buttons)
    : GroupPane(dialog), CCommander(GetGlobalDataController())
{
    for (size_t k = 0; k < buttons.size(); ++k) {
        const DrapescopePictureButton& b = buttons[k];
        auto* button =
            new PictureRadioButtonPane(b.item, b.normal, b.pressed, b.disabled, false, k == 0, true);
        button->ReplaceMessage(kPaneClicked, kFirstShowButton + int32_t(k));
        button->AddListener(this);
        AddPane(button);
        m_buttons[k] = button;
    }
    StackButtons(std::vector<ItemPane*>(m_buttons.begin(), m_buttons.end()));
}

DrapescopeShowBarGroup::~DrapescopeShowBarGroup()
{
    DeleteMembers(*this, m_buttons);
}

void DrapescopeShowBarGroup::ListenToMessage(int32_t message, void* parameter)
{
    if (message >= kFirstShowButton && message < kFirstShowButton + 3) {
        const int32_t k = message - kFirstShowButton;
        // All three buttons are set, the clicked one included, so clicking a pressed button leaves
        // it pressed.
        for (int32_t i = 0; i < 3; ++i)
            Select(m_buttons[size_t(i)], i == k);
        // Remembered so that Control+Y knows which method comes next.
        m_method = k;
        BroadcastQuietly(kFirstPreviewMethod + k, nullptr);
        return;
    }
    FollowGeometryMessage(message, parameter, kPaneMoveBy, kPaneResizeBy);
}

bool DrapescopeShowBarGroup::ObeyCommand(uint32_t command, void* parameter)
{
    const uint32_t key = command >> 16;
    if ((key == 'Y' || key == 'y') && (command & 0xFFFF) == kControl) {
        // Goes round the three methods: 0, 1, 2 and back to 0, since (2 + 1) % 3 is 0.
        ListenToMessage(kFirstShowButton + (m_method + 1) % 3, nullptr);
        return true;
    }
    return CCommander::ObeyCommand(command, parameter);
}

DrapescopeTabPane::DrapescopeTabPane(wxControl* item, const TabPaneInfo& tabs) : TabPane(item, false)
{
    m_stored = tabs;
    // The count is used as an index limit for the pages, so it is held within the array before the
    // loop. The pages start hidden.
    m_stored.count = std::clamp(m_stored.count, 0, kMaxTabs);
    for (int32_t i = 0; i < m_stored.count; ++i)
        if (m_stored.panes[i])
            m_stored.panes[i]->Hide();
}

// Shows tabs only while there is a current panel. Losing the panel puts in an empty set, and the
// first panel after that restores the stored one. Going from one panel to another leaves the tabs
// alone, so the open page isn't rebuilt at each selection.
void DrapescopeTabPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message != drapescope_messages::kCurrentPanel) {
        TabPane::ListenToMessage(message, parameter);
        return;
    }
    auto* panel = static_cast<CDrapescopePanel*>(parameter);
    if (!panel) {
        TabPaneInfo empty{};
        ClearTabPaneInfo(empty);
        SetTabs(empty, GetCurrentTab());
    } else if (!m_lastPanel) {
        SetTabs(m_stored, GetCurrentTab());
        SelectTab(GetCurrentTab());
    }
    // Serves only to tell whether there was a panel before; it is never followed as a pointer
    // here.
    m_lastPanel = panel;
}

DrapescopeTextureTabGroup::DrapescopeTextureTabGroup(BaseADMDialog* dialog,
                                                     const DrapescopeTextureSources& sources)
    : GroupPane(dialog, kFrame), m_files(sources.files)
{
    noneRadio = new DrapescopeFillNoneRadioBPane(ItemOf(dialog, kNone));
    colorRadio = new DrapescopeFillColorRadioBPane(ItemOf(dialog, kColor));
    imageRadio = new DrapescopeFillImageRadioBPane(ItemOf(dialog, kImage));
    // One radio button has to be on before a first panel arrives.
    sADMItem.SetBooleanValue(noneRadio->GetItem(), 1);
    colorSwatch = new DrapescopeFillColorPreviewPane(ItemOf(dialog, kColorSwatch), "");
    textureSwatch =
        new DrapescopeFillImagePreviewPane(ItemOf(dialog, kTextureSwatch), sources.plugin, sources.files,
                                           sources.suite, sources.drawer, sources.documentMode, true, "");
    nameText = new StaticTextPane(ItemOf(dialog, kName), ADMFont(0), ADMJustify(0), false, nullptr);
    SetItemTextUTF8(nameText->GetItem(), "");
    applyAll = new PushButtonPane(ItemOf(dialog, kApplyAllButton), nullptr);
    // Renumbered, so that ListenToMessage can tell this button from an ordinary click.
    applyAll->ChangeMessage(kPaneClicked, kApplyAll);
    scaleSlider = new DrapescopeFillImageSliderPane(ItemOf(dialog, kScaleSlider));
    scaleField =
        LinkedField(ItemOf(dialog, kScaleField), scaleSlider, drapescope_panes::kTextureScale, 10, 400);
    sADMItem.SetIntValue(scaleField->GetItem(), 10);
    RightAlign(dialog, kScaleLabel);
    AddItemID(kScaleLabel);
    AddItemID(kPercent);
    // This list decides which panes are added to the group, told of the current panel and deleted
    // at the end. A new pane missing from it gets none of these.
    m_panes = {noneRadio, colorRadio, imageRadio,  colorSwatch, textureSwatch,
               nameText,  applyAll,   scaleSlider, scaleField};
    for (ItemPane* pane : m_panes)
        AddPane(pane);
    // The scale field is left out: it is tied to the slider, and the slider is heard. The casts
    // are needed because a braced list must have one element type.
    for (ItemPane* pane : {static_cast<ItemPane*>(noneRadio), static_cast<ItemPane*>(colorRadio),
                           static_cast<ItemPane*>(imageRadio), static_cast<ItemPane*>(colorSwatch),
                           static_cast<ItemPane*>(textureSwatch), static_cast<ItemPane*>(nameText),
                           static_cast<ItemPane*>(applyAll), static_cast<ItemPane*>(scaleSlider)})
        pane->AddListener(this);
}

DrapescopeTextureTabGroup::~DrapescopeTextureTabGroup()
{
    DeleteMembers(*this, m_panes);
}

// Shows the part after the last slash: "fabrics/linen.jpg" gives "linen.jpg", a path without a
// slash is shown whole and null clears the text. The marked string is a local, so the pointer in
// the message is good only until the call returns.
void DrapescopeTextureTabGroup::ShowName(const char* path)
{
    std::string name = path ? path : "";
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    const std::string marked = MarkedText(name);
    nameText->ListenToMessage(kPaneSetText, const_cast<char*>(marked.c_str()));
}

// Copies the current panel's colour, texture, resolution, fill mode and scale to the model's other
// panels, then tells of the change once instead of once per panel. Without a panel nothing
// happens. With a panel that has no model nothing is copied, but the message still goes out with a
// null model.
void DrapescopeTextureTabGroup::ApplyAll()
{
    CDrapescopeData* model = m_panel ? m_panel->GetOwner() : nullptr;
    if (!m_panel)
        return;
    if (model) {
        uint8_t color[4] = {};
        int16_t space = 0;
        m_panel->GetColor(color, space);
        std::string path;
        m_panel->GetTexturePath(path);
        for (int32_t i = 0; i < model->GetCount(); ++i) {
            CDrapescopePanel* other = model->GetPanel(i);
            // The source is skipped, and so are empty places in the model.
            if (!other || other == m_panel)
                continue;
            other->SetColor(color, space);
            std::string previous;
            other->GetTexturePath(previous);
            // Each panel holds its own reference on its texture file.
            if (m_files && previous != path) {
                if (!path.empty())
                    m_files->Open(NPath(path.c_str()));
                if (!previous.empty())
                    m_files->Release(NPath(previous.c_str()));
            }
            other->SetTexturePath(path.c_str());
            other->SetTextureResolution(m_panel->GetTextureResolution(), true);
            other->SetFillMode(m_panel->GetFillMode());
            other->SetScale(m_panel->GetScale());
        }
    }
    BroadcastQuietly(drapescope_messages::kModelChanged, model);
}

void DrapescopeTextureTabGroup::ListenToMessage(int32_t message, void* parameter)
{
    using namespace drapescope_panes;
    if (message == drapescope_messages::kCurrentPanel) {
        m_panel = static_cast<CDrapescopePanel*>(parameter);
        std::string path;
        if (m_panel)
            m_panel->GetTexturePath(path);
        // The path stays empty without a panel, which clears the name.
        ShowName(path.c_str());
        for (ItemPane* pane : m_panes)
            pane->ListenToMessage(message, parameter);
        return;
    }
    if (message == kFillNone || message == kFillColor || message == kFillImage) {
        for (DrapescopeFillRadioBPane* radio : {static_cast<DrapescopeFillRadioBPane*>(noneRadio),
                                                static_cast<DrapescopeFillRadioBPane*>(colorRadio),
                                                static_cast<DrapescopeFillRadioBPane*>(imageRadio)}) {
            // Each radio button is told its own message with 1 or 0, never the one that arrived:
            // after kFillColor the colour button gets 1 and the other two 0. This is what makes
            // the three exclude each other.
            const int32_t own = radio == noneRadio    ? kFillNone
                                : radio == colorRadio ? kFillColor
                                                      : kFillImage;
            uint8_t state = own == message ? 1 : 0;
            radio->ListenToMessage(own, &state);
        }
        return;
    }
    if (message == kTexturePath) {
        ShowName(static_cast<const char*>(parameter));
        return;
    }
    if (message == kApplyAll) {
        ApplyAll();
        return;
    }
    FollowGeometryMessage(message, parameter, kPaneMoveBy, kPaneResizeBy);
}

DrapescopeSettingsTabGroup::DrapescopeSettingsTabGroup(BaseADMDialog* dialog,
                                                       std::span<const PSChannelInfo> channels)
    : GroupPane(dialog, kFrame)
{
    mask = new DrapescopeMaskPopupPane(ItemOf(dialog, kMask), channels);
    shadows = new DrapescopeShadowsPopupPane(ItemOf(dialog, kShadows), channels);
    brightness = new DrapescopeBrightnessSliderPane(ItemOf(dialog, kBrightness));
    contrast = new DrapescopeContrastSliderPane(ItemOf(dialog, kContrast));
    light = new DrapescopeLightSliderPane(ItemOf(dialog, kLight));
    // The limits belong to the settings: brightness and contrast run from -100 to 100, light from
    // 0 to 100.
    fields[0] =
        LinkedField(ItemOf(dialog, kBrightnessField), brightness, drapescope_panes::kBrightness, -100, 100);
    fields[1] = LinkedField(ItemOf(dialog, kContrastField), contrast, drapescope_panes::kContrast, -100, 100);
    fields[2] = LinkedField(ItemOf(dialog, kLightField), light, drapescope_panes::kLight, 0, 100);
    masksToAll = new PushButtonPane(ItemOf(dialog, kMasksToAllButton), nullptr);
    masksToAll->ChangeMessage(kPaneClicked, kMasksToAll);
    shadowsToAll = new PushButtonPane(ItemOf(dialog, kShadowsToAllButton), nullptr);
    shadowsToAll->ChangeMessage(kPaneClicked, kShadowsToAll);
    all = new CheckBoxPane(ItemOf(dialog, kAll), 0, nullptr);
    all->ChangeMessage(kPaneCheckedChanged, drapescope_panes::kAllPanels);
    // These item numbers must match the dialog's resource: 69 to 73 are aligned right, and 69 to
    // 76 all belong to the group, so that they move and hide with it.
    for (int32_t id = 69; id <= 73; ++id)
        RightAlign(dialog, id);
    for (int32_t id = 69; id <= 76; ++id)
        AddItemID(id);
    m_panes = {mask,      shadows,   brightness, contrast,     light, fields[0],
               fields[1], fields[2], masksToAll, shadowsToAll, all};
    for (ItemPane* pane : m_panes)
        AddPane(pane);
    masksToAll->AddListener(this);
    shadowsToAll->AddListener(this);
    // The three sliders hear the check box themselves, while the mask and shadow buttons go
    // through the group to GiveToAll.
    all->AddListener(brightness);
    all->AddListener(contrast);
    all->AddListener(light);
}

DrapescopeSettingsTabGroup::~DrapescopeSettingsTabGroup()
{
    DeleteMembers(*this, m_panes);
}

// Gives the current panel's mask, or its shadows, to the whole model. Name and index are always
// set as a pair, so a panel can't keep the index of one channel with the name of another.
void DrapescopeSettingsTabGroup::GiveToAll(bool shadowsToo)
{
    if (!m_panel)
        return;
    // One byte more than the length passed below, and cleared, so the text always ends in a zero.
    char name[257] = {};
    int16_t index = 0;
    if (shadowsToo) {
        m_panel->GetShadowsName(name, 256);
        index = m_panel->GetShadowsIndex();
    } else {
        m_panel->GetMaskName(name, 256);
        index = m_panel->GetMaskIndex();
    }
    const std::string given = name;
    const auto give = [&](CDrapescopePanel& panel) {
        if (shadowsToo) {
            panel.SetShadowsName(given.c_str());
            panel.SetShadowsIndex(index);
        } else {
            panel.SetMaskName(given.c_str());
            panel.SetMaskIndex(index);
        }
    };
    if (CDrapescopeData* model = m_panel->GetOwner()) {
        // The current panel is in this loop too and simply gets its own values again.
        for (int32_t i = 0; i < model->GetCount(); ++i)
            if (CDrapescopePanel* panel = model->GetPanel(i))
                give(*panel);
    } else {
        give(*m_panel);
    }
    // The message takes a pointer to changeable characters, hence a copy with its own closing
    // zero. kMaskChanged is sent for shadows as well.
    std::vector<char> text(given.begin(), given.end());
    text.push_back('\0');
    BroadcastQuietly(kMaskChanged, text.data());
}

void DrapescopeSettingsTabGroup::ListenToMessage(int32_t message, void* parameter)
{
    if (message == drapescope_messages::kCurrentPanel) {
        m_panel = static_cast<CDrapescopePanel*>(parameter);
        // Passed on by hand, so each pane shows the new panel's values, or learns from null that
        // there is none.
        for (ItemPane* pane : m_panes)
            pane->ListenToMessage(message, parameter);
        return;
    }
    if (message == kMasksToAll || message == kShadowsToAll) {
        GiveToAll(message == kShadowsToAll);
        return;
    }
    FollowGeometryMessage(message, parameter, kPaneMoveBy, kPaneResizeBy);
}
