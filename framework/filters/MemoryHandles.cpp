/*
 * Forwards handle calls to a swappable table of procedures, with a calloc-based heap table as the
 * default. The public functions turn away null handles and negative sizes themselves, so through
 * them a table's entries never receive either. The table pointer is shared by all threads, while
 * the last error belongs to the calling thread.
 */
#include "framework/filters/MemoryHandles.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

// A heap block: its size in a header of kHeader bytes (which keeps the data aligned for
// any scalar), then its bytes. Blocks never move, so a lock needs no count.
struct HostMemoryBlock
{
    int32_t size;
};

namespace {

constexpr size_t kHeader = 16;
static_assert(sizeof(HostMemoryBlock) <= kHeader, "the header holds the block record");

thread_local int16_t t_lastError = 0;

HostMemoryHandle HeapNew(int32_t size)
{
    // calloc gives the zero fill; a size of 100 takes 116 bytes, and size 0 still yields a
    // non-null handle.
    void* memory = std::calloc(1, kHeader + static_cast<size_t>(size));
    if (memory == nullptr)
        return nullptr;
    HostMemoryHandle handle = new (memory) HostMemoryBlock{size};
    return handle;
}

int32_t HeapSize(HostMemoryHandle handle)
{
    return handle->size;
}

void* HeapLock(HostMemoryHandle handle)
{
    return reinterpret_cast<unsigned char*>(handle) + kHeader;
}

void HeapUnlock(HostMemoryHandle) {}

void HeapDispose(HostMemoryHandle handle)
{
    // The header opens the allocation, so the handle is the very pointer calloc returned.
    std::free(handle);
}

const MemoryHandleProcs kHeapProcs{HeapNew, HeapSize, HeapLock, HeapUnlock, HeapDispose};

std::atomic<const MemoryHandleProcs*> g_procs{&kHeapProcs};

const MemoryHandleProcs& Procs()
{
    // Pairs with the release store in SetMemoryHandleProcs, so a table filled in before it was
    // installed is seen complete.
    return *g_procs.load(std::memory_order_acquire);
}

} // namespace

HostMemoryHandle NewMemoryHandle(int32_t size)
{
    HostMemoryHandle handle = size < 0 ? nullptr : Procs().newHandle(size);
    t_lastError = handle == nullptr ? -108 : 0;
    return handle;
}

int32_t GetMemoryHandleSize(HostMemoryHandle handle)
{
    if (handle == nullptr) {
        t_lastError = -109;
        return 0;
    }
    t_lastError = 0;
    return Procs().getSize(handle);
}

void* LockMemoryHandle(HostMemoryHandle handle)
{
    t_lastError = 0;
    return handle == nullptr ? nullptr : Procs().lock(handle);
}

void UnlockMemoryHandle(HostMemoryHandle handle)
{
    t_lastError = 0;
    if (handle != nullptr)
        Procs().unlock(handle);
}

void DisposeMemoryHandle(HostMemoryHandle handle)
{
    if (handle == nullptr) {
        t_lastError = -109;
        return;
    }
    t_lastError = 0;
    Procs().dispose(handle);
}

int16_t GetMemoryHandleLastError()
{
    return t_lastError;
}

void SetMemoryHandleProcs(const MemoryHandleProcs* procs)
{
    // Only the pointer is kept, so the caller's table must stay alive while installed.
    g_procs.store(procs != nullptr ? procs : &kHeapProcs, std::memory_order_release);
}

const MemoryHandleProcs& GetHeapMemoryHandleProcs()
{
    return kHeapProcs;
}
