/*
 * Keeps a coloration's extension record in memory and moves it to and from a fixed-layout byte
 * block. Both constructors go through Init, which creates the profile and proofing records that
 * many getters and setters forward to, so it must run before them. Items are raw pointers in the
 * base list: AddItem and Unflatten append them, ClearItems and DeleteItem free them, and CopyFrom
 * rebuilds them through AddItem so that the copies belong to this object. Flatten and Unflatten
 * must agree on the order version, name, profile, proofing, items, label, RIP setting.
 */
#include "framework/colorfilters/CColorationEXT.h"

#include "framework/cms/CProfileInfo.h"
#include "framework/cms/CProofingInfo.h"
#include "framework/cms/CRipSettings.h"
#include "framework/cms/CRipSettingsFolder.h"
#include "framework/cms/CStRipSettingsList.h"
#include "framework/cms/FourCharCode.h"
#include "framework/colorfilters/ColorationFolder.h"
#include "framework/filters/BoundedText.h"
#include "libs/utilities/CSerializer.h"
#include "platform/base/ByteReader.h"
#include "platform/base/FileFormatError.h"

#include <algorithm>
#include <cstring>

namespace {

// The base list stores pointers, so an element is as wide as a pointer, and AddItems and IndexOf
// take the address of a pointer variable, not of an item.
constexpr int32_t kItemSize = static_cast<int32_t>(sizeof(CColorationItemEXT*));

// Refuses instead of truncating, and writes nothing when it refuses. The terminator needs a byte
// too: a 32-byte label needs a capacity of 33, and capacity 0 fails even for an empty text.
bool CopyOut(std::string_view text, char* buffer, size_t capacity)
{
    if (buffer == nullptr || text.size() >= capacity)
        return false;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

} // namespace

CColorationEXT::CColorationEXT(CMemoryController* allocator, CColorations* owner, int16_t profileColorSpace,
                               const char* profileName, const NPath& folder, const NPath& secondFolder)
    : CList(allocator, kItemSize)
{
    Init(owner, profileColorSpace, profileName, folder, secondFolder);
}

// Init has to come first because operator= ends in CopyFrom, which assigns into the profile and
// proofing records and would otherwise dereference null. The owner stays the one passed in, since
// CopyFrom does not copy it.
CColorationEXT::CColorationEXT(const CColorationEXT& source, CColorations* owner)
    : CList(source.GetController(), kItemSize)
{
    char profileName[65] = {};
    source.GetProfileName(profileName, sizeof profileName);
    Init(owner, source.GetProfileColorSpace(), profileName, source.m_folder, source.m_secondFolder);
    operator=(source);
}

CColorationEXT::~CColorationEXT()
{
    ClearItems();
}

int32_t CColorationEXT::GetFlattenedSize() const
{
    // 3216 is the head of 2192 bytes, the 97 bytes of label, flag and setting name, and 927
    // reserved bytes. With one item of 2161 bytes the block takes 5377.
    return 3216 + CColorationItemEXT::kFlatSize * GetCount();
}

int16_t CColorationEXT::Flatten(uint8_t* buffer) const
{
    // The caller provides at least GetFlattenedSize() bytes. Zeroing them first gives the reserved
    // bytes after the setting name a defined value, as nothing below writes them.
    std::memset(buffer, 0, static_cast<size_t>(GetFlattenedSize()));
    unsigned char* cursor = buffer;
    CSerializer out(&cursor);
    out.WriteInt32(kVersion).WriteBytes(m_name, sizeof m_name);
    // The record writes at the cursor without moving it; the Skip that follows steps over what it
    // wrote. The items below are handled the same way.
    m_profile->Flatten(cursor);
    out.Skip(static_cast<int>(CProfileInfo::kFlatSize));
    m_proofing->Flatten(cursor);
    out.Skip(static_cast<int>(CProofingInfo::kFlatSize));
    // The zero byte is the one Unflatten passes over with Skip(1); the count takes 16 bits, as U16
    // reads it back.
    out.WriteUInt8(0).WriteUInt16(static_cast<uint16_t>(GetCount()));
    for (int32_t i = 0; i < GetCount(); ++i) {
        GetItemAt(i)->Flatten(cursor);
        out.Skip(CColorationItemEXT::kFlatSize);
    }
    out.WriteBytes(m_label, 32).WriteUInt8(m_ripFlag).WriteBytes(m_ripSettingName, sizeof m_ripSettingName);
    return 0;
}

int16_t CColorationEXT::Flatten(void* buffer) const
{
    // The cast picks the uint8_t overload; without it this function would call itself.
    return buffer == nullptr ? -1 : Flatten(static_cast<uint8_t*>(buffer));
}

int16_t CColorationEXT::Unflatten(const void* buffer, int32_t length, int32_t* read)
{
    if (read != nullptr)
        *read = 0;
    // Cast to size_t, a negative length would turn into a huge available size and defeat the
    // bounds checks.
    if (length < 0)
        return -1;
    const int16_t status = Unflatten(static_cast<const uint8_t*>(buffer), static_cast<size_t>(length));
    // GetFlattenedSize() now reflects the items just read. The smaller value is taken because a
    // block may end before the reserved bytes: with no items and 2289 bytes the read succeeds and
    // reports 2289, not 3216. For another version just the version word was consumed.
    if (status == 0 && read != nullptr)
        *read = m_version == kVersion ? std::min(GetFlattenedSize(), length) : 4;
    return status;
}

int16_t CColorationEXT::Unflatten(const uint8_t* buffer, size_t available)
{
    // 2192 spans the version word (4), the name (33), the two records, the skipped byte (1) and
    // the item count (2), so it is also where the first item starts.
    constexpr size_t kHead = 2192;
    constexpr size_t kTail = 97; // label, RIP flag and setting name; the reserved bytes are not read
    constexpr size_t kItem = CColorationItemEXT::kFlatSize;
    if (buffer == nullptr || available < 4)
        return -1;
    try {
        tvrk::base::ByteReader in(buffer, available, 0, "coloration extension", "block");
        const int32_t version = in.S32();
        // Another version is not reported as an error: the caller gets 0 and has to look at
        // GetVersion() to learn that the rest was left as it was.
        if (version != kVersion) {
            m_version = version;
            return 0;
        }
        // Tested before a field is stored, so a block too short for the head leaves the object
        // unchanged, version included.
        if (available < kHead)
            return -1;
        m_version = version;
        StorePrefixedText(m_name, sizeof m_name, kNameLength, ReadPrefixedText(in.Take(33), 33));
        m_profile->Unflatten(in.Take(CProfileInfo::kFlatSize));
        m_proofing->Unflatten(in.Take(CProofingInfo::kFlatSize));
        in.Skip(1);
        const uint16_t count = in.U16();
        // The old items go just before the new ones arrive. A failure from here on returns with
        // the new head and the items read so far in place.
        ClearItems();
        size_t position = kHead;
        size_t stepBack = 0;
        for (uint16_t i = 0; i < count; ++i) {
            // position never passes available, which keeps this unsigned subtraction from
            // wrapping: the head was checked above, and each item is checked here before position
            // moves over it.
            if (available - position < kItem)
                return -1;
            auto item = std::make_unique<CColorationItemEXT>(GetController(), 0, nullptr, this, m_folder,
                                                             m_secondFolder);
            const int16_t result = item->Unflatten(buffer + position, available - position);
            if (result != 0)
                return result;
            // The unique_ptr keeps the item until the list has taken the pointer, so an early
            // return frees it. release() must follow a successful AddItems, or the item would be
            // deleted while still listed.
            CColorationItemEXT* pointer = item.get();
            if (AddItems(&pointer, 1) < 0)
                return -108;
            item.release();
            position += kItem;
            // An older writer's blocks are 256 bytes shorter: the next block's version word
            // is then 256 bytes back.
            if (stepBack == 0 && i + 1 < count && available - position >= 4) {
                tvrk::base::ByteReader next(buffer + position, 4, position, "coloration extension", "item");
                if (next.U32() != static_cast<uint32_t>(CColorationItemEXT::kVersion))
                    stepBack = 256;
            }
            // Applied after the last item as well, so the tail is found. With two older items the
            // first ends at 2192 + 2161 = 4353, the mismatch moves position to 4097, the second
            // ends at 6258 and the tail is read at 6002.
            position -= stepBack;
        }
        if (available - position < kTail)
            return -1;
        tvrk::base::ByteReader tail(buffer + position, kTail, position, "coloration extension", "tail");
        StoreFieldText(m_label, sizeof m_label, kLabelLength,
                       ReadFieldText(reinterpret_cast<const char*>(tail.Take(32)), 32));
        m_ripFlag = tail.U8();
        StoreFieldText(m_ripSettingName, sizeof m_ripSettingName, kRipNameLength,
                       ReadFieldText(reinterpret_cast<const char*>(tail.Take(64)), 64));
    } catch (const tvrk::base::FileFormatError&) {
        // Reader errors become the same -1 as the explicit size checks, so callers get a status
        // rather than this exception.
        return -1;
    }
    return 0;
}

uint32_t CColorationEXT::GetType() const
{
    return FourCharCode("Clxo");
}

CColorations* CColorationEXT::GetOwner() const
{
    return m_owner;
}

std::string CColorationEXT::GetFolder() const
{
    return m_folder.GetBytesWithBOM();
}

CColorationEXT& CColorationEXT::operator=(const CColorationEXT& other)
{
    if (this != &other) {
        // Needed before CopyFrom, which appends items. The self test above matters because this
        // call would delete the very items to be copied.
        ClearItems();
        CopyFrom(other);
    }
    return *this;
}

bool CColorationEXT::IsEqual(const CColorationEXT& other) const
{
    return this == &other || IsEqualTo(other);
}

CColorationItemEXT* CColorationEXT::GetItemAt(int32_t index) const
{
    CColorationItemEXT* item = nullptr;
    return GetItem(index, &item) ? item : nullptr;
}

CColorationItemEXT* CColorationEXT::FindItemByChannel(int16_t channel) const
{
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i) {
        CColorationItemEXT* item = GetItemAt(i);
        if (item != nullptr && item->GetChannelNumber() == channel)
            return item;
    }
    return nullptr;
}

