/*
 * Builds the search bar, lays out its row and passes messages between its panes and the library
 * views. ListenToMessage is the hub: news about the views becomes a refresh of the panes, and what
 * the panes report goes out through SendToViews. The two refreshes run in opposite directions:
 * RefreshFromCurrentView copies one view's criteria into the panes, while RefreshAll pushes the
 * panes' field and criteria out to the views. The group owns its five panes but not the current
 * view, which it only points to until the panel names another.
 */
#include "plugins/colorations/browser/ColorLibrarySearchGroup.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/BaseADMDialog.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PicturePushButtonPane.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/browser/ColorLibraryFindBtnPane.h"
#include "plugins/colorations/browser/ColorLibraryFindColorBtnPane.h"
#include "plugins/colorations/browser/ColorLibraryFindETextPane.h"
#include "plugins/colorations/browser/ColorLibraryPreferencesDialog.h"
#include "plugins/colorations/browser/ColorLibrarySuperViewGroup.h"
#include "plugins/colorations/browser/ColorLibraryViewContainerPane.h"
#include "plugins/colorations/browser/ColorLibraryViewGroup.h"
#include "plugins/colorations/library/CVDBMarked.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <wx/dialog.h>

namespace {

int32_t Round(double v)
{
    // lround takes halves away from zero: a width of 29 at scale 1.5 is 43.5 and becomes 44.
    return int32_t(std::lround(v));
}

wxControl* ItemOf(BaseADMDialog* dialog, int32_t id)
{
    return dialog ? sADMDialog.GetItem(dialog->GetDialog(), id) : nullptr;
}

_t_ADMRect BoundsOf(ItemADMPane* pane)
{
    _t_ADMRect r{};
    sADMItem.GetBoundsRect(pane->GetItem(), &r);
    return r;
}

PicturePushButtonPane* Button(BaseADMDialog* dialog, const ColorLibrarySearchButton& b, int32_t message)
{
    auto* pane = new PicturePushButtonPane(ItemOf(dialog, b.item), b.normal, b.pressed, b.disabled, nullptr,
                                           true, false);
    // Replaces the general click message with the button's own, so that listeners can tell which
    // button was pressed.
    pane->ChangeMessage(kPaneClicked, message);
    return pane;
}

} // namespace

ColorLibrarySearchGroup::ColorLibrarySearchGroup(BaseADMDialog* dialog, SPPlugin* plugin,
                                                 ColorLibrarySuperViewGroup* superView,
                                                 const ColorLibrarySearchItems& items)
    : GroupPane(dialog), m_dialog(dialog), m_plugin(plugin), m_superView(superView),
      m_frameItemID(items.frame)
{
    m_textBox = new ColorLibraryFindETextPane(ItemOf(dialog, items.text), GetGlobalDataController());
    m_colorSwatch = new ColorLibraryFindColorBtnPane(ItemOf(dialog, items.color), nullptr);
    AddPane(m_textBox);
    AddPane(m_colorSwatch);
    m_colorSwatch->SetDragEnabled(true);
    m_colorSwatch->SetDropEnabled(true);
    m_fieldButton = new ColorLibraryFindBtnPane(ItemOf(dialog, items.field.item), items.field.normal,
                                                items.field.pressed, items.field.disabled);
    // The swatch shares the row of the buttons.
    const _t_ADMRect swatch = BoundsOf(m_colorSwatch);
    m_colorSwatch->MoveTo(swatch.left, BoundsOf(m_fieldButton).top);
    m_resetButton = Button(dialog, items.reset, kReset);
    m_setupButton = new ColorLibraryPreferencesBtnPane(ItemOf(dialog, items.setup.item), items.setup.normal,
                                                       items.setup.pressed, items.setup.disabled, superView);
    const int32_t width = Round(29.0 * GetPanelScaleX()), height = Round(16.0 * GetPanelScaleY());
    for (ItemADMPane* button :
         {static_cast<ItemADMPane*>(m_fieldButton), static_cast<ItemADMPane*>(m_resetButton),
          static_cast<ItemADMPane*>(m_setupButton)}) {
        button->SizeTo(width, height);
        AddPane(dynamic_cast<ItemPane*>(button));
    }
    if (m_frameItemID != 0)
        AddItemID(m_frameItemID);
    m_textBox->AddListener(this);
    m_colorSwatch->AddListener(this);
    m_fieldButton->AddListener(this);
    m_resetButton->AddListener(this);
    // The field and reset buttons also reach the text box and the swatch directly, not only
    // through the group. That is why the group has nothing to do for kReset.
    m_fieldButton->AddListener(m_textBox);
    m_fieldButton->AddListener(m_colorSwatch);
    m_resetButton->AddListener(m_textBox);
    m_resetButton->AddListener(m_colorSwatch);
}

