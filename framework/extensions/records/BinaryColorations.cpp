/*
 * Decodes the binary coloration records into NColorations, NColoration and NColorationItem
 * objects. Each public reader wraps an internal one in Guarded, which puts a Cursor over the
 * caller's bytes, turns exceptions into a status and reports how far the cursor got. The internal
 * readers take fields strictly in stored order and throw ReadFailure to stop, so a skipped or
 * reordered read shifts every later field. ReadColorationsFile loads a file and passes it to
 * ReadColorationsChunks, which sends each chunk body to the matching reader. Colorations must be
 * read before their extensions, because an extension fills in channels and settings of a
 * coloration that already exists.
 */
#include "framework/extensions/records/BinaryColorations.h"

#include "framework/extensions/records/NSerializer.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/InfoValueTypes.h"
#include "libs/color/NColor.h"
#include "libs/color/NColorLibData.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"
#include "libs/color/NIData.h"
#include "libs/color/NInkHead.h"
#include "libs/color/NInkLevels.h"
#include "libs/color/NProfile.h"
#include "libs/color/NProofing.h"
#include "libs/color/NTexture.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NString.h"
#include "platform/base/WholeFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kVersion1 = 0x00010000;
constexpr uint32_t kVersion2 = 0x00020000;
constexpr size_t kHeaderSize = 1028;
constexpr size_t kProfileSettingsSize = 1072;
constexpr size_t kProofingSettingsSize = 1080;
// Sum of the fields ReadChannelExtensionRecord reads after the version, from the channel number
// (2) and name (33) to the final 1439 skipped bytes. It has to change together with that function,
// or records of an unknown version would be stepped over by the wrong amount.
constexpr size_t kChannelExtensionBody = 2157; // after the version
constexpr size_t kMaxFileSize = size_t{256} << 20;

// Ends the record being read with its status.
struct ReadFailure
{
    int32_t code;
};

// Packs the first character into the highest byte, which is the order Cursor::U32 yields, so
// "Colo" becomes 0x436F6C6F and compares directly with a chunk type. The uint8_t casts keep a
// character above 127 from spreading its sign bit over the others.
constexpr uint32_t FourCC(const char (&t)[5])
{
    return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) |
           (uint32_t(uint8_t(t[2])) << 8) | uint32_t(uint8_t(t[3]));
}

// Big-endian fields through the bounded serializer; passing the end is malformed.
class Cursor
{
public:
    // The serializer works through a plain unsigned char pointer, hence the const_cast; the cursor
    // itself only reads and skips.
    Cursor(const uint8_t* data, size_t available)
        : m_begin(data), m_position(const_cast<unsigned char*>(data)),
          m_serializer(&m_position, data + available), m_end(data + available)
    {
    }

    uint8_t U8()
    {
        unsigned char v = 0;
        Read([&] { m_serializer.ReadUInt8(v); });
        return v;
    }
    int16_t I16()
    {
        short v = 0;
        Read([&] { m_serializer.ReadInt16(v); });
        return v;
    }
    int32_t I32()
    {
        int v = 0;
        Read([&] { m_serializer.ReadInt32(v); });
        return v;
    }
    uint32_t U32()
    {
        unsigned int v = 0;
        Read([&] { m_serializer.ReadUInt32(v); });
        return v;
    }
    double F64()
    {
        double v = 0;
        Read([&] { m_serializer.ReadDouble(v); });
        return v;
    }
    // Returns a pointer into the caller's buffer, not a copy, so it is valid only as long as that
    // buffer. Testing against Left() first means that a stored length of 0xFFFFFFFF in a smaller
    // buffer ends the record with -1 before n is narrowed to int.
    const uint8_t* Take(size_t n)
    {
        if (n > Left())
            throw ReadFailure{-1};
        const uint8_t* at = m_position;
        Read([&] { m_serializer.Skip(static_cast<int>(n)); });
        return at;
    }
    void Skip(size_t n) { Take(n); }
    // A length-prefixed text in a field of n bytes (at most n - 1 characters); a NUL ends
    // it, as it ends every text the records hold.
    std::string Pascal(size_t n)
    {
        const uint8_t* field = Take(n);
        // The length byte is capped at n - 1 so that a wrong one cannot reach past the field: in a
        // 33-byte field a length of 200 gives at most 32 characters. The whole field is consumed
        // either way.
        std::string text(reinterpret_cast<const char*>(field) + 1, std::min<size_t>(field[0], n - 1));
        return text.substr(0, text.find('\0'));
    }
    // A zero-ended text in a field of n bytes, cut at the field when unterminated.
    std::string Zero(size_t n)
    {
        const auto* field = reinterpret_cast<const char*>(Take(n));
        return std::string(field, std::find(field, field + n, '\0'));
    }
    size_t Used() const { return static_cast<size_t>(m_position - m_begin); }
    size_t Left() const { return static_cast<size_t>(m_end - m_position); }
    const uint8_t* Here() const { return m_position; }

private:
    // Turns the serializer's NException into ReadFailure, so that running out of data gives -1
    // through the same path as the readers' own checks.
    template <typename F> void Read(F read)
    {
        try {
            read();
        } catch (const NException&) {
            throw ReadFailure{-1};
        }
    }

