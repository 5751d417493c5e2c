/*
 * Carries one coloration item into a tagged data container and back out. The writer stores the
 * same look in several forms, from an identity valid in this process through XML to plain float
 * tables, and the reader takes the first form it can use. Ink levels, opacity and the
 * colour-library fields travel beside the colour and are applied after it, because storing a
 * colour can clear ink levels. A texture item takes a shorter path: its identity and file path are
 * written, and on reading the shared file list gives up the old file and takes the new one.
 */
#include "framework/extensions/ColorationRecordTransfer.h"

#include "framework/colorfilters/ColorationInkSchemes.h"
#include "framework/colorfilters/ColorationItemColors.h"
#include "framework/extensions/TransferEntries.h"
#include "framework/filters/BoundedText.h"
#include "framework/filters/ColorationInfoRecords.h"
#include "framework/host/stages/CPIFileSharedList.h"
#include "framework/host/stages/SharedLists.h"
#include "libs/color/InkSchemeTable.h"
#include "libs/color/LiveColorationRecords.h"
#include "libs/color/NColor.h"
#include "libs/color/NColorLibData.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkLevels.h"
#include "libs/color/NInkScheme.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/NPath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

using transfer::Entry;
using transfer::kFlatTags;
using transfer::kGradientTags;
using transfer::Tag;

namespace {

constexpr size_t kFullGradientSize = 4576;
constexpr size_t kFlatColorSize = 16;
constexpr size_t kProfileField = 256;
constexpr size_t kPathField = 256;
constexpr size_t kChannelField = 33;
constexpr size_t kInkLevelsField = 256;

// These numbers are written by EncodeColorLibData and matched by IsSkippedField, so a change here
// alters both what is stored and what is recognised on reading.
constexpr uint8_t kFieldColorXML = 142;
constexpr uint8_t kFieldGradientXML = 143;
constexpr uint8_t kFieldProfile = 90;
constexpr uint8_t kFieldInkLevels = 92;
constexpr uint8_t kFieldText = 19;

// Null when the item has no owner or its owner is not an NColoration; the public read and write
// functions turn that into -1.
NColoration* OwnerOf(const NColorationItem& item)
{
    return dynamic_cast<NColoration*>(item.GetOwner());
}

int32_t MethodOf(const NColorationItem& item)
{
    NString text;
    return item.GetString("Method", text) ? NColorationItem::ParseChannelMethod(text.GetStdString())
                                          : NColorationItem::kMethodUnknown;
}

// True for the methods that a newly received colour replaces. An item with another method keeps
// its own when a colour is read into it.
bool IsOpen(int32_t method)
{
    return method == NColorationItem::kMethodDisable || method == NColorationItem::kMethodTexture;
}

// A failed save gives an empty string, which makes WriteColorationItem leave out its "gXML" entry.
std::string XMLText(const NXML& xml)
{
    std::ostringstream text;
    if (!xml.SaveStream(text, 0))
        return {};
    return text.str();
}

// The text of a payload: up to its first NUL, never past its end.
std::string PayloadText(const uint8_t* data, size_t size)
{
    const auto* begin = reinterpret_cast<const char*>(data);
    return std::string(begin, std::find(begin, begin + size, '\0'));
}

// Empty when the texture has no "Path". A coloration that belongs to no set has no folder to
// resolve against, so the path is then returned as stored.
NString TexturePath(NColorationItem& item, const NColoration& coloration)
{
    NString path;
    if (!item.GetTexture().GetString("Path", path))
        return NString();
    if (NColorations* owner = coloration.GetOwner())
        owner->MakeAbsolutePath(path);
    return path;
}

// Does nothing without a shared list or for an empty path, so callers can pass the result of
// TexturePath unchecked. Replacing a texture takes two calls: a release while the old path is
// still in the item, and an acquire for the new one.
void ShareTexture(const NString& path, bool acquire)
{
    CPIFileSharedList* files = GetSharedFileList();
    if (files == nullptr || path.IsEmpty())
        return;
    if (acquire)
        files->Open(NPath(path));
    else
        files->Release(NPath(path));
}

// Has to run after the new colour is in the target, since it converts what the target holds at
// that moment. The flag is the "PreserveColors" value of the coloration's profile.
void ConvertWhenPreserving(NColorationItem& target, NColoration& coloration, bool preserve)
{
    if (preserve)
        target.ConvertToProfileSimple(coloration.GetProfile(), coloration.GetSpace(), 0);
}

// The item's ink levels as "short name=level" of the scheme's inks, joined by '|'.
std::string InkLevelsText(NColorationItem& item, const NInkScheme& scheme)
{
    InkSchemeTable inks{};
    scheme.GetInkTable(inks);
    InkLevelTable levels{};
    item.GetInkLevels().GetTable(levels);
    std::string text;
    // Both counts are clamped to the capacity of their tables, so a wrong count cannot drive the
    // loops past the arrays.
    const int used = std::clamp<int>(levels.count, 0, NInkLevels::kMaxTableInks);
    for (int i = 0; i < used; ++i) {
        // Levels of zero are left out. With ids 7, 3 and 5 at 40, 0 and 100, and the scheme naming
        // 7 "C" and 5 "M", the text is "C=40|M=100".
        if (levels.levels[i] == 0)
            continue;
        for (int k = 0; k < std::clamp<int>(inks.count, 0, InkSchemeTable::kMaxInks); ++k) {
            // Inks are matched by id, not by position, because the two tables may be in different
            // order. A level whose id the scheme does not hold is dropped.
            if (inks.ids[k] != levels.ids[i])
                continue;
            if (!text.empty())
                text += '|';
            text += std::string(ReadFieldText(inks.shortNames[k], sizeof inks.shortNames[k]));
            text += '=' + std::to_string(levels.levels[i]);
            break;
        }
    }
    return text;
}

template <typename T> void AppendLittleEndian(std::string& out, T value)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof bytes);
    // The stream is little-endian on every host, so big-endian machines reverse the bytes. The
    // int16_t 258 is appended as 02 01.
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes, bytes + sizeof bytes);
    out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

