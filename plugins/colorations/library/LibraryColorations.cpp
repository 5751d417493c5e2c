/*
 * Carries library records onto coloration items in two steps: LibraryRecordToContainer turns a
 * record into a container, and ContainerToColorationItem takes the gradient, the library data and
 * the ink levels out of it. The build opens colorations as its list of records needs them, while
 * the two sync functions walk a coloration's items and look for a record for each one, by colour
 * or by name. All three fill items through RecordOntoItem and stop at its first error, so items
 * filled earlier keep their new content. A database exception is turned into -3108 inside each of
 * them.
 */
#include "plugins/colorations/library/LibraryColorations.h"

#include "framework/colorfilters/ColorationItemColors.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NColorLibData.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkLevels.h"
#include "libs/color/NInkScheme.h"
#include "libs/geometric/CStreamData.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/colorations/library/LibraryContainers.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBFormulas.h"
#include "plugins/colorations/library/VDBOrdering.h"
#include "plugins/colorations/library/VDBRecordStream.h"
#include "plugins/colorations/library/VDBSearch.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using libcontainer::Item;
using libcontainer::kFloatTableSize;
using libcontainer::Tag;

namespace {

// Compared with the type that AdjustStreamFieldType returns, not with the raw type byte of the
// stream.
constexpr int32_t kTypeProfile = 90;
constexpr uint32_t kMaskBits = 32;
// The start of the minimum search: larger than any squared colour difference.
constexpr double kStartDistance = 2139062400.0;

// Copies byte by byte because a value inside a record stream may start at any address, where a
// cast pointer could be misaligned. The caller must have checked that sizeof(T) bytes are there.
template <typename T> T LittleEndian(const unsigned char* data)
{
    T value{};
    unsigned char bytes[sizeof(T)] = {};
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = data[i];
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::string TwoDecimals(double value)
{
    // A very large double prints to more than 300 digits; snprintf then cuts the text to 63
    // characters instead of running past the buffer. An ordinary 0.5 gives "0.50".
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string TextValue(const unsigned char* data, int length)
{
    const auto* text = reinterpret_cast<const char*>(data);
    // The text ends at its first zero byte or at length, whichever comes first, so a value without
    // a terminator is read no further than its own bytes. length must not be negative, since it is
    // cast to an unsigned size.
    size_t size = strnlen(text, static_cast<size_t>(length));
    // Drops a UTF-8 byte order mark. The size test comes first so that the comparison stays inside
    // the text: EF BB BF 41 has size 4 and leaves "A", while a two-byte text is not compared at
    // all.
    if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        text += 3;
        size -= 3;
    }
    return std::string(text, size);
}

// The text of a field value of a normalised type; false for types that are not copied
// and values shorter than their type.
bool RecordFieldValueText(int32_t type, const unsigned char* data, int length, std::string& out)
{
    // Each numeric case tests the size first; only then does the comma expression assign the text
    // and yield true. A value that is too short therefore returns false with out unchanged.
    const auto fits = [&](int bytes) { return length >= bytes; };
    switch (type) {
    case 2:
        return fits(1) && (out = data[0] != 0 ? "Y" : "N", true);
    case 4:
        return fits(2) && (out = std::to_string(LittleEndian<int16_t>(data)), true);
    case 5:
        return fits(2) && (out = std::to_string(LittleEndian<uint16_t>(data)), true);
    case 8:
        return fits(4) && (out = std::to_string(LittleEndian<int32_t>(data)), true);
    case 9:
        return fits(4) && (out = std::to_string(LittleEndian<uint32_t>(data)), true);
    case 10:
        return fits(8) && (out = std::to_string(LittleEndian<int64_t>(data)), true);
    case 11:
        return fits(8) && (out = std::to_string(LittleEndian<uint64_t>(data)), true);
    case 12:
        return fits(4) && (out = TwoDecimals(LittleEndian<float>(data)), true);
    case 13:
        return fits(8) && (out = TwoDecimals(LittleEndian<double>(data)), true);
    case 19:
    case 20:
    case 24:
        // Texts need no minimum size: a length of 0 gives an empty text and still counts as a
        // value.
        out = TextValue(data, length);
        return true;
    default:
        return false;
    }
}

// Name and size must both fit. A field called "Color" with 12 bytes is not taken for a colour and
// goes on to the ordinary type conversion.
bool IsColorPayload(const std::string& name, int length)
{
    if (name == "Color")
        return length == 4 || length == 8 || length == 16;
    if (name == "Gradient")
        return length == 1504 || length == 2528 || length == 4576;
    return false;
}

std::vector<float> TableOf(const std::vector<uint8_t>& bytes)
{
    // The division drops trailing bytes that do not fill a whole float, so the copy below never
    // reads past the source.
    std::vector<float> table(bytes.size() / sizeof(float));
    std::memcpy(table.data(), bytes.data(), table.size() * sizeof(float));
    return table;
}

// The first table of a tag family that is exactly a 256-level float gradient.
bool FirstTable(CDataContainer& container, const uint32_t (&tags)[7], std::vector<float>& table,
                int16_t& space)
{
    // The position in the tag array is also the space code handed back, so the tags must stay in
    // the order of those codes. When no table is found, table and space keep the caller's values.
    for (size_t s = 0; s < 7; ++s)
        if (const auto bytes = Item(container, tags[s], 1, kFloatTableSize)) {
            table = TableOf(*bytes);
            space = static_cast<int16_t>(s);
            return true;
        }
    return false;
}

void SetFlatGradient(NColorationItem& item, const NColor& colour, const std::string& profile)
{
    NGradient flat(256, colour, false, nullptr);
    std::vector<float> table(libcontainer::kFloatTableCount);
    const int32_t space = SpaceToColorMode(colour.GetSpace());
    // The table route hands the profile name over with the values. A space without a code
    // (negative) or a gradient that yields no float table is set as a gradient, and the profile
    // name is then not passed on.
    if (space >= 0 && FloatTableOfGradient(flat, table.data()))
        item.SetGradientFromTableFloat(table.data(), static_cast<int16_t>(space), profile, false);
    else
        item.SetGradient(flat);
}

// Every source returns once it is used, so the order of the tests is the order of preference;
// moving a block changes which data wins in a container that holds several.
void SetItemGradient(CDataContainer& container, NColorationItem& item)
{
    std::string profile = libcontainer::ProfileNameItem(container);
    NGradient gradient;
    if (ReadContainerGradientXML(0, container, 1, gradient)) {
        // Without a name in the container, the gradient keeps whatever profile it was read with.
        if (!profile.empty())
            gradient.SetProfileFromName(NString(profile, NString::kEncodingUTF8));
        item.SetGradient(gradient);
        return;
    }
    std::vector<float> table;
    int16_t space = 0;
    // The second tag family is searched only when the first has no table at all, because the right
    // side of the test is skipped after a hit.
    if (FirstTable(container, libcontainer::kItemTableTags, table, space) ||
        FirstTable(container, libcontainer::kTableTags, table, space)) {
        item.SetGradientFromTableFloat(table.data(), space, profile, false);
        return;
    }
    // 'gPrS': a length-prefixed profile name in 256 bytes.
    if (const auto name = Item(container, Tag("gPrS"), 1, 256))
        profile.assign(reinterpret_cast<const char*>(name->data()) + 1, std::min<size_t>((*name)[0], 255));
    // With a first byte of 5, bytes 1 to 5 of the 'gPrS' item are the name, and a first byte of 0
    // empties the name read earlier. Only the flat colours from here on see this change, since
    // gradients and tables have already returned.
    NColor colour;
    if (ReadContainerColorXML(0, container, 1, colour)) {
        SetFlatGradient(item, colour, profile);
        return;
    }
    for (int32_t s = 0; s < 7; ++s)
        if (const auto bytes =
                Item(container, libcontainer::kFloatTags[size_t(s)], 1, libcontainer::kFloatColorSize)) {
            float values[4];
            std::memcpy(values, bytes->data(), sizeof values);
            const NColor flat = ColorFromStorageFloats(s, values, profile);
            if (flat.GetSpace() != kSpaceNone)
                SetFlatGradient(item, flat, profile);
            // Leaves the loop even when the colour came back as kSpaceNone: the first float colour
            // present decides, later tags are not tried, and the item then keeps its gradient.
            return;
        }
}

int16_t RecordOntoItem(const VDBTableRef& table, fbl::REC_ID record, NColorationItem& item)
{
    // The container works on this controller, so the controller is declared first and thereby
    // destroyed last.
    CNewDataController memory;
    CDataContainer container(&memory);
    // A record that cannot be read returns here, before the item is touched.
    if (const int16_t result = LibraryRecordToContainer(table, record, container))
        return result;
    return ContainerToColorationItem(container, item);
}

// Bits are only added, by this and by the sync functions that use it, so the caller has to pass
// the mask in cleared.
void SetMissing(uint32_t& missing, size_t item)
{
    // Shifting a 32-bit value by 32 or more is undefined. Item 31 sets the top bit; item 32 and
    // later ones leave no trace in the mask.
    if (item < kMaskBits)
        missing |= uint32_t{1} << item;
}

// The colour field the library is matched by: "Color", else "Gradient", else the first
// colour or gradient field.
uint16_t MatchField(const VDBTableRef& table)
{
    // The name alone is not enough: a field named "Color" whose type has no colour space, such as
    // a text, is passed over and "Gradient" is tried next.
    for (const char* name : {"Color", "Gradient"})
        if (const uint16_t index = VDBFindFieldByName(table, name, false);
            index != 0 && VDBFieldSpaceIndex(VDBGetFieldType(table, index)) >= 0)
            return index;
    // Field positions start at 1, which leaves 0 free to mean that there is no such field.
    for (uint16_t index = 1; index <= table->get_FieldCount(); ++index)
        if (VDBFieldSpaceIndex(VDBGetFieldType(table, index)) >= 0)
            return index;
    return 0;
}

} // namespace

void CopyRecordExtraFieldsToItem(const unsigned char* stream, size_t size, const char* suffix,
                                 NColorLibData& data)
{
    if (stream == nullptr || size < 4)
        return;
    // The stream opens with its own size, most significant byte first: 00 00 01 2C is 300.
    const uint32_t declared = (uint32_t(stream[0]) << 24) | (uint32_t(stream[1]) << 16) |
                              (uint32_t(stream[2]) << 8) | uint32_t(stream[3]);
    // The smallest of the declared size, the real size and the largest int wins. A stream
    // declaring 300 bytes in a buffer of 280 is read as 280, and the cast to int cannot overflow.
    const auto bounded = static_cast<int>(std::min<uint64_t>({declared, size, uint64_t{INT32_MAX}}));
    CStreamData reader(bounded);
    auto* bytes = const_cast<unsigned char*>(stream); // the reader only reads
    char type = 0;
    unsigned char name[256];
    int length = 0;
    reader.Rewind();
    while (unsigned char* value = reader.ReadRecord(type, name, length, bytes)) {
        // The name is length-prefixed: its first byte counts the characters after it, at most 255,
        // which is what the 256-byte buffer holds.
        const std::string key(reinterpret_cast<const char*>(name) + 1, name[0]);
        // The type has to be adjusted before any test below, because both the skipping and the
        // conversion to text go by the adjusted kind.
        const int32_t kind = AdjustStreamFieldType(length, static_cast<uint8_t>(type));
        if (IsColorPayload(key, length) || kind == kTypeProfile)
            continue;
        std::string text;
        if (!RecordFieldValueText(kind, value, length, text))
            continue;
        // Only a text gets the suffix: "Red" with the suffix "Coated" is stored as "Red-Coated",
        // while a numeric field called "Name" stays as it is.
        if (key == "Name" && (kind == 19 || kind == 20 || kind == 24) && suffix != nullptr && suffix[0] != 0)
            text += "-" + std::string(suffix);
        // Kind 19 is passed whatever the source type was, since numbers and booleans are already
        // text by now.
        data.SetInfo(NString(key, NString::kEncodingUTF8), NString(text, NString::kEncodingUTF8), 19);
    }
}

int16_t ContainerToColorationItem(CDataContainer& container, NColorationItem& item)
{
    SetItemGradient(container, item);
    // Without this item the library data already on the coloration item is left alone.
    if (const auto stream = Item(container, Tag("fvBO"))) {
        const std::string profile = libcontainer::ProfileNameItem(container);
        CopyRecordExtraFieldsToItem(stream->data(), stream->size(), profile.c_str(), item.GetColorLibData());
    }
    TInkLevelBlock levels{};
    const auto bytes = Item(container, Tag("fIkL"), 1, libcontainer::kInkLevelItemSize);
    // The tests run in this order because each needs the result of the one before. If any of them
    // fails the levels are cleared, so that those of an earlier record do not stay on an item that
    // now shows another one.
    if (!bytes || !libcontainer::InkLevelsFromItem(*bytes, levels) || !item.ApplyInkLevels(levels, false))
        item.GetInkLevels().Clear();
    return 0;
}

int16_t BuildColorationsFromLibrary(const fbl::Set* marked, const VDBTableRef& table,
                                    NColorations& colorations, const LibraryColorationSetup& setup,
                                    const NString& baseName, int32_t options)
{
    if (!table)
        return -109;
    try {
        // A negative index, for a table without a colour space, is treated as 0 (RGB); the next
        // line likewise falls back to RGB for a space without a model.
        const int32_t space = std::max<int32_t>(0, VDBTableSpaceIndex(table));
        const int32_t model = LibraryModelSpace(space) == kSpaceNone ? kSpaceRGB : LibraryModelSpace(space);
        NGradient fallback(256, NColor::InitDefault(model), false, nullptr);

        std::vector<fbl::REC_ID> records;
        if (marked != nullptr) {
            records = marked->Ids();
        } else {
            VDBArraySetRef sorted;
            if (const int16_t result = VDBSortRecordsByCode(sorted, table, nullptr))
                return result;
            // If the sort hands back no set, the list stays empty and the build returns 0 without
            // opening a coloration.
            if (sorted)
                records = sorted->Ids();
        }

        bool composite = false;
        colorations.GetBool("UseCompositeChannels", composite);
        // Zeroed so that the name is simply empty if the call writes nothing.
        char profile[257] = {};
        VDBGetLibraryProfileName(table, profile, sizeof profile);
        std::string profileName = profile;
        // With an ink scheme, the name of the scheme's profile replaces the library's in every
        // coloration made below.
        NInkScheme* scheme = LibraryInkScheme(table, nullptr);
        if (scheme != nullptr) {
            NString name;
            scheme->GetProfile().GetProfileName(name);
            profileName = name.GetUtf8();
        }

        // open is the coloration being filled and next its first unused item. With 10 records and
        // a set-up that gives 4 items, three colorations are opened; the last takes 2 records, and
        // its other 2 items stay disabled with the fallback gradient.
        NColoration* open = nullptr;
        size_t next = 0;
        for (const fbl::REC_ID record : records) {
            if (open == nullptr || next >= open->GetItemCount()) {
                // Counted before the new coloration is added: in an empty set the first one gets
                // the plain base name, and in a set that already holds 3 it gets the suffix "-3".
                const size_t existing = colorations.GetColorationCount();
                NString name = baseName;
                if (existing != 0)
                    name =
                        NString(baseName.GetUtf8() + "-" + std::to_string(existing), NString::kEncodingUTF8);
                auto* made =
                    new NColoration(model, NString(profileName, NString::kEncodingUTF8), model, &colorations);
                // Added before the set-up runs, so a set-up error, a failed record or an exception
                // returns with this coloration still in the set.
                colorations.AddColoration(made, false);
                if (setup)
                    if (const int16_t result = setup(*made, composite, options))
                        return result;
                made->SetString("Name", name);
                if (scheme != nullptr)
                    made->ApplyInkScheme(scheme, true, 0);
                else
                    made->SetCString("Enable", "N");
                // Has to follow the set-up, which creates the items. Each starts disabled, and
                // only those reached by a record are switched to "Multiply" further down.
                for (size_t i = 0; i < made->GetItemCount(); ++i)
                    if (NColorationItem* item = made->GetItemAt(static_cast<int32_t>(i))) {
                        item->SetCString("Method", "Disable");
                        item->SetGradient(fallback);
                    }
                // A set-up that gives no item would open colorations without end.
                if (made->GetItemCount() == 0)
                    return -108;
                open = made;
                next = 0;
            }
            NColorationItem* item = open->GetItemAt(static_cast<int32_t>(next++));
            if (item == nullptr)
                return -108;
            item->SetCString("Method", "Multiply");
            if (const int16_t result = RecordOntoItem(table, record, *item))
                return result;
        }
        return 0;
    } catch (const fbl::xException&) {
        return -3108;
    }
}

// Works in two walks per item: the first finds the smallest distance from the item's colour to the
// library, the second collects the records at that distance. The formulas are shared by all items,
// so their reference, distance and matches must be set anew for each one.
int16_t SyncColorationWithLibraryByColor(const VDBTableRef& table, NColoration& coloration, uint32_t& missing,
                                         int32_t options)
{
    if (!table)
        return -109;
    try {
        const uint16_t index = MatchField(table);
        if (index == 0)
            return -50;
        const VDBFieldRef field = VDBGetFieldAt(table, index);
        const auto type = static_cast<uint8_t>(VDBGetFieldType(table, index));
        const int32_t depth = ColorFieldTypeBitDepth(type);
        const uint16_t statusIndex = VDBGetStatusFieldIndex(table);
        char profile[257] = {};
        VDBGetLibraryProfileName(table, profile, sizeof profile);
        // Only the low three bits choose the method; an options value of 12 gives method 4.
        const int32_t method = options & 7;
        const auto all = table->SelectAllRecords();
        // One pair of formulas for the whole sync: their transforms are made on the first
        // walk and serve every item.
        const NColor none(kSpaceLab, 3);
        const auto minimum =
            CreateCalcMinColorDistance(type, profile, none, method, field, depth, 0, nullptr, kStartDistance);
        const auto select = CreateSelEqualColorDistance(type, profile, none, method, 0, field, VDBFieldRef(),
                                                        depth, 0, nullptr);
        for (size_t i = 0; i < coloration.GetItemCount(); ++i) {
            NColorationItem* item = coloration.GetItemAt(static_cast<int32_t>(i));
            if (item == nullptr) {
                SetMissing(missing, i);
                continue;
            }
            NColor colour;
            bool inks = false;
            GetColorationItemColor(&coloration, *item, colour, inks, false);
            minimum->SetReference(colour);
            // Back to the start value, since the formula still holds the minimum of the item
            // before and the search would begin from there.
            minimum->SetDistance(kStartDistance);
            VDBVisitSetForFormula(field, *minimum, all.get(), 0);
            select->SetReference(colour);
            select->SetDistance(minimum->GetDistance());
            // Without this the matches of earlier items would still be in the list and be written
            // onto this one.
            select->ClearMatches();
            VDBVisitSetForFormula(field, *select, all.get(), 0);
            bool received = false;
            for (const fbl::REC_ID record : select->GetMatches()) {
                // Starts as set, so that in a library without a status field every match is
                // accepted.
                uint8_t status = 1;
                if (statusIndex != 0) {
                    // The table must stand on the record before its status can be read; a record
                    // that cannot be made current is skipped.
                    if (!table->put_RecID(record))
                        continue;
                    VDBReadField(table, statusIndex, &status, 1);
                }
                if (status == 0)
                    continue;
                // Runs for each accepted match, each one written over the one before.
                if (const int16_t result = RecordOntoItem(table, record, *item))
                    return result;
                received = true;
            }
            if (!received)
                SetMissing(missing, i);
        }
        return 0;
    } catch (const fbl::xException&) {
        return -3108;
    }
}

int16_t SyncColorationWithLibraryByName(const VDBTableRef& table, NColoration& coloration, uint32_t& missing)
{
    if (!table)
        return -109;
    try {
        const uint16_t nameIndex = VDBFindFieldByName(table, "Name", false);
        if (nameIndex == 0)
            return -50;
        for (size_t i = 0; i < coloration.GetItemCount(); ++i) {
            NColorationItem* item = coloration.GetItemAt(static_cast<int32_t>(i));
            NString name;
            // The order matters: the null test guards the call after it, and the name is looked at
            // only once GetInfo has filled it.
            if (item == nullptr || !item->GetColorLibData().GetInfo(NString("Name"), name, nullptr) ||
                name.GetUtf8().empty()) {
                SetMissing(missing, i);
                continue;
            }
            const auto found = VDBSelectByFieldValue(table, nameIndex, name.GetUtf8().c_str(), false);
            // A null result and an empty set are treated alike, as no match.
            const std::vector<fbl::REC_ID> ids = found ? found->Ids() : std::vector<fbl::REC_ID>();
            if (ids.empty()) {
                SetMissing(missing, i);
                continue;
            }
            // One record is enough here, and unlike the match by colour this one reads no status
            // field.
            if (const int16_t result = RecordOntoItem(table, ids.front(), *item))
                return result;
        }
        return 0;
    } catch (const fbl::xException&) {
        return -3108;
    }
}
