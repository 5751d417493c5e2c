#pragma once

#include <cstdint>

class CList;

// Cursor over a CList: -1 is before the first item, -2 past the end. Keeps no
// lock of its own; the pointer operations need the list locked by the caller:
//   CListIterator it(list, -1); list.Lock();
//   while (auto* p = it.NextPtr()) ...;
//   list.Unlock();
class CListIterator
{
public:
    CListIterator(const CList& list, int32_t index);
    ~CListIterator();

    void ResetTo(int32_t index);
    void UpdateNext();
    void StepBack();
    bool Next(void* target);
    bool Previous(void* target);
    bool GetCurrent(void* target) const;
    void* NextPtr();
    void* PreviousPtr();
    void* GetCurrentPtr() const;

    const CList& GetList() const { return *m_list; }
    int32_t GetCurrentIndex() const { return m_current; }

private:
    const CList* m_list;
    int32_t m_current = -1;
    int32_t m_next = 0;
};

// Clean-up of an iterator loop left by an exception: unlocks the iterator's
// list once when it is locked.
void CListReleaseLock(CListIterator& iterator);
