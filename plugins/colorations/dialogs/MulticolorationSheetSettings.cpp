/*
 * Keeps a sheet's settings in two stores and derives the page, cell and sample geometry from them.
 * Loading reads the preferences, clamps them, lets a usable document resource replace the stored
 * fields, then settles the page and the resolution; saving writes the preferences first and the
 * resource last. documentInfo and selectionArea must be filled before loading or clamping, because
 * the fallback sizes and resolution are computed from them. The geometry methods change nothing
 * and convert from each field's own unit at every call; only ApplySampleSizeMode and
 * DetectSampleSizeMode write a result back into the record.
 */
#include "plugins/colorations/dialogs/MulticolorationSheetSettings.h"

#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/CSerializer.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace K = ColorationsKeys;
namespace P = ColorationsPrefs;

namespace {

// The unit of absent preferences, and the common unit in which sample areas are stored and
// compared.
constexpr int32_t kMm = kLengthMillimetres;
constexpr int32_t kPx = kLengthPixels;
// Names for the across argument of the conversions: they choose whether one repeat means the
// document's width or its height.
constexpr bool kAcross = true;
constexpr bool kDown = false;

// Bytes between backOutOfSamples and outputKind, and after outputKind: written as zeros
// and skipped on reading.
constexpr int kGapBeforeOutputKind = 20;
// The table closes with this: outputKind is byte 441, so 442 + 1024 = 1466, the full record. A
// change to either gap moves the total away from kSheetSettingsBytes.
constexpr int kTail = 1024;

// NaN already fails the comparison with 0; the finite test is there to turn away infinity as well.
bool Positive(double value)
{
    return std::isfinite(value) && value > 0;
}

// The document's resolution as conversions use it: a measure the opener could not take
// counts as 72 pixels per inch rather than dividing by zero.
double DocumentResolution(const SheetDocumentInfo& info)
{
    return Positive(info.resolution) ? info.resolution : 72.0;
}

// One repeat in pixels. A side that was not measured counts as 1 pixel, so conversions from and to
// repeats never get a zero reference.
double Reference(const SheetDocumentInfo& info, bool across)
{
    const double side = across ? info.width : info.height;
    return Positive(side) ? side : 1.0;
}

// Convert and ConvertAtRecord both end here and differ only in the resolution they pass.
double ConvertWith(const SheetDocumentInfo& info, double resolution, double value, int32_t from, int32_t to,
                   bool across)
{
    return ConvertUnitValue(value, resolution, Reference(info, across), from, to);
}

// The selection's size in a unit, before its flag exchanges the two.
double SelectionWidth(const MulticolorationSheetSettings& s, int32_t unit)
{
    return s.Convert(s.selectionArea.width, s.selectionArea.widthUnits, unit, kAcross);
}

// Measured against the document's height even when the selection lies on its side; callers
// exchange the converted results.
double SelectionHeight(const MulticolorationSheetSettings& s, int32_t unit)
{
    return s.Convert(s.selectionArea.height, s.selectionArea.heightUnits, unit, kDown);
}

// The document's resolution expressed in the record's resUnits, so resUnits must be settled before
// this is called. A document of 254 pixels per inch gives 100 when resUnits is 1.
double DefaultResolution(const MulticolorationSheetSettings& s)
{
    const double ppi = DocumentResolution(s.documentInfo);
    return s.resUnits == 1 ? ConvertMetricImperial(ppi, 0, 1) : ppi;
}

// The whole document's width in the unit the sample width now has: read or repair sampleWidthUnits
// first, or the number belongs to another unit.
double DefaultSampleWidth(const MulticolorationSheetSettings& s)
{
    return s.Convert(s.documentInfo.width, kPx, s.sampleWidthUnits, kAcross);
}

double DefaultSampleHeight(const MulticolorationSheetSettings& s)
{
    return s.Convert(s.documentInfo.height, kPx, s.sampleHeightUnits, kDown);
}

// Only the code changes, not the number it belongs to: a width of 50 with code 9 becomes 50
// pixels.
int32_t UnitCode(int32_t code)
{
    return code >= kLengthPixels && code <= kLengthMetres ? code : kLengthPixels;
}

// The fallback is computed by the caller before the test, so whatever it depends on must be sound
// even when the value turns out to be good.
void PositiveOr(double& value, double fallback)
{
    if (!Positive(value))
        value = fallback;
}

// Negative values stay, since an origin may lie on either side of zero; gaps get their lower limit
// separately in ClampSheetSettings.
void FiniteOr0(double& value)
{
    if (!std::isfinite(value))
        value = 0;
}

// min(cell / (size × k)) over both sides and 1: a side of no size does not limit.
double Fit(double cellW, double cellH, double w, double h, double k)
{
    // Starting from 1 means a part is reduced to fit but never enlarged. With a cell of 100 × 50,
    // a part of 400 × 100 and k = 0.5, the sides give 100 / 200 = 0.5 and 50 / 50 = 1, so the
    // answer is 0.5.
    double fit = 1;
    if (w * k > 0)
        fit = std::min(fit, cellW / (w * k));
    if (h * k > 0)
        fit = std::min(fit, cellH / (h * k));
    return std::isfinite(fit) ? fit : 1;
}

// Half away from zero at two decimals, as the dialog shows the values.
double Hundredths(double value)
{
    // The result is a count of hundredths, not the rounded value, so two results compare exactly:
    // 12.344 and 12.336 both give 1234.
    return std::round(value * 100);
}

// Loading and saving both build their grouped key names here, so the same group and field reach
// the same stored value.
std::string Key(const char* group, const char* field)
{
    return P::Composite(group, field);
}

} // namespace

