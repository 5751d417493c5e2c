/*
 * Holds records back to back in one memory block, each with a type, an id, a name and data bytes.
 * A record is addressed by type, id and a 1-based ordinal among the records sharing both, and is
 * found by walking the block from its start. Additions and replacements meet in PutOrReplace,
 * which grows the block, shifts the records behind and writes the new one. Cached counts per type
 * and id spare appends a walk, until an outside Lock makes them stale. Flattened, the block
 * follows a 4-byte length, and files hold that same form.
 */
#include "libs/utilities/CDataContainer.h"

#include "libs/utilities/BytesEqual.h"
#include "libs/utilities/CSerializer.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/WholeFile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <vector>

namespace {
constexpr uint64_t kMaxBytes = INT32_MAX; // every size must fit the 32-bit fields
constexpr uint32_t kBlock = 10240;
constexpr uint32_t kMinRecord = 12;

// Reads byte by byte, so neither the host's byte order nor the alignment of p matters: the bytes
// 1, 2, 0, 0 give 1 + 2 × 256 = 513.
uint32_t GetLE32(const unsigned char* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void PutLE32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Offset of the data-length field behind a name of length L.
uint32_t LengthOffset(uint32_t nameLength)
{
    // Type, id and the name's length byte take 7 bytes, so the name ends at 7 + L. An even L makes
    // that odd and one pad byte follows: L = 4 gives 12, L = 3 gives 10 without a pad.
    return nameLength % 2 == 0 ? 8 + nameLength : 7 + nameLength;
}

uint64_t SizeFor(uint32_t nameLength, uint64_t dataLength)
{
    // The sum is taken in 64 bits, so a data length near the 32-bit limit cannot wrap to a small
    // size. A 4-byte name with 5 data bytes needs 12 + 4 + 5 = 21, rounded up to 22, which keeps
    // every record at an even offset.
    const uint64_t size = LengthOffset(nameLength) + 4 + dataLength;
    return size + (size & 1);
}

// A length-prefixed copy of a C string, cut at 255 bytes.
struct PascalName
{
    explicit PascalName(const char* text)
    {
        // Null counts as an empty name. The length has to fit the single byte in front, so a text
        // of 300 bytes keeps its first 255.
        const size_t length = text == nullptr ? 0 : std::min<size_t>(std::strlen(text), 255);
        bytes[0] = static_cast<unsigned char>(length);
        if (length > 0)
            std::memcpy(bytes + 1, text, length);
    }
    unsigned char bytes[256] = {};
};

const unsigned char kEmptyName[1] = {0};

const unsigned char* NameOrEmpty(const unsigned char* name)
{
    return name == nullptr ? kEmptyName : name;
}
} // namespace

CDataContainer::CDataContainer(CMemoryController* controller)
{
    Init(controller, kEmptyName);
}

CDataContainer::CDataContainer(CMemoryController* controller, const char* name)
{
    // The temporary PascalName lives until the end of this statement, long enough for Init to copy
    // the name. The other C string overloads rely on the same lifetime.
    Init(controller, PascalName(name).bytes);
}

CDataContainer::CDataContainer(CMemoryController* controller, const unsigned char* name)
{
    Init(controller, name);
}

CDataContainer::CDataContainer(const CDataContainer& other)
{
    // Init makes this a valid empty container first, because the assignment starts by freeing
    // whatever storage the block has.
    Init(other.m_block.GetController(), other.m_name);
    *this = other;
}

CDataContainer::~CDataContainer()
{
    FreeStorage();
}

CDataContainer& CDataContainer::operator=(const CDataContainer& other)
{
    if (this == &other)
        return *this;
    // The old storage is freed before the block is bound to the other container's controller.
    FreeStorage();
    m_tagCountsValid = false; // the copied records are counted when first needed
    m_block.Init(other.m_block.GetController());
    std::memcpy(m_name, other.m_name, sizeof m_name);
    if (other.m_usedBytes > 0 && Reserve(other.m_usedBytes) == 0) {
        CMemoryController* controller = m_block.GetController();
        CMemoryController* otherController = other.m_block.GetController();
        void* target = controller->LockHandle(m_block.GetStorage(), 0);
        const void* source = otherController->LockHandle(other.m_block.GetStorage(), 0);
        if (target != nullptr && source != nullptr) {
            std::memcpy(target, source, other.m_usedBytes);
            // The size is set only after the bytes are copied. If the reservation or either lock
            // fails, this container has the other's name but no records, and no error is reported.
            m_usedBytes = other.m_usedBytes;
        }
        if (source != nullptr)
            otherController->UnlockHandle(other.m_block.GetStorage());
        if (target != nullptr)
            controller->UnlockHandle(m_block.GetStorage());
    }
    return *this;
}

// Compares the record bytes only, in their stored order; the container names play no part. The
// same records in a different order are unequal, and so are containers whose storage cannot be
// locked.
bool CDataContainer::IsEqual(const CDataContainer& other) const
{
    if (m_usedBytes != other.m_usedBytes)
        return false;
    if (m_usedBytes == 0)
        return true;
    CMemoryController* controller = m_block.GetController();
    CMemoryController* otherController = other.m_block.GetController();
    const void* a = controller->LockHandle(m_block.GetStorage(), 0);
    const void* b = otherController->LockHandle(other.m_block.GetStorage(), 0);
    const bool equal = a != nullptr && b != nullptr && BytesEqual(a, b, static_cast<int32_t>(m_usedBytes));
    if (b != nullptr)
        otherController->UnlockHandle(other.m_block.GetStorage());
    if (a != nullptr)
        controller->UnlockHandle(m_block.GetStorage());
    return equal;
}

void CDataContainer::Clear()
{
    FreeStorage();
}

bool CDataContainer::IsEmpty() const
{
    // Goes by the bytes in use, not by the storage: removing the last record leaves the block
    // allocated but the container empty.
    return m_usedBytes == 0;
}

int16_t CDataContainer::AddRecord(uint32_t type, int16_t id, const unsigned char* name, const void* data,
                                  uint32_t size, int32_t* ordinal)
{
    // Ordinals start at 1, so 0 matches no record and PutOrReplace appends. It then sets the place
    // to the new record's ordinal, or leaves 0 when it refuses the size or the data.
    int32_t place = 0;
    const int16_t result = PutRecord(type, id, name, data, size, &place);
    if (ordinal != nullptr)
        *ordinal = place;
    return result;
}

int16_t CDataContainer::AddRecord(uint32_t type, int16_t id, const char* name, const void* data,
                                  uint32_t size, int32_t* ordinal)
{
    return AddRecord(type, id, PascalName(name).bytes, data, size, ordinal);
}

int16_t CDataContainer::InsertRecord(uint32_t type, int16_t id, const unsigned char* name, const void* data,
                                     uint32_t size, int32_t* ordinal)
{
    // An ordinal that exists puts the new record in front of that one and takes over its number,
    // so later records of the same type and id move up by one. An ordinal that doesn't exist, or a
    // null pointer, appends instead, and the ordinal reports where the record went.
    int32_t place = ordinal != nullptr ? *ordinal : 0;
    const int16_t result = PutRecord(type, id, name, data, size, &place);
    if (ordinal != nullptr)
        *ordinal = place;
    return result;
}

int16_t CDataContainer::InsertRecord(uint32_t type, int16_t id, const char* name, const void* data,
                                     uint32_t size, int32_t* ordinal)
{
    return InsertRecord(type, id, PascalName(name).bytes, data, size, ordinal);
}

int16_t CDataContainer::ReplaceRecord(uint32_t type, int16_t id, const unsigned char* name, const void* data,
                                      uint32_t size, int32_t ordinal)
{
    return PutOrReplace(type, id, name, data, size, &ordinal, true);
}

int16_t CDataContainer::ReplaceRecord(uint32_t type, int16_t id, const char* name, const void* data,
                                      uint32_t size, int32_t ordinal)
{
    return ReplaceRecord(type, id, PascalName(name).bytes, data, size, ordinal);
}

int16_t CDataContainer::RemoveRecord(uint32_t type, int16_t id, int32_t ordinal)
{
    const uint32_t offset = FindRecordOffset(type, id, ordinal);
    if (offset == kNoOffset)
        return kNotFound;
    unsigned char* bytes = static_cast<unsigned char*>(m_block.Lock());
    if (bytes == nullptr)
        return LockFailure();
    // The size has to be read before the move, which overwrites this record's header with the
    // records behind it.
    const uint32_t size = RecordSize(bytes + offset);
    std::memmove(bytes + offset, bytes + offset + size, m_usedBytes - offset - size);
    Unlock();
    m_usedBytes -= size;
    // Later records of this type and id drop by one ordinal, and the count has to follow: with
    // three records, removing one leaves 2, and the next append is numbered 3.
    if (m_tagCountsValid)
        --m_tagCounts[TagKey(type, id)];
    return 0;
}

int16_t CDataContainer::GetRecordInfo(uint32_t type, int16_t id, int32_t ordinal, unsigned char* name,
                                      int32_t* size, uint32_t* offset)
{
    const uint32_t at = FindRecordOffset(type, id, ordinal);
    if (at == kNoOffset)
        return kNotFound;
    unsigned char* bytes = static_cast<unsigned char*>(m_block.Lock());
    if (bytes == nullptr)
        return LockFailure();
    unsigned char* record = bytes + at;
    // Copies the length byte along with the name, so the caller's buffer needs up to 256 bytes.
    if (name != nullptr)
        std::memcpy(name, record + 6, size_t{record[6]} + 1);
    if (size != nullptr)
        *size = static_cast<int32_t>(RecordDataSize(record));
    Unlock();
    if (offset != nullptr)
        *offset = at;
    return 0;
}

// Returns the 1-based ordinal of the first match, ready for the other lookups. A result of 0 means
// no match, but also storage that could not be locked.
int32_t CDataContainer::FindRecordByName(uint32_t type, int16_t id, const unsigned char* name)
{
    name = NameOrEmpty(name);
    if (!m_block.HasStorage())
        return 0;
    unsigned char* bytes = static_cast<unsigned char*>(m_block.Lock());
    if (bytes == nullptr) {
        LockFailure();
        return 0;
    }
    int32_t ordinal = 0;
    int32_t found = 0;
    for (uint32_t offset = 0; offset < m_usedBytes; offset += RecordSize(bytes + offset)) {
        const unsigned char* record = bytes + offset;
        if (RecordType(record) != type || RecordId(record) != id)
            continue;
        ++ordinal;
        // The comparison includes the length byte, so a name never matches a longer one that
        // merely starts with it: for "ab" and "abc" the bytes 2 and 3 already differ.
        if (BytesEqual(record + 6, name, int32_t{name[0]} + 1)) {
            found = ordinal;
            break;
        }
    }
    Unlock();
    return found;
}

int32_t CDataContainer::FindRecordByName(uint32_t type, int16_t id, const char* name)
{
    return FindRecordByName(type, id, PascalName(name).bytes);
}

int16_t CDataContainer::GetRecordData(uint32_t type, int16_t id, int32_t ordinal, void* data,
                                      uint32_t* length)
{
    const uint32_t offset = FindRecordOffset(type, id, ordinal);
    if (offset == kNoOffset)
        return kNotFound;
    unsigned char* bytes = static_cast<unsigned char*>(m_block.Lock());
    if (bytes == nullptr)
        return LockFailure();
    unsigned char* record = bytes + offset;
    // On entry the length is the room in the buffer, on return the bytes copied. With room for 10
    // and a record of 25, 10 bytes are copied and the result is still 0; GetRecordInfo tells the
    // full size. A null length leaves no room, so nothing is copied.
    const uint32_t room = length != nullptr ? *length : 0;
    const uint32_t copied = std::min(room, RecordDataSize(record));
    if (copied > 0 && data != nullptr)
        std::memcpy(data, RecordData(record), copied);
    if (length != nullptr)
        *length = data != nullptr ? copied : 0;
    Unlock();
    return 0;
}

int16_t CDataContainer::GetRecordPtr(uint32_t type, int16_t id, int32_t ordinal, void** record, int32_t* size)
{
    const uint32_t offset = FindRecordOffset(type, id, ordinal);
    if (offset == kNoOffset)
        return kNotFound;
    // FindRecordOffset has released its own lock by now, so a lock seen here belongs to the
    // caller, who must hold one for the address to stay good. Without it the result is still 0 and
    // both outputs stay untouched. The address is that of the record's header; RecordData leads
    // from there to its data.
    if (IsLocked() && Bytes() != nullptr) {
        unsigned char* at = Bytes() + offset;
        if (record != nullptr)
            *record = at;
        if (size != nullptr)
            *size = static_cast<int32_t>(RecordDataSize(at));
    }
    return 0;
}

int16_t CDataContainer::GetRecordDataByName(uint32_t type, int16_t id, const unsigned char* name, void* data,
                                            uint32_t* length)
{
    const int32_t ordinal = FindRecordByName(type, id, name);
    return ordinal == 0 ? kNotFound : GetRecordData(type, id, ordinal, data, length);
}

int16_t CDataContainer::GetRecordDataByName(uint32_t type, int16_t id, const char* name, void* data,
                                            uint32_t* length)
{
    return GetRecordDataByName(type, id, PascalName(name).bytes, data, length);
}

int16_t CDataContainer::GetRecordPtrByName(uint32_t type, int16_t id, const unsigned char* name,
                                           void** record, int32_t* size)
{
    const int32_t ordinal = FindRecordByName(type, id, name);
    return ordinal == 0 ? kNotFound : GetRecordPtr(type, id, ordinal, record, size);
}

int16_t CDataContainer::GetRecordPtrByName(uint32_t type, int16_t id, const char* name, void** record,
                                           int32_t* size)
{
    return GetRecordPtrByName(type, id, PascalName(name).bytes, record, size);
}

uint32_t CDataContainer::RecordType(const void* record) const
{
    return GetLE32(static_cast<const unsigned char*>(record));
}

int16_t CDataContainer::RecordId(const void* record) const
{
    const auto* p = static_cast<const unsigned char*>(record);
    // Going through 16 unsigned bits brings negative ids back: the bytes 254 and 255 make 65534,
    // which becomes -2.
    return static_cast<int16_t>(static_cast<uint16_t>(p[4] | p[5] << 8));
}

unsigned char* CDataContainer::RecordName(void* record) const
{
    return static_cast<unsigned char*>(record) + 6;
}

uint32_t CDataContainer::RecordDataSize(const void* record) const
{
    const auto* p = static_cast<const unsigned char*>(record);
    // The length field has no fixed place: the name's length byte at offset 6 decides where it is.
    // The pointer must therefore be the start of a whole record.
    return GetLE32(p + LengthOffset(p[6]));
}

void* CDataContainer::RecordData(void* record) const
{
    auto* p = static_cast<unsigned char*>(record);
    return p + LengthOffset(p[6]) + 4;
}

int32_t CDataContainer::CountRecords(uint32_t type, int16_t id)
{
    int32_t count = 0;
    CountMatching(type, id, &count);
    return count;
}

int32_t CDataContainer::CountAllRecords()
{
    // Type 0 together with id 0 makes CountMatching count every record.
    return CountRecords(0, 0);
}

// Lets a caller who holds the lock step through the records: adding the result to the address
// gives the next record, and 0 ends the walk. With records of 12 and 22 bytes the calls return 12,
// then 22, then 0 at start + 34. The address must be the start of a record, since only the block's
// bounds are checked.
int32_t CDataContainer::ReadRecordAt(void* record, uint32_t* type, int16_t* id, unsigned char* name,
                                     int32_t* size, void** data)
{
    if (!m_block.HasStorage() || !IsLocked() || Bytes() == nullptr)
        return 0;
    auto* at = static_cast<unsigned char*>(record);
    if (at < Bytes() || at >= Bytes() + m_usedBytes)
        return 0;
    if (type != nullptr)
        *type = RecordType(at);
    if (id != nullptr)
        *id = RecordId(at);
    if (name != nullptr)
        std::memcpy(name, at + 6, size_t{at[6]} + 1);
    if (size != nullptr)
        *size = static_cast<int32_t>(RecordDataSize(at));
    if (data != nullptr)
        *data = RecordData(at);
    return static_cast<int32_t>(RecordSize(at));
}

// Meant for callers who work on the raw records. Members that only read, or that keep the counts
// right themselves, lock m_block directly so the counts stay valid.
void* CDataContainer::Lock()
{
    // Whoever holds the address may rewrite records.
    m_tagCountsValid = false;
    return m_block.Lock();
}

void CDataContainer::Unlock()
{
    // Unlocking does not make the counts valid again; that takes a CountMatching walk with no
    // other lock held, or freeing the storage.
    m_block.Unlock();
}

bool CDataContainer::IsLocked() const
{
    return m_block.IsLocked();
}

uint32_t CDataContainer::GetFlattenedSize() const
{
    return m_usedBytes + 4;
}

int16_t CDataContainer::Flatten(void* buffer)
{
    // The buffer must have room for GetFlattenedSize bytes. The length is written before the lock
    // is tried, so after a failure the buffer holds a header without its records.
    unsigned char* cursor = static_cast<unsigned char*>(buffer);
    CSerializer serializer(&cursor);
    serializer.WriteInt32(static_cast<int>(m_usedBytes));
    if (m_usedBytes == 0)
        return 0;
    const void* bytes = m_block.Lock();
    if (bytes == nullptr) {
        // Called only to balance the lock count; its code is dropped in favour of -108.
        LockFailure();
        return -108;
    }
    serializer.WriteBytes(bytes, static_cast<int>(m_usedBytes));
    Unlock();
    return 0;
}

int16_t CDataContainer::Unflatten(const void* buffer)
{
    // The old records go first, so any failure below leaves the container empty. This overload
    // takes the stored length on faith; the one with a length argument checks it before coming
    // here.
    FreeStorage();
    unsigned char* cursor = static_cast<unsigned char*>(const_cast<void*>(buffer));
    CSerializer serializer(&cursor);
    int stored = 0;
    serializer.ReadInt32(stored);
    const auto total = static_cast<uint32_t>(stored);
    if (total == 0)
        return 0;
    if (total >= kMaxBytes)
        return -108;
    const int16_t result = Reserve(total);
    if (result != 0)
        return result;
    // Taking the container's own Lock marks the counts as stale, which is needed because the bytes
    // read in have not been counted.
    unsigned char* bytes = static_cast<unsigned char*>(Lock());
    if (bytes == nullptr)
        return LockFailure();
    serializer.ReadBytes(bytes, static_cast<int>(total));
    // Keep the whole records only; a record that would run past the end (or
    // whose header does not fit) ends the container where it starts.
    uint32_t offset = 0;
    while (offset < total) {
        const uint32_t left = total - offset;
        // The order of the tests matters: the name length at offset 6 may be read only once 12
        // bytes are known to remain, and the data length only once its field fits too. With 12
        // bytes left and a name length of 9, the header needs 16 + 4 = 20, so the walk stops.
        if (left < kMinRecord || left < LengthOffset(bytes[offset + 6]) + 4)
            break;
        const uint64_t size = SizeFor(bytes[offset + 6], RecordDataSize(bytes + offset));
        if (size > left)
            break;
        offset += static_cast<uint32_t>(size);
    }
    // Every later walk steps from record to record without checking bounds, and relies on the used
    // size ending exactly where a whole record ends.
    m_usedBytes = offset;
    Unlock();
    return 0;
}

int16_t CDataContainer::Unflatten(const void* buffer, int32_t length)
{
    if (buffer == nullptr || length < 4)
        return -108;
    unsigned char* cursor = static_cast<unsigned char*>(const_cast<void*>(buffer));
    int stored = 0;
    CSerializer(&cursor).ReadInt32(stored);
    const auto total = static_cast<uint32_t>(stored);
    // A negative length becomes a huge unsigned value and fails the first test. With 20 bytes
    // given, a stored length of 16 passes and 17 is refused. Refusing here leaves the present
    // records alone.
    if (total >= kMaxBytes || int64_t{total} > int64_t{length} - 4)
        return -108;
    return Unflatten(buffer);
}

int16_t CDataContainer::ReadFromFile(const std::string& path)
{
    std::vector<unsigned char> bytes;
    tvrk::base::WholeFileStatus status = tvrk::base::WholeFileStatus::kCannotRead;
    try {
        status = tvrk::base::ReadWholeFile(path, kMaxBytes, bytes);
    } catch (const std::bad_alloc&) {
        return -108;
    }
    if (status == tvrk::base::WholeFileStatus::kTooLarge)
        return -108;
    if (status != tvrk::base::WholeFileStatus::kRead)
        return -1;
    if (bytes.empty())
        return 0;
    // A header the file does not hold in full is a damaged file, not a lack of memory.
    if (bytes.size() < 4)
        return -1;
    unsigned char* cursor = bytes.data();
    int stored = 0;
    CSerializer(&cursor).ReadInt32(stored);
    // More bytes announced than follow the header also means a damaged file, hence -1; Unflatten
    // would answer -108. Surplus bytes at the end of the file are accepted and ignored.
    if (static_cast<uint32_t>(stored) > bytes.size() - 4)
        return -1;
    return Unflatten(bytes.data(), static_cast<int32_t>(bytes.size()));
}

int16_t CDataContainer::WriteToFile(const std::string& path)
{
    std::vector<unsigned char> bytes;
    try {
        bytes.resize(GetFlattenedSize());
    } catch (const std::bad_alloc&) {
        return -108;
    }
    // The whole image is built in memory first, so a failure to lock the records returns before
    // the file is touched.
    const int16_t result = Flatten(bytes.data());
    if (result != 0)
        return result;
    try {
        tvrk::base::AtomicFile::Write(path, bytes.data(), bytes.size());
    } catch (const std::system_error&) {
        return -36;
    }
    return 0;
}

// For constructors only: it resets the size and the counts without freeing any storage.
void CDataContainer::Init(CMemoryController* controller, const unsigned char* name)
{
    m_block.Init(controller);
    name = NameOrEmpty(name);
    std::memset(m_name, 0, sizeof m_name);
    std::memcpy(m_name, name, size_t{name[0]} + 1);
    m_usedBytes = 0;
    m_tagCounts.clear();
    // With no records, an empty map is a correct count, so the first appends need no walk.
    m_tagCountsValid = true;
}

int16_t CDataContainer::Reserve(uint32_t n)
{
    // Whole blocks of 10240 bytes, always more than n.
    uint64_t wanted = (uint64_t{n} / kBlock + 1) * kBlock;
    const uint64_t allocated = m_block.GetAllocatedBytes();
    if (m_block.HasStorage() && wanted > allocated) {
        // A block that must grow grows by half again at least, so that filling a
        // container record by record copies each byte a bounded number of times
        // instead of the whole content every 10 KB.
        const uint64_t half = ((allocated + allocated / 2) / kBlock + 1) * kBlock;
        // With 40960 bytes allocated and 45000 asked for, whole blocks give 51200, but half again
        // gives 71680, and the larger wins. The cap keeps this extra growth within 32-bit sizes.
        wanted = std::max(wanted, std::min(half, kMaxBytes / kBlock * kBlock));
    }
    return m_block.Reserve(static_cast<int64_t>(wanted), m_usedBytes);
}

void CDataContainer::FreeStorage()
{
    m_block.FreeStorage();
    m_usedBytes = 0;
    m_tagCounts.clear();
    m_tagCountsValid = true;
}

int16_t CDataContainer::PutRecord(uint32_t type, int16_t id, const unsigned char* name, const void* data,
                                  uint32_t size, int32_t* ordinal)
{
    return PutOrReplace(type, id, name, data, size, ordinal, false);
}

int16_t CDataContainer::PutOrReplace(uint32_t type, int16_t id, const unsigned char* name, const void* data,
                                     uint32_t size, int32_t* ordinal, bool replace)
{
    // The name and the data may come from this container's own records (a record
    // copied whole): both must survive the move below. The name is short: always copied.
    unsigned char nameCopy[256];
    name = NameOrEmpty(name);
    std::memcpy(nameCopy, name, size_t{name[0]} + 1);
    name = nameCopy;
    const uint64_t newSize = SizeFor(name[0], size);
    // Holding the total below the limit lets the later sums and casts to 32 bits go through
    // without overflow. Null data is accepted only with size 0.
    if (newSize + m_usedBytes >= kMaxBytes || (size > 0 && data == nullptr))
        return -108;
    std::vector<unsigned char> ownCopy;
    if (Bytes() != nullptr && size > 0) {
        const auto* from = static_cast<const unsigned char*>(data);
        if (from >= Bytes() && from < Bytes() + m_block.GetAllocatedBytes()) {
            ownCopy.assign(from, from + size);
            data = ownCopy.data();
        }
    }
    uint32_t offset = m_usedBytes;
    uint32_t oldSize = 0;
    if (replace) {
        // A replacement needs an existing record. Unlike an insertion, it does not fall back to
        // appending.
        offset = FindRecordOffset(type, id, *ordinal);
        if (offset == kNoOffset)
            return kNotFound;
        const unsigned char* bytes = static_cast<const unsigned char*>(m_block.Lock());
        if (bytes == nullptr)
            return LockFailure();
        oldSize = RecordSize(bytes + offset);
        Unlock();
    } else if (!m_block.HasStorage()) {
        *ordinal = 1;
    } else {
        const uint32_t found = *ordinal >= 1 ? FindRecordOffset(type, id, *ordinal) : kNoOffset;
        if (found != kNoOffset)
            offset = found;
        else
            *ordinal = AppendOrdinal(type, id);
    }
    const auto grownBytes = static_cast<uint32_t>(m_usedBytes + newSize - oldSize);
    // Even when a replacement shrinks the content, the block must still hold all the old bytes,
    // because the move below starts from the old layout.
    int16_t result = Reserve(std::max(grownBytes, m_usedBytes));
    if (result != 0)
        return result;
    // The block's own lock: this write keeps the counts true by itself.
    unsigned char* bytes = static_cast<unsigned char*>(m_block.Lock());
    if (bytes == nullptr)
        return LockFailure();
    // For an insertion the old size is 0 and this opens a gap; for an append it moves nothing.
    // Replacing 22 bytes at offset 40 with 30, out of 100 used, moves the last 38 bytes from 62 to
    // 70 and leaves 108 in use. The ranges may overlap, hence memmove.
    std::memmove(bytes + offset + newSize, bytes + offset + oldSize, m_usedBytes - offset - oldSize);
    WriteRecord(bytes + offset, type, id, name, data, size);
    m_block.Unlock();
    m_usedBytes = grownBytes;
    // A replacement keeps type and id, so only a new record raises the count.
    if (!replace && m_tagCountsValid)
        ++m_tagCounts[TagKey(type, id)];
    return 0;
}

uint32_t CDataContainer::FindRecordOffset(uint32_t type, int16_t id, int32_t ordinal)
{
    if (!m_block.HasStorage() || ordinal < 1)
        return kNoOffset;
    const unsigned char* bytes = static_cast<const unsigned char*>(m_block.Lock());
    if (bytes == nullptr) {
        LockFailure();
        return kNoOffset;
    }
    uint32_t result = kNoOffset;
    int32_t seen = 0;
    for (uint32_t offset = 0; offset < m_usedBytes; offset += RecordSize(bytes + offset)) {
        // The count of matches goes up only after type and id have both matched, so the order of
        // these conditions is what makes the ordinal relative to the pair. For kinds A, B, A,
        // ordinal 2 of A is the third record.
        if (RecordType(bytes + offset) == type && RecordId(bytes + offset) == id && ++seen == ordinal) {
            result = offset;
            break;
        }
    }
    Unlock();
    return result;
}

void CDataContainer::CountMatching(uint32_t type, int16_t id, int32_t* count)
{
    *count = 0;
    if (!m_block.HasStorage())
        return;
    // With no lock held outside, nobody can change the records under the walk,
    // so it also refreshes the counts that number appended records.
    const bool refresh = !IsLocked();
    const unsigned char* bytes = static_cast<const unsigned char*>(m_block.Lock());
    if (bytes == nullptr) {
        LockFailure();
        return;
    }
    const bool all = type == 0 && id == 0;
    // The refresh counts every kind, not just the one asked for, so one walk serves later appends
    // of any kind.
    if (refresh)
        m_tagCounts.clear();
    for (uint32_t offset = 0; offset < m_usedBytes; offset += RecordSize(bytes + offset)) {
        const uint32_t recordType = RecordType(bytes + offset);
        const int16_t recordId = RecordId(bytes + offset);
        if (all || (recordType == type && recordId == id))
            ++*count;
        if (refresh)
            ++m_tagCounts[TagKey(recordType, recordId)];
    }
    Unlock();
    // A walk made under an outside lock leaves the counts invalid, because the holder may still
    // rewrite records.
    m_tagCountsValid = refresh;
}

int32_t CDataContainer::AppendOrdinal(uint32_t type, int16_t id)
{
    if (m_tagCountsValid) {
        const auto it = m_tagCounts.find(TagKey(type, id));
        // A kind missing from the map has no records yet, so its first one gets 1. If the counts
        // are stale, the walk below also rebuilds them when no lock is held, and the next append
        // is quick again.
        return (it != m_tagCounts.end() ? it->second : 0) + 1;
    }
    return CountRecords(type, id) + 1;
}

uint32_t CDataContainer::RecordSizeFor(const unsigned char* name, uint32_t size) const
{
    return static_cast<uint32_t>(SizeFor(NameOrEmpty(name)[0], size));
}

uint32_t CDataContainer::RecordSize(const void* record) const
{
    const auto* p = static_cast<const unsigned char*>(record);
    return static_cast<uint32_t>(SizeFor(p[6], RecordDataSize(p)));
}

// Needs the room that SizeFor computes. A 4-byte name with 5 data bytes puts the type at 0, the id
// at 4, the name with its length byte at 6 to 10, a pad at 11, the data length at 12, the data at
// 16 to 20 and a pad at 21.
void CDataContainer::WriteRecord(void* record, uint32_t type, int16_t id, const unsigned char* name,
                                 const void* data, uint32_t size)
{
    auto* p = static_cast<unsigned char*>(record);
    name = NameOrEmpty(name);
    const uint32_t nameLength = name[0];
    const uint32_t lengthAt = LengthOffset(nameLength);
    PutLE32(p, type);
    p[4] = static_cast<unsigned char>(static_cast<uint16_t>(id));
    p[5] = static_cast<unsigned char>(static_cast<uint16_t>(id) >> 8);
    std::memcpy(p + 6, name, nameLength + 1);
    if (lengthAt > 7 + nameLength)
        p[7 + nameLength] = 0; // pad
    PutLE32(p + lengthAt, size);
    if (size > 0)
        std::memcpy(p + lengthAt + 4, data, size);
    // Pad bytes are zeroed because the space may still hold old record bytes, and IsEqual compares
    // pads along with everything else.
    if ((lengthAt + 4 + size) % 2 != 0)
        p[lengthAt + 4 + size] = 0; // pad
}

void CDataContainer::GetName(unsigned char* name) const
{
    std::memcpy(name, m_name, size_t{m_name[0]} + 1);
}

// Call it once, right after a lock that gave no address: without storage it takes back one count,
// and a second call would take back one that belongs to another holder.
int16_t CDataContainer::LockFailure()
{
    // A lock asked for without storage is counted although it got no address;
    // one the controller refused is not.
    if (!m_block.HasStorage())
        Unlock();
    CMemoryController* controller = m_block.GetController();
    return controller != nullptr ? controller->GetFailureCode() : -108;
}
