/*
 * Feeds a chosen document channel to the separation kernel and stores that choice in a stream
 * record. The channel number is what PrepareFilter hands over; the name is kept beside it, copied
 * and streamed, but takes no part in filtering. The name is length-prefixed: its first byte gives
 * the number of characters after it.
 */
#include "framework/separation/CSepFilterChannel.h"

#include "framework/separation/CSeparationChannelIF.h"
#include "framework/separation/SeparationPixels.h"
#include "framework/separation/SeparationStream.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/utilities/CSerializer.h"

#include <cstring>

namespace {
constexpr int32_t kReserved = 1020;
// Version, intensity, channel, name field, marks and reserved bytes.
constexpr int32_t kOwnFixed = 4 + 4 + 4 + CSepFilterChannel::kNameField + 4 + kReserved;
} // namespace

CSepFilterChannel::CSepFilterChannel(CMemoryController* controller, CSeparationItem* owner)
    : CSepFilterWithLevels(controller, std::make_unique<CSeparationChannelIF>(), owner)
{
}

CSepFilterChannel::CSepFilterChannel(const CSepFilterChannel& other, CSeparationItem* owner)
    : CSepFilterWithLevels(other, std::make_unique<CSeparationChannelIF>(), owner), m_channel(other.m_channel)
{
    // Copies the length byte and that many characters, not the whole field.
    other.GetChannelName(m_channelName);
}

CSepFilterChannel::~CSepFilterChannel() = default;

uint32_t CSepFilterChannel::GetFilterType() const
{
    return kType;
}

CSeparationChannelIF* CSepFilterChannel::GetKernel() const
{
    // Relies on both constructors creating a CSeparationChannelIF.
    return static_cast<CSeparationChannelIF*>(m_kernel.get());
}

int16_t CSepFilterChannel::PrepareFilter(const int32_t* sourceKind)
{
    SepChannelParams p{};
    p.channel = m_channel;
    p.documentChannel = true;
    return HandToKernel(p, sourceKind, Amount(), *m_levels);
}

int32_t CSepFilterChannel::GetStreamSize() const
{
    // Beyond the base record and the curve, this adds 1036 bytes plus the name field, whatever the
    // name's length.
    return kBaseRecordSize + m_levels->GetFlattenedSize() + kOwnFixed;
}

int16_t CSepFilterChannel::WriteToStream(uint8_t* buffer, int32_t* written) const
{
    return WriteWithBase(buffer, written, [&](unsigned char*& cursor) -> int16_t {
        CSerializer out(&cursor);
        out.WriteInt32(kVersion).WriteInt32(m_intensity).WriteInt32(m_channel);
        // The whole field is written, including bytes past the name's end, so that the curve
        // starts at a fixed distance from the version.
        out.WriteBytes(m_channelName, kNameField);
        return WriteCurveAndMarks(cursor, *m_levels, kReserved);
    });
}

int16_t CSepFilterChannel::ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read)
{
    return ReadWithBase(buffer, length, read, "channel filter", [&](tvrk::base::ByteReader& in) -> int16_t {
        const int32_t version = in.S32();
        // The check comes before the fields are read, so a refused version leaves intensity,
        // channel and name as they were.
        if (version != 0 && version != kVersion)
            return RefuseSepVersion("channel filter", version);
        m_intensity = in.S32();
        m_channel = in.S32();
        std::memcpy(m_channelName, in.Take(kNameField), kNameField);
        return ReadCurveAndMarks(in, *m_levels, kReserved);
    });
}

void CSepFilterChannel::GetChannelName(uint8_t* destination) const
{
    // The caller's buffer needs room for the length byte and the characters, up to 256 bytes in
    // all. No terminating zero is added.
    if (destination)
        std::memcpy(destination, m_channelName, 1 + static_cast<size_t>(m_channelName[0]));
}

void CSepFilterChannel::SetChannelName(const uint8_t* lengthPrefixedName)
{
    if (!lengthPrefixedName)
        return;
    // Clearing first keeps the tail of a longer old name out of the record: without it, setting
    // "Red" over "Orange" would leave "nge" behind in the field.
    std::memset(m_channelName, 0, sizeof m_channelName);
    std::memcpy(m_channelName, lengthPrefixedName, 1 + static_cast<size_t>(lengthPrefixedName[0]));
}

int32_t CSepFilterChannel::GetChannel() const
{
    return m_channel;
}

void CSepFilterChannel::SetChannel(int32_t channel)
{
    m_channel = channel;
}