// ---- conversions and geometry --------------------------------------------------

double MulticolorationSheetSettings::Convert(double value, int32_t fromUnit, int32_t toUnit,
                                             bool across) const
{
    return ConvertWith(documentInfo, DocumentResolution(documentInfo), value, fromUnit, toUnit, across);
}

// An unusable stored resolution falls back to the document's, so callers can divide by the result.
// The check comes after the unit conversion and so covers its result too.
double MulticolorationSheetSettings::RecordResolution() const
{
    const double ppi = resUnits == 1 ? ConvertMetricImperial(resolution, 1, 0) : resolution;
    return Positive(ppi) ? ppi : DocumentResolution(documentInfo);
}

// Differs from Convert as soon as the two resolutions do: 25.4 mm are 300 pixels for a record at
// 300 pixels per inch, but 72 through Convert when the document has 72.
double MulticolorationSheetSettings::ConvertAtRecord(double value, int32_t fromUnit, int32_t toUnit,
                                                     bool across) const
{
    return ConvertWith(documentInfo, RecordResolution(), value, fromUnit, toUnit, across);
}

// Each side is converted against its own document side before the exchange; exchanging first would
// measure repeats against the wrong side. For a 500 × 300 document, a page 2 repeats wide and 1
// high is 1000 × 300 pixels, and when horizontal 300 across and 1000 down.
void MulticolorationSheetSettings::GetPageExtent(int32_t unit, double& across, double& down) const
{
    const double w = Convert(widthSize, widthUnits, unit, kAcross);
    const double h = Convert(heightSize, heightUnits, unit, kDown);
    across = horizontal ? h : w;
    down = horizontal ? w : h;
}

// Adding one gap to the page makes every column a cell plus a gap, so an even division works and
// the gap is then taken off again. A page 210 mm across with 4 columns and gaps of 10 gives (210 +
// 10) / 4 - 10 = 45, and 4 × 45 + 3 × 10 = 210.
void MulticolorationSheetSettings::GetCellSize(int32_t unit, double& w, double& h) const
{
    double across = 0;
    double down = 0;
    GetPageExtent(unit, across, down);
    const double gapH = Convert(separationHSize, separationHUnits, unit, kAcross);
    const double gapV = Convert(separationVSize, separationVUnits, unit, kDown);
    // The counts of an unclamped record still divide by at least 1.
    const int32_t columns = std::clamp(samplesH, 1, kSheetMaxCellsAcross);
    const int32_t rows = std::clamp(samplesV, 1, kSheetMaxCellsDown);
    w = (across + gapH) / columns - gapH;
    h = (down + gapV) / rows - gapV;
}

