/*
 * Routes the host's plain function calls to C++ objects. The host calls through a static procedure
 * table; each entry finds the current object of its class in a file-level slot and makes a virtual
 * call, so a derived class changes the behaviour without touching the table. The base classes work
 * on the plug-in's own handles and share one last-error value, while the memory-controller classes
 * pass calls on to a controller kept in a second slot. The controller-backed resource class copies
 * data between its block and own handles. Constructing an object fills its table, so that must
 * come before the table is used.
 */
#include "framework/extensions/HostSuiteWrappers.h"

#include "platform/psapi/HostHandle.h"
#include "platform/psapi/PSCodes.h"

#include <cstring>

using psapi::HostHandle;

namespace {

// The status for calls made while no object or controller is in place; equal to the host's
// parameter error, -50.
constexpr PSErr kNoObject = psapi::kPSParamErr;

// The current object of each class, set by the base constructor and cleared by the base
// destructor. The slots do not own: whoever created an object deletes it.
CStHandleSuite* gHandleSuite = nullptr;
CStBufferSuite* gBufferSuite = nullptr;
CStResourcesSuite* gResourcesSuite = nullptr;
CStDisplayPixelsSuite* gDisplayPixelsSuite = nullptr;
CStProcessEventSuite* gProcessEventSuite = nullptr;
// The controllers are kept here and not in the objects, so constructing a second object switches
// the older one to the new controller as well.
CMemoryController* gHandleController = nullptr;
CMemoryController* gBufferController = nullptr;

// Shared by own handles used as handles, as buffers and as resource copies, so a call on one kind
// overwrites the result left by another. Creating, disposing and resizing set it; reading the
// size, locking and unlocking leave it alone.
PSErr gOwnHandleError = 0;

// The plug-in's own handles.
PSHandle OwnNew(int32_t size)
{
    PSHandle handle = HostHandle::New(size);
    gOwnHandleError = handle != nullptr ? 0 : psapi::kPSMemFullErr;
    return handle;
}

void OwnDispose(PSHandle handle)
{
    // Disposing a null handle leaves -109, and disposing a real one resets an earlier error to 0.
    gOwnHandleError = handle != nullptr ? 0 : psapi::kPSNilHandleErr;
    HostHandle::Dispose(handle);
}

int32_t OwnSize(PSHandle handle)
{
    // Null counts as size 0, which lets AddResource take a null handle without a test of its own.
    return handle != nullptr ? handle->GetSize() : 0;
}

void* OwnLock(PSHandle handle)
{
    return handle != nullptr ? handle->Lock() : nullptr;
}

void OwnUnlock(PSHandle handle)
{
    if (handle != nullptr) {
        handle->Unlock();
    }
}

// The controllers' handles cross the tables as opaque handle values.
PSHandle AsHandle(MemoryHandle handle)
{
    // Only the handle's value is carried. A controller handle in this form must go back to its
    // controller and must not reach the Own functions, which would call methods on it.
    return reinterpret_cast<PSHandle>(handle);
}

MemoryHandle AsMemory(PSHandle handle)
{
    return reinterpret_cast<MemoryHandle>(handle);
}

MemoryHandle AsMemory(PSBufferID buffer)
{
    return reinterpret_cast<MemoryHandle>(buffer);
}

// The table entries: each forwards to the live object of its class.
PSHandle HandleNewEntry(int32_t size)
{
    // The slot is read at each call, so a host that keeps the table follows a replaced object and
    // gets null once none is live.
    return gHandleSuite != nullptr ? gHandleSuite->NewHandle(size) : nullptr;
}
void HandleDisposeEntry(PSHandle handle)
{
    if (gHandleSuite != nullptr) {
        gHandleSuite->DisposeHandle(handle);
    }
}
int32_t HandleGetSizeEntry(PSHandle handle)
{
    return gHandleSuite != nullptr ? gHandleSuite->GetHandleSize(handle) : 0;
}
PSErr HandleSetSizeEntry(PSHandle handle, int32_t size)
{
    return gHandleSuite != nullptr ? gHandleSuite->SetHandleSize(handle, size) : kNoObject;
}
void* HandleLockEntry(PSHandle handle, uint8_t moveHigh)
{
    return gHandleSuite != nullptr ? gHandleSuite->LockHandle(handle, moveHigh) : nullptr;
}
void HandleUnlockEntry(PSHandle handle)
{
    if (gHandleSuite != nullptr) {
        gHandleSuite->UnlockHandle(handle);
    }
}
void HandleRecoverSpaceEntry(int32_t size)
{
    if (gHandleSuite != nullptr) {
        gHandleSuite->RecoverSpace(size);
    }
}
void HandleDisposeRegularEntry(PSHandle handle)
{
    if (gHandleSuite != nullptr) {
        gHandleSuite->DisposeRegularHandle(handle);
    }
}

PSErr BufferAllocateEntry(int32_t size, PSBufferID* buffer)
{
    return gBufferSuite != nullptr ? gBufferSuite->AllocateBuffer(size, buffer) : kNoObject;
}
void* BufferLockEntry(PSBufferID buffer, uint8_t moveHigh)
{
    return gBufferSuite != nullptr ? gBufferSuite->LockBuffer(buffer, moveHigh) : nullptr;
}
void BufferUnlockEntry(PSBufferID buffer)
{
    if (gBufferSuite != nullptr) {
        gBufferSuite->UnlockBuffer(buffer);
    }
}
void BufferFreeEntry(PSBufferID buffer)
{
    if (gBufferSuite != nullptr) {
        gBufferSuite->FreeBuffer(buffer);
    }
}
int32_t BufferSpaceEntry()
{
    return gBufferSuite != nullptr ? gBufferSuite->BufferSpace() : 0;
}

int16_t ResourceCountEntry(ResType type)
{
    return gResourcesSuite != nullptr ? gResourcesSuite->CountResources(type) : 0;
}
PSHandle ResourceGetEntry(ResType type, int16_t index)
{
    return gResourcesSuite != nullptr ? gResourcesSuite->GetResource(type, index) : nullptr;
}
void ResourceDeleteEntry(ResType type, int16_t index)
{
    if (gResourcesSuite != nullptr) {
        gResourcesSuite->DeleteResource(type, index);
    }
}
PSErr ResourceAddEntry(ResType type, PSHandle data)
{
    return gResourcesSuite != nullptr ? gResourcesSuite->AddResource(type, data) : kNoObject;
}

HandleProcs gHandleProcs = {};
BufferProcs gBufferProcs = {};
ResourceProcs gResourceProcs = {};

// Takes an object out of its slot when the slot still names it.
template <class T> void Release(T*& slot, T* object)
{
    // Only the current holder empties the slot. With A built and then B, deleting A leaves B in
    // place; deleting B empties the slot and does not bring A back.
    if (slot == object) {
        slot = nullptr;
    }
}

} // namespace

