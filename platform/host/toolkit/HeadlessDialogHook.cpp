#include "platform/host/toolkit/HeadlessDialogHook.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <string>

namespace tvrk::host {

int HeadlessDialogHook::AnswerFor(long style)
{
    if (style & wxCANCEL)
        return wxID_CANCEL;
    if (style & wxNO)
        return wxID_NO;
    if (style & wxYES_NO)
        return wxID_NO;
    return wxID_OK; // a box with OK alone: OK is its only answer
}

void HeadlessDialogHook::AddAnswers(const std::vector<DialogAnswer>& answers)
{
    m_answers.insert(m_answers.end(), answers.begin(), answers.end());
}

int HeadlessDialogHook::Enter(wxDialog* dialog)
{
    // A dialog made from a resource carries the resource's name, its number.
    const std::string name = dialog->GetName().utf8_string();
    for (auto it = m_answers.begin(); it != m_answers.end(); ++it) {
        if (std::to_string(it->resource) != name)
            continue;
        const int32_t item = it->item;
        m_answers.erase(it);
        // Queued, so that the press comes from the dialog's own modal loop once shown.
        wxWeakRef<wxDialog> shown(dialog);
        dialog->CallAfter([this, shown, item] {
            if (shown && shown->IsModal())
                Press(shown.get(), item);
        });
        return wxID_NONE;
    }
    if (!m_answerAll)
        return wxID_NONE;
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        m_log << "tvrk: dialog answered without a user: " << box->GetTitle().utf8_string() << ": "
              << box->GetMessage().utf8_string();
        if (!box->GetExtendedMessage().empty())
            m_log << " " << box->GetExtendedMessage().utf8_string();
        m_log << "\n";
        return AnswerFor(box->GetMessageDialogStyle());
    }
    m_log << "tvrk: dialog cancelled without a user: " << dialog->GetTitle().utf8_string() << "\n";
    return wxID_CANCEL;
}

void HeadlessDialogHook::Press(wxDialog* dialog, int32_t item)
{
    const std::string name = dialog->GetName().utf8_string();
    m_log << "tvrk: dialog " << name << " answered with item " << item << "\n";
    wxWeakRef<wxDialog> pressed(dialog);
    if (auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(item))) {
        wxCommandEvent press(wxEVT_BUTTON, item);
        press.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(press);
    } else {
        dialog->EndModal(item);
    }
    if (pressed && pressed->IsModal()) {
        m_log << "tvrk: dialog " << name << " stayed open after item " << item << "; cancelled\n";
        pressed->EndModal(pressed->GetEscapeId() == wxID_NONE || pressed->GetEscapeId() == wxID_ANY
                              ? wxID_CANCEL
                              : pressed->GetEscapeId());
    }
}

} // namespace tvrk::host