// Lengths come out in the unit asked for, but the fit is always computed from pixel sizes. The
// result's horizontal flag stays false: a selection on its side is returned with its width and
// height already exchanged.
SampleArea MulticolorationSheetSettings::GetSampleArea(int32_t mode, int32_t unit) const
{
    SampleArea area;
    area.originHUnits = area.originVUnits = area.widthUnits = area.heightUnits = unit;
    const double docW = Convert(documentInfo.width, kPx, unit, kAcross);
    const double docH = Convert(documentInfo.height, kPx, unit, kDown);
    double cw = 0;
    double ch = 0;
    GetCellSize(unit, cw, ch);
    double cellPxW = 0;
    double cellPxH = 0;
    GetCellSize(kPx, cellPxW, cellPxH);
    // Record resolution over document resolution, and a divisor in Fit: 1 just after
    // LoadSheetSettings, while a record at 300 over a document at 150 gives 2 and halves the limit
    // each side sets.
    const double k = RecordResolution() / DocumentResolution(documentInfo);
    const double selectionOriginH = Convert(selectionArea.originH, selectionArea.originHUnits, unit, kAcross);
    const double selectionOriginV = Convert(selectionArea.originV, selectionArea.originVUnits, unit, kDown);

    switch (mode) {
    case kSampleSizeSelection: {
        double w = SelectionWidth(*this, unit);
        double h = SelectionHeight(*this, unit);
        double wPx = SelectionWidth(*this, kPx);
        double hPx = SelectionHeight(*this, kPx);
        // Both pairs are exchanged together, because the pixel pair decides the scale and the
        // other pair receives it. A 40 × 20 selection on its side counts as 20 × 40, and at a
        // scale of 0.5 the area is 10 × 20.
        if (selectionArea.horizontal) {
            std::swap(w, h);
            std::swap(wPx, hPx);
        }
        area.scale = Fit(cellPxW, cellPxH, wPx, hPx, k);
        area.originH = selectionOriginH;
        area.originV = selectionOriginV;
        area.width = w * area.scale;
        area.height = h * area.scale;
        break;
    }
    case kSampleSizeRealSize:
        area.originH = selectionOriginH;
        area.originV = selectionOriginV;
        // Each side is the smaller of document and cell, decided separately, unless the cell is to
        // be filled. With a cell 50 wide, a document of 80 gives 50 and one of 30 gives 30, or 50
        // when filled. The selection gives only the origin here, not the size.
        area.width = sampleFilled || docW > cw ? cw : docW;
        area.height = sampleFilled || docH > ch ? ch : docH;
        area.scale = 1;
        break;
    case kSampleSizeWholeRepeat:
        // The origin stays at 0, 0 so that the repeat starts at its corner. A 400 × 200 document
        // in a 100 × 100 cell with k = 1 has a scale of 0.25 and an area of 100 × 50; when filled,
        // the area is the full 100 × 100 at the same scale.
        area.scale = Fit(cellPxW, cellPxH, documentInfo.width, documentInfo.height, k);
        area.width = sampleFilled ? cw : docW * area.scale;
        area.height = sampleFilled ? ch : docH * area.scale;
        break;
    // The stored fields as they stand, with no fitting to the cell. DetectSampleSizeMode asks for
    // this mode to get at the stored area.
    default: // "Otro", and any mode a damaged record names
        area.originH = Convert(sampleOriginHPos, sampleOriginHUnits, unit, kAcross);
        area.originV = Convert(sampleOriginVPos, sampleOriginVUnits, unit, kDown);
        area.width = Convert(sampleWidthSize, sampleWidthUnits, unit, kAcross);
        area.height = Convert(sampleHeightSize, sampleHeightUnits, unit, kDown);
        area.scale = sampleScale;
        break;
    }
    return area;
}

// The area is taken whole before any field is written, because in "Otro" it is read from the very
// fields overwritten below. The mode and the unit fields stay as they are.
void MulticolorationSheetSettings::ApplySampleSizeMode()
{
    const SampleArea area = GetSampleArea(sampleSizeMode, kMm);
    sampleOriginHPos = Convert(area.originH, kMm, sampleOriginHUnits, kAcross);
    sampleOriginVPos = Convert(area.originV, kMm, sampleOriginVUnits, kDown);
    sampleWidthSize = Convert(area.width, kMm, sampleWidthUnits, kAcross);
    sampleHeightSize = Convert(area.height, kMm, sampleHeightUnits, kDown);
    sampleScale = area.scale;
}