// ---- handles ------------------------------------------------------------------------

CStHandleSuite::CStHandleSuite()
{
    // Each construction writes the same values again. The virtual call inside the entries selects
    // the derived behaviour, so derived constructors have no need to change the table.
    gHandleProcs = {kHandleProcsVersion,     kHandleProcsCount,        HandleNewEntry,  HandleDisposeEntry,
                    HandleGetSizeEntry,      HandleSetSizeEntry,       HandleLockEntry, HandleUnlockEntry,
                    HandleRecoverSpaceEntry, HandleDisposeRegularEntry};
    gHandleSuite = this;
}

CStHandleSuite::~CStHandleSuite()
{
    // Runs for derived objects too, as the last part of their destruction, so they need not clear
    // the slot themselves.
    Release(gHandleSuite, this);
}

PSHandle CStHandleSuite::NewHandle(int32_t size)
{
    return OwnNew(size);
}

void CStHandleSuite::DisposeHandle(PSHandle handle)
{
    OwnDispose(handle);
}

int32_t CStHandleSuite::GetHandleSize(PSHandle handle)
{
    return OwnSize(handle);
}

PSErr CStHandleSuite::SetHandleSize(PSHandle handle, int32_t size)
{
    // Null gets its own code here, -111, where disposing null gives -109.
    if (handle == nullptr) {
        gOwnHandleError = psapi::kPSNilHandleResizeErr;
    } else {
        gOwnHandleError = handle->SetSize(size) ? 0 : psapi::kPSMemFullErr;
    }
    return gOwnHandleError;
}