    const uint8_t* m_begin;
    // The serializer is given the address of this member and advances it, which is how Used() and
    // Left() stay current. A copied Cursor would therefore have a serializer that moves the
    // original's position; pass cursors by reference.
    unsigned char* m_position;
    NSerializer m_serializer;
    const uint8_t* m_end;
};

NString Text(const std::string& bytes)
{
    return NString(bytes, NString::kEncodingSystem);
}

void SetText(NColorBaseXML& record, const char* key, const std::string& value)
{
    record.SetString(key, Text(value));
}

const char* YesNo(bool yes)
{
    return yes ? "Y" : "N";
}

// Assembles the value from single bytes, so data needs no alignment. The caller must have checked
// that sizeof(T) bytes are there. The bytes 34 12 (hex) read as uint16_t give 0x1234 on either
// kind of host.
template <typename T> T LittleEndian(const uint8_t* data)
{
    std::array<uint8_t, sizeof(T)> bytes{};
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = data[i];
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes.begin(), bytes.end());
    T value;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

std::string TwoDecimals(double value)
{
    char text[64];
    // Very large doubles need more than 63 characters in this format; snprintf then cuts the text
    // instead of running past the buffer.
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The value text of a colour-library entry; -3 for a type without one.
std::string LibraryValue(uint8_t type, const uint8_t* data, uint32_t length)
{
    // Each case calls this before touching data, because the length comes from the entry itself
    // and may be shorter than its type requires. A longer value is accepted and its extra bytes
    // are ignored.
    auto need = [&](uint32_t n) {
        if (length < n)
            throw ReadFailure{-1};
    };
    switch (type) {
    case 2:
        need(1);
        return YesNo(data[0] != 0);
    case 3:
        need(1);
        return std::to_string(static_cast<int8_t>(data[0]));
    case 4:
        need(2);
        return std::to_string(LittleEndian<int16_t>(data));
    case 5:
        need(2);
        return std::to_string(LittleEndian<uint16_t>(data));
    case 8:
    case 9:
        need(4);
        return std::to_string(LittleEndian<uint32_t>(data));
    case 12:
        need(4);
        return TwoDecimals(LittleEndian<float>(data));
    case 13:
        need(8);
        return TwoDecimals(LittleEndian<double>(data));
    case 19:
    case 130:
        need(1);
        // The first byte is the text length, capped by what the entry holds. need(1) comes first
        // because length - 1 would wrap around for an empty value.
        return std::string(reinterpret_cast<const char*>(data) + 1, std::min<uint32_t>(data[0], length - 1));
    default:
        // Unlike -1, this code also makes ReadColorationsChunks give up on the remaining chunks.
        throw ReadFailure{-3};
    }
}

// Reads entries of a type byte, a name length byte, the name, a four-byte value length and the
// value, until the block's total is used up. The lengths are big-endian, while the numeric values
// inside are little-endian. The channel gets the data only after the last entry, so a failing
// block leaves its library data as it was.
void ReadLibraryBlock(Cursor& in, NColorationItem& channel)
{
    // Taken before the total is read, since the total counts its own four bytes. A total of 4 is
    // thus an empty block, and a smaller one is malformed.
    const size_t start = in.Used();
    const uint32_t total = in.U32();
    if (total < 4 || total - 4 > in.Left())
        throw ReadFailure{-1};
    NColorLibData data;
    while (in.Used() - start < total) {
        const uint8_t stored = in.U8();
        const uint8_t nameLength = in.U8();
        const std::string name(reinterpret_cast<const char*>(in.Take(nameLength)), nameLength);
        const uint32_t length = in.U32();
        const uint8_t* value = in.Take(length);
        // Take only guards the end of the buffer; this catches an entry that stays inside the
        // buffer but runs past the block's own total.
        if (in.Used() - start > total)
            throw ReadFailure{-1};
        // Entries with these names are dropped. Their bytes have already been taken, so the loop
        // continues at the next entry, and their types are never looked at, which keeps an
        // unlisted type here from ending the read with -3.
        if (name == "Color" || name == "Gradient" || name == "Channel" || name == "Profile" ||
            name == "InkLevels")
            continue;
        const uint8_t type = RenumberOldValueType(length, stored);
        data.SetInfo(Text(name), Text(LibraryValue(type, value, length)), type);
    }
    channel.SetColorLibData(data);
}

// Reads named texts from a block of the given length, which the callers take from the big-endian
// field in front of it. An empty block still replaces the coloration's information with an empty
// set.
void ReadIDataBlock(Cursor& in, NColoration& coloration, uint32_t length)
{
    if (length > in.Left())
        throw ReadFailure{-1};
    // A second cursor confines the entries to the block, while the outer one moves past it at
    // once. If an entry is malformed, the reported byte count therefore already includes the whole
    // block.
    Cursor block(in.Here(), length);
    in.Skip(length);
    NIData data;
    while (block.Left() > 0) {
        block.Skip(6); // signature and id
        const uint8_t nameLength = block.U8();
        std::string name(reinterpret_cast<const char*>(block.Take(nameLength)), nameLength);
        // Length byte and name together fill an even number of bytes: a 3-character name takes 4
        // and needs no padding, a 4-character name takes 5 and is followed by one pad byte.
        if ((nameLength + 1) % 2 != 0)
            block.Skip(1);
        const uint8_t* size = block.Take(4);
        // This length is little-endian, unlike the block length in front of the entries.
        const uint32_t dataLength = LittleEndian<uint32_t>(size);
        const uint8_t* value = block.Take(dataLength);
        // Odd-sized data is padded as well, but the last entry may end the block without its pad
        // byte.
        if (dataLength % 2 != 0 && block.Left() > 0)
            block.Skip(1);
        const std::string text = dataLength > 0 ? std::string(reinterpret_cast<const char*>(value) + 1,
                                                              std::min<uint32_t>(value[0], dataLength - 1))
                                                : std::string();
        data.SetInfo(Text(name), Text(text), 19);
    }
    coloration.SetIData(data);
}

// The table starts with 256 colours of four bytes each, followed at offset 1024 by one marker byte
// per level. Only levels marked 255 become colour points of the gradient; the others are passed
// over. The caller must supply at least 1280 bytes.
NGradient GradientFromTable(const uint8_t* table, int16_t kind, NColorBaseXML* owner)
{
    const int32_t space = ColorModeToSpace(kind);
    const uint32_t components = kind == 2 ? 4 : 3;
    NGradient gradient(256, space, false, owner);
    for (uint32_t level = 0; level < 256; ++level) {
        if (table[1024 + level] != 255)
            continue;
        uint8_t bytes[4];
        // Kind 2 has four components stored inverted, so a stored 255 becomes 0 and a stored 0
        // becomes 255. The other kinds use the first three bytes unchanged, and the fourth is
        // copied but not counted in components.
        for (uint32_t c = 0; c < 4; ++c)
            bytes[c] = kind == 2 ? uint8_t(255 - table[level * 4 + c]) : table[level * 4 + c];
        gradient.SetColorAt(level, NColor(space, components, bytes), 0);
    }
    return gradient;
}

const char* MethodName(int16_t code)
{
    static constexpr const char* kNames[] = {"Disable",   "Add",     "Multiply", "Pigment",
                                             "Corrosion", "Texture", "Normal"};
    // Codes start at 1, so 1 gives "Disable" and 7 gives "Normal". For other codes the null result
    // makes ReadChannel leave the method as it was.
    return code >= 1 && code <= 7 ? kNames[code - 1] : nullptr;
}

// Reads one channel up to and including its optional library block, then a tail that depends on
// the version. Since fields are set as they are read, a failure midway leaves the earlier ones in
// the channel.
void ReadChannel(Cursor& in, NColorationItem& channel, const BinaryReadOptions& options)
{
    const uint32_t version = in.U32();
    // Set before the version test, so a channel of an unknown version gets it too.
    channel.SetCString("HSB2LCH", "N");
    if (version != kVersion1 && version != kVersion2)
        return;
    channel.SetInt("ChannelNo", in.I16());
    SetText(channel, "ChannelName", in.Pascal(33));
    // GradientFromTable uses the first 1280 of these bytes. The colour kind needed to interpret
    // them comes after the table, so the pointer is kept until it has been read.
    const uint8_t* table = in.Take(1504);
    const int16_t kind = in.I16();
    if (kind != 0 && kind != 2 && kind != 3)
        throw ReadFailure{-1};
    channel.SetGradient(GradientFromTable(table, kind, &channel));
    channel.SetInt("Opacity", in.I16());
    if (const char* method = MethodName(in.I16()))
        channel.SetCString("Method", method);
    channel.SetCString("Visible", YesNo(in.U8() != 0));
    // A length-prefixed block that is not used; the inner call reads the length and the outer one
    // steps over that many bytes.
    in.Skip(in.U32());
    // This word is only a flag. The library block that follows a non-zero value has its own length
    // in front.
    if (in.U32() != 0)
        ReadLibraryBlock(in, channel);
    if (version == kVersion2) {
        channel.SetCString("LockEdit", YesNo(in.U8() != 0));
        in.Skip(1024);
    } else {
        channel.SetSpace(options.modeFlag);
    }
}

void ReadColoration(Cursor& in, NColoration& coloration, const BinaryReadOptions& options)
{
    const uint32_t version = in.U32();
    if (version != kVersion1 && version != kVersion2)
        return;
    SetText(coloration, "Name", in.Pascal(33));
    in.Skip(in.U32());
    const int16_t count = in.I16();
    if (count < 0)
        throw ReadFailure{-1};
    // Clears only after the count has been accepted, so a negative count leaves the existing
    // channels alone.
    coloration.ClearItems();
    for (int16_t i = 0; i < count; ++i) {
        // The unique_ptr owns the channel until it has been read completely. If ReadChannel
        // throws, the unfinished channel is freed and the coloration keeps just the ones before
        // it.
        auto channel = std::make_unique<NColorationItem>(options.modeFlag, nullptr);
        ReadChannel(in, *channel, options);
        coloration.AddItem(channel.release(), false);
    }
    SetText(coloration, "Comments", in.Pascal(256));
    ReadIDataBlock(in, coloration, in.U32());
    // Version 1 ends with the information block; the fields below exist only in version 2.
    if (version != kVersion2)
        return;
    // The order of the keys is the order of the five stored integers.
    for (const char* key :
         {"BackPredominance", "ForePredominance", "DarkPredominance", "SupportDensity", "MaxInk"})
        coloration.SetInt(key, in.I32());
    coloration.SetCString("SimulationType", in.I32() == 1 ? "Production" : "Methods");
    coloration.SetInt("DarkMode", in.I32());
    coloration.SetCString("LockEdit", YesNo(in.U8() != 0));
    const uint8_t* locks = in.Take(512);
    size_t position = 0;
    // One bit per channel, highest bit first: channel 10 is in byte 1 under mask 0x20. 512 bytes
    // cover 4096 channels, hence the bound; later channels keep their value. These bits overwrite
    // the LockEdit that ReadChannel may have set.
    for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd() && position < 4096; ++it, ++position)
        (*it)->SetCString("LockEdit", YesNo((locks[position / 8] & (0x80 >> (position % 8))) != 0));
    static constexpr const char* kLocations[] = {"Embeded", "Local", "Remote"};
    // A location outside 0 to 2 is consumed but leaves the property untouched.
    if (const int32_t location = in.I32(); location >= 0 && location <= 2)
        coloration.SetCString("Location", kLocations[location]);
}

