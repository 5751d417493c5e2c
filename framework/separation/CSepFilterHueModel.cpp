/*
 * Runs the hue, saturation and third curves of a hue-based filter from set-up to kernel and
 * record. A derived class hands in the third curve, the preset that rebuilds it from its table,
 * and the kernel; the rest works on the curves without knowing which colour model is in use.
 * PrepareFilter samples the curves anew on each call, so edits made through the curve getters or
 * AddCurveDeltas take effect at the next call. Size, writer and reader must agree on the record's
 * layout.
 */
#include "framework/separation/CSepFilterHueModel.h"

#include "framework/separation/CSeparationIF.h"
#include "framework/separation/SepCurveDeltas.h"
#include "framework/separation/SepHueModel.h"
#include "framework/separation/SeparationPixels.h"
#include "libs/geometric/CCurveHue256.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/geometric/CCurveSaturation.h"
#include "libs/utilities/CSerializer.h"

namespace {
// With the fields counted below, the fixed part is 4 + 4 + 24 + 4 + 996 = 1032 bytes; the 24 are
// two integers for each of three curves.
constexpr int32_t kReserved = 996;
// Version, intensity, three curve modes and flags, marks and reserved bytes.
constexpr int32_t kOwnFixed = 4 + 4 + 24 + 4 + kReserved;
} // namespace

CSepFilterHueModel::CSepFilterHueModel(CMemoryController* controller, int32_t hueColor,
                                       std::unique_ptr<CCurveBezier> third, int32_t thirdTablePreset,
                                       std::unique_ptr<CSeparationIF> kernel, CSeparationItem* owner)
    : CSepFilterWithLevels(controller, std::move(kernel), owner), m_thirdTablePreset(thirdTablePreset),
      m_hue(std::make_unique<CCurveHue256>(controller)), m_third(std::move(third)),
      m_saturation(std::make_unique<CCurveSaturation>(controller))
{
    // 0 is a valid hue and gets the notch, so only a negative value means that there is no item
    // colour.
    if (hueColor < 0)
        m_hue->SetPreset(2, CurvePresetParameters{});
    else
        m_hue->SetPreset(3, CurvePresetParameters{hueColor});
    // third must not be null: it is used here unchecked.
    m_third->SetPreset(1, CurvePresetParameters{});
    m_saturation->SetPreset(1, CurvePresetParameters{});
}

// No preset is applied, so the copied curves keep their shape. The caller makes the copy of the
// third curve, as only it knows the type.
CSepFilterHueModel::CSepFilterHueModel(const CSepFilterHueModel& other, std::unique_ptr<CCurveBezier> third,
                                       std::unique_ptr<CSeparationIF> kernel, CSeparationItem* owner)
    : CSepFilterWithLevels(other, std::move(kernel), owner), m_thirdTablePreset(other.m_thirdTablePreset),
      m_hue(std::make_unique<CCurveHue256>(*other.m_hue)), m_third(std::move(third)),
      m_saturation(std::make_unique<CCurveSaturation>(*other.m_saturation))
{
}

CSepFilterHueModel::~CSepFilterHueModel() = default;

int16_t CSepFilterHueModel::PrepareFilter(const int32_t* sourceKind)
{
    int32_t hue[256];
    int32_t saturation[256];
    int32_t third[256];
    SampleCurve(*m_hue, 256, 100, hue);
    SampleCurve(*m_saturation, 256, 100, saturation);
    SampleCurve(*m_third, 256, 100, third);
    SepHueParams p{};
    // True asks for the inverted table, here for all three curves.
    PercentTable(hue, true, p.hue);
    PercentTable(saturation, true, p.saturation);
    PercentTable(third, true, p.third);
    return HandToKernel(p, sourceKind, Amount(), *m_levels);
}

int32_t CSepFilterHueModel::GetStreamSize() const
{
    return kBaseRecordSize + m_hue->GetFlattenedSize() + m_third->GetFlattenedSize() +
           m_levels->GetFlattenedSize() + m_saturation->GetFlattenedSize() + kOwnFixed;
}

int16_t CSepFilterHueModel::WriteToStream(uint8_t* buffer, int32_t* written) const
{
    return WriteWithBase(buffer, written, [&](unsigned char*& cursor) -> int16_t {
        CSerializer out(&cursor);
        out.WriteInt32(kVersion).WriteInt32(m_intensity);
        // The order is fixed by the record: the third curve and the levels curve stand before
        // saturation, which older versions lack.
        const int16_t code =
            WriteSepCurves(cursor, {m_hue.get(), m_third.get(), m_levels.get(), m_saturation.get()});
        if (code != 0)
            return code;
        // out shares cursor with WriteSepCurves, so the flags land directly behind the curves. The
        // levels curve has no flags in the record.
        WriteSepCurveFlags(out, {m_hue.get(), m_third.get(), m_saturation.get()});
        out.WriteInt32(GetMarks());
        WriteSepZeros(out, kReserved);
        return 0;
    });
}

int16_t CSepFilterHueModel::ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read)
{
    return ReadWithBase(buffer, length, read, "hue filter", [&](tvrk::base::ByteReader& in) -> int16_t {
        const int32_t version = in.S32();
        // Saturation curve, curve flags and marks are not touched for these versions, so they keep
        // what the filter held before.
        if (version == 0 || version == 0x10000) {
            m_intensity = in.S32();
            const int16_t code = ReadSepCurves(in, {m_hue.get(), m_third.get(), m_levels.get()});
            if (code != 0)
                return code;
            in.Skip(kReserved);
        } else if (version == kVersion) {
            // Stored at once, so a curve that is refused afterwards leaves the new intensity in
            // place.
            m_intensity = in.S32();
            const int16_t code =
                ReadSepCurves(in, {m_hue.get(), m_third.get(), m_levels.get(), m_saturation.get()});
            if (code != 0)
                return code;
            ReadSepCurveFlags(in, {m_hue.get(), m_third.get(), m_saturation.get()});
            SetMarks(in.S32());
            in.Skip(kReserved);
        } else {
            return RefuseSepVersion("hue filter", version);
        }
        return 0;
    });
}

CCurveHue256* CSepFilterHueModel::GetHueCurve() const
{
    return m_hue.get();
}

CCurveSaturation* CSepFilterHueModel::GetSaturationCurve() const
{
    return m_saturation.get();
}

bool CSepFilterHueModel::AddCurveDeltas(const uint8_t* hueDelta, const uint8_t* saturationDelta,
                                        const uint8_t* thirdDelta, int32_t count, int32_t sign)
{
    bool result = AddCurveDelta(m_hue.get(), hueDelta, count, sign, 5);
    // The call stands before && result so that it runs even after a failure: with a missing hue
    // curve, saturation and third are still merged and the result is false.
    result = AddCurveDelta(m_saturation.get(), saturationDelta, count, sign, 6) && result;
    // The preset depends on the curve's type: 5 for brightness, 6 for light.
    result = AddCurveDelta(m_third.get(), thirdDelta, count, sign, m_thirdTablePreset) && result;
    return result;
}
