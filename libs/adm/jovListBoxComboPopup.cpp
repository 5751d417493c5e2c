/*
 * Implements the drop-down list and its choice logic. m_value is the committed index, while the
 * list box's own selection doubles as the hover highlight. Opening copies the selection into
 * m_value, hovering moves only the selection, a click commits it, and closing without a click puts
 * the committed row back. Separators and disabled rows are sets of indices kept apart from the
 * strings, so code that inserts or deletes items must keep them in step.
 */
#include "libs/adm/jovListBoxComboPopup.h"

#include "libs/adm/jovComboCtrl.h"

#include <algorithm>
#include <wx/dcclient.h>
#include <wx/settings.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace {
constexpr long kPopupListStyle = wxLB_SINGLE | wxLB_OWNERDRAW | wxLB_INT_HEIGHT; // 0x0920
constexpr int kMaxVisibleRows = 30;
const wchar_t kEmDash = L'\u2014';

#ifdef __WXGTK__
// The GTK list box draws its rows itself and has no colour per row: this
// data function, called for every row after the text is set, greys the rows
// of the disabled set and leaves the others to the theme.
void ColourRowText(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter,
                   gpointer data)
{
    const auto* popup = static_cast<const jovListBoxComboPopup*>(data);
    GtkTreePath* path = gtk_tree_model_get_path(model, iter);
    // The index array belongs to the path, so the number is taken out before the path is freed.
    const int index = path && gtk_tree_path_get_depth(path) > 0 ? gtk_tree_path_get_indices(path)[0] : -1;
    gtk_tree_path_free(path);
    const wxColour colour = popup->RowTextColour(index);
    if (colour.IsOk()) {
        const GdkRGBA rgba{colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0, 1.0};
        g_object_set(cell, "foreground-rgba", &rgba, nullptr);
    } else {
        // One renderer serves all rows, so the grey left by a disabled row must be switched off
        // for the next enabled one.
        g_object_set(cell, "foreground-set", FALSE, nullptr);
    }
}
#endif
} // namespace

wxBEGIN_EVENT_TABLE(jovListBoxComboPopup, wxListBox) EVT_MOTION(jovListBoxComboPopup::OnMouseMove)
    EVT_LEFT_DOWN(jovListBoxComboPopup::OnLeftDown) wxEND_EVENT_TABLE()

        jovListBoxComboPopup::jovListBoxComboPopup(jovComboCtrl* combo)
    : m_owner(combo)
{
}

void jovListBoxComboPopup::TakeWheelEvents()
{
    // Bindings run newest first, before the event table: bound after the
    // combo's own wheel handling, the list scrolls and lets the event go on.
    Bind(wxEVT_MOUSEWHEEL, &jovListBoxComboPopup::OnMouseWheel, this);
}

jovListBoxComboPopup::~jovListBoxComboPopup()
{
#ifdef __WXGTK__
    // The list box's rows may still be drawn while the toolkit takes it
    // down; from here on they must not ask this object for their colour.
    SetRowColouring(false);
#endif
}

void jovListBoxComboPopup::Init()
{
    m_value = -1;
}

bool jovListBoxComboPopup::Create(wxWindow* parent)
{
    if (!wxListBox::Create(parent, wxID_ANY, wxPoint(0, 0), wxDefaultSize, 0, nullptr, kPopupListStyle,
                           wxDefaultValidator, wxASCII_STR(wxListBoxNameStr)))
        return false;
#ifdef __WXGTK__
    // The tree view exists only after the base Create has succeeded.
    SetRowColouring(true);
#endif
    return true;
}

#ifdef __WXGTK__
void jovListBoxComboPopup::SetRowColouring(bool on)
{
    // The destructor also calls this, possibly for a list that was never created and has no tree
    // view.
    if (!m_treeview)
        return;
    GtkTreeViewColumn* column = gtk_tree_view_get_column(GTK_TREE_VIEW(m_treeview), 0);
    if (!column)
        return;
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
    for (GList* at = cells; at; at = at->next) {
        if (GTK_IS_CELL_RENDERER_TEXT(at->data)) {
            gtk_tree_view_column_set_cell_data_func(column, GTK_CELL_RENDERER(at->data),
                                                    on ? ColourRowText : nullptr, on ? this : nullptr,
                                                    nullptr);
            break;
        }
    }
    // Frees only the list nodes; the renderers stay with the column.
    g_list_free(cells);
}
#endif

wxColour jovListBoxComboPopup::RowTextColour(int index) const
{
    return IsItemEnabled(index) ? wxNullColour : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
}

wxWindow* jovListBoxComboPopup::GetControl()
{
    return this;
}

void jovListBoxComboPopup::OnPopup()
{
    // Takes over a selection made on the list since the last choice, so that OnDismiss restores
    // that one.
    m_value = GetSelection();
}

void jovListBoxComboPopup::OnDismiss()
{
    // Undoes the hover highlight. After a click nothing changes, because ChooseSelection has
    // already set m_value. A value of -1 clears the selection, as does an index past the end after
    // items were removed.
    if (GetSelection() != m_value)
        SetSelection(m_value < static_cast<int>(GetCount()) ? m_value : wxNOT_FOUND);
}

void jovListBoxComboPopup::SetStringValue(const wxString& text)
{
    // The search ignores case. Text that is not in the list leaves both the selection and m_value
    // as they were.
    const int found = FindString(text, false);
    if (found != wxNOT_FOUND) {
        SetSelection(found);
        m_value = found;
    }
}

wxString jovListBoxComboPopup::GetStringValue() const
{
    if (m_value < 0 || m_value >= static_cast<int>(GetCount()))
        return wxString();
    return GetString(m_value);
}