void* CStHandleSuite::LockHandle(PSHandle handle, uint8_t)
{
    return OwnLock(handle);
}

void CStHandleSuite::UnlockHandle(PSHandle handle)
{
    OwnUnlock(handle);
}

void CStHandleSuite::RecoverSpace(int32_t) {}

void CStHandleSuite::DisposeRegularHandle(PSHandle handle)
{
    OwnDispose(handle);
}

const HandleProcs* CStHandleSuite::GetProcs()
{
    // The address stays the same while the plug-in is loaded, but the table is all zero until the
    // first object is constructed.
    return &gHandleProcs;
}

PSErr CStHandleSuite::GetLastError()
{
    return gOwnHandleError;
}

CMemCTRLHandleSuite::CMemCTRLHandleSuite(CMemoryController* controller)
{
    // The base constructor has already put this object in the handle slot. A null controller is
    // accepted: the methods then answer null, 0 or -50.
    gHandleController = controller;
}

CMemCTRLHandleSuite::~CMemCTRLHandleSuite() = default;

PSHandle CMemCTRLHandleSuite::NewHandle(int32_t size)
{
    return gHandleController != nullptr ? AsHandle(gHandleController->NewHandle(size)) : nullptr;
}

void CMemCTRLHandleSuite::DisposeHandle(PSHandle handle)
{
    if (gHandleController != nullptr) {
        gHandleController->DisposeHandle(AsMemory(handle));
    }
}

int32_t CMemCTRLHandleSuite::GetHandleSize(PSHandle handle)
{
    return gHandleController != nullptr ? gHandleController->GetHandleSize(AsMemory(handle)) : 0;
}

PSErr CMemCTRLHandleSuite::SetHandleSize(PSHandle handle, int32_t size)
{
    if (gHandleController == nullptr) {
        return kNoObject;
    }
    // The controller's failure code is read only after a refusal; a successful resize answers 0
    // whatever code an earlier call left.
    return gHandleController->SetHandleSize(AsMemory(handle), size) ? 0 : gHandleController->GetFailureCode();
}

void* CMemCTRLHandleSuite::LockHandle(PSHandle handle, uint8_t moveHigh)
{
    return gHandleController != nullptr ? gHandleController->LockHandle(AsMemory(handle), moveHigh) : nullptr;
}

void CMemCTRLHandleSuite::UnlockHandle(PSHandle handle)
{
    if (gHandleController != nullptr) {
        gHandleController->UnlockHandle(AsMemory(handle));
    }
}

void CMemCTRLHandleSuite::RecoverSpace(int32_t) {}

void CMemCTRLHandleSuite::DisposeRegularHandle(PSHandle handle)
{
    // Both ways of disposing end in the same controller call, with the same check for a missing
    // controller.
    DisposeHandle(handle);
}

// ---- buffers ------------------------------------------------------------------------

CStBufferSuite::CStBufferSuite()
{
    gBufferProcs = {kBufferProcsVersion, kBufferProcsCount, BufferAllocateEntry, BufferLockEntry,
                    BufferUnlockEntry,   BufferFreeEntry,   BufferSpaceEntry};
    gBufferSuite = this;
}

CStBufferSuite::~CStBufferSuite()
{
    Release(gBufferSuite, this);
}