// Catches a record whose page, grid or document no longer gives the area saved with it: the stored
// numbers win and the mode gives way.
void MulticolorationSheetSettings::DetectSampleSizeMode()
{
    if (sampleSizeMode == kSampleSizeOther)
        return;
    const SampleArea stored = GetSampleArea(kSampleSizeOther, kMm);
    const SampleArea current = GetSampleArea(sampleSizeMode, kMm);
    // The units of the fields may differ, so both areas are taken in millimetres first. A NaN on
    // either side compares unequal and so leads to "Otro".
    const bool same = Hundredths(stored.originH) == Hundredths(current.originH) &&
                      Hundredths(stored.originV) == Hundredths(current.originV) &&
                      Hundredths(stored.width) == Hundredths(current.width) &&
                      Hundredths(stored.height) == Hundredths(current.height) &&
                      Hundredths(stored.scale) == Hundredths(current.scale);
    // The range test is needed beside the comparison: for a mode such as 9 both areas come from
    // GetSampleArea's default branch and match, so the comparison alone would keep the 9.
    if (!same || sampleSizeMode < kSampleSizeSelection || sampleSizeMode > kSampleSizeOther)
        sampleSizeMode = kSampleSizeOther;
}

// ---- the 'mccf' record -----------------------------------------------------------

// offset size field
//      0    4 version 0x00020000
//      4    1 adjustMode
//      5    8 widthSize            13  8 heightSize
//     21    4 widthUnits           25  4 heightUnits
//     29    8 resolution           37  4 resUnits
//     41    1 horizontal           42  1 multicoloration
//     43    4 samplesH             47  4 samplesV
//     51    8 sampleOriginHPos     59  8 sampleOriginVPos
//     67    4 sampleOriginHUnits   71  4 sampleOriginVUnits
//     75    8 separationHSize      83  8 separationVSize
//     91    4 separationHUnits     95  4 separationVUnits
//     99    4 sampleSizeMode
//    103    8 sampleWidthSize     111  8 sampleHeightSize
//    119    4 sampleWidthUnits    123  4 sampleHeightUnits
//    127    8 sampleScale
//    135    1 sampleFilled        136  1 exportSamples
//    137  268 reserved, carried byte for byte
//    405    8 scale
//    413    2 position            415  2 justification
//    417    2 compactSamples      419  2 backOutOfSamples
//    421   20 zeros
//    441    1 outputKind
//    442 1024 zeros
void EncodeSheetSettings(const MulticolorationSheetSettings& s, uint8_t out[kSheetSettingsBytes])
{
    // No value is written into the gap or the tail below, so clearing the whole record first is
    // what leaves zeros there.
    std::memset(out, 0, kSheetSettingsBytes);
    // The serializer moves this cursor on with every call, so the order of the calls is the
    // layout. A field added, dropped or moved shifts all that follow, and DecodeSheetSettings has
    // to change in step.
    unsigned char* cursor = out;
    CSerializer w(&cursor);
    w.WriteUInt32(kSheetSettingsVersion);
    w.WriteUInt8(s.adjustMode).WriteDouble(s.widthSize).WriteDouble(s.heightSize);
    w.WriteInt32(s.widthUnits).WriteInt32(s.heightUnits).WriteDouble(s.resolution).WriteInt32(s.resUnits);
    w.WriteUInt8(s.horizontal).WriteUInt8(s.multicoloration).WriteInt32(s.samplesH).WriteInt32(s.samplesV);
    w.WriteDouble(s.sampleOriginHPos).WriteDouble(s.sampleOriginVPos);
    w.WriteInt32(s.sampleOriginHUnits).WriteInt32(s.sampleOriginVUnits);
    w.WriteDouble(s.separationHSize).WriteDouble(s.separationVSize);
    w.WriteInt32(s.separationHUnits).WriteInt32(s.separationVUnits);
    w.WriteInt32(s.sampleSizeMode);
    w.WriteDouble(s.sampleWidthSize).WriteDouble(s.sampleHeightSize);
    w.WriteInt32(s.sampleWidthUnits).WriteInt32(s.sampleHeightUnits);
    w.WriteDouble(s.sampleScale).WriteUInt8(s.sampleFilled).WriteUInt8(s.exportSamples);
    w.WriteBytes(s.reserved.data(), static_cast<int>(s.reserved.size()));
    w.WriteDouble(s.scale).WriteInt16(s.position).WriteInt16(s.justification);
    w.WriteInt16(s.compactSamples).WriteInt16(s.backOutOfSamples);
    w.Skip(kGapBeforeOutputKind).WriteUInt8(s.outputKind).Skip(kTail);
}

