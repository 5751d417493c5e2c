#pragma once
// The host's movable memory blocks ("memory handles") as the framework reaches them:
// coloration items and colorations keep their source file records in such blocks. The
// five functions go through one table of procedures; until the host port points it at
// the host's handle suite the table is a plain heap service of this module. A handle is
// opaque; its bytes are reached through LockMemoryHandle.
//
// Last error (per thread, read by GetMemoryHandleLastError): -108 when NewMemoryHandle
// gets no block, -109 when GetMemoryHandleSize or DisposeMemoryHandle is given a null
// handle, 0 after every other call.

#include <cstdint>

struct HostMemoryBlock;
using HostMemoryHandle = HostMemoryBlock*;

struct MemoryHandleProcs
{
    // Null when no block can be had; the block is zero-filled.
    HostMemoryHandle (*newHandle)(int32_t size);
    int32_t (*getSize)(HostMemoryHandle handle);
    void* (*lock)(HostMemoryHandle handle);
    void (*unlock)(HostMemoryHandle handle);
    void (*dispose)(HostMemoryHandle handle);
};

// A zero-filled block of size bytes; null (last error -108) for a negative size or when
// no block can be had.
HostMemoryHandle NewMemoryHandle(int32_t size);
// 0 with last error -109 for a null handle.
int32_t GetMemoryHandleSize(HostMemoryHandle handle);
// The block's bytes (null for a null handle); the block stays in place until unlocked.
void* LockMemoryHandle(HostMemoryHandle handle);
void UnlockMemoryHandle(HostMemoryHandle handle);
// Last error -109 for a null handle.
void DisposeMemoryHandle(HostMemoryHandle handle);
int16_t GetMemoryHandleLastError();

// The procedures the five functions use from now on; null restores the heap service.
// Handles must be disposed of by the table that made them.
void SetMemoryHandleProcs(const MemoryHandleProcs* procs);
const MemoryHandleProcs& GetHeapMemoryHandleProcs();