ColorLibrarySearchGroup::~ColorLibrarySearchGroup()
{
    // The panes leave the group before they are deleted, so the group never holds a pointer to a
    // deleted pane.
    for (ItemPane* pane : {static_cast<ItemPane*>(m_textBox), static_cast<ItemPane*>(m_colorSwatch),
                           static_cast<ItemPane*>(m_fieldButton), static_cast<ItemPane*>(m_resetButton),
                           static_cast<ItemPane*>(m_setupButton)})
        RemovePane(pane);
    delete m_textBox;
    delete m_colorSwatch;
    delete m_fieldButton;
    delete m_resetButton;
    delete m_setupButton;
}

void ColorLibrarySearchGroup::Layout(const PaneRect& r)
{
    const double sx = GetPanelScaleX(), sy = GetPanelScaleY();
    // The frame takes the full width of the row but keeps its own height.
    if (wxControl* frame = m_frameItemID != 0 ? ItemOf(m_dialog, m_frameItemID) : nullptr) {
        _t_ADMRect b{};
        sADMItem.GetBoundsRect(frame, &b);
        const _t_ADMRect placed{r.left, r.top, r.right, r.top + (b.bottom - b.top)};
        sADMItem.SetBoundsRect(frame, &placed);
        sADMItem.Show(frame, 1);
    }
    const int32_t y = r.top + Round(8.0 * sy);
    const _t_ADMRect field = BoundsOf(m_fieldButton);
    // The row is placed from right to left, each position depending on the one before. At scale 1,
    // with r from 0 to 300 and buttons 29 wide, the field button starts at 300 - 29 - 16 - 1 =
    // 254, reset at 226, the text box at 34 and setup at 4.
    const int32_t fieldLeft = r.right - (field.right - field.left) - Round(16.0 * sx) - 1;
    m_fieldButton->MoveTo(fieldLeft, y);
    const _t_ADMRect reset = BoundsOf(m_resetButton);
    // The added 1 makes the two buttons overlap by one unit: reset covers 226 to 255 and the field
    // button starts at 254.
    const int32_t resetLeft = fieldLeft - (reset.right - reset.left) + 1;
    m_resetButton->MoveTo(resetLeft, y);
    // The text box is at most 192 units wide before scaling and keeps 29 free on its left for the
    // setup button. With r.right at 300 the limit of 192 applies; at 250 the width is 176 - 29 =
    // 147.
    const int32_t w = std::min(Round(192.0 * sx), resetLeft - Round(29.0 * sx) - r.left);
    for (ItemADMPane* pane :
         {static_cast<ItemADMPane*>(m_textBox), static_cast<ItemADMPane*>(m_colorSwatch)}) {
        const _t_ADMRect b = BoundsOf(pane);
        pane->MoveTo(resetLeft - w, y);
        pane->SizeTo(w, b.bottom - b.top);
    }
    // The text box and the swatch lie on the same spot, so each one's IsSearchEnabled decides
    // whether it is seen.
    m_textBox->Show(m_textBox->IsSearchEnabled());
    m_colorSwatch->Show(m_colorSwatch->IsSearchEnabled());
    const _t_ADMRect setup = BoundsOf(m_setupButton);
    m_setupButton->MoveTo(resetLeft - w - (setup.right - setup.left) - 1, y);
}

void ColorLibrarySearchGroup::TellPanes(int32_t message, void* parameter)
{
    // The old value is put back, not simply true, so that a nested call does not switch listening
    // on too early.
    const bool was = listening;
    listening = false;
    // The base class version is named on purpose. A virtual call would come back through the
    // default case of ListenToMessage and never end.
    GroupPane::ListenToMessage(message, parameter);
    listening = was;
}

void ColorLibrarySearchGroup::SendToViews(int32_t message, void* parameter)
{
    // In the normal mode a message is dropped when there is no current view.
    if (m_searchAll) {
        BroadcastMessage(message, parameter);
        return;
    }
    if (m_currentView)
        m_currentView->ListenToMessage(message, parameter);
}

CVDBMarked* ColorLibrarySearchGroup::RecordsOf(ColorLibraryViewGroup* view) const
{
    return view && view->Grid() ? view->Grid()->Records() : nullptr;
}