// Values are taken as they are found, without range checks; ReadSheetSettingsResource clamps them
// afterwards, and another caller has to do the same.
uint32_t DecodeSheetSettings(const uint8_t* data, size_t size, MulticolorationSheetSettings& settings)
{
    if (data == nullptr || size != kSheetSettingsBytes)
        return kSheetSettingsOtherVersion;
    // The serializer reads at a mutable cursor: it runs over a copy of exactly one record.
    std::array<uint8_t, kSheetSettingsBytes> bytes{};
    std::memcpy(bytes.data(), data, kSheetSettingsBytes);
    unsigned char* cursor = bytes.data();
    CSerializer r(&cursor);
    unsigned int version = 0;
    r.ReadUInt32(version);
    if (version != kSheetSettingsVersion)
        return kSheetSettingsOtherVersion;

    // Work goes on in a copy that starts from the caller's settings, so documentInfo and
    // selectionArea, which the record does not hold, survive the assignment at the end.
    MulticolorationSheetSettings s = settings;
    // Any byte other than zero reads as true, and encoding then writes the flag from the bool, so
    // a 5 does not survive a round trip.
    auto flag = [&r](bool& field) {
        unsigned char byte = 0;
        r.ReadUInt8(byte);
        field = byte != 0;
    };
    // The 32-bit and 16-bit fields are read into locals of the types the serializer takes by
    // reference, then copied.
    auto i32 = [&r](int32_t& field) {
        int value = 0;
        r.ReadInt32(value);
        field = value;
    };
    auto i16 = [&r](int16_t& field) {
        short value = 0;
        r.ReadInt16(value);
        field = value;
    };
    // From here the calls mirror EncodeSheetSettings one for one.
    flag(s.adjustMode);
    r.ReadDouble(s.widthSize).ReadDouble(s.heightSize);
    i32(s.widthUnits);
    i32(s.heightUnits);
    r.ReadDouble(s.resolution);
    i32(s.resUnits);
    flag(s.horizontal);
    flag(s.multicoloration);
    i32(s.samplesH);
    i32(s.samplesV);
    r.ReadDouble(s.sampleOriginHPos).ReadDouble(s.sampleOriginVPos);
    i32(s.sampleOriginHUnits);
    i32(s.sampleOriginVUnits);
    r.ReadDouble(s.separationHSize).ReadDouble(s.separationVSize);
    i32(s.separationHUnits);
    i32(s.separationVUnits);
    i32(s.sampleSizeMode);
    r.ReadDouble(s.sampleWidthSize).ReadDouble(s.sampleHeightSize);
    i32(s.sampleWidthUnits);
    i32(s.sampleHeightUnits);
    r.ReadDouble(s.sampleScale);
    flag(s.sampleFilled);
    flag(s.exportSamples);
    r.ReadBytes(s.reserved.data(), static_cast<int>(s.reserved.size()));
    r.ReadDouble(s.scale);
    i16(s.position);
    i16(s.justification);
    i16(s.compactSamples);
    i16(s.backOutOfSamples);
    // The last field: the 1024 bytes after it are neither read nor checked.
    r.Skip(kGapBeforeOutputKind).ReadUInt8(s.outputKind);
    settings = s;
    return 0;
}

