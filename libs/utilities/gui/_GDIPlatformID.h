#pragma once
// _GDIPlatformID: the process-wide platform object every deliverable builds
// when it loads. It records the platform flags that drawing code may consult.
// cairo needs no start-up or shut-down, so on Linux the flags are fixed: the
// values of a current system (NT family, 5.1 or later), so that any code that
// branches on them takes its modern path.

#include <cstdint>

class _GDIPlatformID
{
public:
    static constexpr int32_t kPlatformNT = 2;

    _GDIPlatformID();
    ~_GDIPlatformID();
    _GDIPlatformID(const _GDIPlatformID&) = delete;
    _GDIPlatformID& operator=(const _GDIPlatformID&) = delete;

    int32_t GetPlatformID() const { return m_platformID; }
    bool IsNotNT() const { return m_notNT; }
    bool IsXPOrLater() const { return m_xpOrLater; }
    bool IsStarted() const { return m_started; }

    // The object of this deliverable. Built during static initialisation of
    // the deliverable (and at the latest on the first call).
    static const _GDIPlatformID& Get();

private:
    int32_t m_platformID;
    bool m_notNT;
    bool m_xpOrLater;
    bool m_started;
};
