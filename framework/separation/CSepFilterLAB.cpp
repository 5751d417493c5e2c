/*
 * Selects ink by how close a pixel's colour lies to a reference colour and keeps that choice in
 * the separation's stream. The reference, the tolerance and the inherited intensity and levels
 * curve are plain state here; PrepareFilter packs them into one parameter block for the kernel,
 * which does the pixel work. GetStreamSize, WriteToStream and ReadFromStream describe the same
 * record, so a field added to one has to be added to the other two.
 */
#include "framework/separation/CSepFilterLAB.h"

#include "framework/separation/CSeparationLABIF.h"
#include "framework/separation/SeparationPixels.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/utilities/CSerializer.h"

namespace {
constexpr int32_t kReserved = 1020;
// Version, reference and tolerance, intensity and reserved bytes.
constexpr int32_t kOwnFixed = 4 + 16 + 4 + kReserved;
} // namespace

// A lighter reference gets a smaller tolerance: L 0 gives 200, L 50 gives 125 and L 100 gives 50.
// SetReference does not run this formula again.
CSepFilterLAB::CSepFilterLAB(CMemoryController* controller, float l, float a, float b, CSeparationItem* owner)
    : CSepFilterWithLevels(controller, std::make_unique<CSeparationLABIF>(), owner), m_l(l), m_a(a), m_b(b),
      m_tolerance(static_cast<float>(200.0 - 1.5 * static_cast<double>(l)))
{
}

CSepFilterLAB::CSepFilterLAB(CMemoryController* controller, CSeparationItem* owner)
    : CSepFilterLAB(controller, 100.0f, 0.0f, 0.0f, owner)
{
    // The delegated constructor has just derived 50 from L 100, so the default of 200 has to be
    // set after it.
    m_tolerance = 200.0f;
}

CSepFilterLAB::CSepFilterLAB(const CSepFilterLAB& other, CSeparationItem* owner)
    : CSepFilterWithLevels(other, std::make_unique<CSeparationLABIF>(), owner), m_l(other.m_l),
      m_a(other.m_a), m_b(other.m_b), m_tolerance(other.m_tolerance)
{
}

CSepFilterLAB::~CSepFilterLAB() = default;

uint32_t CSepFilterLAB::GetFilterType() const
{
    return kType;
}

CSeparationLABIF* CSepFilterLAB::GetKernel() const
{
    return static_cast<CSeparationLABIF*>(m_kernel.get());
}

void CSepFilterLAB::GetReference(float& l, float& a, float& b) const
{
    l = m_l;
    a = m_a;
    b = m_b;
}

void CSepFilterLAB::SetReference(float l, float a, float b)
{
    m_l = l;
    m_a = a;
    m_b = b;
}

int16_t CSepFilterLAB::PrepareFilter(const int32_t* sourceKind)
{
    SepLabParams p{};
    p.l = m_l;
    p.a = m_a;
    p.b = m_b;
    p.tolerance = m_tolerance;
    return HandToKernel(p, sourceKind, Amount(), *m_levels);
}

int32_t CSepFilterLAB::GetStreamSize() const
{
    return kBaseRecordSize + m_levels->GetFlattenedSize() + kOwnFixed;
}

int16_t CSepFilterLAB::WriteToStream(uint8_t* buffer, int32_t* written) const
{
    return WriteWithBase(buffer, written, [&](unsigned char*& cursor) -> int16_t {
        CSerializer out(&cursor);
        out.WriteInt32(kVersion).WriteFloat(m_l).WriteFloat(m_a).WriteFloat(m_b).WriteFloat(m_tolerance);
        out.WriteInt32(m_intensity);
        // The curve is written through cursor itself, which out also advances, so the zeros below
        // land right behind the curve's record.
        const int16_t code = WriteSepCurve(cursor, *m_levels);
        if (code != 0)
            return code;
        WriteSepZeros(out, kReserved);
        return 0;
    });
}

int16_t CSepFilterLAB::ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read)
{
    return ReadWithBase(buffer, length, read, "Lab filter", [&](tvrk::base::ByteReader& in) -> int16_t {
        const int32_t version = in.S32();
        // Version 0 is read with the same layout as kVersion; any other number is refused before a
        // field changes.
        if (version != 0 && version != kVersion)
            return RefuseSepVersion("Lab filter", version);
        m_l = in.F32();
        m_a = in.F32();
        m_b = in.F32();
        m_tolerance = in.F32();
        m_intensity = in.S32();
        const int16_t code = ReadSepCurve(in, *m_levels);
        if (code != 0)
            return code;
        in.Skip(kReserved);
        return 0;
    });
}