void CColorationEXT::GetName(unsigned char name[33]) const
{
    std::memcpy(name, m_name, sizeof m_name);
}

void CColorationEXT::SetName(const unsigned char* name)
{
    StorePrefixedText(m_name, sizeof m_name, kNameLength, PrefixedView(name));
}

bool CColorationEXT::GetLabel(char* buffer, size_t capacity) const
{
    return CopyOut(ReadFieldText(m_label, sizeof m_label), buffer, capacity);
}

int32_t CColorationEXT::SetLabel(const char* label)
{
    // Null counts as empty text and so clears the label. The failure value is the length itself:
    // 40 bytes return 40, while 32 are stored and return 0.
    const std::string_view text = label == nullptr ? std::string_view{} : std::string_view{label};
    if (text.size() > static_cast<size_t>(kLabelLength))
        return static_cast<int32_t>(text.size());
    StoreFieldText(m_label, sizeof m_label, kLabelLength, text);
    return 0;
}

void CColorationEXT::ClearLabel()
{
    std::memset(m_label, 0, sizeof m_label);
}

int16_t CColorationEXT::GetProfileColorSpace() const
{
    return m_profile->GetColorSpace();
}

void CColorationEXT::GetProfileName(char* buffer, size_t capacity) const
{
    m_profile->GetName(buffer, capacity);
}