const char* IntentName(int32_t code)
{
    switch (code) {
    case 0:
        return "Perceptual";
    case 1:
        return "Saturation";
    case 2:
        return "Relative";
    case 3:
        return "Absolute";
    case 4:
        return "Matching";
    case -2:
        return "NoConversion";
    case -1:
        return "Default";
    default:
        return nullptr;
    }
}

// Uses the same three codes that ReadChannel accepts as colour kinds. An unknown code gives null,
// and the callers then leave their space property unset instead of failing.
const char* SpaceName(int16_t code)
{
    switch (code) {
    case 0:
        return "RGB";
    case 2:
        return "CMYK";
    case 3:
        return "LAB";
    default:
        return nullptr;
    }
}

// 255 or 1 "Y", 0 "N", other values nothing.
void SetFlagByte(NColorBaseXML& record, const char* key, uint8_t value)
{
    if (value == 255 || value == 1)
        record.SetCString(key, "Y");
    else if (value == 0)
        record.SetCString(key, "N");
}

// Fixed layout of 1072 bytes: version, name, intent, space, two flags and 996 skipped bytes. The
// version is stepped over without a check, so unlike in the other records it never shortens the
// read.
void ReadProfile(Cursor& in, NProfile& profile)
{
    in.Skip(4);
    const std::string name = in.Zero(64);
    if (const char* intent = IntentName(in.I32()))
        profile.SetCString("Intent", intent);
    const int16_t space = in.I16();
    // Without a name there is nothing to load: the handle is reset and the space comes from the
    // record alone. With a name, the space is set first and the profile is then loaded by that
    // name.
    if (name.empty()) {
        profile.ResetHandle();
        if (const char* word = SpaceName(space))
            profile.SetCString("Space", word);
    } else {
        if (const char* word = SpaceName(space))
            profile.SetCString("Space", word);
        profile.Load(Text(name), NPath());
    }
    SetFlagByte(profile, "BlackPoint", in.U8());
    profile.SetCString("PreserveColors", YesNo(in.U8() != 0));
    in.Skip(996);
}

