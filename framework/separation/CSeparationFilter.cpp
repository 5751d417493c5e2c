/*
 * Holds the state shared by the separation filters and moves it two ways: into a fixed-size record
 * and back, and into the parameter block a subclass hands to its kernel. A subclass creates
 * m_kernel, writes and reads its own part behind the base record, and can use the curve helpers
 * for the end of that part. The enabled flag is mirrored in the marks inherited from CMarker, and
 * SetEnabled changes the two together.
 */
#include "framework/separation/CSeparationFilter.h"

#include "framework/separation/CSeparationIF.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/SeparationPixels.h"
#include "framework/separation/SeparationStream.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/utilities/CSerializer.h"

namespace {
constexpr int32_t kEnabledMark = 2;
constexpr int32_t kBaseReserved = 1016;
} // namespace

CSeparationFilter::CSeparationFilter(CSeparationItem* owner) : m_owner(owner)
{
    SetMarks(kEnabledMark);
}

// m_kernel is left empty, so a copying subclass must create its own kernel before a parameter
// block can be handed over.
CSeparationFilter::CSeparationFilter(const CSeparationFilter& other, CSeparationItem* owner)
    : CMarker(other), m_owner(owner), m_enabled(other.m_enabled), m_name(other.m_name), m_mode(other.m_mode)
{
}

uint32_t CSeparationFilter::GetFilterType() const
{
    return kType;
}

// Defined here, where CSeparationIF is a complete type: the unique_ptr member has to be able to
// delete the kernel, and the header only declares the class.
CSeparationFilter::~CSeparationFilter() = default;

int16_t CSeparationFilter::PrepareFilter(const int32_t*)
{
    return 0;
}

CSeparationIF* CSeparationFilter::GetImageFilter() const
{
    return m_kernel.get();
}

int32_t CSeparationFilter::GetStreamSize() const
{
    return kBaseRecordSize;
}

int16_t CSeparationFilter::WriteToStream(uint8_t* buffer, int32_t* written) const
{
    unsigned char* cursor = buffer;
    CSerializer out(&cursor);
    out.WriteInt32(kBaseVersion).WriteUInt8(m_enabled ? 1 : 0);
    WriteSepName(out, m_name);
    out.WriteInt32(m_mode).WriteInt32(GetMarks());
    WriteSepZeros(out, kBaseReserved);
    if (written)
        *written = kBaseRecordSize;
    return 0;
}

int16_t CSeparationFilter::ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read)
{
    if (read)
        *read = 0;
    return SepCatchStreamErrors([&]() -> int16_t {
        auto in = SepStreamReader(buffer, length, "filter");
        const int32_t version = in.S32();
        if (version != 0 && version != 0x10000 && version != kBaseVersion) {
            // A count of 4 is below kBaseRecordSize, which ReadWithBase also takes as a sign to
            // stop before the subclass's part.
            if (read)
                *read = 4;
            return RefuseSepVersion("filter", version);
        }
        // The whole record must be there before anything changes.
        if (in.Remaining() < static_cast<uint64_t>(kBaseRecordSize - 4))
            return kSepStreamRefused;
        m_enabled = in.U8() != 0;
        if (m_enabled)
            SetMarks(kEnabledMark);
        m_name = ReadSepName(in, version < kBaseVersion);
        m_mode = in.S32();
        SetMarks(in.S32());
        in.Skip(kBaseReserved);
        if (read)
            *read = kBaseRecordSize;
        return 0;
    });
}

CSeparationItem* CSeparationFilter::GetItem() const
{
    return m_owner;
}

void CSeparationFilter::SetItem(CSeparationItem* item)
{
    m_owner = item;
}

bool CSeparationFilter::IsEnabled() const
{
    return m_enabled;
}

// The mark bit is added or removed singly, so the selection bit survives: marks 3 become 1 on
// disabling and 3 again on enabling.
void CSeparationFilter::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (enabled)
        AddMarks(kEnabledMark);
    else
        RemoveMarks(kEnabledMark);
}

void CSeparationFilter::GetName(char* buffer, int32_t size) const
{
    CopySepName(m_name, buffer, size);
}

void CSeparationFilter::SetName(const char* text)
{
    m_name = CutSepName(text ? text : "");
}

int32_t CSeparationFilter::GetMode() const
{
    return m_mode;
}

void CSeparationFilter::SetMode(int32_t mode)
{
    m_mode = mode;
}

double CSeparationFilter::OwnerContrast() const
{
    return m_owner ? static_cast<double>(m_owner->GetContrast()) : 255.0;
}

bool CSeparationFilter::OwnerPlainInk() const
{
    return m_owner ? m_owner->IsPlainInk() : false;
}

void CSeparationFilter::LevelTable(CCurveLevel& levels, uint8_t table[256])
{
    int32_t samples[256];
    SampleCurve(levels, 255, 255, samples);
    ReversedLevelTable(samples, table);
}

// The subclass must have created m_kernel before this runs. The call is kept out of the
// HandToKernel template because the header only declares CSeparationIF.
int16_t CSeparationFilter::SetKernelParameters(const void* block)
{
    m_kernel->SetParameters(block);
    return 0;
}

int16_t CSeparationFilter::WriteCurveAndMarks(unsigned char*& cursor, const CCurveBezier& curve,
                                              int32_t reserved) const
{
    const int16_t code = WriteSepCurve(cursor, curve);
    if (code != 0)
        return code;
    // Works on the caller's cursor, which ends up after the reserved bytes; WriteWithBase takes
    // the record's total length from that position.
    CSerializer out(&cursor);
    out.WriteInt32(GetMarks());
    WriteSepZeros(out, reserved);
    return 0;
}

int16_t CSeparationFilter::ReadCurveAndMarks(tvrk::base::ByteReader& in, CCurveBezier& curve,
                                             int32_t reserved)
{
    const int16_t code = ReadSepCurve(in, curve);
    if (code != 0)
        return code;
    // In a subclass record this mark word is read after the base record's and replaces the marks
    // set from it.
    SetMarks(in.S32());
    in.Skip(static_cast<uint64_t>(reserved));
    return 0;
}