int32_t CColorationEXT::GetRenderingIntent() const
{
    return m_profile->GetRenderingIntent();
}

void CColorationEXT::SetRenderingIntent(int32_t intent)
{
    m_profile->SetRenderingIntent(intent);
}

int8_t CColorationEXT::GetBlackPointCompensation() const
{
    return m_profile->GetBlackPointCompensation();
}

void CColorationEXT::SetBlackPointCompensation(int8_t value)
{
    m_profile->SetBlackPointCompensation(value);
}

uint8_t CColorationEXT::GetPreserveColors() const
{
    return m_profile->GetPreserveColors();
}

void CColorationEXT::SetPreserveColors(uint8_t value)
{
    m_profile->SetPreserveColors(value);
}

// Changes the colour profile record and leaves the proofing record, with its own profile name,
// alone.
void CColorationEXT::SetProfile(int16_t colorSpace, const char* name, uint8_t preserveColors, int32_t intent,
                                int8_t blackPointCompensation)
{
    m_profile->SetColorSpace(colorSpace);
    m_profile->SetName(name == nullptr ? "" : name);
    m_profile->SetPreserveColors(preserveColors);
    m_profile->SetRenderingIntent(intent);
    m_profile->SetBlackPointCompensation(blackPointCompensation);
}

// Returns null if the list refuses the item, which is then freed. Otherwise the pointer is
// borrowed: the list owns the item, so the caller must not delete it.
CColorationItemEXT* CColorationEXT::AddItem(const CColorationItemEXT* source)
{
    std::unique_ptr<CColorationItemEXT> item =
        source != nullptr ? std::make_unique<CColorationItemEXT>(*source, this)
                          : std::make_unique<CColorationItemEXT>(GetController(), 0, nullptr, this, m_folder,
                                                                 m_secondFolder);
    CColorationItemEXT* pointer = item.get();
    if (AddItems(&pointer, 1) < 0)
        return nullptr;
    return item.release();
}

