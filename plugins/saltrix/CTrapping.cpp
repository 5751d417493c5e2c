/*
 * Keeps a trapping set as a tree of three levels: the set owns items, an item owns elements, and
 * both parents are lists of raw pointers that they delete themselves. Streams are big-endian
 * records written and read from the top down, each level calling the next with a cursor that moves
 * forward. The tree can also be built from a document's channels, or rebuilt when those change,
 * with stored settings carried over by name or else by index. Copying makes new children for the
 * target, while owner and context stay with the object that receives the copy.
 */
#include "plugins/saltrix/CTrapping.h"

#include "framework/host/docport/PSChannelProperties.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/RefusedRecord.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/ImageModes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

constexpr uint32_t kVersion1 = 0x00010000;
// Items and elements are written as version 2 and read in either version. The set's own record is
// written and accepted as version 1.
constexpr uint32_t kVersion2 = 0x00020000;
constexpr int32_t kNameField = kTrappingNameLength + 1;

// ---- big-endian cursors ------------------------------------------------------

class Writer
{
public:
    // The cursor is held by reference, so this writer, a nested WriteStream and a direct copy
    // through the same cursor all advance one position. Nothing here knows the buffer's end: the
    // caller must provide at least GetStreamSize bytes.
    explicit Writer(uint8_t*& cursor) : m_cursor(cursor) {}
    void U8(uint8_t v) { *m_cursor++ = v; }
    void U16(uint16_t v)
    {
        tvrk::base::StoreBig16(m_cursor, v);
        m_cursor += 2;
    }
    void U32(uint32_t v)
    {
        tvrk::base::StoreBig32(m_cursor, v);
        m_cursor += 4;
    }
    void Zeros(size_t n)
    {
        std::memset(m_cursor, 0, n);
        m_cursor += n;
    }
    // A name field of 33 bytes: the name's bytes (at most 32), then zeros.
    void ZeroPaddedName(const std::string& name)
    {
        const size_t n = std::min<size_t>(name.size(), kTrappingNameLength);
        std::memcpy(m_cursor, name.data(), n);
        m_cursor += n;
        Zeros(kNameField - n);
    }

private:
    uint8_t*& m_cursor;
};

// Advances the caller's own cursor by reference. The reading methods do not test the end, so a
// caller must ask Has for the bytes before it reads or skips them.
class Reader
{
public:
    Reader(const uint8_t*& cursor, const uint8_t* end) : m_cursor(cursor), m_end(end) {}
    int64_t Remaining() const { return m_cursor < m_end ? m_end - m_cursor : 0; }
    // A negative count is refused, which lets callers pass a length straight from the data.
    bool Has(int64_t n) const { return n >= 0 && Remaining() >= n; }
    uint8_t U8() { return *m_cursor++; }
    uint16_t U16()
    {
        const uint16_t v = tvrk::base::LoadBig16(m_cursor);
        m_cursor += 2;
        return v;
    }
    uint32_t U32()
    {
        const uint32_t v = PeekU32();
        m_cursor += 4;
        return v;
    }
    // Reads without moving, so a record refused for its version leaves the cursor at its start.
    uint32_t PeekU32() const { return tvrk::base::LoadBig32(m_cursor); }
    void Skip(int64_t n) { m_cursor += n; }
    // A 33-byte name field: length-prefixed in version 1 (a length above 32
    // counts as 32), zero-terminated in version 2. A zero byte ends a name in
    // both, as it ends a name that is written.
    std::string Name(uint32_t version)
    {
        // The field's start is kept because the cursor moves past all 33 bytes at once, whatever
        // the name's length.
        const uint8_t* field = m_cursor;
        Skip(kNameField);
        // Version 1 stores "ABC" as 3, A, B, C, so the text starts one byte in. Version 2 starts
        // with A, and the zero after C ends it.
        const uint8_t* first = version == kVersion1 ? field + 1 : field;
        const size_t length = version == kVersion1 ? std::min<size_t>(field[0], kTrappingNameLength)
                                                   : size_t(kTrappingNameLength);
        const uint8_t* stop = std::find(first, first + length, 0);
        return std::string(reinterpret_cast<const char*>(first), size_t(stop - first));
    }

private:
    const uint8_t*& m_cursor;
    const uint8_t* m_end;
};

