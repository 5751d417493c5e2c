#pragma once
// The record an import (acquire) module receives: the module describes the new
// document it makes (mode, size, depth, planes, resolutions, name), then hands the
// host its pixels block by block through advanceState. The host calls prepare, start,
// continue and finish in that order, and finalize after the last run when it said so;
// a module that sets acquireAgain in finish is run once more from prepare.

#include "platform/psapi/PSProcs.h"
#include "platform/psapi/PSRecords.h"
#include "platform/psapi/PSTypes.h"

#include <cstddef>
#include <cstdint>

// Hands the block described by data, theRect, loPlane, hiPlane, colBytes, rowBytes
// and planeBytes to the host; non-zero stops the import with that code.
using AdvanceStateProc = PSErr (*)();

struct AcquireRecord
{
    int32_t version;
    int32_t maxData; // memory the module asks for (prepare)
    // The new document (start).
    int16_t imageMode;   // host image mode
    int16_t depth;       // bits per sample
    PSPoint16 imageSize; // rows (v) and columns (h)
    int16_t planes;
    int16_t reserved;
    int32_t imageHRes; // pixels per inch, 16.16 fixed point
    int32_t imageVRes;
    // One block of pixels (continue): rows top..bottom, columns left..right of planes
    // loPlane..hiPlane; byte (r, c, p) sits at data + r*rowBytes + c*colBytes + p*planeBytes
    // counted from the block's corner.
    void* data;
    VRect theRect;
    int16_t loPlane;
    int16_t hiPlane;
    int32_t colBytes;
    int32_t rowBytes;
    int32_t planeBytes;
    // Set by the module in finish: run the import again for the next item.
    uint8_t acquireAgain;
    // Set by the host: it calls finalize after the last run.
    uint8_t canFinalize;
    int16_t reserved2;
    int32_t reserved3;
    // The new document's name, UTF-16 and NUL-terminated (prepare); the host copies it
    // before it calls start, and a null name leaves the host's own.
    const char16_t* documentName;
    TestAbortProc abortProc;
    ProgressProc progressProc;
    AdvanceStateProc advanceState;
    const HandleProcs* handleProcs;
    const BufferProcs* bufferProcs;
    PIDescriptorParameters* descriptorParameters;
    SPBasicSuite* sSPBasic;
    void* plugInRef; // SPPlugin* of the called module
};
constexpr int32_t kAcquireRecordVersion = 1;

static_assert(offsetof(AcquireRecord, maxData) == 4);
static_assert(offsetof(AcquireRecord, imageMode) == 8);
static_assert(offsetof(AcquireRecord, depth) == 10);
static_assert(offsetof(AcquireRecord, imageSize) == 12);
static_assert(offsetof(AcquireRecord, planes) == 16);
static_assert(offsetof(AcquireRecord, imageHRes) == 20);
static_assert(offsetof(AcquireRecord, imageVRes) == 24);
static_assert(offsetof(AcquireRecord, data) == 32);
static_assert(offsetof(AcquireRecord, theRect) == 40);
static_assert(offsetof(AcquireRecord, loPlane) == 56);
static_assert(offsetof(AcquireRecord, hiPlane) == 58);
static_assert(offsetof(AcquireRecord, colBytes) == 60);
static_assert(offsetof(AcquireRecord, rowBytes) == 64);
static_assert(offsetof(AcquireRecord, planeBytes) == 68);
static_assert(offsetof(AcquireRecord, acquireAgain) == 72);
static_assert(offsetof(AcquireRecord, canFinalize) == 73);
static_assert(offsetof(AcquireRecord, documentName) == 80);
static_assert(offsetof(AcquireRecord, abortProc) == 88);
static_assert(offsetof(AcquireRecord, progressProc) == 96);
static_assert(offsetof(AcquireRecord, advanceState) == 104);
static_assert(offsetof(AcquireRecord, handleProcs) == 112);
static_assert(offsetof(AcquireRecord, bufferProcs) == 120);
static_assert(offsetof(AcquireRecord, descriptorParameters) == 128);
static_assert(offsetof(AcquireRecord, sSPBasic) == 136);
static_assert(offsetof(AcquireRecord, plugInRef) == 144);
static_assert(sizeof(AcquireRecord) == 152);

// Acquire selectors.
constexpr int16_t kAcquireSelectorAbout = 0;
constexpr int16_t kAcquireSelectorStart = 1;
constexpr int16_t kAcquireSelectorContinue = 2;
constexpr int16_t kAcquireSelectorFinish = 3;
constexpr int16_t kAcquireSelectorPrepare = 4;
constexpr int16_t kAcquireSelectorFinalize = 5;
