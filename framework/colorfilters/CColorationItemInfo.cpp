// The coloration item's info block: keyed records kept as they were read, the block built
// for the document with the item's colour, gradient, profile, ink levels and channel name,
// and the merges and single-record changes that rewrite it.
#include "framework/colorfilters/CColorationItem.h"

#include "framework/filters/BoundedText.h"
#include "framework/filters/ColorationInfoRecords.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

int16_t CColorationItem::AllocInfoBlock(int32_t size)
{
    return m_info.Allocate(m_allocator, size);
}

// m_built is kept apart from m_info, so building for the document leaves the kept records as they
// are and every build starts again from them.
int16_t CColorationItem::AllocBuildBlock(int32_t size)
{
    return m_built.Allocate(m_allocator, size);
}

void CColorationItem::DisposeInfoBlock()
{
    m_info.Dispose();
}

void CColorationItem::DisposeBuildBlock()
{
    m_built.Dispose();
}

const uint8_t* CColorationItem::GetInfoBlock(int32_t& size) const
{
    size = m_info.Size();
    return m_info.Data();
}

// Writes one "name=level" entry for each used slot that has a non-zero level and an id in the ink
// set. Inks named C and K at levels 50 and 20, with '|' as separator, give "C=50|K=20". A slot
// whose id the set lacks is left out, and without a usable set the text is empty.
std::string CColorationItem::FormatInkLevelList(const TInkLevelBlock& levels, const TRipInkSet* inkSet,
                                                char separator)
{
    std::string text;
    if (inkSet == nullptr || inkSet->ids == nullptr || inkSet->names == nullptr)
        return text;
    const int32_t setCount = std::clamp<int32_t>(inkSet->count, 0, 32);
    for (int i = 0; i < levels.UsedCount(); ++i) {
        if (levels.levels[i] == 0)
            continue;
        for (int32_t j = 0; j < setCount; ++j) {
            if (inkSet->ids[j] != levels.ids[i])
                continue;
            if (!text.empty())
                text.push_back(separator);
            text.append(ReadFieldText(inkSet->names[j], 4));
            text.push_back('=');
            text.append(std::to_string(levels.levels[i]));
            // The first entry with the id wins, so an id listed twice in the set is written once.
            break;
        }
    }
    return text;
}

// The result belongs to the item and must not be used after the next build or DisposeBuildBlock.
// When the block can't be allocated the result is null and size is not set.
const uint8_t* CColorationItem::BuildInfoBlock(int32_t& size)
{
    const bool withInks = m_extension.GetRipFlag() != 0 && m_owner != nullptr;
    // The first number in each InfoRecordSize is the key's length and the second the payload's: 5
    // and 4 for "Color", 7 and 33 for "Channel", 7 and 64 for "Profile". A key or field changed
    // below must be changed here too. A kept block's size already counts its first 4 bytes;
    // without one, the 4 stands for them.
    const int32_t expected =
        (m_info.Data() != nullptr ? m_info.Size() : 4) + static_cast<int32_t>(InfoRecordSize(5, 4)) +
        static_cast<int32_t>(InfoRecordSize(8, sizeof(TColorationGradient))) +
        static_cast<int32_t>(InfoRecordSize(7, 33)) + static_cast<int32_t>(InfoRecordSize(7, 64)) +
        (withInks ? static_cast<int32_t>(InfoRecordSize(9, 256)) : 0);
    if (AllocBuildBlock(expected) != 0)
        return nullptr;
    std::string block = NewInfoBlock();
    // The kept block's own first 4 bytes are left behind, as the new block has already begun with
    // its own.
    if (m_info.Data() != nullptr && m_info.Size() > 4)
        block.append(reinterpret_cast<const char*>(m_info.Data()) + 4,
                     static_cast<size_t>(m_info.Size() - 4));
    const uint8_t space = static_cast<uint8_t>(m_colorSpace);
    // The colour space travels in the record type, added to the base type, and not in the payload.
    // The same goes for the gradient.
    AppendInfoRecord(block, static_cast<uint8_t>(kInfoColor + space), "Color", m_gradient.entries[0], 4);
    uint8_t gradient[sizeof(TColorationGradient)];
    std::memcpy(gradient, &m_gradient, sizeof gradient);
    AppendInfoRecord(block, static_cast<uint8_t>(kInfoGradient + space), "Gradient", gradient,
                     sizeof gradient);
    char profile[65] = {};
    GetProfileName(profile, sizeof profile);
    AppendInfoRecord(block, kInfoProfile, "Profile", profile, 64);
    if (withInks) {
        const std::optional<TRipInkSet> inkSet = OwnerRipInkSet();
        std::string text = FormatInkLevelList(*m_extension.GetInkLevels(), inkSet ? &*inkSet : nullptr, '|');
        // A prefix byte can count no further than 255. A longer list is dropped whole, so no entry
        // is cut in the middle and read as a different level.
        if (text.size() > 255)
            text.clear();
        // The whole 256-byte field is written however short the text, which keeps the record at
        // the size reckoned above.
        uint8_t field[256] = {};
        StorePrefixedText(field, sizeof field, 255, text);
        AppendInfoRecord(block, kInfoInkLevels, "InkLevels", field, sizeof field);
    }
    unsigned char channel[33];
    m_extension.GetName(channel);
    AppendInfoRecord(block, kInfoText, "Channel", channel, sizeof channel);
    // Comes after the last append and before the size is read, here and in the two other methods
    // that make a block.
    FinishInfoBlock(block);
    // The kept block was made here, so its size is its total length; the two sums agree.
    const int32_t written = std::min<int32_t>(static_cast<int32_t>(block.size()), m_built.Size());
    std::memcpy(m_built.Data(), block.data(), static_cast<size_t>(written));
    size = written;
    return m_built.Data();
}

