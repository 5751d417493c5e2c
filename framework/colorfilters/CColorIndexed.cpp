/*
 * Keeps palette entries as heap objects behind a list of raw pointers and converts them to and
 * from one flat stream. NewItem and Unflatten build each entry under a unique_ptr and let go of it
 * only once the list has taken its pointer; DeleteAllItems frees the entries. Flatten does no
 * bounds check, so the caller sizes the buffer with GetFlattenedSize first. Compare reads
 * m_sortMode, so the mode must be set before sorting.
 */
#include "framework/colorfilters/CColorIndexed.h"

#include "libs/color/HueArithmetic.h"
#include "libs/utilities/CSerializer.h"
#include "platform/base/ByteReader.h"
#include "platform/base/FileFormatError.h"

#include <memory>

namespace {
constexpr int32_t kPointerSize = static_cast<int32_t>(sizeof(CColorIndexedItem*));
}

CColorIndexed::CColorIndexed(CMemoryController* controller) : CSortableList(controller, kPointerSize) {}

CColorIndexed::CColorIndexed(const CColorIndexed& other)
    : CSortableList(other.GetController(), kPointerSize), m_sortMode(other.m_sortMode)
{
    CopyItemsFrom(other);
}

CColorIndexed::~CColorIndexed()
{
    // Virtual dispatch inside a destructor stops at this class, so an override of DeleteAllItems
    // in a subclass is not reached from here.
    DeleteAllItems();
}

CColorIndexedItem* CColorIndexed::GetItemAt(int32_t index) const
{
    CColorIndexedItem* item = nullptr;
    return GetItem(index, &item) ? item : nullptr;
}

int32_t CColorIndexed::GetFlattenedSize() const
{
    return 4 + CColorIndexedItem::kFlatSize * GetCount();
}

int16_t CColorIndexed::Flatten(void* buffer) const
{
    int32_t written = 0;
    return Flatten(buffer, &written);
}

int16_t CColorIndexed::Flatten(void* buffer, int32_t* written) const
{
    unsigned char* cursor = static_cast<unsigned char*>(buffer);
    CSerializer(&cursor).WriteInt32(GetCount());
    int32_t total = 4;
    int16_t result = 0;
    for (int32_t i = 0; i < GetCount() && result == 0; ++i) {
        int32_t n = 0;
        // Each record starts where the former one ended: with three items the offsets are 4, 12
        // and 20, and the total is 28.
        result = GetItemAt(i)->Flatten(static_cast<unsigned char*>(buffer) + total, &n);
        total += n;
    }
    if (written != nullptr)
        *written = total;
    return result;
}

int16_t CColorIndexed::Unflatten(const void* buffer, int32_t length, int32_t* read)
{
    if (read != nullptr)
        *read = 0;
    if (buffer == nullptr || length < 4)
        return -1;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    int32_t count = 0;
    try {
        tvrk::base::ByteReader reader(bytes, static_cast<size_t>(length), 0, "indexed colour list", "count");
        count = reader.S32();
        // The product is taken in 64 bits because a large count times 8 would overflow 32. A
        // length of 20 leaves 16 bytes after the count, so 2 records pass and 3 are refused.
        if (count < 0 ||
            int64_t{count} * CColorIndexedItem::kFlatSize > static_cast<int64_t>(reader.Remaining()))
            return -1;
    } catch (const tvrk::base::FileFormatError&) {
        return -1;
    }
    int32_t position = 4;
    for (int32_t i = 0; i < count; ++i) {
        auto item = std::make_unique<CColorIndexedItem>(GetController(), this);
        int32_t n = 0;
        const int16_t result = item->Unflatten(bytes + position, length - position, &n);
        if (result != 0) {
            if (read != nullptr)
                *read = position;
            return result;
        }
        CColorIndexedItem* pointer = item.get();
        if (AddItems(&pointer, 1) < 0) {
            if (read != nullptr)
                *read = position;
            return -108;
        }
        // The list holds the pointer from here on; a refused item is still owned by the unique_ptr
        // and is freed on the return above.
        item.release();
        position += n;
    }
    if (read != nullptr)
        *read = position;
    return 0;
}

int16_t CColorIndexed::Unflatten(const void*)
{
    return -50;
}

int16_t CColorIndexed::Unflatten(const void*, int32_t* read)
{
    if (read != nullptr)
        *read = 0;
    return -50;
}

int32_t CColorIndexed::Compare(int32_t i, int32_t j)
{
    const CColorIndexedItem* a = GetItemAt(i);
    const CColorIndexedItem* b = GetItemAt(j);
    if (a == nullptr || b == nullptr)
        return 0;
    uint8_t ca[4], cb[4];
    a->GetColorBytes(ca);
    b->GetColorBytes(cb);
    switch (m_sortMode) {
    case 0: {
        uint8_t ha, sa, va, hb, sb, vb;
        RGBToHSB(ca[0], ca[1], ca[2], ha, sa, va);
        RGBToHSB(cb[0], cb[1], cb[2], hb, sb, vb);
        // Hue alone decides, as a plain difference without wrap-around: hues 250 and 5 differ by
        // 245. Equal hues compare as 0 whatever their saturation and brightness.
        return int32_t{ha} - int32_t{hb};
    }
    case 3:
        return int32_t{ca[0]} - int32_t{cb[0]};
    case 4:
        return int32_t{ca[1]} - int32_t{cb[1]};
    case 5:
        return int32_t{ca[2]} - int32_t{cb[2]};
    default:
        return 0;
    }
}

void CColorIndexed::SetSortMode(int32_t mode)
{
    m_sortMode = mode;
}

int32_t CColorIndexed::GetSortMode() const
{
    return m_sortMode;
}

void CColorIndexed::ResetSortMode()
{
    m_sortMode = 0;
}

void CColorIndexed::DeleteAllItems()
{
    // The count is taken once and the pointers leave the list only after all items are deleted, so
    // nothing may read the list in between.
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
        delete GetItemAt(i);
    CList::RemoveItems(0, count);
}

void CColorIndexed::CopyItemsFrom(const CColorIndexed& other)
{
    for (int32_t i = 0; i < other.GetCount(); ++i)
        NewItem(other.GetItemAt(i));
}

CColorIndexedItem* CColorIndexed::NewItem(const CColorIndexedItem* source)
{
    // A copy is built on the source's controller, a default item on this list's.
    auto item = source != nullptr ? std::make_unique<CColorIndexedItem>(*source, this)
                                  : std::make_unique<CColorIndexedItem>(GetController(), this);
    CColorIndexedItem* pointer = item.get();
    if (AddItems(&pointer, 1) < 0)
        return nullptr;
    return item.release();
}

void CColorIndexed::RemoveItem(CColorIndexedItem* item)
{
    if (item == nullptr)
        return;
    // The list's elements are pointers, so it is given the address of one. The item itself stays
    // alive, which is why its owner can still be read and cleared afterwards.
    CList::RemoveItem(&item);
    if (item->GetOwner() == this)
        item->SetOwner(nullptr);
}

void CColorIndexed::DeleteAll()
{
    DeleteAllItems();
}
