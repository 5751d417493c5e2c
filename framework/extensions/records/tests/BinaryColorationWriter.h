/*
 * Builds byte vectors in the record layouts, each record function turning a plain struct or a few
 * values into one record. Bytes is the shared builder: its calls append in order, so the order of
 * a chain is the order of the fields. Small records are built first and embedded whole, as a
 * LibBlock in a channel, a channel in a coloration, or the profile, proofing and channel extension
 * records in an extension; Chunk then wraps a finished record. Struct defaults give a plain
 * record, so a test sets just what it is about. Counts and lengths can be made to disagree with
 * the data on purpose.
 */
#pragma once
// A writer of the older binary coloration records, for fixtures only: the system
// reads this form and never writes it. Big-endian record fields; the numbers inside
// colour-library and information blocks little-endian, as the readers take them.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace fixture {

// The append methods return the same object so that calls chain. Get lends a reference that ends
// with the object, so the record functions return a copy of the vector instead.
class Bytes
{
public:
    Bytes& U8(uint8_t v)
    {
        m_bytes.push_back(v);
        return *this;
    }
    Bytes& I16(int16_t v) { return Big(uint16_t(v), 2); }
    Bytes& I32(int32_t v) { return Big(uint32_t(v), 4); }
    Bytes& U32(uint32_t v) { return Big(v, 4); }
    // The bit pattern is copied into an integer first, so the byte order comes from the shifts in
    // Big and not from the host's memory.
    Bytes& F64(double v)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        return Big(bits, 8);
    }
    // Writes the n low bytes of v, lowest first: a size of 5 in four bytes becomes 05 00 00 00.
    Bytes& Little(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            m_bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    // A length-prefixed text in a field of n bytes.
    Bytes& Pascal(const std::string& text, size_t n)
    {
        // One byte of the field is the length, so the text is cut at n - 1 bytes. n must be from 1
        // to 256: 0 would wrap the subtraction, and above 256 the length might not fit its byte.
        const size_t length = std::min(text.size(), n - 1);
        m_bytes.push_back(uint8_t(length));
        m_bytes.insert(m_bytes.end(), text.begin(), text.begin() + std::ptrdiff_t(length));
        return Zeros(n - 1 - length);
    }
    // A zero-ended text in a field of n bytes (unterminated when it fills the field).
    Bytes& Zero(const std::string& text, size_t n)
    {
        const size_t length = std::min(text.size(), n);
        m_bytes.insert(m_bytes.end(), text.begin(), text.begin() + std::ptrdiff_t(length));
        return Zeros(n - length);
    }
    Bytes& Raw(const std::vector<uint8_t>& bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Bytes& Zeros(size_t n)
    {
        m_bytes.insert(m_bytes.end(), n, 0);
        return *this;
    }
    const std::vector<uint8_t>& Get() const { return m_bytes; }

private:
    // Writes the n low bytes of v, highest first: 0x10000 in four bytes becomes 00 01 00 00. A
    // negative number keeps its two's complement bytes, so an I16 of -1 is FF FF.
    Bytes& Big(uint64_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            m_bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }

    std::vector<uint8_t> m_bytes;
};

struct LibEntry
{
    uint8_t type;
    std::string name;
    std::vector<uint8_t> data;
};

// Record L: total length (itself included), then the entries.
inline std::vector<uint8_t> LibBlock(const std::vector<LibEntry>& entries)
{
    Bytes body;
    for (const LibEntry& e : entries)
        body.U8(e.type)
            .U8(uint8_t(e.name.size()))
            .Raw({e.name.begin(), e.name.end()})
            .U32(uint32_t(e.data.size()))
            .Raw(e.data);
    Bytes out;
    // The 4 is the length field counting itself. One entry of type 50 named "Weight" with two data
    // bytes has a body of 1 + 1 + 6 + 4 + 2 = 14 bytes, so the field says 18.
    out.U32(uint32_t(body.Get().size() + 4)).Raw(body.Get());
    return out.Get();
}

// The length is a single byte, so the text must not pass 255 bytes.
inline std::vector<uint8_t> PascalData(const std::string& text)
{
    std::vector<uint8_t> data{uint8_t(text.size())};
    data.insert(data.end(), text.begin(), text.end());
    return data;
}

// Record B: length, then resource blocks (signature, id, padded name, size, padded data).
inline std::vector<uint8_t> IDataBlock(const std::vector<std::pair<std::string, std::string>>& entries)
{
    Bytes body;
    for (const auto& [name, value] : entries) {
        body.Raw({'8', 'B', 'I', 'M'}).I16(0);
        body.U8(uint8_t(name.size())).Raw({name.begin(), name.end()});
        // The name and its length byte together take an even number of bytes: "Client" is 7 and
        // gets a pad, and an empty name is 1 and gets one too.
        if ((name.size() + 1) % 2 != 0)
            body.U8(0);
        const std::vector<uint8_t> data = PascalData(value);
        // The size is the unpadded one, little-endian unlike the length in front of the block.
        // "Vero" gives 5 here although 6 bytes follow with the pad.
        body.Little(data.size(), 4).Raw(data);
        if (data.size() % 2 != 0)
            body.U8(0);
    }
    Bytes out;
    // This length leaves out its own four bytes, unlike the one in LibBlock.
    out.U32(uint32_t(body.Get().size())).Raw(body.Get());
    return out.Get();
}

struct Channel
{
    uint32_t version = 0x10000;
    int16_t number = 0;
    std::string name;
    // Pairs of a table level, which must be 0 to 255, and the four colour bytes stored at it.
    std::vector<std::pair<int, std::array<uint8_t, 4>>> stops;
    int16_t kind = 0;
    int16_t opacity = 255;
    int16_t method = 3;
    uint8_t visible = 1;
    std::vector<uint8_t> skipped;
    std::vector<uint8_t> library; // a whole record L, or none
    uint8_t locked = 0;
};

// With nothing in skipped or library, a 0x10000 record is 1558 bytes; 0x20000 adds 1025 more at
// the end. Another version is written as its four version bytes alone.
inline std::vector<uint8_t> ChannelRecord(const Channel& c)
{
    Bytes out;
    out.U32(c.version);
    if (c.version != 0x10000 && c.version != 0x20000)
        return out.Get();
    out.I16(c.number).Pascal(c.name, 33);
    // 256 colours of four bytes fill the first 1024 bytes, and a flag per level follows, 255 where
    // a stop lies. Level 128 puts its colour at 512 and its flag at 1152.
    std::vector<uint8_t> table(1504);
    for (const auto& [level, color] : c.stops) {
        std::memcpy(&table[size_t(level) * 4], color.data(), 4);
        table[1024 + size_t(level)] = 255;
    }
    out.Raw(table).I16(c.kind).I16(c.opacity).I16(c.method).U8(c.visible);
    out.U32(uint32_t(c.skipped.size())).Raw(c.skipped);
    // The library block brings its own total length, so a block of 18 bytes stands behind two
    // lengths that both say 18.
    out.U32(uint32_t(c.library.size())).Raw(c.library);
    if (c.version == 0x20000)
        out.U8(c.locked).Zeros(1024);
    return out.Get();
}

struct Coloration
{
    uint32_t version = 0x20000;
    std::string name;
    std::vector<Channel> channels;
    int16_t count = -1; // -1: the number of channels
    std::string comments;
    std::vector<uint8_t> information = {0, 0, 0, 0};
    std::array<int32_t, 5> predominance{};
    int32_t simulation = 0;
    int32_t darkMode = 0;
    uint8_t locked = 0;
    // The record has a fixed place of 512 bytes for these, and the vector is written at whatever
    // size it has, so a test changes bytes in it and leaves the size alone.
    std::vector<uint8_t> locks = std::vector<uint8_t>(512);
    int32_t location = 0;
};

inline std::vector<uint8_t> ColorationRecord(const Coloration& c)
{
    Bytes out;
    out.U32(c.version);
    if (c.version != 0x10000 && c.version != 0x20000)
        return out.Get();
    // The count lies at offset 4 + 33 + 4 = 41, which the tests use to patch it.
    out.Pascal(c.name, 33).U32(0).I16(c.count >= 0 ? c.count : int16_t(c.channels.size()));
    for (const Channel& channel : c.channels)
        out.Raw(ChannelRecord(channel));
    out.Pascal(c.comments, 256).Raw(c.information);
    if (c.version == 0x20000) {
        for (int32_t v : c.predominance)
            out.I32(v);
        out.I32(c.simulation).I32(c.darkMode).U8(c.locked).Raw(c.locks).I32(c.location);
    }
    return out.Get();
}

inline std::vector<uint8_t> HeaderRecord(const std::string& name, bool composites, uint32_t version = 0x10000)
{
    Bytes out;
    out.U32(version);
    if (version != 0 && version != 0x10000)
        return out.Get();
    out.Pascal(name, 33).U8(composites ? 1 : 0).U8(0).Zeros(989);
    return out.Get();
}

// Serves both records: space is written just by ProfileRecord, and the paper, ink, gamut and
// active fields just by ProofingRecord.
struct Settings
{
    std::string profile;
    int32_t intent = 0;
    int16_t space = 0;
    uint8_t blackPoint = 1;
    uint8_t whitePaper = 1;
    uint8_t blackInk = 0;
    uint8_t showGamut = 0;
    int16_t gamutSpace = 0;
    std::array<uint8_t, 4> gamutColor{};
    uint8_t active = 0;
    uint8_t preserve = 0;
};

inline std::vector<uint8_t> ProfileRecord(const Settings& s)
{
    Bytes out;
    out.Zeros(4).Zero(s.profile, 64).I32(s.intent).I16(s.space).U8(s.blackPoint).U8(s.preserve).Zeros(996);
    return out.Get();
}

inline std::vector<uint8_t> ProofingRecord(const Settings& s)
{
    Bytes out;
    out.Zeros(4).Zero(s.profile, 64).I32(s.intent).U8(s.blackPoint).U8(s.whitePaper).U8(s.blackInk);
    out.U8(s.showGamut).I16(s.gamutSpace).Raw({s.gamutColor.begin(), s.gamutColor.end()});
    out.U8(s.active).U8(s.preserve).Zeros(996);
    return out.Get();
}

struct ChannelExtension
{
    uint32_t version = 0x10000;
    int16_t number = 0;
    std::string name;
    std::string profile;
    int32_t profileKind = 0;
    std::string texture;
    int32_t repeatMode = 0;
    double originH = 0, originV = 0;
    int16_t unitH = 3, unitV = 3;
    double scale = 1;
    int32_t transparency = 0;
    std::vector<std::pair<uint8_t, uint8_t>> inks; // written with the flag when not empty
    std::string comments;
};

inline std::vector<uint8_t> ChannelExtensionRecord(const ChannelExtension& e)
{
    Bytes out;
    out.U32(e.version);
    // The zeros bring the record to 2161 bytes, the size of a complete one, so the next record
    // starts at the same place whatever the version.
    if (e.version != 0x10000)
        return out.Zeros(2157).Get();
    out.I16(e.number).Pascal(e.name, 33).Zero(e.profile, 64).I32(e.profileKind).Pascal(e.texture, 256);
    out.I32(e.repeatMode)
        .F64(e.originH)
        .F64(e.originV)
        .I16(e.unitH)
        .I16(e.unitV)
        .F64(e.scale)
        .I32(e.transparency);
    out.U8(e.inks.empty() ? 0 : 1).Little(e.inks.size(), 2);
    // There are 32 slots for inks, and an unused one has id 255 and level 0. Two inks leave 30
    // such slots.
    std::vector<uint8_t> ids(32, 255), levels(32, 0);
    for (size_t i = 0; i < e.inks.size() && i < 32; ++i) {
        ids[i] = e.inks[i].first;
        levels[i] = e.inks[i].second;
    }
    out.Raw(ids).Raw(levels).Zero(e.comments, 256).Zeros(1439);
    return out.Get();
}

struct Extension
{
    uint32_t version = 0x10000;
    std::string name;
    Settings profile;
    Settings proofing;
    std::vector<ChannelExtension> channels;
    std::string password;
    bool hasInkSetting = false;
    std::string inkSetting;
};

inline std::vector<uint8_t> ExtensionRecord(const Extension& x)
{
    Bytes out;
    out.U32(x.version);
    if (x.version != 0x10000)
        return out.Get();
    out.Pascal(x.name, 33).Raw(ProfileRecord(x.profile)).Raw(ProofingRecord(x.proofing)).U8(0);
    out.I16(int16_t(x.channels.size()));
    for (const ChannelExtension& e : x.channels)
        out.Raw(ChannelExtensionRecord(e));
    out.Zero(x.password, 32).U8(x.hasInkSetting ? 1 : 0).Zero(x.inkSetting, 64).Zeros(927);
    return out.Get();
}

// The array of five takes a four-letter literal with its ending NUL, which is not written. The
// length counts the data alone, so a chunk without data is 8 bytes.
inline std::vector<uint8_t> Chunk(const char (&type)[5], const std::vector<uint8_t>& data)
{
    Bytes out;
    out.Raw({uint8_t(type[0]), uint8_t(type[1]), uint8_t(type[2]), uint8_t(type[3])})
        .U32(uint32_t(data.size()));
    return out.Raw(data).Get();
}

} // namespace fixture
