#pragma once

#include "libs/utilities/CFIFO.h"

#include <memory>

// Undo and redo history as two bounded stacks of memory handles, newest first.
// Every handle on a stack belongs to the stream, which disposes it when it
// drops it; a handle handed back to the caller belongs to the caller.
// Record an edit: PushUndo(state before, true). Undo: Undo(current, &previous)
// and restore previous; Redo the same way.
class CStreamUndo
{
public:
    explicit CStreamUndo(CMemoryController* controller);
    // capacity -1: no limit.
    CStreamUndo(CMemoryController* controller, int32_t capacity);
    CStreamUndo(const CStreamUndo&) = delete;
    CStreamUndo& operator=(const CStreamUndo&) = delete;

    virtual ~CStreamUndo();
    virtual CMemoryController* GetController() const;
    virtual bool CanUndo() const;
    virtual bool CanRedo() const;
    virtual int16_t PushUndo(MemoryHandle handle, bool clearRedo);
    virtual int16_t PushRedo(MemoryHandle handle);
    virtual bool DropUndo();
    virtual bool DropRedo();
    // previous: the state to restore, or null when there is nothing to undo
    // (then current stays with the caller). Always 0.
    virtual int16_t Undo(MemoryHandle current, MemoryHandle* previous);
    virtual int16_t Redo(MemoryHandle current, MemoryHandle* next);
    virtual void ClearUndo();
    virtual void ClearRedo();
    virtual void ClearAll();
    virtual void Init(CMemoryController* controller, int32_t capacity);
    virtual void Release();

private:
    int16_t PushOn(CFIFO& stack, MemoryHandle handle);
    // Undo and Redo: the newest state of `from` goes back to the caller, current
    // onto `to`.
    int16_t Step(CFIFO* from, CFIFO* to, MemoryHandle current, MemoryHandle* restored);
    bool DropFrom(CFIFO& stack);
    void Clear(CFIFO& stack);

    CMemoryController* m_controller = nullptr;
    std::unique_ptr<CFIFO> m_undo;
    std::unique_ptr<CFIFO> m_redo;
};
