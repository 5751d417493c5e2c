/*
 * Keeps a table of 256-byte maps in one lockable block and edits, compares, serializes and streams
 * it. Changes of size go through SetCount, which moves m_count only after the block has accepted
 * the new size, so the count stays within the storage. Methods that touch the maps lock the block,
 * work on the address they get and unlock before returning; GetMapPtr takes no lock itself and
 * relies on its caller's. File and stream writes work from a copy of the bytes, so the table is
 * unlocked during output.
 */
#include "libs/utilities/CArbitraryMap.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/BytesEqual.h"
#include "libs/utilities/CSerializer.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NFileStream.h"
#include "libs/utilities/NPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Reads up to count bytes; what the stream does not deliver is zeroed, so a
// short file never leaves stale memory in a map.
void ReadFully(NFileStream& stream, unsigned char* target, int32_t count)
{
    int32_t done = 0;
    // One Read may deliver less than asked, so the loop goes on from where the last one stopped; a
    // result of 0 or below ends it.
    while (done < count) {
        const int32_t n = stream.Read(reinterpret_cast<char*>(target + done), count - done);
        if (n <= 0)
            break;
        done += n;
    }
    if (done < count)
        std::memset(target + done, 0, static_cast<size_t>(count - done));
}
} // namespace

CArbitraryMap::CArbitraryMap(CMemoryController* controller)
{
    Init(controller);
}

