// The coloration item's stream forms: the versioned record of documents and undo data
// (with or without the extension's record after it) and the legacy records of older
// files, which carry no version word of their own. Every length read from a record is
// bounded by the bytes at hand; a short or overlong record is refused before the item
// changes.
#include "framework/colorfilters/CColorationItem.h"

#include "framework/colorfilters/ColorationNameField.h"

#include "framework/cms/ColorRamp.h"
#include "framework/cms/ColorType.h"
#include "libs/utilities/CSerializer.h"
#include "platform/base/ByteReader.h"
#include "platform/base/FileFormatError.h"

#include <algorithm>
#include <climits>
#include <cstring>

int32_t CColorationItem::GetFlattenedSizeForVersion(int32_t version) const
{
    // Both versions end in the same variable part. The fixed parts differ by 1025 bytes: the
    // selected byte and the 1024 bytes that Unflatten skips.
    const int32_t variable =
        (m_source.Has() ? kSourceRecordSize : 0) + (m_info.Data() != nullptr ? m_info.Size() : 0);
    if (version == 0x10000)
        return 1558 + variable;
    if (version == 0x20000)
        return 2583 + variable;
    return 0;
}

int32_t CColorationItem::GetFlattenedSize() const
{
    return GetFlattenedSizeForVersion(kVersion);
}

// The buffer must hold at least GetFlattenedSize() bytes. The serializer moves cursor through its
// address, so the distance from buffer is the length written.
int16_t CColorationItem::Flatten(uint8_t* buffer, int32_t& length) const
{
    unsigned char* cursor = buffer;
    CSerializer out(&cursor);
    unsigned char name[33];
    m_extension.GetName(name);
    out.WriteInt32(kVersion).WriteInt16(m_extension.GetChannelNumber()).WriteBytes(name, sizeof name);
    uint8_t gradient[sizeof(TColorationGradient)];
    std::memcpy(gradient, &m_gradient, sizeof gradient);
    out.WriteBytes(gradient, sizeof gradient)
        .WriteInt16(m_colorSpace)
        .WriteInt16(m_opacity)
        .WriteInt16(m_method);
    out.WriteUInt8(m_stateFlag);
    m_source.Write(out);
    WriteInfoBlock(out);
    length = static_cast<int32_t>(cursor - buffer);
    return 0;
}

// Works in two steps: first the whole record is read into locals, then the item is changed. The
// name, gradient, source and info pointers refer to the caller's buffer, which must stay valid
// until the return. Short data or an overlong info block returns -1.
int16_t CColorationItem::Unflatten(const uint8_t* buffer, size_t available, int32_t& length)
{
    length = 0;
    if (buffer == nullptr || available < 4)
        return -1;
    const uint8_t* name = nullptr;
    const uint8_t* gradient = nullptr;
    const uint8_t* record = nullptr;
    const uint8_t* info = nullptr;
    int16_t channel = 0, space = 0, opacity = 0, method = 0;
    uint8_t state = 0, selected = 0;
    uint32_t infoSize = 0;
    int32_t version = 0;
    size_t consumed = 0;
    try {
        tvrk::base::ByteReader in(buffer, available, 0, "coloration item", "block");
        version = in.S32();
        // An unknown version is no error: only m_version changes, and length 4 covers just the
        // version word.
        if (version != 0x10000 && version != 0x20000) {
            m_version = version;
            length = 4;
            return 0;
        }
        channel = in.S16();
        name = TakeColorationNameField(in);
        gradient = in.Take(sizeof(TColorationGradient));
        space = in.S16();
        opacity = in.S16();
        method = in.S16();
        state = in.U8();
        record = ColorationSourceRecord::Take(in);
        infoSize = in.U32();
        if (infoSize > static_cast<uint32_t>(INT32_MAX))
            in.Fail("info block too long");
        info = infoSize != 0 ? in.Take(infoSize) : nullptr;
        if (version == 0x20000) {
            selected = in.U8();
            in.Skip(1024);
        }
        consumed = static_cast<size_t>(in.Position());
    } catch (const tvrk::base::FileFormatError&) {
        return -1;
    }
    // Everything is there: the item takes it.
    int16_t result = 0;
    // The info block goes first because it is the one step here whose failure ends the call; the
    // colour, name and other fields are then still the old ones.
    if (info != nullptr) {
        result = SetInfoBlock(info, static_cast<int32_t>(infoSize));
        if (result != 0)
            return result;
    } else {
        DisposeInfoBlock();
    }
    m_version = version;
    std::memcpy(&m_gradient, gradient, sizeof m_gradient);
    m_colorSpace = space;
    // The field is a signed 16-bit number, so 300 becomes 255 and -5 becomes 0.
    m_opacity = std::clamp<int16_t>(opacity, 0, 255);
    m_method = method;
    m_stateFlag = state;
    // Cleared even when the record holds no source, so that the old one doesn't outlive the load.
    m_source.Clear();
    if (record != nullptr)
        m_source.SetBytes(record, m_allocator); // a file that does not load is no error
    if (version == 0x20000)
        m_selected = selected;
    // The 256 entries are worked out again from the keys, replacing those just copied from the
    // record. The keys and the colour space must both be in place first.
    BuildColorRamp(&m_gradient.entries[0][0], m_gradient.keys, 256, m_colorSpace);
    SetGradient(m_gradient, m_colorSpace, nullptr, false);
    SetName(name);
    SetChannelNumber(channel);
    length = static_cast<int32_t>(consumed);
    return 0;
}

