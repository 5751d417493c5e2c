#include "framework/colorfilters/CColoration.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/ColorRamp.h"
#include "framework/cms/FourCharCode.h"
#include "framework/colorfilters/CColorations.h"
#include "framework/colorfilters/ColorationFolder.h"
#include "framework/colorfilters/ColorationNameField.h"
#include "framework/filters/BoundedText.h"
#include "framework/filters/ColorationInfoRecords.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CSerializer.h"
#include "libs/utilities/CStreamUndo.h"
#include "libs/utilities/UndoSnapshot.h"
#include "platform/base/ByteReader.h"
#include "platform/base/FileFormatError.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kPointerSize = static_cast<int32_t>(sizeof(CColorationItem*));

std::time_t SystemClock()
{
    return std::time(nullptr);
}

CColoration::Clock g_clock = SystemClock;

void StoreProfileName(char field[65], const char* name)
{
    const std::string_view text = name == nullptr ? std::string_view{} : std::string_view{name};
    std::memset(field, 0, 65);
    if (text.size() <= 64)
        std::memcpy(field, text.data(), text.size());
}

void CopyProfileName(const char field[65], char* buffer, size_t capacity)
{
    if (buffer == nullptr || capacity == 0)
        return;
    const std::string_view text = ReadFieldText(field, 65);
    const size_t n = text.size() < capacity ? text.size() : 0;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

void AppendWord(std::string& block, const char* key, uint8_t type, uint32_t word)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                              static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
    AppendInfoRecord(block, type, key, bytes, 4);
}

} // namespace

void CColoration::SetClock(Clock clock)
{
    g_clock = clock != nullptr ? clock : SystemClock;
}

CColoration::CColoration(CMemoryController* allocator, CColorations* owner, int16_t profileColorSpace,
                         const char* profileName, const NPath& folder)
    : CList(allocator, kPointerSize),
      m_extension(allocator, nullptr, profileColorSpace, profileName, folder, NPath())
{
    Init(owner, folder);
    m_undo = std::make_unique<CStreamUndo>(allocator, 20);
}

CColoration::CColoration(const CColoration& source, CColorations* owner)
    : CList(source.GetController(), kPointerSize), CMarker(), m_extension(source.m_extension, nullptr)
{
    Init(owner, source.m_folder);
    m_undo = std::make_unique<CStreamUndo>(source.GetController(), 20);
    operator=(source);
}

CColoration::~CColoration()
{
    Clear();
}

uint32_t CColoration::GetType() const
{
    return FourCharCode("Colo");
}

CColorations* CColoration::GetOwner() const
{
    return m_owner;
}

std::string CColoration::GetFolder() const
{
    return m_folder.GetBytesWithBOM();
}