void ColorLibrarySearchGroup::RefreshFromCurrentView()
{
    CVDBMarked* records = RecordsOf(m_currentView);
    // The panes are told the library before they get its criteria, and they are told null when
    // there is none.
    TellPanes(kCurrentLibrary, records);
    ColorLibraryViewContainerPane* grid = m_currentView ? m_currentView->Grid() : nullptr;
    if (!grid || !records) {
        m_fieldButton->ClearField();
        m_textBox->Clear();
        m_colorSwatch->ClearColor();
        return;
    }
    NString name;
    grid->GetSearchFieldName(name);
    const std::string field = name.GetUtf8();
    m_fieldButton->SetField(field.c_str());
    m_textBox->SetText(grid->GetSearchText().c_str());
    m_textBox->SetField(field.c_str());
    // Only space 3 counts as a colour criterion, the same number as kLabSpace in the grid's
    // search; anything else clears the swatch.
    float color[4] = {};
    int16_t space = 0;
    NString profile;
    grid->GetFindColor(color, space, profile);
    // The view's colour criterion, when it has one.
    if (grid->GetFindColorSpace() == 3)
        m_colorSwatch->SetColor(color, space, "");
    else
        m_colorSwatch->ClearColor();
    m_colorSwatch->SetField(field.c_str());
}

void ColorLibrarySearchGroup::RefreshAll()
{
    RecordSets list;
    // The current view's records come first in the list; the loop below skips that view so that it
    // is not listed twice.
    if (CVDBMarked* current = RecordsOf(m_currentView))
        list.push_back(current);
    if (m_superView)
        for (int32_t row = 0; row < m_superView->GetRows(); ++row)
            for (int32_t column = 0; column < m_superView->GetColumns(); ++column) {
                ColorLibraryViewGroup* view = m_superView->GetView(row, column);
                CVDBMarked* records =
                    view && view != m_currentView && view->GetViewData() ? RecordsOf(view) : nullptr;
                if (records)
                    list.push_back(records);
            }
    // The list is a local variable, so a pane that needs it later has to copy it during this call.
    TellPanes(kLibrariesInAll, &list);
    // The field goes to the panes and the views before the criteria are sent again, so that those
    // searches run in the right field.
    std::string field = m_fieldButton->GetField();
    m_textBox->SetField(field.c_str());
    m_colorSwatch->SetField(field.c_str());
    if (m_superView)
        m_superView->SetFieldNameInAll(field.c_str());
    BroadcastMessage(kApplyField, field.data());
    // The text box and the swatch send their criteria again, which go to every view.
    m_textBox->ListenToMessage(kSendAgain, nullptr);
    // Called directly and not through TellPanes, which would turn listening off just when the
    // group has to hear the answer and pass it on.
    m_colorSwatch->ListenToMessage(kSendAgain, nullptr);
}

void ColorLibrarySearchGroup::SetSearchAll(bool on)
{
    // Set before the refresh, because SendToViews reads the mode when the panes answer RefreshAll.
    m_searchAll = on ? 1 : 0;
    m_fieldButton->SetSearchAll(on);
    if (on)
        RefreshAll();
    else
        RefreshFromCurrentView();
}

void ColorLibrarySearchGroup::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case kActiveView: {
        // The panel tells the active view with the view attached.
        const auto* with = static_cast<const ColorLibraryViewGroup::ViewMessage*>(parameter);
        m_currentView = with ? with->view : nullptr;
        // In the all-libraries mode a change of the current view leaves the criteria alone, since
        // they belong to all views.
        if (m_searchAll)
            TellPanes(kCurrentViewInAll, RecordsOf(m_currentView));
        else
            RefreshFromCurrentView();
        return;
    }
    case kViewsChanged:
        if (m_searchAll)
            RefreshAll();
        else
            RefreshFromCurrentView();
        return;
    case kFieldChosen: {
        // The old criteria are cleared before the new field goes out, so that the old text or
        // colour is not searched for in the new field.
        m_textBox->ListenToMessage(kClearCriterion, nullptr);
        m_colorSwatch->ListenToMessage(kClearCriterion, nullptr);
        std::string field = parameter ? static_cast<const char*>(parameter) : "";
        if (m_searchAll && m_superView)
            m_superView->SetFieldNameInAll(field.c_str());
        SendToViews(kApplyField, field.data());
        return;
    }
    case kModeSwitched:
        // The parameter points to a one-byte flag; null counts as off.
        SetSearchAll(parameter && *static_cast<const uint8_t*>(parameter) != 0);
        return;
    // This case must stay although it is empty: the default would pass the message to the panes,
    // which already hear the button themselves.
    case kReset:
        return;
    case kTextChanged:
        SendToViews(kApplyText, parameter);
        return;
    case kColorChanged:
        SendToViews(kApplyColor, parameter);
        return;
    default:
        TellPanes(message, parameter);
        return;
    }
}
