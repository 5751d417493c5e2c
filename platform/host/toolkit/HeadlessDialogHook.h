#pragma once
// The host's modal-dialog hook. It ends the dialogs that answers were given for (the
// next dialog made from a resource ends with the answer's item once it is shown), and
// every other modal dialog at once: without dialogs with its cancel or "No" button; in a
// run given answers (a script, which nobody watches) a message box with its default
// button and any other dialog with cancel. Whatever it answers it writes to a stream (a
// message box's caption and message, else the dialog's title), so that neither kind of
// run waits for a click and each says what it pressed.

#include "platform/host/toolkit/DialogAnswer.h"

#include <wx/modalhook.h>

#include <deque>
#include <ostream>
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

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    // Presses the item as the person would: a button goes through the dialog's own
    // handling (validation, further dialogs it opens); an item that is no button ends
    // the dialog with its number. A press the dialog does not end on is refused: the
    // dialog is cancelled, so that a script never waits.
    void Press(wxDialog* dialog, int32_t item);

    std::ostream& m_log;
    bool m_answerAll;
    bool m_scripted = false;
    std::deque<DialogAnswer> m_answers;
};

} // namespace tvrk::host
