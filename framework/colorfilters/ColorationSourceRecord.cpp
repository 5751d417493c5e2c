/*
 * Keeps a 264-byte record in a memory handle of its own, together with what it leads to: the map
 * read from the file it names and that file's name. Set, SetBytes and CopyFrom put the new handle
 * in place first and then call Load, so a record can be held although its file gave no map. Take
 * and Write are the two ends of the stream form, a length followed by the bytes.
 */
#include "framework/colorfilters/ColorationSourceRecord.h"

#include "framework/filters/BoundedText.h"
#include "libs/utilities/CArbitraryMap.h"
#include "libs/utilities/CSerializer.h"
#include "libs/utilities/NPath.h"
#include "platform/base/ByteReader.h"

#include <cstring>
#include <string>

namespace {

// A new handle with the first 264 bytes of record (also copied into bytes); null
// without memory.
HostMemoryHandle CopyRecord(HostMemoryHandle record, uint8_t bytes[ColorationSourceRecord::kSize])
{
    HostMemoryHandle copy = NewMemoryHandle(ColorationSourceRecord::kSize);
    if (copy == nullptr)
        return nullptr;
    // The bytes pass through the caller's buffer, so the two handles are not locked at the same
    // time, and the caller can hand that buffer to Load without locking the copy.
    std::memcpy(bytes, LockMemoryHandle(record), ColorationSourceRecord::kSize);
    UnlockMemoryHandle(record);
    std::memcpy(LockMemoryHandle(copy), bytes, ColorationSourceRecord::kSize);
    UnlockMemoryHandle(copy);
    return copy;
}

} // namespace

ColorationSourceRecord::ColorationSourceRecord() = default;

ColorationSourceRecord::~ColorationSourceRecord()
{
    Clear();
}

int16_t ColorationSourceRecord::Get(HostMemoryHandle record) const
{
    if (m_handle == nullptr)
        return 1;
    // The copy writes 264 bytes, so a shorter handle would be overrun; a longer one is accepted
    // and its tail left as it was.
    if (record == nullptr || GetMemoryHandleSize(record) < kSize)
        return -50;
    void* target = LockMemoryHandle(record);
    std::memcpy(target, LockMemoryHandle(m_handle), kSize);
    UnlockMemoryHandle(m_handle);
    UnlockMemoryHandle(record);
    return 0;
}

int16_t ColorationSourceRecord::Set(HostMemoryHandle record, CMemoryController* allocator)
{
    if (record == nullptr || GetMemoryHandleSize(record) < kSize)
        return -50;
    uint8_t bytes[kSize];
    // Copied before the former handle is disposed of, so that a failed allocation leaves the
    // object as it was.
    HostMemoryHandle copy = CopyRecord(record, bytes);
    if (copy == nullptr)
        return -108;
    if (m_handle != nullptr)
        DisposeMemoryHandle(m_handle);
    m_handle = copy;
    return Load(bytes, allocator);
}

int16_t ColorationSourceRecord::SetBytes(const uint8_t record[264], CMemoryController* allocator)
{
    HostMemoryHandle copy = NewMemoryHandle(kSize);
    if (copy == nullptr)
        return -108;
    std::memcpy(LockMemoryHandle(copy), record, kSize);
    UnlockMemoryHandle(copy);
    if (m_handle != nullptr)
        DisposeMemoryHandle(m_handle);
    m_handle = copy;
    return Load(record, allocator);
}

const uint8_t* ColorationSourceRecord::Take(tvrk::base::ByteReader& in)
{
    const uint32_t size = in.U32();
    if (size != 0 && size != static_cast<uint32_t>(kSize))
        in.Fail("a source record is 0 or 264 bytes");
    return size != 0 ? in.Take(size) : nullptr;
}

void ColorationSourceRecord::Write(CSerializer& out) const
{
    if (m_handle == nullptr) {
        out.WriteInt32(0);
        return;
    }
    uint8_t record[kSize];
    CopyBytes(record);
    out.WriteInt32(kSize).WriteBytes(record, kSize);
}

void ColorationSourceRecord::CopyBytes(uint8_t record[264]) const
{
    // Zeroed first, so that the caller gets defined bytes without a record too.
    std::memset(record, 0, kSize);
    if (m_handle == nullptr)
        return;
    std::memcpy(record, LockMemoryHandle(m_handle), kSize);
    UnlockMemoryHandle(m_handle);
}

void ColorationSourceRecord::CopyFrom(const ColorationSourceRecord& other, CMemoryController* allocator)
{
    Clear();
    if (other.m_handle == nullptr)
        return;
    uint8_t bytes[kSize];
    m_handle = CopyRecord(other.m_handle, bytes);
    // Load's result is dropped: the copied record stays even when its file cannot be read.
    if (m_handle != nullptr)
        Load(bytes, allocator);
}

void ColorationSourceRecord::Clear()
{
    if (m_handle != nullptr)
        DisposeMemoryHandle(m_handle);
    m_handle = nullptr;
    m_map.reset();
    std::memset(m_name, 0, sizeof m_name);
}

int16_t ColorationSourceRecord::Load(const uint8_t record[264], CMemoryController* allocator)
{
    if (!m_map)
        m_map = std::make_unique<CArbitraryMap>(allocator);
    // Byte 8 is the length and the path starts at byte 9; the longest, 255 bytes, ends at 9 + 255
    // = 264, exactly the record's size.
    const NPath path(std::string(reinterpret_cast<const char*>(record) + 9, record[8]));
    m_map->FreeStorage();
    const int16_t result = m_map->ReadFromFile(path);
    if (result == 0)
        StorePrefixedText(m_name, sizeof m_name, 63, path.GetFileName().GetUtf8());
    return result;
}

void ColorationSourceRecord::GetName(unsigned char name[64]) const
{
    std::memcpy(name, m_name, sizeof m_name);
}

bool ColorationSourceRecord::IsEqual(const ColorationSourceRecord& other) const
{
    if (Has() != other.Has())
        return false;
    if (!Has())
        return true;
    // Only the maps decide: records naming different files are equal when their maps are.
    const CArbitraryMap* a = m_map.get();
    const CArbitraryMap* b = other.m_map.get();
    return (a == nullptr) == (b == nullptr) && (a == nullptr || a->IsEqual(*b));
}
