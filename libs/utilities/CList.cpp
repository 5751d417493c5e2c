/*
 * Keeps equal-sized items as raw bytes in one controller block, with item i at byte i *
 * m_itemSize. Inserting reserves room first, moves bytes under a short lock and raises m_count
 * last. Locks are counted, so reading, overwriting and swapping items also work under a caller's
 * lock, while inserting, removing and moving refuse it. The flattened form is a 12-byte header
 * (count, item size, growth block) followed by the items, and reading it checks the header before
 * reserving.
 */
#include "libs/utilities/CList.h"

#include "libs/utilities/BytesEqual.h"
#include "libs/utilities/CSerializer.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes to reserve for n items, or -1 when that is not representable.
int64_t ReservationBytes(int64_t n, int32_t growBy, int32_t itemSize)
{
    if (n < 0 || growBy < 1 || itemSize < 0)
        return -1;
    // Whole growth blocks, one more than n / growBy: with growBy 100 and itemSize 4, n = 0 or 99
    // gives 400 bytes and n = 100 gives 800. The 64-bit product cannot overflow, since the rounded
    // count is at most n + growBy.
    const int64_t bytes = (n / growBy + 1) * growBy * int64_t{itemSize};
    return bytes > INT32_MAX ? -1 : bytes;
}

struct ListHeader
{
    int count = 0;
    int itemSize = 0;
    int growBy = 0;

    // Stored values come from outside: what the fields themselves cannot hold.
    bool Plausible() const
    {
        // growBy is a divisor in ReservationBytes, hence at least 1. An item size of 0 passes only
        // with a count of 0, the state of a list whose item size has not been set yet.
        return count >= 0 && itemSize >= 0 && growBy >= 1 && (count == 0 || itemSize > 0);
    }
};

// Reads the 12-byte header and leaves the cursor after it.
ListHeader ReadListHeader(unsigned char*& cursor)
{
    ListHeader h;
    CSerializer(&cursor).ReadInt32(h.count).ReadInt32(h.itemSize).ReadInt32(h.growBy);
    return h;
}

} // namespace

CList::CList(const CList& source)
{
    // CopyFrom keeps this list's own controller, so the block needs one before the call.
    m_block.Init(source.m_block.GetController());
    CopyFrom(source);
}

CList::CList(int32_t growBy, CMemoryController* controller) : CList(growBy, controller, 0, 0) {}

CList::CList(int32_t growBy, CMemoryController* controller, int32_t itemSize)
    : CList(growBy, controller, itemSize, 0)
{
}

CList::CList(int32_t growBy, CMemoryController* controller, int32_t itemSize, int32_t initialCount)
    : m_itemSize(itemSize), m_growBy(growBy)
{
    m_block.Init(controller);
    // Reads m_itemSize and m_growBy, which are therefore set before the body runs. This only makes
    // room: m_count stays 0, and InsertItems reserves again for what it adds.
    Reserve(initialCount);
}

CList::CList(CMemoryController* controller) : CList(100, controller, 0, 0) {}

CList::CList(CMemoryController* controller, int32_t itemSize) : CList(100, controller, itemSize, 0) {}

CList::CList(CMemoryController* controller, int32_t itemSize, int32_t initialCount)
    : CList(100, controller, itemSize, initialCount)
{
}

CList::~CList()
{
    FreeStorage();
}

CList& CList::operator=(const CList& other)
{
    if (IsLocked() || this == &other)
        return *this;
    // The self test above matters here: freeing would empty the source as well.
    FreeStorage();
    CopyFrom(other);
    return *this;
}

bool CList::operator==(const CList& other) const
{
    return this == &other || IsEqual(other);
}

CMemoryController* CList::GetController() const
{
    return m_block.GetController();
}

int16_t CList::Reset()
{
    FreeStorage();
    // For 0 items ReservationBytes still counts one growth block, so the emptied list starts with
    // room for m_growBy items. Item size and growth block are kept.
    return Reserve(0);
}

void CList::SetItemSize(int32_t itemSize)
{
    // Item offsets are computed from m_itemSize, so it stays fixed while items are stored and the
    // call is then ignored.
    if (m_count <= 0)
        m_itemSize = itemSize;
}

int32_t CList::GetItemSize() const
{
    return m_itemSize;
}

void CList::SetGrowBy(int32_t growBy)
{
    m_growBy = growBy;
}