void ReadProofing(Cursor& in, NProofing& proofing)
{
    in.Skip(4);
    const std::string name = in.Zero(64);
    // Loading comes before the remaining fields, so the intent and flags stored in the record are
    // applied on top of the loaded profile.
    if (!name.empty())
        proofing.Load(Text(name), NPath());
    if (const char* intent = IntentName(in.I32()))
        proofing.SetCString("Intent", intent);
    for (const char* key : {"BlackPoint", "WhitePaper", "BlackInk"})
        SetFlagByte(proofing, key, in.U8());
    SetFlagByte(proofing, "ShowGammut", in.U8());
    const int16_t space = in.I16();
    if (const char* word = SpaceName(space))
        proofing.SetCString("GammutSpace", word);
    // The colour field has four bytes in every case, though only CMYK uses the fourth; RGB and LAB
    // list three. For an unknown space the bytes are still consumed, but no colour is set.
    const uint8_t* color = in.Take(4);
    if (space == 0 || space == 2 || space == 3) {
        NString list;
        list.SetByteList(color, space == 2 ? 4 : 3);
        proofing.SetString("GammutColor", list);
    }
    SetFlagByte(proofing, "Active", in.U8());
    proofing.SetCString("PreserveColors", YesNo(in.U8() != 0));
    in.Skip(996);
}

