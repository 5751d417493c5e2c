/*
 * Feeds the ink of one item into a later item of the same separation by pointing the channel
 * kernel at the source item's plane. The one setting beyond the inherited intensity and levels
 * curve is the source item's index, which PrepareFilter passes on as a channel number and the
 * stream functions store. The index is a position, not a pointer, so it refers to another item
 * once the list is reordered. After a load, CSeparation clears links that do not point to an
 * earlier item.
 */
#include "framework/separation/CSepFilterSeparation.h"

#include "framework/separation/CSeparationChannelIF.h"
#include "framework/separation/SeparationPixels.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/utilities/CSerializer.h"

namespace {
constexpr int32_t kReserved = 1020;
// Version, intensity, source item, marks and reserved bytes.
constexpr int32_t kOwnFixed = 4 + 4 + 4 + 4 + kReserved;
} // namespace

CSepFilterSeparation::CSepFilterSeparation(CMemoryController* controller, CSeparationItem* owner)
    : CSepFilterWithLevels(controller, std::make_unique<CSeparationChannelIF>(), owner)
{
}

CSepFilterSeparation::CSepFilterSeparation(const CSepFilterSeparation& other, CSeparationItem* owner)
    : CSepFilterWithLevels(other, std::make_unique<CSeparationChannelIF>(), owner),
      m_sourceItem(other.m_sourceItem)
{
}

CSepFilterSeparation::~CSepFilterSeparation() = default;

uint32_t CSepFilterSeparation::GetFilterType() const
{
    return kType;
}

CSeparationChannelIF* CSepFilterSeparation::GetKernel() const
{
    return static_cast<CSeparationChannelIF*>(m_kernel.get());
}

int16_t CSepFilterSeparation::PrepareFilter(const int32_t* sourceKind)
{
    SepChannelParams p{};
    p.channel = m_sourceItem;
    // Cleared so that the kernel takes the number as the plane itself, which is what an item index
    // needs, and not as a document channel.
    p.documentChannel = false;
    return HandToKernel(p, sourceKind, Amount(), *m_levels);
}

int32_t CSepFilterSeparation::GetStreamSize() const
{
    return kBaseRecordSize + m_levels->GetFlattenedSize() + kOwnFixed;
}

int16_t CSepFilterSeparation::WriteToStream(uint8_t* buffer, int32_t* written) const
{
    return WriteWithBase(buffer, written, [&](unsigned char*& cursor) -> int16_t {
        CSerializer out(&cursor);
        // The record carries no field tags, so ReadFromStream has to take intensity and source
        // item in this same order before the curve.
        out.WriteInt32(kVersion).WriteInt32(m_intensity).WriteInt32(m_sourceItem);
        return WriteCurveAndMarks(cursor, *m_levels, kReserved);
    });
}

int16_t CSepFilterSeparation::ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read)
{
    return ReadWithBase(buffer, length, read, "separation-driven filter",
                        [&](tvrk::base::ByteReader& in) -> int16_t {
                            const int32_t version = in.S32();
                            if (version != 0 && version != kVersion)
                                return RefuseSepVersion("separation-driven filter", version);
                            m_intensity = in.S32();
                            m_sourceItem = in.S32();
                            return ReadCurveAndMarks(in, *m_levels, kReserved);
                        });
}

int32_t CSepFilterSeparation::GetSourceItem() const
{
    return m_sourceItem;
}

void CSepFilterSeparation::SetSourceItem(int32_t item)
{
    m_sourceItem = item;
}
