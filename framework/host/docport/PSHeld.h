#pragma once
// PSHeld: one host object made through a suite (a descriptor, reference, list, Unicode
// string or handle), freed through that same suite when the holder goes, so a command
// frees what it made on every way out, early returns and exceptions included.

#include "platform/psapi/PSSuites.h"

// How each kind of host object is given back to its suite.
inline void FreeHostObject(const PSActionDescriptorSuite5* suite, PIActionDescriptor object)
{
    suite->Free(object);
}
inline void FreeHostObject(const PSActionReferenceSuite3* suite, PIActionReference object)
{
    suite->Free(object);
}
inline void FreeHostObject(const PSActionListSuite3* suite, PIActionList object)
{
    suite->Free(object);
}
inline void FreeHostObject(const ASZStringSuite1* suite, ASZString object)
{
    suite->Release(object);
}
inline void FreeHostObject(const PSHandleSuite2* suite, PSHandle object)
{
    suite->Dispose(object);
}

template <class Object, class Suite> class PSHeld
{
public:
    explicit PSHeld(const Suite* suite) : m_suite(suite) {}
    PSHeld(const Suite& suite) : m_suite(&suite) {}
    ~PSHeld() { Reset(); }
    PSHeld(const PSHeld&) = delete;
    PSHeld& operator=(const PSHeld&) = delete;

    // Where a suite call stores the new object; frees the one held before.
    Object* Out()
    {
        Reset();
        return &m_object;
    }
    Object Get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // Hands the object to the caller, who frees it from now on.
    Object Release()
    {
        Object object = m_object;
        m_object = nullptr;
        return object;
    }
    void Reset()
    {
        if (m_object)
            FreeHostObject(m_suite, m_object);
        m_object = nullptr;
    }

private:
    const Suite* m_suite;
    Object m_object = nullptr;
};

using PSHeldDescriptor = PSHeld<PIActionDescriptor, PSActionDescriptorSuite5>;
using PSHeldReference = PSHeld<PIActionReference, PSActionReferenceSuite3>;
using PSHeldList = PSHeld<PIActionList, PSActionListSuite3>;
using PSHeldZString = PSHeld<ASZString, ASZStringSuite1>;
using PSHeldHandle = PSHeld<PSHandle, PSHandleSuite2>;
