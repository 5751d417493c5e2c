#pragma once

#include <atomic>
#include <cstdint>

// Opaque reference to a block handed out by a memory controller; null means no block.
struct OpaqueMemoryBlock;
using MemoryHandle = OpaqueMemoryBlock*;

// Allocator interface of the framework's containers. Containers never own their
// controller. Failures are reported through the read-and-clear last error, in
// the classic 16-bit result codes (0, -108 out of memory, -111 no resize). This
// base allocates nothing; CNewDataController is the working implementation.
class CMemoryController
{
public:
    CMemoryController() = default;
    CMemoryController(const CMemoryController&) = delete;
    CMemoryController& operator=(const CMemoryController&) = delete;
    virtual ~CMemoryController();

    virtual MemoryHandle NewHandle(int32_t size);
    virtual void DisposeHandle(MemoryHandle handle);
    virtual void* LockHandle(MemoryHandle handle, int32_t flag);
    virtual void UnlockHandle(MemoryHandle handle);
    virtual int32_t GetHandleSize(MemoryHandle handle);
    virtual bool SetHandleSize(MemoryHandle handle, int32_t size);
    virtual int32_t GetStateCode();
    // Returns the last error and resets it to 0.
    virtual int16_t GetLastError();
    // The result of a refused request: the last error (read and reset), or -108
    // when the refusal recorded none.
    int16_t GetFailureCode();
    virtual CMemoryController* GetSelf();

protected:
    void SetLastError(int16_t code) { m_lastError.store(code, std::memory_order_relaxed); }

private:
    // One controller serves every band thread of a transfer, each allocating its tiles'
    // memory: the code is kept atomically so that their settings never tear or race.
    std::atomic<int16_t> m_lastError{0};
};
