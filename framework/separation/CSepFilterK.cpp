/*
 * Turns a light curve and a saturation curve into tables for the black kernel and stores them with
 * the levels curve. PrepareFilter samples both curves anew on each call, so changes made through
 * the getters or AddCurveDeltas reach the kernel with the next call. The writer uses the current
 * layout only, while the reader also takes two older versions. GetStreamSize adds up the parts the
 * writer puts out, so the two must change together.
 */
#include "framework/separation/CSepFilterK.h"

#include "framework/separation/CSeparationKIF.h"
#include "framework/separation/SepCurveDeltas.h"
#include "framework/separation/SeparationPixels.h"
#include "framework/separation/SeparationStream.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/geometric/CCurveLight.h"
#include "libs/geometric/CCurveSaturation.h"
#include "libs/utilities/CSerializer.h"

namespace {
constexpr int32_t kReserved = 1004;
// Both layouts have 1032 fixed bytes: the old one 4 + 4 + 1024, the current one 4 + 4 + 16 + 4 +
// 1004. The 20 bytes of curve flags and marks came out of the reserved tail.
constexpr int32_t kOldReserved = 1024;
// Version, intensity, two curve modes and flags, marks and reserved bytes.
constexpr int32_t kOwnFixed = 4 + 4 + 16 + 4 + kReserved;
} // namespace

CSepFilterK::CSepFilterK(CMemoryController* controller, CSeparationItem* owner)
    : CSepFilterWithLevels(controller, std::make_unique<CSeparationKIF>(), owner),
      m_light(std::make_unique<CCurveLight>(controller)),
      m_saturation(std::make_unique<CCurveSaturation>(controller))
{
    m_light->SetPreset(3, CurvePresetParameters{});
    m_saturation->SetPreset(1, CurvePresetParameters{});
}

// Light and saturation are copied with their present shape, without a preset, while the kernel is
// a new one, so the two filters share none of these objects.
CSepFilterK::CSepFilterK(const CSepFilterK& other, CSeparationItem* owner)
    : CSepFilterWithLevels(other, std::make_unique<CSeparationKIF>(), owner),
      m_light(std::make_unique<CCurveLight>(*other.m_light)),
      m_saturation(std::make_unique<CCurveSaturation>(*other.m_saturation))
{
}

CSepFilterK::~CSepFilterK() = default;

uint32_t CSepFilterK::GetFilterType() const
{
    return kType;
}

// The cast holds because both constructors hand a CSeparationKIF to the base.
CSeparationKIF* CSepFilterK::GetKernel() const
{
    return static_cast<CSeparationKIF*>(m_kernel.get());
}

int16_t CSepFilterK::PrepareFilter(const int32_t* sourceKind)
{
    int32_t saturation[256];
    int32_t light[256];
    SampleCurve(*m_light, 256, 100, light);
    SampleCurve(*m_saturation, 256, 100, saturation);
    SepBlackParams p{};
    // Saturation goes in as sampled, light inverted; swapping the two flags would turn both
    // responses round.
    PercentTable(saturation, false, p.saturation);
    PercentTable(light, true, p.light);
    return HandToKernel(p, sourceKind, Amount(), *m_levels);
}

int32_t CSepFilterK::GetStreamSize() const
{
    return kBaseRecordSize + m_light->GetFlattenedSize() + m_levels->GetFlattenedSize() +
           m_saturation->GetFlattenedSize() + kOwnFixed;
}

int16_t CSepFilterK::WriteToStream(uint8_t* buffer, int32_t* written) const
{
    return WriteWithBase(buffer, written, [&](unsigned char*& cursor) -> int16_t {
        CSerializer out(&cursor);
        out.WriteInt32(kVersion).WriteInt32(m_intensity);
        // The curves must be written in the order in which ReadFromStream reads them, with levels
        // between light and saturation.
        const int16_t code = WriteSepCurves(cursor, {m_light.get(), m_levels.get(), m_saturation.get()});
        if (code != 0)
            return code;
        // out and WriteSepCurves advance the same cursor, so flags, marks and zeros follow the
        // last curve without a gap.
        WriteSepCurveFlags(out, {m_light.get(), m_saturation.get()});
        out.WriteInt32(GetMarks());
        WriteSepZeros(out, kReserved);
        return 0;
    });
}

int16_t CSepFilterK::ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read)
{
    return ReadWithBase(buffer, length, read, "black filter", [&](tvrk::base::ByteReader& in) -> int16_t {
        const int32_t version = in.S32();
        if (version == 0 || version == 0x10000) {
            // Older records hold no saturation curve, curve flags or marks.
            m_intensity = in.S32();
            const int16_t code = ReadSepCurves(in, {m_light.get(), m_levels.get()});
            if (code != 0)
                return code;
            // Reset explicitly, so that reading into a filter whose saturation curve was already
            // changed gives the same result as reading into a new one.
            m_saturation->SetPreset(1, CurvePresetParameters{});
            in.Skip(kOldReserved);
        } else if (version == kVersion) {
            m_intensity = in.S32();
            const int16_t code = ReadSepCurves(in, {m_light.get(), m_levels.get(), m_saturation.get()});
            if (code != 0)
                return code;
            // Comes after the curves themselves, as in the record, and in the same light,
            // saturation order as the writer.
            ReadSepCurveFlags(in, {m_light.get(), m_saturation.get()});
            SetMarks(in.S32());
            in.Skip(kReserved);
        } else {
            return RefuseSepVersion("black filter", version);
        }
        return 0;
    });
}

CCurveLight* CSepFilterK::GetLightCurve() const
{
    return m_light.get();
}

CCurveSaturation* CSepFilterK::GetSaturationCurve() const
{
    return m_saturation.get();
}

bool CSepFilterK::AddCurveDeltas(const uint8_t* saturationDelta, const uint8_t* lightDelta, int32_t count,
                                 int32_t sign)
{
    bool result = AddCurveDelta(m_saturation.get(), saturationDelta, count, sign);
    // The merge is called before && result, so the light curve is changed even when the saturation
    // curve was missing.
    result = AddCurveDelta(m_light.get(), lightDelta, count, sign) && result;
    return result;
}

// Works as AddCurveDeltas with a sign of -1: a table byte of 10 with a delta of 30 is held at 0.
bool CSepFilterK::SubtractCurveDeltas(const uint8_t* saturationDelta, const uint8_t* lightDelta,
                                      int32_t count)
{
    return AddCurveDeltas(saturationDelta, lightDelta, count, -1);
}