PSErr CStBufferSuite::AllocateBuffer(int32_t size, PSBufferID* buffer)
{
    // A buffer is an own handle under another type, so LockBuffer and FreeBuffer can cast the id
    // back and use the handle functions.
    PSHandle handle = OwnNew(size);
    if (buffer != nullptr) {
        *buffer = reinterpret_cast<PSBufferID>(handle);
    } else {
        // With nowhere to return the id, the new block is freed at once. OwnDispose is not used
        // because it would overwrite the allocation's result: a failed allocation would report
        // -109 for the null handle in place of -108.
        HostHandle::Dispose(handle);
    }
    return gOwnHandleError;
}

void* CStBufferSuite::LockBuffer(PSBufferID buffer, uint8_t)
{
    return OwnLock(reinterpret_cast<PSHandle>(buffer));
}

void CStBufferSuite::UnlockBuffer(PSBufferID buffer)
{
    OwnUnlock(reinterpret_cast<PSHandle>(buffer));
}

void CStBufferSuite::FreeBuffer(PSBufferID buffer)
{
    OwnDispose(reinterpret_cast<PSHandle>(buffer));
}

int32_t CStBufferSuite::BufferSpace()
{
    // A fixed answer that AllocateBuffer does not consult, so 0 here does not mean that an
    // allocation will fail.
    return 0;
}

const BufferProcs* CStBufferSuite::GetProcs()
{
    return &gBufferProcs;
}

CMemCTRLBufferSuite::CMemCTRLBufferSuite(CMemoryController* controller)
{
    gBufferController = controller;
}

CMemCTRLBufferSuite::~CMemCTRLBufferSuite() = default;

PSErr CMemCTRLBufferSuite::AllocateBuffer(int32_t size, PSBufferID* buffer)
{
    // Checked before allocating, so a missing output pointer cannot leave a handle that nobody is
    // able to free.
    if (gBufferController == nullptr || buffer == nullptr) {
        return kNoObject;
    }
    MemoryHandle handle = gBufferController->NewHandle(size);
    *buffer = reinterpret_cast<PSBufferID>(handle);
    // The id has been stored by now whatever the outcome, so after a failure the caller's buffer
    // is null and does not keep its old value.
    return handle != nullptr ? 0 : gBufferController->GetFailureCode();
}

void* CMemCTRLBufferSuite::LockBuffer(PSBufferID buffer, uint8_t moveHigh)
{
    return gBufferController != nullptr ? gBufferController->LockHandle(AsMemory(buffer), moveHigh) : nullptr;
}

void CMemCTRLBufferSuite::UnlockBuffer(PSBufferID buffer)
{
    if (gBufferController != nullptr) {
        gBufferController->UnlockHandle(AsMemory(buffer));
    }
}

void CMemCTRLBufferSuite::FreeBuffer(PSBufferID buffer)
{
    if (gBufferController != nullptr) {
        gBufferController->DisposeHandle(AsMemory(buffer));
    }
}

int32_t CMemCTRLBufferSuite::BufferSpace()
{
    return gBufferController != nullptr ? gBufferController->GetStateCode() : 0;
}

// ---- resources ----------------------------------------------------------------------

CStResourcesSuite::CStResourcesSuite()
{
    gResourceProcs = {kResourceProcsVersion, kResourceProcsCount, ResourceCountEntry,
                      ResourceGetEntry,      ResourceDeleteEntry, ResourceAddEntry};
    gResourcesSuite = this;
}

CStResourcesSuite::~CStResourcesSuite()
{
    Release(gResourcesSuite, this);
}

int16_t CStResourcesSuite::CountResources(ResType)
{
    return 0;
}

PSHandle CStResourcesSuite::GetResource(ResType, int16_t)
{
    return nullptr;
}

void CStResourcesSuite::DeleteResource(ResType, int16_t) {}

PSErr CStResourcesSuite::AddResource(ResType, PSHandle)
{
    // Answers success but keeps nothing: the data handle stays the caller's and the count stays 0.
    return 0;
}

const ResourceProcs* CStResourcesSuite::GetProcs()
{
    return &gResourceProcs;
}

CRsrcCTRLResourcesSuite::CRsrcCTRLResourcesSuite() = default;

CRsrcCTRLResourcesSuite::~CRsrcCTRLResourcesSuite() = default;

