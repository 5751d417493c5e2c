/*
 * Walks a CList by index, fetching items through GetItem as copies or GetItemPtr as pointers. A
 * forward step takes the precomputed m_next, while a backward step works from m_current; both then
 * refresh m_next. The end markers are negative, so the list rejects them and the walk ends.
 */
#include "libs/utilities/CListIterator.h"

#include "libs/utilities/CList.h"

CListIterator::CListIterator(const CList& list, int32_t index) : m_list(&list)
{
    ResetTo(index);
}

CListIterator::~CListIterator() = default;

void CListIterator::ResetTo(int32_t index)
{
    if (index == -2 || index >= m_list->GetCount())
        m_current = -2;
    else if (index < -1)
        m_current = -1;
    else
        m_current = index;
    UpdateNext();
}

void CListIterator::UpdateNext()
{
    // m_next is fixed here: an item appended while the cursor is on the last one is not visited
    // unless this runs again.
    if (m_current == -2)
        m_next = -2;
    else
        m_next = m_current + 1 >= m_list->GetCount() ? -2 : m_current + 1;
}

void CListIterator::StepBack()
{
    // With 5 items, -2 steps back to 4; in an empty list it becomes -1.
    if (m_current == -2)
        m_current = m_list->GetCount() - 1;
    else if (m_current != -1)
        --m_current;
    UpdateNext();
}

bool CListIterator::Next(void* target)
{
    m_current = m_next;
    UpdateNext();
    return m_list->GetItem(m_current, target);
}

bool CListIterator::Previous(void* target)
{
    StepBack();
    return m_list->GetItem(m_current, target);
}

bool CListIterator::GetCurrent(void* target) const
{
    return m_list->GetItem(m_current, target);
}

void* CListIterator::NextPtr()
{
    m_current = m_next;
    UpdateNext();
    return m_list->GetItemPtr(m_current);
}

void* CListIterator::PreviousPtr()
{
    StepBack();
    return m_list->GetItemPtr(m_current);
}

void* CListIterator::GetCurrentPtr() const
{
    return m_list->GetItemPtr(m_current);
}

void CListReleaseLock(CListIterator& iterator)
{
    // Undoes one level only, so a list locked twice stays locked.
    if (iterator.GetList().IsLocked())
        iterator.GetList().Unlock();
}
