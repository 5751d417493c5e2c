// jovADMItemTimer: the periodic timer of an item. Each tick calls the timer
// proc; a proc answering 0 stops the timer, calls the abort proc with the
// action 0x7FFFFFFF and deletes the timer.
#pragma once

#include "libs/adm/ADMTypes.h"

#include <cstdint>
#include <wx/timer.h>

class jovADMItemTimer : public wxTimer
{
public:
    jovADMItemTimer(wxControl* item, uint32_t actionMask, ADMItemTimerProc timerProc,
                    ADMItemTimerAbortProc abortProc);
    ~jovADMItemTimer() override;

    void Notify() override;
    // Stops the timer and calls the abort proc (when there is one); the caller
    // deletes the timer.
    void Abort();

private:
    wxControl* m_item;
    uint32_t m_actionMask; // stored, not used
    ADMItemTimerProc m_timerProc;
    ADMItemTimerAbortProc m_abortProc;
};
