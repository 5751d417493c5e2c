#include "utilities/CArbitraryMap.h"

#include "utilities/BytesEqual.h"
#include "utilities/CSerializer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int64_t kMaxBytes = INT32_MAX;
}

CArbitraryMap::CArbitraryMap(CMemoryController* controller)
{
    Init(controller);
}

CArbitraryMap::CArbitraryMap(CMemoryController* controller, int32_t count)
{
    Init(controller);
    SetCount(count);
    FillRamp(kAllMaps, 0, 255);
}

CArbitraryMap::CArbitraryMap(const CArbitraryMap& other)
{
    CopyFrom(other);
}

CArbitraryMap::~CArbitraryMap()
{
    FreeStorage();
}

void* CArbitraryMap::LockConst() const
{
    if (m_storage == nullptr)
        return nullptr;
    if (m_lockCount == 0)
    {
        m_lockedAddress = m_controller->LockHandle(m_storage, 0);
        if (m_lockedAddress == nullptr)
            return nullptr;
    }
    ++m_lockCount;
    return m_lockedAddress;
}

void CArbitraryMap::UnlockConst() const
{
    if (m_storage == nullptr || m_lockCount <= 0)
        return;
    if (--m_lockCount == 0)
    {
        m_controller->UnlockHandle(m_storage);
        m_lockedAddress = nullptr;
    }
}

void* CArbitraryMap::Lock()
{
    return LockConst();
}

void CArbitraryMap::Unlock()
{
    UnlockConst();
}

bool CArbitraryMap::IsLocked() const
{
    return m_lockCount != 0;
}

int32_t CArbitraryMap::GetFlattenedSize() const
{
    return 4 + kMapSize * m_count;
}

int16_t CArbitraryMap::Flatten(void* buffer)
{
    unsigned char* cursor = static_cast<unsigned char*>(buffer);
    CSerializer serializer(&cursor);
    const void* bytes = Lock();
    if (bytes == nullptr && m_count > 0)
        return -108;
    serializer.WriteInt32(m_count);
    if (m_count > 0)
        serializer.WriteBytes(bytes, kMapSize * m_count);
    Unlock();
    return 0;
}

int16_t CArbitraryMap::Unflatten(const void* buffer)
{
    unsigned char* cursor = static_cast<unsigned char*>(const_cast<void*>(buffer));
    CSerializer serializer(&cursor);
    int count = 0;
    serializer.ReadInt32(count);
    const int16_t result = SetCount(count);
    if (result != 0)
        return result;
    if (count == 0)
        return 0;
    void* bytes = Lock();
    if (bytes == nullptr)
        return -108;
    serializer.ReadBytes(bytes, kMapSize * count);
    Unlock();
    return 0;
}

void CArbitraryMap::Init(CMemoryController* controller)
{
    m_controller = controller;
    m_storage = nullptr;
    m_lockedAddress = nullptr;
    m_allocatedBytes = 0;
    m_lockCount = 0;
    m_count = 0;
}

void CArbitraryMap::FreeStorage()
{
    if (m_storage != nullptr)
    {
        if (m_lockCount > 0)
            m_controller->UnlockHandle(m_storage);
        m_controller->DisposeHandle(m_storage);
    }
    Init(m_controller);
}

int16_t CArbitraryMap::SetCount(int32_t count)
{
    const int64_t bytes = int64_t{kMapSize} * count;
    if (count < 0 || bytes > kMaxBytes || m_controller == nullptr)
        return -108;
    if (m_storage != nullptr)
    {
        if (m_allocatedBytes < bytes)
        {
            if (!m_controller->SetHandleSize(m_storage, static_cast<int32_t>(bytes)))
            {
                const int16_t error = m_controller->GetLastError();
                return error != 0 ? error : -108;
            }
            m_allocatedBytes = static_cast<uint32_t>(bytes);
        }
    }
    else
    {
        MemoryHandle handle = m_controller->NewHandle(static_cast<int32_t>(bytes));
        if (handle == nullptr)
        {
            const int16_t error = m_controller->GetLastError();
            return error != 0 ? error : -108;
        }
        m_storage = handle;
        m_allocatedBytes = static_cast<uint32_t>(bytes);
    }
    m_count = count;
    return 0;
}