// Matches on the key alone and hands back the type for the caller to check; with duplicate keys
// the first record wins. The result points into m_info, so it goes stale once the kept block is
// replaced or disposed. On null, length and type are left unset.
const uint8_t* CColorationItem::FindInfoRecord(std::string_view key, uint32_t& length, uint8_t& type) const
{
    if (m_info.Data() == nullptr)
        return nullptr;
    std::vector<ColorationInfoRecord> records;
    ReadInfoRecords(m_info.Data(), static_cast<size_t>(m_info.Size()), records);
    for (const ColorationInfoRecord& record : records) {
        if (record.key == key) {
            length = record.length;
            type = record.type;
            return record.data;
        }
    }
    return nullptr;
}

// The records given replace the kept block; nothing already in m_info is carried over. Unreadable
// input returns -1 with the kept block unchanged.
int16_t CColorationItem::MergeInfoBlock(const uint8_t* data, int32_t size, std::string_view suffix)
{
    std::vector<ColorationInfoRecord> records;
    if (data == nullptr || size < 0 || ReadInfoRecords(data, static_cast<size_t>(size), records) != 0)
        return -1;
    std::string block = NewInfoBlock();
    int32_t kept = 0;
    for (const ColorationInfoRecord& record : records) {
        // BuildInfoBlock writes these three afresh from the item's state, so keeping them would
        // leave duplicates in the next build. Type and length must fit too: a "Color" of type 103
        // and length 4 is dropped, one of length 8 is kept.
        if ((record.key == "Color" && record.type >= 100 && record.type <= 106 && record.length == 4) ||
            (record.key == "Gradient" && record.type >= 107 && record.type <= 113 &&
             record.length == sizeof(TColorationGradient)) ||
            (record.key == "Profile" && record.type == kInfoProfile))
            continue;
        if (!suffix.empty() && record.key == "Name" && record.type == kInfoText) {
            std::string text;
            // The first byte counts the text and is held to the bytes that follow it. "Sky" with
            // the suffix "2" becomes "Sky-2", stored as a 6-byte record: the count 5 and five
            // characters.
            if (record.length > 0)
                text.assign(reinterpret_cast<const char*>(record.data) + 1,
                            std::min<size_t>(record.data[0], record.length - 1));
            text += "-";
            text.append(suffix.substr(0, Utf8PrefixLength(suffix, 254)));
            uint8_t field[256];
            StorePrefixedText(field, sizeof field, 255, text);
            AppendInfoRecord(block, record.type, record.key, field, field[0] + 1u);
        } else {
            AppendInfoRecord(block, record.type, record.key, record.data, record.length);
        }
        ++kept;
    }
    // With no records left the item holds no block at all, and FindInfoRecord then returns null at
    // once.
    if (kept == 0) {
        DisposeInfoBlock();
        return 0;
    }
    FinishInfoBlock(block);
    const int16_t result = AllocInfoBlock(static_cast<int32_t>(block.size()));
    if (result != 0)
        return result;
    std::memcpy(m_info.Data(), block.data(), block.size());
    return 0;
}

int16_t CColorationItem::SetInfoBlock(const uint8_t* data, int32_t size)
{
    return MergeInfoBlock(data, size, {});
}

// Drops the first record with the same key and normalised type, then appends the new one, so
// setting B in A, B, C gives A, C, B. Without a kept block it makes the first one. Null data is
// accepted only with length 0.
int16_t CColorationItem::SetInfoRecord(const void* data, uint32_t length, std::string_view key, uint8_t type)
{
    if (data == nullptr && length > 0)
        return -50;
    std::vector<ColorationInfoRecord> records;
    if (m_info.Data() != nullptr)
        ReadInfoRecords(m_info.Data(), static_cast<size_t>(m_info.Size()), records);
    const uint8_t normalised = NormaliseInfoRecordType(type, length);
    std::string block = NewInfoBlock();
    bool replaced = false;
    for (const ColorationInfoRecord& record : records) {
        if (!replaced && record.type == normalised && record.key == key) {
            replaced = true;
            continue;
        }
        AppendInfoRecord(block, record.type, record.key, record.data, record.length);
    }
    AppendInfoRecord(block, type, key, data, length);
    FinishInfoBlock(block);
    if (block.size() > static_cast<size_t>(INT32_MAX))
        return -108;
    // Allocation waits until everything is copied into the string: the records, and perhaps data
    // itself, point into the block being replaced.
    const int16_t result = AllocInfoBlock(static_cast<int32_t>(block.size()));
    if (result != 0)
        return result;
    std::memcpy(m_info.Data(), block.data(), block.size());
    return 0;
}
