// A periodic timer of a dialog: calls the plug-in's timer proc on every tick
// until it answers 0, then calls the abort proc and deletes itself.
#pragma once

#include "libs/adm/jovADMDialogSuite5.h"

#include <wx/timer.h>

class jovADMDialogTimer : public wxTimer
{
public:
    jovADMDialogTimer(wxDialog* dialog, uint32_t actionMask, ADMDialogTimerProc timerProc,
                      ADMDialogTimerAbortProc abortProc, int32_t options);
    ~jovADMDialogTimer() override;

    void Notify() override;

    // Stops the timer, calls the abort proc (when set) with the action
    // 0x7FFFFFFF and deletes the timer.
    void Abort();

    wxDialog* m_dialog;
    uint32_t m_actionMask; // kept, not used
    ADMDialogTimerProc m_timerProc;
    ADMDialogTimerAbortProc m_abortProc;
    int32_t m_options; // kept, not used
};