template <typename T> bool ReadLittleEndian(const uint8_t* data, size_t size, T& value)
{
    // A payload longer than T is accepted and its first bytes are used; a shorter one leaves value
    // untouched.
    if (size < sizeof(T))
        return false;
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, data, sizeof bytes);
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes, bytes + sizeof bytes);
    std::memcpy(&value, bytes, sizeof value);
    return true;
}

// The payload of a colour-library entry of that kind.
std::string EncodeValue(int32_t kind, const std::string& text)
{
    std::string out;
    switch (kind) {
    case 2:
        out.push_back(NColorBaseXML::IsTruthWord(text) ? 1 : 0);
        return out;
    case 4:
        // The 16-bit kinds keep the low 16 bits of the parsed number, so larger values wrap:
        // "70000" is stored as 4464.
        AppendLittleEndian(out, static_cast<int16_t>(NString::StringToInt(text)));
        return out;
    case 5:
        AppendLittleEndian(out, static_cast<uint16_t>(NString::StringToInt(text)));
        return out;
    case 8:
    case 9:
        AppendLittleEndian(out, NString::StringToInt(text));
        return out;
    case 10:
    case 11:
        // Widened to eight bytes with the sign kept; the low four bytes come first, which is what
        // DecodeValue relies on.
        AppendLittleEndian(out, static_cast<int64_t>(NString::StringToInt(text)));
        return out;
    case 13:
        AppendLittleEndian(out, NString::StringToDouble(text));
        return out;
    default:
        // Other kinds are stored as text. The NUL counts towards the payload length, so even an
        // empty text takes one byte.
        out = text;
        out.push_back('\0');
        return out;
    }
}

