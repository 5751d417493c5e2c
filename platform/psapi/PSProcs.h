// The three procedure tables in the host's layout: a header of two 16-bit
// fields (version, entry count) and the entry pointers in the host's order.
// Handle procedures version 1 with 8 entries, buffer procedures version 2 with
// 5 entries, resource procedures version 3 with 4 entries.
#pragma once

#include "platform/psapi/PSTypes.h"

using NewPIHandleProc = PSHandle (*)(int32_t size);
using DisposePIHandleProc = void (*)(PSHandle handle);
using GetPIHandleSizeProc = int32_t (*)(PSHandle handle);
using SetPIHandleSizeProc = PSErr (*)(PSHandle handle, int32_t newSize);
using LockPIHandleProc = void* (*)(PSHandle handle, uint8_t moveHigh);
using UnlockPIHandleProc = void (*)(PSHandle handle);
using RecoverSpaceProc = void (*)(int32_t size);
using DisposeRegularPIHandleProc = void (*)(PSHandle handle);

// The order of the entries is the binary contract, and the compiler guards it only in part.
// disposeProc, unlockProc and disposeRegularHandleProc have the same signature, so swapping them
// would still compile and pass the assertions below, yet calls would reach the wrong function.
struct HandleProcs
{
    int16_t handleProcsVersion; // 1
    int16_t numHandleProcs;     // 8
    NewPIHandleProc newProc;
    DisposePIHandleProc disposeProc;
    GetPIHandleSizeProc getSizeProc;
    SetPIHandleSizeProc setSizeProc;
    LockPIHandleProc lockProc;
    UnlockPIHandleProc unlockProc;
    RecoverSpaceProc recoverSpaceProc;
    DisposeRegularPIHandleProc disposeRegularHandleProc;
};
constexpr int16_t kHandleProcsVersion = 1;
// Must change together with the struct and the literal 8 in the size assertion; nothing derives
// one from another.
constexpr int16_t kHandleProcsCount = 8;
static_assert(offsetof(HandleProcs, numHandleProcs) == 2);
// The two 16-bit fields fill 4 bytes and the compiler pads 4 more to align the first pointer to 8.
// With 4-byte pointers the offset would be 4, so such a build stops here.
static_assert(offsetof(HandleProcs, newProc) == 8);
// With 8-byte pointers this is 8 + 8 * 8 = 72 bytes; an added or dropped entry breaks it, a
// reordering does not.
static_assert(sizeof(HandleProcs) == 8 + 8 * sizeof(void*));

using AllocateBufferProc = PSErr (*)(int32_t size, PSBufferID* bufferID);
using LockBufferProc = void* (*)(PSBufferID bufferID, uint8_t moveHigh);
using UnlockBufferProc = void (*)(PSBufferID bufferID);
using FreeBufferProc = void (*)(PSBufferID bufferID);
using BufferSpaceProc = int32_t (*)();

// unlockProc and freeProc share a signature, so exchanging them would go unnoticed by the
// compiler.
struct BufferProcs
{
    int16_t bufferProcsVersion; // 2
    int16_t numBufferProcs;     // 5
    AllocateBufferProc allocateProc;
    LockBufferProc lockProc;
    UnlockBufferProc unlockProc;
    FreeBufferProc freeProc;
    BufferSpaceProc spaceProc;
};
constexpr int16_t kBufferProcsVersion = 2;
constexpr int16_t kBufferProcsCount = 5;
static_assert(offsetof(BufferProcs, allocateProc) == 8);
// 8 + 5 * 8 = 48 bytes with 8-byte pointers.
static_assert(sizeof(BufferProcs) == 8 + 5 * sizeof(void*));

// A type is a four-character code; an index counts from 1.
using CountPIResourcesProc = int16_t (*)(ResType type);
using GetPIResourceProc = PSHandle (*)(ResType type, int16_t index);
using DeletePIResourceProc = void (*)(ResType type, int16_t index);
using AddPIResourceProc = PSErr (*)(ResType type, PSHandle data);

struct ResourceProcs
{
    int16_t resourceProcsVersion; // 3
    int16_t numResourceProcs;     // 4
    CountPIResourcesProc countProc;
    GetPIResourceProc getProc;
    DeletePIResourceProc deleteProc;
    AddPIResourceProc addProc;
};
constexpr int16_t kResourceProcsVersion = 3;
constexpr int16_t kResourceProcsCount = 4;
// The same 4 bytes of padding as in the other two tables put the first entry at 8, which leaves
// addProc, the last, at 32.
static_assert(offsetof(ResourceProcs, countProc) == 8);
static_assert(sizeof(ResourceProcs) == 8 + 4 * sizeof(void*));