CColoration& CColoration::operator=(const CColoration& other)
{
    if (this != &other) {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

bool CColoration::IsEqual(const CColoration& other) const
{
    return this == &other || IsEqualTo(other);
}

// ---- stream ---------------------------------------------------------------------------

namespace {
constexpr int32_t kSelectionBytes = 512;
}

void CColoration::WriteContainer(CSerializer& out, unsigned char*& cursor) const
{
    if (!m_container) {
        out.WriteInt32(4).WriteInt32(0);
        return;
    }
    const int32_t size = static_cast<int32_t>(m_container->GetFlattenedSize());
    out.WriteInt32(size);
    m_container->Flatten(cursor);
    out.Skip(size);
}

int32_t CColoration::GetFlattenedSize() const
{
    int32_t items = 0;
    for (int32_t i = 0; i < GetCount(); ++i)
        items += GetItemAt(i)->GetFlattenedSize();
    const int32_t container = m_container ? static_cast<int32_t>(m_container->GetFlattenedSize()) : 4;
    return 1327 + (m_source.Has() ? ColorationSourceRecord::kSize : 0) + items + 2 * container;
}

int16_t CColoration::Flatten(uint8_t* buffer) const
{
    std::memset(buffer, 0, static_cast<size_t>(GetFlattenedSize()));
    unsigned char* cursor = buffer;
    CSerializer out(&cursor);
    unsigned char name[33];
    m_extension.GetName(name);
    out.WriteInt32(kVersion).WriteBytes(name, sizeof name);
    m_source.Write(out);
    out.WriteInt16(static_cast<int16_t>(GetCount()));
    uint8_t selection[kSelectionBytes] = {};
    for (int32_t i = 0; i < GetCount(); ++i) {
        const CColorationItem* item = GetItemAt(i);
        int32_t length = 0;
        const int16_t result = item->Flatten(cursor, length);
        if (result != 0)
            return result;
        out.Skip(length);
        if (item->IsSelected() != 0 && i < kSelectionBytes * 8)
            selection[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    }
    out.WriteBytes(m_comments, sizeof m_comments);
    WriteContainer(out, cursor);
    out.WriteInt32(m_values[0]).WriteInt32(m_values[1]).WriteInt32(m_values[2]).WriteInt32(m_values[4]);
    out.WriteInt32(m_values[5]).WriteInt32(m_values[6]).WriteInt32(m_values[3]);
    out.WriteUInt8(m_flag1).WriteBytes(selection, sizeof selection).WriteInt32(m_flags);
    return 0;
}

int16_t CColoration::Unflatten(const uint8_t* buffer, size_t available)
{
    if (buffer == nullptr || available < 4)
        return -1;
    try {
        tvrk::base::ByteReader in(buffer, available, 0, "coloration", "block");
        const int32_t version = in.S32();
        if (version != 0x10000 && version != kVersion) {
            m_version = version;
            return 0;
        }
        const uint8_t* name = TakeColorationNameField(in);
        m_text.clear();
        m_version = version;
        m_extension.SetName(name);
        const uint8_t* record = ColorationSourceRecord::Take(in);
        m_source.Clear();
        if (record != nullptr)
            m_source.SetBytes(record, GetController());
        const int16_t count = in.S16();
        if (count < 0)
            in.Fail("negative item count");
        DeleteAllItems();
        Reset();
        int16_t result = 0;
        for (int16_t i = 0; i < count && result == 0; ++i) {
            auto item = std::make_unique<CColorationItem>(GetController(), 0, nullptr, this, m_folder);
            int32_t length = 0;
            result = item->Unflatten(buffer + in.Position(), static_cast<size_t>(in.Remaining()), length);
            if (result != 0)
                break;
            CColorationItem* pointer = item.get();
            if (AddItems(&pointer, 1) < 0)
                return -108;
            item.release();
            in.Skip(static_cast<uint64_t>(length));
        }
        if (result != 0)
            return result;
        const uint8_t* comments = in.Take(sizeof m_comments);
        StorePrefixedText(m_comments, sizeof m_comments, kCommentsLength,
                          ReadPrefixedText(comments, sizeof m_comments));
        const uint32_t containerSize = in.U32();
        const uint8_t* container = in.Take(containerSize);
        if (!m_container)
            m_container = std::make_unique<CDataContainer>(GetController(), "");
        result = m_container->Unflatten(container, static_cast<int32_t>(containerSize));
        if (version == kVersion) {
            const int32_t v1 = in.S32(), v2 = in.S32(), v3 = in.S32(), v5 = in.S32(), v6 = in.S32(),
                          v7 = in.S32(), v4 = in.S32();
            const int32_t values[7] = {v1, v2, v3, v4, v5, v6, v7};
            std::memcpy(m_values, values, sizeof m_values);
            m_flag1 = in.U8();
            const uint8_t* selection = in.Take(kSelectionBytes);
            for (int32_t i = 0; i < GetCount() && i < kSelectionBytes * 8; ++i)
                if ((selection[i / 8] & (0x80 >> (i % 8))) != 0)
                    GetItemAt(i)->SetSelected(1);
            m_flags = in.S32();
        }
        return result;
    } catch (const tvrk::base::FileFormatError&) {
        return -1;
    }
}

int32_t CColoration::GetFlattenedSizeWithExtension() const
{
    return GetFlattenedSize() + m_extension.GetFlattenedSize() + 2 +
           CColorationItemEXT::kFlatSize * GetCount();
}

int16_t CColoration::FlattenWithExtension(uint8_t* buffer) const
{
    int16_t result = Flatten(buffer);
    if (result != 0)
        return result;
    uint8_t* position = buffer + GetFlattenedSize();
    result = m_extension.Flatten(position);
    if (result != 0)
        return result;
    position += m_extension.GetFlattenedSize();
    const uint16_t count = static_cast<uint16_t>(GetCount());
    position[0] = static_cast<uint8_t>(count >> 8);
    position[1] = static_cast<uint8_t>(count);
    position += 2;
    for (int32_t i = 0; i < GetCount() && result == 0; ++i) {
        result = GetItemAt(i)->GetExtension()->Flatten(position);
        position += CColorationItemEXT::kFlatSize;
    }
    return result;
}

int16_t CColoration::UnflattenWithExtension(const uint8_t* buffer, size_t available)
{
    int16_t result = Unflatten(buffer, available);
    if (result != 0)
        return result;
    size_t position = static_cast<size_t>(GetFlattenedSize());
    if (position > available)
        return -1;
    result = m_extension.Unflatten(buffer + position, available - position);
    if (result != 0)
        return result;
    position += static_cast<size_t>(m_extension.GetFlattenedSize());
    if (available < position + 2)
        return -1;
    const uint16_t count = static_cast<uint16_t>((buffer[position] << 8) | buffer[position + 1]);
    position += 2;
    for (int32_t i = 0; i < count && result == 0; ++i) {
        if (CColorationItem* item = GetItemAt(i)) {
            // A block of another version reads its version word only, so the bytes may
            // end before the next block does.
            if (position > available)
                return -1;
            result = item->GetExtension()->Unflatten(buffer + position, available - position);
        }
        position += CColorationItemEXT::kFlatSize;
    }
    return result;
}

int32_t CColoration::GetLegacyFlattenedSize() const
{
    int32_t items = 0;
    for (int32_t i = 0; i < GetCount(); ++i)
        items += GetItemAt(i)->GetLegacySize60();
    const int32_t container = m_container ? static_cast<int32_t>(m_container->GetFlattenedSize()) : 4;
    return 299 + (m_source.Has() ? ColorationSourceRecord::kSize : 0) + items + container;
}

int16_t CColoration::FlattenLegacy(uint8_t* buffer, int32_t& version)
{
    std::memset(buffer, 0, static_cast<size_t>(GetLegacyFlattenedSize()));
    unsigned char* cursor = buffer;
    CSerializer out(&cursor);
    unsigned char name[33];
    m_extension.GetName(name);
    out.WriteBytes(name, sizeof name);
    m_source.Write(out);
    out.WriteInt16(static_cast<int16_t>(GetCount()));
    for (int32_t i = 0; i < GetCount(); ++i) {
        CColorationItem* item = GetItemAt(i);
        const int32_t size = item->GetLegacySize60();
        int32_t itemVersion = 0;
        item->FlattenLegacy(cursor, itemVersion);
        out.Skip(size);
    }
    out.WriteBytes(m_comments, sizeof m_comments);
    WriteContainer(out, cursor);
    m_version = 60;
    version = 60;
    return 0;
}

int16_t CColoration::UnflattenLegacy(const uint8_t* buffer, size_t length, int32_t version)
{
    if (buffer == nullptr)
        return -1;
    if (version == 20) {
        const size_t count = length / 41;
        size_t position = 0;
        for (size_t i = 0; i < count && position + 41 <= length; ++i) {
            CColorationItem* item = GetItemAt(static_cast<int32_t>(i));
            if (item == nullptr)
                continue; // a missing item is passed over
            int32_t consumed = 0;
            const int16_t result = item->UnflattenLegacy(buffer + position, length - position, 20, consumed);
            if (result != 0)
                return result;
            position += 41;
        }
        return 0;
    }
    const bool known = version == 30 || version == 40 || version == 50 || version == 51 || version == 52 ||
                       version == 60 || version == 61;
    if (!known)
        return 0;
    try {
        tvrk::base::ByteReader in(buffer, length, 0, "legacy coloration", "record");
        m_extension.SetName(TakeColorationNameField(in));
        const uint8_t* record = ColorationSourceRecord::Take(in);
        m_source.Clear();
        if (record != nullptr)
            m_source.SetBytes(record, GetController());
        const int16_t count = in.S16();
        for (int16_t i = 0; i < count && !in.AtEnd(); ++i) {
            CColorationItem* item = GetItemAt(i);
            std::unique_ptr<CColorationItem> temporary;
            if (item == nullptr) {
                temporary = std::make_unique<CColorationItem>(GetController(), CColorationItemEXT::kNoChannel,
                                                              nullptr, this, m_folder);
                item = temporary.get();
            }
            int32_t consumed = 0;
            const int16_t result = item->UnflattenLegacy(
                buffer + in.Position(), static_cast<size_t>(in.Remaining()), version, consumed);
            if (result != 0)
                return result;
            in.Skip(static_cast<uint64_t>(consumed));
        }
        int16_t result = 0;
        if (version == 51 || version == 52 || version == 60 || version == 61) {
            const uint8_t* comments = in.Take(sizeof m_comments);
            StorePrefixedText(m_comments, sizeof m_comments, kCommentsLength,
                              ReadPrefixedText(comments, sizeof m_comments));
        }
        if (version == 60 || version == 61) {
            const uint32_t size = in.U32();
            const uint8_t* container = in.Take(size);
            if (!m_container)
                m_container = std::make_unique<CDataContainer>(GetController(), "");
            result = m_container->Unflatten(container, static_cast<int32_t>(size));
        }
        return result;
    } catch (const tvrk::base::FileFormatError&) {
        return -1;
    }
}

int32_t CColoration::GetLegacyItemCount(const uint8_t* buffer, size_t length, int32_t version) const
{
    if (buffer == nullptr)
        return 0;
    if (version == 20)
        return static_cast<int32_t>(length / 41);
    if (version < 30 || version > 61)
        return 0;
    try {
        tvrk::base::ByteReader in(buffer, length, 0, "legacy coloration", "record");
        in.Skip(33);
        const uint32_t sourceSize = in.U32();
        in.Skip(sourceSize);
        return in.S16();
    } catch (const tvrk::base::FileFormatError&) {
        return 0;
    }
}

MemoryHandle CColoration::StoreState() const
{
    int16_t status = 0;
    return tvrk::undo::Snapshot(
        m_undo->GetController(), GetFlattenedSizeWithExtension(),
        [&](uint8_t* bytes) { return FlattenWithExtension(bytes); }, status);
}

int16_t CColoration::RestoreState(MemoryHandle state)
{
    return tvrk::undo::Restore(m_undo->GetController(), state, [&](uint8_t* bytes, int32_t size) {
        return UnflattenWithExtension(bytes, static_cast<size_t>(size));
    });
}

int16_t CColoration::SaveUndoState(bool clearRedo)
{
    MemoryHandle state = StoreState();
    if (state == nullptr)
        return -108;
    return m_undo->PushUndo(state, clearRedo);
}

void CColoration::DropUndo()
{
    m_undo->DropUndo();
}

int16_t CColoration::Undo()
{
    return tvrk::undo::Step(
        *m_undo, true, [&](int16_t&) { return StoreState(); },
        [&](MemoryHandle previous) { return RestoreState(previous); });
}

int16_t CColoration::Redo()
{
    return tvrk::undo::Step(
        *m_undo, false, [&](int16_t&) { return StoreState(); },
        [&](MemoryHandle next) { return RestoreState(next); });
}

void CColoration::ClearRedo()
{
    m_undo->ClearRedo();
}

bool CColoration::CanUndo() const
{
    return m_undo->CanUndo();
}

bool CColoration::CanRedo() const
{
    return m_undo->CanRedo();
}

// ---- items ----------------------------------------------------------------------------

CColorationItem* CColoration::GetItemAt(int32_t index) const
{
    CColorationItem* item = nullptr;
    return GetItem(index, &item) ? item : nullptr;
}

CColorationItem* CColoration::FindItemByChannel(int16_t channel) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (CColorationItem* item = GetItemAt(i); item != nullptr && item->GetChannelNumber() == channel)
            return item;
    return nullptr;
}

CColorationItem* CColoration::FindItemByName(const unsigned char* name) const
{
    const std::string_view wanted = PrefixedView(name);
    for (int32_t i = 0; i < GetCount(); ++i) {
        CColorationItem* item = GetItemAt(i);
        if (item == nullptr)
            continue;
        unsigned char itemName[33];
        item->GetName(itemName);
        if (ReadPrefixedText(itemName, sizeof itemName) == wanted)
            return item;
    }
    return nullptr;
}

void CColoration::SetItemsMarkMode(int32_t mode)
{
    ChangeItems([mode](CColorationItem& item) { item.SetMarkMode(mode); });
}

template <class Change> void CColoration::ChangeItems(Change change)
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (CColorationItem* item = GetItemAt(i))
            change(*item);
}

CColorationItem* CColoration::AddItem(const CColorationItem* source)
{
    std::unique_ptr<CColorationItem> item =
        source != nullptr ? std::make_unique<CColorationItem>(*source, this)
                          : std::make_unique<CColorationItem>(GetController(), 0, nullptr, this, m_folder);
    CColorationItem* pointer = item.get();
    if (AddItems(&pointer, 1) < 0)
        return nullptr;
    return item.release();
}

void CColoration::DeleteItem(CColorationItem* item)
{
    const int32_t index = item == nullptr ? -1 : IndexOf(&item);
    if (index < 0)
        return;
    RemoveItems(index, 1);
    delete item;
}

void CColoration::DeleteAllItems()
{
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i)
        delete GetItemAt(i);
    RemoveItems(0, count);
}

