/*
 * Moves state handles between an undo and a redo stack and disposes those that are dropped. Undo
 * and Redo are the same Step with the stacks exchanged: the newest state goes to the caller and
 * the current one onto the opposite stack. Init creates both stacks on one controller, and Release
 * disposes what they hold before it destroys them.
 */
#include "libs/utilities/CStreamUndo.h"

#include "libs/utilities/CListIterator.h"

#include <cstring>

static_assert(sizeof(MemoryHandle) == 8, "undo stacks hold 8-byte handles");

CStreamUndo::CStreamUndo(CMemoryController* controller) : CStreamUndo(controller, -1) {}

CStreamUndo::CStreamUndo(CMemoryController* controller, int32_t capacity)
{
    // Called from a constructor, this runs the class's own Init, not a subclass's override.
    Init(controller, capacity);
}

CStreamUndo::~CStreamUndo()
{
    Release();
}

CMemoryController* CStreamUndo::GetController() const
{
    return m_controller;
}

bool CStreamUndo::CanUndo() const
{
    return m_undo && m_undo->GetCount() > 0;
}

bool CStreamUndo::CanRedo() const
{
    return m_redo && m_redo->GetCount() > 0;
}

// A push may hand back another handle through dropped. It is on no stack any more, so it is
// disposed here or its block would leak.
int16_t CStreamUndo::PushOn(CFIFO& stack, MemoryHandle handle)
{
    MemoryHandle dropped = nullptr;
    const int16_t result = stack.Push(&handle, &dropped);
    if (dropped != nullptr)
        m_controller->DisposeHandle(dropped);
    return result;
}

// A new edit makes the undone states unreachable, which is why it passes clearRedo. The redo stack
// is cleared even when the push fails; the result still tells of the failure.
int16_t CStreamUndo::PushUndo(MemoryHandle handle, bool clearRedo)
{
    if (!m_undo)
        return -108;
    const int16_t result = PushOn(*m_undo, handle);
    if (clearRedo)
        ClearRedo();
    return result;
}

int16_t CStreamUndo::PushRedo(MemoryHandle handle)
{
    return m_redo ? PushOn(*m_redo, handle) : -108;
}

bool CStreamUndo::DropFrom(CFIFO& stack)
{
    MemoryHandle handle = nullptr;
    if (!stack.Pop(&handle))
        return false;
    m_controller->DisposeHandle(handle);
    return true;
}

bool CStreamUndo::DropUndo()
{
    return m_undo && DropFrom(*m_undo);
}

bool CStreamUndo::DropRedo()
{
    return m_redo && DropFrom(*m_redo);
}

// The pop comes first and the push depends on it: with nothing to pop, current is left alone and
// restored receives null. With undo states A and B, B the newest, and C current, Undo returns B
// and leaves A to undo and C to redo; Redo with B then returns C and puts B back above A.
int16_t CStreamUndo::Step(CFIFO* from, CFIFO* to, MemoryHandle current, MemoryHandle* restored)
{
    MemoryHandle popped = nullptr;
    // current is the stream's from here on; with no room for it, it is disposed, not lost.
    if (from != nullptr && from->Pop(&popped) && PushOn(*to, current) != 0)
        m_controller->DisposeHandle(current);
    if (restored != nullptr)
        *restored = popped;
    return 0;
}

int16_t CStreamUndo::Undo(MemoryHandle current, MemoryHandle* previous)
{
    return Step(m_undo.get(), m_redo.get(), current, previous);
}

int16_t CStreamUndo::Redo(MemoryHandle current, MemoryHandle* next)
{
    return Step(m_redo.get(), m_undo.get(), current, next);
}

// Disposes the handles where they lie in the stack, then empties it in one go.
void CStreamUndo::Clear(CFIFO& stack)
{
    CListIterator iterator(stack, -1);
    // The walk uses pointers into the stack's storage, so it is locked meanwhile. A locked list
    // refuses removals, hence the unlock before Reset.
    stack.Lock();
    while (void* slot = iterator.NextPtr()) {
        MemoryHandle handle = nullptr;
        std::memcpy(&handle, slot, sizeof handle);
        m_controller->DisposeHandle(handle);
    }
    stack.Unlock();
    stack.Reset();
}

void CStreamUndo::ClearUndo()
{
    if (m_undo)
        Clear(*m_undo);
}

void CStreamUndo::ClearRedo()
{
    if (m_redo)
        Clear(*m_redo);
}

void CStreamUndo::ClearAll()
{
    ClearUndo();
    ClearRedo();
}

void CStreamUndo::Init(CMemoryController* controller, int32_t capacity)
{
    m_controller = controller;
    m_undo = std::make_unique<CFIFO>(controller, static_cast<int32_t>(sizeof(MemoryHandle)), capacity);
    m_redo = std::make_unique<CFIFO>(controller, static_cast<int32_t>(sizeof(MemoryHandle)), capacity);
}

// The stacks store bare handles, so they must be cleared before they are destroyed or the blocks
// would be lost. Afterwards the queries answer false and pushes return -108 until Init is called
// again.
void CStreamUndo::Release()
{
    ClearAll();
    m_undo.reset();
    m_redo.reset();
}
