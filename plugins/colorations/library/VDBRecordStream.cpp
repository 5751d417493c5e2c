/*
 * Packs one library record into a byte stream, unpacks such a stream into a table, and checks a
 * stream's framing. A stream is a four-byte length, high byte first, then named and typed records:
 * a library name block, a profile name block, and the fields that are not system fields, with a
 * colour or gradient followed by a companion in the other form. WalkRecords sets this order for
 * both measuring and writing, so the two agree when given the same table and field list. Reading
 * goes over the stream twice, first for the source profile and then for the values, which are
 * matched to fields by name and converted where they are colours. Writing takes its values from
 * the table's current record, so the caller selects that first.
 */
#include "plugins/colorations/library/VDBRecordStream.h"

#include "framework/cms/CRipSettings.h"
#include "framework/cms/CRipSettingsFolder.h"
#include "framework/cms/CStRipSettingsList.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkScheme.h"
#include "libs/geometric/CStreamData.h"
#include "platform/cmm/jovCMM.h"
#include "plugins/colorations/library/LibraryContainers.h"
#include "plugins/colorations/library/LibraryFieldConvert.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBInkLevels.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Fixed length of the two name blocks, whatever the length of the names in them.
constexpr int32_t kNameBlock = 256;
constexpr int32_t kTypeText = 19;
constexpr int32_t kTypeProfile = 90;
// Lab encodings of the colour-management library: floats, and 16 bits on the host's scale.
constexpr int kLabFloat = 25;
constexpr int kLab16Host = 29;
// Fields of this type hold 16-bit Lab on the host's scale and take the detour through floats when
// read from a stream.
constexpr int32_t kLab16Color = 117;

// Names carry their length in the first byte, here 7 for seven letters. WalkRecords and the size
// count depend on that byte.
const unsigned char kLibraryName[] = "\x07Library";
const unsigned char kProfileName[] = "\x07Profile";

// The defaults describe a system field of no size. An index outside the list therefore yields an
// entry that both the walk and the reader skip.
struct FieldInfo
{
    bool isSystem = true;
    int32_t type = 0;
    unsigned char baseName[256] = {};
    int32_t valueSize = 0;
};

FieldInfo InfoOf(const VDBTableRef& table, const VDBFieldList* list, uint16_t index)
{
    FieldInfo info;
    if (list != nullptr) {
        // List entries are addressed by field index from 1, so the array behind a list of three
        // fields needs four entries. When a list is given, the table is not asked, even for an
        // index the list does not cover.
        if (index >= 1 && index <= list->count && list->entries != nullptr) {
            const VDBFieldListEntry& entry = list->entries[index];
            info.isSystem = entry.isSystem != 0;
            info.type = entry.type;
            std::memcpy(info.baseName, entry.baseName, sizeof info.baseName);
            info.valueSize = entry.valueSize;
        }
        return info;
    }
    info.isSystem = VDBIsSystemField(table, index);
    info.type = VDBGetFieldType(table, index);
    VDBGetFieldBaseName(table, index, info.baseName);
    info.valueSize = VDBGetFieldValueSize(table, index);
    return info;
}

// A list's count wins over the table's, and with neither list nor table there are no fields.
uint16_t FieldCount(const VDBTableRef& table, const VDBFieldList* list)
{
    return list != nullptr ? list->count : table ? static_cast<uint16_t>(table->get_FieldCount()) : 0;
}

// The range takes in gradient codes as well as colour codes; callers tell the two apart with
// GradientTypeSpaceIndex.
bool IsColorCode(int32_t type)
{
    return type >= kFieldTypeFirstColor && type <= kFieldTypeLastColor;
}

// The companion's code and size: a gradient for a colour field, a colour for a gradient.
int32_t CompanionType(int32_t type)
{
    return GradientTypeSpaceIndex(type) >= 0 ? GradientToColorType(type) : ColorToGradientType(type);
}

// A colour takes half its bit depth in bytes, that is four components: 4 bytes at 8 bits, 8 at 16
// and 16 at 32.
int32_t CompanionSize(int32_t type)
{
    const int32_t companion = CompanionType(type);
    return GradientTypeSpaceIndex(companion) >= 0 ? GradientValueSize(companion)
                                                  : ColorFieldTypeBitDepth(companion) / 2;
}