// A borrowed pointer. Copying and reading a block update the same record, but Init creates a new
// one and makes earlier pointers invalid.
CProfileInfo* CColorationEXT::GetProfileInfo() const
{
    return m_profile.get();
}

CProofingInfo* CColorationEXT::GetProofingInfo() const
{
    return m_proofing.get();
}

void CColorationEXT::DeleteItem(CColorationItemEXT* item)
{
    const int32_t index = item == nullptr ? -1 : IndexOf(&item);
    if (index < 0)
        return;
    // Taken out before the deletion, so that the list does not hold a dangling pointer.
    RemoveItems(index, 1);
    delete item;
}

void CColorationEXT::DeleteAllItems()
{
    ClearItems();
}

int32_t CColorationEXT::GetProofRenderingIntent() const
{
    return m_proofing->GetRenderingIntent();
}

void CColorationEXT::SetProofRenderingIntent(int32_t intent)
{
    m_proofing->SetRenderingIntent(intent);
}

int8_t CColorationEXT::GetProofBlackPointCompensation() const
{
    return m_proofing->GetBlackPointCompensation();
}

void CColorationEXT::SetProofBlackPointCompensation(int8_t value)
{
    m_proofing->SetBlackPointCompensation(value);
}

void CColorationEXT::GetProofProfileName(char* buffer, size_t capacity) const
{
    m_proofing->GetName(buffer, capacity);
}

void CColorationEXT::SetProofProfileName(const char* name)
{
    m_proofing->SetName(name == nullptr ? "" : name);
}

int8_t CColorationEXT::GetProofWhitePaper() const
{
    return m_proofing->GetWhitePaper();
}

void CColorationEXT::SetProofWhitePaper(int8_t value)
{
    m_proofing->SetWhitePaper(value);
}

int8_t CColorationEXT::GetProofBlackInk() const
{
    return m_proofing->GetBlackInk();
}

void CColorationEXT::SetProofBlackInk(int8_t value)
{
    m_proofing->SetBlackInk(value);
}

uint8_t CColorationEXT::GetProofActive() const
{
    return m_proofing->GetActive();
}

void CColorationEXT::SetProofActive(uint8_t value)
{
    m_proofing->SetActive(value);
}

void CColorationEXT::SetGamutColor(const uint8_t color[3])
{
    m_proofing->SetGamutColor(color);
}

void CColorationEXT::GetGamutColor(uint8_t color[3]) const
{
    m_proofing->GetGamutColor(color);
}

void CColorationEXT::SetShowGamut(uint8_t value)
{
    m_proofing->SetShowGamut(value);
}

uint8_t CColorationEXT::GetShowGamut() const
{
    return m_proofing->GetShowGamut();
}

uint8_t CColorationEXT::GetRipFlag() const
{
    return m_ripFlag;
}

void CColorationEXT::SetRipFlag(uint8_t flag)
{
    m_ripFlag = flag;
}

bool CColorationEXT::GetRipSettingName(char* buffer, size_t capacity) const
{
    return CopyOut(ReadFieldText(m_ripSettingName, sizeof m_ripSettingName), buffer, capacity);
}

bool CColorationEXT::SetRipSettingName(const char* name)
{
    // Null stores an empty name, which makes GetRipInkSet return none. The limit is 63 bytes
    // because the 64-byte field also holds the terminator.
    const std::string_view text = name == nullptr ? std::string_view{} : std::string_view{name};
    if (text.size() > static_cast<size_t>(kRipNameLength))
        return false;
    StoreFieldText(m_ripSettingName, sizeof m_ripSettingName, kRipNameLength, text);
    return true;
}

bool CColorationEXT::ClearRipSettingName()
{
    std::memset(m_ripSettingName, 0, sizeof m_ripSettingName);
    return true;
}