unsigned char* CArbitraryMap::GetMapPtr(int16_t index) const
{
    if (!IsLocked() || m_lockedAddress == nullptr)
        return nullptr;
    int32_t resolved = index;
    if (index == kLastMap)
        resolved = m_count - 1;
    else if (index == kAllMaps)
        resolved = 0;
    if (resolved < 0 || resolved >= m_count)
        return nullptr;
    return Bytes() + int64_t{kMapSize} * resolved;
}

int16_t CArbitraryMap::InsertMap(int16_t index)
{
    const int16_t result = SetCount(m_count + 1);
    if (result != 0)
        return result;
    int32_t at = index == kLastMap ? m_count - 1 : std::max<int32_t>(index, 0);
    at = std::min(at, m_count - 1);
    unsigned char* bytes = static_cast<unsigned char*>(Lock());
    if (bytes == nullptr)
        return -108;
    std::memmove(bytes + int64_t{kMapSize} * (at + 1), bytes + int64_t{kMapSize} * at,
                 static_cast<size_t>(kMapSize) * static_cast<size_t>(m_count - 1 - at));
    for (int i = 0; i < kMapSize; ++i)
        bytes[int64_t{kMapSize} * at + i] = static_cast<unsigned char>(i);
    Unlock();
    return 0;
}

int16_t CArbitraryMap::RemoveMap(int16_t index)
{
    const int32_t at = index == kLastMap ? m_count - 1 : index;
    if (at < 0 || at >= m_count)
        return 0;
    unsigned char* bytes = static_cast<unsigned char*>(Lock());
    if (bytes == nullptr)
        return -108;
    std::memmove(bytes + int64_t{kMapSize} * at, bytes + int64_t{kMapSize} * (at + 1),
                 static_cast<size_t>(kMapSize) * static_cast<size_t>(m_count - 1 - at));
    Unlock();
    return SetCount(m_count - 1);
}

void CArbitraryMap::FillRamp(int16_t index, int32_t low, int32_t high)
{
    unsigned char* bytes = static_cast<unsigned char*>(Lock());
    if (bytes == nullptr)
        return;
    int32_t first = index;
    int32_t last = index;
    if (index == kLastMap)
        first = last = m_count - 1;
    else if (index == kAllMaps)
    {
        first = 0;
        last = m_count - 1;
    }
    if (first >= 0 && last < m_count)
    {
        unsigned char ramp[kMapSize];
        const double span = static_cast<double>(high) - low + 1;
        for (int i = 0; i < kMapSize; ++i)
            ramp[i] = static_cast<unsigned char>(std::clamp(std::floor(i * span / 256 + 0.5), 0.0, 255.0));
        for (int32_t map = first; map <= last; ++map)
            std::memcpy(bytes + int64_t{kMapSize} * map, ramp, kMapSize);
    }
    Unlock();
}

void CArbitraryMap::CopyFrom(const CArbitraryMap& other)
{
    Init(other.m_controller);
    if (SetCount(other.m_count) != 0 || m_count == 0)
        return;
    void* target = Lock();
    const void* source = other.LockConst();
    if (target != nullptr && source != nullptr)
        std::memcpy(target, source, static_cast<size_t>(kMapSize) * static_cast<size_t>(m_count));
    if (source != nullptr)
        other.UnlockConst();
    if (target != nullptr)
        Unlock();
}

CArbitraryMap& CArbitraryMap::operator=(const CArbitraryMap& other)
{
    if (IsLocked() || this == &other)
        return *this;
    FreeStorage();
    CopyFrom(other);
    return *this;
}

bool CArbitraryMap::operator==(const CArbitraryMap& other) const
{
    return this == &other || IsEqual(other);
}

bool CArbitraryMap::IsEqual(const CArbitraryMap& other) const
{
    if (m_allocatedBytes != other.m_allocatedBytes)
        return false;
    if (m_allocatedBytes == 0)
        return true;
    const void* a = LockConst();
    const void* b = other.LockConst();
    // The other table's count decides how much is compared; both blocks hold it.
    const int32_t bytes = std::min<int64_t>(int64_t{kMapSize} * other.m_count, m_allocatedBytes);
    const bool equal = a != nullptr && b != nullptr && BytesEqual(a, b, bytes);
    if (b != nullptr)
        other.UnlockConst();
    if (a != nullptr)
        UnlockConst();
    return equal;
}
