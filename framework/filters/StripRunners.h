#pragma once
// The strip runners: an image operation (a filter, a composition or a plain
// kernel function) runs on horizontal bands of whole rows of a tile at once,
// one asynchronous task per band, and the runner waits for every band.
//
// Worker count: half the hardware threads (whole-number division), but never more
// than the cores the process may run on at the time; a strip runner cuts at most 8
// bands. An operation runs once on the calling
// thread when it does not allow bands, when the count is 1 or less, or when any
// given area has a top or left other than 0. The result is the first non-zero
// band result in band order, reported after every band has finished; an
// exception anywhere is -1.
// Images and areas may be null where the operation accepts null; they are
// handed on unchanged (a null area is null in every band). A runner called inside
// one of RunTasksAtOnce's tasks makes one call on its thread.

#include "libs/geometric/TImageRect.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <functional>

class CImageComposition;
class CImageFilter;

// A plain band function: its 16 low bits are the band's result.
using StripKernel = int32_t (*)(const TImageRect* source, const TImageRect* destination,
                                const VRect* sourceArea, const VRect* destinationArea, void* userData);

// The most bands a strip runner cuts one operation into.
inline constexpr int32_t kMaxStripWorkers = 8;

int16_t RunFilterInStrips(CImageFilter& filter, const TImageRect* source, const TImageRect* destination,
                          const VRect* sourceArea, const VRect* destinationArea);
int16_t RunCompositionInStrips(CImageComposition& composition, const TImageRect* sourceA,
                               const TImageRect* sourceB, const TImageRect* destination, const VRect* areaA,
                               const VRect* areaB, const VRect* destinationArea);
int16_t RunKernelInStrips(StripKernel kernel, const TImageRect* source, const TImageRect* destination,
                          const VRect* sourceArea, const VRect* destinationArea, void* userData,
                          bool parallel);

// Runs task(i) for every i in [0, count) at once, one piece of work each (a whole
// tile, say): the first on the calling thread, the others handed to the band threads
// in one step, and those no thread has started by the time the first is done on the
// calling thread too. Answers, once every task has finished, the first non-zero result
// in index order; a task that throws counts at its index as a throwing band does in a
// strip runner (-1, or an NException's own code). The strip runners cut
// no bands inside a task: the tasks already keep the workers busy.
int16_t RunTasksAtOnce(int32_t count, const std::function<int16_t(int32_t)>& task);

// Runs task(i) for every i in [0, count) on up to StripWorkerCount() threads at once
// (whole pieces of work, so not capped at a strip runner's bands), the calling thread
// among them, each taking the next index when it has finished one: the whole set is
// handed over once, however many it holds, and runs as RunTasksAtOnce's tasks do
// (cutting no bands). With one worker or one task the tasks run in order on the calling
// thread, as plain calls whose runners may cut bands. Answers, once every task has run,
// the first non-zero result in index order; a task that throws counts as one of
// RunTasksAtOnce's does.
int16_t RunEachOnWorkers(int32_t count, const std::function<int16_t(int32_t)>& task);

// Cuts rect into count bands of whole rows stacked from top to bottom: each
// (bottom - top) / count rows tall, the last one also taking the remainder;
// left and right stay. count 0 writes nothing.
void SplitRectIntoStrips(const VRect& rect, VRect* strips, uint32_t count);

// The worker count before the cap: the override when one is set, else half the
// hardware threads or the cores the calling thread may run on, whichever is fewer.
int32_t StripWorkerCount();
// Tests only: a fixed worker count (0 returns to the machine's).
void SetStripWorkerCountForTesting(int32_t count);