// The length word is written even without a block, as 0, because both readers expect it before any
// info bytes.
void CColorationItem::WriteInfoBlock(CSerializer& out) const
{
    const int32_t infoSize = m_info.Data() != nullptr ? m_info.Size() : 0;
    out.WriteInt32(infoSize);
    if (infoSize > 0)
        out.WriteBytes(m_info.Data(), infoSize);
}

int32_t CColorationItem::GetLegacySize30() const
{
    // 46 is 33 for the name, 4 for the colour, 2 each for opacity and method and 1 for the state,
    // which leaves 4 for the source record's fixed part. Version 40 puts a 2-byte channel in
    // front, giving 48.
    return 46 + (m_source.Has() ? kSourceRecordSize : 0);
}

int32_t CColorationItem::GetLegacySize40() const
{
    return GetLegacySize30() + 2;
}

int32_t CColorationItem::GetLegacySize50() const
{
    // 1092 is 2 for the channel, 33 for the name, a 1024-byte ramp, 5 for opacity, method and
    // state, 4 each for the source record's fixed part and the info length, and the 20 bytes the
    // reader skips.
    return 1092 + (m_source.Has() ? kSourceRecordSize : 0) + (m_info.Data() != nullptr ? m_info.Size() : 0);
}

int32_t CColorationItem::GetLegacySize60() const
{
    // Version 60 has the whole gradient in place of the bare ramp, 480 bytes more; version 61 adds
    // the 2-byte colour space.
    return GetLegacySize50() + 480;
}

int32_t CColorationItem::GetLegacySize61() const
{
    return GetLegacySize60() + 2;
}

// Writes version 60 and reports it through version, since the record itself doesn't say. It also
// sets m_version, so unlike Flatten it changes the item. The buffer must hold GetLegacySize60()
// bytes.
int16_t CColorationItem::FlattenLegacy(uint8_t* buffer, int32_t& version)
{
    // Clearing the full size also gives the record its last 20 bytes, which no write below reaches
    // and UnflattenLegacy skips.
    std::memset(buffer, 0, static_cast<size_t>(GetLegacySize60()));
    unsigned char* cursor = buffer;
    CSerializer out(&cursor);
    const int16_t channel = m_extension.GetChannelNumber();
    unsigned char name[33] = {};
    // An item with no channel is stored with a name of all zeros.
    if (channel != CColorationItemEXT::kNoChannel)
        m_extension.GetName(name);
    // The RGB ramp takes the place of the gradient's own entries, since version 60 has no field
    // for a colour space.
    out.WriteInt16(channel).WriteBytes(name, sizeof name).WriteBytes(m_rgb.ramp, sizeof m_rgb.ramp);
    out.WriteBytes(m_gradient.keys, sizeof m_gradient.keys)
        .WriteBytes(m_gradient.tail, sizeof m_gradient.tail);
    out.WriteInt16(m_opacity).WriteInt16(m_method).WriteUInt8(m_stateFlag);
    m_source.Write(out);
    WriteInfoBlock(out);
    m_version = 60;
    version = 60;
    return 0;
}

