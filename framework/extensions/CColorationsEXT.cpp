/*
 * Keeps an owning list of coloration extensions, exchanges it with live colorations and stores its
 * own header record as a fixed block of bytes. New elements enter through Append, and the delete
 * methods unlist an element before destroying it. CopyFrom takes settings from the colorations
 * into the list, and ApplyColorationExtensions carries them back by coloration name and channel
 * number. When a stored set is read, the record has to come before the members, because accepting
 * a current record empties the list.
 */
#include "framework/extensions/CColorationsEXT.h"

#include "platform/base/ByteOrder.h"

#include "framework/colorfilters/CColoration.h"
#include "framework/colorfilters/CColorationItem.h"
#include "framework/colorfilters/CColorations.h"

#include "framework/filters/BoundedText.h"
#include "platform/base/ByteReader.h"

#include <cstring>
#include <exception>
#include <string>

namespace {

constexpr size_t kNameField = 33;
constexpr size_t kPathField = 256;
// The field sizes add up to kFlatSize: 4 for the version, then 33 + 256 + 768, gives 1061.
// Changing one of them changes the stored format.
constexpr size_t kReserved = 768;

void PutBigEndian32(uint8_t* out, int32_t value)
{
    tvrk::base::StoreBig32(out, static_cast<uint32_t>(value));
}

} // namespace

CColorationsEXT::CColorationsEXT(CMemoryController* controller, const char* path)
    : CList(controller, static_cast<int32_t>(sizeof(CColorationEXT*)))
{
    // During construction a virtual call runs this class's Init, not an override in a derived
    // class. The same holds for DeleteAll in the destructor.
    Init(path);
}

CColorationsEXT::~CColorationsEXT()
{
    DeleteAll();
}

void CColorationsEXT::Init(const char* path)
{
    std::memset(m_name, 0, sizeof m_name);
    m_path = path != nullptr ? NPath(path) : NPath();
    m_secondPath = NPath();
    m_version = kVersion;
}

CColorationEXT* CColorationsEXT::GetAt(int32_t index) const
{
    CColorationEXT* element = nullptr;
    return GetItem(index, &element) ? element : nullptr;
}

// Takes ownership in either case, so after a null result the caller must not touch the element
// again.
CColorationEXT* CColorationsEXT::Append(CColorationEXT* element)
{
    if (AddItems(&element, 1) < 0) {
        // Nobody else holds it: an unlisted element would be lost.
        delete element;
        return nullptr;
    }
    return element;
}

CColorationEXT* CColorationsEXT::NewColoration(int16_t profileColorSpace, const char* profileName)
{
    // Exceptions while building the extension become null, so callers have one failure result to
    // test.
    try {
        return Append(new CColorationEXT(GetController(), nullptr, profileColorSpace, profileName, m_path,
                                         m_secondPath));
    } catch (const std::exception&) {
        return nullptr;
    }
}

CColorationEXT* CColorationsEXT::AddCopy(const CColorationEXT& source)
{
    try {
        return Append(new CColorationEXT(source, nullptr));
    } catch (const std::exception&) {
        return nullptr;
    }
}

void CColorationsEXT::Delete(CColorationEXT* element)
{
    // IndexOf compares the stored pointer, not the content, so an equal copy owned elsewhere is
    // not found and not deleted.
    const int32_t index = element != nullptr ? IndexOf(&element) : -1;
    if (index < 0)
        return;
    RemoveItems(index, 1);
    delete element;
}

void CColorationsEXT::DeleteAll()
{
    // Runs from the back so that a removal never shifts an entry still to be visited.
    for (int32_t i = GetCount() - 1; i >= 0; --i) {
        CColorationEXT* element = GetAt(i);
        RemoveItems(i, 1);
        delete element;
    }
}

CColorationEXT* CColorationsEXT::FindByName(const unsigned char* name) const
{
    const std::string_view wanted = PrefixedView(name);
    for (int32_t i = 0; i < GetCount(); ++i) {
        CColorationEXT* element = GetAt(i);
        unsigned char own[33];
        element->GetName(own);
        // Compares length and bytes exactly, so names that differ only in case do not match.
        if (PrefixedView(own) == wanted)
            return element;
    }
    return nullptr;
}

void CColorationsEXT::CopyFrom(const CColorations& colorations)
{
    DeleteAll();
    for (int32_t i = 0; i < colorations.GetCount(); ++i) {
        CColoration* coloration = colorations.GetColorationAt(i);
        if (coloration == nullptr)
            continue;
        CColorationEXT* copy = AddCopy(*coloration->GetExtension());
        // A coloration whose copy fails is skipped, so the list can end up shorter than the source
        // and the indexes of the two need not agree.
        if (copy == nullptr)
            continue;
        // The copied extension brings its own item list; it is emptied and rebuilt from the live
        // items, so the result has their present order and number.
        copy->ClearItems();
        for (int32_t j = 0; j < coloration->GetCount(); ++j)
            if (CColorationItem* item = coloration->GetItemAt(j))
                copy->AddItem(item->GetExtension());
    }
}

