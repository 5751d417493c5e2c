#include "framework/extensions/records/CArray.h"

#include "libs/utilities/CSerializer.h"

#include <cstring>
#include <limits>

namespace {

constexpr int16_t kMemFull = -108;
constexpr int16_t kMalformed = -1;

// Locks an array for the length of a scope unless it is locked already.
class ScopedArrayLock
{
public:
    explicit ScopedArrayLock(CArray& array) : m_array(array), m_address(array.Lock()) {}
    ~ScopedArrayLock()
    {
        if (m_address != nullptr) {
            m_array.Unlock();
        }
    }
    ScopedArrayLock(const ScopedArrayLock&) = delete;
    ScopedArrayLock& operator=(const ScopedArrayLock&) = delete;
    unsigned char* Address() const { return static_cast<unsigned char*>(m_address); }

private:
    CArray& m_array;
    void* m_address;
};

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
    SetCount(count);
}

CArray::~CArray()
{
    Clear();
}

CArray& CArray::operator=(const CArray& other)
{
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
    if (m_count == 0 || m_size == 0) {
        CMemoryController* controller = m_controller;
        Clear();
        Init(controller, size);
    }
    return SetCount(count);
}

bool CArray::CopyItem(int32_t index, const void* source, void* destination)
{
    const int32_t offset = OffsetOf(index);
    if (offset < 0) {
        return false;
    }
    ScopedArrayLock lock(*this);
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

void* CArray::GetItemPtr(int32_t index) const
{
    const int32_t offset = OffsetOf(index);
    if (offset < 0 || m_address == nullptr) {
        return nullptr;
    }
    return static_cast<unsigned char*>(m_address) + offset;
}

void* CArray::Lock()
{
    if (m_handle == nullptr) {
        return m_address;
    }
    if (m_lockCount == 0) {
        m_address = m_controller->LockHandle(m_handle, 0);
        if (m_address == nullptr) {
            return nullptr;
        }
    }
    ++m_lockCount;
    return m_address;
}

void CArray::Unlock()
{
    if (m_handle == nullptr || m_lockCount == 0) {
        return;
    }
    if (--m_lockCount == 0) {
        m_controller->UnlockHandle(m_handle);
        m_address = nullptr;
    }
}

bool CArray::IsLocked() const
{
    return m_lockCount != 0;
}

int64_t CArray::GetFlattenedSize() const
{
    return static_cast<int64_t>(m_count) * m_size + kFlattenedHeaderSize;
}

int32_t CArray::GetFlattenedHeaderSize() const
{
    return kFlattenedHeaderSize;
}

int16_t CArray::Flatten(unsigned char** cursor)
{
    CSerializer out(cursor);
    out.WriteInt32(m_count).WriteInt32(m_size);
    const int32_t bytes = ByteCount(m_count, m_size);
    if (bytes <= 0) {
        return 0;
    }
    ScopedArrayLock lock(*this);
    if (lock.Address() == nullptr) {
        return kMemFull;
    }
    out.WriteBytes(lock.Address(), bytes);
    return 0;
}

int16_t CArray::Unflatten(unsigned char** cursor, int64_t available)
{
    if (available < kFlattenedHeaderSize) {
        return kMalformed;
    }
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
        ScopedArrayLock lock(*this);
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

int16_t CArray::SetCount(int32_t count)
{
    const int32_t bytes = ByteCount(count, m_size);
    if (bytes < 0 || m_controller == nullptr) {
        return bytes < 0 ? kMalformed : kMemFull;
    }
    const int32_t held = ByteCount(m_count, m_size);
    if (m_handle != nullptr && bytes <= held) {
        m_count = count;
        return 0;
    }
    MemoryHandle fresh = m_controller->NewHandle(bytes);
    if (fresh == nullptr) {
        return m_controller->GetFailureCode();
    }
    if (m_handle != nullptr) {
        void* target = m_controller->LockHandle(fresh, 0);
        ScopedArrayLock lock(*this);
        if (target == nullptr || lock.Address() == nullptr) {
            if (target != nullptr) {
                m_controller->UnlockHandle(fresh);
            }
            m_controller->DisposeHandle(fresh);
            return kMemFull;
        }
        std::memcpy(target, lock.Address(), static_cast<size_t>(held));
        m_controller->UnlockHandle(fresh);
    }
    // The old storage goes only once nobody holds its address.
    if (m_lockCount != 0) {
        m_controller->UnlockHandle(m_handle);
        m_address = m_controller->LockHandle(fresh, 0);
    }
    if (m_handle != nullptr) {
        m_controller->DisposeHandle(m_handle);
    }
    m_handle = fresh;
    m_count = count;
    return 0;
}

void CArray::Clear()
{
    if (m_handle != nullptr) {
        if (m_lockCount != 0) {
            m_controller->UnlockHandle(m_handle);
        }
        m_controller->DisposeHandle(m_handle);
    }
    m_handle = nullptr;
    m_address = nullptr;
    m_lockCount = 0;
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
    auto& source = const_cast<CArray&>(other);
    ScopedArrayLock from(source);
    ScopedArrayLock to(*this);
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
    return index * m_size;
}
