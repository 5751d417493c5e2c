// The read-only pop-up menu item of the dialog resources ("jovPopupCtrl"): a
// combo control whose popup is a list box that can show separators and
// disabled entries. The popup is made only when first needed.
#pragma once

#include "libs/adm/ADMExport.h"

#include <wx/combo.h>

class jovListBoxComboPopup;

class JOVADM_API jovComboCtrl : public wxComboCtrl
{
public:
    jovComboCtrl() = default;

    // Sets the font of the combo and, when it has one, of its popup, whose size
    // is then fitted again.
    bool SetFont(const wxFont& font) override;

    jovListBoxComboPopup* GetComboPopup() const { return m_popup; }

private:
    friend JOVADM_API void EnsureComboPopup(jovComboCtrl* combo);

    jovListBoxComboPopup* m_popup = nullptr; // owned by the combo once set as its popup

    wxDECLARE_DYNAMIC_CLASS(jovComboCtrl);
    wxDECLARE_EVENT_TABLE();
};

// Gives the combo its popup list when it has none (with the combo's font and
// the desktop colour as background), then fits the popup's size.
JOVADM_API void EnsureComboPopup(jovComboCtrl* combo);
// Fits the popup to its items and hands its width and height to the combo.
JOVADM_API void UpdateComboPopupSize(jovComboCtrl* combo);
