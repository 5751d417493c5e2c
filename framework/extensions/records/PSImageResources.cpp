/*
 * Queries and edits a block of back-to-back image-resource records through the host's handle
 * procedures. The block is locked, its records are walked with WalkImageResources, and what is
 * needed is copied out before the lock ends. Deleting and padding build the whole new contents in
 * a vector, which ReplaceBlock swaps in once the lock scope has closed; adding extends the block's
 * own handle instead. Block handle and size belong together, so a caller must use both new values
 * after an edit.
 */
#include "framework/extensions/records/PSImageResources.h"

#include "platform/base/ByteOrder.h"

#include "framework/extensions/records/ImageResourceWalk.h"
#include "platform/psapi/ImageResourceFormat.h"
#include "platform/psapi/PSCodes.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

using psapi::kPSMemFullErr;
using psapi::kPSNoErr;
using psapi::kPSParamErr;
using tvrk::extensions::WalkEnd;
using tvrk::extensions::WalkImageResources;

namespace {

constexpr PSErr kNoResource = 1;
constexpr int16_t kTypedBase = psapi::kImageResourceTypedBase;
constexpr ResType kPlain = psapi::kImageResourceSignature;

uint32_t ReadBE32(const uint8_t* p)
{
    return tvrk::base::LoadBig32(p);
}

// The record's data after the type, when the record carries the type at its start.
bool DataBeginsWithType(const psapi::ImageResourceRecord& record, ResType type, const uint8_t*& data,
                        uint32_t& size)
{
    if (record.id >= kTypedBase) { // the codec has split the type off already
        data = record.data;
        size = record.size;
        return record.type == type;
    }
    // The size test comes first so that the four type bytes are read only when present. A 14-byte
    // record that starts with the type yields 10 bytes of data.
    if (record.size < 4 || ReadBE32(record.data) != type) {
        return false;
    }
    data = record.data + 4;
    size = record.size - 4;
    return true;
}

// Offset and length span the whole record within the block, while data and size cover only its
// contents. The data pointer leads into the locked block and is valid only while that lock lasts.
struct Match
{
    size_t offset = 0;
    size_t length = 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// Finds the matching record; kNoResource for no match or a malformed record before it.
PSErr FindRecord(const uint8_t* block, size_t blockSize, ResType type, int16_t index, Match& match)
{
    int32_t seen = 0;
    bool found = false;
    const WalkEnd end =
        WalkImageResources(block, blockSize, kTypedBase, [&](const psapi::ImageResourceRecord& r) {
            const uint8_t* data = nullptr;
            uint32_t size = 0;
            if (type == kPlain) {
                found = r.id == index;
                data = r.data;
                size = r.size;
            } else {
                // The counter rises only for records of the right type, because && skips it
                // otherwise. For index 2 the first match makes seen 1 and the walk goes on; the
                // second makes it 2 and stops. An index of 0 or below never matches.
                found = DataBeginsWithType(r, type, data, size) && ++seen == index;
            }
            if (found) {
                match = {r.offset, r.length, data, size};
            }
            return !found;
        });
    // The walk stops at the match, so a malformed record behind it does not affect the result.
    return end == WalkEnd::Stopped && found ? kPSNoErr : kNoResource;
}

// Locks a host handle through the procedures for a scope.
class HandleLock
{
public:
    // A null handle is allowed and gives a null address without calling the host; the destructor
    // then unlocks nothing.
    HandleLock(const HandleProcs* procs, PSHandle handle)
        : m_procs(procs), m_handle(handle),
          m_address(handle != nullptr ? static_cast<uint8_t*>(procs->lockProc(handle, 0)) : nullptr)
    {
    }
    ~HandleLock()
    {
        if (m_address != nullptr) {
            m_procs->unlockProc(m_handle);
        }
    }
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;
    uint8_t* Address() const { return m_address; }

private:
    const HandleProcs* m_procs;
    PSHandle m_handle;
    uint8_t* m_address;
};

// A new handle holding the bytes; null when memory fails.
PSHandle NewHandleWith(const HandleProcs* procs, const uint8_t* bytes, size_t size)
{
    // Host handle sizes are signed 32-bit, so a larger size is refused before the cast could
    // change it.
    if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        return nullptr;
    }
    PSHandle handle = procs->newProc(static_cast<int32_t>(size));
    // An empty resource still gets a handle, of size 0, so null keeps meaning failure.
    if (handle == nullptr || size == 0) {
        return handle;
    }
    HandleLock lock(procs, handle);
    if (lock.Address() == nullptr) {
        // The lock failed, so the destructor of lock will not touch the handle disposed here.
        procs->disposeProc(handle);
        return nullptr;
    }
    std::memcpy(lock.Address(), bytes, size);
    return handle;
}

// The block size to walk: the size given, never past the handle's own size.
size_t UsableSize(const HandleProcs* procs, PSHandle block, int32_t blockSize)
{
    // A stated size of 100 on a 60-byte handle gives 60, and a negative one gives 0, so the walk
    // stays inside the handle.
    const int32_t held = procs->getSizeProc(block);
    return static_cast<size_t>(blockSize < 0 ? 0 : (blockSize < held ? blockSize : held));
}

// Replaces the block with the bytes (disposed when there are none).
PSErr ReplaceBlock(const HandleProcs* procs, PSHandle* block, int32_t* blockSize,
                   const std::vector<uint8_t>& bytes)
{
    PSHandle fresh = nullptr;
    // The new handle is filled before the old one is disposed, so a memory failure leaves the
    // caller's block and size as they were.
    if (!bytes.empty()) {
        fresh = NewHandleWith(procs, bytes.data(), bytes.size());
        if (fresh == nullptr) {
            return kPSMemFullErr;
        }
    }
    procs->disposeProc(*block);
    *block = fresh;
    *blockSize = static_cast<int32_t>(bytes.size());
    return kPSNoErr;
}

} // namespace