// The order matters: unit codes and resUnits are repaired before the sizes and the resolution,
// whose defaults are converted into those units. sampleSizeMode passes unchanged, as GetSampleArea
// treats an unknown mode like "Otro".
void ClampSheetSettings(MulticolorationSheetSettings& s)
{
    s.samplesH = std::clamp(s.samplesH, 1, kSheetMaxCellsAcross);
    s.samplesV = std::clamp(s.samplesV, 1, kSheetMaxCellsDown);
    for (int32_t* unit :
         {&s.widthUnits, &s.heightUnits, &s.sampleOriginHUnits, &s.sampleOriginVUnits, &s.separationHUnits,
          &s.separationVUnits, &s.sampleWidthUnits, &s.sampleHeightUnits})
        *unit = UnitCode(*unit);
    // Has to come before DefaultResolution below, which picks its unit by this field.
    if (s.resUnits != 1)
        s.resUnits = 0;
    // These two move to the nearest end rather than to a default: a position of 9 becomes 4 and
    // one of 0 becomes 1.
    s.position = std::clamp<int16_t>(s.position, 1, 4);
    s.justification = std::clamp<int16_t>(s.justification, 1, 3);
    // Defaults in the units just made sound.
    PositiveOr(s.widthSize,
               s.Convert(s.selectionArea.width, s.selectionArea.widthUnits, s.widthUnits, kAcross));
    PositiveOr(s.heightSize,
               s.Convert(s.selectionArea.height, s.selectionArea.heightUnits, s.heightUnits, kDown));
    PositiveOr(s.resolution, DefaultResolution(s));
    PositiveOr(s.sampleWidthSize, DefaultSampleWidth(s));
    PositiveOr(s.sampleHeightSize, DefaultSampleHeight(s));
    PositiveOr(s.sampleScale, 1);
    PositiveOr(s.scale, 1);
    for (double* length : {&s.sampleOriginHPos, &s.sampleOriginVPos, &s.separationHSize, &s.separationVSize})
        FiniteOr0(*length);
    // Comes after the finite test because std::max(NaN, 0.0) returns the NaN.
    s.separationHSize = std::max(s.separationHSize, 0.0);
    s.separationVSize = std::max(s.separationVSize, 0.0);
}

// The settings change only once a whole record has been decoded; every earlier return leaves them
// as the caller had them. A status from the helper is passed on as it is.
int32_t ReadSheetSettingsResource(MulticolorationSheetSettings& settings)
{
    int32_t size = 0;
    if (const int32_t status = TvrkRdWrRsrcCaller::GetResourceSize(&size, kSheetSettingsResourceType, 1))
        return status;
    // Another size is a record this version cannot place: the next write replaces it.
    if (size != SheetSettingsResourceSize())
        return static_cast<int32_t>(kSheetSettingsOtherVersion);
    std::array<uint8_t, kSheetSettingsBytes> bytes{};
    // Passed by address, so the length is compared again after the call: decoding needs the full
    // record, not just the size announced before.
    int32_t length = SheetSettingsResourceSize();
    if (const int32_t status =
            TvrkRdWrRsrcCaller::ReadResource(bytes.data(), &length, kSheetSettingsResourceType, 1))
        return status;
    if (length != SheetSettingsResourceSize())
        return static_cast<int32_t>(kSheetSettingsOtherVersion);
    if (const uint32_t status = DecodeSheetSettings(bytes.data(), bytes.size(), settings))
        return static_cast<int32_t>(status);
    // The fallbacks for damaged values come from this document and its selection, not from the
    // preferences the record has just replaced.
    ClampSheetSettings(settings);
    return 0;
}

// The settings are written as given, with no clamping here; a later read clamps them.
int32_t WriteSheetSettingsResource(const MulticolorationSheetSettings& settings)
{
    std::array<uint8_t, kSheetSettingsBytes> bytes{};
    EncodeSheetSettings(settings, bytes.data());
    return TvrkRdWrRsrcCaller::WriteResource(bytes.data(), SheetSettingsResourceSize(),
                                             kSheetSettingsResourceType, true);
}

// ---- unit words ------------------------------------------------------------------

int32_t ParseUnitWord(const char* text)
{
    // A null word means pixels and does not reach the name table.
    return text != nullptr ? P::UnitCodeFromName(text) : kLengthPixels;
}

const char* UnitWord(int32_t code)
{
    return P::UnitName(code);
}

// ---- the preference file ------------------------------------------------------------