int16_t CRsrcCTRLResourcesSuite::CountResources(ResType type)
{
    return m_controller != nullptr ? m_controller->CountResources(type) : 0;
}

PSHandle CRsrcCTRLResourcesSuite::GetResource(ResType type, int16_t index)
{
    // The controller stays locked until the copy is done, because the bytes behind data are its
    // own and must stay in place for the memcpy.
    if (m_controller == nullptr || m_controller->Lock() == nullptr) {
        return nullptr;
    }
    PSHandle handle = nullptr;
    int32_t size = 0;
    void* data = nullptr;
    if (m_controller->GetResource(type, index, nullptr, &size, &data) == 0) {
        // The caller gets a separate copy, which can be resized or disposed without touching the
        // controller's block. If the allocation fails the answer is null and the last error is
        // -108.
        handle = OwnNew(size);
        if (handle != nullptr && size > 0) {
            std::memcpy(handle->Lock(), data, static_cast<size_t>(size));
            handle->Unlock();
        }
    }
    // Reached also when the lookup or the allocation failed, so each successful Lock is matched.
    m_controller->Unlock();
    return handle;
}

void CRsrcCTRLResourcesSuite::DeleteResource(ResType type, int16_t index)
{
    if (m_controller != nullptr) {
        m_controller->RemoveResource(type, index);
    }
}

PSErr CRsrcCTRLResourcesSuite::AddResource(ResType type, PSHandle data)
{
    if (m_controller == nullptr) {
        return -1;
    }
    const int32_t size = OwnSize(data);
    const void* bytes = OwnLock(data);
    // Appends after the existing resources: with 3 of this type the new one gets index 4. The
    // length is forced to 0 when locking gave no bytes, so the controller does not receive a
    // length with a null pointer; a null data handle thus asks for an empty resource.
    const PSErr status =
        m_controller->AddResource(type, static_cast<int16_t>(m_controller->CountResources(type) + 1), nullptr,
                                  bytes != nullptr ? size : 0, bytes);
    // Done before returning the status, so data is unlocked after a failure too. It is not
    // disposed and remains the caller's.
    OwnUnlock(data);
    return status;
}

void CRsrcCTRLResourcesSuite::SetController(CPSRsrcController* controller)
{
    // Null detaches the block, after which counts are 0, lookups null and additions -1. The former
    // controller is not released.
    m_controller = controller;
}

// ---- display pixels and events ------------------------------------------------------

CStDisplayPixelsSuite::CStDisplayPixelsSuite()
{
    gDisplayPixelsSuite = this;
}

CStDisplayPixelsSuite::~CStDisplayPixelsSuite()
{
    Release(gDisplayPixelsSuite, this);
}

PSErr CStDisplayPixelsSuite::DisplayPixels(const PSPixelMap*, const VRect*, int32_t, int32_t, void*)
{
    // The base class draws nothing and reports success; a derived class supplies the drawing.
    return 0;
}

// Static, so its address can serve as a plain callback with no object argument; the slot supplies
// the object.
PSErr CStDisplayPixelsSuite::DisplayPixelsProc(const PSPixelMap* source, const VRect* sourceRect,
                                               int32_t destinationRow, int32_t destinationColumn,
                                               void* platformContext)
{
    if (gDisplayPixelsSuite == nullptr) {
        return kNoObject;
    }
    return gDisplayPixelsSuite->DisplayPixels(source, sourceRect, destinationRow, destinationColumn,
                                              platformContext);
}

CStProcessEventSuite::CStProcessEventSuite()
{
    gProcessEventSuite = this;
}

CStProcessEventSuite::~CStProcessEventSuite()
{
    Release(gProcessEventSuite, this);
}

void CStProcessEventSuite::ProcessEvent(void*) {}

void CStProcessEventSuite::ProcessEventProc(void* event)
{
    // An event that arrives while no object is live is dropped, as there is no status to return.
    if (gProcessEventSuite != nullptr) {
        gProcessEventSuite->ProcessEvent(event);
    }
}