PSErr PSAddImageResource(const HandleProcs* procs, PSHandle* block, int32_t* blockSize, ResType type,
                         int16_t id, PSHandle data, int32_t dataSize)
{
    if (procs == nullptr || block == nullptr || blockSize == nullptr || dataSize < 0 ||
        (dataSize > 0 && (data == nullptr || dataSize > procs->getSizeProc(data)))) {
        return kPSParamErr;
    }
    // The record is built apart from the block, so a refused identifier or a failed lock of the
    // data is reported before the block is touched.
    std::vector<uint8_t> record;
    {
        // With no data the lock gets a null handle, so its null address is an error only when
        // dataSize is above 0.
        HandleLock source(procs, dataSize > 0 ? data : nullptr);
        if (dataSize > 0 && source.Address() == nullptr) {
            return kPSMemFullErr;
        }
        try {
            // The last argument leaves out the pad byte: a record of odd length is followed
            // directly by the next one added, until PSPadImageResources rewrites the block.
            psapi::AppendImageResourceRecord(record, type, id, {}, source.Address(),
                                             static_cast<uint32_t>(dataSize), false);
        } catch (const std::invalid_argument&) {
            return kPSParamErr;
        }
    }
    // Without a block the stated size is ignored and the record goes to offset 0.
    const int32_t oldSize = *block != nullptr ? (*blockSize < 0 ? 0 : *blockSize) : 0;
    // Added in 64 bits, so a sum above the 32-bit limit is seen by the test below instead of
    // wrapping.
    const int64_t total = int64_t{oldSize} + static_cast<int64_t>(record.size());
    if (total > std::numeric_limits<int32_t>::max()) {
        return kPSMemFullErr;
    }
    if (*block == nullptr) {
        *block = procs->newProc(static_cast<int32_t>(total));
        if (*block == nullptr) {
            return kPSMemFullErr;
        }
    } else if (procs->getSizeProc(*block) < total) {
        if (const PSErr status = procs->setSizeProc(*block, static_cast<int32_t>(total));
            status != kPSNoErr) {
            return status;
        }
    }
    // Locked only after any resize, so the address fits the handle in its final size.
    HandleLock target(procs, *block);
    if (target.Address() == nullptr) {
        return kPSMemFullErr;
    }
    // The record goes to the end of the stated size, not of the handle, which may be larger.
    std::memcpy(target.Address() + oldSize, record.data(), record.size());
    *blockSize = static_cast<int32_t>(total);
    return kPSNoErr;
}

