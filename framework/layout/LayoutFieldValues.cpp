/*
 * Saves the texts of a layout tree's named fields as one block of bytes and puts them back into a
 * tree by name. Sizing, writing, clearing and reading all walk the tree through ForEachField, and
 * its order decides which of several equally named fields gets which value. A caller asks for the
 * size, supplies a buffer at least that large and writes; reading parses the whole block before it
 * touches a field.
 */
#include "framework/layout/LayoutFieldValues.h"

#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutContainer.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutHeader.h"
#include "framework/layout/CLayoutRules.h"
#include "platform/base/ByteReader.h"
#include "platform/base/FileFormatError.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr char kMagic[4] = {'T', 'V', 'F', 'V'};
constexpr uint16_t kVersion = 1;
// Magic, version and entry count take 10 bytes; an entry adds 6 bytes of lengths to its name and
// value. One field "A" holding "xy" makes 10 + 6 + 1 + 2 = 19 bytes.
constexpr size_t kHeaderBytes = 4 + 2 + 4;
constexpr size_t kEntryBytes = 2 + 4;

// Visits depth first: header, body, then rules of a layout, and children by index. Changing this
// order would hand values in existing blocks to other fields of the same name. A null element or
// another kind is passed over.
void ForEachField(CLayoutElement* element, const std::function<void(CLayoutFieldItem&)>& visit)
{
    if (!element)
        return;
    const uint32_t kind = element->GetKind();
    if (IsLayoutKind(kind)) {
        auto* layout = static_cast<CLayout*>(element);
        ForEachField(layout->GetHeader(), visit);
        ForEachField(layout->GetBody(), visit);
        ForEachField(layout->GetRules(), visit);
    } else if (IsContainerKind(kind)) {
        auto* container = static_cast<CLayoutContainer*>(element);
        for (int32_t i = 0; i < container->GetChildCount(); ++i)
            ForEachField(container->GetChild(i), visit);
    } else if (kind == kLayoutKindField) {
        visit(*static_cast<CLayoutFieldItem*>(element));
    }
}

// Names longer than a 16-bit length are not written: no template names a field so.
bool Writable(const CLayoutFieldItem& field)
{
    // Sizing and writing must both apply this test, or the writer would run past the size it
    // checked. Fields without a name are left out, since reading finds them by name.
    return !field.GetNameUTF8().empty() && field.GetNameUTF8().size() <= 0xFFFF &&
           field.GetTextUTF8().size() <= 0xFFFFFFFFu;
}

void Put16(uint8_t*& p, uint16_t v)
{
    *p++ = uint8_t(v >> 8);
    *p++ = uint8_t(v);
}

void Put32(uint8_t*& p, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        *p++ = uint8_t(v >> shift);
}

} // namespace

size_t LayoutFieldValuesSize(CLayoutElement& root)
{
    size_t size = kHeaderBytes;
    ForEachField(&root, [&](CLayoutFieldItem& field) {
        if (Writable(field))
            size += kEntryBytes + field.GetNameUTF8().size() + field.GetTextUTF8().size();
    });
    return size;
}

size_t WriteLayoutFieldValues(CLayoutElement& root, uint8_t* buffer, size_t size)
{
    const size_t needed = LayoutFieldValuesSize(root);
    // Nothing is written unless the whole block fits, so 0 means an untouched buffer.
    if (!buffer || size < needed)
        return 0;
    uint8_t* p = buffer;
    std::memcpy(p, kMagic, 4);
    p += 4;
    Put16(p, kVersion);
    // The count is known only after the walk, so its four bytes are skipped here and filled in at
    // the end.
    uint8_t* countAt = p;
    p += 4;
    uint32_t count = 0;
    ForEachField(&root, [&](CLayoutFieldItem& field) {
        if (!Writable(field))
            return;
        const std::string& name = field.GetNameUTF8();
        const std::string& value = field.GetTextUTF8();
        Put16(p, uint16_t(name.size()));
        std::memcpy(p, name.data(), name.size());
        p += name.size();
        Put32(p, uint32_t(value.size()));
        std::memcpy(p, value.data(), value.size());
        p += value.size();
        ++count;
    });
    Put32(countAt, count);
    return needed;
}

void ClearLayoutFieldValues(CLayoutElement& root)
{
    ForEachField(&root, [](CLayoutFieldItem& field) { field.ClearValue(); });
}

int16_t ReadLayoutFieldValues(CLayoutElement& root, const uint8_t* data, size_t size)
{
    std::vector<std::pair<std::string, std::string>> entries;
    try {
        tvrk::base::ByteReader in(data, size, 0, "field values", "header");
        // The length is tested before Take, and data under 4 bytes counts as truncated rather than
        // as a wrong format.
        if (in.Remaining() < 4 || std::memcmp(in.Take(4), kMagic, 4) != 0)
            return size < 4 ? kLayoutFieldValuesTruncated : kLayoutFieldValuesFormatError;
        if (in.U16() != kVersion)
            return kLayoutFieldValuesFormatError;
        const uint32_t count = in.U32();
        // Each entry takes its two lengths at least: a count beyond that lies.
        if (count > in.Remaining() / kEntryBytes)
            return kLayoutFieldValuesTruncated;
        in.SetSection("entry");
        // The check above bounds this reservation by the data's real length, so a count of
        // 0xFFFFFFFF in a short block cannot ask for billions of entries.
        entries.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint16_t nameLength = in.U16();
            const auto* name = reinterpret_cast<const char*>(in.Take(nameLength));
            const uint32_t valueLength = in.U32();
            const auto* value = reinterpret_cast<const char*>(in.Take(valueLength));
            entries.emplace_back(std::string(name, nameLength), std::string(value, valueLength));
        }
    } catch (const tvrk::base::FileFormatError&) {
        // No field has been changed yet, so a block that breaks off in the middle leaves the tree
        // as it was.
        return kLayoutFieldValuesTruncated;
    }
    // The k-th entry of a name goes to the k-th field of that name.
    std::map<std::string, std::vector<const std::string*>> byName;
    // The map points into entries, which must therefore not grow or move from here on.
    for (const auto& [name, value] : entries)
        byName[name].push_back(&value);
    std::map<std::string, size_t> taken;
    ForEachField(&root, [&](CLayoutFieldItem& field) {
        // Every field is cleared, also one without an entry. With entries A=1 and A=2 and three
        // fields A, the first two get 1 and 2 and the third stays cleared.
        field.ClearValue();
        const auto found = byName.find(field.GetNameUTF8());
        if (found == byName.end())
            return;
        size_t& next = taken[found->first];
        // The value is passed as a C string, so it ends at its first zero byte.
        if (next < found->second.size())
            field.SetCutText(found->second[next++]->c_str());
    });
    return 0;
}
