/*
 * Wraps the dialog's items in panes, connects them by messages and lays them out again when the
 * window grows. A dialog item that is not there leaves its pane null, and the later steps test for
 * that, so a partial window still gets a layout. The column group takes a list group that is
 * already built, because it hooks its card button onto that group's list. A resize runs from the
 * column's ResizeBy into the list group's SizeBy, which derives the scroll bar and button row from
 * the list's new bounds.
 */
#include "plugins/colorations/ColorationsGroups.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/BaseADMDialog.h"
#include "framework/panes/EditLayoutTextPane.h"
#include "framework/panes/PaneMessages.h"
#include "framework/panes/PicturePushButtonPane.h"
#include "framework/panes/ScrollBarVPane.h"
#include "plugins/colorations/ColorationsDialog.h"
#include "plugins/colorations/ColorationsPlugin.h"
#include "plugins/colorations/panes/ColorationsShowLibPane.h"
#include "plugins/colorations/panes/ColorationsSyncBtnPane.h"

#include <cmath>
#include <cstring>
#include <wx/control.h>
#include <wx/dialog.h>

namespace {

constexpr int32_t kLayoutFileMessage = 17113;

// The pictures of an item from the window's table, raised on a bright panel.
ButtonPictures PicturesOf(int32_t item, int32_t pictureOffset)
{
    // The first entry with the item's number wins, and the offset is added to each of its three
    // pictures: with an offset of 1000, picture 200 becomes 1200.
    for (const ColorationsButtonPictures& entry : ColorationsWindowPictures(0))
        if (entry.item == item)
            return {entry.pictures[0] + pictureOffset, entry.pictures[1] + pictureOffset,
                    entry.pictures[2] + pictureOffset};
    // An item without an entry gets plain zeros, without the offset.
    return {0, 0, 0};
}

// Gives an all-zero rectangle for a null pane or one without an item, so callers can subtract
// edges without testing first and get a width of 0.
_t_ADMRect BoundsOf(BaseADMItem* pane)
{
    _t_ADMRect r{};
    if (pane && pane->GetItem())
        sADMItem.GetBoundsRect(pane->GetItem(), &r);
    return r;
}

// Takes an absolute position, whereas MoveItem below takes a shift from where the item stands.
void Place(BaseADMItem* pane, int32_t left, int32_t top)
{
    if (pane && pane->GetItem())
        sADMItem.Move(pane->GetItem(), left, top);
}

// Takes the full new width and height, whereas GrowItem takes the difference.
void SetSize(BaseADMItem* pane, int32_t width, int32_t height)
{
    if (pane && pane->GetItem())
        sADMItem.Size(pane->GetItem(), width, height);
}

// The window's named item moved or grown.
void MoveItem(wxDialog* dialog, int32_t id, int32_t dh, int32_t dv)
{
    // A null dialog or an id the dialog does not have ends here without any effect.
    if (wxControl* item = dialog ? sADMDialog.GetItem(dialog, id) : nullptr) {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(item, &r);
        // Move wants a position, so the shift is added to the current bounds: left 10 with dh 5
        // gives 15.
        sADMItem.Move(item, r.left + dh, r.top + dv);
    }
}

void GrowItem(wxDialog* dialog, int32_t id, int32_t dw, int32_t dh)
{
    if (wxControl* item = dialog ? sADMDialog.GetItem(dialog, id) : nullptr) {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(item, &r);
        // The size is the distance between the edges plus the growth: edges at 10 and 110 with dw
        // 20 give a width of 120.
        sADMItem.Size(item, r.right - r.left + dw, r.bottom - r.top + dh);
    }
}

// The first argument is the listener and the second the sender. With either one null no link is
// made, so panes whose items were not found can be passed as they are.
template <class Pane> void Wire(Pane* pane, CBroadcaster* from)
{
    if (pane && from)
        from->AddListener(pane);
}

} // namespace

void ColorationsButtonSize(float scaleX, float scaleY, int32_t& width, int32_t& height)
{
    // For example, a factor of 1.5 gives 43.5, rounded to 44, and a height of exactly 24.
    width = int32_t(std::lround(29.0 * double(scaleX)));
    height = int32_t(std::lround(16.0 * double(scaleY)));
}

