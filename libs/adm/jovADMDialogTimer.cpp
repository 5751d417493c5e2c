/*
 * Runs a plug-in's periodic timer: Notify keeps it ticking while the proc answers non-zero, and
 * otherwise ends it through Abort, which AbortTimer can also call.
 */
#include "libs/adm/jovADMDialogTimer.h"

#include "libs/adm/jovADMTracker.h"

#include <wx/dialog.h>

jovADMDialogTimer::jovADMDialogTimer(wxDialog* dialog, uint32_t actionMask, ADMDialogTimerProc timerProc,
                                     ADMDialogTimerAbortProc abortProc, int32_t options)
    : wxTimer(dialog, wxID_ANY), m_dialog(dialog), m_actionMask(actionMask), m_timerProc(timerProc),
      m_abortProc(abortProc), m_options(options)
{
}

jovADMDialogTimer::~jovADMDialogTimer() = default;

void jovADMDialogTimer::Notify()
{
    if (!m_timerProc)
        return;
    if (m_timerProc(m_dialog, this) != 0)
        return;
    Abort();
}

void jovADMDialogTimer::Abort()
{
    Stop();
    if (m_abortProc)
        m_abortProc(m_dialog, this, kADMDummyAction);
    // Requires an object made with new; nothing may touch a member after this.
    delete this;
}
