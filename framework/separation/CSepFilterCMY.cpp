/*
 * Turns stored cyan, magenta and yellow percentages into kernel parameters and keeps them in a
 * stream record. The setters change just this object's fields, so PrepareFilter has to run after
 * them for the kernel to get the new values. GetStreamSize, WriteToStream and ReadFromStream must
 * agree on field order and sizes.
 */
#include "framework/separation/CSepFilterCMY.h"

#include "framework/separation/CSeparationCMYIF.h"
#include "framework/separation/SeparationPixels.h"
#include "framework/separation/SeparationStream.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/utilities/CSerializer.h"

namespace {
constexpr int32_t kReserved = 1020;
// Version, intensity, three weights, marks and reserved bytes.
constexpr int32_t kOwnFixed = 4 + 4 + 12 + 4 + kReserved;
} // namespace

CSepFilterCMY::CSepFilterCMY(CMemoryController* controller, CSeparationItem* owner)
    : CSepFilterWithLevels(controller, std::make_unique<CSeparationCMYIF>(), owner)
{
}

// The copy gets a kernel of its own, so preparing one filter does not disturb the other.
CSepFilterCMY::CSepFilterCMY(const CSepFilterCMY& other, CSeparationItem* owner)
    : CSepFilterWithLevels(other, std::make_unique<CSeparationCMYIF>(), owner), m_cyan(other.m_cyan),
      m_magenta(other.m_magenta), m_yellow(other.m_yellow)
{
}

CSepFilterCMY::~CSepFilterCMY() = default;

uint32_t CSepFilterCMY::GetFilterType() const
{
    return kType;
}

CSeparationCMYIF* CSepFilterCMY::GetKernel() const
{
    // The cast holds because both constructors create a CSeparationCMYIF.
    return static_cast<CSeparationCMYIF*>(m_kernel.get());
}

int16_t CSepFilterCMY::PrepareFilter(const int32_t* sourceKind)
{
    SepCMYParams p{};
    p.cyan = PercentToAmount(m_cyan);
    p.magenta = PercentToAmount(m_magenta);
    p.yellow = PercentToAmount(m_yellow);
    return HandToKernel(p, sourceKind, Amount(), *m_levels);
}

int32_t CSepFilterCMY::GetStreamSize() const
{
    // The fixed part is 1044 bytes: 24 of fields and marks plus 1020 reserved.
    return kBaseRecordSize + m_levels->GetFlattenedSize() + kOwnFixed;
}

int16_t CSepFilterCMY::WriteToStream(uint8_t* buffer, int32_t* written) const
{
    return WriteWithBase(buffer, written, [&](unsigned char*& cursor) -> int16_t {
        // The serializer works on cursor through its address, so the curve that follows is written
        // right after the yellow weight.
        CSerializer out(&cursor);
        out.WriteInt32(kVersion)
            .WriteInt32(m_intensity)
            .WriteInt32(m_cyan)
            .WriteInt32(m_magenta)
            .WriteInt32(m_yellow);
        return WriteCurveAndMarks(cursor, *m_levels, kReserved);
    });
}

int16_t CSepFilterCMY::ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read)
{
    return ReadWithBase(buffer, length, read, "CMY filter", [&](tvrk::base::ByteReader& in) -> int16_t {
        const int32_t version = in.S32();
        // Version 0 is accepted too and read with the same layout. Others are refused before this
        // class's fields change.
        if (version != 0 && version != kVersion)
            return RefuseSepVersion("CMY filter", version);
        m_intensity = in.S32();
        m_cyan = in.S32();
        m_magenta = in.S32();
        m_yellow = in.S32();
        return ReadCurveAndMarks(in, *m_levels, kReserved);
    });
}
