/*
 * Keeps a resizable array of equally sized raw items in one block of storage obtained through a
 * memory controller, and converts it to and from a flat form of count, item size and item bytes.
 * SetCount is the central step: constructors, Resize, Unflatten and CopyFrom reach it to obtain
 * storage, after Init has fixed the controller and item size. Access to the bytes goes through
 * Lock and Unlock, mostly by way of ScopedLock. Count times size is kept within 32 bits, and the
 * offset calculations rely on that.
 */
#include "framework/extensions/records/CArray.h"

#include "libs/utilities/CSerializer.h"
#include "platform/psapi/PSCodes.h"

#include <cstring>
#include <limits>

using tvrk::extensions::ScopedLock;

namespace {

constexpr int16_t kMalformed = -1;

} // namespace

CArray::CArray(const CArray& other)
{
    CopyFrom(other);
}

CArray::CArray(CMemoryController* controller) : m_controller(controller) {}

CArray::CArray(CMemoryController* controller, int32_t size)
{
    Init(controller, size);
}

CArray::CArray(CMemoryController* controller, int32_t count, int32_t size)
{
    Init(controller, size);
    // A constructor cannot return the status; if storage cannot be had, the count stays 0.
    SetCount(count);
}

CArray::~CArray()
{
    Clear();
}

