/*
 * Keeps the listener's half of a two-sided link: a list of raw broadcaster pointers that the
 * broadcaster adds to and removes from. On destruction it asks each listed broadcaster to drop
 * this listener, so that none is left with a pointer to a dead object.
 */
#include "libs/utilities/CListener.h"

#include "libs/utilities/CBroadcaster.h"

#include <cstring>

CListener::CListener(CMemoryController* controller)
    : m_broadcasters(std::make_unique<CList>(10, controller, static_cast<int32_t>(sizeof(void*))))
{
}

CListener::CListener(const CListener& other) : CListener(other.m_broadcasters->GetController()) {}

CListener& CListener::operator=(const CListener&)
{
    return *this; // links belong to the object, not to its value
}

CListener::~CListener()
{
    // The list shrinks as the loop runs, so the first item is fetched anew each time instead of
    // walking by index.
    while (m_broadcasters->GetCount() > 0) {
        CBroadcaster* broadcaster = nullptr;
        m_broadcasters->GetItem(0, &broadcaster);
        const int32_t before = m_broadcasters->GetCount();
        broadcaster->RemoveListener(this);
        if (m_broadcasters->GetCount() == before)
            m_broadcasters->RemoveItems(0, 1); // never loop on a link the other side did not undo
    }
}

void CListener::AddBroadcaster(CBroadcaster* broadcaster)
{
    // The list stores the pointer itself as its item, hence the address of the pointer variable.
    m_broadcasters->AddItems(&broadcaster, 1);
}

void CListener::RemoveBroadcaster(CBroadcaster* broadcaster)
{
    m_broadcasters->RemoveItem(&broadcaster);
}

bool CListener::HasBroadcaster(const CBroadcaster* broadcaster) const
{
    return m_broadcasters->IndexOf(&broadcaster) >= 0;
}
