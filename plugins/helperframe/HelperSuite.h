#pragma once
// A host suite a helper run holds: acquired through the current call's basic suite when
// made, released when destroyed. A missing basic suite throws 'Parm', a suite the host
// does not give throws the host's code (NException).

#include "platform/psapi/PSSuites.h"

#include <cstdint>

namespace helper {

// The basic suite of the current call (null outside one).
SPBasicSuite* CurrentBasicSuite();
// Acquires a suite of the current call's basic suite; throws as above.
const void* AcquireHelperSuite(const char* name, int32_t version);
void ReleaseHelperSuite(const char* name, int32_t version);

template <class Suite> class HelperSuite
{
public:
    HelperSuite(const char* name, int32_t version)
        : m_name(name), m_version(version),
          m_suite(static_cast<const Suite*>(AcquireHelperSuite(name, version)))
    {
    }
    ~HelperSuite() { ReleaseHelperSuite(m_name, m_version); }
    HelperSuite(const HelperSuite&) = delete;
    HelperSuite& operator=(const HelperSuite&) = delete;

    const Suite& operator*() const { return *m_suite; }
    const Suite* operator->() const { return m_suite; }

private:
    const char* m_name;
    int32_t m_version;
    const Suite* m_suite;
};

} // namespace helper
