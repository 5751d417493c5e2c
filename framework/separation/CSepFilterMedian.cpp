/*
 * Sets up median noise reduction for one plane of the source and keeps its settings in the
 * separation's stream. PrepareFilter gives the plane and radius to the kernel as a parameter
 * block; the setters just store values, so a change takes effect the next time PrepareFilter runs.
 * The class derives from CSeparationFilter directly, not from CSepFilterWithLevels, and therefore
 * builds its own levels curve and has no intensity to store.
 */
#include "framework/separation/CSepFilterMedian.h"

#include "framework/separation/CMedianIF.h"
#include "framework/separation/SeparationPixels.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/utilities/CSerializer.h"

namespace {
constexpr int32_t kReserved = 1020;
// Version, plane, radius, marks and reserved bytes.
constexpr int32_t kOwnFixed = 4 + 4 + 4 + 4 + kReserved;
} // namespace

CSepFilterMedian::CSepFilterMedian(CMemoryController* controller, CSeparationItem* owner)
    : CSeparationFilter(owner), m_levels(std::make_unique<CCurveLevel>(controller))
{
    m_levels->SetPreset(1, CurvePresetParameters{});
    m_kernel = std::make_unique<CMedianIF>();
}

CSepFilterMedian::CSepFilterMedian(const CSepFilterMedian& other, CSeparationItem* owner)
    : CSeparationFilter(other, owner), m_plane(other.m_plane),
      m_levels(std::make_unique<CCurveLevel>(*other.m_levels))
{
    // Each filter owns a kernel of its own; the copy's kernel gets its parameters when
    // PrepareFilter runs on the copy.
    m_kernel = std::make_unique<CMedianIF>();
}

CSepFilterMedian::~CSepFilterMedian() = default;

uint32_t CSepFilterMedian::GetFilterType() const
{
    return kType;
}

CMedianIF* CSepFilterMedian::GetKernel() const
{
    return static_cast<CMedianIF*>(m_kernel.get());
}

int16_t CSepFilterMedian::PrepareFilter(const int32_t* sourceKind)
{
    SepMedianParams p{};
    p.plane = m_plane;
    p.radius = m_radius;
    // The median takes no intensity: its block always carries the full amount.
    return HandToKernel(p, sourceKind, 255, *m_levels);
}

int32_t CSepFilterMedian::GetStreamSize() const
{
    // Version, plane, radius and marks take 16 bytes, which with the 1020 reserved ones makes 1036
    // on top of the base record and the curve.
    return kBaseRecordSize + m_levels->GetFlattenedSize() + kOwnFixed;
}

int16_t CSepFilterMedian::WriteToStream(uint8_t* buffer, int32_t* written) const
{
    return WriteWithBase(buffer, written, [&](unsigned char*& cursor) -> int16_t {
        CSerializer out(&cursor);
        out.WriteInt32(kVersion).WriteInt32(m_plane).WriteInt32(m_radius);
        // Curve, marks and reserved zeros go out in one call; ReadCurveAndMarks has to be given
        // the same reserved count to end at the same place.
        return WriteCurveAndMarks(cursor, *m_levels, kReserved);
    });
}

int16_t CSepFilterMedian::ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read)
{
    return ReadWithBase(buffer, length, read, "median filter", [&](tvrk::base::ByteReader& in) -> int16_t {
        const int32_t version = in.S32();
        if (version != 0 && version != kVersion)
            return RefuseSepVersion("median filter", version);
        m_plane = in.S32();
        m_radius = in.S32();
        return ReadCurveAndMarks(in, *m_levels, kReserved);
    });
}

int32_t CSepFilterMedian::GetPlane() const
{
    return m_plane;
}

void CSepFilterMedian::SetPlane(int32_t plane)
{
    m_plane = plane;
}

int32_t CSepFilterMedian::GetRadius() const
{
    return m_radius;
}

void CSepFilterMedian::SetRadius(int32_t radius)
{
    m_radius = radius;
}
