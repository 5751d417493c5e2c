/*
 * These helpers move bytes through a file descriptor, keep a module's globals in a handle that
 * lives across host calls, and manage the image buffers and row transfers. The fork functions
 * return a code, while the ReadFileBytes family stores it in *g->result and skips its work once
 * that is nonzero. A call starts with AllocGlobals and ends with UnlockGlobals. AllocFormatBuffers
 * must succeed before SetRowTransfer, which hands the row buffer to the host, and TransferRow then
 * moves one row at a time. FreeFormatBuffers undoes the allocation, even a partial one.
 */
#include "framework/formatshell/FormatServices.h"

#include "framework/extensions/records/PSImageResources.h"
#include "framework/formatshell/FormatWXMain.h"
#include "platform/psapi/PSCodes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Retries reads and writes cut short by a signal or the kernel's own limits.
template <class Step> int64_t Loop(int64_t count, Step step)
{
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = step(done, count - done);
        // A signal that arrives before any byte moved is no failure, so the same step is tried
        // again with done unchanged.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file on a read. The count so far is returned, and the caller
        // takes any shortfall as an error.
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

int16_t ReadDataFork(int32_t file, int32_t count, void* buffer)
{
    // A null buffer is accepted for a count of 0: the loop then never runs and the result is 0.
    if (count < 0 || (count > 0 && buffer == nullptr))
        return kFormatReadError;
    auto* p = static_cast<uint8_t*>(buffer);
    const int64_t got =
        Loop(count, [&](int64_t at, int64_t left) { return ::read(file, p + at, size_t(left)); });
    return got == count ? int16_t(0) : kFormatReadError;
}

int16_t WriteDataFork(int32_t file, int32_t count, const void* buffer)
{
    if (count < 0 || (count > 0 && buffer == nullptr))
        return kFormatWriteError;
    const auto* p = static_cast<const uint8_t*>(buffer);
    const int64_t put =
        Loop(count, [&](int64_t at, int64_t left) { return ::write(file, p + at, size_t(left)); });
    return put == count ? int16_t(0) : kFormatWriteError;
}

int16_t SeekDataFork(int32_t file, int32_t offset)
{
    // A negative offset is refused before lseek is called, so the file position stays where it
    // was.
    return offset >= 0 && ::lseek(file, off_t(offset), SEEK_SET) == off_t(offset) ? int16_t(0)
                                                                                  : kFormatWriteError;
}

int16_t GetDataForkPosition(int32_t file, int32_t* position)
{
    const off_t at = ::lseek(file, 0, SEEK_CUR);
    // Positions are handed out in 32 bits, so one beyond 2147483647 is reported as an error
    // instead of being cut.
    if (position == nullptr || at < 0 || at > INT32_MAX)
        return kFormatPositionError;
    *position = int32_t(at);
    return 0;
}

int16_t SetDataForkEnd(int32_t file, int32_t position)
{
    // ftruncate does not move the file position, so the seek comes first and leaves it at the new
    // end. If the seek fails, the file keeps its length.
    if (const int16_t err = SeekDataFork(file, position))
        return err;
    return ::ftruncate(file, off_t(position)) == 0 ? int16_t(0) : kFormatPositionError;
}

int16_t GetDataForkSize(int32_t file, int64_t* size)
{
    const off_t at = ::lseek(file, 0, SEEK_CUR);
    // The length is found by moving to the end, so the old position is taken first and restored
    // before success is reported. If it cannot be had, no move is made.
    const off_t end = at < 0 ? -1 : ::lseek(file, 0, SEEK_END);
    if (size == nullptr || end < 0 || ::lseek(file, at, SEEK_SET) != at)
        return kFormatPositionError;
    *size = int64_t(end);
    return 0;
}

FormatShellGlobals* AllocGlobals(int16_t* result, FormatRecord* block, const HandleProcs* procs, int32_t size,
                                 intptr_t* data, void (*init)(FormatShellGlobals*))
{
    if (procs == nullptr || procs->newProc == nullptr || procs->lockProc == nullptr || data == nullptr ||
        size < int32_t(sizeof(FormatShellGlobals)))
        return nullptr;
    // A filled slot means an earlier call made the globals. Only the two pointers that belong to
    // the current call are renewed; init is not run again, so the other fields keep their values
    // between calls.
    if (*data != 0) {
        auto* g = static_cast<FormatShellGlobals*>(procs->lockProc(reinterpret_cast<PSHandle>(*data), 0));
        if (g != nullptr) {
            g->result = result;
            g->record = block;
        }
        return g;
    }
    PSHandle handle = procs->newProc(size);
    if (handle == nullptr)
        return nullptr;
    auto* g = static_cast<FormatShellGlobals*>(procs->lockProc(handle, 0));
    if (g == nullptr) {
        if (procs->disposeProc)
            procs->disposeProc(handle);
        return nullptr;
    }
    g->result = result;
    g->record = block;
    *result = 0;
    // The two pointers and the zero result are in place before init runs, so init may use them.
    // The slot is filled last; after a failure above it is still 0 and the next call starts
    // afresh.
    if (init)
        init(g);
    *data = reinterpret_cast<intptr_t>(handle);
    return g;
}

void UnlockGlobals(const HandleProcs* procs, intptr_t* data)
{
    if (procs != nullptr && procs->unlockProc != nullptr && data != nullptr && *data != 0)
        procs->unlockProc(reinterpret_cast<PSHandle>(*data));
}

bool CheckHostProcs(FormatShellGlobals* g)
{
    const FormatRecord* r = g->record;
    const char* missing = nullptr;
    // The tests run in order and only the first gap is named. The buffer procedures checked here
    // are the ones TakeBuffer later calls without a test.
    if (r->bufferProcs == nullptr || r->bufferProcs->allocateProc == nullptr ||
        r->bufferProcs->lockProc == nullptr || r->bufferProcs->freeProc == nullptr)
        missing = "the buffer procedures";
    else if (r->advanceState == nullptr)
        missing = "advanceState";
    if (missing == nullptr)
        return true;
    ShowFormatAlert(std::string("The host lacks a function this plug-in needs: ") + missing + ".");
    // A result that an earlier step recorded is kept.
    if (*g->result == 0)
        *g->result = int16_t(psapi::kPSUserCanceledErr);
    return false;
}

void InitFormatShellGlobals(FormatShellGlobals* g)
{
    g->initialised = 1;
    g->rowBuffer = g->flipBuffer = g->previewBuffer = nullptr;
    g->row = g->flip = g->preview = nullptr;
    g->rowSize = 0;
}

void AskNoFormatMemory(FormatShellGlobals* g)
{
    g->record->maxData = 0;
}

void CheckFormatOptions(FormatShellGlobals* g)
{
    CheckHostProcs(g);
    g->record->data = nullptr;
}

void ReadFileBytes(FormatShellGlobals* g, int32_t count, void* buffer)
{
    if (*g->result != 0)
        return;
    *g->result = ReadDataFork(g->record->dataFork, count, buffer);
}

void WriteFileBytes(FormatShellGlobals* g, int32_t count, const void* buffer)
{
    if (*g->result != 0)
        return;
    *g->result = WriteDataFork(g->record->dataFork, count, buffer);
}

void SeekFile(FormatShellGlobals* g, int32_t offset)
{
    if (*g->result != 0)
        return;
    *g->result = SeekDataFork(g->record->dataFork, offset);
}

namespace {

// Allocates one buffer and locks it for use. After a failed allocation the id is null; after a
// failed lock it stays set, so that FreeFormatBuffers can still give the buffer back.
bool TakeBuffer(FormatShellGlobals* g, int32_t size, PSBufferID& id, uint8_t*& pointer)
{
    const BufferProcs* procs = g->record->bufferProcs;
    if (const PSErr err = procs->allocateProc(size, &id)) {
        *g->result = int16_t(err);
        id = nullptr;
        return false;
    }
    pointer = static_cast<uint8_t*>(procs->lockProc(id, 0));
    if (pointer == nullptr) {
        *g->result = int16_t(psapi::kPSMemFullErr);
        return false;
    }
    return true;
}

} // namespace

bool AllocFormatBuffers(FormatShellGlobals* g, int32_t rowSize, int32_t flipFactor)
{
    if (*g->result != 0)
        return false;
    // The product is tested in 64 bits because the flip buffer's size is computed in 32 below. For
    // example, 40000 * 60000 is 2400000000, above 2147483647, and is refused.
    if (rowSize < 1 || flipFactor < 1 || int64_t(rowSize) * flipFactor > INT32_MAX) {
        *g->result = int16_t(psapi::kPSParamErr);
        return false;
    }
    g->rowSize = rowSize;
    // The chain stops at the first failure and leaves the buffers already taken in the globals for
    // FreeFormatBuffers. Call this with no buffers held, since new ids overwrite the old ones.
    return TakeBuffer(g, rowSize, g->rowBuffer, g->row) &&
           TakeBuffer(g, rowSize * flipFactor, g->flipBuffer, g->flip) &&
           TakeBuffer(g, kFormatPreviewBytes, g->previewBuffer, g->preview);
}

void FreeFormatBuffers(FormatShellGlobals* g)
{
    const BufferProcs* procs = g->record != nullptr ? g->record->bufferProcs : nullptr;
    for (auto [id, pointer] : {std::pair{&g->rowBuffer, &g->row}, std::pair{&g->flipBuffer, &g->flip},
                               std::pair{&g->previewBuffer, &g->preview}}) {
        // Ids are set to null after the release, so a second call, or one after a partial
        // allocation, frees nothing twice.
        if (*id != nullptr && procs != nullptr && procs->freeProc != nullptr)
            procs->freeProc(*id);
        *id = nullptr;
        *pointer = nullptr;
    }
}

uint32_t FormatResourceType(const char* type)
{
    // The first character lands in the highest byte: "Hsep" gives 0x48736570. Going through
    // uint8_t keeps a character above 127 from spreading its sign into the other bytes.
    return uint32_t(uint8_t(type[0])) << 24 | uint32_t(uint8_t(type[1])) << 16 |
           uint32_t(uint8_t(type[2])) << 8 | uint32_t(uint8_t(type[3]));
}

void AddFormatResource(FormatRecord* r, const char* type, int16_t id, const uint8_t* bytes, size_t size)
{
    PSHandle data = r->handleProcs->newProc(int32_t(size));
    if (data == nullptr)
        return;
    if (void* p = r->handleProcs->lockProc(data, 0)) {
        std::memcpy(p, bytes, size);
        r->handleProcs->unlockProc(data);
        PSAddImageResource(r->handleProcs, &r->imageRsrcData, &r->imageRsrcSize, FormatResourceType(type), id,
                           data, int32_t(size));
    }
    // The handle made here is disposed whether or not it could be locked.
    r->handleProcs->disposeProc(data);
}

std::optional<std::vector<uint8_t>> FindFormatResource(const FormatRecord* r, const char* type)
{
    PSHandle data = nullptr;
    int32_t size = 0;
    if (PSGetImageResource(r->handleProcs, r->imageRsrcData, r->imageRsrcSize, FormatResourceType(type), 1,
                           &data, &size) != 0 ||
        data == nullptr)
        return std::nullopt;
    // A negative size counts as 0; converted directly to size_t it would become a huge length.
    std::vector<uint8_t> bytes(size_t(std::max(size, 0)));
    if (void* p = r->handleProcs->lockProc(data, 0)) {
        std::memcpy(bytes.data(), p, bytes.size());
        r->handleProcs->unlockProc(data);
    }
    r->handleProcs->disposeProc(data);
    return bytes;
}

void SetRowTransfer(FormatShellGlobals* g, int32_t columns)
{
    // The settings here stay the same for the whole transfer, so one call serves many TransferRow
    // calls. It reads g->row and g->rowSize, which AllocFormatBuffers sets.
    FormatRecord* r = g->record;
    r->theRect.left = 0;
    r->theRect.right = int16_t(columns);
    r->colBytes = 1;
    r->rowBytes = g->rowSize;
    r->planeBytes = 0;
    r->data = g->row;
    r->loPlane = r->hiPlane = 0;
}

int16_t TransferRow(FormatShellGlobals* g, int32_t row)
{
    FormatRecord* r = g->record;
    // The bottom edge is exclusive: row 5 is asked for as top 5, bottom 6. Both edges pass through
    // 16 bits, so row can be at most 32766.
    r->theRect.top = int16_t(row);
    r->theRect.bottom = int16_t(row + 1);
    return int16_t(r->advanceState());
}

bool RequestTranspose(FormatShellGlobals* g)
{
    // The request is made only when the host offers it; otherwise needTranspose is left untouched.
    if (!g->record->canTranspose) {
        *g->result = kFormatCannotTranspose;
        return false;
    }
    g->record->needTranspose = 1;
    return true;
}
