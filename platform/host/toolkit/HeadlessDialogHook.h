#pragma once
// The host's modal-dialog hook. It ends the dialogs that answers were given for (the
// next dialog made from a resource ends with the answer's item once it is shown), and
// every other modal dialog at once: without dialogs with its cancel or "No" button; in a
// run given answers (a script, which nobody watches) a message box with its default
// button and any other dialog with cancel. A dialog that stays open after a press takes
// the next answer of its resource, after letting it run (its timers included) for the
// answer wait; with none left it is cancelled. Whatever it answers it writes to a stream (a
// message box's caption and message, else the dialog's title), so that neither kind of
// run waits for a click and each says what it pressed. A folder chooser (the system's
// folder dialog) given a folder answer returns that folder instead of being cancelled.

#include "platform/host/toolkit/DialogAnswer.h"

#include <wx/modalhook.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

namespace tvrk::host {

class HeadlessDialogHook : public wxModalDialogHook
{
public:
    explicit HeadlessDialogHook(std::ostream& log, bool answerAll = true) : m_log(log), m_answerAll(answerAll)
    {
    }

    // The answer a dialog of these message-box styles gets without dialogs.
    static int AnswerFor(long style);
    // The button a message box of these styles presses on Enter: its default one.
    static int DefaultAnswerFor(long style);

    // Appends answers; each serves the first dialog of its resource shown after it.
    // Once any is given the run is scripted: no modal dialog waits for a user.
    void AddAnswers(const std::vector<DialogAnswer>& answers);
    bool HasAnswers() const { return !m_answers.empty(); }
    void SetAnswerAll(bool answerAll) { m_answerAll = answerAll; }
    // How long a dialog runs after a press it does not end on before its next answer is
    // pressed (0: as soon as its pending events are handled).
    void SetAnswerWait(int32_t milliseconds) { m_waitMs = milliseconds > 0 ? milliseconds : 0; }
    // The folder every folder chooser shown from now on returns at once, as if the person
    // had chosen it (empty: they are answered as any other dialog).
    void SetFolderAnswer(const std::string& folder) { m_folderAnswer = folder; }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    // Presses the item as the person would: a button, or an enabled custom item of the
    // dialog manager (its picture buttons), goes through the dialog's own handling
    // (validation, further dialogs it opens); any other item ends the dialog with its
    // number. After a press the dialog does not end on, the next
    // answer of its resource is pressed (after the wait); without one the dialog is
    // cancelled, so that a script never waits.
    void Press(wxDialog* dialog, int32_t item);
    // Takes the first answer for the resource name out of the list; 0 for none.
    int32_t TakeAnswer(const std::string& name);

    std::ostream& m_log;
    bool m_answerAll;
    bool m_scripted = false;
    int32_t m_waitMs = 0;
    std::string m_folderAnswer;
    std::deque<DialogAnswer> m_answers;
};

} // namespace tvrk::host
