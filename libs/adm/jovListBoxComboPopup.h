// The popup list of a jovComboCtrl: a list box whose items may be separators
// (a row of em dashes, never chosen) or disabled (shown grey, never chosen).
// Hovering highlights the item under the mouse, a click chooses it, closes the
// popup and posts a combo-box event with the chosen index to the combo.
#pragma once

#include "libs/adm/ADMExport.h"

#include <set>
#include <wx/combo.h>
#include <wx/listbox.h>

class jovComboCtrl;

class JOVADM_API jovListBoxComboPopup : public wxListBox, public wxComboPopup
{
public:
    explicit jovListBoxComboPopup(jovComboCtrl* combo);
    ~jovListBoxComboPopup() override;

    // wxComboPopup
    void Init() override;
    bool Create(wxWindow* parent) override;
    wxWindow* GetControl() override;
    void OnPopup() override;
    void OnDismiss() override;
    void SetStringValue(const wxString& text) override;
    wxString GetStringValue() const override;

    // Adds the item to or removes it from the disabled set and gives it the
    // matching text colour.
    void SetItemEnabled(int index, bool enabled);
    bool IsItemEnabled(int index) const { return m_disabled.count(index) == 0; }
    // The text colour of a row: the grey text colour for a disabled row, no
    // colour (the list's own) for the others.
    wxColour RowTextColour(int index) const;
    void AddSeparator(int index) { m_separators.insert(index); }
    void RemoveSeparator(int index) { m_separators.erase(index); }
    void ClearSeparators() { m_separators.clear(); }
    bool IsSeparator(int index) const { return m_separators.count(index) != 0; }
    // Sets the string of every separator to a row of dash-count em dashes.
    void RefreshSeparatorTexts();
    // The text of a separator: dash-count em dashes, at least 3.
    wxString SeparatorText() const;
    // Colours the item as a fresh list item (list-box background, owner-drawn).
    void PrepareNewItem(int index);

    // Measures the items and computes the dash count, popup width and height.
    void FitPopupToItems();
    int GetDashCount() const { return m_dashCount; }
    int GetPopupWidth() const { return m_popupWidth; }
    int GetPopupHeight() const { return m_popupHeight; }
    int GetValue() const { return m_value; }
    // Height of one row and of the three-dimensional edge, as the popup uses them.
    int ItemHeight() const;
    static int EdgeHeight();

    // The mouse behaviour behind the event handlers: highlight the item under
    // the mouse (none over a separator or a disabled item), choose the
    // highlighted item, scroll by lines (positive: towards the end).
    void HoverItem(int index);
    void ChooseSelection();
    void ScrollByLines(int lines);
    // Puts the wheel handler in front of the handlers the combo binds on its
    // popup control; called once the popup is the combo's.
    void TakeWheelEvents();

private:
#ifdef __WXGTK__
    // Installs (or removes) the GTK function that colours the rows.
    void SetRowColouring(bool on);
#endif
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    int m_value = -1;
    std::set<int> m_separators;
    std::set<int> m_disabled;
    int m_dashCount = 3;
    jovComboCtrl* m_owner;
    int m_popupWidth = 0;
    int m_popupHeight = 0;

    wxDECLARE_EVENT_TABLE();
};