uint8_t CColoration::GetOwnerFlag() const
{
    return m_owner != nullptr ? m_owner->GetFlag() : 0;
}

void CColoration::AdjustHSL(int32_t hue, int32_t saturation, int32_t lightness)
{
    ChangeItems([&](CColorationItem& item) {
        item.AdjustHSL(hue, saturation, lightness);
        item.DisposeInfoBlock();
    });
}

void CColoration::ShiftHue(int32_t hue)
{
    ChangeItems([&](CColorationItem& item) {
        item.ShiftHue(hue);
        item.DisposeInfoBlock();
    });
}

void CColoration::AdjustSaturation(int32_t saturation)
{
    ChangeItems([&](CColorationItem& item) {
        item.AdjustSaturation(saturation);
        item.DisposeInfoBlock();
    });
}

void CColoration::AdjustLightness(int32_t lightness)
{
    ChangeItems([&](CColorationItem& item) {
        item.AdjustLightness(lightness);
        item.DisposeInfoBlock();
    });
}

// ---- name, texts and settings -----------------------------------------------------------

void CColoration::GetName(unsigned char name[33]) const
{
    m_extension.GetName(name);
}

void CColoration::SetName(const unsigned char* name)
{
    m_extension.SetName(name);
}

bool CColoration::GetLabel(char* buffer, size_t capacity) const
{
    return m_extension.GetLabel(buffer, capacity);
}