std::string UnitWord(int16_t code)
{
    static constexpr const char* kWords[] = {"pixels",     "point", "inch",   "millimeter",
                                             "centimeter", "pica",  "repeat", "meter"};
    return code >= 0 && code <= 7 ? kWords[code] : "";
}

// Joins number and unit with a space, so unit 2 appends " inch". A unit code outside 0 to 7 gives
// the number alone.
std::string OriginText(double value, int16_t unit)
{
    NString number;
    number.SetDouble(value);
    const std::string word = UnitWord(unit);
    return word.empty() ? number.GetStdString() : number.GetStdString() + " " + word;
}

// Gives the channel's gradient its profile. Kind 1 names a profile for the gradient itself.
// Otherwise the coloration's own profile is tried first, and then the caller's finder with the
// stored name; if neither yields a handle, the gradient's profile is not changed.
void ApplyChannelProfile(NColoration& coloration, NColorationItem& channel, const std::string& name,
                         int32_t kind, const BinaryReadOptions& options)
{
    NGradient& gradient = channel.GetGradient();
    gradient.SetUseProfile(kind == 1);
    if (kind == 1) {
        if (!name.empty())
            gradient.SetProfileFromName(Text(name));
        return;
    }
    NProfile& own = coloration.GetProfile();
    // The coloration's profile is used only when it describes the same colour space as the
    // gradient. ReadExtension reads that profile before the channel records, so it is already in
    // place here.
    if (own.GetSpace() == gradient.GetSpace()) {
        if (ProfileHandle handle = own.GetHandle(true)) {
            gradient.SetProfile(handle);
            // The handle obtained above is released at the end of this scope, and so only after
            // the gradient has been given it. The finder branch below follows the same order.
            colorcmm::OwnedProfile release(handle);
            return;
        }
    }
    if (options.finder != nullptr && !name.empty()) {
        NProfile found(0, nullptr);
        if (found.Load(Text(name), NPath(), options.finder, options.userData) == 0)
            if (ProfileHandle handle = found.GetHandle(true)) {
                gradient.SetProfile(handle);
                colorcmm::OwnedProfile release(handle);
            }
    }
}