PSErr PSPadImageResources(const HandleProcs* procs, PSHandle* block, int32_t* blockSize)
{
    if (procs == nullptr || block == nullptr || blockSize == nullptr || *block == nullptr) {
        return kNoResource;
    }
    std::vector<uint8_t> padded;
    {
        HandleLock lock(procs, *block);
        if (lock.Address() == nullptr) {
            return kPSMemFullErr;
        }
        // Each record is taken apart and written again with padding, so names and contents carry
        // over. A block with no records leaves the vector empty, and ReplaceBlock then disposes
        // the handle.
        const WalkEnd end = WalkImageResources(lock.Address(), UsableSize(procs, *block, *blockSize),
                                               kTypedBase, [&](const psapi::ImageResourceRecord& r) {
                                                   psapi::AppendImageResourceRecord(
                                                       padded, r.type, r.id, r.name, r.data, r.size, true);
                                                   return true;
                                               });
        if (end == WalkEnd::Malformed) {
            return kNoResource;
        }
    }
    return ReplaceBlock(procs, block, blockSize, padded);
}

int16_t PSCountImageResources(const HandleProcs* procs, PSHandle block, int32_t blockSize, ResType type)
{
    if (procs == nullptr || block == nullptr) {
        return 0;
    }
    HandleLock lock(procs, block);
    if (lock.Address() == nullptr) {
        return 0;
    }
    int16_t count = 0;
    // The walk's result is not used: records before a malformed one still count.
    WalkImageResources(lock.Address(), UsableSize(procs, block, blockSize), kTypedBase,
                       [&](const psapi::ImageResourceRecord& r) {
                           const uint8_t* data = nullptr;
                           uint32_t size = 0;
                           // For the plain type this counts identifiers from kTypedBase up,
                           // whereas FindRecord takes the index as the identifier itself; the
                           // count is therefore no index range for that type.
                           if (type == kPlain ? r.id >= kTypedBase
                                              : DataBeginsWithType(r, type, data, size)) {
                               ++count;
                           }
                           // Stopping at 32767 keeps the 16-bit count from overflowing.
                           return count < std::numeric_limits<int16_t>::max();
                       });
    return count;
}

PSErr PSDeleteImageResource(const HandleProcs* procs, PSHandle* block, int32_t* blockSize, ResType type,
                            int16_t index)
{
    if (procs == nullptr || block == nullptr || blockSize == nullptr || *block == nullptr) {
        return kNoResource;
    }
    std::vector<uint8_t> rest;
    {
        HandleLock lock(procs, *block);
        if (lock.Address() == nullptr) {
            return kPSMemFullErr;
        }
        const size_t size = UsableSize(procs, *block, *blockSize);
        Match match;
        if (const PSErr status = FindRecord(lock.Address(), size, type, index, match); status != kPSNoErr) {
            return status;
        }
        // The bytes around the record are joined unchanged. Removing 30 bytes at offset 20 from a
        // block of 80 keeps 0 to 19 and 50 to 79, 50 bytes in all. Later records of the same type
        // move down one index.
        rest.assign(lock.Address(), lock.Address() + match.offset);
        rest.insert(rest.end(), lock.Address() + match.offset + match.length, lock.Address() + size);
    }
    return ReplaceBlock(procs, block, blockSize, rest);
}

PSErr PSGetImageResource(const HandleProcs* procs, PSHandle block, int32_t blockSize, ResType type,
                         int16_t index, PSHandle* data, int32_t* dataSize)
{
    // Cleared before any check, so every failure leaves null and 0 behind. The size pointer is
    // optional, the data pointer is not.
    if (data != nullptr) {
        *data = nullptr;
    }
    if (dataSize != nullptr) {
        *dataSize = 0;
    }
    if (procs == nullptr || block == nullptr || data == nullptr) {
        return kNoResource;
    }
    // Held to the end of the function, because the match points into the block until NewHandleWith
    // has copied it.
    HandleLock lock(procs, block);
    if (lock.Address() == nullptr) {
        return kPSMemFullErr;
    }
    Match match;
    if (const PSErr status =
            FindRecord(lock.Address(), UsableSize(procs, block, blockSize), type, index, match);
        status != kPSNoErr) {
        return status;
    }
    *data = NewHandleWith(procs, match.data, match.size);
    if (*data == nullptr) {
        return kPSMemFullErr;
    }
    if (dataSize != nullptr) {
        *dataSize = static_cast<int32_t>(match.size);
    }
    return kPSNoErr;
}