CArbitraryMap::CArbitraryMap(CMemoryController* controller, int32_t count)
{
    Init(controller);
    // A failed allocation is not reported here: the count stays 0, which a caller can see through
    // GetCount.
    SetCount(count);
    // With 0 and 255 the ramp is the identity, so a new table maps each input to itself. The
    // virtual Lock called inside resolves to this class's own version during construction.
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

void* CArbitraryMap::Lock()
{
    return m_block.Lock();
}

void CArbitraryMap::Unlock()
{
    m_block.Unlock();
}

bool CArbitraryMap::IsLocked() const
{
    return m_block.IsLocked();
}

int32_t CArbitraryMap::GetFlattenedSize() const
{
    // Two maps take 4 + 512 = 516 bytes, the least a buffer given to Flatten must hold.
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
    // The count comes from the input, so SetCount must accept it before it is used as a size for
    // ReadBytes.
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

int16_t CArbitraryMap::Unflatten(const void* buffer, int32_t length)
{
    if (buffer == nullptr || length < 4)
        return -108;
    unsigned char* cursor = static_cast<unsigned char*>(const_cast<void*>(buffer));
    int count = 0;
    CSerializer(&cursor).ReadInt32(count);
    // The product is taken in 64 bits, so a huge count cannot wrap into a small size. With length
    // 516 there are 512 bytes of maps: a count of 2 fits, a count of 3 needs 768 and is refused.
    if (count < 0 || int64_t{kMapSize} * count > int64_t{length} - 4)
        return -108;
    // The count was read through a local cursor, so this call starts again at the head of the
    // buffer.
    return Unflatten(buffer);
}

void CArbitraryMap::Init(CMemoryController* controller)
{
    m_block.Init(controller);
    m_count = 0;
}

void CArbitraryMap::FreeStorage()
{
    m_block.FreeStorage();
    m_count = 0;
}

int16_t CArbitraryMap::SetCount(int32_t count)
{
    // Grows in place; shrinking keeps the storage.
    const int16_t result = m_block.Reserve(int64_t{kMapSize} * count, 0);
    if (result != 0)
        return result;
    // Reached only when the block has room; on failure the old count stays.
    m_count = count;
    return 0;
}

unsigned char* CArbitraryMap::GetMapPtr(int16_t index) const
{
    // The address is usable only under a lock, so an unlocked table gives null. Callers must hold
    // their lock for as long as they use the returned pointer.
    if (!IsLocked() || Bytes() == nullptr)
        return nullptr;
    int32_t resolved = index;
    if (index == kLastMap)
        resolved = m_count - 1;
    else if (index == kAllMaps)
        resolved = 0;
    // On an empty table kLastMap resolves to -1 and kAllMaps to 0, and both are refused here.
    if (resolved < 0 || resolved >= m_count)
        return nullptr;
    return Bytes() + int64_t{kMapSize} * resolved;
}

int16_t CArbitraryMap::InsertMap(int16_t index)
{
    // The table grows first, so below m_count already includes the new map and m_count - 1 is the
    // last valid position.
    const int16_t result = SetCount(m_count + 1);
    if (result != 0)
        return result;
    int32_t at = index == kLastMap ? m_count - 1 : std::max<int32_t>(index, 0);
    // A negative index inserts at the front, one past the end appends.
    at = std::min(at, m_count - 1);
    unsigned char* bytes = static_cast<unsigned char*>(Lock());
    if (bytes == nullptr)
        return -108;
    // The ranges overlap, hence memmove. Inserting at 1 into three maps gives m_count 4, so 4 - 1
    // - 1 = 2 maps move from offset 256 to 512 and the new one goes to 256.
    std::memmove(bytes + int64_t{kMapSize} * (at + 1), bytes + int64_t{kMapSize} * at,
                 static_cast<size_t>(kMapSize) * static_cast<size_t>(m_count - 1 - at));
    // The new map starts as the identity, not as a copy of a neighbour.
    for (int i = 0; i < kMapSize; ++i)
        bytes[int64_t{kMapSize} * at + i] = static_cast<unsigned char>(i);
    Unlock();
    return 0;
}

int16_t CArbitraryMap::RemoveMap(int16_t index)
{
    const int32_t at = index == kLastMap ? m_count - 1 : index;
    // An index that names no map is not an error: the table stays as it is and the result is 0.
    if (at < 0 || at >= m_count)
        return 0;
    unsigned char* bytes = static_cast<unsigned char*>(Lock());
    if (bytes == nullptr)
        return -108;
    std::memmove(bytes + int64_t{kMapSize} * at, bytes + int64_t{kMapSize} * (at + 1),
                 static_cast<size_t>(kMapSize) * static_cast<size_t>(m_count - 1 - at));
    Unlock();
    // The count drops only after the later maps have closed the gap; until then the last map
    // exists twice.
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
    else if (index == kAllMaps) {
        first = 0;
        last = m_count - 1;
    }
    // An empty table that still has storage passes for kAllMaps with last = -1, and the copy loop
    // then does nothing.
    if (first >= 0 && last < m_count) {
        unsigned char ramp[kMapSize];
        // Converting to double first keeps the subtraction from overflowing for extreme bounds.
        const double span = static_cast<double>(high) - low + 1;
        for (int i = 0; i < kMapSize; ++i)
            ramp[i] = static_cast<unsigned char>(std::clamp(std::floor(i * span / 256 + 0.5), 0.0, 255.0));
        // The ramp is computed once and copied to each chosen map.
        for (int32_t map = first; map <= last; ++map)
            std::memcpy(bytes + int64_t{kMapSize} * map, ramp, kMapSize);
    }
    Unlock();
}

void CArbitraryMap::CopyFrom(const CArbitraryMap& other)
{
    // Init resets the count without freeing through FreeStorage, so an object that already holds
    // storage must free it first, as operator= does. If SetCount then fails, the copy is left with
    // a count of 0.
    Init(other.m_block.GetController());
    if (SetCount(other.m_count) != 0 || m_count == 0)
        return;
    void* target = Lock();
    const void* source = other.m_block.Lock();
    if (target != nullptr && source != nullptr)
        std::memcpy(target, source, static_cast<size_t>(kMapSize) * static_cast<size_t>(m_count));
    // Each side is unlocked only if its own lock gave an address, since a refused lock counts
    // nothing.
    if (source != nullptr)
        other.m_block.Unlock();
    if (target != nullptr)
        Unlock();
}

CArbitraryMap& CArbitraryMap::operator=(const CArbitraryMap& other)
{
    // A locked table keeps its contents, because someone may hold a pointer into the storage that
    // would be freed. The self check matters too: freeing first would destroy the source.
    if (IsLocked() || this == &other)
        return *this;
    FreeStorage();
    // The table also takes over the controller of the other one.
    CopyFrom(other);
    return *this;
}

bool CArbitraryMap::operator==(const CArbitraryMap& other) const
{
    return this == &other || IsEqual(other);
}

// Allocation sizes must match as well as counts, so a table shrunk from three maps to two differs
// from one allocated for two.
bool CArbitraryMap::IsEqual(const CArbitraryMap& other) const
{
    // A table that shrank keeps its storage and the bytes of the maps it dropped:
    // equal storage does not make equal tables.
    if (m_count != other.m_count || m_block.GetAllocatedBytes() != other.m_block.GetAllocatedBytes())
        return false;
    if (m_block.GetAllocatedBytes() == 0)
        return true;
    const void* a = m_block.Lock();
    const void* b = other.m_block.Lock();
    // The other table's count decides how much is compared; both blocks hold it.
    const int32_t bytes = std::min<int64_t>(int64_t{kMapSize} * other.m_count, m_block.GetAllocatedBytes());
    const bool equal = a != nullptr && b != nullptr && BytesEqual(a, b, bytes);
    if (b != nullptr)
        other.m_block.Unlock();
    if (a != nullptr)
        m_block.Unlock();
    return equal;
}

int16_t CArbitraryMap::ReadFromFile(const NPath& path)
{
    NFileStream stream;
    if (stream.Open(NFile(path), NFileStream::kIn) != 0)
        return -1;
    const int16_t result = ReadAllFromStream(stream, stream.GetSize());
    stream.Close();
    return result;
}

int16_t CArbitraryMap::ReadAllFromStream(NFileStream& stream, int32_t byteCount)
{
    // A size of 700 gives 2 maps and leaves 188 bytes unread; a negative size gives an empty
    // table.
    const int16_t result = SetCount(std::max(byteCount, 0) / kMapSize);
    if (result != 0)
        return result;
    if (m_count == 0)
        return 0;
    unsigned char* bytes = static_cast<unsigned char*>(Lock());
    if (bytes == nullptr)
        return -108;
    ReadFully(stream, bytes, kMapSize * m_count);
    Unlock();
    return 0;
}

int16_t CArbitraryMap::ReadMapFromFile(int16_t index, const NPath& path)
{
    NFileStream stream;
    if (stream.Open(NFile(path), NFileStream::kIn) != 0)
        return -1;
    const int16_t result = ReadMapFromStream(index, stream);
    stream.Close();
    return result;
}

int16_t CArbitraryMap::ReadMapFromStream(int16_t index, NFileStream& stream)
{
    // Fills the gap with identity maps: with one map and index 3, three inserts bring the count to
    // 4, and maps 1 and 2 stay identities. If an insert fails, the maps added so far remain.
    while (index >= m_count) {
        const int16_t result = InsertMap(kLastMap);
        if (result != 0)
            return result;
    }
    Lock();
    unsigned char* map = GetMapPtr(index);
    // A negative index skips the loop above and ends here.
    if (map == nullptr) {
        Unlock();
        return -108;
    }
    ReadFully(stream, map, kMapSize);
    Unlock();
    return 0;
}

int16_t CArbitraryMap::CollectBytes(int16_t index, bool wholeTable, std::string& bytes)
{
    const unsigned char* base = static_cast<const unsigned char*>(Lock());
    if (base == nullptr)
        return -108;
    const unsigned char* map = wholeTable ? base : GetMapPtr(index);
    if (map == nullptr) {
        Unlock();
        return -108;
    }
    const int32_t length = wholeTable ? kMapSize * m_count : kMapSize;
    // The copy lets the lock go before any output starts, and bytes stays valid whatever happens
    // to the table later.
    bytes.assign(reinterpret_cast<const char*>(map), static_cast<size_t>(length));
    Unlock();
    return 0;
}

int16_t CArbitraryMap::WriteFile(const NPath& path, int16_t index, bool wholeTable)
{
    // The old file stays in place until the new one is complete.
    std::string bytes;
    const int16_t result = CollectBytes(index, wholeTable, bytes);
    if (result != 0)
        return result;
    try {
        WriteFileReplacing(path.GetUtf8(), bytes);
    } catch (...) {
        // Must be called inside the catch block, because it takes the exception from
        // std::current_exception.
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
    return 0;
}

int16_t CArbitraryMap::WriteToFile(const NPath& path)
{
    return WriteFile(path, 0, true);
}

int16_t CArbitraryMap::WriteAllToStream(NFileStream& stream)
{
    std::string bytes;
    const int16_t result = CollectBytes(0, true, bytes);
    if (result == 0 && !bytes.empty())
        stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    return result;
}

int16_t CArbitraryMap::WriteMapToFile(int16_t index, const NPath& path)
{
    return WriteFile(path, index, false);
}

int16_t CArbitraryMap::WriteMapToStream(int16_t index, NFileStream& stream)
{
    std::string bytes;
    const int16_t result = CollectBytes(index, false, bytes);
    if (result == 0)
        stream.Write(bytes.data(), kMapSize);
    return result;
}