void ReadChannelExtensionRecord(Cursor& in, NColoration& coloration, NColorationItem& channel,
                                const BinaryReadOptions& options)
{
    const uint32_t version = in.U32();
    if (version != kVersion1) {
        // The records of a coloration's channels follow each other without lengths, so an unknown
        // version must still be stepped over in full, 2161 bytes with the version, for the next
        // channel to start at the right place.
        in.Skip(kChannelExtensionBody);
        return;
    }
    channel.SetInt("ChannelNo", in.I16());
    SetText(channel, "ChannelName", in.Pascal(33));
    channel.SetSpace(options.modeFlag);
    const std::string profileName = in.Zero(64);
    const int32_t profileKind = in.I32();
    ApplyChannelProfile(coloration, channel, profileName, profileKind, options);
    // Works on a copy of the texture. The fields up to the transparency are always read to keep
    // the cursor in step, but the copy is put back only when the record names a path.
    NTexture texture = channel.CopyTexture();
    const std::string path = in.Pascal(256);
    if (!path.empty())
        SetText(texture, "Path", path);
    static constexpr const char* kModes[] = {"Infinite", "Repeatsize", "Fullrapport"};
    if (const int32_t mode = in.I32(); mode >= 0 && mode <= 2)
        texture.SetCString("RepeatMode", kModes[mode]);
    const double originH = in.F64();
    const double originV = in.F64();
    const int16_t unitH = in.I16();
    const int16_t unitV = in.I16();
    texture.SetString("OriginH", NString(OriginText(originH, unitH)));
    texture.SetString("OriginV", NString(OriginText(originV, unitV)));
    const double scale = in.F64();
    // Stored as a factor and kept as a percentage: 0.5 becomes 50, and 0 counts as 1.0 and becomes
    // 100.
    texture.SetDouble("Scale", (scale == 0 ? 1.0 : scale) * 100.0);
    // The stored value is inverted, so 255 gives 0 and 0 gives 255. The subtraction is done in 64
    // bits because 255 minus a large negative number does not fit an int; such results are
    // clamped.
    texture.SetInt("Transparency",
                   static_cast<int>(std::clamp<int64_t>(255 - int64_t(in.I32()), INT_MIN, INT_MAX)));
    if (!path.empty())
        channel.SetTexture(texture);
    const bool hasInks = in.U8() != 0;
    // Taken even when the flag is off, since the field is always present.
    const uint8_t* inks = in.Take(66);
    if (hasInks) {
        // The field is the ink table the framework's item extensions write.
        InkLevelTable table{};
        table.count = LittleEndian<uint16_t>(inks);
        // Uses the in-memory offsets of InkLevelTable as offsets in the record, so changing that
        // struct changes what is read here; both arrays must lie within the 66 bytes.
        std::memcpy(table.ids, inks + offsetof(InkLevelTable, ids), sizeof table.ids);
        std::memcpy(table.levels, inks + offsetof(InkLevelTable, levels), sizeof table.levels);
        channel.SetInkLevels(NInkLevels(table));
    }
    if (const std::string comments = in.Zero(256); !comments.empty())
        SetText(channel, "Comments", comments);
    in.Skip(1439);
}

