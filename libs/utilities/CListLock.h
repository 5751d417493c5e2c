#pragma once
// Holds a list's lock for a scope: while it is held the list refuses insertions
// and removals, so a walk over its items cannot see them move.

#include "libs/utilities/CList.h"

class CListLock
{
public:
    explicit CListLock(const CList& list) : m_list(list) { m_list.Lock(); }
    ~CListLock() { m_list.Unlock(); }
    CListLock(const CListLock&) = delete;
    CListLock& operator=(const CListLock&) = delete;

private:
    const CList& m_list;
};
