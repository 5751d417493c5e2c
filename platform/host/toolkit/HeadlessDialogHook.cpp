#include "platform/host/toolkit/HeadlessDialogHook.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <string>

namespace tvrk::host {

namespace {

const char* ButtonName(int id)
{
    switch (id) {
    case wxID_YES:
        return "Yes";
    case wxID_NO:
        return "No";
    case wxID_CANCEL:
        return "Cancel";
    default:
        return "OK";
    }
}

// The item a press goes to: a button, or an enabled custom item of the dialog manager (a
// picture button draws itself on one), which hears a press as a button does. Null for
// anything else: the dialog then ends with the number.
wxWindow* PressableItem(wxDialog* dialog, int32_t item)
{
    wxWindow* target = dialog->FindWindow(item);
    if (dynamic_cast<wxButton*>(target))
        return target;
    if (!target || !target->IsEnabled())
        return nullptr;
    for (const wxClassInfo* kind = target->GetClassInfo(); kind; kind = kind->GetBaseClass1())
        if (wxString(kind->GetClassName()) == "jovCustomCtrl")
            return target;
    return nullptr;
}

// The folder a folder chooser hands back: the native one reads it from its own window on
// acceptance, which never shows here, so it is set where GetPath finds it.
struct ChosenFolder : wxDirDialog
{
    static void Set(wxDirDialog& chooser, const std::string& folder)
    {
        chooser.*(&ChosenFolder::m_path) = wxString::FromUTF8(folder.data(), folder.size());
    }
};

} // namespace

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

int HeadlessDialogHook::DefaultAnswerFor(long style)
{
    if (style & wxYES) {
        if ((style & wxNO_DEFAULT) && (style & wxNO))
            return wxID_NO;
        if ((style & wxCANCEL_DEFAULT) && (style & wxCANCEL))
            return wxID_CANCEL;
        return wxID_YES;
    }
    if (style & wxOK)
        return (style & wxCANCEL_DEFAULT) && (style & wxCANCEL) ? wxID_CANCEL : wxID_OK;
    return AnswerFor(style);
}

void HeadlessDialogHook::AddAnswers(const std::vector<DialogAnswer>& answers)
{
    m_answers.insert(m_answers.end(), answers.begin(), answers.end());
    if (!answers.empty())
        m_scripted = true;
}

int HeadlessDialogHook::Enter(wxDialog* dialog)
{
    // A dialog made from a resource carries the resource's name, its number.
    if (auto* chooser = dynamic_cast<wxDirDialog*>(dialog); chooser && !m_folderAnswer.empty()) {
        ChosenFolder::Set(*chooser, m_folderAnswer);
        m_log << "tvrk: folder dialog answered without a user: " << m_folderAnswer << "\n";
        return wxID_OK;
    }
    const std::string name = dialog->GetName().utf8_string();
    if (const int32_t item = TakeAnswer(name)) {
        // Queued, so that the press comes from the dialog's own modal loop once shown.
        wxWeakRef<wxDialog> shown(dialog);
        dialog->CallAfter([this, shown, item] {
            if (shown && shown->IsModal())
                Press(shown.get(), item);
        });
        return wxID_NONE;
    }
    if (!m_answerAll && !m_scripted)
        return wxID_NONE;
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        const long style = box->GetMessageDialogStyle();
        const int answer = m_answerAll ? AnswerFor(style) : DefaultAnswerFor(style);
        m_log << "tvrk: dialog answered without a user (" << ButtonName(answer)
              << "): " << box->GetTitle().utf8_string() << ": " << box->GetMessage().utf8_string();
        if (!box->GetExtendedMessage().empty())
            m_log << " " << box->GetExtendedMessage().utf8_string();
        m_log << "\n";
        return answer;
    }
    m_log << "tvrk: dialog cancelled without a user: " << dialog->GetTitle().utf8_string() << "\n";
    return wxID_CANCEL;
}

void HeadlessDialogHook::Press(wxDialog* dialog, int32_t item)
{
    const std::string name = dialog->GetName().utf8_string();
    m_log << "tvrk: dialog " << name << " answered with item " << item << "\n";
    wxWeakRef<wxDialog> pressed(dialog);
    if (wxWindow* target = PressableItem(dialog, item)) {
        wxCommandEvent press(wxEVT_BUTTON, item);
        press.SetEventObject(target);
        target->GetEventHandler()->ProcessEvent(press);
    } else {
        dialog->EndModal(item);
    }
    if (pressed && pressed->IsModal() && m_waitMs > 0) {
        // The dialog runs as if the person looked at it: its events and timers go on.
        const wxLongLong end = wxGetLocalTimeMillis() + m_waitMs;
        while (pressed && pressed->IsModal() && wxGetLocalTimeMillis() < end) {
            if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
                loop->YieldFor(wxEVT_CATEGORY_ALL);
            wxMilliSleep(5);
        }
    }
    if (!pressed || !pressed->IsModal())
        return;
    if (const int32_t next = TakeAnswer(name)) {
        m_log << "tvrk: dialog " << name << " stayed open after item " << item << "; next answer " << next
              << "\n";
        if (m_waitMs > 0) {
            Press(pressed.get(), next);
        } else {
            // After the events the press left pending, as a person's next click would be.
            pressed->CallAfter([this, pressed, next] {
                if (pressed && pressed->IsModal())
                    Press(pressed.get(), next);
            });
        }
        return;
    }
    m_log << "tvrk: dialog " << name << " stayed open after item " << item << "; cancelled\n";
    pressed->EndModal(pressed->GetEscapeId() == wxID_NONE || pressed->GetEscapeId() == wxID_ANY
                          ? wxID_CANCEL
                          : pressed->GetEscapeId());
}

int32_t HeadlessDialogHook::TakeAnswer(const std::string& name)
{
    for (auto it = m_answers.begin(); it != m_answers.end(); ++it)
        if (std::to_string(it->resource) == name) {
            const int32_t item = it->item;
            m_answers.erase(it);
            return item;
        }
    return 0;
}

} // namespace tvrk::host