CArray& CArray::operator=(const CArray& other)
{
    // A locked array is left unchanged, since clearing it would release storage that a caller may
    // still point into. Self-assignment is excluded because Clear would empty the source too.
    if (!IsLocked() && &other != this) {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

CMemoryController* CArray::GetController() const
{
    return m_controller;
}

int32_t CArray::GetCount() const
{
    return m_count;
}

// Returns -1 for a negative argument or a product above 2147483647; 65536 items of 32768 bytes are
// just too many.
int32_t CArray::ByteCount(int64_t count, int64_t size)
{
    if (count < 0 || size < 0) {
        return -1;
    }
    const int64_t bytes = count * size; // both fit in 32 bits: no 64-bit overflow
    return bytes > std::numeric_limits<int32_t>::max() ? -1 : static_cast<int32_t>(bytes);
}

int16_t CArray::Resize(int32_t count, int32_t size)
{
    if (count == m_count && size == m_size) {
        return 0;
    }
    // A new item size is taken only while the array holds no bytes. Once count and size are both
    // non-zero, only the count changes.
    if (m_count == 0 || m_size == 0) {
        CMemoryController* controller = m_controller;
        Clear();
        Init(controller, size);
    }
    return SetCount(count);
}

// Copies one item in either direction: a null pointer stands for the item in the array. SetItem
// and GetItem each pass exactly one null. The other buffer must hold m_size bytes.
bool CArray::CopyItem(int32_t index, const void* source, void* destination)
{
    const int32_t offset = OffsetOf(index);
    if (offset < 0) {
        return false;
    }
    ScopedLock<CArray> lock(*this);
    if (lock.Address() == nullptr) {
        return false;
    }
    unsigned char* item = lock.Address() + offset;
    std::memcpy(destination != nullptr ? destination : item, source != nullptr ? source : item,
                static_cast<size_t>(m_size));
    return true;
}

bool CArray::SetItem(int32_t index, const void* source)
{
    return source != nullptr && CopyItem(index, source, nullptr);
}

bool CArray::GetItem(int32_t index, void* destination)
{
    return destination != nullptr && CopyItem(index, nullptr, destination);
}

// Takes no lock itself, so the caller must keep the storage locked while using the pointer.
void* CArray::GetItemPtr(int32_t index) const
{
    const int32_t offset = OffsetOf(index);
    if (offset < 0 || m_storage.Address() == nullptr) {
        return nullptr;
    }
    return static_cast<unsigned char*>(m_storage.Address()) + offset;
}

void* CArray::Lock()
{
    return m_storage.Lock(m_controller);
}

void CArray::Unlock()
{
    m_storage.Unlock(m_controller);
}

bool CArray::IsLocked() const
{
    return m_storage.IsLocked();
}

int64_t CArray::GetFlattenedSize() const
{
    // Computed in 64 bits, so adding the header to an array near the 32-bit limit does not
    // overflow.
    return static_cast<int64_t>(m_count) * m_size + kFlattenedHeaderSize;
}

int32_t CArray::GetFlattenedHeaderSize() const
{
    return kFlattenedHeaderSize;
}

// The caller's buffer must have room for GetFlattenedSize() bytes. An array without bytes writes
// its header only.
int16_t CArray::Flatten(unsigned char** cursor)
{
    CSerializer out(cursor);
    out.WriteInt32(m_count).WriteInt32(m_size);
    const int32_t bytes = ByteCount(m_count, m_size);
    if (bytes <= 0) {
        return 0;
    }
    ScopedLock<CArray> lock(*this);
    if (lock.Address() == nullptr) {
        return psapi::kPSMemFullErr;
    }
    out.WriteBytes(lock.Address(), bytes);
    return 0;
}

int16_t CArray::Unflatten(unsigned char** cursor, int64_t available)
{
    if (available < kFlattenedHeaderSize) {
        return kMalformed;
    }
    // Reads through a local pointer, so the caller's cursor moves only on success. The sizes are
    // checked before Clear, which means malformed data leaves the present contents intact.
    unsigned char* at = *cursor;
    CSerializer in(&at);
    int count = 0;
    int size = 0;
    in.ReadInt32(count).ReadInt32(size);
    const int32_t bytes = ByteCount(count, size);
    if (bytes < 0 || bytes > available - kFlattenedHeaderSize) {
        return kMalformed;
    }
    CMemoryController* controller = m_controller;
    Clear();
    Init(controller, size);
    if (const int16_t status = SetCount(count); status != 0) {
        return status;
    }
    if (bytes > 0) {
        ScopedLock<CArray> lock(*this);
        if (lock.Address() != nullptr) {
            in.ReadBytes(lock.Address(), bytes);
        }
    }
    *cursor += kFlattenedHeaderSize + bytes;
    return 0;
}

void CArray::Init(CMemoryController* controller, int32_t size)
{
    Clear(); // storage of the old controller goes back to it
    m_controller = controller;
    m_size = size < 0 ? 0 : size;
}

// Shrinking keeps the block and lowers the count. The room is then judged by the current count,
// not the block's real size: with 4-byte items, going from 10 to 5 and then to 8 needs 32 bytes
// against 20 and replaces the storage. A failure leaves the count unchanged.
int16_t CArray::SetCount(int32_t count)
{
    const int32_t bytes = ByteCount(count, m_size);
    if (bytes < 0) {
        return kMalformed;
    }
    const int32_t held = ByteCount(m_count, m_size);
    if (m_storage.Exists() && bytes <= held) {
        m_count = count;
        return 0;
    }
    if (const int16_t status = m_storage.Replace(m_controller, bytes, m_storage.Exists() ? held : 0);
        status != 0) {
        return status;
    }
    m_count = count;
    return 0;
}

// The controller is kept, so the array can be filled again.
void CArray::Clear()
{
    m_storage.Release(m_controller);
    m_count = 0;
    m_size = 0;
}

int16_t CArray::CopyFrom(const CArray& other)
{
    Init(other.m_controller, other.m_size);
    if (const int16_t status = SetCount(other.m_count); status != 0) {
        return status;
    }
    const int32_t bytes = ByteCount(m_count, m_size);
    if (bytes <= 0) {
        return 0;
    }
    // Locking changes the source's lock state, hence the const_cast; its items are only read.
    auto& source = const_cast<CArray&>(other);
    ScopedLock<CArray> from(source);
    ScopedLock<CArray> to(*this);
    if (from.Address() != nullptr && to.Address() != nullptr) {
        std::memcpy(to.Address(), from.Address(), static_cast<size_t>(bytes));
    }
    return 0;
}

int32_t CArray::OffsetOf(int32_t index) const
{
    if (index < 0 || index >= m_count) {
        return -1;
    }
    // Cannot overflow: index is below m_count, and SetCount accepted m_count only with a product
    // that fits 32 bits.
    return index * m_size;
}