// A name that cannot be swapped is copied as it is, length byte included, so the companion then
// carries the same name as its field.
void CompanionName(const unsigned char* name, unsigned char* out)
{
    if (!SwapColorGradientName(name, out))
        std::memcpy(out, name, static_cast<size_t>(name[0]) + 1);
}

// "Library": the database's name behind the mark, cut at a character to leave the NUL.
void LibraryNameBlock(const VDBTableRef& table, unsigned char* out)
{
    std::memset(out, 0, kNameBlock);
    std::string name;
    try {
        if (table && table->get_Database())
            name = table->get_Database()->get_Name().toUtf8();
    } catch (const fbl::xException&) {
    }
    // The block of 256 loses three bytes to the mark and one to the NUL, which leaves 252 for the
    // name.
    size_t length = std::min<size_t>(name.size(), kNameBlock - 4);
    // Steps back while the first byte left out is a UTF-8 continuation byte. If a two-byte
    // character sits at bytes 251 and 252, the length drops from 252 to 251 and the whole
    // character goes.
    while (length > 0 && length < name.size() && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    out[0] = 0xEF, out[1] = 0xBB, out[2] = 0xBF;
    std::memcpy(out + 3, name.data(), length);
}

// The gradient companion of a colour field: a flat ramp of the stored colour.
bool ColourCompanion(const VDBTableRef& table, uint16_t index, int32_t type, unsigned char* out, int32_t size)
{
    NColor colour;
    if (!VDBReadColor(table, index, colour))
        return false;
    // The colour fills all 256 levels, and the table is then taken at the field's own depth, since
    // the companion must have the size that CompanionSize announced.
    NGradient flat(256, colour, false, nullptr);
    flat.SetHSB2LCH(GetLibraryGradientsMode() != 0);
    const int32_t depth = ColorFieldTypeBitDepth(type);
    std::vector<float> table32(1024 + 64); // room for the float table, the largest
    const int made = depth == 8    ? flat.GetTable8CMYKInverted(table32.data())
                     : depth == 16 ? flat.GetTable16CMYKInverted(table32.data())
                                   : flat.GetTableFloatCMYKInverted(table32.data());
    if (made != 0)
        return false;
    // 256 levels of four components and 256 further bytes: 1280 bytes at 8 bits, 2304 at 16 and
    // 4352 at 32. The last equals the 1088 floats reserved above.
    const size_t bytes = static_cast<size_t>(256 * 4 * (depth / 8) + 256);
    std::memset(out, 0, static_cast<size_t>(size));
    // The smaller of the two sizes is copied, so a short record is not overrun, and a longer one
    // keeps the zeros set just before.
    std::memcpy(out, table32.data(), std::min(bytes, static_cast<size_t>(size)));
    return true;
}

// Calls body once for each stream record, in stream order. Index 0 marks the two leading blocks,
// while fields count from 1, and a companion comes with its field's index and the last argument
// true. A false answer ends the walk with -108, except for a companion, whose answer is not
// tested.
template <class Body> int32_t WalkRecords(const VDBTableRef& table, const VDBFieldList* fields, Body body)
{
    if (!body(kTypeText, kLibraryName, kNameBlock, uint16_t{0}, false))
        return -108;
    if (!body(kTypeProfile, kProfileName, kNameBlock, uint16_t{0}, false))
        return -108;
    const uint16_t count = FieldCount(table, fields);
    for (uint16_t index = 1; index <= count; ++index) {
        const FieldInfo info = InfoOf(table, fields, index);
        // System fields do not travel, so they add nothing to the size either.
        if (info.isSystem)
            continue;
        if (!body(info.type, info.baseName, std::max(info.valueSize, 0), index, false))
            return -108;
        if (IsColorCode(info.type)) {
            unsigned char name[256];
            CompanionName(info.baseName, name);
            body(CompanionType(info.type), name, CompanionSize(info.type), index, true);
        }
    }
    return 0;
}

// 16-bit Lab colours are kept on the host's scale (not the colour record's 16-bit
// words): they travel through the float form of a 32-bit Lab colour instead.
constexpr int32_t kLab32Color = 131;

// Reads one colour of 8 bytes and writes 16, the size of a 32-bit colour with four components; the
// unused fourth starts at zero.
void Lab16HostToFloats(const unsigned char* host, unsigned char* floats)
{
    float lab[4] = {};
    jovCMM_ConvertLab2Lab(host, kLab16Host, lab, kLabFloat, 1);
    std::memcpy(floats, lab, sizeof lab);
}

// The way back: takes 16 bytes and writes 8, so the target must hold at least 8 whatever size the
// field reports.
void Lab16FloatsToHost(const unsigned char* floats, unsigned char* host)
{
    float lab[4] = {};
    std::memcpy(lab, floats, sizeof lab);
    unsigned char out[8] = {};
    jovCMM_ConvertLab2Lab(lab, kLabFloat, out, kLab16Host, 1);
    std::memcpy(host, out, 8);
}

using Converter = bool (*)(uint8_t*, const void*, uint8_t, uint8_t, const char*, const char*,
                           const FieldConversionLimits&);

// Chosen by the type that is to be written, not by the type in the stream. A depth other than 8,
// 16 or 32 gives null, and the reader then skips the record.
Converter ConverterOf(int32_t type)
{
    const bool gradient = GradientTypeSpaceIndex(type) >= 0;
    switch (ColorFieldTypeBitDepth(type)) {
    case 8:
        return gradient ? ConvertToGradientField8 : ConvertToColorField8;
    case 16:
        return gradient ? ConvertToGradientField16 : ConvertToColorField16;
    case 32:
        return gradient ? ConvertToGradientField32 : ConvertToColorField32;
    default:
        return nullptr;
    }
}

std::string TextOf(const unsigned char* data, int length)
{
    const auto* text = reinterpret_cast<const char*>(data);
    // The length is limited by both the record and the block size, so a text without a NUL ends at
    // the record's end.
    return std::string(text, strnlen(text, static_cast<size_t>(std::min(length, kNameBlock))));
}

// The print scheme of the library's RIP settings as the plug-in's list knows it (the
// folder's schemes with the built-in ones, then the host settings), or null.
CRipSettings* FindRipSettings(const char* name)
{
    const NString wanted(name, NString::kEncodingUTF8);
    if (CRipSettingsFolder* folder = GetRipSettingsFolder())
        if (CRipSettings* scheme = folder->FindScheme(wanted, true))
            return scheme;
    return FindHostSetting(wanted);
}

// The preview colour of ink levels over RGB inks: each ink's colour at its level (white
// towards the ink over 256 steps) multiplied in. False for inks of another space, whose
// levels give no colour here.
bool MixInkPreview(const InkSchemeTable& inks, const std::string& text, uint8_t* rgb)
{
    if (inks.kind != InkSchemeTable::kKindRGB)
        return false;
    TInkLevelBlock levels{};
    ReadInkLevelText(levels, inks, text.c_str(), '|');
    // Mixing starts from white, so a text without usable levels previews as white.
    uint32_t mixed[3] = {255, 255, 255};
    // The smallest of three counts applies: levels in the text, inks in the table and the room in
    // its arrays.
    const int count = std::min<int>(levels.UsedCount(), std::min<int>(inks.count, InkSchemeTable::kMaxInks));
    for (int i = 0; i < count; ++i) {
        const uint32_t level = levels.levels[i];
        for (int c = 0; c < 3; ++c) {
            const uint32_t ink = inks.colors[i][c];
            // 255 - (255 - ink) x level / 255, rounded half away from zero.
            const uint32_t value = 255 - ((255 - ink) * level * 2 + 255) / 510;
            // For an ink component of 0 at level 128 the value is 255 - 65535 / 510 = 127, and
            // white becomes (255 x 127 + 255) >> 8 = 127. The added 255 makes a value of 255
            // neutral: an ink at level 0 leaves the mix exactly as it was.
            mixed[c] = (mixed[c] * value + 255) >> 8;
        }
    }
    for (int c = 0; c < 3; ++c)
        rgb[c] = static_cast<uint8_t>(std::min<uint32_t>(mixed[c], 255));
    return true;
}

} // namespace