// --- The list group -------------------------------------------------------------------

ColorationsViewGroup::ColorationsViewGroup(BaseADMDialog* dialog, ColorationsPlugin& plugin,
                                           CMemoryController* controller, NColorationsMarked* marked,
                                           CLayoutFillData* filler,
                                           const ColorationsViewContainerPane::Names& names,
                                           int32_t pictureOffset, float scaleX, float scaleY)
    : GroupPane(dialog), m_scaleY(scaleY)
{
    // Without a dialog the window is null, each lookup below yields null, and the group ends up
    // empty.
    wxDialog* window = dialog ? dialog->GetDialog() : nullptr;
    const auto item = [window](int32_t id) { return window ? sADMDialog.GetItem(window, id) : nullptr; };
    int32_t width = 0, height = 0;
    ColorationsButtonSize(scaleX, scaleY, width, height);
    ColorationsRunState& run = plugin.Run();

    // The list gets a bare pointer to the row layout, which the run goes on owning.
    // BuildColorationRowLayout replaces that object, so it has to run before this constructor.
    // Without a layout there is no list, and then no scroll bar or name editor either.
    if (wxControl* list = item(kList); list && run.rowLayout) {
        m_list = new ColorationsViewContainerPane(&plugin, list, controller, marked, run.rowLayout.get(),
                                                  filler, names, run.locationFlags);
        // A click outside the rows keeps the selection; several rows may be selected; rows
        // move inside the list by dragging; drops on rows and cells, not on the list itself.
        m_list->SetKeepSelection(true);
        m_list->SetSingleSelection(false);
        m_list->SetReorderAllowed(true);
        m_list->SetInsertAllowed(false);
        m_list->SetContainerDropAllowed(false);
        m_list->SetCellDropAllowed(true);
        m_list->SetColumns(1);
        AddPane(m_list);
    }
    if (wxControl* bar = item(kScrollBar); bar && m_list) {
        m_scrollBar = new ScrollBarVPane(bar, nullptr);
        // Runs over 1, 3, 5, 7 and 9, so messages 18021 to 18029 in steps of two become the list's
        // own scroll numbers at the same offsets from kScrollFirst.
        for (int32_t i = 1; i < 10; i += 2)
            m_scrollBar->ChangeMessage(18020 + i, ColorationsViewContainerPane::kScrollFirst + i);
        AddPane(m_scrollBar);
    }
    if (wxControl* play = item(kPlay)) {
        m_play = new ColorationsPlayBtnPane(play, PicturesOf(kPlay, pictureOffset));
        // The size must be set before SizeBy runs at the end, since that reads the width back from
        // the item to place the row.
        SetSize(m_play, width, height);
        AddPane(m_play);
    }
    if (wxControl* button = item(kNew)) {
        m_new = new ColorationsNewBtnPane(button, controller, PicturesOf(kNew, pictureOffset));
        SetSize(m_new, width, height);
        AddPane(m_new);
    }
    if (wxControl* sync = item(kSync)) {
        const ButtonPictures p = PicturesOf(kSync, pictureOffset);
        m_sync = new ColorationsSyncBtnPane(sync, p[0], p[1], p[2]);
        SetSize(m_sync, width, height);
        AddPane(m_sync);
    }
    if (wxControl* layout = item(kLayout)) {
        // The channel layout button's file choice comes with the library toolbar; its
        // click goes to the window as a layout file message already (no file: nothing).
        const ButtonPictures p = PicturesOf(kLayout, pictureOffset);
        m_layout = new PicturePushButtonPane(layout, p[0], p[1], p[2], nullptr, true, false);
        // The click leaves under its own number, so a listener can tell it from the kPaneClicked
        // of other buttons.
        m_layout->ChangeMessage(kPaneClicked, kLayoutFileMessage);
        SetSize(m_layout, width, height);
        AddPane(m_layout);
    }
    // The editor serves the list and is made only with it. Unlike the other panes here it is not
    // passed to AddPane; the group just holds, wires and deletes it.
    if (wxControl* entry = item(kNameEditor); entry && m_list) {
        m_nameEditor = new EditLayoutTextPane(entry, nullptr);
        // The editor's two messages are renamed to the numbers the list uses for the start and the
        // end of an edit.
        m_nameEditor->RemapMessage(18204, ColorationsViewContainerPane::kStartEdit);
        m_nameEditor->RemapMessage(18075, ColorationsViewContainerPane::kEdited);
    }
    if (m_list) {
        // The links go both ways: here the panes start listening to the list, and the Wire calls
        // below make the list listen to them. The layout button is left out of both, as its click
        // is meant for the window.
        for (CListener* pane :
             std::initializer_list<CListener*>{m_scrollBar, m_play, m_new, m_sync, m_nameEditor})
            if (pane)
                m_list->AddListener(pane);
        Wire(m_list, m_scrollBar);
        Wire(m_list, m_new);
        Wire(m_list, m_sync);
        Wire(m_list, m_play);
        Wire(m_list, m_nameEditor);
    }
    // A zero change leaves the list's size alone but still places the scroll bar and the buttons,
    // which have had no position computed until now.
    SizeBy(0, 0);
}

