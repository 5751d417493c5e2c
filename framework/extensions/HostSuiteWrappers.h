#pragma once
// The host's handle, buffer and resource procedures, and its display-pixels and
// process-event procedures, presented over memory the plug-in manages itself. Each base
// class fills a static procedure table in the host's layout whose entries forward to
// the last constructed object of that class (a derived object counts as its base);
// derived classes replace the operations. A plug-in that carries the framework
// extensions creates, after its data controller: CMemCTRLHandleSuite,
// CMemCTRLBufferSuite, CStDisplayPixelsSuite, CStProcessEventSuite and
// CRsrcCTRLResourcesSuite, and deletes them in the same order at unload, before the
// data controller.
//
// The base classes work on the plug-in's own handles: malloc-backed host handles (a
// handle block holding the address of the data block) with a last error of their own
// (0, -108 memory, -109 null handle, -111 null handle on resize). Deleting an object
// takes it out of its class's slot: a table entry or forwarder with no live object
// answers -50, 0 or null and does nothing.

#include "framework/extensions/CPSRsrcController.h"
#include "libs/utilities/CMemoryController.h"
#include "platform/psapi/PSProcs.h"
#include "platform/psapi/PSRecords.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class CStHandleSuite
{
public:
    CStHandleSuite();
    CStHandleSuite(const CStHandleSuite&) = delete;
    CStHandleSuite& operator=(const CStHandleSuite&) = delete;
    virtual ~CStHandleSuite();

    virtual PSHandle NewHandle(int32_t size);
    virtual void DisposeHandle(PSHandle handle);
    virtual int32_t GetHandleSize(PSHandle handle);
    virtual PSErr SetHandleSize(PSHandle handle, int32_t size);
    virtual void* LockHandle(PSHandle handle, uint8_t moveHigh);
    virtual void UnlockHandle(PSHandle handle);
    virtual void RecoverSpace(int32_t size);
    virtual void DisposeRegularHandle(PSHandle handle);

    // Version 1, 8 entries.
    static const HandleProcs* GetProcs();
    // The last error of the plug-in's own handles.
    static PSErr GetLastError();
};

// Handles of the data controller given to the last constructed object of this class.
class CMemCTRLHandleSuite : public CStHandleSuite
{
public:
    explicit CMemCTRLHandleSuite(CMemoryController* controller);
    ~CMemCTRLHandleSuite() override;

    PSHandle NewHandle(int32_t size) override;
    void DisposeHandle(PSHandle handle) override;
    int32_t GetHandleSize(PSHandle handle) override;
    // The controller's last error when it refuses (-111 from CNewDataController, which
    // does not resize).
    PSErr SetHandleSize(PSHandle handle, int32_t size) override;
    void* LockHandle(PSHandle handle, uint8_t moveHigh) override;
    void UnlockHandle(PSHandle handle) override;
    void RecoverSpace(int32_t size) override;
    void DisposeRegularHandle(PSHandle handle) override;
};

class CStBufferSuite
{
public:
    CStBufferSuite();
    CStBufferSuite(const CStBufferSuite&) = delete;
    CStBufferSuite& operator=(const CStBufferSuite&) = delete;
    virtual ~CStBufferSuite();

    virtual PSErr AllocateBuffer(int32_t size, PSBufferID* buffer);
    virtual void* LockBuffer(PSBufferID buffer, uint8_t moveHigh);
    virtual void UnlockBuffer(PSBufferID buffer);
    virtual void FreeBuffer(PSBufferID buffer);
    virtual int32_t BufferSpace();

    // Version 2, 5 entries.
    static const BufferProcs* GetProcs();
};

class CMemCTRLBufferSuite : public CStBufferSuite
{
public:
    explicit CMemCTRLBufferSuite(CMemoryController* controller);
    ~CMemCTRLBufferSuite() override;

    PSErr AllocateBuffer(int32_t size, PSBufferID* buffer) override;
    void* LockBuffer(PSBufferID buffer, uint8_t moveHigh) override;
    void UnlockBuffer(PSBufferID buffer) override;
    void FreeBuffer(PSBufferID buffer) override;
    int32_t BufferSpace() override;
};

// A type is a four-character code; an index counts from 1.
class CStResourcesSuite
{
public:
    CStResourcesSuite();
    CStResourcesSuite(const CStResourcesSuite&) = delete;
    CStResourcesSuite& operator=(const CStResourcesSuite&) = delete;
    virtual ~CStResourcesSuite();

    virtual int16_t CountResources(ResType type);
    virtual PSHandle GetResource(ResType type, int16_t index);
    virtual void DeleteResource(ResType type, int16_t index);
    virtual PSErr AddResource(ResType type, PSHandle data);

    // Version 3, 4 entries.
    static const ResourceProcs* GetProcs();
};

// The resources of an attached image-resource block (not owned; none at construction).
// Handles in and out are the plug-in's own handles.
class CRsrcCTRLResourcesSuite : public CStResourcesSuite
{
public:
    CRsrcCTRLResourcesSuite();
    ~CRsrcCTRLResourcesSuite() override;

    int16_t CountResources(ResType type) override;
    PSHandle GetResource(ResType type, int16_t index) override;
    void DeleteResource(ResType type, int16_t index) override;
    // -1 without a controller; otherwise the controller's status.
    PSErr AddResource(ResType type, PSHandle data) override;

    void SetController(CPSRsrcController* controller);

private:
    CPSRsrcController* m_controller = nullptr;
};

class CStDisplayPixelsSuite
{
public:
    CStDisplayPixelsSuite();
    CStDisplayPixelsSuite(const CStDisplayPixelsSuite&) = delete;
    CStDisplayPixelsSuite& operator=(const CStDisplayPixelsSuite&) = delete;
    virtual ~CStDisplayPixelsSuite();

    virtual PSErr DisplayPixels(const PSPixelMap* source, const VRect* sourceRect, int32_t destinationRow,
                                int32_t destinationColumn, void* platformContext);

    static PSErr DisplayPixelsProc(const PSPixelMap* source, const VRect* sourceRect, int32_t destinationRow,
                                   int32_t destinationColumn, void* platformContext);
};

class CStProcessEventSuite
{
public:
    CStProcessEventSuite();
    CStProcessEventSuite(const CStProcessEventSuite&) = delete;
    CStProcessEventSuite& operator=(const CStProcessEventSuite&) = delete;
    virtual ~CStProcessEventSuite();

    virtual void ProcessEvent(void* event);

    static void ProcessEventProc(void* event);
};
