/*
 * Gives ink to light pixels through a light curve and a levels curve, and stores both in the
 * separation's stream. PrepareFilter samples the light curve into a table for the kernel's block,
 * while the levels curve and the intensity come from the base class. An edit to the light curve,
 * through GetLightCurve or a delta, reaches the kernel when PrepareFilter samples it again.
 */
#include "framework/separation/CSepFilterW.h"

#include "framework/separation/CSeparationWIF.h"
#include "framework/separation/SepCurveDeltas.h"
#include "framework/separation/SeparationPixels.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/geometric/CCurveLight.h"
#include "libs/utilities/CSerializer.h"

namespace {
// The light curve's mode and flag use 8 bytes, which together with these 1012 make the 1020 that
// the Lab, median and separation-driven filters reserve.
constexpr int32_t kReserved = 1012;
// Version, intensity, the light curve's mode and flag, marks and reserved bytes.
constexpr int32_t kOwnFixed = 4 + 4 + 8 + 4 + kReserved;
} // namespace

CSepFilterW::CSepFilterW(CMemoryController* controller, CSeparationItem* owner)
    : CSepFilterWithLevels(controller, std::make_unique<CSeparationWIF>(), owner),
      m_light(std::make_unique<CCurveLight>(controller))
{
    m_light->SetPreset(4, CurvePresetParameters{});
}

// The light curve is copied into an object of its own, so a delta merged into one filter leaves
// the other's curve alone.
CSepFilterW::CSepFilterW(const CSepFilterW& other, CSeparationItem* owner)
    : CSepFilterWithLevels(other, std::make_unique<CSeparationWIF>(), owner),
      m_light(std::make_unique<CCurveLight>(*other.m_light))
{
}

CSepFilterW::~CSepFilterW() = default;

uint32_t CSepFilterW::GetFilterType() const
{
    return kType;
}

CSeparationWIF* CSepFilterW::GetKernel() const
{
    return static_cast<CSeparationWIF*>(m_kernel.get());
}

int16_t CSepFilterW::PrepareFilter(const int32_t* sourceKind)
{
    int32_t light[256];
    SampleCurve(*m_light, 256, 100, light);
    // Value-initialised, so the tables that are not filled below stay zero.
    SepBlackParams p{};
    PercentTable(light, true, p.light);
    return HandToKernel(p, sourceKind, Amount(), *m_levels);
}

int32_t CSepFilterW::GetStreamSize() const
{
    return kBaseRecordSize + m_light->GetFlattenedSize() + m_levels->GetFlattenedSize() + kOwnFixed;
}

int16_t CSepFilterW::WriteToStream(uint8_t* buffer, int32_t* written) const
{
    return WriteWithBase(buffer, written, [&](unsigned char*& cursor) -> int16_t {
        CSerializer out(&cursor);
        out.WriteInt32(kVersion).WriteInt32(m_intensity);
        const int16_t code = WriteSepCurves(cursor, {m_light.get(), m_levels.get()});
        if (code != 0)
            return code;
        WriteSepCurveFlags(out, {m_light.get()});
        out.WriteInt32(GetMarks());
        WriteSepZeros(out, kReserved);
        return 0;
    });
}

int16_t CSepFilterW::ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read)
{
    return ReadWithBase(buffer, length, read, "white filter", [&](tvrk::base::ByteReader& in) -> int16_t {
        const int32_t version = in.S32();
        if (version != 0 && version != kVersion)
            return RefuseSepVersion("white filter", version);
        m_intensity = in.S32();
        // The curves are read in the order they were written, light before levels; swapping them
        // would load each record into the wrong curve.
        const int16_t code = ReadSepCurves(in, {m_light.get(), m_levels.get()});
        if (code != 0)
            return code;
        ReadSepCurveFlags(in, {m_light.get()});
        SetMarks(in.S32());
        in.Skip(kReserved);
        return 0;
    });
}

CCurveLight* CSepFilterW::GetLightCurve() const
{
    return m_light.get();
}

bool CSepFilterW::AddCurveDelta(const uint8_t* delta, int32_t count, int32_t sign)
{
    if (!delta)
        return false;
    // Without the leading :: the name lookup would stop at this method, which takes three
    // arguments, and the call would not compile.
    return ::AddCurveDelta(m_light.get(), delta, count, sign, 6);
}

bool CSepFilterW::SubtractCurveDelta(const uint8_t* delta, int32_t count)
{
    return AddCurveDelta(delta, count, -1);
}