std::string TwoDecimals(double value)
{
    char text[64];
    // snprintf cuts the result to 63 characters and a NUL, so a very large double cannot overrun
    // the buffer. A kind 13 value of 1.2345 comes back as "1.23".
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The text of a normalised entry type.
std::string DecodeValue(uint8_t type, const uint8_t* data, size_t size)
{
    int16_t s16 = 0;
    uint16_t u16 = 0;
    int32_t s32 = 0;
    float f32 = 0;
    double f64 = 0;
    // A payload too short for its number type gives empty text, as does a type not listed here;
    // the caller still stores the key with that empty value.
    switch (type) {
    case 2:
        return size >= 1 ? (data[0] != 0 ? "Y" : "N") : "";
    case 4:
        return ReadLittleEndian(data, size, s16) ? std::to_string(s16) : "";
    case 5:
        return ReadLittleEndian(data, size, u16) ? std::to_string(u16) : "";
    case 8:
    case 9:
    case 10:
    case 11:
        // Kinds 10 and 11 carry eight bytes, but reading the first four is enough for values that
        // were widened from 32 bits: -2 is written as FE followed by seven FF and reads back as
        // -2.
        return ReadLittleEndian(data, size, s32) ? std::to_string(s32) : "";
    case 12:
        return ReadLittleEndian(data, size, f32) ? TwoDecimals(f32) : "";
    case 13:
        return ReadLittleEndian(data, size, f64) ? TwoDecimals(f64) : "";
    case 19:
    case 20:
    case 24:
        return PayloadText(data, size);
    default:
        return {};
    }
}

// Colour payloads of their standard names and sizes, and the fields the writer adds
// to the item's own entries.
bool IsSkippedField(const ColorationInfoRecord& field)
{
    struct Payload
    {
        uint8_t first;
        const char* name;
        uint32_t size;
    };
    // Each row covers seven consecutive types starting at first, so the six rows together span 100
    // to 141 without a gap.
    static constexpr Payload kPayloads[] = {{100, "Color", 4},  {107, "Gradient", 1504},
                                            {114, "Color", 8},  {121, "Gradient", 2528},
                                            {128, "Color", 16}, {135, "Gradient", 4576}};
    for (const Payload& p : kPayloads)
        if (field.type >= p.first && field.type < p.first + 7 && field.key == p.name &&
            field.length == p.size)
            return true;
    // The writer's own fields are recognised by type and name alone, whatever their length. A
    // "Name" field of type 19 is therefore kept, although "Channel" has the same type.
    return (field.type == kFieldProfile && field.key == "Profile") ||
           (field.type == kFieldColorXML && field.key == "Color") ||
           (field.type == kFieldGradientXML && field.key == "Gradient") ||
           (field.type == kFieldInkLevels && field.key == "InkLevels") ||
           (field.type == kFieldText && field.key == "Channel");
}

// Copies a live source item into the target (step of a same-process transfer).
void CopyFromSource(NColorationItem& target, NColorationItem& source, NColoration& coloration, bool preserve)
{
    NColoration* sourceColoration = OwnerOf(source);
    if (MethodOf(source) == NColorationItem::kMethodTexture) {
        // The old file is released before SetTexture, because afterwards its path can no longer be
        // read from the target. The new path is resolved against the source's own set, which may
        // lie in another folder.
        ShareTexture(TexturePath(target, coloration), false);
        if (sourceColoration != nullptr)
            ShareTexture(TexturePath(source, *sourceColoration), true);
        target.SetTexture(source.CopyTexture());
        target.SetCString("Method", "Texture");
        return;
    }
    NGradient gradient;
    bool sourceInks = false;
    GetColorationItemGradient(sourceColoration, source, gradient, sourceInks, false);
    NInkScheme* scheme = GetColorationInkScheme(coloration);
    // Ink levels are taken over when the source uses them and the target's coloration has a scheme
    // to interpret them. Otherwise just the resulting gradient is stored.
    if (scheme != nullptr && sourceInks) {
        target.SetInkLevels(source.CopyInkLevels());
        // With the very same scheme object the source's gradient already matches the levels. With
        // another scheme the levels mean other inks, so the colour is mixed anew and a gradient is
        // built from it.
        if (sourceColoration != nullptr && GetColorationInkScheme(*sourceColoration) == scheme) {
            target.SetGradient(gradient);
        } else {
            NColor mixed;
            // Reads the levels from the target, so SetInkLevels has to come first.
            scheme->MixInkLevels(mixed, &target.GetInkLevels(), 0);
            target.SetGradient(NGradient(256, mixed, false, nullptr));
        }
    } else {
        SetColorationItemGradient(target, gradient);
    }
    int opacity = 255;
    source.GetInt("Opacity", opacity);
    target.SetInt("Opacity", opacity);
    ConvertWhenPreserving(target, coloration, preserve);
    target.SetColorLibData(source.CopyColorLibData());
    // A texture source has returned above, so a disabled or texture target takes on the source's
    // non-texture method. A target that already has a colour method keeps it.
    if (IsOpen(MethodOf(target))) {
        NString method;
        if (source.GetString("Method", method))
            target.SetString("Method", method);
    }
}

// Copies the bytes into real T objects instead of casting the byte pointer, which would break
// alignment and aliasing rules. The count is rounded up and the rest stays zero: 4576 bytes give
// 1144 floats, and 5 bytes would give 2.
template <typename T> std::vector<T> TableOf(const std::vector<uint8_t>& bytes)
{
    std::vector<T> table((bytes.size() + sizeof(T) - 1) / sizeof(T));
    std::memcpy(table.data(), bytes.data(), bytes.size());
    return table;
}

// The first colour source of the container, in the reader's order; false when none.
bool ReadColorSources(NColorationItem& target, CDataContainer& container, int32_t space)
{
    // An address that no longer names a live gradient with that serial is not an error; the search
    // goes on with the XML.
    if (const auto named = transfer::IdentityEntry(container, Tag("gPTR"), transfer::kGradientSerialTag))
        if (NGradient* gradient = FindLiveColorationRecordGradient(named->address, named->serial)) {
            SetColorationItemGradient(target, NGradient(*gradient, nullptr));
            return true;
        }
    if (const auto text = Entry(container, Tag("gXML"))) {
        const std::string xml = PayloadText(text->data(), text->size());
        NXML parsed;
        // Empty text or XML that does not parse falls through to the next source instead of ending
        // the read.
        if (!xml.empty() && NColorBaseXML::ParseText(xml.data(), static_cast<uint32_t>(xml.size()), parsed)) {
            SetColorationItemGradient(target, NGradient(parsed, nullptr, nullptr, space, nullptr));
            return true;
        }
    }
    std::string profile;
    // Read ahead of both table loops, since gradient and flat colour tables alike need the profile
    // name. It stays empty when the entry is absent.
    if (const auto bytes = Entry(container, Tag("fvPf"), kProfileField))
        profile = PayloadText(bytes->data(), bytes->size());
    // The position in kGradientTags is the colour mode of the table. The writer picks its tag by
    // the same index, so reordering the tags changes the meaning of the data.
    for (size_t s = 0; s < kGradientTags.size(); ++s)
        if (const auto bytes = Entry(container, kGradientTags[s], kFullGradientSize)) {
            const std::vector<float> table = TableOf<float>(*bytes);
            target.SetGradientFromTableFloat(table.data(), static_cast<int16_t>(s), profile, false);
            // The table holds finished colours, so levels left from the target's earlier ink mix
            // would no longer describe them.
            target.GetInkLevels().Clear();
            return true;
        }
    if (const auto text = Entry(container, Tag("cXML"))) {
        const std::string xml = PayloadText(text->data(), text->size());
        NXML parsed;
        if (!xml.empty() && NColorBaseXML::ParseText(xml.data(), static_cast<uint32_t>(xml.size()), parsed)) {
            SetColorationItemColor(target, NColor(parsed, nullptr, nullptr, 32), false, false);
            return true;
        }
    }
    // Flat colours come last, after the gradient forms and "cXML", so a container that has both a
    // gradient and a flat colour keeps the gradient. Here too the tag's index is the colour mode.
    for (size_t s = 0; s < kFlatTags.size(); ++s)
        if (const auto bytes = Entry(container, kFlatTags[s], kFlatColorSize)) {
            const std::vector<float> color = TableOf<float>(*bytes);
            SetColorationItemColorFloat(target, color.data(), static_cast<int16_t>(s), profile, false, false);
            return true;
        }
    return false;
}

} // namespace

