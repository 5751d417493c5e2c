#pragma once
// One loop over indices on several threads, for work whose pieces do not depend on each
// other. Indices are handed out in order; once a piece throws, no later index is started,
// and when every thread is done the exception of the lowest index that failed is thrown:
// the one the same loop run in order would have met first.

#include <cstddef>
#include <functional>

namespace tvrk::base {

// The cores the calling thread may run on: the machine's hardware threads, or fewer when
// the process was bound to some of them (taskset, a container's CPU set). Read each call,
// so a binding made while the process runs counts from then on.
unsigned UsableCoreCount();

// The threads a loop takes when the caller names none: UsableCoreCount(), since more
// threads than cores only take turns.
unsigned DefaultWorkerCount();

// Runs body(i) for every i in [0, count) on at most `workers` threads, the caller's own
// among them (0: DefaultWorkerCount(); never more threads than indices). With one worker
// the indices run in order on the caller's thread.
void ParallelFor(size_t count, unsigned workers, const std::function<void(size_t)>& body);

} // namespace tvrk::base
