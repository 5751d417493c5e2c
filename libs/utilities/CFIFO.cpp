/*
 * Turns a CList into a stack with an optional limit, using index 0 as the top. Push first removes
 * the item at the far end when the limit is reached, then inserts at the front, while Pop copies
 * the front item out before removing it. The limit travels as four bytes ahead of the list's own
 * flattened form.
 */
#include "libs/utilities/CFIFO.h"

#include <cstring>

CFIFO::CFIFO(const CList& source) : CList(source)
{
    InitMaxCount(-1);
}

CFIFO::CFIFO(const CFIFO& source) : CList(source), m_maxCount(source.m_maxCount) {}

CFIFO::CFIFO(CMemoryController* controller) : CList(controller)
{
    InitMaxCount(-1);
}

CFIFO::CFIFO(CMemoryController* controller, int32_t itemSize) : CList(controller, itemSize)
{
    InitMaxCount(-1);
}

// The limit doubles as the number of items to reserve, so -1 (no limit) has to become 0 there.
CFIFO::CFIFO(CMemoryController* controller, int32_t itemSize, int32_t maxCount)
    : CList(controller, itemSize, maxCount > 0 ? maxCount : 0)
{
    InitMaxCount(maxCount);
}

CFIFO::~CFIFO() = default;

int32_t CFIFO::GetFlattenedSize() const
{
    // Ten items of 4 bytes give 12 + 40 + 4 = 56.
    return CList::GetFlattenedSize() + 4;
}

int16_t CFIFO::Flatten(void* buffer) const
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    const auto bits = static_cast<uint32_t>(m_maxCount);
    for (int shift = 0; shift < 4; ++shift)
        bytes[shift] = static_cast<unsigned char>(bits >> (8 * shift));
    int32_t written = 0;
    return CList::Flatten(bytes + 4, &written);
}

int16_t CFIFO::Unflatten(const void* buffer)
{
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    uint32_t bits = 0;
    for (int shift = 0; shift < 4; ++shift)
        bits |= uint32_t{bytes[shift]} << (8 * shift);
    m_maxCount = static_cast<int32_t>(bits);
    int32_t read = 0;
    return CList::Unflatten(bytes + 4, &read);
}

CFIFO& CFIFO::operator=(const CFIFO& other)
{
    // CopyFrom sets m_maxCount before the list assignment, which ignores a locked target. Without
    // this test a locked list would take the new limit but keep its old items.
    if (!IsLocked() && this != &other)
        CopyFrom(other);
    return *this;
}

void CFIFO::SetMaxCount(int32_t maxCount)
{
    m_maxCount = maxCount;
}

int32_t CFIFO::GetMaxCount() const
{
    return m_maxCount;
}

int16_t CFIFO::Push(const void* item, void* dropped)
{
    // With a limit of 3 and three items held, index 2 is copied to dropped and removed before the
    // new item goes in.
    if (m_maxCount != -1 && GetCount() >= m_maxCount) {
        if (dropped != nullptr)
            GetItem(kLastItem, dropped);
        RemoveItems(kLastItem, 1);
    }
    return InsertItems(0, item, 1) < 0 ? -108 : 0;
}

bool CFIFO::Pop(void* target)
{
    if (!GetItem(0, target))
        return false;
    RemoveItems(0, 1);
    return true;
}

void CFIFO::InitMaxCount(int32_t maxCount)
{
    m_maxCount = maxCount;
}

void CFIFO::CopyFrom(const CFIFO& other)
{
    m_maxCount = other.m_maxCount;
    CList::operator=(other);
}