void LoadSheetSettings(MulticolorationSheetSettings& s, SheetSettingsExtras& extras, bool readResource)
{
    // Three builders of key names, one per preference group; SaveSheetSettings has the same three,
    // and a field must stay in the same group in both.
    auto doc = [](const char* field) { return Key(K::kDocumentConfig, field); };
    auto col = [](const char* field) { return Key(K::kColorationsConfig, field); };
    auto smp = [](const char* field) { return Key(K::kColorSamplesConfig, field); };

    s.adjustMode = P::ReadFlag(doc(K::kAdjustMode), false);
    s.widthUnits = P::ReadUnit(doc(K::kWidthUnits), kMm);
    s.heightUnits = P::ReadUnit(doc(K::kHeightUnits), kMm);
    // The units are read first because the fallback is converted into them: with nothing stored
    // and a selection 10 cm wide, the unit is millimetres and the width 100.
    s.widthSize = P::ReadDouble(doc(K::kWidthSize), SelectionWidth(s, s.widthUnits));
    s.heightSize = P::ReadDouble(doc(K::kHeightSize), SelectionHeight(s, s.heightUnits));
    // Read before the resolution, whose fallback depends on it.
    s.resUnits = P::ResolutionUnitFromName(P::ReadText(doc(K::kResUnits), ""));
    s.resolution = P::ReadDouble(doc(K::kResolution), DefaultResolution(s));
    s.horizontal = P::ReadFlag(doc(K::kHorizontal), s.selectionArea.horizontal);

    s.multicoloration = P::ReadFlag(col(K::kMulticoloration), false);
    s.samplesH = P::ReadInt(col(K::kSamplesH), 1);
    s.samplesV = P::ReadInt(col(K::kSamplesV), 1);
    s.sampleScale = P::ReadDouble(col(K::kSampleScale), 1.0);
    s.separationHUnits = P::ReadUnit(col(K::kSeparationHUnits), kMm);
    s.separationVUnits = P::ReadUnit(col(K::kSeparationVUnits), kMm);
    s.separationHSize = P::ReadDouble(col(K::kSeparationHSize), 0.0);
    s.separationVSize = P::ReadDouble(col(K::kSeparationVSize), 0.0);
    s.sampleOriginHUnits = P::ReadUnit(col(K::kSampleOriginHUnits), kMm);
    s.sampleOriginVUnits = P::ReadUnit(col(K::kSampleOriginVUnits), kMm);
    s.sampleOriginHPos = P::ReadDouble(col(K::kSampleOriginHPos), 0.0);
    s.sampleOriginVPos = P::ReadDouble(col(K::kSampleOriginVPos), 0.0);
    s.sampleSizeMode = P::ReadInt(col(K::kSampleSizeMode), kSampleSizeRealSize);
    s.sampleWidthUnits = P::ReadUnit(col(K::kSampleWidthUnits), kMm);
    s.sampleHeightUnits = P::ReadUnit(col(K::kSampleHeightUnits), kMm);
    // With no stored size the sample starts as the whole document, in the units read just above.
    s.sampleWidthSize = P::ReadDouble(col(K::kSampleWidthSize), DefaultSampleWidth(s));
    s.sampleHeightSize = P::ReadDouble(col(K::kSampleHeightSize), DefaultSampleHeight(s));
    s.sampleFilled = P::ReadFlag(col(K::kSampleFilled), false);

    s.exportSamples = P::ReadFlag(smp(K::kExportSamplesFlag), false);
    s.scale = P::ReadDouble(smp(K::kScale), 1.0);
    s.position = P::ReadShort(smp(K::kPosition), 3);
    s.justification = P::ReadShort(smp(K::kJustification), 1);
    s.compactSamples = P::ReadShort(smp(K::kCompactSamples), 0);
    s.backOutOfSamples = P::ReadShort(smp(K::kBackOutOfSamples), 0);
    extras.outputDepth = P::ReadInt(K::kOutputDepth, 8);
    // Clamped before the resource is tried, so the settings are already usable when the document
    // has no record or one that cannot be read.
    ClampSheetSettings(s);

    // A failure is not passed on, as the preferences then simply stand. A record that is read
    // replaces every stored field; reserved and outputKind have no preference key and keep the
    // caller's values without one.
    if (readResource)
        (void)ReadSheetSettingsResource(s);

    // Tested after the resource, which may have changed the flag. Size and horizontal are taken
    // together: GetPageExtent exchanges the sides by that flag, so a selection's size with another
    // flag would turn the page.
    if (!s.adjustMode) {
        s.widthSize = SelectionWidth(s, s.widthUnits);
        s.heightSize = SelectionHeight(s, s.heightUnits);
        s.horizontal = s.selectionArea.horizontal;
    }
    // The unit is set along with the number, since a value in pixels per inch under resUnits 1
    // would be read as pixels per centimetre.
    s.resUnits = 0;
    s.resolution = DocumentResolution(s.documentInfo);
}

