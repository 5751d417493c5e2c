#pragma once
// The re-entry guard of one helper caller class: a module-wide flag that is set while a
// call of that class runs. A call that finds it set is refused (-36) and leaves it
// alone; the call that set it clears it on every way out, exceptions included. Guards of
// different caller classes are independent. Host thread only: this is no lock.

class HelperCallGuard
{
public:
    explicit HelperCallGuard(bool& running) : m_running(running), m_entered(!running)
    {
        if (m_entered)
            m_running = true;
    }
    ~HelperCallGuard()
    {
        if (m_entered)
            m_running = false;
    }
    HelperCallGuard(const HelperCallGuard&) = delete;
    HelperCallGuard& operator=(const HelperCallGuard&) = delete;

    // False when a call of the same class was already running.
    bool Entered() const { return m_entered; }

private:
    bool& m_running;
    const bool m_entered;
};
