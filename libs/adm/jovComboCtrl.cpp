/*
 * Joins the combo control to its list popup. The list keeps the measurements, and each font change
 * or EnsureComboPopup call measures again and passes the result to the combo.
 */
#include "libs/adm/jovComboCtrl.h"

#include "libs/adm/jovListBoxComboPopup.h"

#include <wx/settings.h>

wxIMPLEMENT_DYNAMIC_CLASS(jovComboCtrl, wxComboCtrl);

wxBEGIN_EVENT_TABLE(jovComboCtrl, wxComboCtrl) wxEND_EVENT_TABLE()

    bool jovComboCtrl::SetFont(const wxFont& font)
{
    const bool changed = wxComboCtrl::SetFont(font);
    if (m_popup) {
        m_popup->SetFont(font);
        UpdateComboPopupSize(this);
    }
    return changed;
}

void EnsureComboPopup(jovComboCtrl* combo)
{
    if (!combo)
        return;
    if (!combo->m_popup) {
        auto* popup = new jovListBoxComboPopup(combo);
        // This creates the list window, so it must come before the wheel binding, font and colour
        // calls on the popup.
        combo->SetPopupControl(popup);
        popup->TakeWheelEvents();
        combo->m_popup = popup;
        popup->SetFont(combo->GetFont());
        popup->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_DESKTOP));
    }
    UpdateComboPopupSize(combo);
}

void UpdateComboPopupSize(jovComboCtrl* combo)
{
    if (!combo || !combo->GetComboPopup())
        return;
    jovListBoxComboPopup* popup = combo->GetComboPopup();
    popup->FitPopupToItems();
    // The width is a lower bound and the height an upper one.
    combo->SetPopupMinWidth(popup->GetPopupWidth());
    combo->SetPopupMaxHeight(popup->GetPopupHeight());
}