// The caller must supply the version, which decides the fields present. Returns -50 for a version
// not listed and -1 for short data. As in Unflatten, the item is untouched until the whole record
// has been read.
int16_t CColorationItem::UnflattenLegacy(const uint8_t* buffer, size_t available, int32_t version,
                                         int32_t& length)
{
    length = 0;
    const bool known = version == 20 || version == 30 || version == 40 || version == 50 || version == 51 ||
                       version == 52 || version == 60 || version == 61;
    if (!known)
        return -50;
    if (buffer == nullptr)
        return -1;
    // These starting values stand where a version lacks the field: channel stays -1 below 40, and
    // space stays 0 in all but 61.
    int16_t channel = -1, opacity = 0, method = 0, space = 0;
    uint8_t state = m_stateFlag;
    const uint8_t* name = nullptr;
    const uint8_t* color = nullptr;
    const uint8_t* gradient = nullptr;
    const uint8_t* record = nullptr;
    const uint8_t* info = nullptr;
    uint32_t infoSize = 0;
    size_t consumed = 0;
    try {
        tvrk::base::ByteReader in(buffer, available, 0, "legacy coloration item", "record");
        if (version >= 40)
            channel = in.S16();
        name = TakeColorationNameField(in);
        // Just one of color and gradient is set, and the choice further down rests on that.
        // Versions 50 and 51 hold a ramp without keys, so its start is passed on as a plain RGB
        // colour.
        if (version <= 40) {
            color = in.Take(4);
        } else if (version <= 51) {
            color = in.Take(1024);
        } else {
            gradient = in.Take(sizeof(TColorationGradient));
            if (version == 61)
                space = in.S16();
        }
        opacity = in.S16();
        method = in.S16();
        if (version >= 30) {
            state = in.U8();
            record = ColorationSourceRecord::Take(in);
        }
        if (version >= 50) {
            infoSize = in.U32();
            if (infoSize > static_cast<uint32_t>(INT32_MAX))
                in.Fail("info block too long");
            info = infoSize != 0 ? in.Take(infoSize) : nullptr;
            in.Skip(20);
        }
        consumed = static_cast<size_t>(in.Position());
    } catch (const tvrk::base::FileFormatError&) {
        return -1;
    }
    // Versions below 50 carry no info block, and reading one leaves the kept block alone.
    if (version >= 50) {
        const int16_t result = info != nullptr ? SetInfoBlock(info, static_cast<int32_t>(infoSize)) : 0;
        if (result != 0)
            return result;
        if (info == nullptr)
            DisposeInfoBlock();
    }
    m_opacity = std::clamp<int16_t>(opacity, 0, 255);
    // Version 20 counts methods from one lower, so its 0 is 1 here.
    m_method = version == 20 ? static_cast<int16_t>(method + 1) : method;
    if (version >= 30) {
        m_stateFlag = state;
        m_source.Clear();
        if (record != nullptr)
            m_source.SetBytes(record, m_allocator); // a file that does not load is no error
    }
    if (color != nullptr) {
        SetColor(color, kColorRGB, nullptr, false);
    } else {
        std::memcpy(&m_gradient, gradient, sizeof m_gradient);
        BuildColorRamp(&m_gradient.entries[0][0], m_gradient.keys, 256, space);
        SetGradient(m_gradient, space, nullptr, false);
    }
    SetName(name);
    SetChannelNumber(channel);
    // 41 is 33 for the name, 4 for the colour and 2 each for opacity and method.
    length = version == 20 ? 41 : static_cast<int32_t>(consumed);
    return 0;
}

int32_t CColorationItem::GetFlattenedSizeWithExtension() const
{
    return GetFlattenedSize() + m_extension.GetFlattenedSize();
}

int16_t CColorationItem::FlattenWithExtension(uint8_t* buffer) const
{
    int32_t length = 0;
    const int16_t result = Flatten(buffer, length);
    if (result != 0)
        return result;
    // The extension's record starts right after the item's, with no gap or length between them.
    return m_extension.Flatten(buffer + length);
}

int16_t CColorationItem::UnflattenWithExtension(const uint8_t* buffer, size_t available)
{
    int32_t length = 0;
    const int16_t result = Unflatten(buffer, available, length);
    if (result != 0)
        return result;
    // length never exceeds available, so the subtraction can't wrap. A 0x10000 record with neither
    // source nor info puts the extension at byte 1558.
    return m_extension.Unflatten(buffer + length, available - static_cast<size_t>(length));
}