// Settles a type code by the size of its value where one code can stand for several forms; codes
// not listed pass unchanged. It is meant for one pass only: type 7 with an 8-byte value gives 9,
// and a second pass would turn that into 13.
int32_t AdjustStreamFieldType(int32_t valueSize, int32_t type)
{
    switch (type) {
    case 6:
        return valueSize == 3 ? 6 : 8;
    case 7:
        return valueSize == 3 ? 7 : 9;
    case 9:
        return valueSize == 4 ? 9 : 13;
    case 10:
        return valueSize == 8 ? 10 : 19;
    case 12:
        return 16;
    case 13:
        return valueSize == 8 ? 13 : 17;
    case 14:
        return valueSize == 10 ? 14 : 18;
    case 15:
        return 18;
    case 21:
        return 23;
    case 27:
        return valueSize == 8 ? 10 : 27;
    case 28:
        return valueSize == 8 ? 11 : 28;
    default:
        return type;
    }
}

int32_t VDBRecordStreamSize(fbl::I_Table* table, const VDBFieldList* fields)
{
    const VDBTableRef ref(table);
    // The stream's own length field comes first and counts as part of the total.
    int64_t total = 4;
    WalkRecords(ref, fields, [&](int32_t, const unsigned char* name, int32_t length, uint16_t, bool) {
        // Each record costs its name's letters, six more bytes and its data. The two name blocks
        // take 7 + 6 + 256 = 269 bytes each, so a table without fields gives 4 + 269 + 269 = 542.
        total += name[0] + 6 + length;
        return true;
    });
    // The sum is kept in 64 bits and cut to the largest 32-bit value, so that very large fields
    // cannot wrap it to a negative size.
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

// The size is the room in the buffer, best taken from VDBRecordStreamSize with the same list. A
// null buffer, one under four bytes, or a record that gets no room gives -108.
int16_t VDBWriteRecordToStream(fbl::I_Table* table, unsigned char* buffer, int32_t size,
                               const VDBFieldList* fields)
{
    if (buffer == nullptr || size < 4)
        return -108;
    const VDBTableRef ref(table);
    CStreamData stream(size);
    // An empty stream consists of its length alone, so the count starts at 4, written high byte
    // first.
    buffer[0] = buffer[1] = buffer[2] = 0;
    buffer[3] = 4;
    char profile[kNameBlock] = {};
    VDBGetLibraryProfileName(ref, profile, sizeof profile);
    const int32_t result = WalkRecords(
        ref, fields,
        [&](int32_t type, const unsigned char* name, int32_t length, uint16_t index, bool companion) {
            // The record is framed before its value is known. The returned pointer is where length
            // bytes of data belong, and a null one ends the walk.
            unsigned char* data = stream.WriteRecord(static_cast<char>(type), name, length, buffer);
            if (data == nullptr)
                return false;
            // Zeroed first, so a value that cannot be read or an exception below leaves zeros in
            // the record and not old buffer contents. The record stays in place and the following
            // ones are still written.
            std::memset(data, 0, static_cast<size_t>(length));
            try {
                // For a companion, type is the companion's own type, and CompanionType turns it
                // back into the type the field is stored in, which is the one to read.
                if (index == 0 && type == kTypeText)
                    LibraryNameBlock(ref, data);
                else if (index == 0)
                    std::memcpy(data, profile, sizeof profile);
                else if (!companion)
                    VDBReadFieldValue(ref, index, type, data, static_cast<uint32_t>(length));
                else if (GradientTypeSpaceIndex(type) >= 0)
                    ColourCompanion(ref, index, CompanionType(type), data, length);
                else {
                    // The level-0 entry of the gradient value, the field record just written.
                    std::vector<unsigned char> table(
                        static_cast<size_t>(GradientValueSize(CompanionType(type))));
                    if (VDBReadFieldValue(ref, index, CompanionType(type), table.data(),
                                          static_cast<uint32_t>(table.size())) == 1)
                        std::memcpy(data, table.data(), static_cast<size_t>(length));
                }
            } catch (const fbl::xException&) {
            }
            return true;
        });
    return static_cast<int16_t>(result);
}

// Both returns give 0, so the result does not tell how many values were stored. Records are
// skipped when no field has their name, when the field is a system field, or when the value does
// not suit it. VDBCheckRecordStream is the call that reports bad framing.
int16_t VDBReadRecordFromStream(fbl::I_Table* table, const unsigned char* buffer, int32_t size, int32_t mode,
                                const VDBFieldList* fields)
{
    if (table == nullptr || buffer == nullptr || size < 4)
        return 0;
    const VDBTableRef ref(table);
    char destination[kNameBlock + 1] = {};
    VDBGetLibraryProfileName(ref, destination, sizeof destination);
    char ripName[65] = {};
    // Only a name that is present and not empty is looked up. With neither these settings nor an
    // ink scheme, ink levels are stored but no preview colour is mixed.
    CRipSettings* rip = VDBGetLibraryRipSettingsName(ref, ripName, sizeof ripName) && ripName[0] != 0
                            ? FindRipSettings(ripName)
                            : nullptr;
    bool mixed = false;
    uint8_t preview[4] = {};
    // A print scheme of the ink-scheme folder mixes its preview colour in its own output
    // profile; the RIP settings list's RGB inks are mixed here otherwise.
    NInkScheme* scheme = LibraryInkScheme(ref, nullptr);
    MixedInkColor schemeColour;
    // The stream's own length bounds every read, never more than the buffer holds.
    const uint32_t declared = (uint32_t(buffer[0]) << 24) | (uint32_t(buffer[1]) << 16) |
                              (uint32_t(buffer[2]) << 8) | uint32_t(buffer[3]);
    // Compared as unsigned numbers, because a declared length of 2^31 or more would turn negative
    // and win as the smaller one. A declared 5000 in a buffer of 1000 gives 1000.
    const int32_t bounded = static_cast<int32_t>(std::min<uint32_t>(declared, static_cast<uint32_t>(size)));
    auto* bytes = const_cast<unsigned char*>(buffer); // the reader only reads
    CStreamData stream(bounded);

    std::string source;
    char type = 0;
    unsigned char name[256];
    int length = 0;
    stream.Rewind();
    // The source profile is needed before the first colour is converted, wherever its record
    // stands, so it gets a pass of its own. The first profile record wins; without one the source
    // name stays empty.
    while (unsigned char* data = stream.ReadRecord(type, name, length, bytes))
        if (static_cast<uint8_t>(type) == kTypeProfile) {
            source = TextOf(data, length);
            break;
        }

    // The search above left the position somewhere in the stream, so reading starts again from the
    // first record.
    stream.Rewind();
    while (unsigned char* data = stream.ReadRecord(type, name, length, bytes)) {
        // The try covers one record at a time, so a kit error costs that value and the rest are
        // still read.
        try {
            // Matching goes by name alone. A companion record can therefore fill a "Gradient"
            // field from a library that kept only "Color", and the leading name blocks drop out
            // here unless the table has fields so named.
            const uint16_t index = VDBFindFieldByName(ref, name, false);
            if (index == 0)
                continue;
            const FieldInfo info = InfoOf(ref, fields, index);
            if (info.isSystem || info.valueSize <= 0)
                continue;
            const auto code = static_cast<uint8_t>(type);
            if (IsColorCode(info.type)) {
                // A 16-bit Lab field is not converted to directly: the converter produces a 32-bit
                // Lab colour, which is then brought to the host's scale.
                const bool labTarget = info.type == kLab16Color;
                const int32_t target = labTarget ? kLab32Color : info.type;
                const Converter convert = ConverterOf(target);
                if (convert == nullptr)
                    continue;
                // The converter works on a copy, which can be replaced by the float form below
                // without touching the caller's buffer.
                std::vector<unsigned char> from(data, data + length);
                uint8_t fromCode = code;
                if (code == kLab16Color) {
                    // Lab16HostToFloats reads a full colour, so a shorter record is skipped.
                    if (length < 8)
                        continue;
                    from.assign(16, 0);
                    Lab16HostToFloats(data, from.data());
                    fromCode = kLab32Color;
                }
                std::vector<unsigned char> value(static_cast<size_t>(labTarget ? 16 : info.valueSize));
                FieldConversionLimits limits;
                // The sizes are those of the buffers really passed, so for Lab they describe the
                // 16-byte float form and not the record in the stream.
                limits.sourceSize = from.size();
                limits.outputSize = value.size();
                if (!convert(value.data(), from.data(), fromCode, static_cast<uint8_t>(target),
                             source.c_str(), destination, limits))
                    continue;
                if (labTarget) {
                    // At least 8 bytes, because Lab16FloatsToHost writes that many even for a
                    // field that reports less.
                    std::vector<unsigned char> host(static_cast<size_t>(std::max(info.valueSize, 8)), 0);
                    Lab16FloatsToHost(value.data(), host.data());
                    value.swap(host);
                }
                VDBWriteFieldValue(ref, index, mode, info.type, value.data(),
                                   static_cast<uint32_t>(value.size()));
            } else if (code == info.type && length == info.valueSize) {
                if (info.type == kFieldTypeInkLevels && (scheme != nullptr || rip != nullptr)) {
                    // A length-prefixed text, never longer than the record.
                    const size_t bytes = std::min<size_t>(data[0], static_cast<size_t>(length - 1));
                    const std::string levels(reinterpret_cast<const char*>(data) + 1, bytes);
                    if (scheme != nullptr) {
                        InkSchemeTable inks{};
                        scheme->GetInkTable(inks);
                        TInkLevelBlock block{};
                        ReadInkLevelText(block, inks, levels.c_str(), '|');
                        MixSchemeInkLevels(*scheme, block, schemeColour);
                    } else if (rip->GetInkSetPtr() != nullptr) {
                        // The mixing stands before the "or", so it runs for each ink-level field.
                        // One that cannot be mixed does not undo an earlier success, and the
                        // preview holds the last successful mix.
                        mixed = MixInkPreview(*rip->GetInkSetPtr(), levels, preview) || mixed;
                    }
                }
                // Reached only when type code and length both equal the field's, so the bytes are
                // stored without conversion. A text of another length, for example, is not stored.
                VDBWriteFieldValue(ref, index, mode, info.type, data, static_cast<uint32_t>(length));
            }
        } catch (const fbl::xException&) {
        }
    }
    // Only a colour mixed from the ink levels reaches "Color" and "Gradient".
    if (schemeColour.mixed) {
        // Stored after the loop, so the mixed colour replaces whatever the stream's own colour
        // records put into those fields.
        try {
            StoreMixedInkColor(ref, mode, schemeColour);
        } catch (const fbl::xException&) {
        }
    } else if (mixed && rip != nullptr) {
        // The preview is in the RGB of the RIP settings' inks, so it is handed over with the
        // profile of those settings, not with the stream's or the library's.
        NString profile;
        rip->GetProfileDescription(profile);
        try {
            VDBStoreColorAndGradient(ref, mode, preview, 0, profile.GetUtf8().c_str());
        } catch (const fbl::xException&) {
        }
    }
    return 0;
}

// Tests the framing only: the length field and the chain of records, not names, types or values.
// The answer is 0 or -36.
int16_t VDBCheckRecordStream(const unsigned char* buffer, int32_t size)
{
    if (buffer == nullptr || size < 4)
        return -36;
    const uint32_t declared = (uint32_t(buffer[0]) << 24) | (uint32_t(buffer[1]) << 16) |
                              (uint32_t(buffer[2]) << 8) | uint32_t(buffer[3]);
    // The length counts its own four bytes, so less than 4 is impossible. A buffer longer than the
    // stream is accepted, and the bytes behind the stream are not looked at.
    if (declared < 4 || declared > static_cast<uint32_t>(size))
        return -36;
    CStreamData stream(static_cast<int>(declared));
    auto* bytes = const_cast<unsigned char*>(buffer); // the reader only reads
    char type = 0;
    unsigned char name[256];
    int length = 0;
    stream.Rewind();
    // Nothing is done with the records; the loop only moves the position forward.
    while (stream.ReadRecord(type, name, length, bytes) != nullptr) {
    }
    // The loop ends on a null answer, which does not tell the end from a record that cannot be
    // read. A position exactly at the declared length shows that the records fill the stream.
    return stream.GetPosition() == static_cast<int>(declared) ? 0 : -36;
}