int16_t CList::Grow(int32_t n)
{
    if (IsLocked())
        return -108;
    // Room for n items beyond the present ones; m_count does not change. The sum is formed in 64
    // bits so that it can be refused instead of wrapping.
    const int64_t wanted = int64_t{m_count} + n;
    if (wanted > INT32_MAX)
        return -108;
    return Reserve(static_cast<int32_t>(wanted));
}

int32_t CList::GetCount() const
{
    return m_count;
}

int32_t CList::ResolveIndex(int32_t index) const
{
    if (index == kLastItem)
        index = m_count - 1;
    // In an empty list kLastItem has become 0 - 1 = -1, which this test rejects like any other bad
    // index.
    return index >= 0 && index < m_count ? index : -1;
}

bool CList::SetItem(int32_t index, const void* source)
{
    index = ResolveIndex(index);
    if (index < 0 || source == nullptr)
        return false;
    // A nested lock of its own, so the call works whether or not the caller holds one.
    unsigned char* bytes = static_cast<unsigned char*>(Lock());
    if (bytes == nullptr)
        return false;
    std::memcpy(bytes + int64_t{index} * m_itemSize, source, static_cast<size_t>(m_itemSize));
    Unlock();
    return true;
}

bool CList::GetItem(int32_t index, void* target) const
{
    index = ResolveIndex(index);
    if (index < 0 || target == nullptr)
        return false;
    const unsigned char* bytes = static_cast<const unsigned char*>(Lock());
    if (bytes == nullptr)
        return false;
    std::memcpy(target, bytes + int64_t{index} * m_itemSize, static_cast<size_t>(m_itemSize));
    Unlock();
    return true;
}

void* CList::GetItemPtr(int32_t index) const
{
    index = ResolveIndex(index);
    // Takes no lock itself: the pointer is good only while the caller's lock pins the storage.
    if (index < 0 || !IsLocked() || m_block.GetAddress() == nullptr)
        return nullptr;
    return m_block.GetAddress() + int64_t{index} * m_itemSize;
}

int32_t CList::AddItems(const void* source, int32_t n)
{
    return n < 1 ? -1 : InsertItems(m_count, source, n);
}

int32_t CList::InsertItems(int32_t index, const void* source, int32_t n)
{
    if (n < 1 || IsLocked() || source == nullptr || m_itemSize == 0)
        return -1;
    const int64_t newCount = int64_t{m_count} + n;
    // Reserved before any byte moves, so a failure leaves the items and m_count as they were.
    if (newCount > INT32_MAX || Reserve(static_cast<int32_t>(newCount)) != 0)
        return -1;
    // kLastItem is not resolved here: clamping makes it m_count, so it appends, and a negative
    // index becomes 0. The clamped value is what the caller gets back.
    index = std::clamp(index, 0, m_count);
    unsigned char* bytes = static_cast<unsigned char*>(Lock());
    if (bytes == nullptr)
        return -1;
    // With 5 items of 4 bytes, index 2 and n = 2, the 3 items from byte 8 move to byte 16 and the
    // new ones fill bytes 8 to 15.
    const size_t itemSize = static_cast<size_t>(m_itemSize);
    // Moved in place: no scratch block, so nothing can fail half-way.
    std::memmove(bytes + (index + int64_t{n}) * m_itemSize, bytes + int64_t{index} * m_itemSize,
                 static_cast<size_t>(m_count - index) * itemSize);
    std::memcpy(bytes + int64_t{index} * m_itemSize, source, static_cast<size_t>(n) * itemSize);
    Unlock();
    m_count = static_cast<int32_t>(newCount);
    return index;
}

void CList::RemoveItems(int32_t index, int32_t n)
{
    if (IsLocked() || m_count <= 0 || n < 1)
        return;
    // kLastItem stands for the last n items here: with 5 items and n = 3 it becomes index 2.
    if (index == kLastItem)
        index = std::max(0, m_count - n);
    if (index < 0 || index >= m_count)
        return;
    n = std::min(n, m_count - index);
    unsigned char* bytes = static_cast<unsigned char*>(Lock());
    if (bytes == nullptr)
        return;
    // With 5 items, index 1 and n = 2, the 2 items behind move from index 3 to index 1. The
    // allocation is not reduced.
    const int32_t behind = m_count - index - n;
    std::memmove(bytes + int64_t{index} * m_itemSize, bytes + (int64_t{index} + n) * m_itemSize,
                 static_cast<size_t>(behind) * static_cast<size_t>(m_itemSize));
    Unlock();
    m_count -= n;
}