int32_t CColoration::SetLabel(const char* label)
{
    return m_extension.SetLabel(label);
}

void CColoration::ClearLabel()
{
    m_extension.ClearLabel();
}

void CColoration::GetComments(unsigned char comments[256]) const
{
    std::memcpy(comments, m_comments, sizeof m_comments);
}

void CColoration::SetComments(const unsigned char* comments)
{
    StorePrefixedText(m_comments, sizeof m_comments, kCommentsLength, PrefixedView(comments));
}

void CColoration::SetFlag1(uint8_t value)
{
    m_flag1 = value;
}

void CColoration::ClearFlag1()
{
    m_flag1 = 0;
}

uint8_t CColoration::GetFlag1() const
{
    return m_flag1;
}

void CColoration::SetFlag2(uint8_t value)
{
    m_flag2 = value;
}

uint8_t CColoration::GetFlag2() const
{
    return m_flag2;
}

int32_t CColoration::GetValue1() const
{
    return m_values[0];
}

void CColoration::SetValue1(int32_t value)
{
    m_values[0] = value;
}

int32_t CColoration::GetValue2() const
{
    return m_values[1];
}

void CColoration::SetValue2(int32_t value)
{
    m_values[1] = value;
}

int32_t CColoration::GetValue3()
{
    if (m_values[2] == 255)
        m_values[2] = 102;
    return m_values[2];
}