void jovListBoxComboPopup::SetItemEnabled(int index, bool enabled)
{
    if (enabled)
        m_disabled.erase(index);
    else
        m_disabled.insert(index);
#if wxUSE_OWNER_DRAWN
    // The set accepts an index that has no row yet, but a colour can only be given to an existing
    // row.
    if (index >= 0 && index < static_cast<int>(GetCount()))
        SetItemForegroundColour(
            index, wxSystemSettings::GetColour(enabled ? wxSYS_COLOUR_WINDOWTEXT : wxSYS_COLOUR_GRAYTEXT));
#else
    Refresh();
#endif
}

void jovListBoxComboPopup::PrepareNewItem([[maybe_unused]] int index)
{
#if wxUSE_OWNER_DRAWN
    SetItemBackgroundColour(index, wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
#endif
}

wxString jovListBoxComboPopup::SeparatorText() const
{
    return wxString(kEmDash, static_cast<size_t>(std::max(m_dashCount, 3)));
}

void jovListBoxComboPopup::RefreshSeparatorTexts()
{
    const wxString text = SeparatorText();
    for (int index : m_separators)
        if (index >= 0 && index < static_cast<int>(GetCount()))
            SetString(index, text);
}

int jovListBoxComboPopup::ItemHeight() const
{
    // The native list box does not report its row height here; one text line
    // with the list's padding above and below stands for it.
    return GetCharHeight() + 4;
}

int jovListBoxComboPopup::EdgeHeight()
{
    const int edge = wxSystemSettings::GetMetric(wxSYS_EDGE_Y);
    // GetMetric returns -1 where the platform has no such metric; 2 pixels are used then.
    return edge < 0 ? 2 : edge;
}

// Takes the wider of the combo and the longest item as the base width. With a combo of 100, a
// longest item of 130, a dash of 12 and a "W" of 11, kept is 130, the dash count 130 / 12 = 10 and
// the popup width 141. With a combo of 150 the count is 12 and the width stays 150, without the
// extra "W".
void jovListBoxComboPopup::FitPopupToItems()
{
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    const int comboWidth = m_owner ? m_owner->GetSize().x : 0;
    int kept = comboWidth;
    const int count = static_cast<int>(GetCount());
    for (int i = 0; i < count; ++i)
        if (!IsSeparator(i))
            kept = std::max(kept, dc.GetTextExtent(GetString(i)).x);

    const int dashWidth = dc.GetTextExtent(wxString(kEmDash)).x;
    const int quotient = dashWidth > 0 ? kept / dashWidth : 0;
    const int oldDashCount = m_dashCount;
    // Narrow case: 20 / 12 = 1 dash would be too short for a separator, so the count is 3 and the
    // list's best width is used.
    if (quotient <= 2) {
        m_dashCount = 3;
        m_popupWidth = GetBestSize().x;
    } else {
        m_dashCount = quotient;
        m_popupWidth = kept == comboWidth ? kept : kept + dc.GetTextExtent(wxS("W")).x;
    }
    if (m_dashCount != oldDashCount)
        RefreshSeparatorTexts();

    SetSize(GetBestSize());
    // With rows of 20 pixels and an edge of 2, 5 items give 104, while 40 items are cut to 30 rows
    // and give 604.
    m_popupHeight = ItemHeight() * std::min(count, kMaxVisibleRows) + 2 * EdgeHeight();
}

// Moves only the highlight and leaves m_value alone. An index of -1, as HitTest gives outside the
// rows, clears the highlight, so a click there chooses nothing.
void jovListBoxComboPopup::HoverItem(int index)
{
    if (index >= 0 && index < static_cast<int>(GetCount()) && !IsSeparator(index) && IsItemEnabled(index))
        SetSelection(index);
    else
        SetSelection(wxNOT_FOUND);
}

void jovListBoxComboPopup::ChooseSelection()
{
    const int selection = GetSelection();
    // Checked again here because the selection can also be set without HoverItem, for example by
    // SetStringValue.
    if (selection == wxNOT_FOUND || !IsItemEnabled(selection) || IsSeparator(selection))
        return;
    // Must be set before Dismiss, or OnDismiss would restore the old row.
    m_value = selection;
    Dismiss();
    if (!m_owner)
        return;
    wxCommandEvent event(wxEVT_COMBOBOX, m_owner->GetId());
    event.SetEventObject(m_owner);
    event.SetInt(selection);
    // The event is queued, so its handlers run after this click has been dealt with and the popup
    // dismissed.
    wxPostEvent(m_owner->GetEventHandler(), event);
}

void jovListBoxComboPopup::ScrollByLines(int lines)
{
    const int count = static_cast<int>(GetCount());
    if (count == 0 || lines == 0)
        return;
    const int top = std::max(GetTopItem(), 0);
    // With 10 items, top row 8 and 3 lines, 11 is clamped to 9; top row 2 and -3 lines give 0.
    SetFirstItem(std::clamp(top + lines, 0, count - 1));
}

void jovListBoxComboPopup::OnMouseMove(wxMouseEvent& event)
{
    HoverItem(HitTest(event.GetPosition()));
    event.Skip();
}

void jovListBoxComboPopup::OnMouseWheel(wxMouseEvent& event)
{
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL) {
        const int lines = event.GetLinesPerAction();
        // Only the sign of the rotation counts: positive scrolls towards the start.
        ScrollByLines(event.GetWheelRotation() > 0 ? -lines : lines);
    }
    event.Skip();
}

void jovListBoxComboPopup::OnLeftDown(wxMouseEvent&)
{
    // Chooses the row that the last mouse move highlighted; the click's own position is not used.
    // The event is not skipped, so the list box's default click handling does not follow.
    ChooseSelection();
}