// Reads the extension of a coloration: name, profile, proofing, one record per channel, then
// password and ink setting. An unknown version leaves the coloration unchanged.
void ReadExtension(Cursor& in, NColoration& coloration, const BinaryReadOptions& options)
{
    if (in.U32() != kVersion1)
        return;
    SetText(coloration, "Name", in.Pascal(33));
    ReadProfile(in, coloration.GetProfile());
    ReadProofing(in, coloration.GetProofing());
    in.Skip(1);
    const int16_t count = in.I16();
    // When the coloration already has channels, they decide how many records are read and the
    // stored count is not consulted. The count is used, and must not be negative, only when
    // channels have to be created here.
    if (coloration.GetItemCount() > 0) {
        for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it)
            ReadChannelExtensionRecord(in, coloration, **it, options);
    } else {
        if (count < 0)
            throw ReadFailure{-1};
        for (int16_t i = 0; i < count; ++i) {
            auto channel = std::make_unique<NColorationItem>(options.modeFlag, nullptr);
            NColorationItem* raw = channel.get();
            // The coloration takes the channel before its record is read, so a record that fails
            // leaves a partly filled channel behind. The raw pointer stays usable after release().
            coloration.AddItem(channel.release(), false);
            ReadChannelExtensionRecord(in, coloration, *raw, options);
        }
    }
    SetText(coloration, "Password", in.Zero(32));
    const bool hasInkSetting = in.U8() != 0;
    const std::string inkSetting = in.Zero(64);
    if (hasInkSetting)
        SetText(coloration.GetInkSetting(), "Name", inkSetting);
    in.Skip(927);
}

// Common frame of the public readers. consumed is set on every path and after a failure shows
// where the cursor stopped; fields stored before that point stay in the target. No exception
// leaves this function.
template <typename F> int32_t Guarded(const uint8_t* data, size_t available, size_t& consumed, F read)
{
    consumed = 0;
    if (data == nullptr)
        return -1;
    Cursor in(data, available);
    try {
        // A ReadFailure carries its own status, while other exceptions are reported and become -1,
        // so the specific handler has to come first.
        read(in);
    } catch (const ReadFailure& failure) {
        consumed = in.Used();
        return failure.code;
    } catch (...) {
        tvrk::TellCurrentFailure("binary colorations");
        consumed = in.Used();
        return -1;
    }
    consumed = in.Used();
    return 0;
}

} // namespace

uint8_t RenumberOldValueType(uint32_t length, uint8_t type)
{
    // Here an old 10 is always text, whatever its length.
    return type == 10 ? 19 : RenumberInfoValueType(type, length);
}

int32_t ReadColorationsHeader(const uint8_t* data, size_t available, NColorations& set, size_t& consumed)
{
    return Guarded(data, available, consumed, [&](Cursor& in) {
        const uint32_t version = in.U32();
        // A set header may also have version 0, which the other records do not accept.
        if (version != 0 && version != kVersion1)
            return;
        SetText(set, "Name", in.Pascal(33));
        set.SetCString("UseCompositeChannels", YesNo(in.U8() != 0));
        // 38 bytes have been read so far: version 4, name 33 and flag 1. The remaining 990
        // complete the 1028-byte header.
        in.Skip(kHeaderSize - 38);
    });
}

int32_t ReadColorationRecord(const uint8_t* data, size_t available, NColoration& coloration, size_t& consumed,
                             const BinaryReadOptions& options)
{
    return Guarded(data, available, consumed, [&](Cursor& in) { ReadColoration(in, coloration, options); });
}

int32_t ReadColorationChannel(const uint8_t* data, size_t available, NColorationItem& channel,
                              size_t& consumed, const BinaryReadOptions& options)
{
    return Guarded(data, available, consumed, [&](Cursor& in) { ReadChannel(in, channel, options); });
}

int32_t ReadColorLibData(const uint8_t* data, size_t available, NColorationItem& channel, size_t& consumed)
{
    return Guarded(data, available, consumed, [&](Cursor& in) { ReadLibraryBlock(in, channel); });
}

int32_t ReadIData(const uint8_t* data, size_t available, NColoration& coloration, size_t& consumed)
{
    return Guarded(data, available, consumed, [&](Cursor& in) { ReadIDataBlock(in, coloration, in.U32()); });
}

int32_t ReadColorationExtension(const uint8_t* data, size_t available, NColoration& coloration,
                                size_t& consumed, const BinaryReadOptions& options)
{
    return Guarded(data, available, consumed, [&](Cursor& in) { ReadExtension(in, coloration, options); });
}

int32_t ReadProfileSettings(const uint8_t* data, size_t available, NProfile& profile, size_t& consumed)
{
    return Guarded(data, available, consumed, [&](Cursor& in) { ReadProfile(in, profile); });
}

int32_t ReadProofingSettings(const uint8_t* data, size_t available, NProofing& proofing, size_t& consumed)
{
    return Guarded(data, available, consumed, [&](Cursor& in) { ReadProofing(in, proofing); });
}

int32_t ReadChannelExtension(const uint8_t* data, size_t available, NColoration& coloration,
                             NColorationItem& channel, size_t& consumed, const BinaryReadOptions& options)
{
    return Guarded(data, available, consumed,
                   [&](Cursor& in) { ReadChannelExtensionRecord(in, coloration, channel, options); });
}