void CColoration::SetValue3(int32_t value)
{
    m_values[2] = value == 255 ? 254 : value;
}

int32_t CColoration::GetValue4() const
{
    return m_values[3];
}

void CColoration::SetValue4(int32_t value)
{
    m_values[3] = value;
}

int32_t CColoration::GetValue5() const
{
    return m_values[4];
}

void CColoration::SetValue5(int32_t value)
{
    m_values[4] = value;
}

int32_t CColoration::GetValue6() const
{
    return m_values[5];
}

void CColoration::SetValue6(int32_t value)
{
    m_values[5] = value;
}

int32_t CColoration::GetValue7() const
{
    return m_values[6];
}

void CColoration::SetValue7(int32_t value)
{
    m_values[6] = value;
}

CDataContainer* CColoration::GetDataContainer() const
{
    return m_container.get();
}

int32_t CColoration::GetFlags() const
{
    return m_flags;
}

void CColoration::SetFlags(int32_t flags)
{
    m_flags = flags;
}

const std::string& CColoration::GetText() const
{
    return m_text;
}

void CColoration::SetText(const std::string& text)
{
    m_text = text;
}

// ---- info block and source record ----------------------------------------------------------

const uint8_t* CColoration::BuildInfoBlock(int32_t& size)
{
    const int32_t expected = 4 + static_cast<int32_t>(InfoRecordSize(16, 33) + InfoRecordSize(10, 256) +
                                                      InfoRecordSize(6, 4) + InfoRecordSize(6, 4));
    if (AllocInfoBlock(expected) != 0)
        return nullptr;
    std::string block = NewInfoBlock();
    unsigned char name[33];
    m_extension.GetName(name);
    AppendInfoRecord(block, kInfoText, "__ColorationName", name, sizeof name);
    AppendInfoRecord(block, kInfoText, "__Comments", m_comments, sizeof m_comments);
    const std::time_t now = g_clock();
    std::tm local{};
    localtime_r(&now, &local);
    const uint32_t date = (static_cast<uint32_t>(local.tm_year + 1900) & 0x7FFFFF) |
                          (static_cast<uint32_t>(local.tm_mon + 1) << 23) |
                          (static_cast<uint32_t>(local.tm_mday) << 27);
    const uint32_t time = static_cast<uint32_t>(local.tm_hour) | (static_cast<uint32_t>(local.tm_min) << 20) |
                          (static_cast<uint32_t>(std::min(local.tm_sec, 59)) << 26);
    AppendWord(block, "__Date", kInfoDate, date);
    AppendWord(block, "__Time", kInfoTime, time);
    FinishInfoBlock(block);
    std::memcpy(m_info.Data(), block.data(),
                std::min<size_t>(block.size(), static_cast<size_t>(m_info.Size())));
    size = m_info.Size();
    return m_info.Data();
}

