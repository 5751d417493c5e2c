/*
 * Allocates and resizes zero-filled blocks of memory and offers them to plug-ins through two
 * tables of plain functions, the handle suite and the handle procedures. Both tables work on the
 * same objects, so a lock taken through one shows in the other. HostHandle keeps the rule that an
 * empty handle has a null data pointer; the wrappers add null checks and error codes. The buffer
 * procedures at the end stand apart: a buffer is a bare malloc block with no stored size or lock
 * state.
 */
#include "platform/psapi/HostHandle.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/psapi/PSCodes.h"

namespace psapi {

HostHandle::~HostHandle()
{
    std::free(m_data);
}

HostHandle* HostHandle::New(int32_t size)
{
    if (size < 0) {
        return nullptr;
    }
    auto* handle = new (std::nothrow) HostHandle();
    if (handle == nullptr) {
        return nullptr;
    }
    if (size > 0) {
        handle->m_data = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1));
        if (handle->m_data == nullptr) {
            delete handle;
            return nullptr;
        }
    }
    handle->m_size = size;
    return handle;
}

HostHandle* HostHandle::NewCopy(const void* data, int32_t size)
{
    HostHandle* handle = New(size);
    if (handle != nullptr && size > 0) {
        std::memcpy(handle->m_data, data, static_cast<size_t>(size));
    }
    return handle;
}

void HostHandle::Dispose(HostHandle* handle)
{
    delete handle;
}

bool HostHandle::SetSize(int32_t size)
{
    if (size < 0) {
        return false;
    }
    if (size == m_size) {
        return true;
    }
    // Handled apart because realloc to zero bytes differs between C libraries; this way an empty
    // handle has null data, as New leaves it.
    if (size == 0) {
        std::free(m_data);
        m_data = nullptr;
        m_size = 0;
        return true;
    }
    // The result stays in a local until it is known to be good, since a failed realloc leaves the
    // old block valid. On an empty handle m_data is null and realloc acts as malloc.
    auto* grown = static_cast<uint8_t*>(std::realloc(m_data, static_cast<size_t>(size)));
    if (grown == nullptr) {
        return false;
    }
    // realloc leaves the new tail undefined: growing from 4 to 10 bytes clears bytes 4 to 9.
    if (size > m_size) {
        std::memset(grown + m_size, 0, static_cast<size_t>(size - m_size));
    }
    m_data = grown;
    m_size = size;
    return true;
}

void* HostHandle::Lock()
{
    ++m_lockCount;
    return m_data;
}

void* HostHandle::SetLocked(bool locked)
{
    // Drops nested locks too: a count of 3 becomes 0.
    if (!locked) {
        m_lockCount = 0;
        return nullptr;
    }
    if (m_lockCount == 0) {
        m_lockCount = 1;
    }
    return m_data;
}

void HostHandle::Unlock()
{
    if (m_lockCount > 0) {
        --m_lockCount;
    }
}

namespace {

PSHandle SuiteNew(int32_t size)
{
    return HostHandle::New(size);
}
void SuiteDispose(PSHandle handle)
{
    HostHandle::Dispose(handle);
}

void SuiteSetLock(PSHandle handle, uint8_t lock, void** address, uint8_t* oldLock)
{
    // Read before SetLocked below changes the state, so that the caller can restore it later.
    if (oldLock != nullptr) {
        *oldLock = (handle != nullptr && handle->IsLocked()) ? 1 : 0;
    }
    void* data = handle != nullptr ? handle->SetLocked(lock != 0) : nullptr;
    if (address != nullptr) {
        *address = data;
    }
}

int32_t SuiteGetSize(PSHandle handle)
{
    return handle != nullptr ? handle->GetSize() : 0;
}

SPErr SuiteSetSize(PSHandle handle, int32_t size)
{
    if (handle == nullptr) {
        return kPSNilHandleResizeErr;
    }
    return handle->SetSize(size) ? kNoErr : kPSMemFullErr;
}

void SuiteRecoverSpace(int32_t) {}

PSErr ProcSetSize(PSHandle handle, int32_t size)
{
    return static_cast<PSErr>(SuiteSetSize(handle, size));
}
void* ProcLock(PSHandle handle, uint8_t)
{
    return handle != nullptr ? handle->Lock() : nullptr;
}
void ProcUnlock(PSHandle handle)
{
    if (handle != nullptr) {
        handle->Unlock();
    }
}

const PSHandleSuite2 kHandleSuite = {
    SuiteNew, SuiteDispose, SuiteDispose, SuiteSetLock, SuiteGetSize, SuiteSetSize, SuiteRecoverSpace,
};

const HandleProcs kHandleProcs = {
    kHandleProcsVersion, kHandleProcsCount, SuiteNew,   SuiteDispose,      SuiteGetSize,
    ProcSetSize,         ProcLock,          ProcUnlock, SuiteRecoverSpace, SuiteDispose,
};

} // namespace

const PSHandleSuite2* GetHandleSuite()
{
    return &kHandleSuite;
}
const HandleProcs* GetHandleProcs()
{
    return &kHandleProcs;
}

namespace {

// A rejected request leaves *id untouched. A size of 0 still asks for one byte, because malloc(0)
// may return null, which would read as out of memory.
PSErr AllocateBuffer(int32_t size, PSBufferID* id)
{
    if (id == nullptr || size < 0)
        return kPSParamErr;
    *id = reinterpret_cast<PSBufferID>(std::malloc(size_t(size > 0 ? size : 1)));
    return *id != nullptr ? kNoErr : kPSMemFullErr;
}
void* LockBuffer(PSBufferID id, uint8_t)
{
    return id;
}
void UnlockBuffer(PSBufferID) {}
void FreeBuffer(PSBufferID id)
{
    std::free(id);
}
// A fixed figure of 1073741824 bytes, not a measure of free memory.
int32_t BufferSpace()
{
    return 1 << 30;
}
const BufferProcs kBufferProcs{2, 5, AllocateBuffer, LockBuffer, UnlockBuffer, FreeBuffer, BufferSpace};

} // namespace

const BufferProcs* GetBufferProcs()
{
    return &kBufferProcs;
}

} // namespace psapi