bool CList::SwapItems(int32_t i, int32_t j)
{
    if (i < 0 || j < 0 || m_count <= 0)
        return false;
    // Indexes past the end mean the last item, which also covers kLastItem.
    i = std::min(i, m_count - 1);
    j = std::min(j, m_count - 1);
    if (i == j)
        return true;
    unsigned char* bytes = static_cast<unsigned char*>(Lock());
    if (bytes == nullptr)
        return false;
    std::swap_ranges(bytes + int64_t{i} * m_itemSize, bytes + (int64_t{i} + 1) * m_itemSize,
                     bytes + int64_t{j} * m_itemSize);
    Unlock();
    return true;
}

bool CList::MoveItems(int32_t from, int32_t to, int32_t n)
{
    if (m_count < n || from < 0 || to < 0 || n < 0)
        return false;
    // A range reaching past the end is pulled back to the last n places: with 6 items and n = 2, a
    // start of 9 becomes 4.
    if (int64_t{from} + n > m_count)
        from = m_count - n;
    if (int64_t{to} + n > m_count)
        to = m_count - n;
    if (IsLocked())
        return false;
    if (from == to || n == 0)
        return true;
    unsigned char* bytes = static_cast<unsigned char*>(Lock());
    if (bytes == nullptr)
        return false;
    // The index to is where the moved items start afterwards. For A B C D E F with from 1, to 3
    // and n 2, rotating places 1 to 4 gives A D E B C F.
    const int64_t size = m_itemSize;
    if (from < to)
        std::rotate(bytes + from * size, bytes + (int64_t{from} + n) * size,
                    bytes + (int64_t{to} + n) * size);
    else
        std::rotate(bytes + to * size, bytes + from * size, bytes + (int64_t{from} + n) * size);
    Unlock();
    return true;
}

int32_t CList::IndexOf(const void* item) const
{
    if (item == nullptr || m_count <= 0)
        return -1;
    const unsigned char* bytes = static_cast<const unsigned char*>(Lock());
    if (bytes == nullptr)
        return -1;
    int32_t found = -1;
    for (int32_t i = 0; i < m_count; ++i) {
        // The lowest matching index wins, so RemoveItem takes out only the first of several
        // duplicates.
        if (BytesEqual(bytes + int64_t{i} * m_itemSize, item, m_itemSize)) {
            found = i;
            break;
        }
    }
    Unlock();
    return found;
}

void CList::RemoveItem(const void* item)
{
    const int32_t index = IndexOf(item);
    if (index >= 0)
        RemoveItems(index, 1);
}

// Calls nest, and each successful one needs its own Unlock. A null result counted nothing, so it
// must not be followed by Unlock, which could release a lock held by someone else.
void* CList::Lock() const
{
    return m_block.Lock();
}

void CList::Unlock() const
{
    m_block.Unlock();
}

bool CList::IsLocked() const
{
    return m_block.IsLocked();
}

int32_t CList::GetFlattenedSize() const
{
    return 12 + m_count * m_itemSize;
}

int32_t CList::GetFlattenedHeaderSize() const
{
    // GetFlattenedSize is virtual, so bytes added by a derived class count as header: 12 for a
    // plain list, 16 for CFIFO.
    return GetFlattenedSize() - m_count * m_itemSize;
}

int16_t CList::Flatten(void* buffer) const
{
    int32_t written = 0;
    return Flatten(buffer, &written);
}

int16_t CList::Flatten(void* buffer, int32_t* written) const
{
    unsigned char* cursor = static_cast<unsigned char*>(buffer);
    CSerializer serializer(&cursor);
    serializer.WriteInt32(m_count).WriteInt32(m_itemSize).WriteInt32(m_growBy);
    int16_t result = 0;
    const int32_t itemBytes = m_count * m_itemSize;
    if (itemBytes > 0) {
        const void* bytes = Lock();
        if (bytes == nullptr)
            result = -108;
        else {
            serializer.WriteBytes(bytes, itemBytes);
            Unlock();
        }
    }
    // The serializer advances cursor through its address, so the distance is what was really
    // written: just the 12 header bytes when the lock failed.
    if (written != nullptr)
        *written = static_cast<int32_t>(cursor - static_cast<unsigned char*>(buffer));
    return result;
}

int16_t CList::Unflatten(const void* buffer)
{
    int32_t read = 0;
    return Unflatten(buffer, &read);
}