int16_t CColoration::AllocInfoBlock(int32_t size)
{
    return m_info.Allocate(GetController(), size);
}

void CColoration::DisposeInfoBlock()
{
    m_info.Dispose();
}

bool CColoration::HasSourceRecord() const
{
    return m_source.Has();
}

int16_t CColoration::GetSourceRecord(HostMemoryHandle record) const
{
    return m_source.Get(record);
}

CArbitraryMap* CColoration::GetSourceMap() const
{
    return m_source.GetMap();
}

void CColoration::GetSourceName(unsigned char name[64]) const
{
    m_source.GetName(name);
}

int16_t CColoration::SetSourceRecord(HostMemoryHandle record)
{
    return m_source.Set(record, GetController());
}

void CColoration::ClearSourceRecord()
{
    m_source.Clear();
}

int16_t CColoration::LoadSourceFile(const uint8_t record[264])
{
    return m_source.Load(record, GetController());
}

// ---- profiles ----------------------------------------------------------------------------

int16_t CColoration::GetProfileColorSpace() const
{
    return m_extension.GetProfileColorSpace();
}

void CColoration::GetProfileName(char* buffer, size_t capacity) const
{
    m_extension.GetProfileName(buffer, capacity);
}

int32_t CColoration::GetRenderingIntent() const
{
    return m_extension.GetRenderingIntent();
}

int8_t CColoration::GetBlackPointCompensation() const
{
    return m_extension.GetBlackPointCompensation();
}

uint8_t CColoration::GetPreserveColors() const
{
    return m_extension.GetPreserveColors();
}

void CColoration::SetPreserveColors(uint8_t value)
{
    m_extension.SetPreserveColors(value);
}

void CColoration::SetProfile(int16_t colorSpace, const char* name, uint8_t preserveColors, int32_t intent,
                             int8_t blackPointCompensation)
{
    m_extension.SetProfile(colorSpace, name, preserveColors, intent, blackPointCompensation);
}

void CColoration::ChangeProfile(int16_t colorSpace, const char* name, uint8_t preserveColors, int32_t intent,
                                int8_t blackPointCompensation)
{
    ChangeItems([&](CColorationItem& item) {
        if (item.GetOwnProfileFlag() != 0 || (preserveColors != 0 && item.GetColorSpace() == colorSpace))
            return;
        item.ConvertGradient(colorSpace, name, false, intent, static_cast<uint8_t>(blackPointCompensation));
        item.DisposeInfoBlock();
    });
    SetProfile(colorSpace, name, preserveColors, intent, blackPointCompensation);
}

bool CColoration::AreSRGBGradientsCurrent()
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (CColorationItem* item = GetItemAt(i); item != nullptr && item->GetSRGBGradient(false) == nullptr)
            return false;
    return true;
}

void CColoration::ConvertToSRGB()
{
    ChangeItems([](CColorationItem& item) {
        const TColorationGradient* srgb = item.GetSRGBGradient(false);
        if (srgb == nullptr)
            return;
        const TColorationGradient gradient = *srgb;
        item.SetGradient(gradient, 0, CColorationItem::kSRGBProfile, true);
        item.UpdateSRGBCache(true);
        item.SetOwnProfileFlag(0);
    });
    SetProfile(0, CColorationItem::kSRGBProfile, 0, -1, -1);
}

void CColoration::ApplyProfileToItems()
{
    char profile[65] = {};
    GetProfileName(profile, sizeof profile);
    const int16_t space = GetProfileColorSpace();
    ChangeItems([&](CColorationItem& item) {
        item.ConvertGradient(space, profile, true, -1, 255);
        item.SetOwnProfileFlag(0);
    });
}

CColorationEXT* CColoration::GetExtension()
{
    return &m_extension;
}

const CColorationEXT* CColoration::GetExtension() const
{
    return &m_extension;
}