ColorationsViewGroup::~ColorationsViewGroup()
{
    // Panes that were never made are null, and deleting null does nothing.
    delete m_list;
    delete m_scrollBar;
    delete m_play;
    delete m_new;
    delete m_sync;
    delete m_layout;
    delete m_nameEditor;
}

// Changes the list itself by the difference, then computes the rest afresh from the list's bounds,
// so rounding errors do not pile up over many resizes.
void ColorationsViewGroup::SizeBy(int32_t dx, int32_t dy)
{
    // The list is the reference for everything below; without it the buttons stay where the dialog
    // put them.
    if (!m_list)
        return;
    if (dx != 0 || dy != 0)
        m_list->ResizeBy(dx, dy);
    // Must be read after the resize, or the scroll bar and buttons would follow the old bounds.
    const _t_ADMRect list = BoundsOf(m_list);
    if (m_scrollBar) {
        const _t_ADMRect bar = BoundsOf(m_scrollBar);
        Place(m_scrollBar, list.right, list.top);
        // The bar keeps its own width and takes over the list's height.
        SetSize(m_scrollBar, bar.right - bar.left, list.bottom - list.top);
    }
    // The gap is rounded after scaling: a factor of 1.25 gives 2.5, which becomes 3 pixels.
    const int32_t top = list.bottom + int32_t(std::lround(2.0 * double(m_scaleY)));
    // Right-aligned under the list: new, then each button to the left of the one after
    // it, neighbours sharing one pixel column.
    int32_t right = list.right;
    // This order is the row from right to left. A missing button is skipped without leaving a gap,
    // since the right edge then stays unchanged.
    for (BaseADMItem* button : std::initializer_list<BaseADMItem*>{m_new, m_layout, m_sync, m_play}) {
        if (!button)
            continue;
        const _t_ADMRect r = BoundsOf(button);
        const int32_t width = r.right - r.left;
        Place(button, right - width, top);
        // With the list's right edge at 200 and buttons 29 wide, the first starts at 171 and the
        // next right edge is 172, so the second starts at 143 and both cover column 171.
        right = right - width + 1;
    }
}

void ColorationsViewGroup::ListenToMessage(int32_t message, void* parameter)
{
    // Both messages carry a distance through the pointer, so a null parameter leaves nothing to
    // do.
    if ((message != kPaneMoveBy && message != kPaneResizeBy) || !parameter)
        return;
    PanePoint delta{};
    // The parameter must point to at least a whole PanePoint; copying the bytes makes no demand on
    // its alignment.
    std::memcpy(&delta, parameter, sizeof delta);
    if (message == kPaneMoveBy)
        MoveBy(delta.h, delta.v);
    else
        SizeBy(delta.h, delta.v);
}

// --- The left column ------------------------------------------------------------------

