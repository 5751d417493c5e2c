// The monitor's windows: its message boxes through the dialog manager, and the settings
// dialog, a plain modal dialog of the toolkit the host runs, made and gone within one
// call.

#include "plugins/fenlow/FenlowPlugin.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/SampleUtilities.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

void ShowFenlowMessage(const std::string& text, const std::string& caption)
{
    const std::string marked = "\xEF\xBB\xBF" + text;
    sADMBasic.SetAlertTitle(caption.c_str());
    sADMBasic.SetAlertButtonText("OK", nullptr, "");
    sADMBasic.QuestionAlert(marked.c_str(), nullptr);
    sADMBasic.SetAlertTitle("");
}

int32_t ShowFenlowSettings(void* parent, bool& on, int32_t storedLanguage)
{
    if (!HasToolkitDisplay())
        return 2;
    const auto text = [&](int entry) { return wxString::FromUTF8(FenlowDialogText(entry, storedLanguage)); };
    wxDialog dialog(static_cast<wxWindow*>(parent), wxID_ANY, "Cv Fenlow");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(&dialog, 6, text(6)), 0, wxALL | wxEXPAND, 10);
    sizer->Add(new wxStaticText(&dialog, 5, text(5)), 0, wxLEFT | wxRIGHT, 10);
    auto* activated = new wxRadioButton(&dialog, 3, text(3), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    auto* deactivated = new wxRadioButton(&dialog, 4, text(4));
    (on ? activated : deactivated)->SetValue(true);
    sizer->Add(activated, 0, wxALL, 6);
    sizer->Add(deactivated, 0, wxALL, 6);
    sizer->Add(new wxStaticText(&dialog, 7, "v8.5"), 0, wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* done = new wxButton(&dialog, wxID_OK, text(1));
    buttons->Add(done, 0, wxALL, 6);
    buttons->Add(new wxButton(&dialog, wxID_CANCEL, text(2)), 0, wxALL, 6);
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    dialog.SetSizerAndFit(sizer);
    dialog.CentreOnParent();
    done->SetFocus();
    if (dialog.ShowModal() != wxID_OK)
        return 2;
    on = activated->GetValue();
    return 1;
}