std::vector<uint8_t> EncodeColorLibData(NColorationItem& item)
{
    std::string block = NewInfoBlock();
    NColorLibData& data = item.GetColorLibData();
    for (size_t i = 0; i < data.GetCount(); ++i) {
        NString key;
        NString value;
        int32_t kind = 0;
        // The record type is one byte, so an entry whose kind does not fit in 0 to 255 is left
        // out, as is one that cannot be fetched.
        if (!data.GetInfoAt(i, key, value, &kind) || kind < 0 || kind > 255)
            continue;
        const std::string payload = EncodeValue(kind, value.GetUtf8());
        AppendInfoRecord(block, static_cast<uint8_t>(kind), key.GetUtf8(), payload.data(),
                         static_cast<uint32_t>(payload.size()));
    }
    std::string color = XMLText(item.GetGradient().GetColorAt(0).ToXML());
    color.push_back('\0');
    AppendInfoRecord(block, kFieldColorXML, "Color", color.data(), static_cast<uint32_t>(color.size()));
    std::string gradient = XMLText(item.GetGradient().GetXML());
    gradient.push_back('\0');
    AppendInfoRecord(block, kFieldGradientXML, "Gradient", gradient.data(),
                     static_cast<uint32_t>(gradient.size()));
    const uint8_t profile[kProfileField] = {};
    AppendInfoRecord(block, kFieldProfile, "Profile", profile, sizeof profile);
    NColoration* coloration = OwnerOf(item);
    // The field needs both a scheme, to name the inks, and an item that really uses ink levels;
    // otherwise it is absent rather than empty.
    if (NInkScheme* scheme = coloration != nullptr ? GetColorationInkScheme(*coloration) : nullptr;
        scheme != nullptr && ColorationItemUsesInkLevels(coloration, item)) {
        uint8_t levels[kInkLevelsField] = {};
        const std::string text = InkLevelsText(item, *scheme);
        // A list of up to 255 bytes is stored. A longer one leaves the field zeroed, so that no
        // ink is cut off in the middle.
        if (text.size() < kInkLevelsField)
            StorePrefixedText(levels, sizeof levels, kInkLevelsField - 1, text);
        AppendInfoRecord(block, kFieldInkLevels, "InkLevels", levels, sizeof levels);
    }
    NString channel;
    item.GetString("ChannelName", channel);
    char name[kChannelField] = {};
    StoreFieldText(name, sizeof name, kChannelField - 1, channel.GetUtf8());
    AppendInfoRecord(block, kFieldText, "Channel", name, sizeof name);
    FinishInfoBlock(block);
    return std::vector<uint8_t>(block.begin(), block.end());
}