int16_t CList::Unflatten(const void* buffer, int32_t* read)
{
    // Freed before the header is looked at, so a refusal leaves the list empty, unlike the form
    // with a length.
    FreeStorage();
    unsigned char* cursor = static_cast<unsigned char*>(const_cast<void*>(buffer));
    const ListHeader h = ReadListHeader(cursor);
    if (read != nullptr)
        *read = 12;
    // Only the items' own bytes are reserved, as with a length: the growth block sizes
    // later growth, and a header asking for a huge one reserves nothing for it here.
    const int64_t itemBytes = int64_t{h.count} * h.itemSize;
    if (!h.Plausible() || itemBytes > INT32_MAX || ReservationBytes(h.count, h.growBy, h.itemSize) < 0)
        return -108;
    CSerializer serializer(&cursor);
    return TakeItems(serializer, h.count, h.itemSize, h.growBy, itemBytes, read);
}

int16_t CList::Unflatten(const void* buffer, int32_t length, int32_t* read)
{
    if (read != nullptr)
        *read = 0;
    if (buffer == nullptr || length < 12)
        return -108;
    unsigned char* cursor = static_cast<unsigned char*>(const_cast<void*>(buffer));
    const ListHeader h = ReadListHeader(cursor);
    // Every field is checked against the input before the list changes or anything
    // is reserved.
    const int64_t itemBytes = int64_t{h.count} * h.itemSize;
    // Bounded by the input, the product also fits the 32-bit arithmetic in TakeItems. A length of
    // 52 leaves 40 bytes: 10 items of 4 pass, 11 are refused, and surplus input is allowed.
    if (!h.Plausible() || itemBytes > int64_t{length} - 12)
        return -108;
    FreeStorage();
    if (read != nullptr)
        *read = 12;
    CSerializer serializer(&cursor);
    return TakeItems(serializer, h.count, h.itemSize, h.growBy, itemBytes, read);
}

int16_t CList::TakeItems(CSerializer& serializer, int32_t count, int32_t itemSize, int32_t growBy,
                         int64_t reservedBytes, int32_t* read)
{
    // Both callers have freed the old storage and checked the header. Init leaves m_count at 0, so
    // a failed reservation returns with an empty list.
    Init(m_block.GetController(), itemSize, growBy);
    const int16_t result = reservedBytes < 0   ? Reserve(count)
                           : reservedBytes > 0 ? m_block.Reserve(reservedBytes, 0)
                                               : int16_t{0};
    if (result != 0)
        return result;
    m_count = count;
    const int32_t itemBytes = count * itemSize;
    if (itemBytes > 0) {
        void* bytes = Lock();
        if (bytes == nullptr) {
            m_count = 0;
            return -108;
        }
        serializer.ReadBytes(bytes, itemBytes);
        Unlock();
    }
    if (read != nullptr)
        *read = 12 + itemBytes;
    return 0;
}

void CList::Init(CMemoryController* controller, int32_t itemSize, int32_t growBy)
{
    m_block.Init(controller);
    m_itemSize = itemSize;
    m_growBy = growBy;
    m_count = 0;
}

int16_t CList::Reserve(int32_t n)
{
    return m_block.Reserve(ReservationBytes(n, m_growBy, m_itemSize), m_block.GetAllocatedBytes());
}

void CList::FreeStorage()
{
    m_block.FreeStorage();
    m_count = 0;
}

void CList::CopyFrom(const CList& source)
{
    // Takes over the source's item size and growth block but frees nothing, so old storage has to
    // be released beforehand, as operator= does. m_count stays 0 when reserving or locking fails.
    Init(m_block.GetController(), source.m_itemSize, source.m_growBy);
    if (Reserve(source.m_count) != 0)
        return;
    const int32_t itemBytes = source.m_count * source.m_itemSize;
    if (itemBytes > 0) {
        void* target = Lock();
        const void* bytes = source.Lock();
        if (target != nullptr && bytes != nullptr) {
            std::memcpy(target, bytes, static_cast<size_t>(itemBytes));
            m_count = source.m_count;
        }
        if (bytes != nullptr)
            source.Unlock();
        if (target != nullptr)
            Unlock();
    } else
        m_count = source.m_count;
}

bool CList::IsEqual(const CList& other) const
{
    if (m_itemSize != other.m_itemSize || m_count != other.m_count)
        return false;
    // An empty list may have no storage to lock, and the null address would make two empty lists
    // compare unequal.
    if (m_count == 0)
        return true;
    const void* a = Lock();
    const void* b = other.Lock();
    const bool equal = a != nullptr && b != nullptr && BytesEqual(a, b, m_count * m_itemSize);
    if (b != nullptr)
        other.Unlock();
    if (a != nullptr)
        Unlock();
    return equal;
}