// A record of a version this build does not know: noted, and refused before anything
// changes.
int16_t RefuseVersion(const char* record, uint32_t version)
{
    tvrk::base::NoteRefusedRecord(record, version);
    return kTrappingUnknownVersion;
}

// The first 32 bytes of a name, cut back to the start of a UTF-8 character.
std::string CutName(const char* name)
{
    if (!name)
        return {};
    // One byte more than the limit is taken, which shows whether the name is too long and lets the
    // loop look at the first byte cut off.
    std::string bytes(name, strnlen(name, kTrappingNameLength + 1));
    if (bytes.size() > size_t(kTrappingNameLength)) {
        size_t cut = kTrappingNameLength;
        // Bytes of the form 10xxxxxx continue a character. With 31 plain letters and then a
        // two-byte character, byte 32 is such a byte, so the cut moves to 31 and the whole
        // character is dropped, not half of it.
        while (cut > 0 && (static_cast<uint8_t>(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.resize(cut);
    }
    return bytes;
}

void SetNameBytes(NString& target, const char* name)
{
    const std::string bytes = CutName(name);
    target.Set(bytes.data(), static_cast<int32_t>(bytes.size()), NString::kEncodingSystem);
}

// A name is copied whole or not at all: 5 bytes need a size of at least 6. When it does not fit
// the buffer is left untouched, so a caller should set it beforehand.
void CopyNameOut(const NString& name, char* buffer, int32_t size)
{
    const std::string& bytes = name.GetStdString();
    if (!buffer || size <= 0 || bytes.size() >= size_t(size))
        return;
    std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = 0;
}

// The channel indices the low 32 bits of the alpha mask stand for: one per bit
// position from 0 up to the highest set bit, consecutive from the first index.
std::vector<int32_t> TargetChannels(const ChannelSelection& info)
{
    const uint32_t bits = static_cast<uint32_t>(info.mask[kChannelListAlpha]);
    std::vector<int32_t> indices;
    if (bits == 0)
        return indices;
    // Mask 5 has bits 0 and 2 set, which gives 3 positions. With three colour channels the indices
    // are 3, 4 and 5, and the clear bit 1 still counts for one.
    const int32_t positions = 32 - std::countl_zero(bits);
    const int32_t first = psapi::ColorChannelCount(info.mode);
    for (int32_t j = 0; j < positions; ++j)
        indices.push_back(first + j);
    return indices;
}

const char* ChannelName(const std::vector<PSChannelInfo>& channels, int32_t index)
{
    // An index beyond the channel list throws std::out_of_range, which passes through the build
    // and synchronize methods to their caller.
    return channels.at(static_cast<size_t>(index)).name;
}

// Gives null for an index the list does not have, so a caller that does not loop within the count
// must test the result.
template <class T> T* PointerAt(const CList& list, int32_t index)
{
    T* item = nullptr;
    return list.GetItem(index, &item) ? item : nullptr;
}

// The flat forms of a list that is stored as its stream.
template <class T> int16_t FlattenStream(const T& object, void* buffer, int32_t* written)
{
    // The count is zeroed first, so a call refused for a null buffer reports 0 bytes. After that
    // the distance moved is reported even when writing fails.
    if (written)
        *written = 0;
    if (!buffer)
        return -50;
    uint8_t* cursor = static_cast<uint8_t*>(buffer);
    const int16_t result = object.WriteStream(cursor);
    if (written)
        *written = static_cast<int32_t>(cursor - static_cast<uint8_t*>(buffer));
    return result;
}

template <class T> int16_t UnflattenStream(T& object, const void* buffer, int32_t length, int32_t* read)
{
    if (read)
        *read = 0;
    if (!buffer || length < 0)
        return -50;
    const uint8_t* start = static_cast<const uint8_t*>(buffer);
    const uint8_t* cursor = start;
    const int16_t result = object.ReadStream(cursor, start + length);
    // This is how far the cursor moved, on failure as well. For a single element that is less than
    // the record, since its padding is not read.
    if (read)
        *read = static_cast<int32_t>(std::min<ptrdiff_t>(cursor - start, length));
    return result;
}

} // namespace

// ---- CTrappingItemElement -----------------------------------------------------

CTrappingItemElement::CTrappingItemElement(CTrappingItem* owner) : m_owner(owner) {}

CTrappingItemElement::CTrappingItemElement(CTrappingItem* owner, const CTrappingItemElement& other)
    : m_owner(owner)
{
    CopyFrom(other);
}

CTrappingItemElement::~CTrappingItemElement() = default;

int32_t CTrappingItemElement::GetStreamSize() const
{
    return kStreamSize;
}

// Writes 54 bytes of fields (4 + 1 + 2 + 33 + 2 + 4 + 4 + 4) and 972 zeros, 1026 in all.
// ReadStream takes the fields in the same order, so a change here has to be made there too.
int16_t CTrappingItemElement::WriteStream(uint8_t*& cursor) const
{
    Writer w(cursor);
    w.U32(kVersion2);
    w.U8(m_flag);
    w.U16(static_cast<uint16_t>(m_channel));
    w.ZeroPaddedName(m_name.GetStdString());
    w.U16(static_cast<uint16_t>(m_method));
    w.U32(static_cast<uint32_t>(m_shape));
    w.U32(static_cast<uint32_t>(m_size));
    w.U32(static_cast<uint32_t>(m_hardness));
    w.Zeros(972);
    return 0;
}

int16_t CTrappingItemElement::ReadStream(const uint8_t*& cursor, const uint8_t* end)
{
    Reader r(cursor, end);
    if (!r.Has(4))
        return kTrappingEndOfData;
    const uint32_t version = r.PeekU32();
    if (version != kVersion1 && version != kVersion2)
        return RefuseVersion("trapping element", version);
    // The fields end at offset 54; the padding after them is not read.
    if (!r.Has(54))
        return kTrappingEndOfData;
    // From here the reads need no further tests, as the 54 bytes are known to be there. The cursor
    // stops after the hardness, so a container has to step over the rest of the record itself.
    r.Skip(4);
    m_flag = r.U8();
    m_channel = static_cast<int16_t>(r.U16());
    const std::string name = r.Name(version);
    m_name.Set(name.data(), static_cast<int32_t>(name.size()), NString::kEncodingSystem);
    m_method = static_cast<int16_t>(r.U16());
    m_shape = static_cast<int32_t>(r.U32());
    m_size = static_cast<int32_t>(r.U32());
    m_hardness = static_cast<int32_t>(r.U32());
    return 0;
}

CTrappingItemElement& CTrappingItemElement::operator=(const CTrappingItemElement& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void CTrappingItemElement::Initialize(CTrappingItem* owner)
{
    m_owner = owner;
    m_flag = 1;
    m_channel = -1;
    m_name.Set("", 0, NString::kEncodingSystem);
    m_method = 0;
    m_shape = 1;
    m_size = 0;
    m_hardness = 100;
}

// The owner is left out on purpose of the copy: an element belongs to the item whose list holds
// it, wherever its settings came from.
void CTrappingItemElement::CopyFrom(const CTrappingItemElement& other)
{
    CMarker::operator=(other);
    m_flag = other.m_flag;
    m_channel = other.m_channel;
    m_name = other.m_name;
    m_method = other.m_method;
    m_shape = other.m_shape;
    m_size = other.m_size;
    m_hardness = other.m_hardness;
}

void CTrappingItemElement::SetName(const char* name)
{
    SetNameBytes(m_name, name);
}

void CTrappingItemElement::GetName(char* buffer, int32_t size) const
{
    CopyNameOut(m_name, buffer, size);
}

// ---- CTrappingItem -------------------------------------------------------------

CTrappingItem::CTrappingItem(CNewDataController* controller, CTrapping* owner)
    : CList(controller, int32_t(sizeof(void*))), m_controller(controller), m_owner(owner)
{
}

// The delegated constructor sets controller and owner first, because CopyFrom creates elements
// that point back to this item.
CTrappingItem::CTrappingItem(CNewDataController* controller, CTrapping* owner, const CTrappingItem& other)
    : CTrappingItem(controller, owner)
{
    CopyFrom(other);
}

CTrappingItem::~CTrappingItem()
{
    DeleteAllElements();
}

int32_t CTrappingItem::GetStreamSize() const
{
    return kHeaderSize + GetElementCount() * (4 + CTrappingItemElement::kStreamSize);
}

// The header takes 516 bytes (4 + 1 + 1 + 2 + 33 + 471 + 4). Each element then adds a 4-byte
// length and its 1026 bytes, so an item with two elements writes 516 + 2 x 1030 = 2576.
int16_t CTrappingItem::WriteStream(uint8_t*& cursor) const
{
    Writer w(cursor);
    w.U32(kVersion2);
    w.U8(m_active);
    w.U8(m_secondFlag);
    w.U16(static_cast<uint16_t>(m_channel));
    w.ZeroPaddedName(m_name.GetStdString());
    w.Zeros(471);
    const int32_t count = GetElementCount();
    w.U32(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const CTrappingItemElement* element = GetElement(i);
        w.U32(static_cast<uint32_t>(element->GetStreamSize()));
        // The element writes through the same cursor that w refers to, so the next length lands
        // directly after it.
        if (const int16_t result = element->WriteStream(cursor); result != 0)
            return result;
    }
    return 0;
}

int16_t CTrappingItem::ReadStream(const uint8_t*& cursor, const uint8_t* end)
{
    Reader r(cursor, end);
    if (!r.Has(4))
        return kTrappingEndOfData;
    const uint32_t version = r.PeekU32();
    if (version != kVersion1 && version != kVersion2)
        return RefuseVersion("trapping item", version);
    if (!r.Has(kHeaderSize))
        return kTrappingEndOfData;
    r.Skip(4);
    m_active = r.U8();
    m_secondFlag = r.U8();
    m_channel = static_cast<int16_t>(r.U16());
    const std::string name = r.Name(version);
    m_name.Set(name.data(), static_cast<int32_t>(name.size()), NString::kEncodingSystem);
    r.Skip(471);
    const int32_t count = static_cast<int32_t>(r.U32());
    // Every element takes at least its 4-byte length.
    if (count < 0 || count > kTrappingMaxChildren || !r.Has(int64_t(count) * 4))
        return kTrappingEndOfData;
    // The old elements are dropped only after the header and the count have passed, so a record
    // refused up to here leaves the list as it was.
    DeleteAllElements();
    for (int32_t i = 0; i < count; ++i) {
        if (!r.Has(4))
            return kTrappingEndOfData;
        const int32_t length = static_cast<int32_t>(r.U32());
        // The length comes from the data as a signed number. Has refuses a negative one as well as
        // one that reaches past the end.
        if (!r.Has(length))
            return kTrappingEndOfData;
        const uint8_t* record = cursor;
        CTrappingItemElement element(this);
        const uint8_t* elementCursor = record;
        // The element gets its own cursor and its own end, so it cannot read into the record after
        // it, and the shared cursor stays at the record's start.
        if (const int16_t result = element.ReadStream(elementCursor, record + length); result != 0)
            return result;
        // The list stores a copy, so the local element may go out of scope at the end of the pass.
        if (!AddElement(&element))
            return -108;
        // The step follows the stored length, not what the element read, so the unread padding is
        // passed over too.
        r.Skip(length);
    }
    return 0;
}

CTrappingItem& CTrappingItem::operator=(const CTrappingItem& other)
{
    if (this != &other) {
        // CopyFrom appends, so the old elements must go first or the item would end up with both
        // sets.
        DeleteAllElements();
        CopyFrom(other);
    }
    return *this;
}

// Resets the item's own fields to their defaults. The elements stay, and Reset() is the call that
// removes those.
void CTrappingItem::Initialize(CTrapping* owner)
{
    m_owner = owner;
    m_active = 1;
    m_secondFlag = 1;
    m_channel = -1;
    m_name.Set("", 0, NString::kEncodingSystem);
}

// The list holds bare pointers, so each element is deleted before RemoveItems forgets where it
// was.
void CTrappingItem::DeleteAllElements()
{
    for (int32_t i = GetCount() - 1; i >= 0; --i)
        delete PointerAt<CTrappingItemElement>(*this, i);
    RemoveItems(0, GetCount());
}

// Appends copies of the other item's elements to those already here. Copying an item onto itself
// is refused, since the loop would add to the list it is counting.
void CTrappingItem::CopyFrom(const CTrappingItem& other)
{
    if (this == &other)
        return;
    CMarker::operator=(other);
    m_active = other.m_active;
    m_secondFlag = other.m_secondFlag;
    m_channel = other.m_channel;
    m_name = other.m_name;
    for (int32_t i = 0; i < other.GetElementCount(); ++i)
        AddElement(other.GetElement(i));
}

// A list of another type is ignored without an error, and the item keeps its contents.
CList& CTrappingItem::operator=(const CList& other)
{
    if (const auto* item = dynamic_cast<const CTrappingItem*>(&other))
        *this = *item;
    return *this;
}

void CTrappingItem::CopyFrom(const CList& source)
{
    if (const auto* item = dynamic_cast<const CTrappingItem*>(&source))
        CopyFrom(*item);
}

int16_t CTrappingItem::Reset()
{
    DeleteAllElements();
    return 0;
}

void CTrappingItem::RemoveItem(const void* entry)
{
    if (!entry)
        return;
    CTrappingItemElement* element = nullptr;
    // The entry is the address of a list slot, which itself holds a pointer. The pointer is copied
    // out of the slot before RemoveElement takes the slot away.
    std::memcpy(&element, entry, sizeof element);
    RemoveElement(element);
}

int32_t CTrappingItem::GetFlattenedSize() const
{
    return GetStreamSize();
}

int16_t CTrappingItem::Flatten(void* buffer) const
{
    return FlattenStream(*this, buffer, nullptr);
}

int16_t CTrappingItem::Flatten(void* buffer, int32_t* written) const
{
    return FlattenStream(*this, buffer, written);
}

int16_t CTrappingItem::Unflatten(const void* buffer, int32_t length, int32_t* read)
{
    return UnflattenStream(*this, buffer, length, read);
}

// Refused with -50, because without a length there is no end to test the reads against.
int16_t CTrappingItem::Unflatten(const void*)
{
    return -50;
}

int16_t CTrappingItem::Unflatten(const void*, int32_t* read)
{
    if (read)
        *read = 0;
    return -50;
}

// Adds a copy of the given element, or a new one when null is passed, and returns the pointer that
// the list now owns. Null means that the limit was reached or memory ran out.
CTrappingItemElement* CTrappingItem::AddElement(const CTrappingItemElement* element)
{
    if (GetCount() >= kTrappingMaxChildren)
        return nullptr;
    CTrappingItemElement* added = element ? new (std::nothrow) CTrappingItemElement(this, *element)
                                          : new (std::nothrow) CTrappingItemElement(this);
    if (!added)
        return nullptr;
    if (AddItems(&added, 1) < 0) {
        // The list did not take the pointer, so nobody else would free the element.
        delete added;
        return nullptr;
    }
    return added;
}

void CTrappingItem::RemoveElement(CTrappingItemElement* element)
{
    // The entries are pointers, hence the search by the address of one. An element that is not in
    // this list gives a negative index and is not deleted.
    const int32_t index = element ? IndexOf(&element) : -1;
    if (index < 0)
        return;
    RemoveItems(index, 1);
    delete element;
}

CTrappingItemElement* CTrappingItem::GetElement(int32_t index) const
{
    return PointerAt<CTrappingItemElement>(*this, index);
}

void CTrappingItem::SetName(const char* name)
{
    SetNameBytes(m_name, name);
}

void CTrappingItem::GetName(char* buffer, int32_t size) const
{
    CopyNameOut(m_name, buffer, size);
}

// An item without elements gives 0, as do elements whose sizes are all 0 or less.
int32_t CTrappingItem::GetMaxElementSize() const
{
    int32_t largest = 0;
    for (int32_t i = 0; i < GetElementCount(); ++i)
        largest = std::max(largest, GetElement(i)->GetSize());
    return largest;
}

// Appends one element per target channel except the item's own, so m_channel has to be set before
// the call. With channels 3, 4 and 5 the item for 4 gets elements for 3 and 5.
void CTrappingItem::BuildElements(const ChannelSelection& info, const std::vector<PSChannelInfo>& channels)
{
    for (int32_t index : TargetChannels(info)) {
        if (index == m_channel)
            continue;
        CTrappingItemElement* element = AddElement(nullptr);
        // A null here also stands for a full list, so reaching the child limit is reported as
        // std::bad_alloc too.
        if (!element)
            throw std::bad_alloc();
        element->SetChannel(static_cast<int16_t>(index));
        element->SetName(ChannelName(channels, index));
    }
}

void CTrappingItem::SynchronizeElements(const ChannelSelection& info,
                                        const std::vector<PSChannelInfo>& channels)
{
    // The new list is built aside from the document's channels and then filled with stored
    // settings. Stored elements that match no channel disappear when the result replaces this
    // item's contents.
    CTrappingItem rebuilt(m_controller, m_owner);
    rebuilt.m_active = m_active;
    rebuilt.m_secondFlag = m_secondFlag;
    rebuilt.m_channel = m_channel;
    rebuilt.m_name = m_name;
    rebuilt.BuildElements(info, channels);
    for (int32_t i = 0; i < rebuilt.GetElementCount(); ++i) {
        CTrappingItemElement* fresh = rebuilt.GetElement(i);
        CTrappingItemElement* byName = nullptr;
        CTrappingItemElement* byIndex = nullptr;
        for (int32_t k = 0; k < GetElementCount(); ++k) {
            CTrappingItemElement* stored = GetElement(k);
            // The first match of each kind is kept. If "Red" was at 3 and "Blue" at 4 and the two
            // have swapped, the new "Blue" at 3 finds the old "Blue" by name and the old "Red" by
            // index, and the name wins.
            if (!byName && stored->GetName() == fresh->GetName())
                byName = stored;
            if (!byIndex && stored->GetChannel() == fresh->GetChannel())
                byIndex = stored;
        }
        if (byName) {
            // CopyFrom overwrites the channel too, so the new index is saved first and put back
            // afterwards.
            const int16_t channel = fresh->GetChannel();
            fresh->CopyFrom(*byName);
            fresh->SetChannel(channel);
            // A stored element that has been used is removed, so it cannot pass its settings on to
            // a second channel.
            RemoveElement(byName);
        } else if (byIndex) {
            // The same index under another name counts as a renamed channel: the settings stay and
            // the new name is put back over the old one.
            const std::string name = fresh->GetName();
            fresh->CopyFrom(*byIndex);
            fresh->SetName(name.c_str());
            RemoveElement(byIndex);
        }
    }
    *this = rebuilt;
}

// ---- CTrapping -------------------------------------------------------------------

CTrapping::CTrapping(CNewDataController* controller, void* context)
    : CList(controller, int32_t(sizeof(void*))), m_controller(controller), m_context(context)
{
}

// The new set uses the other's controller but its own context, and gets its own copies of all
// items.
CTrapping::CTrapping(const CTrapping& other, void* context) : CTrapping(other.m_controller, context)
{
    CopyFrom(other);
}

CTrapping::~CTrapping()
{
    DeleteAllItems();
}

int32_t CTrapping::GetStreamSize() const
{
    int32_t size = kHeaderSize;
    for (int32_t i = 0; i < GetItemCount(); ++i)
        size += GetItem(i)->GetStreamSize();
    return size;
}

// The header takes 1028 bytes: 4 for the version, 33 for the name, 4 + 4 for tolerance and
// m_reserved, 979 zeros and 4 for the count. Unlike elements, items follow without a length in
// front.
int16_t CTrapping::WriteStream(uint8_t*& cursor) const
{
    Writer w(cursor);
    w.U32(kVersion1);
    const size_t length = std::min<size_t>(m_name[0], kTrappingNameLength);
    w.U8(static_cast<uint8_t>(length));
    std::memcpy(cursor, m_name + 1, length);
    // The writer shares this cursor, so moving it by hand keeps the zeros below in the right
    // place.
    cursor += length;
    w.Zeros(kTrappingNameLength - length);
    w.U32(static_cast<uint32_t>(m_tolerance));
    w.U32(static_cast<uint32_t>(m_reserved));
    w.Zeros(979);
    const int32_t count = GetItemCount();
    w.U32(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        if (const int16_t result = GetItem(i)->WriteStream(cursor); result != 0)
            return result;
    }
    return 0;
}

int16_t CTrapping::ReadStream(const uint8_t*& cursor, const uint8_t* end)
{
    Reader r(cursor, end);
    if (!r.Has(4))
        return kTrappingEndOfData;
    if (r.PeekU32() != kVersion1)
        return RefuseVersion("trapping set", r.PeekU32());
    if (!r.Has(kHeaderSize))
        return kTrappingEndOfData;
    r.Skip(4);
    // The name is remembered by position and the numbers are held in locals, so the set stays
    // unchanged until the count has been accepted.
    const uint8_t* name = cursor;
    r.Skip(kTrappingNameLength + 1);
    const int32_t tolerance = static_cast<int32_t>(r.U32());
    const int32_t reserved = static_cast<int32_t>(r.U32());
    r.Skip(979);
    const int32_t count = static_cast<int32_t>(r.U32());
    // Every item takes at least its 516-byte record.
    if (count < 0 || count > kTrappingMaxChildren || !r.Has(int64_t(count) * CTrappingItem::kHeaderSize))
        return kTrappingEndOfData;
    unsigned char pascal[kTrappingNameLength + 1];
    // The length byte is held to the field's 32 bytes, so a stored 200 counts as 32. SetName may
    // shorten the name further, at a zero byte or inside a character.
    pascal[0] = static_cast<unsigned char>(std::min<int>(name[0], kTrappingNameLength));
    std::memcpy(pascal + 1, name + 1, kTrappingNameLength);
    SetName(pascal);
    m_tolerance = tolerance;
    m_reserved = reserved;
    DeleteAllItems();
    for (int32_t i = 0; i < count; ++i) {
        // The item is put in the list first and read in place, which spares a copy of all its
        // elements.
        CTrappingItem* item = AddItem(nullptr);
        if (!item)
            return -108;
        const uint8_t* itemCursor = cursor;
        // An item carries no length of its own, so its limit is the end of the whole buffer.
        if (const int16_t result = item->ReadStream(itemCursor, end); result != 0) {
            // Takes out the item that was only partly read. Items read before it stay in the set.
            RemoveItem(item);
            return result;
        }
        // The item's own size, from what it read.
        const int32_t size = item->GetStreamSize();
        if (!r.Has(size))
            return kTrappingEndOfData;
        r.Skip(size);
    }
    return 0;
}

// The items are emptied first because CopyFrom appends. The set keeps its own context and
// controller.
CTrapping& CTrapping::operator=(const CTrapping& other)
{
    if (this != &other) {
        DeleteAllItems();
        CopyFrom(other);
    }
    return *this;
}

// Resets name, tolerance and context but leaves the items alone, while Reset() without an argument
// removes the items and keeps the rest.
void CTrapping::Reset(void* context)
{
    m_context = context;
    std::memset(m_name, 0, sizeof m_name);
    m_tolerance = 255;
    m_reserved = 0;
}

void CTrapping::DeleteAllItems()
{
    for (int32_t i = GetCount() - 1; i >= 0; --i)
        delete PointerAt<CTrappingItem>(*this, i);
    RemoveItems(0, GetCount());
}

// Appends copies of the other's items, so a caller that wants an exact copy must empty this set
// first, as the assignment does.
void CTrapping::CopyFrom(const CTrapping& other)
{
    if (this == &other)
        return;
    CMarker::operator=(other);
    std::memcpy(m_name, other.m_name, sizeof m_name);
    m_tolerance = other.m_tolerance;
    m_reserved = other.m_reserved;
    for (int32_t i = 0; i < other.GetItemCount(); ++i)
        AddItem(other.GetItem(i));
}

CList& CTrapping::operator=(const CList& other)
{
    if (const auto* set = dynamic_cast<const CTrapping*>(&other))
        *this = *set;
    return *this;
}

void CTrapping::CopyFrom(const CList& source)
{
    if (const auto* set = dynamic_cast<const CTrapping*>(&source))
        CopyFrom(*set);
}

int16_t CTrapping::Reset()
{
    DeleteAllItems();
    return 0;
}

void CTrapping::RemoveItem(const void* entry)
{
    if (!entry)
        return;
    CTrappingItem* item = nullptr;
    // The same reading of a list slot as in CTrappingItem: the slot holds the pointer, and the
    // overload for items does the removal.
    std::memcpy(&item, entry, sizeof item);
    RemoveItem(item);
}

int32_t CTrapping::GetFlattenedSize() const
{
    return GetStreamSize();
}

int16_t CTrapping::Flatten(void* buffer) const
{
    return FlattenStream(*this, buffer, nullptr);
}

int16_t CTrapping::Flatten(void* buffer, int32_t* written) const
{
    return FlattenStream(*this, buffer, written);
}

int16_t CTrapping::Unflatten(const void* buffer, int32_t length, int32_t* read)
{
    return UnflattenStream(*this, buffer, length, read);
}

int16_t CTrapping::Unflatten(const void*)
{
    return -50;
}

int16_t CTrapping::Unflatten(const void*, int32_t* read)
{
    if (read)
        *read = 0;
    return -50;
}

// A given item is copied with all its elements, and null gives a new one without elements. The
// returned pointer belongs to the set and becomes invalid once the item is removed or the set is
// emptied.
CTrappingItem* CTrapping::AddItem(const CTrappingItem* item)
{
    if (GetCount() >= kTrappingMaxChildren)
        return nullptr;
    CTrappingItem* added = item ? new (std::nothrow) CTrappingItem(m_controller, this, *item)
                                : new (std::nothrow) CTrappingItem(m_controller, this);
    if (!added)
        return nullptr;
    if (AddItems(&added, 1) < 0) {
        delete added;
        return nullptr;
    }
    return added;
}

void CTrapping::RemoveItem(CTrappingItem* item)
{
    const int32_t index = item ? IndexOf(&item) : -1;
    if (index < 0)
        return;
    // The slot is removed before the item is deleted, so the list does not hold a dangling pointer
    // at any time.
    RemoveItems(index, 1);
    delete item;
}

CTrappingItem* CTrapping::GetItem(int32_t index) const
{
    return PointerAt<CTrappingItem>(*this, index);
}

void CTrapping::SetName(const unsigned char* name)
{
    std::memset(m_name, 0, sizeof m_name);
    if (!name)
        return;
    // A Pascal name has at most 255 bytes, so the zeroed buffer of 256 keeps a final zero that
    // CutName can stop at.
    char bytes[256] = {};
    std::memcpy(bytes, name + 1, name[0]);
    const std::string cut = CutName(bytes);
    // CutName returns at most 32 bytes, so the length fits its byte and the text fits the field
    // behind it.
    m_name[0] = static_cast<unsigned char>(cut.size());
    std::memcpy(m_name + 1, cut.data(), cut.size());
}

int32_t CTrapping::GetMaxElementSize() const
{
    int32_t largest = 0;
    for (int32_t i = 0; i < GetItemCount(); ++i)
        largest = std::max(largest, GetItem(i)->GetMaxElementSize());
    return largest;
}

// Replaces all items with one per target channel, each holding elements for the other channels:
// three channels give three items of two elements. The items stand in channel order, which matters
// because the trapping stage takes an item's list position as its channel.
void CTrapping::BuildFromChannels(const ChannelSelection& info, const std::vector<PSChannelInfo>& channels)
{
    DeleteAllItems();
    for (int32_t index : TargetChannels(info)) {
        CTrappingItem* item = AddItem(nullptr);
        if (!item)
            throw std::bad_alloc();
        // The channel is set before BuildElements runs, which uses it to leave out the item's own
        // channel.
        item->SetChannel(static_cast<int16_t>(index));
        item->SetName(ChannelName(channels, index));
        item->BuildElements(info, channels);
    }
}

void CTrapping::SynchronizeWithChannels(const ChannelSelection& info,
                                        const std::vector<PSChannelInfo>& channels)
{
    // The same approach as SynchronizeElements, one level up: build a new set aside, carry over
    // stored settings, then replace the contents. Name, tolerance and m_reserved do not depend on
    // the channels and are copied as they are.
    CTrapping rebuilt(m_controller, m_context);
    std::memcpy(rebuilt.m_name, m_name, sizeof m_name);
    rebuilt.m_tolerance = m_tolerance;
    rebuilt.m_reserved = m_reserved;
    rebuilt.BuildFromChannels(info, channels);
    for (int32_t i = 0; i < rebuilt.GetItemCount(); ++i) {
        CTrappingItem* fresh = rebuilt.GetItem(i);
        CTrappingItem* byName = nullptr;
        CTrappingItem* byIndex = nullptr;
        for (int32_t k = 0; k < GetItemCount(); ++k) {
            CTrappingItem* stored = GetItem(k);
            if (!byName && stored->GetName() == fresh->GetName())
                byName = stored;
            if (!byIndex && stored->GetChannel() == fresh->GetChannel())
                byIndex = stored;
        }
        if (byName) {
            // The assignment that follows replaces all fields and elements of the new item, so its
            // channel is saved first and set again after it.
            const int16_t channel = fresh->GetChannel();
            *fresh = *byName;
            fresh->SetChannel(channel);
            // The settings have been copied by now, so the stored item can be deleted, and no
            // later channel will match it.
            RemoveItem(byName);
        } else if (byIndex) {
            const std::string name = fresh->GetName();
            *fresh = *byIndex;
            fresh->SetName(name.c_str());
            RemoveItem(byIndex);
        } else {
            // A channel without a stored counterpart keeps the item and elements that
            // BuildFromChannels gave it, which already suit the new channels.
            continue;
        }
        // The elements just copied still describe the old channels. This matches them to the
        // current ones, and it has to come after the item's channel is settled, because that
        // channel is left out.
        fresh->SynchronizeElements(info, channels);
    }
    *this = rebuilt;
}
