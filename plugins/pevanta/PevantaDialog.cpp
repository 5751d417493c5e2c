// The information dialog of the panel event center: a plain modal dialog of the toolkit
// the host runs, made and gone within one call.

#include "plugins/pevanta/PevantaPlugin.h"

#include "framework/host/module/SampleUtilities.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

int32_t ShowPevantaInformation(void* parent)
{
    if (!HasToolkitDisplay())
        return 0;
    const int32_t language = wxLocale::GetSystemLanguage();
    wxDialog dialog(static_cast<wxWindow*>(parent), wxID_ANY, "Cv Pvna");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxStaticText(&dialog, 2, wxString::FromUTF8(PevantaText(2, language)));
    auto* ok = new wxButton(&dialog, wxID_OK, wxString::FromUTF8(PevantaText(1, language)));
    sizer->Add(text, 1, wxALL | wxEXPAND, 12);
    sizer->Add(ok, 0, wxALL | wxALIGN_RIGHT, 12);
    dialog.SetSizerAndFit(sizer);
    dialog.CentreOnParent();
    ok->SetFocus();
    return dialog.ShowModal() == wxID_OK ? 1 : 2;
}
