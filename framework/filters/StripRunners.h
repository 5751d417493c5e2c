#pragma once
// The strip runners: an image operation (a filter, a composition or a plain
// kernel function) runs on horizontal bands of whole rows of a tile at once,
// one asynchronous task per band, and the runner waits for every band.
//
// Worker count: half the hardware threads (whole-number division), taken once,
// used at most 8. An operation runs once on the calling thread when it does not
// allow bands, when the count is 1 or less, or when any given area has a top or
// left other than 0. The result is the first non-zero band result in band
// order, reported after every band has finished; an exception anywhere is -1.
// Images and areas may be null where the operation accepts null; they are
// handed on unchanged (a null area is null in every band).

#include "libs/geometric/TImageRect.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class CImageComposition;
class CImageFilter;

// A plain band function: its 16 low bits are the band's result.
using StripKernel = int32_t (*)(const TImageRect* source, const TImageRect* destination,
                                const VRect* sourceArea, const VRect* destinationArea, void* userData);

inline constexpr int32_t kMaxStripWorkers = 8;

int16_t RunFilterInStrips(CImageFilter& filter, const TImageRect* source, const TImageRect* destination,
                          const VRect* sourceArea, const VRect* destinationArea);
int16_t RunCompositionInStrips(CImageComposition& composition, const TImageRect* sourceA,
                               const TImageRect* sourceB, const TImageRect* destination, const VRect* areaA,
                               const VRect* areaB, const VRect* destinationArea);
int16_t RunKernelInStrips(StripKernel kernel, const TImageRect* source, const TImageRect* destination,
                          const VRect* sourceArea, const VRect* destinationArea, void* userData,
                          bool parallel);

// Cuts rect into count bands of whole rows stacked from top to bottom: each
// (bottom - top) / count rows tall, the last one also taking the remainder;
// left and right stay. count 0 writes nothing.
void SplitRectIntoStrips(const VRect& rect, VRect* strips, uint32_t count);

// The worker count before the cap: the override when one is set, else half the
// hardware threads.
int32_t StripWorkerCount();
// Tests only: a fixed worker count (0 returns to the machine's).
void SetStripWorkerCountForTesting(int32_t count);
