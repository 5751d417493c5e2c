/*
 * Runs an item's timer proc on each tick until it answers 0, then aborts and deletes itself, so
 * the timer must be allocated with new.
 */
#include "libs/adm/jovADMItemTimer.h"

namespace {
constexpr int32_t kAbortAction = 0x7FFFFFFF;
}

jovADMItemTimer::jovADMItemTimer(wxControl* item, uint32_t actionMask, ADMItemTimerProc timerProc,
                                 ADMItemTimerAbortProc abortProc)
    : m_item(item), m_actionMask(actionMask), m_timerProc(timerProc), m_abortProc(abortProc)
{
}

jovADMItemTimer::~jovADMItemTimer() = default;

void jovADMItemTimer::Notify()
{
    if (!m_timerProc)
        return;
    if (m_timerProc(m_item, this) != 0)
        return;
    Abort();
    delete this;
}

void jovADMItemTimer::Abort()
{
    // Stopped first, so no further tick arrives while the abort proc runs.
    Stop();
    if (m_abortProc)
        m_abortProc(m_item, this, static_cast<ADMAction>(kAbortAction));
}