int32_t SaveSheetSettings(const MulticolorationSheetSettings& s, const SheetSettingsExtras& extras,
                          bool writeResource)
{
    auto doc = [](const char* field) { return Key(K::kDocumentConfig, field); };
    auto col = [](const char* field) { return Key(K::kColorationsConfig, field); };
    auto smp = [](const char* field) { return Key(K::kColorSamplesConfig, field); };

    // An empty path skips the write, so the path stored earlier stays; exportMode below works the
    // same way.
    if (!extras.layoutPath.empty())
        P::WriteText(K::kMulticolorationLayoutPath, extras.layoutPath);

    P::WriteFlag(doc(K::kAdjustMode), s.adjustMode);
    P::WriteUnit(doc(K::kWidthUnits), s.widthUnits);
    P::WriteUnit(doc(K::kHeightUnits), s.heightUnits);
    P::WriteDouble(doc(K::kWidthSize), s.widthSize);
    P::WriteDouble(doc(K::kHeightSize), s.heightSize);
    // The resolution is stored in the unit named here, so the two keys belong together, as each
    // size does with its unit key.
    P::WriteText(doc(K::kResUnits), P::ResolutionUnitName(s.resUnits));
    P::WriteDouble(doc(K::kResolution), s.resolution);
    P::WriteFlag(doc(K::kHorizontal), s.horizontal);

    P::WriteFlag(col(K::kMulticoloration), s.multicoloration);
    P::WriteInt(col(K::kSamplesH), s.samplesH);
    P::WriteInt(col(K::kSamplesV), s.samplesV);
    P::WriteDouble(col(K::kSampleScale), s.sampleScale);
    P::WriteUnit(col(K::kSeparationHUnits), s.separationHUnits);
    P::WriteUnit(col(K::kSeparationVUnits), s.separationVUnits);
    P::WriteDouble(col(K::kSeparationHSize), s.separationHSize);
    P::WriteDouble(col(K::kSeparationVSize), s.separationVSize);
    P::WriteUnit(col(K::kSampleOriginHUnits), s.sampleOriginHUnits);
    P::WriteUnit(col(K::kSampleOriginVUnits), s.sampleOriginVUnits);
    P::WriteDouble(col(K::kSampleOriginHPos), s.sampleOriginHPos);
    P::WriteDouble(col(K::kSampleOriginVPos), s.sampleOriginVPos);
    P::WriteInt(col(K::kSampleSizeMode), s.sampleSizeMode);
    P::WriteUnit(col(K::kSampleWidthUnits), s.sampleWidthUnits);
    P::WriteUnit(col(K::kSampleHeightUnits), s.sampleHeightUnits);
    P::WriteDouble(col(K::kSampleWidthSize), s.sampleWidthSize);
    P::WriteDouble(col(K::kSampleHeightSize), s.sampleHeightSize);
    P::WriteFlag(col(K::kSampleFilled), s.sampleFilled);

    P::WriteFlag(smp(K::kExportSamplesFlag), s.exportSamples);
    P::WriteDouble(smp(K::kScale), s.scale);
    P::WriteShort(smp(K::kPosition), s.position);
    P::WriteShort(smp(K::kJustification), s.justification);
    P::WriteShort(smp(K::kCompactSamples), s.compactSamples);
    P::WriteShort(smp(K::kBackOutOfSamples), s.backOutOfSamples);

    if (!extras.exportMode.empty())
        P::WriteText(K::kExportMode, extras.exportMode);
    // The preference writes have been made by now, so a non-zero answer concerns the document's
    // resource alone and does not undo them.
    return writeResource ? WriteSheetSettingsResource(s) : 0;
}