int32_t CColoration::GetProofRenderingIntent() const
{
    return m_extension.GetProofRenderingIntent();
}

void CColoration::SetProofRenderingIntent(int32_t intent)
{
    m_extension.SetProofRenderingIntent(intent);
}

int8_t CColoration::GetProofBlackPointCompensation() const
{
    return m_extension.GetProofBlackPointCompensation();
}

void CColoration::SetProofBlackPointCompensation(int8_t value)
{
    m_extension.SetProofBlackPointCompensation(value);
}

void CColoration::GetProofProfileName(char* buffer, size_t capacity) const
{
    m_extension.GetProofProfileName(buffer, capacity);
}

void CColoration::SetProofProfileName(const char* name)
{
    m_extension.SetProofProfileName(name);
}

int8_t CColoration::GetProofWhitePaper() const
{
    return m_extension.GetProofWhitePaper();
}

void CColoration::SetProofWhitePaper(int8_t value)
{
    m_extension.SetProofWhitePaper(value);
}

int8_t CColoration::GetProofBlackInk() const
{
    return m_extension.GetProofBlackInk();
}

void CColoration::SetProofBlackInk(int8_t value)
{
    m_extension.SetProofBlackInk(value);
}

uint8_t CColoration::GetProofActive() const
{
    return m_extension.GetProofActive();
}

void CColoration::SetProofActive(uint8_t value)
{
    m_extension.SetProofActive(value);
}

void CColoration::SetGamutColor(const uint8_t color[3])
{
    m_extension.SetGamutColor(color);
}

void CColoration::GetGamutColor(uint8_t color[3]) const
{
    m_extension.GetGamutColor(color);
}

void CColoration::SetShowGamut(uint8_t value)
{
    m_extension.SetShowGamut(value);
}

uint8_t CColoration::GetShowGamut() const
{
    return m_extension.GetShowGamut();
}

// ---- RIP settings ---------------------------------------------------------------------------

uint8_t CColoration::GetRipFlag() const
{
    return m_extension.GetRipFlag();
}

void CColoration::SetRipFlag(uint8_t flag)
{
    m_extension.SetRipFlag(flag);
    if (flag == 0)
        ChangeItems([](CColorationItem& item) { item.SetRipFlag(0); });
}

bool CColoration::GetRipSettingName(char* buffer, size_t capacity) const
{
    return m_extension.GetRipSettingName(buffer, capacity);
}

void CColoration::ApplyRipSetting(const char* settingName, const TRipInkSet& inkSet)
{
    const int32_t inks = std::clamp<int32_t>(inkSet.count, 0, TInkLevelBlock::kMaxInks);
    char profile[65] = {};
    GetProfileName(profile, sizeof profile);
    ChangeItems([&](CColorationItem& item) {
        TInkLevelBlock levels{};
        std::memset(levels.ids, TInkLevelBlock::kNoInk, sizeof levels.ids);
        if (item.GetRipFlag() != 0) {
            TInkLevelBlock saved;
            item.CopyInkLevels(saved);
            for (int32_t n = 0; n < inks; ++n) {
                levels.ids[n] = inkSet.ids != nullptr ? inkSet.ids[n] : TInkLevelBlock::kNoInk;
                for (int i = 0; i < saved.UsedCount(); ++i)
                    if (saved.ids[i] == levels.ids[n]) {
                        levels.levels[n] = saved.levels[i];
                        break;
                    }
            }
            levels.count = static_cast<uint16_t>(inks);
            item.SetInkLevels(levels);
            if (inkSet.noColors == 0 && inkSet.colors != nullptr) {
                uint32_t product[3] = {255, 255, 255};
                static const uint8_t kWhite[4] = {255, 255, 255, 0};
                for (int32_t n = 0; n < inks; ++n) {
                    uint8_t mixed[4];
                    InterpolateColor4(inkSet.colors[n], kWhite, levels.levels[n], mixed, 256);
                    for (int k = 0; k < 3; ++k)
                        product[k] = (product[k] * mixed[k] + 255) >> 8;
                }
                const uint8_t color[4] = {static_cast<uint8_t>(product[0]), static_cast<uint8_t>(product[1]),
                                          static_cast<uint8_t>(product[2]), 0};
                item.SetColor(color, item.GetColorSpace(), profile, true);
            }
        } else {
            levels.count = static_cast<uint16_t>(inks);
            // The identifiers past the count mean nothing: they stay 255.
            if (inkSet.ids != nullptr && inks > 0)
                std::memcpy(levels.ids, inkSet.ids, static_cast<size_t>(inks));
            item.SetInkLevels(levels);
        }
    });
    m_extension.SetRipSettingName(settingName);
}