bool DecodeColorLibData(const uint8_t* blob, size_t size, std::string_view suffix, NColorLibData& target)
{
    std::vector<ColorationInfoRecord> fields;
    // All lengths are checked before the first field is stored, which is why a malformed blob
    // leaves target as it was.
    if (blob == nullptr || ReadInfoRecords(blob, size, fields) != 0)
        return false;
    for (const ColorationInfoRecord& field : fields) {
        if (IsSkippedField(field))
            continue;
        std::string value = DecodeValue(field.type, field.data, field.length);
        // A "Name" of "Red" with the suffix "2" becomes "Red-2". ReadColorationItem passes an
        // empty suffix, so names come through unchanged there.
        if (field.type == kFieldText && field.key == "Name" && !suffix.empty())
            value += "-" + std::string(suffix);
        // The kind goes along with the value so that a later EncodeColorLibData can pick the
        // payload form from it.
        target.SetInfo(NString(field.key, NString::kEncodingUTF8), NString(value, NString::kEncodingUTF8),
                       field.type);
    }
    return true;
}

int16_t WriteColorationItem(NColorationItem& item, CDataContainer& container, int32_t flags)
{
    NColoration* coloration = OwnerOf(item);
    if (coloration == nullptr)
        return -1;
    const int32_t method = MethodOf(item);
    // Written before the texture branch, so texture items carry an identity too. As with the puts
    // below, a non-zero status ends the write and leaves the earlier entries in the container.
    if (const int16_t status = transfer::PutIdentity(container, Tag("fvOb"), transfer::kSourceSerialTag,
                                                     "DataObject", &item, LiveColorationRecordSerial(&item)))
        return status;
    if (method == NColorationItem::kMethodTexture) {
        const NString path = TexturePath(item, *coloration);
        // A texture without a path still counts as written: its identity is in the container and
        // serves readers in this process.
        if (path.IsEmpty())
            return 0;
        uint8_t field[kPathField];
        StorePrefixedText(field, sizeof field, kPathField - 1, path.GetUtf8());
        return container.AddRecord(Tag("path"), 0, "DataObject", field, sizeof field);
    }
    if (std::string xml = XMLText(item.GetGradient().GetXML()); !xml.empty()) {
        xml.push_back('\0');
        if (const int16_t status = container.AddRecord(Tag("gXML"), 0, "Gradient", xml.data(),
                                                       static_cast<uint32_t>(xml.size())))
            return status;
    }
    // Zero-filled, so any part of the 4576 bytes that the preview does not set goes out as zeros.
    std::vector<float> table(kFullGradientSize / sizeof(float));
    int16_t mode = 0;
    std::string profile;
    bool inks = false;
    GetColorationItemPreviewTableFloat(coloration, item, table.data(), mode, profile, inks, false);
    // A mode without a tag leaves the table out and is not an error; the XML above still carries
    // the gradient.
    if (mode >= 0 && mode < static_cast<int16_t>(kGradientTags.size()))
        if (const int16_t status = container.AddRecord(kGradientTags[size_t(mode)], 0, "FullGradient",
                                                       table.data(), kFullGradientSize))
            return status;
    char name[kProfileField] = {};
    StoreFieldText(name, sizeof name, kProfileField - 1, profile);
    if (const int16_t status = container.AddRecord(Tag("fvPf"), 0, "ProfileName", name, sizeof name))
        return status;
    if (inks) {
        InkLevelTable levels{};
        item.GetInkLevels().GetTable(levels);
        if (const int16_t status = container.AddRecord(Tag("fIkL"), 0, "InkLevels", &levels, sizeof levels))
            return status;
        InkSchemeTable colors{};
        if (item.GetInkTable(colors))
            if (const int16_t status =
                    container.AddRecord(Tag("fIkC"), 0, "InkColors", &colors, sizeof colors))
                return status;
    }
    int opacity = 255;
    item.GetInt("Opacity", opacity);
    // Copied into a fixed 32-bit type so that the entry is four bytes long whatever the size of
    // int.
    const int32_t stored = opacity;
    if (const int16_t status = container.AddRecord(Tag("cOpt"), 0, "Opacity", &stored, sizeof stored))
        return status;
    if ((flags & transfer::kOpacityAsTransparency) != 0)
        return 0;
    const std::vector<uint8_t> blob = EncodeColorLibData(item);
    return container.AddRecord(Tag("fvBO"), 0, "ColorLibData", blob.data(),
                               static_cast<uint32_t>(blob.size()));
}

