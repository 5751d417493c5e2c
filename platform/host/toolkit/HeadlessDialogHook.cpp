#include "platform/host/toolkit/HeadlessDialogHook.h"

#include <wx/dialog.h>
#include <wx/msgdlg.h>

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

int HeadlessDialogHook::Enter(wxDialog* dialog)
{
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

} // namespace tvrk::host