int32_t ReadExtensionHeader(const uint8_t* data, size_t available, size_t& consumed)
{
    // Stores nothing; it only steps over 289 bytes after a known version, so that consumed tells
    // the caller the header's size.
    return Guarded(data, available, consumed, [&](Cursor& in) {
        if (in.U32() == kVersion1)
            in.Skip(33 + 256);
    });
}

// Walks chunks made of a four-character type, a big-endian size and a body. The set should be
// empty on entry, because extensions find their coloration by its position in the set. A return
// from inside the loop leaves consumed at 0.
int32_t ReadColorationsChunks(const uint8_t* data, size_t length, NColorations& set, size_t& consumed,
                              int32_t index, const BinaryReadOptions& options)
{
    consumed = 0;
    if (data == nullptr)
        return -1;
    bool complete = false;
    int32_t colorations = 0;
    int32_t extensions = 0;
    size_t position = 0;
    try {
        // position never exceeds length, because each size was checked against the bytes left, so
        // this subtraction cannot wrap. Fewer than 8 trailing bytes are ignored.
        while (length - position >= 8) {
            Cursor head(data + position, length - position);
            const uint32_t type = head.U32();
            const uint32_t size = head.U32();
            if (size > head.Left())
                return -1;
            const uint8_t* body = data + position + 8;
            size_t used = 0;
            if (type == FourCC("Colo")) {
                ReadColorationsHeader(body, size, set, used);
            } else if (type == FourCC("Clrt")) {
                if (index == -1 || index == colorations) {
                    auto coloration = std::make_unique<NColoration>(options.modeFlag, nullptr);
                    const int32_t status = ReadColorationRecord(body, size, *coloration, used, options);
                    // Only an unknown value type stops the walk. A coloration that ended with -1
                    // is still added with what was read, which also keeps later extensions matched
                    // to the right position.
                    if (status == -3)
                        return -1;
                    set.AddColoration(coloration.release(), false);
                }
                ++colorations;
            } else if (type == FourCC("Xlrt")) {
                if (index == -1 || index == extensions) {
                    // With index -1, extension n belongs to coloration n. With index 2, only the
                    // third coloration was read and it sits at position 0, so the third extension
                    // is applied there. An extension that precedes its coloration finds no target
                    // and is passed over, but is still counted.
                    const int32_t target = index == -1 ? extensions : 0;
                    if (target < int32_t(set.GetColorationCount()))
                        if (NColoration* coloration = set.GetColorationAt(target))
                            if (ReadColorationExtension(body, size, *coloration, used, options) == -3)
                                return -1;
                }
                ++extensions;
            } else if (type == FourCC("Xolo")) {
                ReadExtensionHeader(body, size, used);
            } else if (type == FourCC("XCL ")) {
                // The end chunk is noted, but the walk goes on to the end of the data.
                complete = true;
            }
            // Advances by the chunk's stated size, not by what its reader used, so a short or
            // malformed body does not disturb the next chunk.
            position += 8 + size_t(size);
        }
    } catch (...) {
        tvrk::TellCurrentFailure("ReadColorationsChunks");
        return -1;
    }
    consumed = position;
    return complete ? 0 : -1;
}

int32_t ReadColorationsFile(const std::string& path, NColorations& set, int32_t index,
                            const BinaryReadOptions& options)
{
    try {
        std::vector<uint8_t> bytes;
        switch (tvrk::base::ReadWholeFile(path, kMaxFileSize, bytes)) {
        case tvrk::base::WholeFileStatus::kRead:
            break;
        case tvrk::base::WholeFileStatus::kCannotOpen:
            return -43;
        case tvrk::base::WholeFileStatus::kTooLarge:
            return -36;
        default:
            return -39;
        }
        size_t consumed = 0;
        // An empty file ends here with -1, since it holds no end chunk, whether or not data() is
        // null.
        return ReadColorationsChunks(bytes.data(), bytes.size(), set, consumed, index, options);
    } catch (const NException& e) {
        // A code carried by the exception is passed on; 0 would look like success, so -36 replaces
        // it.
        return e.GetCode() != 0 ? e.GetCode() : -36;
    } catch (...) {
        tvrk::TellCurrentFailure("ReadColorationsFile");
        return -36;
    }
}