int16_t ReadColorationItem(NColorationItem& target, CDataContainer& container, int32_t flags)
{
    NColoration* coloration = OwnerOf(target);
    if (coloration == nullptr)
        return -1;
    bool preserve = false;
    coloration->GetProfile().GetBool("PreserveColors", preserve);
    if (const auto named = transfer::IdentityEntry(container, Tag("fvOb"), transfer::kSourceSerialTag))
        if (NColorationItem* source = FindLiveColorationRecordItem(named->address, named->serial)) {
            // Dropping an item on itself changes nothing and reports success, as does a live
            // source with another tag name. Neither case goes on to the container's other entries.
            if (source == &target || source->GetTagName() != "ColorationItem")
                return 0;
            try {
                CopyFromSource(target, *source, *coloration, preserve);
                return 0;
            } catch (...) { // Whatever the copy threw, the container's other entries serve.
            }
        }
    if (const auto path = Entry(container, Tag("path"), kPathField)) {
        // Same order as for a live source: release while the old path is still stored, then store,
        // then acquire. The second TexturePath call resolves the new path against this
        // coloration's set.
        ShareTexture(TexturePath(target, *coloration), false);
        target.GetTexture().SetString(
            "Path", NString(std::string(ReadPrefixedText(path->data(), kPathField)), NString::kEncodingUTF8));
        ShareTexture(TexturePath(target, *coloration), true);
        target.SetCString("Method", "Texture");
        // Returns before the opacity and colour-library steps, so a target that receives a path
        // keeps its own values for both.
        return 0;
    }
    // False means that no colour source could be used. The target then keeps its colour, yet the
    // ink levels, opacity and library data below are still applied.
    const bool set = ReadColorSources(target, container, coloration->GetSpace());
    if (set) {
        // A disabled or texture item becomes "Multiply" now that it has a colour. Another keeps
        // its method and drops the ink levels that belonged to its old colour.
        if (IsOpen(MethodOf(target)))
            target.SetCString("Method", "Multiply");
        else
            target.GetInkLevels().Clear();
        ConvertWhenPreserving(target, *coloration, preserve);
    }
    // Must follow the colour step, which may clear the levels. The copy takes sizeof levels bytes,
    // so kInkLevelTableSize must not be smaller than that.
    if (const auto bytes = Entry(container, Tag("fIkL"), transfer::kInkLevelTableSize)) {
        InkLevelTable levels{};
        std::memcpy(&levels, bytes->data(), sizeof levels);
        // Levels that cannot be applied are cleared, so the item does not keep levels that
        // disagree with its colour.
        if (!target.ApplyInkLevels(levels, !set))
            target.GetInkLevels().Clear();
    }
    target.SetInt("Opacity", transfer::ReadOpacity(container, flags));
    // Starts empty and replaces the target's library data as a whole. Without a "fvBO" entry, or
    // with a malformed one, the old fields are therefore removed, not kept.
    NColorLibData decoded;
    if (const auto blob = Entry(container, Tag("fvBO")))
        DecodeColorLibData(blob->data(), blob->size(), {}, decoded);
    target.SetColorLibData(decoded);
    return 0;
}

bool CanReadColorationItem(CDataContainer& container)
{
    // Nothing is parsed here: a "gXML" entry counts even if its text later proves unusable and the
    // read has to turn to other entries.
    return transfer::HasCommonEntry(container) || transfer::Has(container, Tag("gPTR")) ||
           transfer::Has(container, Tag("gXML"));
}
