#pragma once
// Answers every modal dialog at once with its cancel or "No" button, and writes the
// dialog's text (a message box's caption and message, else its title) to a stream, so
// that a run without dialogs never waits for a click.

#include <wx/modalhook.h>

#include <ostream>

namespace tvrk::host {

class HeadlessDialogHook : public wxModalDialogHook
{
public:
    explicit HeadlessDialogHook(std::ostream& log) : m_log(log) {}

    // The answer a dialog of these message-box styles gets.
    static int AnswerFor(long style);

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    std::ostream& m_log;
};

} // namespace tvrk::host