std::optional<TRipInkSet> CColorationEXT::GetRipInkSet() const
{
    const std::string_view name = ReadFieldText(m_ripSettingName, sizeof m_ripSettingName);
    if (m_ripFlag == 0 || name.empty())
        return std::nullopt;
    CRipSettingsFolder* folder = GetRipSettingsFolder();
    if (folder == nullptr)
        return std::nullopt;
    CRipSettings* setting = folder->FindScheme(NString(std::string(name)), true);
    if (setting == nullptr)
        return std::nullopt;
    const InkTable* table = setting->GetInkSetPtr();
    TRipInkSet set;
    // The count is held to 0..32: a table count of 40 gives 32, and -1 gives 0.
    set.count = static_cast<int16_t>(table->count < 0 ? 0 : (table->count > 32 ? 32 : table->count));
    set.noColors = table->kind == InkSchemeTable::kKindUnknown ? 1 : 0;
    set.ids = table->ids;
    set.names = table->shortNames;
    set.colors = table->colors;
    return set;
}

// Creates fresh profile and proofing records, both with the same profile name, and resets the text
// fields. It does not touch the item list, which is empty when the constructors call it.
void CColorationEXT::Init(CColorations* owner, int16_t profileColorSpace, const char* profileName,
                          const NPath& folder, const NPath& secondFolder)
{
    m_owner = owner;
    m_folder = ColorationFolder(folder);
    m_secondFolder = ColorationFolder(secondFolder);
    std::memset(m_name, 0, sizeof m_name);
    m_profile = std::make_unique<CProfileInfo>(owner);
    m_profile->SetName(profileName == nullptr ? "" : profileName);
    m_profile->SetColorSpace(profileColorSpace);
    m_profile->SetPreserveColors(0);
    m_profile->SetRenderingIntent(-1);
    m_profile->SetBlackPointCompensation(-1);
    m_proofing = std::make_unique<CProofingInfo>(owner);
    m_proofing->SetName(profileName == nullptr ? "" : profileName);
    m_proofing->SetRenderingIntent(-1);
    m_proofing->SetBlackPointCompensation(-1);
    m_proofing->SetBlackInk(-1);
    m_proofing->SetWhitePaper(-1);
    std::memset(m_label, 0, sizeof m_label);
    m_ripFlag = 0;
    std::memset(m_ripSettingName, 0, sizeof m_ripSettingName);
    m_version = kVersion;
}

void CColorationEXT::ClearItems()
{
    const int32_t count = GetCount();
    // Between these deletions and RemoveItems the list holds dangling pointers, so nothing may
    // read it in between. Deleting a null entry is harmless.
    for (int32_t i = 0; i < count; ++i)
        delete GetItemAt(i);
    RemoveItems(0, count);
}

void CColorationEXT::CopyFrom(const CColorationEXT& source)
{
    std::memcpy(m_name, source.m_name, sizeof m_name);
    m_profile->Assign(*source.m_profile);
    m_proofing->Assign(*source.m_proofing);
    m_folder = source.m_folder;
    m_secondFolder = source.m_secondFolder;
    const int32_t count = source.GetCount();
    // AddItem makes a new item owned by this object; copying the pointers would have both lists
    // delete the same items.
    for (int32_t i = 0; i < count; ++i)
        AddItem(source.GetItemAt(i));
    std::memcpy(m_label, source.m_label, sizeof m_label);
    m_ripFlag = source.m_ripFlag;
    std::memcpy(m_ripSettingName, source.m_ripSettingName, sizeof m_ripSettingName);
    m_version = source.m_version;
}

// Owner and version do not take part. Items are compared place by place, so the same items in
// another order count as different.
bool CColorationEXT::IsEqualTo(const CColorationEXT& other) const
{
    // The length byte and the used bytes are compared: 4 bytes for a 3-byte name, whatever lies
    // behind them. A different length fails on the first byte.
    if (std::memcmp(m_name, other.m_name, m_name[0] + 1u) != 0 || !m_profile->IsEqual(*other.m_profile) ||
        !m_proofing->IsEqual(*other.m_proofing) || !(m_folder == other.m_folder) ||
        !(m_secondFolder == other.m_secondFolder) || GetCount() != other.GetCount())
        return false;
    for (int32_t i = 0; i < GetCount(); ++i) {
        const CColorationItemEXT* a = GetItemAt(i);
        const CColorationItemEXT* b = other.GetItemAt(i);
        if (a == nullptr || b == nullptr || !a->IsEqual(*b))
            return false;
    }
    return ReadFieldText(m_label, sizeof m_label) == ReadFieldText(other.m_label, sizeof other.m_label) &&
           m_ripFlag == other.m_ripFlag &&
           ReadFieldText(m_ripSettingName, sizeof m_ripSettingName) ==
               ReadFieldText(other.m_ripSettingName, sizeof other.m_ripSettingName);
}
