#pragma once
// Undo states as flattened snapshots in memory handles, for the objects that keep their
// history in a CStreamUndo: a snapshot is a new handle, locked, filled by the object's
// flattener and unlocked, or disposed when any of it fails; a restore locks the handle,
// reads it and disposes it; an undo or redo step snapshots the current state, trades it
// for the one on the stack and restores that.

#include "libs/utilities/CMemoryController.h"
#include "libs/utilities/CStreamUndo.h"

#include <cstdint>
#include <utility>

namespace tvrk::undo {

// -108: a handle that could not be had or locked.
inline constexpr int16_t kNoMemory = -108;

// A lock held while a handle's bytes are read or written.
class HandleBytes
{
public:
    HandleBytes(CMemoryController* controller, MemoryHandle handle)
        : m_controller(controller), m_handle(handle),
          m_bytes(static_cast<uint8_t*>(controller->LockHandle(handle, 0)))
    {
    }
    HandleBytes(const HandleBytes&) = delete;
    HandleBytes& operator=(const HandleBytes&) = delete;
    ~HandleBytes()
    {
        if (m_bytes)
            m_controller->UnlockHandle(m_handle);
    }
    uint8_t* Bytes() const { return m_bytes; }
    int32_t Size() const { return m_controller->GetHandleSize(m_handle); }

private:
    CMemoryController* m_controller;
    MemoryHandle m_handle;
    uint8_t* m_bytes;
};

// A new handle of size bytes filled by flatten(uint8_t* bytes) -> status (0: written);
// null with status set when the handle cannot be had or locked (kNoMemory) or the
// flattener fails (its status), the handle then disposed.
template <class Flatten>
MemoryHandle Snapshot(CMemoryController* controller, int32_t size, Flatten&& flatten, int16_t& status)
{
    status = kNoMemory;
    MemoryHandle handle = controller != nullptr ? controller->NewHandle(size) : nullptr;
    if (!handle)
        return nullptr;
    {
        const HandleBytes bytes(controller, handle);
        status =
            bytes.Bytes() ? static_cast<int16_t>(std::forward<Flatten>(flatten)(bytes.Bytes())) : kNoMemory;
    }
    if (status != 0) {
        controller->DisposeHandle(handle);
        return nullptr;
    }
    return handle;
}

// Reads the snapshot through read(uint8_t* bytes, int32_t size) -> status; kNoMemory
// when it cannot be locked. The handle stays with the caller.
template <class ReadBytes> int16_t Read(CMemoryController* controller, MemoryHandle handle, ReadBytes&& read)
{
    const HandleBytes bytes(controller, handle);
    if (!bytes.Bytes())
        return kNoMemory;
    return static_cast<int16_t>(std::forward<ReadBytes>(read)(bytes.Bytes(), bytes.Size()));
}

// The same, the handle disposed after it was read.
template <class ReadBytes>
int16_t Restore(CMemoryController* controller, MemoryHandle handle, ReadBytes&& read)
{
    const int16_t status = Read(controller, handle, std::forward<ReadBytes>(read));
    controller->DisposeHandle(handle);
    return status;
}

// One step back (undo) or forth: 1 when there is none; else the current state from
// snapshot(int16_t& status) -> MemoryHandle goes onto the other stack and the state it
// trades for is handed to restore(MemoryHandle) -> status, which owns it. A current
// state that cannot be had or traded is kNoMemory, the history unchanged.
template <class SnapshotNow, class RestoreState>
int16_t Step(CStreamUndo& history, bool undo, SnapshotNow&& snapshot, RestoreState&& restore)
{
    if (undo ? !history.CanUndo() : !history.CanRedo())
        return 1;
    int16_t status = 0;
    MemoryHandle current = std::forward<SnapshotNow>(snapshot)(status);
    if (!current)
        return kNoMemory;
    MemoryHandle state = nullptr;
    if (undo)
        history.Undo(current, &state);
    else
        history.Redo(current, &state);
    if (!state) {
        // Nothing was traded: the current state is still the caller's.
        history.GetController()->DisposeHandle(current);
        return kNoMemory;
    }
    return static_cast<int16_t>(std::forward<RestoreState>(restore)(state));
}

} // namespace tvrk::undo