ColorationsEditGroup::ColorationsEditGroup(BaseADMDialog* dialog, ColorationsPlugin& plugin,
                                           CMemoryController* controller, ColorationsViewGroup* listGroup,
                                           NColorationsMarked* marked, int32_t pictureOffset,
                                           const VRect& secondaryScreen, int32_t repeatPreviewMode)
    : GroupPane(dialog, kFrame), m_owner(dialog), m_listGroup(listGroup)
{
    wxDialog* window = dialog ? dialog->GetDialog() : nullptr;
    const auto item = [window](int32_t id) { return window ? sADMDialog.GetItem(window, id) : nullptr; };
    if (wxControl* button = item(kShowLibrary)) {
        const ButtonPictures p = PicturesOf(kShowLibrary, pictureOffset);
        m_showLibrary = new ColorationsShowLibPane(button, p[0], p[1], p[2], secondaryScreen);
    }
    if (wxControl* button = item(kPagSetup))
        m_pagSetup = new ColorationsPagSetupBtnPane(button, PicturesOf(kPagSetup, pictureOffset), plugin,
                                                    repeatPreviewMode);
    if (wxControl* button = item(kCardPlay))
        m_card = new ColorationsCardPlayBtnPane(button, PicturesOf(kCardPlay, pictureOffset), plugin, marked);
    if (wxControl* button = item(kPreferences))
        m_preferences = new ColorationsPreferencesBtnPane(
            button, controller, PicturesOf(kPreferences, pictureOffset), plugin.Run().settings.get(),
            uint32_t(plugin.Run().locationFlags));
    if (m_preferences) {
        ColorationsRunState& run = plugin.Run();
        // The button gets the addresses of the run's own sets, not copies, so the sets must stay
        // in place while it uses them.
        m_preferences->SetColorationSets({&run.current, &run.all, &run.documentSet, &run.local, &run.remote});
    }
    // These items have no pane here and join the group by number.
    for (int32_t id : {kLogo, kVersion, kOK, kCancel, kTitle})
        AddItemID(id);
    // The list group becomes a pane inside this one, yet the destructor below does not delete it.
    if (m_listGroup)
        AddPane(m_listGroup);
    for (int32_t id : {kSeparator1, kSwatch, kReadOut, kSeparator2})
        AddItemID(id);
    for (ItemPane* pane : std::initializer_list<ItemPane*>{m_showLibrary, m_pagSetup, m_preferences, m_card})
        if (pane)
            AddPane(pane);
    // The card button follows the list's messages, which is why the list group has to exist first.
    if (ColorationsViewContainerPane* list = m_listGroup ? m_listGroup->List() : nullptr) {
        if (m_card)
            list->AddListener(m_card);
        if (m_pagSetup && m_preferences)
            m_preferences->AddListener(m_pagSetup);
    }
}

ColorationsEditGroup::~ColorationsEditGroup()
{
    delete m_showLibrary;
    delete m_pagSetup;
    delete m_preferences;
    delete m_card;
}

void ColorationsEditGroup::ResizeBy(int32_t dh, int32_t dv)
{
    wxDialog* window = m_owner ? m_owner->GetDialog() : nullptr;
    // The frame alone takes the change in width; the list group and what lies under it get the
    // change in height.
    GrowItem(window, kFrame, dh, dv);
    // What lies under the list moves with its bottom; a separator drawn above the list
    // stays where it is.
    int32_t listTop = 0;
    // Without a list the limit stays 0, so items with a top of 0 or more count as lying under it.
    if (ColorationsViewContainerPane* list = m_listGroup ? m_listGroup->List() : nullptr)
        listTop = BoundsOf(list).top;
    if (m_listGroup)
        m_listGroup->SizeBy(0, dv);
    for (int32_t id : {kSeparator1, kSwatch, kReadOut, kSeparator2})
        if (wxControl* line = window ? sADMDialog.GetItem(window, id) : nullptr) {
            _t_ADMRect r{};
            sADMItem.GetBoundsRect(line, &r);
            // With the list's top at 120, a separator at 100 stays and a read-out at 400 moves
            // down by dv.
            if (r.top >= listTop)
                MoveItem(window, id, 0, dv);
        }
    // These four move without a comparison with the list's top, so they are taken to lie below the
    // list.
    for (BaseADMItem* pane :
         std::initializer_list<BaseADMItem*>{m_showLibrary, m_pagSetup, m_preferences, m_card})
        if (pane && pane->GetItem()) {
            const _t_ADMRect r = BoundsOf(pane);
            Place(pane, r.left, r.top + dv);
        }
}