void CColoration::ClearRipSetting()
{
    m_extension.SetRipFlag(0);
    m_extension.ClearRipSettingName();
}

std::optional<TRipInkSet> CColoration::GetRipInkSet() const
{
    return m_extension.GetRipInkSet();
}

void CColoration::SetRGBProfileName(const char* name)
{
    StoreProfileName(m_rgbProfile, name);
}

void CColoration::GetRGBProfileName(char* buffer, size_t capacity) const
{
    CopyProfileName(m_rgbProfile, buffer, capacity);
}

void CColoration::SetCMYKProfileName(const char* name)
{
    StoreProfileName(m_cmykProfile, name);
}

void CColoration::GetCMYKProfileName(char* buffer, size_t capacity) const
{
    CopyProfileName(m_cmykProfile, buffer, capacity);
}

// ---- lifetime ------------------------------------------------------------------------------

void CColoration::Init(CColorations* owner, const NPath& folder)
{
    m_owner = owner;
    m_folder = ColorationFolder(folder);
    m_source.Clear();
    m_extension.SetName(nullptr);
    std::memset(m_comments, 0, sizeof m_comments);
    m_flag1 = m_flag2 = 0;
    const int32_t values[7] = {255, 255, 102, 0, 255, 2295, 1};
    std::memcpy(m_values, values, sizeof m_values);
    m_info.Dispose();
    m_container = std::make_unique<CDataContainer>(GetController(), "");
    m_text.clear();
    m_version = kVersion;
    m_flags = 0;
    NString rgb, cmyk;
    GetWorkingProfileName(0, rgb);
    GetWorkingProfileName(2, cmyk);
    StoreProfileName(m_rgbProfile, rgb.GetUtf8().c_str());
    StoreProfileName(m_cmykProfile, cmyk.GetUtf8().c_str());
}

void CColoration::Clear()
{
    DisposeInfoBlock();
    ClearSourceRecord();
    m_container.reset();
    DeleteAllItems();
    Reset();
}

void CColoration::CopyFrom(const CColoration& source)
{
    CopyMarks(source);
    m_folder = source.m_folder;
    m_source.CopyFrom(source.m_source, GetController());
    unsigned char name[33];
    source.GetName(name);
    m_extension.SetName(name);
    std::memcpy(m_comments, source.m_comments, sizeof m_comments);
    m_flag1 = source.m_flag1;
    m_flag2 = source.m_flag2;
    std::memcpy(m_values, source.m_values, sizeof m_values);
    if (m_values[2] == 255)
        m_values[2] = 102;
    DisposeInfoBlock();
    if (source.m_info.Data() != nullptr && AllocInfoBlock(source.m_info.Size()) == 0)
        std::memcpy(m_info.Data(), source.m_info.Data(), static_cast<size_t>(source.m_info.Size()));
    m_container = source.m_container ? std::make_unique<CDataContainer>(*source.m_container)
                                     : std::make_unique<CDataContainer>(GetController(), "");
    for (int32_t i = 0; i < source.GetCount(); ++i)
        AddItem(source.GetItemAt(i));
    m_text = source.m_text;
    m_version = source.m_version;
    m_flags = source.m_flags;
    StoreProfileName(m_rgbProfile, std::string(ReadFieldText(source.m_rgbProfile, 65)).c_str());
    StoreProfileName(m_cmykProfile, std::string(ReadFieldText(source.m_cmykProfile, 65)).c_str());
    m_extension = source.m_extension;
}

bool CColoration::IsEqualTo(const CColoration& other) const
{
    if (!(m_folder == other.m_folder) || !m_source.IsEqual(other.m_source) ||
        ReadPrefixedText(m_comments, sizeof m_comments) !=
            ReadPrefixedText(other.m_comments, sizeof other.m_comments) ||
        m_flag1 != other.m_flag1 || m_flag2 != other.m_flag2 ||
        std::memcmp(m_values, other.m_values, sizeof m_values) != 0)
        return false;
    if ((m_container == nullptr) != (other.m_container == nullptr) ||
        (m_container != nullptr && !m_container->IsEqual(*other.m_container)))
        return false;
    if (GetCount() != other.GetCount())
        return false;
    for (int32_t i = 0; i < GetCount(); ++i) {
        const CColorationItem* a = GetItemAt(i);
        const CColorationItem* b = other.GetItemAt(i);
        if (a == nullptr || b == nullptr || !a->IsEqual(*b))
            return false;
    }
    return m_flags == other.m_flags && m_extension.IsEqual(other.m_extension);
}