void ApplyColorationExtensions(CColorations& colorations, const CColorationsEXT& extensions)
{
    for (int32_t i = 0; i < colorations.GetCount(); ++i) {
        CColoration* coloration = colorations.GetColorationAt(i);
        if (coloration == nullptr)
            continue;
        unsigned char name[33];
        coloration->GetName(name);
        const CColorationEXT* found = extensions.FindByName(name);
        if (found == nullptr)
            continue;
        // The settings only: the coloration's own extension keeps its item list.
        CColorationEXT& own = *coloration->GetExtension();
        // The assignment below also replaces the item list, so the old one is saved first and put
        // back after the foreign items are cleared.
        CColorationEXT kept(own, nullptr);
        own = *found;
        own.ClearItems();
        for (int32_t j = 0; j < kept.GetCount(); ++j)
            own.AddItem(kept.GetItemAt(j));
        for (int32_t j = 0; j < found->GetCount(); ++j) {
            const CColorationItemEXT* source = found->GetItemAt(j);
            for (int32_t k = 0; source != nullptr && k < coloration->GetCount(); ++k) {
                CColorationItem* item = coloration->GetItemAt(k);
                if (item != nullptr && item->GetChannelNumber() == source->GetChannelNumber()) {
                    *item->GetExtension() = *source;
                    // Only the first item with the channel number takes the settings. If two
                    // source items both have channel 4, both are assigned to that same item and
                    // the later one wins.
                    break;
                }
            }
        }
    }
}

void CColorationsEXT::GetName(unsigned char name[33]) const
{
    std::memcpy(name, m_name, sizeof m_name);
}

void CColorationsEXT::SetName(const unsigned char* name)
{
    StorePrefixedText(m_name, kNameField, 32, PrefixedView(name));
}

int16_t CColorationsEXT::FlattenRecord(uint8_t* buffer, int32_t* size) const
{
    if (buffer == nullptr)
        return -1;
    // Zeroes the whole record first, so the reserved block and the bytes behind short texts have a
    // fixed value. The buffer must hold kFlatSize bytes; size is only an output.
    std::memset(buffer, 0, kFlatSize);
    // Writes the constant, not m_version, so a list that took over another version number is still
    // stored as the current format. The name follows at offset 4, the folder at 37 and the
    // reserved block at 293.
    PutBigEndian32(buffer, kVersion);
    std::memcpy(buffer + 4, m_name, kNameField);
    StorePrefixedText(buffer + 4 + kNameField, kPathField, 255, m_path.GetUtf8());
    if (size != nullptr)
        *size = kFlatSize;
    return 0;
}

int16_t CColorationsEXT::UnflattenRecord(const uint8_t* buffer, size_t available, int32_t* size)
{
    if (size != nullptr)
        *size = 0;
    if (buffer == nullptr || available < 4)
        return -1;
    try {
        tvrk::base::ByteReader in(buffer, available, 0, "extended colorations", "record");
        const int32_t version = in.S32();
        // Another version needs only its four bytes: 0x20000 is stored in m_version, the call
        // succeeds with size 4, and the name, folder and extensions stay.
        if (version != kVersion) {
            m_version = version;
            if (size != nullptr)
                *size = 4;
            return 0;
        }
        if (available < static_cast<size_t>(kFlatSize))
            return -1;
        uint8_t name[kNameField] = {};
        StorePrefixedText(name, kNameField, 32, ReadPrefixedText(in.Take(kNameField), kNameField));
        const std::string_view path = ReadPrefixedText(in.Take(kPathField), kPathField);
        // Reading past the reserved block completes the parsing before any member is changed.
        in.Skip(kReserved);
        m_version = version;
        std::memcpy(m_name, name, sizeof m_name);
        m_path = NPath(std::string(path));
        DeleteAll();
        if (size != nullptr)
            *size = kFlatSize;
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}

int32_t CColorationsEXT::GetSetStreamSize() const
{
    return kFlatSize;
}

int16_t CColorationsEXT::WriteSetStream(void* buffer) const
{
    return FlattenRecord(static_cast<uint8_t*>(buffer), nullptr);
}

int16_t CColorationsEXT::ReadSetStream(const void* buffer, int32_t length)
{
    if (buffer == nullptr || length < 4)
        return -1;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // These four bytes are 0x10000 in big-endian order. A current record must match the length
    // exactly here: 1062 bytes are refused, although UnflattenRecord by itself accepts surplus
    // bytes.
    const bool current = bytes[0] == 0 && bytes[1] == 1 && bytes[2] == 0 && bytes[3] == 0;
    if (current && length != kFlatSize)
        return -1;
    int32_t read = 0;
    return UnflattenRecord(bytes, static_cast<size_t>(length), &read);
}

CList* CColorationsEXT::NewMember()
{
    // The member is already listed and owned here when it is returned, with neutral settings for
    // its own stream to replace.
    return NewColoration(0, nullptr);
}

int32_t CColorationsEXT::CountMembers() const
{
    return GetCount();
}

const CList* CColorationsEXT::GetMember(int32_t index) const
{
    return GetAt(index);
}
