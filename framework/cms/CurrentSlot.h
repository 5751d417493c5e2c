#pragma once
// A process-wide current object with one saved slot: Push saves the current
// one in the slot and makes the given one current; Pop makes the saved one
// current and empties the slot. Host thread only, unguarded.

template <class T> struct CurrentSlot
{
    T* current = nullptr;
    T* saved = nullptr;

    void Push(T* next)
    {
        saved = current;
        current = next;
    }
    void Pop()
    {
        current = saved;
        saved = nullptr;
    }
};
